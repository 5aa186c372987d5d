/*
 * Runs the command line front end against a small table of fake commands and checks what it runs,
 * prints and returns. Invoke passes the arguments to RunCommandLine with two in-memory streams;
 * the table leads to RunPanel or RunLocal, which record their call in g_runs and let Outcome pick
 * an exit code from the first argument. Invoke empties g_runs before it starts, so after it
 * returns the list tells what that one call ran. The last test needs no table and checks Operands
 * directly.
 */
#include "cli/CommandLine.h"

#include "tests/cli/CapturedStream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using qorfm::Command;
using qorfm::ExitCode;
using qorfm::Option;
using qorfm::Target;

// What the fake commands were run with, as "panel IP:PORT ARGS..." or "local ARGS...".
std::vector<std::string> g_runs;

// Fails on "fail", refuses a choice on "refused" (explaining it itself), and takes no
// arguments, or a first one that is an option, for a usage error.
int Outcome(std::span<const std::string> args)
{
    // A bare "--" also starts with "--", so a command given "-- --help" reports a usage error
    // here. That shows the arguments reached the command instead of being taken as a request for
    // help.
    if (args.empty() || args[0].starts_with("--")) return qorfm::kExitUsage;
    if (args[0] == "fail") return qorfm::kExitFailed;
    // The test expects exit code 2 for this with nothing on standard error: the command has
    // explained itself, so the front end must not add the usage text.
    if (args[0] == "refused") return qorfm::kExitUsageReported;
    return qorfm::kExitOk;
}

std::string Joined(std::span<const std::string> args)
{
    std::string text;
    for (const std::string& a : args) text += " " + a;
    return text;
}

int RunPanel(const Target& target, std::span<const std::string> args)
{
    g_runs.push_back("panel " + target.ip + ":" + std::to_string(target.port) + Joined(args));
    return Outcome(args);
}

int RunLocal(std::span<const std::string> args)
{
    g_runs.push_back("local" + Joined(args));
    return Outcome(args);
}

// An empty second field marks an option that takes no value. With "--to" as the last argument the
// front end can therefore say that a value (DIR) is needed, while for "--quiet" it has no reason
// to give and prints the usage alone.
constexpr Option kCopyOptions[] = {
    {"--to", "DIR", "The folder the files go to."},
    {"--on-conflict", "skip|overwrite",
     "What happens to a file whose target exists, told at such length that it has to be wrapped over lines."},
    {"--quiet", "", "Only errors."},
};
constexpr Option kGatherOptions[] = {{"--to", "DIR", "Where everything goes."}};
constexpr ExitCode kCopyExits[] = {{0, "copied"}, {1, "a file failed"}, {2, "usage error"}};

// Each row stands for a different shape of command: copy needs a panel, read has a panel form and
// a local one, fetch takes a server's address in place of the panel's, and gather has just a local
// form. Fields left out keep their defaults, so read, fetch and gather have no description and no
// exit codes.
constexpr Command kTable[] = {
    {.name = "copy",
     .summary = "Copy files.",
     .description = "Copies the named files, a description long enough to run over more than one line of the "
                    "help, which must wrap it within the width of a terminal.\nA second paragraph.",
     .usage = "[--to DIR] [--on-conflict skip|overwrite] [--quiet] NAME...",
     .run = RunPanel,
     .options = kCopyOptions,
     .exitCodes = kCopyExits},
    {.name = "read", .summary = "Read a log.", .usage = "FILE", .run = RunPanel, .localUsage = "PATH", .runLocal = RunLocal},
    {.name = "fetch", .summary = "Fetch by TFTP.", .usage = "REMOTE LOCAL", .run = RunPanel, .tftpServer = true},
    {.name = "gather", .summary = "Gather from every panel.", .localUsage = "--to DIR", .runLocal = RunLocal,
     .options = kGatherOptions},
};

struct Outcomes {
    int rc;
    std::string out;
    std::string err;
};

// Both texts are copied out before the streams are closed at the end of the function. g_runs is
// left filled for the caller to look at, until the next call clears it.
Outcomes Invoke(std::vector<std::string> args)
{
    g_runs.clear();
    qortest::CapturedStream out;
    qortest::CapturedStream err;
    const int rc = qorfm::RunCommandLine(kTable, args, "9.8.7", out.File(), err.File());
    return {rc, out.Text(), err.Text()};
}

// Lines stay within 79 columns. The copy line is 78 wide up to "[--quiet]", and " NAME..." would
// make it 86, so it moves to the next line, under the first argument at column 27.
constexpr const char* kAllUsage = "usage:\n"
                                  "  qorfm [--port N] IP copy [--to DIR] [--on-conflict skip|overwrite] [--quiet]\n"
                                  "                           NAME...\n"
                                  "  qorfm [--port N] IP read FILE\n"
                                  "  qorfm read PATH\n"
                                  "  qorfm fetch SERVER-IP REMOTE LOCAL\n"
                                  "  qorfm gather --to DIR\n"
                                  "  qorfm help [COMMAND]\n"
                                  "  qorfm --version\n";

TEST(CommandLine, WhatRunsWithWhichArgumentsAndItsExitCode)
{
    struct Case {
        std::vector<std::string> args;
        int rc;
        std::string run;  // empty: nothing ran
        std::string err;  // the start of standard error
    };
    // Wrapped under its first argument; a bracketed group stays whole.
    const std::string copyUsage = "usage: qorfm [--port N] IP copy [--to DIR] [--on-conflict skip|overwrite]\n"
                                  "                                [--quiet] NAME...\n"
                                  "Try 'qorfm help copy' for its options.\n";
    // An address may stand before or after the command's name, and --port before both; without it
    // the port is 10001. The third field separates the two kinds of usage error: where it is
    // filled, the command ran and refused its arguments, and where it is empty, the front end
    // stopped first, as for a missing address or a port of 0. An unknown command or none at all
    // gets the usage of the whole table, a known one just its own.
    const Case cases[] = {
        {{"10.0.0.1", "copy", "A"}, 0, "panel 10.0.0.1:10001 A", ""},
        {{"copy", "10.0.0.1", "A", "B"}, 0, "panel 10.0.0.1:10001 A B", ""},
        {{"--port", "10002", "copy", "10.0.0.1", "A"}, 0, "panel 10.0.0.1:10002 A", ""},
        {{"10.0.0.1", "copy", "fail"}, 1, "panel 10.0.0.1:10001 fail", ""},
        {{"10.0.0.1", "copy", "refused"}, 2, "panel 10.0.0.1:10001 refused", ""},
        // Usage errors: the command's usage, led by the reason when the table tells it.
        {{"10.0.0.1", "copy", "--bogus"}, 2, "panel 10.0.0.1:10001 --bogus", "qorfm copy: unknown option --bogus\n" + copyUsage},
        {{"10.0.0.1", "copy", "--to"}, 2, "panel 10.0.0.1:10001 --to", "qorfm copy: --to needs a value (DIR)\n" + copyUsage},
        {{"10.0.0.1", "copy", "--quiet"}, 2, "panel 10.0.0.1:10001 --quiet", copyUsage},
        {{"10.0.0.1", "copy"}, 2, "panel 10.0.0.1:10001", copyUsage},
        // After "--", everything is the command's own, --help too.
        {{"10.0.0.1", "copy", "--", "--help"}, 2, "panel 10.0.0.1:10001 -- --help", copyUsage},
        {{"copy"}, 2, "", copyUsage},
        {{"copy", "--to", "x", "A"}, 2, "", "qorfm copy: IP is missing\n" + copyUsage},
        {{"fetch", "--quiet", "R", "L"}, 2, "", "qorfm fetch: SERVER-IP is missing\nusage: qorfm fetch SERVER-IP"},
        {{"--port", "0", "10.0.0.1", "copy", "A"}, 2, "", std::string("qorfm: --port takes a port number, 1 to 65535\n") + kAllUsage},
        {{"--port"}, 2, "", kAllUsage},
        {{"10.0.0.1", "nosuch"}, 2, "", kAllUsage},
        {{"10.0.0.1"}, 2, "", kAllUsage},
        {{}, 2, "", kAllUsage},
        // A command with a form without a panel: after its name, anything but a dotted quad.
        {{"read", "/logs/LOG1.CSV"}, 0, "local /logs/LOG1.CSV", ""},
        {{"read", "10.0.0.1", "LOG1.CSV"}, 0, "panel 10.0.0.1:10001 LOG1.CSV", ""},
        {{"read"}, 2, "", "usage: qorfm [--port N] IP read FILE\n       qorfm read PATH\n"},
        {{"gather", "--to", "x"}, 2, "local --to x", "usage: qorfm gather --to DIR\n"},
        {{"gather", "x"}, 0, "local x", ""},
        {{"10.0.0.1", "gather", "x"}, 2, "", "usage: qorfm gather --to DIR\n"},
        {{"fetch", "10.0.0.9", "R", "L"}, 0, "panel 10.0.0.9:10001 R L", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcomes o = Invoke(c.args);
        EXPECT_EQ(o.rc, c.rc);
        // Comparing the whole list also catches a command that was run twice.
        EXPECT_EQ(g_runs, c.run.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.run});
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with(c.err)) << o.err;
        // Any text starts with an empty one, so the check above proves nothing for these rows and
        // silence has to be checked by itself.
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "");
        }
    }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndRunNothing)
{
    const Outcomes version = Invoke({"--version"});
    EXPECT_EQ(version.rc, 0);
    EXPECT_EQ(version.out, "qorfm 9.8.7\n");
    EXPECT_EQ(Invoke({"--version", "x"}).rc, 2);

    const Outcomes general = Invoke({"help"});
    EXPECT_EQ(general.rc, 0);
    EXPECT_EQ(general.err, "");
    EXPECT_TRUE(general.out.starts_with("qorfm 9.8.7: ")) << general.out;
    EXPECT_NE(general.out.find(kAllUsage), std::string::npos) << general.out;
    // The summaries line up two columns after the longest name: "gather" has 6 letters, so "copy"
    // is followed by 4 blanks.
    EXPECT_NE(general.out.find("\ncommands:\n  copy    Copy files.\n  read    Read a log.\n"), std::string::npos)
        << general.out;
    EXPECT_EQ(Invoke({"--help"}).out, general.out);

    const Outcomes copy = Invoke({"help", "copy"});
    EXPECT_EQ(copy.rc, 0);
    // "usage: " pushes the first argument to column 32, so "[--quiet]" would end at column 83 and
    // wraps here, earlier than in the full list. Option texts start at column 28; "--on-conflict
    // skip|overwrite" with its indent takes 30, so its text begins on the next line. The --port
    // and --help rows are not in the command's own options; the front end adds them.
    EXPECT_EQ(copy.out,
              "usage: qorfm [--port N] IP copy [--to DIR] [--on-conflict skip|overwrite]\n"
              "                                [--quiet] NAME...\n"
              "\n"
              "Copies the named files, a description long enough to run over more than one\n"
              "line of the help, which must wrap it within the width of a terminal.\n"
              "A second paragraph.\n"
              "\n"
              "options:\n"
              "  --port N                  The panel's TCP port, before IP (default 10001).\n"
              "  --to DIR                  The folder the files go to.\n"
              "  --on-conflict skip|overwrite\n"
              "                            What happens to a file whose target exists, told at\n"
              "                            such length that it has to be wrapped over lines.\n"
              "  --quiet                   Only errors.\n"
              "  --help                    Describe the command, as `qorfm help NAME` does.\n"
              "\n"
              "exit codes:\n"
              "  0  copied\n"
              "  1  a file failed\n"
              "  2  usage error\n");
    // Every way of asking for a command's help gives the same text.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"copy", "--help"}, {"--help", "copy"}, {"10.0.0.1", "copy", "--help"}, {"copy", "10.0.0.1", "A", "--help"},
             {"--port", "5", "copy", "--help"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcomes o = Invoke(args);
        EXPECT_EQ(o.rc, 0);
        EXPECT_EQ(o.out, copy.out);
        EXPECT_EQ(o.err, "");
        // The request for help is found even behind an address and an operand, before the command
        // gets a chance to run.
        EXPECT_TRUE(g_runs.empty());
    }

    // Both forms of a command that has two; no --port where it does not apply.
    const Outcomes read = Invoke({"read", "--help"});
    // Without a description, the summary takes its place.
    EXPECT_TRUE(read.out.starts_with("usage: qorfm [--port N] IP read FILE\n       qorfm read PATH\n\nRead a log.\n"))
        << read.out;
    EXPECT_TRUE(g_runs.empty());
    const Outcomes fetch = Invoke({"help", "fetch"});
    EXPECT_TRUE(fetch.out.starts_with("usage: qorfm fetch SERVER-IP REMOTE LOCAL\n")) << fetch.out;
    // The address here is a server's, not a panel's, so the panel's port must not appear in the
    // usage or among the options.
    EXPECT_EQ(fetch.out.find("--port"), std::string::npos) << fetch.out;
    EXPECT_EQ(Invoke({"gather", "--help"}).out.find("--port"), std::string::npos);

    const Outcomes unknown = Invoke({"help", "nosuch"});
    EXPECT_EQ(unknown.rc, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.starts_with(std::string("qorfm help: no command nosuch\n") + kAllUsage)) << unknown.err;
    // Help takes one command name at most.
    EXPECT_EQ(Invoke({"help", "copy", "read"}).rc, 2);

    // No line of any help is as wide as a terminal's 80 columns.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"help"}, {"help", "copy"}, {"help", "read"}, {"help", "gather"}}) {
        std::istringstream lines(Invoke(args).out);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(CommandLine, OperandsOfACommandWithoutOptions)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"LOG1.CSV", "*.TXT"}, true, {"LOG1.CSV", "*.TXT"}},
        {{"LOG1.CSV", "--bogus"}, false, {}},
        {{"--", "--odd.csv", "--"}, true, {"--odd.csv", "--"}},
        {{"-x.csv"}, true, {"-x.csv"}},  // a single dash starts no option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Filled beforehand to show that Operands replaces what the vector held: the first case,
        // with no arguments, must leave it empty. After a failure the contents are not checked.
        std::vector<std::string> operands{"left over"};
        EXPECT_EQ(qorfm::Operands(c.args, operands), c.ok);
        if (c.ok) {
            EXPECT_EQ(operands, c.operands);
        }
    }
}

}  // namespace
