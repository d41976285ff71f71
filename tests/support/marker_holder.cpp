// marker_holder NAME: takes the marker NAME, prints "held" and sleeps until
// it is killed. Exits 1 with the reason when the marker cannot be taken.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/Marker.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: marker_holder NAME\n");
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
