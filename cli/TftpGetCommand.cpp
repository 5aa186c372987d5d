#include "cli/Command.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "tftp/TftpFetch.h"

#include <cstdio>
#include <unistd.h>

namespace qorfm {

namespace {

// Progress goes to a terminal only, and only every 64 KiB, so that it costs next to nothing.
class ProgressLine {
public:
    ProgressLine() : m_enabled(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine()
    {
        if (m_shown) std::fputc('\n', stderr);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(std::int32_t bytes)
    {
        if (!m_enabled || (m_shown && bytes - m_lastShown < 64 * 1024)) return;
        std::fprintf(stderr, "\r%ld bytes", static_cast<long>(bytes));
        std::fflush(stderr);
        m_lastShown = bytes;
        m_shown = true;
    }

private:
    bool m_enabled;
    bool m_shown = false;
    std::int32_t m_lastShown = 0;
};

}  // namespace

int RunTftpGet(const Target& target, std::span<const std::string> args)
{
    if (args.size() != 2) return kExitUsage;
    std::string error;
    bool ok = false;
    {
        ProgressLine line;
        const StopSignals signals;
        ok = FetchFileByTftp(target.ip, args[0], args[1],
                             [&](std::int32_t bytes) {
                                 line.Show(bytes);
                                 return !StopSignals::Requested();
                             },
                             error);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n",
                     error.empty() ? "The TFTP transfer failed." : TerminalText(error, LineBreaks::Keep).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace qorfm
