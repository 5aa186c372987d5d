// The TFTP client against a server whose datagrams the input scripts: a fetch into a local
// file through its hidden part file, or a put of a local file.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSockets.h"
#include "fuzz/FuzzTempDir.h"
#include "tftp/TftpClient.h"
#include "tftp/TftpFetch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using qorfuzz::Datagram;
using qorfuzz::ScriptedSockets;

constexpr const char* kServerIp = "10.0.0.5";
constexpr std::string_view kRemoteName = "LOG1.CSV";
constexpr std::uint16_t kData = 3;
constexpr std::uint16_t kAck = 4;
constexpr std::uint16_t kError = 5;

std::uint16_t Word(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return d.size() >= at + 2 ? static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]) : 0xFFFF;
}

// Transfer identifiers: everything goes to the server's address. Until the server first
// answered, requests and resends go to port 69; after, to the port it answered from. Only
// the answers to strays (ERROR packets) go elsewhere.
void CheckDestinations(const ScriptedSockets& sockets)
{
    std::optional<std::uint16_t> serverPort;
    for (const Datagram& d : sockets.Traffic()) {
        if (!d.sent) {
            if (!serverPort && d.peer.address == ScriptedSockets::kServer) serverPort = d.peer.port;
            continue;
        }
        FUZZ_CHECK(d.peer.address == ScriptedSockets::kServer);
        if (Word(d.bytes, 0) != kError) FUZZ_CHECK(d.peer.port == serverPort.value_or(69));
    }
}

void Fetch(qorfuzz::ByteReader& in)
{
    const std::filesystem::path& dir = qorfuzz::FuzzTempDir();
    const std::filesystem::path target = dir / std::string(kRemoteName);
    ScriptedSockets sockets(in);
    std::int32_t progress = 0;
    std::string error;
    const bool ok =
        FetchFileByTftp(kServerIp, kRemoteName, target, [&](std::int32_t bytes) {
            progress = bytes;
            return true;
        }, error, sockets);

    // No part file is ever left behind; the target exists exactly after success.
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++left;
    FUZZ_CHECK(left == (ok ? 1u : 0u));
    if (ok) FUZZ_CHECK(error.empty());
    FUZZ_CHECK(error.size() < 1024);
    CheckDestinations(sockets);

    const auto& traffic = sockets.Traffic();
    const auto first = std::find_if(traffic.begin(), traffic.end(), [](const Datagram& d) { return d.sent; });
    if (first != traffic.end()) {
        // The read request comes first, for the name as given, in octet mode.
        const std::string request = std::string("\0\1", 2) + std::string(kRemoteName) + std::string("\0octet\0", 7);
        FUZZ_CHECK(std::string(first->bytes.begin(), first->bytes.end()) == request);
    }

    // The file holds the data blocks 1, 2, 3, ... from the server's port, each once, in order,
    // and every acknowledgement names a block that came.
    std::vector<std::uint8_t> expected;
    std::uint32_t next = 1;
    std::optional<std::uint16_t> serverPort;
    std::vector<std::uint16_t> blocksSeen;
    for (const Datagram& d : traffic) {
        if (d.sent) {
            if (d.bytes.size() == 4 && Word(d.bytes, 0) == kAck)
                FUZZ_CHECK(std::find(blocksSeen.begin(), blocksSeen.end(), Word(d.bytes, 2)) != blocksSeen.end());
            continue;
        }
        if (d.peer.address != ScriptedSockets::kServer) continue;
        if (!serverPort) serverPort = d.peer.port;
        if (d.peer.port != *serverPort || d.bytes.size() < 4 || Word(d.bytes, 0) != kData) continue;
        blocksSeen.push_back(Word(d.bytes, 2));
        if (Word(d.bytes, 2) != next) continue;
        expected.insert(expected.end(), d.bytes.begin() + 4, d.bytes.end());
        ++next;
    }
    if (ok) {
        std::ifstream file(target, std::ios::binary);
        const std::vector<std::uint8_t> got{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        FUZZ_CHECK(got == expected);
        FUZZ_CHECK(progress == static_cast<std::int32_t>(got.size()));
    }
    qorfuzz::EmptyFolder(dir);
}

void Put(qorfuzz::ByteReader& in)
{
    // Two full blocks and a part block.
    static const std::vector<std::uint8_t> content = [] {
        std::vector<std::uint8_t> c(1300);
        for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return c;
    }();
    const std::filesystem::path local = qorfuzz::FuzzTempDir() / "put.bin";
    {
        std::ofstream out(local, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    ScriptedSockets sockets(in);
    TFTP_RESULT result = TFTP_FAILED;
    std::int32_t bytes = 0;
    {
        CTFTPClient client(sockets);
        result = client.Start(TftpDirection::Put, kRemoteName, local, kServerIp);
        for (int steps = 0; result == TFTP_IN_PROGRESS && steps < 100; ++steps) result = client.Step();
        bytes = client.GetBytesTransferred();
        FUZZ_CHECK(client.GetErrorText().size() < 1024);
    }
    FUZZ_CHECK(result != TFTP_IN_PROGRESS);
    if (result == TFTP_DONE) FUZZ_CHECK(bytes == static_cast<std::int32_t>(content.size()));
    CheckDestinations(sockets);
    // Block n carries the file's n-th 512 bytes.
    for (const Datagram& d : sockets.Traffic()) {
        if (!d.sent || Word(d.bytes, 0) != kData) continue;
        const std::size_t block = Word(d.bytes, 2);
        FUZZ_CHECK(block >= 1);
        const std::size_t from = std::min((block - 1) * 512, content.size());
        const std::size_t count = std::min<std::size_t>(512, content.size() - from);
        FUZZ_CHECK(d.bytes.size() == 4 + count);
        FUZZ_CHECK(std::equal(d.bytes.begin() + 4, d.bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(from)));
    }
    qorfuzz::EmptyFolder(qorfuzz::FuzzTempDir());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qorfuzz::ByteReader in({data, size});
    if ((in.Byte() & 1) == 0)
        Fetch(in);
    else
        Put(in);
    return 0;
}
