#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <QByteArray>

namespace viewer::link {

class TPic;

// The "Image Size" menu item that a picture's size code checks.
enum class ImageSizeItem { FullSize, HalfSize, SmallSize };

// Which stored header file serves a size code, and where the camera's data
// starts in the rebuilt picture.
struct StoredJpegHeader {
    char SizeCode;
    const char* FileName;  // beside the program
    int PayloadOffset;
    ImageSizeItem MenuItem;
};

// The entry for a size code; nullptr for codes outside the table, whose
// payload is then written from offset 0 with no header.
const StoredJpegHeader* FindStoredJpegHeader(char sizeCode);

// A header file that cannot be opened, or holds less than its offset.
class JpegHeaderFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Puts a stored header in front of a completed picture's payload. The
// header files never change while the program runs, so each is read once
// and kept; one that failed to load is tried again on the next picture.
class StoredJpegHeaders {
public:
    explicit StoredJpegHeaders(std::filesystem::path programFolder);

    // The rebuilt JPEG stream: the first PayloadOffset bytes of the size
    // code's header file, then the payload of every fragment. Throws
    // JpegHeaderFileError when that file is missing or too short.
    QByteArray Rebuild(char sizeCode, const TPic& picture);

    // The first PayloadOffset bytes of the header file for `entry`.
    const QByteArray& Header(const StoredJpegHeader& entry);

private:
    std::filesystem::path m_folder;
    std::map<std::string, QByteArray> m_loaded;
};

}  // namespace viewer::link
