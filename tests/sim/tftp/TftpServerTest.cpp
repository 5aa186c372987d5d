// The emulated panel's TFTP server, through our client and through raw datagrams.

#include "sim/tftp/TftpServer.h"
#include "tests/support/ScriptedTftpPeer.h"
#include "tests/tftp/TftpTestFiles.h"
#include "tftp/TftpClient.h"
#include "tftp/TftpFetch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using qortest::Bytes;

// A directory iterator gives names in no fixed order, so they are sorted before a test compares
// them.
std::vector<std::filesystem::path> Listing(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Members are built in the order written and destroyed in reverse: the server takes root when it
// is built, and it goes away before the folder it serves.
class SimTftpServerTest : public ::testing::Test {
protected:
    // The server already holds the path of root by now, but the folder itself is first made here,
    // so this has to come before a start.
    void SetUp() override
    {
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(out);
    }

    // Starts the server on ADDRESS:69, where our client looks for it.
    void StartOn(const std::string& address)
    {
        std::string error;
        // A failed ASSERT leaves this helper but not the test that called it. The port is fixed,
        // so the tests that come through here each use a loopback address of their own.
        ASSERT_TRUE(server.Start(address, 69, error)) << error;
    }

    qortest::TestFolder folder;
    std::filesystem::path root = folder / "card";
    std::filesystem::path out = folder / "out";
    qorsim::TftpServer server{root};
};

TEST_F(SimTftpServerTest, ServesNothingOutsideItsFolder)
{
    // The secret really exists beside the served folder, so the parent path, the absolute path and
    // the link all lead to a readable file. A refusal therefore can't be mistaken for a missing
    // file.
    qortest::WriteFile(folder / "secret", {'s'});
    qortest::WriteFile(root / "LOG.CSV", {'l'});
    std::filesystem::create_symlink(folder / "secret", root / "link");
    std::filesystem::create_directories(root / "sub");
    qortest::WriteFile(root / "sub" / "inner", {'i'});
    StartOn("127.0.69.200");

    // Code 2 is TFTP's access violation and code 1 its file not found. Names that break the rules
    // get the first even when nothing of that name exists, as with .hidden.
    const std::string denied = "#2:Access violation\nCan't get data.";
    const std::pair<std::string, std::string> cases[] = {
        {"..", denied},
        {"../secret", denied},
        {(folder / "secret").string(), denied},
        {"sub/inner", denied},
        {"sub\\inner", denied},
        {".hidden", denied},
        {"", denied},
        {"link", denied},  // a link is not followed
        {"sub", denied},   // nor is a folder a file
        {"NONE.CSV", "#1:File not found\nCan't get data."},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        CTFTPClient client;
        // Start succeeds even for a forbidden name, because the refusal comes from the server and
        // shows up in the first Step.
        ASSERT_EQ(client.Start(TftpDirection::Get, name, out / "x", "127.0.69.200"), TFTP_IN_PROGRESS);
        EXPECT_EQ(client.Step(), TFTP_FAILED);
        EXPECT_EQ(client.GetErrorText(), text);
    }
    std::string error;
    // After ten refused requests the server must still hand out an ordinary file.
    EXPECT_TRUE(FetchFileByTftp("127.0.69.200", "LOG.CSV", out / "LOG.CSV", {}, error)) << error;
}

TEST_F(SimTftpServerTest, WrittenFilesAppearOnlyWhole)
{
    StartOn("127.0.69.201");
    qortest::WriteFile(root / "OLD.CSV", {'o', 'l', 'd'});
    // With blocks of 512 bytes, 0 is a single empty block, 1000 is one full block and 488 bytes,
    // and 70000 is 136 full blocks and 368 bytes. Each upload replaces the content left by the one
    // before.
    for (std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        const Bytes content = qortest::Pattern(size, 3);
        qortest::WriteFile(out / "up", content);
        CTFTPClient client;
        TFTP_RESULT r = client.Start(TftpDirection::Put, "OLD.CSV", out / "up", "127.0.69.201");
        while (r == TFTP_IN_PROGRESS) r = client.Step();
        ASSERT_EQ(r, TFTP_DONE) << client.GetErrorText();
        // The file is read as soon as the client reports the end, so the new content has to be in
        // place by then.
        EXPECT_EQ(qortest::ReadFile(root / "OLD.CSV"), content);
    }
    // An abandoned write leaves neither the file nor a temporary one.
    qortest::WriteFile(out / "up", qortest::Pattern(100000));
    // 100000 bytes need 196 blocks, so after two steps the upload is far from its end when Close
    // drops it.
    CTFTPClient client;
    ASSERT_EQ(client.Start(TftpDirection::Put, "NEW.CSV", out / "up", "127.0.69.201"), TFTP_IN_PROGRESS);
    ASSERT_EQ(client.Step(), TFTP_IN_PROGRESS);
    ASSERT_EQ(client.Step(), TFTP_IN_PROGRESS);
    client.Close();
    // Stopping the server first keeps the listing from being taken while a transfer is still being
    // served.
    server.Stop();
    EXPECT_EQ(Listing(root), std::vector<std::filesystem::path>{"OLD.CSV"});
}

TEST_F(SimTftpServerTest, APutEndsBeforeItsBlockNumberWouldWrap)
{
    StartOn("127.0.69.203");
    // Block numbers have 16 bits and start at 1, so 65535 is the last one before 0. This file has
    // exactly 65536 full blocks, one more than can be numbered.
    qortest::WriteFile(out / "up", qortest::Pattern(65536 * 512));
    CTFTPClient client;
    TFTP_RESULT r = client.Start(TftpDirection::Put, "BIG.CSV", out / "up", "127.0.69.203");
    while (r == TFTP_IN_PROGRESS) r = client.Step();
    EXPECT_EQ(r, TFTP_FAILED);
    EXPECT_EQ(client.GetErrorText(), "Wrong packet number.");
    // The 65535 numbered blocks went through, 33553920 bytes in all, and the failure came at the
    // next one.
    EXPECT_EQ(client.GetBytesTransferred(), 65535 * 512);
    client.Close();
    server.Stop();
    // Even after that much data, the failed upload leaves no partial file behind.
    EXPECT_TRUE(Listing(root).empty());
}

TEST_F(SimTftpServerTest, ServesTransfersSideBySide)
{
    // Size and pattern both differ, so data mixed up between the two transfers would show in the
    // comparison.
    const Bytes a = qortest::Pattern(300000, 1);
    const Bytes b = qortest::Pattern(200000, 2);
    qortest::WriteFile(root / "A", a);
    qortest::WriteFile(root / "B", b);
    StartOn("127.0.69.202");
    bool okA = false;
    bool okB = false;
    std::string errorA;
    std::string errorB;
    // Two fetches at once, each on its own transfer.
    std::thread other([&] { okB = FetchFileByTftp("127.0.69.202", "B", out / "B", {}, errorB); });
    okA = FetchFileByTftp("127.0.69.202", "A", out / "A", {}, errorA);
    // The results written by the other thread are read after this join, so they need no lock. The
    // ASSERTs also wait for it: leaving the test with the thread still joinable would end the
    // whole program.
    other.join();
    ASSERT_TRUE(okA) << errorA;
    ASSERT_TRUE(okB) << errorB;
    EXPECT_TRUE(qortest::ReadFile(out / "A") == a);
    EXPECT_TRUE(qortest::ReadFile(out / "B") == b);
    // Hundreds of blocks travel per file, yet a transfer counts as one request.
    EXPECT_EQ(server.GetRequestCount(), 2u);
}

// Raw exchanges with the server on a free port: a fresh port per transfer, and requests that
// are not octet reads or writes.
TEST_F(SimTftpServerTest, AnswersEachRequestFromAFreshPort)
{
    qortest::WriteFile(root / "F", {1, 2, 3});
    std::string error;
    // Port 0 lets the system choose, and GetPort then tells which port it became.
    ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
    ASSERT_NE(server.GetPort(), 0);

    // One socket sends all the requests, so the client's port stays the same and the transfers
    // differ by the server's port alone.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // Sends one request and waits up to five seconds for one reply. On a timeout the result is
    // empty and fromPort keeps its old value.
    auto exchange = [&](const Bytes& request, std::uint16_t& fromPort) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(server.GetPort());
        ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return Bytes{};
        // A full data packet is 4 bytes of header and 512 of data, so 1024 bytes hold it without
        // cutting it.
        Bytes reply(1024);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
        reply.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        fromPort = ntohs(from.sin_port);
        return reply;
    };
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    EXPECT_EQ(exchange(qortest::TftpRequest(1, "F"), first), qortest::TftpData(1, Bytes{1, 2, 3}));
    EXPECT_EQ(exchange(qortest::TftpRequest(1, "F"), second), qortest::TftpData(1, Bytes{1, 2, 3}));
    EXPECT_NE(first, server.GetPort());
    EXPECT_NE(second, server.GetPort());
    EXPECT_NE(first, second);

    // A read request by hand: opcode 1, the name, a zero, then the mode and its closing zero.
    Bytes netascii = {0, 1, 'F', 0};
    for (char c : std::string("netascii")) netascii.push_back(static_cast<std::uint8_t>(c));
    netascii.push_back(0);
    std::uint16_t port = 0;
    const Bytes refused = exchange(netascii, port);
    ASSERT_GE(refused.size(), 4u);
    // Just the opcode and the error code are compared, which leaves the server free to word the
    // message.
    EXPECT_EQ(Bytes(refused.begin(), refused.begin() + 4), (Bytes{0, 5, 0, 0}));  // ERROR 0
    // Here the mode is cut short and has no closing zero.
    EXPECT_EQ(exchange({0, 1, 'F', 0, 'o', 'c'}, port), qortest::TftpError(4, "Illegal TFTP operation"));
    Bytes upperCase = qortest::TftpRequest(1, "F");
    // Opcode, the one-letter name and its zero fill bytes 0 to 3, so the mode starts at 4. The
    // closing zero passes through toupper unchanged.
    std::transform(upperCase.begin() + 4, upperCase.end(), upperCase.begin() + 4, ::toupper);
    EXPECT_EQ(exchange(upperCase, port), qortest::TftpData(1, Bytes{1, 2, 3}));  // modes ignore case
    ::close(fd);
}

}  // namespace
