// Test entry shared by every test executable: the program's application
// object on the offscreen platform, so forms and sockets work without a
// display and exceptions escaping handlers are shown as the program shows
// them.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Application.h"
#include "tests/support/ScriptedInteraction.h"

int main(int argc, char** argv)
{
    // Test discovery runs this binary without the tests' environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/kestro-test-runtime-" + std::to_string(getuid());
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    platform::Application app(argc, argv);
    // A prompt that a test did not script fails that test at once, where a
    // real modal dialog would wait for a click that never comes.
    testsupport::ScriptedInteraction noPrompts;
    testsupport::ScopedInteraction guard(&noPrompts);
    return RUN_ALL_TESTS();
}
