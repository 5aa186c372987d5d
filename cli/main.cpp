// qorfm: the command-line tool over the program's panel link and card service.

#include "cli/Command.h"
#include "dorrel/Ipv4Address.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kTransferUsage =
    "[--to DIR] [--auto-folders] [--add-csv-ext] [--on-conflict skip|overwrite] NAME...";

constexpr std::string_view kRecordsUsage =
    "FILE [--all | --first N | --last N | --from I --to J | --from I --count [-]N] [--info] [--follow SECONDS]";

constexpr qorfm::Command kCommands[] = {
    {"identify", "", qorfm::RunIdentify},
    {"ls", "[PATTERN]", qorfm::RunList},
    {"rm", "NAME...", qorfm::RunRemove},
    {"rename", "OLD NEW", qorfm::RunRename},
    {"backup", "NAME... | --all", qorfm::RunBackup},
    {"get", kTransferUsage, qorfm::RunGet},
    {"move", kTransferUsage, qorfm::RunMove},
    {"records", kRecordsUsage, qorfm::RunRecords},
    {"tftp-get", "REMOTE LOCAL", qorfm::RunTftpGet},
};

int Usage()
{
    std::fputs("usage:\n", stderr);
    for (const qorfm::Command& c : kCommands)
        std::fprintf(stderr, "  qorfm [--port N] IP %.*s%s%.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     c.usage.empty() ? "" : " ", static_cast<int>(c.usage.size()), c.usage.data());
    std::fprintf(stderr, "  qorfm records PATH%.*s\n", static_cast<int>(kRecordsUsage.size() - 4),
                 kRecordsUsage.data() + 4);
    std::fprintf(stderr, "  qorfm %.*s\n", static_cast<int>(qorfm::kCollectUsage.size()), qorfm::kCollectUsage.data());
    return qorfm::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "collect") {
        const int rc = qorfm::RunCollect(std::span(args).subspan(1));
        return rc == qorfm::kExitUsage ? Usage() : rc;
    }
    // A data-log file on this computer: after "records", anything that is not a dotted quad is a path.
    if (args.size() >= 2 && args[0] == "records" && !dorrel::ParseIpv4Address(args[1])) {
        const int rc = qorfm::RunLocalRecords(std::span(args).subspan(1));
        if (rc == qorfm::kExitUsageReported) return qorfm::kExitUsage;
        return rc == qorfm::kExitUsage ? Usage() : rc;
    }
    qorfm::Target target;
    std::size_t i = 0;
    if (i + 1 < args.size() && args[i] == "--port") {
        char* end = nullptr;
        errno = 0;
        const long p = std::strtol(args[i + 1].c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || p < 1 || p > 65535) return Usage();
        target.port = static_cast<int>(p);
        i += 2;
    }
    if (i + 2 > args.size()) return Usage();
    // The command's name may also come first: `qorfm NAME IP ARGS...`.
    std::size_t ipAt = i;
    std::size_t nameAt = i + 1;
    for (const qorfm::Command& c : kCommands)
        if (c.name == args[i]) std::swap(ipAt, nameAt);
    target.ip = args[ipAt];
    for (const qorfm::Command& c : kCommands) {
        if (c.name != args[nameAt]) continue;
        const int rc = c.run(target, std::span(args).subspan(i + 2));
        if (rc == qorfm::kExitUsageReported) return qorfm::kExitUsage;
        return rc == qorfm::kExitUsage ? Usage() : rc;
    }
    return Usage();
}
