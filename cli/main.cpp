// qorfm: the command-line tool over the program's panel link and card service.

#include "cli/Command.h"
#include "cli/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using qorfm::Command;
using qorfm::ExitCode;
using qorfm::Option;

// get, move and tftp-get share this row, the first two through kTransferOptions. records and
// collect have a --quiet row of their own because the effect differs there: the text for records
// speaks of no notes, and collect still prints its summary.
constexpr Option kQuiet{"--quiet", "", "No progress and no notes on standard error: only errors."};

// get and move both point at this table, so a row added here shows up for both, and kTransferUsage
// has to gain it as well. The middle text is empty for a switch without an argument, such as
// --auto-folders; otherwise it names the argument or its choices.
constexpr Option kTransferOptions[] = {
    {"--to", "DIR", "The folder the files go to (default: the current folder)."},
    {"--auto-folders", "",
     "A file named like 90315A07.CSV (last digit of a year 201x, month, day, line, batch) goes to "
     "DIR/Year 2019/Month 03/Day 15/Line A/Batch 07, made as needed; any other name goes to DIR itself."},
    {"--add-csv-ext", "", "A file whose name does not end in .csv (any case) gets .CSV appended."},
    {"--on-conflict", "skip|overwrite",
     "A file whose target exists: skip (the default) leaves the target and says so, overwrite replaces it."},
    kQuiet,
};

constexpr std::string_view kTransferUsage =
    "[--to DIR] [--auto-folders] [--add-csv-ext] [--on-conflict skip|overwrite] [--quiet] NAME...";

// --to is a record index here, while for get, move and collect it is a folder, so the two cannot
// share a row. The value of --count may begin with a minus sign and so cannot be told from an
// option by its first character. --follow adds to the read that was chosen, whereas --info takes
// the place of the records.
constexpr Option kRecordsOptions[] = {
    {"--all", "", "Every record: on a complete log, the file itself."},
    {"--first", "N", "The first N records (2 or more)."},
    {"--last", "N", "The last N records (2 or more). Without a choice: the last 10, as the viewer opens."},
    {"--from", "I", "Records from index I, with --to or --count."},
    {"--to", "J", "With --from: the records I to J (J at least I + 2)."},
    {"--count", "[-]N", "With --from: N records from I; a negative count, the N records that end at I."},
    {"--info", "",
     "Instead of the records: Total Records, the first and last record times and the RecordSet read."},
    {"--follow", "SECONDS",
     "Then ask every SECONDS (1 to 86400) for records appended and print them, until Ctrl+C, SIGTERM or SIGHUP."},
    {"--quiet", "", "No progress on standard error: only errors."},
};

// There is no --on-conflict here: CPanelCollector settles an existing copy itself, by its size
// first unless --move is given, then by comparing contents. A --panel-timeout of 0 means no bound
// because PastDeadline tests for a duration above zero. --jobs is an upper limit: CCollection::Run
// starts no more threads than there are distinct addresses and ports, so --jobs 8 with three of
// them runs three.
constexpr Option kCollectOptions[] = {
    {"--to", "DIR", "Each panel's files go to DIR/<panel name>/, made as needed. Required."},
    {"--panels", "FILE", "The panel list (default: the PanelsList.INI the program itself uses)."},
    {"--pattern", "P", "The files to collect (default *.CSV), sent to the panel in upper case."},
    {"--auto-folders", "", "Automatic folders by file name, as get makes them, inside each panel's folder."},
    {"--add-csv-ext", "", "A file whose name does not end in .csv gets .CSV appended."},
    {"--move", "", "Then delete from each panel the files whose copy is complete."},
    {"--jobs", "N", "Panels collected at the same time, 1 to 256 (default 4)."},
    {"--panel-timeout", "MINUTES", "How long one panel may take (default 120, 0 for no bound)."},
    {"--report", "FILE", "Also write the summary as a JSON document, replacing FILE only when it is complete."},
    {"--quiet", "",
     "No progress and no notes on standard error, only errors; the summary still goes to standard output."},
};

// --all stands in place of the names, as the usage "NAME... | --all" shows. Even a single row is
// an array, because the options member takes tables of different lengths.
constexpr Option kBackupOptions[] = {
    {"--all", "", "Back up every CSV file of the card."},
};

constexpr Option kTftpOptions[] = {kQuiet};

// A panel that answers but is not supported still gives 0, so a script has to read supported= in
// the output and cannot go by the exit status alone.
constexpr ExitCode kIdentifyExits[] = {
    {0, "the panel identified itself (supported=no says when this program does not support it)"},
    {1, "the panel did not answer or did not identify itself"},
    {2, "usage error"},
};
// Every exit table here keeps one scheme: 0 for success, 1 for work that failed, 2 for a command
// line that was refused. The rows describe the codes, so a change in what a run function returns
// must be made here too.
constexpr ExitCode kListExits[] = {{0, "listed"}, {1, "the panel could not be listed"}, {2, "usage error"}};
// A 1 can leave the card partly changed: with rm A B C and a failure at B, A is already deleted
// and C was not tried.
constexpr ExitCode kRemoveExits[] = {
    {0, "every file was deleted"}, {1, "a delete failed; the names after it were not tried"}, {2, "usage error"}};
constexpr ExitCode kRenameExits[] = {{0, "renamed"}, {1, "the rename failed"}, {2, "usage error"}};
constexpr ExitCode kBackupExits[] = {
    {0, "every file was backed up"},
    {1, "a backup failed, or the panel has no file access commands"},
    {2, "usage error"},
};
// A skipped file counts as success, so 0 does not prove that the local copy is what the panel
// holds now; with --on-conflict overwrite an existing target is replaced.
constexpr ExitCode kGetExits[] = {
    {0, "every named file arrived, or was skipped because its target exists"},
    {1, "a name is not on the panel, or a file failed or was stopped"},
    {2, "usage error"},
};
// Skipped files stay on the panel even when the result is 0: of three names where the second has a
// target here, the first and third arrive and are deleted, and the second is left. A failure while
// copying deletes nothing, but a failed delete can come after others that succeeded.
constexpr ExitCode kMoveExits[] = {
    {0, "every named file arrived, or was skipped because its target exists, and the files that arrived were "
        "deleted from the panel"},
    {1, "a name is not on the panel, a file failed or was stopped (then nothing is deleted), or a delete failed"},
    {2, "usage error"},
};
// A signal is the normal end of --follow and so gives 0. Code 2 is wider than in the other tables:
// it also covers a choice that is well formed but refused by the viewer's checks.
constexpr ExitCode kRecordsExits[] = {
    {0, "the records asked for were printed; with --follow, stopped by Ctrl+C, SIGTERM or SIGHUP"},
    {1, "the file could not be opened or read, records were missing, or a followed file got shorter or changed "
        "its header"},
    {2, "usage error, or a read choice the viewer refuses (its message says why)"},
};
constexpr ExitCode kTftpExits[] = {{0, "the file arrived"}, {1, "the fetch failed or was stopped"}, {2, "usage error"}};
// An empty panel list gives 1, although OverallResult calls an empty collection Ok, so the exit
// status needs a check of its own for that case. The same holds for a report that could not be
// written, which no panel's result shows.
constexpr ExitCode kCollectExits[] = {
    {0, "every panel succeeded"},
    {1, "a panel failed or was cancelled, the list holds no panel, or the report could not be written"},
    {2, "usage error"},
};

// run and usage serve the form that takes an address, runLocal and localUsage the form without
// one; records has both, collect only the second. The designated initializers must follow the
// order in which Command declares its members, and a member left out takes its default. The option
// and exit tables have static storage, so what a row refers to lives as long as the program.
constexpr Command kCommands[] = {
    {.name = "identify",
     .summary = "Identify the panel and print its type, firmware and what it offers.",
     .description = "Prints type=T firmware=LN build=B supported=yes|no file-commands=yes|no file-access=yes|no "
                    "datalog-view=yes|no.",
     .usage = "",
     .run = qorfm::RunIdentify,
     .exitCodes = kIdentifyExits},
    {.name = "ls",
     .summary = "List the files of the panel's card.",
     .description = "Lists the card through PATTERN (default *.*, sent in upper case), one line per entry: name, "
                    "tab, size, tab, date and time.",
     .usage = "[PATTERN]",
     .run = qorfm::RunList,
     .exitCodes = kListExits},
    {.name = "rm",
     .summary = "Delete files from the panel's card.",
     .description = "Deletes the named files from the card, stopping at the first that fails.",
     .usage = "NAME...",
     .run = qorfm::RunRemove,
     .exitCodes = kRemoveExits},
    {.name = "rename",
     .summary = "Rename a file on the panel's card.",
     .description = "Renames the file OLD on the card to NEW.",
     .usage = "OLD NEW",
     .run = qorfm::RunRename,
     .exitCodes = kRenameExits},
    {.name = "backup",
     .summary = "Have the panel back up files on its card.",
     .description = "Has the panel back up the named files on its card, stopping at the first that fails. Only "
                    "a panel with file access commands makes backups.",
     .usage = "NAME... | --all",
     .run = qorfm::RunBackup,
     .options = kBackupOptions,
     .exitCodes = kBackupExits},
    {.name = "get",
     .summary = "Copy files of the panel to this computer.",
     .description =
         "Copies the named files of the panel into DIR with the same run as the program's Copy button. The panel "
         "is identified and listed first; names match as listed, or in any letter case when only one entry fits, "
         "and a name that is not on the panel stops the command before anything is copied. Files go by card reads "
         "when the panel has file access commands, else by TFTP from UDP port 69 of IP. Every file arrives in a "
         "temporary file and replaces its target only when complete; Ctrl+C, SIGTERM and SIGHUP stop after the "
         "current block and leave no part of a file. Options come before the names.\n\n"
         "On a terminal each file has a line that redraws in place with the bytes done and the total, the rate "
         "and the time left; otherwise each file that arrived gets a line when it ends.",
     .usage = kTransferUsage,
     .run = qorfm::RunGet,
     .options = kTransferOptions,
     .exitCodes = kGetExits},
    {.name = "move",
     .summary = "Copy files to this computer, then delete them from the panel.",
     .description = "Copies the named files as get does (see qorfm help get), then deletes from the panel exactly "
                    "the files that arrived, as the program's Move button does. When a file fails, nothing is "
                    "deleted.",
     .usage = kTransferUsage,
     .run = qorfm::RunMove,
     .options = kTransferOptions,
     .exitCodes = kMoveExits},
    {.name = "records",
     .summary = "Print a data-log file's records, from the card or this computer.",
     .description =
         "Prints the header line and the records of a data-log file in index order, byte for byte, as the "
         "program's viewer reads them: FILE where it lies on the panel's card, or PATH on this computer. After "
         "records, an argument that is a dotted quad is a panel's address, anything else a path. The checks and "
         "messages of a read choice are the viewer's Read Data page's.\n\n"
         "With --all, on a terminal the file has a line that redraws in place with the bytes done and the total, "
         "the rate and the time left; otherwise it gets a line when it ends. Other reads show the records read "
         "on a terminal.",
     .usage = "FILE [--all | --first N | --last N | --from I --to J | --from I --count [-]N] [--info] [--follow "
              "SECONDS] [--quiet]",
     .run = qorfm::RunRecords,
     .localUsage = "PATH [--all | --first N | --last N | --from I --to J | --from I --count [-]N] [--info] "
                   "[--follow SECONDS] [--quiet]",
     .runLocal = qorfm::RunLocalRecords,
     .options = kRecordsOptions,
     .exitCodes = kRecordsExits},
    {.name = "tftp-get",
     .summary = "Fetch one file from a TFTP server.",
     .description = "Fetches the file REMOTE from the TFTP server at SERVER-IP, always on UDP port 69, into LOCAL. "
                    "The file arrives beside LOCAL and replaces it only when complete. The largest file is "
                    "33,553,919 bytes (block numbers of 16 bits). The server does not tell the size, so the "
                    "progress shows neither the total nor the time left.",
     .usage = "[--quiet] REMOTE LOCAL",
     .run = qorfm::RunTftpGet,
     .options = kTftpOptions,
     .exitCodes = kTftpExits,
     .tftpServer = true},
    {.name = "collect",
     .summary = "Fetch what is new from every panel of a panel list, in parallel.",
     .description =
         "Fetches what is new from every panel of a panel list into a folder per panel, for a timer to run "
         "unattended: a file whose copy has the listed size is skipped, a log that grew comes again. At the end "
         "one line per panel goes to standard output.\n\n"
         "While it runs, each panel's messages go to standard error led by its name, and each file that arrived "
         "gets a line; on a terminal, one line per running panel redraws in place with its file's bytes done "
         "and total, rate and time left.",
     .localUsage = "--to DIR [--panels FILE] [--pattern P] [--auto-folders] [--add-csv-ext] [--move] [--jobs N] "
                   "[--panel-timeout MINUTES] [--report FILE] [--quiet]",
     .runLocal = qorfm::RunCollect,
     .options = kCollectOptions,
     .exitCodes = kCollectExits},
};

}  // namespace

int main(int argc, char** argv)
{
    // Starting at argv + 1 leaves out the program's name: "qorfm help get" gives the two strings
    // help and get. The vector owns copies, which live until the call below has returned.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The returned value becomes the exit status that the tables above describe. Results and
    // diagnostics get separate streams, so that output piped to another program can stay free of
    // progress lines.
    return qorfm::RunCommandLine(kCommands, args, QORFM_VERSION, stdout, stderr);
}
