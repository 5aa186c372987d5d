/*
 * Asks the panel what it is and prints type, firmware, build and capabilities as one line of
 * key=value pairs on standard output. The device information is read only after CheckDeviceType
 * has run, since that call identifies the panel.
 */
#include "cli/Command.h"
#include "cli/TerminalText.h"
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
    // An unsupported panel that did report a type is still a success and prints supported=no; only
    // a missing type counts as failure.
    if (!supported && info.Type() == 0) {
        const std::string text = comm.GetErrorText();
        std::fprintf(stderr, "%s\n",
                     text.empty() ? "The panel did not identify itself." : TerminalText(text, LineBreaks::Keep).c_str());
        return kExitFailed;
    }
    const std::string letter = TerminalText(std::string(1, info.FirmwareLetter()));
    std::printf("type=%u firmware=%s%u build=%u supported=%s file-commands=%s file-access=%s datalog-view=%s\n",
                info.Type(), letter.c_str(), info.FirmwareNumber(), info.Build(), YesNo(supported),
                YesNo(UsesFileCommands()), YesNo(HasFileAccessCommands()), YesNo(SupportsDataLogView()));
    return kExitOk;
}

}  // namespace qorfm
