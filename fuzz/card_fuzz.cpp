// Card replies and list entries from a panel, through the channel into the card service: the
// panel's answers follow the input, operation after operation on one channel.

#include "fuzz/CardDriver.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLink.h"
#include "link/DeviceInfo.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qorfuzz::ByteReader in({data, size});
    GetDeviceInfo().bytes.fill(0);
    std::vector<std::uint8_t> delivered;
    qorfuzz::StepClock clock;
    const auto comm = qorfuzz::MakeChannel(std::make_unique<qorfuzz::ScriptedLink>(in, delivered), clock);
    // Each operation starts with a byte that names it; its answers follow.
    for (int n = 0; n < 8 && !in.Empty(); ++n) {
        const auto operation =
            static_cast<qorfuzz::CardOperation>(in.Byte() % static_cast<std::uint8_t>(qorfuzz::CardOperation::Count));
        qorfuzz::RunCardOperation(operation, *comm, delivered);
    }
    return 0;
}
