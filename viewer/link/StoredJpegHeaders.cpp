#include "viewer/link/StoredJpegHeaders.h"

#include <array>

#include <QFile>

#include "platform/Paths.h"
#include "viewer/link/TPic.h"

namespace viewer::link {

namespace {

// Older cameras ("0", "1", "2") leave out everything up to their entropy-coded
// data, so each size has a file of its own; newer ones ("@", "A", "B") send
// their frame and scan headers and share the bare tables.
constexpr std::array<StoredJpegHeader, 6> Table{{
    {'0', "320x240.hdr", 633, ImageSizeItem::FullSize},
    {'1', "160x120.hdr", 633, ImageSizeItem::HalfSize},
    {'2', "120x96.hdr", 633, ImageSizeItem::SmallSize},
    {'@', "JpgHeader.dat", 572, ImageSizeItem::FullSize},
    {'A', "JpgHeader.dat", 572, ImageSizeItem::HalfSize},
    {'B', "JpgHeader.dat", 572, ImageSizeItem::SmallSize},
}};

}  // namespace

const StoredJpegHeader* FindStoredJpegHeader(char sizeCode)
{
    for (const auto& entry : Table)
        if (entry.SizeCode == sizeCode)
            return &entry;
    return nullptr;
}

StoredJpegHeaders::StoredJpegHeaders(std::filesystem::path programFolder)
    : m_folder(std::move(programFolder))
{
}

const QByteArray& StoredJpegHeaders::Header(const StoredJpegHeader& entry)
{
    const auto key = std::string(entry.FileName) + '/' + std::to_string(entry.PayloadOffset);
    if (auto it = m_loaded.find(key); it != m_loaded.end())
        return it->second;

    const auto path = platform::resolveUnder(m_folder, entry.FileName);
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw JpegHeaderFileError("Cannot open file \"" + path.string() + "\". "
                                  + file.errorString().toStdString());
    // Only the part up to the offset belongs to the picture; a shorter file
    // would leave a gap of undefined bytes between header and payload.
    QByteArray header = file.read(entry.PayloadOffset);
    if (header.size() != entry.PayloadOffset)
        throw JpegHeaderFileError("The JPEG header file \"" + path.string() + "\" is too short.");
    return m_loaded.emplace(key, std::move(header)).first->second;
}

QByteArray StoredJpegHeaders::Rebuild(char sizeCode, const TPic& picture)
{
    QByteArray stream;
    const auto* entry = FindStoredJpegHeader(sizeCode);
    const QByteArray* header = entry ? &Header(*entry) : nullptr;
    stream.reserve((header ? header->size() : 0) + qsizetype(picture.PayloadSize()));
    if (header)
        stream.append(*header);
    picture.WriteToStream(stream);
    return stream;
}

}  // namespace viewer::link
