// resolver_exit_child MODE: a program whose host lookup outlives its
// application object, for the resolver's end-of-program tests. It prints
// "asked" once its lookups wait in the name server, then:
//   after    the application ends, then the name server answers
//   during   the name server answers while the application is being
//            destroyed (ROUNDS times over, with a new application each time)
//   never    the program ends while the lookup still waits
// and exits 0 when nothing went wrong. The sanitizers report the rest.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "platform/Resolver.h"
#include "tests/support/TestNameServer.h"

namespace {

void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::atomic<int> delivered{0};

// A lookup of "slow.test" that the server holds, asked in a fresh application.
std::unique_ptr<platform::HostResolver> askHeld(testsupport::TestNameServer& server)
{
    server.answer("slow.test", "127.0.0.9");
    server.hold("slow.test");
    auto resolver = std::make_unique<platform::HostResolver>();
    resolver->lookup("slow.test", [](const platform::HostLookupResult&) { ++delivered; });
    waitUntil([&] { return server.waiting() == 1; });
    return resolver;
}

testsupport::TestNameServer* releasedAtEnd = nullptr;
int releasedRound = 0;
constexpr int kAtOnce = 4;

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc >= 2 ? argv[1] : "";
    if (std::strcmp(mode, "after") == 0) {
        testsupport::TestNameServer server;
        {
            QCoreApplication app(argc, argv);
            // The resolver outlives the application, as a window's member
            // may when the program tears down in another order.
            static std::unique_ptr<platform::HostResolver> resolver = askHeld(server);
            std::printf("asked\n");
        }
        server.release("slow.test");
        waitUntil([&] { return server.waiting() == 0; });
    } else if (std::strcmp(mode, "during") == 0) {
        const int rounds = argc >= 3 ? std::atoi(argv[2]) : 50;
        testsupport::TestNameServer server;
        for (int round = 0; round < rounds; ++round) {
            QCoreApplication app(argc, argv);
            // As many lookups as there are workers, each name of its own,
            // so that all of them answer at once.
            std::vector<std::unique_ptr<platform::HostResolver>> resolvers;
            for (int i = 0; i < kAtOnce; ++i) {
                const QString name = QString("slow-%1-%2.test").arg(round).arg(i);
                server.answer(name, "127.0.0.9");
                server.hold(name);
                resolvers.push_back(std::make_unique<platform::HostResolver>());
                resolvers.back()->lookup(name, [](const platform::HostLookupResult&) { ++delivered; });
            }
            waitUntil([&] { return server.waiting() == kAtOnce; });
            if (round == 0) {
                std::printf("asked\n");
                std::fflush(stdout);
            }
            releasedAtEnd = &server;
            releasedRound = round;
            // Runs inside the application's destructor, while it is still
            // the application: the answers race the rest of its end.
            qAddPostRoutine([] {
                for (int i = 0; i < kAtOnce; ++i)
                    releasedAtEnd->release(QString("slow-%1-%2.test").arg(releasedRound).arg(i));
            });
        }
        waitUntil([&] { return server.waiting() == 0; });
        // The workers that answered ended with the application, not seconds
        // after it.
        if (platform::LookupWorkers() != 0) {
            std::fprintf(stderr, "%d lookup workers outlived the application\n", platform::LookupWorkers());
            return 4;
        }
    } else if (std::strcmp(mode, "never") == 0) {
        // Never released: the server outlives main, as a dead name server
        // does, and the worker still waits in it while the program ends.
        static auto* server = new testsupport::TestNameServer;
        QCoreApplication app(argc, argv);
        auto resolver = askHeld(*server);
        std::printf("asked\n");
    } else {
        std::fprintf(stderr, "usage: resolver_exit_child after|during [ROUNDS]|never\n");
        return 2;
    }
    std::fflush(stdout);
    return delivered.load() == 0 ? 0 : 3;  // no application left to deliver to
}
