// roomserver: the multiplayer room service over UDP.
//   roomserver [--host 127.0.0.1] [--port 5055]   (port 0 picks a free one and logs it)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/net/enet_server.h"

namespace {
// The handler just sets this flag, as little else may be done inside a signal handler. The service
// loop tests it between calls, so shutdown starts once the running Service call returns.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void LogLine(const std::string& s) {
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
    std::printf("%s %s\n", stamp, s.c_str());
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr, "usage: roomserver [--host ADDRESS] [--port PORT]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    long port = 5055;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, with no value after it, falls to the usage branch like an unknown
        // word.
        if ((a == "--port" || a == "--host") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--host") {
                host = v;
                continue;
            }
            char* end = nullptr;
            port = std::strtol(v.c_str(), &end, 10);
            // `5055x` leaves `end` at the x and is refused. The range must be checked here, before
            // the cast to uint16_t below would turn 65536 into 0.
            if (!end || *end || port < 0 || port > 65535) return Usage();  // 0: any free port
        } else {
            return Usage();
        }
    }

    struct sigaction sa;
    // Zeroing leaves sa_flags at 0, so no special handling is asked for.
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    net::EnetRoomServer server(LogLine);
    if (!server.Listen(host, uint16_t(port))) {
        LogLine("cannot listen on " + host + ":" + std::to_string(port));
        return 1;
    }
    // Port() instead of `port`, because a request for port 0 gets its number during Listen.
    LogLine("roomserver listening on " + host + ":" + std::to_string(server.Port()));
    while (!g_stop) server.Service(10);
    LogLine("shutting down: " + std::to_string(server.PeerCount()) + " peers, " +
            std::to_string(server.Core().RoomCount()) + " rooms");
    return 0;
}
