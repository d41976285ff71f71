/*
 * Checks how the viewer's settings come out of the program folder's ini file and go back into it.
 * Each test works in a temporary program folder: it writes the file as plain text or leaves it
 * out, calls Read, then compares fields or saves and reads the file back through IniFile. Read
 * takes the program folder and whether this is the first viewer, and it can create the Image
 * folder as a side effect. Save needs the DATA folder to exist already, which is why the fixture
 * makes it before a test starts.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"
#include "viewer/mainwindow/ViewerSettings.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using viewer::mainwindow::ViewerSettings;

namespace {

// The program folder sits one level below the temporary folder, so a test can put recordings,
// links and vanished folders beside it without Read or Save coming across them.
class Settings : public ::testing::Test {
protected:
    Settings() { fs::create_directories(program() / "DATA"); }
    fs::path program() const { return dir / "prog"; }
    void write(const std::string& content) const { dir.write("prog/DATA/Kestro.ini", content); }
    std::string read() const { return dir.read("prog/DATA/Kestro.ini"); }
    // Builds a new IniFile at each call, so a check after a second Save sees that save and not
    // values loaded earlier.
    platform::IniFile ini() const { return platform::IniFile(program() / "DATA" / "Kestro.ini"); }

    TempDir dir;
};

TEST_F(Settings, FirstStartWithoutAFileGivesTheDefaultsAndSavesNoPort)
{
    // No ini file exists yet. Read still has to return usable settings, and it creates the Image
    // folder it names as the record folder.
    const ViewerSettings s = ViewerSettings::Read(program(), true);
    EXPECT_EQ(s.RecordFolder, program() / "Image");
    EXPECT_TRUE(fs::is_directory(program() / "Image"));
    EXPECT_EQ(s.RecordingTime, 30);
    EXPECT_EQ(s.IncomingPort, 81);
    // "Data" finds the existing DATA folder.
    EXPECT_EQ(s.AlarmSoundFile, (program() / "DATA" / "Alert.wav").string());
    EXPECT_EQ(s.AlarmPlayTime, 0);
    EXPECT_FALSE(s.UseAviFormat);
    EXPECT_EQ(s.MinFreeSpaceMB, 1024);
    EXPECT_EQ(s.SearchBy, 0);

    ASSERT_TRUE(s.Save(program()));
    const platform::IniFile saved = ini();
    EXPECT_TRUE(saved.valueExists("Setup", "File Name"));
    // The fallback "x" tells an empty stored value from an absent one: an absent key would come
    // back as "x".
    EXPECT_EQ(saved.readString("Setup", "File Name", "x"), "");
    EXPECT_FALSE(saved.valueExists("Setup", "Port"));
    // Comparing whole vectors fixes the order of the keys as well as their names, and shows that
    // nothing else lands in the section, Port included.
    EXPECT_EQ(saved.keys("Setup"),
              (std::vector<std::string>{"File Name", "File Dir", "Recording Time", "Wave File",
                                        "Use AVI", "Wave Time", "Min Free Space MB"}));
}

TEST_F(Settings, OnlyTheFirstViewerReadsThePort)
{
    write("[Setup]\nPort=2000\n");
    EXPECT_EQ(ViewerSettings::Read(program(), true).IncomingPort, 2000);
    // A later viewer gets 0 even though the file says 2000, so 0 here means that no port was read.
    EXPECT_EQ(ViewerSettings::Read(program(), false).IncomingPort, 0);
}

TEST_F(Settings, UnusableValuesGiveTheDefaults)
{
    struct Case {
        const char* key;
        const char* value;
        int expected;
        // A pointer to member lets one table check different int fields: Read(...).*c.field picks
        // the one that the row names.
        int ViewerSettings::*field;
    };
    // The rows sit on both sides of each limit. Port 65535 is kept and 65536 falls back to 81;
    // 99999999999 does not fit a 32-bit int and gives 30, while 2147483647, the largest such int,
    // is kept. Zero is refused for Port and Recording Time but is a valid Min Free Space MB.
    const Case cases[] = {
        {"Port", "abc", 81, &ViewerSettings::IncomingPort},
        {"Port", "0", 81, &ViewerSettings::IncomingPort},
        {"Port", "65536", 81, &ViewerSettings::IncomingPort},
        {"Port", "-80", 81, &ViewerSettings::IncomingPort},
        {"Port", "65535", 65535, &ViewerSettings::IncomingPort},
        {"Recording Time", "soon", 30, &ViewerSettings::RecordingTime},
        {"Recording Time", "0", 30, &ViewerSettings::RecordingTime},
        {"Recording Time", "99999999999", 30, &ViewerSettings::RecordingTime},
        {"Recording Time", "45", 45, &ViewerSettings::RecordingTime},
        {"Wave Time", "-1", 0, &ViewerSettings::AlarmPlayTime},
        // Whatever the alarm-sound dialog takes comes back as it was saved.
        {"Wave Time", "10000001", 10000001, &ViewerSettings::AlarmPlayTime},
        {"Wave Time", "2147483647", 2147483647, &ViewerSettings::AlarmPlayTime},
        {"Wave Time", "10000000", 10000000, &ViewerSettings::AlarmPlayTime},
        {"Min Free Space MB", "-5", 1024, &ViewerSettings::MinFreeSpaceMB},
        {"Min Free Space MB", "lots", 1024, &ViewerSettings::MinFreeSpaceMB},
        {"Min Free Space MB", "0", 0, &ViewerSettings::MinFreeSpaceMB},
        {"Min Free Space MB", "4096", 4096, &ViewerSettings::MinFreeSpaceMB},
    };
    for (const Case& c : cases) {
        // The file is written anew for each row with a single key, so a value from the row before
        // cannot leak into this one.
        write(std::string("[Setup]\n") + c.key + "=" + c.value + "\n");
        EXPECT_EQ(ViewerSettings::Read(program(), true).*c.field, c.expected)
            << c.key << "=" << c.value;
    }
}

TEST_F(Settings, AnyNonZeroUseAviReadsAsAviAndIsWrittenAsOne)
{
    // 5 reads as true, and since the field is a bool the number is lost: the save writes 1.
    write("[Setup]\nUse AVI=5\n");
    const ViewerSettings s = ViewerSettings::Read(program(), true);
    EXPECT_TRUE(s.UseAviFormat);
    ASSERT_TRUE(s.Save(program()));
    EXPECT_EQ(ini().readString("Setup", "Use AVI"), "1");
}

TEST_F(Settings, AStoredFolderThatIsGoneGivesWayToImage)
{
    const fs::path kept = dir / "recordings";
    fs::create_directories(kept);
    write("[Setup]\nFile Dir=" + kept.string() + "\n");
    EXPECT_EQ(ViewerSettings::Read(program(), true).RecordFolder, kept);

    // A stored folder that has vanished is not created again. Read turns to Image and creates that
    // instead.
    write("[Setup]\nFile Dir=" + (dir / "gone").string() + "\n");
    EXPECT_EQ(ViewerSettings::Read(program(), true).RecordFolder, program() / "Image");
    EXPECT_TRUE(fs::is_directory(program() / "Image"));
    EXPECT_FALSE(fs::exists(dir / "gone"));

    // An existing folder of another case serves as the default one.
    fs::remove_all(program() / "Image");
    // Image has to be removed first, or the exact name would be found before the lower-case one.
    // The last check relies on a file system that tells the two names apart.
    fs::create_directories(program() / "image");
    EXPECT_EQ(ViewerSettings::Read(program(), true).RecordFolder, program() / "image");
    EXPECT_FALSE(fs::exists(program() / "Image"));
}

TEST_F(Settings, SearchItemIsTheCategoryIndexOrTheSearchText)
{
    // Search By decides how Search Item is read: with 0 the text "17" becomes the index 17, with 2
    // the same key holds free text.
    write("[Info Server Setup]\nInfo Server=2\nSearch By=0\nSearch Item=17\n");
    ViewerSettings s = ViewerSettings::Read(program(), true);
    EXPECT_EQ(s.InfoServer, 2);
    EXPECT_EQ(s.SearchItemIndex, 17);

    write("[Info Server Setup]\nSearch By=2\nSearch Item=Harbour cams\n");
    s = ViewerSettings::Read(program(), true);
    EXPECT_EQ(s.SearchBy, 2);
    EXPECT_EQ(s.SearchItemText, "Harbour cams");

    // An empty search text is still written as a key with no value, so the key does not drop out
    // of the file.
    s.SearchItemText.clear();
    ASSERT_TRUE(s.Save(program()));
    EXPECT_TRUE(ini().valueExists("Info Server Setup", "Search Item"));
    EXPECT_EQ(ini().readString("Info Server Setup", "Search Item", "x"), "");

    // With Search By back at 0 the save writes the index, 5, into the key that held the text
    // before. The -1 in InfoServer is stored as it is.
    s.SearchBy = 0;
    s.SearchItemIndex = 5;
    s.InfoServer = -1;
    ASSERT_TRUE(s.Save(program()));
    EXPECT_EQ(ini().readString("Info Server Setup", "Search Item"), "5");
    EXPECT_EQ(ini().readString("Info Server Setup", "Info Server"), "-1");

    // A Search By of 7 is not a known choice and reads as 0.
    write("[Info Server Setup]\nSearch By=7\nSearch Item=3\n");
    EXPECT_EQ(ViewerSettings::Read(program(), true).SearchBy, 0);
}

TEST_F(Settings, SavesKeepOtherKeysAndThePortIsWrittenAlone)
{
    write("[Setup]\nPort=1500\nColour=blue\n[Other]\nA=1\n");
    ViewerSettings s = ViewerSettings::Read(program(), true);
    s.RecordingTime = 12;
    ASSERT_TRUE(s.Save(program()));
    EXPECT_EQ(ini().readString("Setup", "Port"), "1500");
    EXPECT_EQ(ini().readString("Setup", "Colour"), "blue");
    EXPECT_EQ(ini().readString("Other", "A"), "1");
    EXPECT_EQ(ini().readString("Setup", "Recording Time"), "12");

    // Needs no settings object: the port goes from 1500 to 2001, while the recording time of 12
    // saved just before and the unknown key Colour stay.
    ASSERT_TRUE(ViewerSettings::SaveDefaultPort(program(), 2001));
    EXPECT_EQ(ini().readString("Setup", "Port"), "2001");
    EXPECT_EQ(ini().readString("Setup", "Recording Time"), "12");
    EXPECT_EQ(ini().readString("Setup", "Colour"), "blue");
}

TEST_F(Settings, ASaveReplacesTheFileWholeRatherThanWritingIntoIt)
{
    // A reader that had the old file open keeps a complete old file: the
    // save writes a new file and renames it into place.
    write("[Setup]\nRecording Time=30\n");
    // A hard link is a second name for the same file. Writing in place would change what the link
    // shows; a rename gives the ini name a new file and leaves the link with the old 30.
    const fs::path link = dir / "old-view.ini";
    fs::create_hard_link(program() / "DATA" / "Kestro.ini", link);
    ViewerSettings s = ViewerSettings::Read(program(), true);
    s.RecordingTime = 99;
    ASSERT_TRUE(s.Save(program()));
    EXPECT_EQ(dir.read("old-view.ini"), "[Setup]\nRecording Time=30\n");
    EXPECT_EQ(ini().readString("Setup", "Recording Time"), "99");
}

TEST_F(Settings, ASaveWithoutTheDataFolderFailsAndSaysWhy)
{
    // Read must cope without the folder too, since Save is called on its result. The last check
    // shows that the failed save did not create DATA on the way.
    fs::remove_all(program() / "DATA");
    std::string error;
    EXPECT_FALSE(ViewerSettings::Read(program(), true).Save(program(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(program() / "DATA"));
}

}  // namespace
