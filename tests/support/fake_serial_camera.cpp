// The fake serial camera as a program of its own, so the setup utility can be
// tried by hand: it makes a pseudo-terminal, prints its path, and answers on
// it until it is stopped. SIGUSR1 unplugs it, SIGUSR2 plugs it in again.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <pthread.h>
#include <signal.h>

#include "tests/support/FakeSerialCamera.h"
#include "tests/support/FakeSerialPictures.h"

namespace {

// Returns the exit status for a bad command line, so that main can end with `return usage()`; a
// camera that can't be made gives 1 instead.
int usage()
{
    std::fprintf(stderr,
                 "usage: fake_serial_camera [--model 1-6] [--rate BAUD] [--link PATH]\n"
                 "  --model  identity answered to the utility (default 1)\n"
                 "  --rate   the camera's line rate (default 115200)\n"
                 "  --link   also make PATH a symbolic link to the device, kept when it is\n"
                 "           plugged in again\n"
                 "  --pictures plain|marked|paced|marked-paced\n"
                 "           how picture requests in image mode are answered: with the\n"
                 "           'T' mark, at the line's pace (default plain)\n"
                 "Signals: USR1 unplugs the camera (its device goes away), USR2 plugs it in again.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    testsupport::FakeSerialCamera::Options options;
    std::string link;
    std::string pictureMode = "plain";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone is an error. This check
        // also keeps the argv[++i] below within range.
        if (i + 1 >= argc)
            return usage();
        if (arg == "--model")
            options.model = std::atoi(argv[++i]);
        else if (arg == "--rate")
            options.rate = std::atoi(argv[++i]);
        else if (arg == "--link")
            link = argv[++i];
        else if (arg == "--pictures")
            pictureMode = argv[++i];
        else
            return usage();
    }
    // atoi gives 0 for text that is no number, so "--model x" is turned away here as well.
    if (options.model < 1 || options.model > 6 || options.rate <= 0)
        return usage();
    testsupport::SerialPictureOptions pictureOptions;
    if (pictureMode == "marked" || pictureMode == "marked-paced")
        pictureOptions.markT = true;
    else if (pictureMode != "plain" && pictureMode != "paced")
        return usage();
    // Only the four known names get this far: "paced" and "marked-paced" set this, "plain" and
    // "marked" don't.
    pictureOptions.paced = pictureMode.ends_with("paced");

    // The serving thread inherits the blocked signals; the main thread
    // takes them with sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    sigaddset(&stopSignals, SIGUSR2);
    // This must come before the camera is made, since a thread takes over the signal mask in force
    // when it is started. In a thread that left them unblocked, SIGUSR1 would by default end the
    // whole process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    options.link = link;
    std::unique_ptr<testsupport::FakeSerialCamera> made;
    try {
        made = std::make_unique<testsupport::FakeSerialCamera>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    testsupport::FakeSerialCamera& camera = *made;
    // Declared after the camera it is given, so it is destroyed before it.
    testsupport::FakeSerialPictures pictures(camera, pictureOptions);
    camera.setLogger([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    // The path goes out once the camera and its picture answers are set up, and is flushed at once
    // because output to a pipe would otherwise wait in the buffer.
    std::printf("%s\n", camera.path().c_str());
    std::fflush(stdout);
    while (true) {
        int signal = 0;
        // sigwait takes the signal as an ordinary return, so the calls below run as normal code,
        // free of the limits on signal handlers. Equal signals that arrive before one is taken
        // count as one.
        sigwait(&stopSignals, &signal);
        if (signal == SIGUSR1)
            camera.unplug();
        else if (signal == SIGUSR2)
            camera.plugIn();
        else
            break;
    }
    // SIGINT and SIGTERM leave the loop and reach this return, so the destructors of the pictures
    // and the camera run.
    return 0;
}
