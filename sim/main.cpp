// qor-panel-sim: an emulated operator panel on loopback.

#include "dorrel/PanelServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cctype>
#include <cerrno>
#include <signal.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

struct Options {
    std::string listen = "127.0.0.1";
    long port = 10001;
    long type = 186;
    char firmwareLetter = 'k';
    long firmwareNumber = 20;
    long build = 200;
    dorrel::FaultPlan faults;
};

int Usage()
{
    std::fputs("usage: qor-panel-sim [--listen ADDR] [--port N] [--type T] [--firmware LN] [--build B]\n"
               "                     [--delay-ms N] [--drop-every N] [--garbage-every N] [--torn-every N]\n"
               "                     [--close-after N]\n",
               stderr);
    return 2;
}

bool ParseNumber(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

dorrel::PanelReply Identity(const Options& o)
{
    dorrel::PanelReply r;
    r.payload.assign(52, 0);
    r.payload[0] = static_cast<std::uint8_t>(o.type);
    r.payload[4] = static_cast<std::uint8_t>(o.firmwareLetter);
    r.payload[5] = static_cast<std::uint8_t>(o.firmwareNumber);
    for (int i = 0; i < 4; ++i) r.payload[static_cast<std::size_t>(48 + i)] = static_cast<std::uint8_t>(o.build >> (8 * i));
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        auto number = [&](long low, long high, long& out) {
            if (!value || !ParseNumber(value, low, high, out)) return false;
            ++i;
            return true;
        };
        auto count = [&](unsigned& out) {
            if (!number(0, 1000000, n)) return false;
            out = static_cast<unsigned>(n);
            return true;
        };
        bool ok = true;
        if (arg == "--listen" && value) {
            o.listen = value;
            ++i;
        } else if (arg == "--port") ok = number(0, 65535, o.port);
        else if (arg == "--type") ok = number(0, 255, o.type);
        else if (arg == "--build") ok = number(0, 0xFFFFFFFFL, o.build);
        else if (arg == "--firmware" && value && std::isalpha(static_cast<unsigned char>(value[0]))) {
            o.firmwareLetter = value[0];
            ok = ParseNumber(value + 1, 0, 255, o.firmwareNumber);
            ++i;
        } else if (arg == "--delay-ms") {
            ok = number(0, 600000, n);
            o.faults.replyDelay = std::chrono::milliseconds(n);
        } else if (arg == "--drop-every") ok = count(o.faults.dropEvery);
        else if (arg == "--garbage-every") ok = count(o.faults.garbageEvery);
        else if (arg == "--torn-every") ok = count(o.faults.tornEvery);
        else if (arg == "--close-after") ok = count(o.faults.closeAfter);
        else ok = false;
        if (!ok) return Usage();
    }

    // Signals stay blocked (also in the server's threads) except inside sigsuspend.
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &previous);

    dorrel::PanelServer server(
        [&o] {
            return [&o](std::uint8_t code, std::span<const std::uint8_t>) {
                if (code == 18) return Identity(o);
                return dorrel::PanelReply{3, {}};
            };
        },
        o.faults);
    std::string error;
    if (!server.Start(o.listen, static_cast<std::uint16_t>(o.port), error)) {
        std::fprintf(stderr, "qor-panel-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s:%u\n", o.listen.c_str(), server.GetPort());
    std::fflush(stdout);
    while (!g_stop) sigsuspend(&previous);
    server.Stop();
    return 0;
}
