/*
 * Reads a whole recording into one plain structure that tests can check after the file is closed.
 */
#pragma once

// An alarm recording read back as the player reads it, each picture
// decoded with libjpeg-turbo.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/JpegDecode.h"
#include "viewer/recording/RecordFile.h"
#include "viewer/recording/RecordingSource.h"

namespace alarmtests {

struct ReadBack {
    viewer::recording::RecordFileHeader Header;
    std::vector<viewer::recording::FrameRecord> Records;  // with a picture
    // Pictures that could be read and decoded; equal to the number of Records only when none was
    // damaged.
    int Decoded = 0;
    bool EndRecord = false;
    std::string EndReason;
};

inline ReadBack ReadRecording(const std::filesystem::path& path)
{
    ReadBack out;
    std::string error;
    const auto source = viewer::recording::FileSource::Open(path, &error);
    // An ASSERT cannot be used in a function that returns a value, hence the separate return with
    // an empty result.
    EXPECT_TRUE(source) << error;
    if (!source)
        return out;
    viewer::recording::RecordFileReader reader(*source);
    EXPECT_TRUE(reader.HasHeader());
    out.Header = reader.Header();
    while (const auto picture = reader.Next()) {
        out.Records.push_back(picture->Record);
        const auto bytes = reader.ReadPicture(*picture);
        if (bytes && common::DecodeJpeg(*bytes).ok())
            ++out.Decoded;
    }
    // Asked only after Next() has returned nothing, since how the file ends is not known before.
    out.EndRecord = reader.ReachedEndRecord();
    out.EndReason = reader.EndReason();
    return out;
}

}  // namespace alarmtests
