/*
 * Exercises named markers that programs hold while they run: taking one, probing it, releasing it
 * and being refused. The fixture directs the marker folder into a temporary directory through an
 * environment variable, which child processes started with QProcess inherit, so a test and its
 * helpers meet in the same folder. A hold lives as long as the object that create returns, and
 * exists is the probe that other parties use. The later tests cover bad names, bad folders,
 * symbolic links, a race between two programs and the default folder.
 */
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Marker.h"
#include "tests/support/TempDir.h"

using platform::Marker;
namespace fs = std::filesystem;

class Markers : public ::testing::Test {
protected:
    // The temporary directory member is already built when this body runs. The markers folder
    // itself is not made here, so the first successful create has to make it.
    Markers() { setenv("KESTRO_MARKER_DIR", folder().c_str(), 1); }
    ~Markers() override { unsetenv("KESTRO_MARKER_DIR"); }
    fs::path folder() const { return dir / "markers"; }
    // lstat reports a symbolic link itself, not its target. The mask drops the file type but keeps
    // the setuid, setgid and sticky bits, so these also count in an exact comparison.
    static unsigned mode(const fs::path& p)
    {
        struct stat st {};
        EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }
    testsupport::TempDir dir;
};

TEST_F(Markers, ExistsWhileHeldAndOnlyOneHolderAtATime)
{
    EXPECT_FALSE(Marker::exists("Kestro81"));
    auto held = Marker::create("Kestro81");
    ASSERT_TRUE(held);
    EXPECT_EQ(mode(folder()), 0700u);
    EXPECT_EQ(mode(folder() / "Kestro81"), 0600u);
    EXPECT_TRUE(Marker::exists("Kestro81"));
    EXPECT_TRUE(Marker::exists("Kestro81"));  // probing does not take it
    // The held name starts with this one, so a match by prefix would fail here.
    EXPECT_FALSE(Marker::exists("Kestro"));

    std::string error;
    EXPECT_FALSE(Marker::create("Kestro81", &error));
    EXPECT_NE(error.find("Kestro81"), std::string::npos) << error;

    held.reset();
    EXPECT_FALSE(Marker::exists("Kestro81"));
    EXPECT_TRUE(Marker::create("Kestro81"));
}

TEST_F(Markers, HeldByAnotherProcessUntilItIsKilled)
{
    QProcess holder;
    holder.start(KESTRO_MARKER_HOLDER, {"Kestro"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    // Output may arrive in pieces, so this loops until a whole line is buffered or ten seconds
    // pass without data. Probing before that line could run ahead of the child taking the marker.
    while (!holder.canReadLine() && holder.waitForReadyRead(10000)) {
    }
    ASSERT_EQ(holder.readLine(), "held\n") << holder.readAllStandardError().toStdString();

    EXPECT_TRUE(Marker::exists("Kestro"));
    EXPECT_FALSE(Marker::create("Kestro"));

    holder.kill();  // SIGKILL: no chance to clean up
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(Marker::exists("Kestro"));
    EXPECT_TRUE(Marker::create("Kestro"));
}

TEST_F(Markers, NamesThatAreNotPlainFileNamesAreRefused)
{
    for (const char* name : {"", "a/b", "../Kestro", ".", ".."}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(Marker::create(name, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(Marker::exists(name));
    }
    EXPECT_FALSE(fs::exists(dir / "Kestro"));
}

TEST_F(Markers, UnsafeOrUnusableFoldersAreRefusedWithTheCause)
{
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false: cannot be set up here
        const char* cause;
    };
    const fs::path f = folder();
    const Case cases[] = {
        {"open to others", [&] { fs::create_directory(f); return chmod(f.c_str(), 0755) == 0; },
         "permissions"},
        {"a symbolic link", [&] {
             fs::create_directory(dir / "elsewhere");
             // With mode 0700 on the target, its permissions cannot be the ground for the refusal,
             // which leaves the link.
             chmod((dir / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(dir / "elsewhere", f);
             return true;
         },
         "symbolic link"},
        {"another user's", [&] {
             fs::create_directory(f);
             chmod(f.c_str(), 0700);
             return chown(f.c_str(), 65534, 65534) == 0;  // needs root
         },
         "does not belong"},
        {"under a file", [&] {
             // A regular file as parent makes creating the folder fail even for root.
             dir.write("file", "x");
             setenv("KESTRO_MARKER_DIR", (dir / "file/markers").c_str(), 1);
             return true;
         },
         "Cannot create the marker folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts without the folder and with the variable restored, so one case cannot
        // leak into the next.
        fs::remove_all(f);
        setenv("KESTRO_MARKER_DIR", f.c_str(), 1);
        if (!c.prepare()) {
            fs::remove_all(f);
            continue;
        }
        std::string error;
        EXPECT_FALSE(Marker::create("Kestro", &error));
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_FALSE(Marker::exists("Kestro"));
    }
}

TEST_F(Markers, MarkerFileThatIsASymbolicLinkIsRefused)
{
    ASSERT_TRUE(Marker::create("Other"));  // makes the folder
    dir.write("target", "x");
    fs::create_symlink(dir / "target", folder() / "Kestro");
    std::string error;
    EXPECT_FALSE(Marker::create("Kestro", &error));
    EXPECT_FALSE(error.empty());
    // Unchanged content shows that the link was not followed to truncate or overwrite its target.
    EXPECT_EQ(dir.read("target"), "x");
}

// Viewers started at the same moment, while further programs keep looking
// at the marker: in every round exactly one takes it and the other sees it
// held, never a marker that nobody holds reported as taken.
TEST_F(Markers, ViewersStartingTogetherAlwaysFindOneHolder)
{
    QProcess prober;
    prober.start(KESTRO_MARKER_HOLDER, {"--probe", "Kestro"});
    ASSERT_TRUE(prober.waitForStarted(10000));
    const auto line = [](QProcess& p) {
        while (!p.canReadLine() && p.waitForReadyRead(10000)) {
        }
        return p.readLine().trimmed().toStdString();
    };
    for (int round = 0; round < 12; ++round) {
        QProcess a, b;
        a.start(KESTRO_MARKER_HOLDER, {"--start", "Kestro"});
        b.start(KESTRO_MARKER_HOLDER, {"--start", "Kestro"});
        ASSERT_TRUE(a.waitForStarted(10000) && b.waitForStarted(10000));
        // Either child may win, so the answers are compared without order: "second" and "first"
        // pass, two times "first" does not.
        std::multiset<std::string> seen{line(a), line(b)};
        EXPECT_EQ(seen, (std::multiset<std::string>{"first", "second"})) << "round " << round;
        a.closeWriteChannel();
        b.closeWriteChannel();
        a.waitForFinished(10000);
        b.waitForFinished(10000);
    }
    prober.kill();
    prober.waitForFinished(10000);
}

TEST_F(Markers, FolderDefaultsToTheRuntimeFolder)
{
    unsetenv("KESTRO_MARKER_DIR");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    {
        auto held = Marker::create("Kestro");
        ASSERT_TRUE(held);
        EXPECT_TRUE(fs::exists(dir / "kestro/Kestro"));
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
