// Writes System/BlackJpeg.jpg under the folder given: the picture the viewer
// shows in place of a channel that has no signal. Run by the build.

#include <cstdio>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "System";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "BlackJpeg.jpg";
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        std::perror(file.c_str());
        return 1;
    }
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error manager must be in place before the compressor is created, which already reports
    // through it. The standard one ends the program on a fatal error, so the calls below need no
    // checks.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they are set only after it is filled in.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One zeroed row, black in RGB, serves for all 240 lines; the library advances next_scanline,
    // which ends the loop.
    std::vector<JSAMPLE> row(kWidth * 3, 0);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The library leaves the stream open, so it is closed here.
    return std::fclose(out) == 0 ? 0 : 1;
}
