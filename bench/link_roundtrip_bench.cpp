// Request/reply round trips on loopback: through the panel channel, and as a bare TCP
// ping-pong of the same sizes, which is the limit of this machine.

#include "bench/BarePingPong.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

void BM_BareTcpPingPong(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    qorbench::BarePongServer server(size);
    {
        qorbench::BarePingClient client(server.Port());
        for (auto _ : state)
            if (!client.RoundTrip(size)) state.SkipWithError("short read");
    }
    // A rate counter is divided by the elapsed time: 20,000 round trips in 2 seconds show as
    // 10,000 a second.
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CommInterfaceRoundTrip(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    // The outer lambda makes a handler for the server. The handler ignores the request and answers
    // status 0 with a payload of the measured size, so almost no time goes into the reply itself.
    dorrel::PanelServer server([size] {
        return [size](std::uint8_t, std::span<const std::uint8_t>) {
            return dorrel::PanelReply{0, std::vector<std::uint8_t>(size, 0x55)};
        };
    });
    std::string error;
    if (!server.Start("127.0.0.1", 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CCommInterface comm("127.0.0.1", server.GetPort());
    // Holds the largest reply registered below, 255 bytes.
    std::array<std::uint8_t, 255> reply{};
    const std::uint8_t request = 0;
    for (auto _ : state) {
        std::uint32_t len = 0;
        // A reply of the wrong length counts as a failure too, since its rate would not compare
        // with the bare one.
        if (!comm.ProcessMsgCode(143, std::span(&request, 1), reply, len) || len != size)
            state.SkipWithError("exchange failed");
    }
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Wall-clock time, because a round trip is mostly spent waiting on the socket, which CPU time
// would leave out.
BENCHMARK(BM_BareTcpPingPong)->Arg(1)->Arg(255)->UseRealTime();
BENCHMARK(BM_CommInterfaceRoundTrip)->Arg(1)->Arg(255)->UseRealTime();
BENCHMARK_MAIN();
