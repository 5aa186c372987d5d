/*
 * Runs one backup request: the arguments are checked before the channel is set up, then the panel
 * is identified and its file access confirmed before a card command goes out.
 */
#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/Panel.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <cstdio>

namespace qorfm {

int RunBackup(const Target& target, std::span<const std::string> args)
{
    // "--all" counts only as the sole argument; beside others it goes through Operands with them.
    const bool all = args.size() == 1 && args[0] == "--all";
    std::vector<std::string> names;
    if (!all && (!Operands(args, names) || names.empty())) return kExitUsage;
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    // Backups are file commands, offered only by panels with file access (as the window's buttons).
    if (!HasFileAccessCommands()) {
        std::fputs("The panel has no file access commands, so it cannot back up files.\n", stderr);
        return kExitFailed;
    }
    CCardFileAccess card(&comm);
    const bool ok = all ? card.SendFileCommand(CCardFileAccess::kFileBackupAllCsv) : card.BackupFiles(names);
    if (ok) return kExitOk;
    PrintFailure(comm, card);
    return kExitFailed;
}

}  // namespace qorfm
