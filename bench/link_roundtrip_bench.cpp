// Request/reply round trips on loopback: through the panel channel, and as a bare TCP
// ping-pong of the same sizes, which is the limit of this machine.

#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>

namespace {

bool ReadExactly(int fd, std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

void NoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Replies `replySize` bytes to every 1-byte request on one connection.
class BarePongServer {
public:
    explicit BarePongServer(std::size_t replySize)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, replySize] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            NoDelay(fd);
            std::array<std::uint8_t, 255> reply{};
            std::uint8_t request = 0;
            while (ReadExactly(fd, &request, 1)) ::send(fd, reply.data(), replySize, MSG_NOSIGNAL);
            ::close(fd);
        });
    }
    ~BarePongServer()
    {
        m_thread.join();
        ::close(m_listen);
    }
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

void BM_BareTcpPingPong(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    BarePongServer server(size);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    NoDelay(fd);
    std::array<std::uint8_t, 255> reply{};
    const std::uint8_t request = 0;
    for (auto _ : state) {
        ::send(fd, &request, 1, MSG_NOSIGNAL);
        if (!ReadExactly(fd, reply.data(), size)) state.SkipWithError("short read");
    }
    ::close(fd);
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CommInterfaceRoundTrip(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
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
    std::array<std::uint8_t, 255> reply{};
    const std::uint8_t request = 0;
    for (auto _ : state) {
        std::uint32_t len = 0;
        if (!comm.ProcessMsgCode(143, std::span(&request, 1), reply, len) || len != size)
            state.SkipWithError("exchange failed");
    }
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BareTcpPingPong)->Arg(1)->Arg(255)->UseRealTime();
BENCHMARK(BM_CommInterfaceRoundTrip)->Arg(1)->Arg(255)->UseRealTime();
BENCHMARK_MAIN();
