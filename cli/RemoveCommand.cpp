/*
 * Deletes the named files from the panel's card over one connection. Bad or empty operands end the
 * command before it connects, and the panel must be identified before either way of deleting is
 * tried.
 */
#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/Panel.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

namespace qorfm {

int RunRemove(const Target& target, std::span<const std::string> args)
{
    std::vector<std::string> names;
    if (!Operands(args, names) || names.empty()) return kExitUsage;
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    CCardFileAccess card(&comm);
    if (UsesFileCommands() ? card.DeleteFiles(names) : card.DeleteFilesByPacket(names)) return kExitOk;
    PrintFailure(comm, card);
    return kExitFailed;
}

}  // namespace qorfm
