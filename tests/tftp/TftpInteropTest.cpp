// Our client against TFTP servers: tftpd-hpa, which we did not write, and the emulated
// panel's server. Each case runs its own server on its own loopback address at port 69.

#include "sim/tftp/TftpServer.h"
#include "tests/support/SilenceAwareSockets.h"
#include "tests/support/TftpdProcess.h"
#include "tests/tftp/TftpTestFiles.h"
#include "tftp/TftpFetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

enum class Server { Tftpd, Sim };

constexpr std::size_t kLargestFetchable = 65534 * 512 + 511;  // 33,553,919
constexpr std::size_t kTooLarge = 65536 * 512;                // 33,554,432

struct Case {
    Server server;
    std::size_t size;
    int index;  // gives the case its own address
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << (c.server == Server::Tftpd ? "tftpd-hpa, " : "emulated panel, ") << c.size << " bytes";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.server == Server::Tftpd ? "Tftpd" : "Sim") + std::to_string(info.param.size);
}

// A running server of either kind; both stop when this goes away, whatever the test did.
class RunningServer {
public:
    RunningServer(Server kind, const std::string& address, const std::filesystem::path& root)
    {
        if (kind == Server::Tftpd) {
            m_tftpd = std::make_unique<qortest::TftpdProcess>(address, root);
            return;
        }
        m_sim = std::make_unique<qorsim::TftpServer>(root);
        std::string error;
        if (!m_sim->Start(address, 69, error)) throw std::runtime_error(error);
    }

private:
    std::unique_ptr<qortest::TftpdProcess> m_tftpd;
    std::unique_ptr<qorsim::TftpServer> m_sim;
};

class TftpInteropTest : public ::testing::TestWithParam<Case> {};

TEST_P(TftpInteropTest, FetchesTheFileWhole)
{
    const Case& c = GetParam();
    const std::string address = "127.0.69." + std::to_string((c.server == Server::Tftpd ? 100 : 150) + c.index);
    qortest::TestFolder folder;
    const std::filesystem::path root = folder / "root";
    const std::filesystem::path out = folder / "out";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(out);
    // tftpd-hpa serves only what everybody may read.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(root, std::filesystem::perms(0755));
    const auto content = qortest::Pattern(c.size, static_cast<std::uint32_t>(c.size));
    qortest::WriteFile(root / "file.bin", content);
    std::filesystem::permissions(root / "file.bin", std::filesystem::perms(0644));

    RunningServer server(c.server, address, root);
    std::int32_t lastProgress = -1;
    std::string error;
    const std::filesystem::path target = out / "file.bin";
    // A file too large ends in silence once the last block the client can take is in.
    qortest::Silence silence;
    qortest::SilenceAwareSockets sockets(silence);
    const bool ok = FetchFileByTftp(
        address, "file.bin", target,
        [&](std::int32_t bytes) {
            lastProgress = bytes;
            if (bytes == 65535 * 512) silence.FromNowOn();
            return true;
        },
        error, sockets);

    // Nothing but the target may be left in its folder: no temporary file.
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path());
    if (c.size == kTooLarge) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "Read wait timeout.\nCan't get packet.");
        EXPECT_EQ(lastProgress, 65535 * 512);  // block 65536 is never taken
        EXPECT_TRUE(left.empty());
    } else {
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(lastProgress, static_cast<std::int32_t>(c.size));
        EXPECT_EQ(left, std::vector<std::filesystem::path>{target});
        EXPECT_TRUE(qortest::ReadFile(target) == content);
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Server s : {Server::Tftpd, Server::Sim}) {
        int index = 0;
        for (std::size_t size : {std::size_t{0}, std::size_t{512}, std::size_t{1} << 20, kLargestFetchable, kTooLarge})
            cases.push_back({s, size, index++});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Servers, TftpInteropTest, ::testing::ValuesIn(Cases()), CaseName);

TEST(TftpInterop, AFailedFetchLeavesAnExistingTargetAlone)
{
    qortest::TestFolder folder;
    std::filesystem::create_directories(folder / "root");
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(folder / "root", std::filesystem::perms(0755));
    const std::filesystem::path target = folder / "kept.csv";
    qortest::WriteFile(target, {'o', 'l', 'd'});

    qortest::TftpdProcess server("127.0.69.99", folder / "root");
    std::string error;
    EXPECT_FALSE(FetchFileByTftp("127.0.69.99", "missing.csv", target, {}, error));
    EXPECT_EQ(error, "#1:File not found\nCan't get data.");
    EXPECT_EQ(qortest::ReadFile(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 3u);  // root, kept.csv and the server's log
}

}  // namespace
