#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/Paths.h"
#include "tests/support/TempDir.h"

namespace recordingtests {

// A program folder holding the language file that ships with the viewer,
// and a record folder "rec", for the life of one test.
class ShippedLanguageFolder {
public:
    ShippedLanguageFolder()
    {
        std::filesystem::create_directories(dir / "program");
        std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                                   dir / "program" / (platform::programName() + "_Lang.ini"));
        setenv("KESTRO_PROGRAM_DIR", (dir / "program").c_str(), 1);
        std::filesystem::create_directories(dir / "rec");
    }
    ~ShippedLanguageFolder() { unsetenv("KESTRO_PROGRAM_DIR"); }
    ShippedLanguageFolder(const ShippedLanguageFolder&) = delete;
    ShippedLanguageFolder& operator=(const ShippedLanguageFolder&) = delete;

    testsupport::TempDir dir;
};

}  // namespace recordingtests
