/*
 * Fetches one file by TFTP from the target's address to a local path, passing each reported byte
 * count to a progress line and polling the stop flag at the same time. The progress line is
 * finished only on success.
 */
#include "cli/Command.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "tftp/TftpFetch.h"

#include <cstdio>

namespace qorfm {

int RunTftpGet(const Target& target, std::span<const std::string> args)
{
    bool quiet = false;
    std::size_t i = 0;
    // Options end at the first argument without leading dashes or just after "--": `-- --a b`
    // leaves --a and b as the two operands.
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        if (args[i] == "--") {
            ++i;
            break;
        }
        if (args[i] != "--quiet") return kExitUsage;
        quiet = true;
    }
    if (args.size() - i != 2) return kExitUsage;
    const std::string& remote = args[i];
    const std::string& local = args[i + 1];

    std::string error;
    bool ok = false;
    {
        // TFTP tells no size: the line shows no total and no time left.
        ProgressLine line(StderrProgress(quiet));
        line.Start(remote, std::nullopt);
        const StopSignals signals;
        ok = FetchFileByTftp(target.ip, remote, local,
                             [&](std::int32_t bytes) {
                                 line.Update(bytes);
                                 return !StopSignals::Requested();
                             },
                             error);
        if (ok) line.Finish();
    }
    // The progress line and signal handlers are already destroyed here, before the message is
    // written.
    if (!ok) {
        std::fprintf(stderr, "%s\n",
                     error.empty() ? "The TFTP transfer failed." : TerminalText(error, LineBreaks::Keep).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace qorfm
