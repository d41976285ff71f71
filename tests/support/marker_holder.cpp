// marker_holder NAME: takes the marker NAME, prints "held" and sleeps until
// it is killed. Exits 1 with the reason when the marker cannot be taken.
// marker_holder --start NAME: starts as a viewer does (look, then take) and
// prints "first" when it took the marker, "second" when another process
// holds it, or "error: ..." when neither is true; then keeps what it took
// until its input is closed.
// marker_holder --probe NAME: looks at the marker without end, as further
// programs starting at the same moment do.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/Marker.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) {
        for (;;)
            platform::Marker::exists(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) {
        std::string error;
        std::unique_ptr<platform::Marker> marker;
        if (!platform::Marker::exists(argv[2]))
            marker = platform::Marker::create(argv[2], &error);
        if (marker)
            std::printf("first\n");
        else if (platform::Marker::exists(argv[2]))
            std::printf("second\n");
        else
            std::printf("error: %s\n", error.c_str());
        std::fflush(stdout);
        char buffer[16];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: marker_holder [--start|--probe] NAME\n");
        return 2;
    }
    std::string error;
    const auto marker = platform::Marker::create(argv[1], &error);
    if (!marker) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
