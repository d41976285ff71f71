#pragma once

// The picture path's end for the fuzz targets that rebuild pictures.

#include <QByteArray>

namespace viewer::link {
class StoredJpegHeaders;
}

namespace fuzzsupport {

// The stored header files, written once into the scratch folder.
viewer::link::StoredJpegHeaders& StoredHeaders();

// Decodes a rebuilt picture and checks what the decoder promises of a
// picture it returns; returns whether it decoded.
bool Decode(const QByteArray& jpeg);

}  // namespace fuzzsupport
