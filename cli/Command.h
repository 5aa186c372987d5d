#pragma once
// One sub-command of qorfm: `qorfm [--port N] IP NAME ARGS...` or `qorfm NAME IP ARGS...`.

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

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments after the name, for the usage text
    int (*run)(const Target& target, std::span<const std::string> args);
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
inline constexpr std::string_view kCollectUsage =
    "collect --to DIR [--panels FILE] [--pattern P] [--auto-folders] [--add-csv-ext] [--move] [--jobs N] "
    "[--panel-timeout MINUTES] [--report FILE]";
int RunCollect(std::span<const std::string> args);

}  // namespace qorfm
