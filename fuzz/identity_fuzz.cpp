// The panel's identity reply (message 18) through the channel: the identity block it leaves,
// the type check and the capability queries read from it.

#include "dorrel/Frame.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLink.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::uint8_t kIdentityMessage = 18;
constexpr std::uint8_t kLeftOver = 0xA5;

// Payloads of the whole, sound identity replies anywhere in what the panel sent.
std::vector<std::vector<std::uint8_t>> IdentityReplies(const std::vector<std::uint8_t>& delivered)
{
    std::vector<std::vector<std::uint8_t>> replies;
    for (std::size_t at = 0; at < delivered.size(); ++at) {
        if (delivered[at] != dorrel::kFrameStart) continue;
        dorrel::FrameDecoder decoder;
        decoder.Feed(std::span(delivered).subspan(at));
        if (decoder.GetState() == dorrel::FrameDecoder::State::Complete && decoder.Header().code == kIdentityMessage &&
            decoder.Header().status == 0)
            replies.emplace_back(decoder.Payload().begin(), decoder.Payload().end());
    }
    return replies;
}

bool IsBlockOf(const DEVICE_INFO& info, const std::vector<std::uint8_t>& reply)
{
    std::array<std::uint8_t, DEVICE_INFO::kSize> expected{};
    std::copy_n(reply.begin(), std::min(reply.size(), expected.size()), expected.begin());
    return info.bytes == expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qorfuzz::ByteReader in({data, size});
    const bool check = (in.Byte() & 1) != 0;
    DEVICE_INFO& info = GetDeviceInfo();
    info.bytes.fill(kLeftOver);

    std::vector<std::uint8_t> delivered;
    qorfuzz::StepClock clock;
    const auto comm = qorfuzz::MakeChannel(std::make_unique<qorfuzz::ScriptedLink>(in, delivered), clock);

    if (!check) {
        if (comm->ReadDeviceInfo()) {
            // The block is the reply's first 52 bytes, zero-filled.
            const auto replies = IdentityReplies(delivered);
            FUZZ_CHECK(std::any_of(replies.begin(), replies.end(),
                                   [&](const std::vector<std::uint8_t>& r) { return r.size() <= 100 && IsBlockOf(info, r); }));
        } else {
            // A failed query leaves type 0 and the rest of the block as it was.
            FUZZ_CHECK(info.Type() == 0);
            FUZZ_CHECK(std::all_of(info.bytes.begin() + 1, info.bytes.end(), [](std::uint8_t b) { return b == kLeftOver; }));
            FUZZ_CHECK(!comm->GetErrorText().empty());
        }
    } else {
        const bool accepted = comm->CheckDeviceType();
        const std::string text = comm->GetErrorText();
        if (accepted) {
            FUZZ_CHECK(info.Type() != 0);
            FUZZ_CHECK(text.empty());
        } else if (info.Type() == 0) {
            FUZZ_CHECK(text != "Error: Device Type Mismatch");
        } else {
            FUZZ_CHECK(text == "Error: Device Type Mismatch");
        }
        // Type 186 is always taken.
        if (info.Type() == 186) FUZZ_CHECK(accepted);
    }
    const bool usesCommands = UsesFileCommands();
    const bool access = HasFileAccessCommands();
    (void)SupportsDataLogView();
    // Panels with the file commands have the file access commands too.
    if (usesCommands) FUZZ_CHECK(access);
    return 0;
}
