#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QRect>
#include <QSize>
#include <QString>

#include "platform/AviCodecs.h"
#include "platform/LockedFile.h"
#include "viewer/recording/RecordFile.h"

namespace viewer::recording {

class FileSource;

// Turns one alarm recording into an AVI file of 640 x 480 key frames beside
// it, one frame per picture record.
class RecordingConverter {
public:
    static constexpr int FrameWidth = 640;
    static constexpr int FrameHeight = 480;

    enum class Status {
        Ready,      // opened, header read, may be converted
        Recording,  // held open, never finished, or not readable
        SameFile,   // the AVI name is the source itself
        Busy,       // another conversion is writing that AVI file
        ImageData,  // an image data file, not an alarm recording
        OtherFile,  // neither an alarm recording nor an image data file
        Converted,  // every picture written (or up to a damaged record)
        AviFailed,  // the AVI file could not be made or written
    };

    struct Outcome {
        Status Result = Status::Recording;
        int Frames = 0;
        bool Cancelled = false;  // stopped by the caller; the frames so far are kept
        QString Stopped;  // the damaged record conversion stopped at
        QString Error;    // why the AVI failed
    };

    explicit RecordingConverter(std::filesystem::path source);
    ~RecordingConverter();
    RecordingConverter(const RecordingConverter&) = delete;
    RecordingConverter& operator=(const RecordingConverter&) = delete;

    // X.DAT gives X.avi; a name with no extension gets ".avi" added.
    static std::filesystem::path AviPathFor(const std::filesystem::path& source);

    // Opens the source (shared with other readers, never with a recording)
    // and reads its header. A Ready converter holds its AVI file open and
    // locked until it has finished it or is destroyed: no other conversion,
    // in this process or another, writes that file meanwhile. An AVI file
    // that cannot be opened at all is reported by Convert.
    Status Open();
    const RecordFileHeader& Header() const { return m_header; }
    const std::filesystem::path& Output() const { return m_output; }

    // Writes the AVI at `fps` frames per second through `compressor`;
    // `progress` gets each record's picture index after its frame and
    // returns false to stop there, leaving a finished AVI of the frames so
    // far. An existing AVI of that name is replaced. The source is closed
    // afterwards.
    Outcome Convert(int fps, const platform::CompressorSettings& compressor,
                    const std::function<bool(uint32_t index)>& progress = {});

    // The part of a picture of `picture` pixels that `sizeCode` names,
    // stretched over the whole frame; empty for codes whose pictures leave
    // the frame as it was. A '@' picture is a whole 640 x 480 frame, or one
    // field of it, 640 x 240, that fills the frame's height; the decoded
    // picture tells which, whatever the file's kind.
    static QRect PartFor(uint8_t sizeCode, QSize picture);

private:
    void ReleaseOutput();

    std::filesystem::path m_source;
    std::filesystem::path m_output;
    std::unique_ptr<FileSource> m_file;
    RecordFileHeader m_header;
    // The AVI file, held from Open until the writer takes it.
    std::unique_ptr<platform::LockedFile> m_held;
    bool m_heldCreated = false;  // Open made it: nothing of the user's is in it
    std::string m_heldError;     // why it could not be opened
};

}  // namespace viewer::recording
