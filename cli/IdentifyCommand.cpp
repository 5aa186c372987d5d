#include "cli/Command.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <cstdio>

namespace qorfm {

namespace {

const char* YesNo(bool b)
{
    return b ? "yes" : "no";
}

}  // namespace

int RunIdentify(const Target& target, std::span<const std::string> args)
{
    if (!args.empty()) return kExitUsage;
    CCommInterface comm(target.ip, target.port);
    const bool supported = comm.CheckDeviceType();
    const DEVICE_INFO& info = GetDeviceInfo();
    if (!supported && info.Type() == 0) {
        const std::string text = comm.GetErrorText();
        std::fprintf(stderr, "%s\n", text.empty() ? "The panel did not identify itself." : text.c_str());
        return kExitFailed;
    }
    std::printf("type=%u firmware=%c%u build=%u supported=%s file-commands=%s file-access=%s datalog-view=%s\n",
                info.Type(), info.FirmwareLetter(), info.FirmwareNumber(), info.Build(), YesNo(supported),
                YesNo(UsesFileCommands()), YesNo(HasFileAccessCommands()), YesNo(SupportsDataLogView()));
    return kExitOk;
}

}  // namespace qorfm
