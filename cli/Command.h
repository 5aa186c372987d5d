#pragma once
// One sub-command of qorfm: `qorfm [--port N] IP NAME ARGS...` or `qorfm NAME IP ARGS...`, or
// for a command that needs no panel, `qorfm NAME ARGS...`. Its entry in the command table
// carries everything the usage, `qorfm help` and `--help` say about it.

#include <span>
#include <string>
#include <string_view>

namespace qorfm {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A usage error the command explained itself: exits 2 without the usage text.
inline constexpr int kExitUsageReported = -2;

struct Target {
    std::string ip;
    int port = 10001;
};

struct Option {
    std::string_view name;   // "--to"
    std::string_view value;  // "DIR"; empty for a switch
    std::string_view meaning;
};

struct ExitCode {
    int code;
    std::string_view meaning;
};

struct Command {
    std::string_view name;
    std::string_view summary;      // one line of the command list
    std::string_view description = {};  // what `help NAME` says before the options
    // The arguments after `qorfm [--port N] IP NAME`, when the command talks to a panel.
    std::string_view usage = {};
    int (*run)(const Target& target, std::span<const std::string> args) = nullptr;
    // The arguments after `qorfm NAME`, when the command also or only works without a panel;
    // with both, an argument after the name that is no dotted quad chooses this form.
    std::string_view localUsage = {};
    int (*runLocal)(std::span<const std::string> args) = nullptr;
    std::span<const Option> options = {};
    std::span<const ExitCode> exitCodes = {};
    // The address is a TFTP server's, which `qorfm NAME SERVER-IP ARGS...` shows; --port does not apply.
    bool tftpServer = false;
};

int RunIdentify(const Target& target, std::span<const std::string> args);
int RunList(const Target& target, std::span<const std::string> args);
int RunRemove(const Target& target, std::span<const std::string> args);
int RunRename(const Target& target, std::span<const std::string> args);
int RunBackup(const Target& target, std::span<const std::string> args);
// Copy and Move of named files to this computer, as the program's window does them.
int RunGet(const Target& target, std::span<const std::string> args);
int RunMove(const Target& target, std::span<const std::string> args);
// A data-log file's records read straight from the card, as the program's viewer reads them.
int RunRecords(const Target& target, std::span<const std::string> args);
// The same from a data-log file on this computer: `qorfm records PATH ARGS...`.
int RunLocalRecords(std::span<const std::string> args);
// Fetches one file by TFTP from port 69 of the target (its --port does not apply).
int RunTftpGet(const Target& target, std::span<const std::string> args);
// `qorfm collect ...`: every panel of a panel list, so it takes no target.
int RunCollect(std::span<const std::string> args);

}  // namespace qorfm
