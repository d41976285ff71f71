// Build step: writes the JPEG header files that ship beside the viewer into
// the folder given as the only argument.
#include <cstdio>
#include <string>

#include "common/JpegHeaders.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!common::WriteJpegHeaderFiles(argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
