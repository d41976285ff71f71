#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "viewer/recording/ImageDataFile.h"

namespace viewer::recording {

class RecordingSource;

// Where one record of an image data file is and when it was taken. Only
// offsets and times are kept: a picture is read when it is shown.
struct TPlayPic {
    uint16_t Delay = 1;  // 100-ms ticks; never 0
    uint8_t RecordSizeCode = 0;
    uint32_t Length = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint64_t EndOffset = 0;  // just past the picture; it starts at EndOffset - Length
};

struct PlayIndex {
    ImageDataFileHeader Header;
    bool HasHeader = false;
    std::vector<TPlayPic> Entries;
    // Empty when every record was indexed; otherwise the record that ended
    // the index and why. The records before it play.
    std::string EndReason;
};

// Indexes every record after the first header, whatever the year says.
PlayIndex BuildPlayIndex(const RecordingSource& source);

// year/month/day without leading zeros.
QString PlayDateText(const ImageDataFileHeader& header);
// hh:mm:ss, each below 10 with a leading zero.
QString PlayTimeText(const TPlayPic& entry);

// The name proposed for a snapshot, from a status text of the form
// "2005/3/4 13:22:10" (gives "2005-3-4 13-22-10.jpg").
QString SnapshotName(QString status);

// The player's window size for a record's size code; nothing for a code
// that keeps the size.
struct PlayWindowSize {
    int Width = 0;
    int Height = 0;
    bool Large = false;
};
std::optional<PlayWindowSize> PlayWindowSizeFor(uint8_t sizeCode);

}  // namespace viewer::recording
