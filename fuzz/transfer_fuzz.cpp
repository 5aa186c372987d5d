// A copy by card reads, as the window's Copy button runs it: the panel opens the file at the
// size the input gives and answers each read as the input says. The file arrives whole or
// not at all, and never with bytes the panel did not send.

#include "card/DirData.h"
#include "dorrel/PanelSession.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzTempDir.h"
#include "link/DeviceInfo.h"
#include "transfer/FileTransfer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFileCommands = 143;
constexpr std::uint8_t kFileSystemError = 24;
enum : std::uint8_t { kRead = 0, kSeek = 2, kOpen = 3 };

// A panel that keeps one file of `size` bytes open and serves reads from the input: a kind
// byte (0: data, 1: the end of the file, 2: a refused read), then for data a length and bytes.
class ReadingPanel {
public:
    ReadingPanel(qorfuzz::ByteReader& in, std::uint16_t size, bool refuseOpen)
        : m_in(in), m_size(size), m_refuseOpen(refuseOpen)
    {
    }

    dorrel::PanelReply Handle(std::uint8_t code, std::span<const std::uint8_t> data)
    {
        if (code != kFileCommands || data.empty()) return {kFileSystemError, {}};
        switch (data[0]) {
        case kOpen:
            return m_refuseOpen ? dorrel::PanelReply{kFileSystemError, {}} : Ok({});
        case kSeek: {
            const std::uint32_t at = data.size() == 6 && data[5] == 1 ? m_size : 0;
            return Ok({static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8), 0, 0});
        }
        case kRead: {
            if (m_in.Empty()) return {0, {1}};
            switch (m_in.Byte() % 3) {
            case 0: {
                const auto bytes = m_in.Bytes(std::min<std::size_t>(m_in.Byte(), 254));
                m_sent.insert(m_sent.end(), bytes.begin(), bytes.end());
                return Ok(Bytes(bytes.begin(), bytes.end()));
            }
            case 1:
                return {0, {1}};
            default:
                return {kFileSystemError, {}};
            }
        }
        default:
            return Ok({});
        }
    }

    // The data bytes of every read, in order.
    const Bytes& Sent() const { return m_sent; }

private:
    static dorrel::PanelReply Ok(Bytes data)
    {
        data.insert(data.begin(), 0);
        return {0, std::move(data)};
    }

    qorfuzz::ByteReader& m_in;
    std::uint32_t m_size;
    bool m_refuseOpen;
    Bytes m_sent;
};

class AnsweringHost final : public ITransferHost {
public:
    bool AskYesNo(const std::string&) override { return true; }
    void ShowMessage(const std::string&, MessageIcon) override { ++messages; }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA&) override { return false; }

    int messages = 0;
};

std::size_t Entries(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The run's temporary files go to a folder of ours, which must be empty after every copy.
    const std::filesystem::path temporary = qorfuzz::FuzzTempDir() / "tmp";
    std::filesystem::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qorfuzz::ByteReader in({data, size});
    const std::uint16_t fileSize = in.Word();
    const bool refuseOpen = (in.Byte() & 1) != 0;

    // A panel with the file access commands: copies go by card reads.
    DEVICE_INFO& info = GetDeviceInfo();
    info.bytes.fill(0);
    info.bytes[DEVICE_INFO::kTypeOffset] = 186;

    const std::filesystem::path temporary = qorfuzz::FuzzTempDir() / "tmp";
    const std::filesystem::path root = qorfuzz::FuzzTempDir() / "root";
    std::filesystem::create_directories(temporary);
    std::filesystem::create_directories(root);

    ReadingPanel panel(in, fileSize, refuseOpen);
    Bytes delivered;
    Bytes script;
    qorfuzz::StepClock clock;
    AnsweringHost host;
    CFileTransfer transfer(host, [&](const std::string&, std::int32_t) {
        return qorfuzz::MakeChannel(
            std::make_unique<qorfuzz::RecordingLink>(
                [&panel](std::uint8_t code, std::span<const std::uint8_t> d) { return panel.Handle(code, d); }, script,
                delivered),
            clock);
    });

    TRANSFER_REQUEST request;
    request.strIpText = "10.0.0.5";
    DIR_DATA entry;
    entry.m_strName = "LOG1.CSV";
    entry.m_strSize = std::to_string(fileSize);
    request.listing.Add(entry);
    request.selected = {0};
    request.rootFolder = root;
    const bool ok = transfer.TransferSelectedFiles(request);

    // No temporary file stays behind, and the target is there exactly when the copy went through.
    FUZZ_CHECK(Entries(temporary) == 0);
    const std::filesystem::path target = root / "LOG1.CSV";
    const bool copied = ok && fileSize != 0;  // an empty file is passed over
    FUZZ_CHECK(std::filesystem::exists(target) == copied);
    FUZZ_CHECK(Entries(root) == (copied ? 1u : 0u));
    if (!ok) FUZZ_CHECK(host.messages > 0);
    if (copied) {
        std::ifstream file(target, std::ios::binary);
        const Bytes got{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // What the panel sent, in order, and exactly as long as the open reported: a read that
        // brings more adds nothing.
        const Bytes& sent = panel.Sent();
        FUZZ_CHECK(got.size() == fileSize);
        FUZZ_CHECK(got.size() <= sent.size() && std::equal(got.begin(), got.end(), sent.begin()));
    }
    qorfuzz::EmptyFolder(root);
    return 0;
}
