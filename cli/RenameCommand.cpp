#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/Panel.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

namespace qorfm {

int RunRename(const Target& target, std::span<const std::string> args)
{
    if (args.size() != 2) return kExitUsage;
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    CCardFileAccess card(&comm);
    const bool ok =
        UsesFileCommands() ? card.RenameFile(args[0], args[1]) : card.RenameFileByPacket(args[0], args[1]);
    if (ok) return kExitOk;
    PrintFailure(comm, card);
    return kExitFailed;
}

}  // namespace qorfm
