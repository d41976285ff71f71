/*
 * Gives a test its own program folder: the constructor copies the language file in under the
 * running program's name, then points KESTRO_PROGRAM_DIR there.
 */
#pragma once

#include <cstdlib>
#include <filesystem>

#include "platform/Paths.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// A program folder holding the shipped language file for one test.
class ShippedLanguage {
public:
    ShippedLanguage()
    {
        std::filesystem::copy_file(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini",
                                   dir / (platform::programName() + "_Lang.ini"));
        setenv("KESTRO_PROGRAM_DIR", dir.path().c_str(), 1);
    }
    ~ShippedLanguage() { unsetenv("KESTRO_PROGRAM_DIR"); }
    ShippedLanguage(const ShippedLanguage&) = delete;
    ShippedLanguage& operator=(const ShippedLanguage&) = delete;
    // Destroyed after the destructor's body, so the variable is unset before the folder object
    // goes.
    TempDir dir;
};

}  // namespace testsupport
