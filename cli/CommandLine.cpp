/*
 * Turns an argument list into one command run, with usage, help and dispatch all read from the
 * same table of Command entries. Dispatch::Run answers the version and help requests itself, then
 * tries the form without a panel and leaves the rest to RunWithTarget, which sorts out port,
 * address and name. On both paths the command's return code goes through Finish, which prints the
 * usage when the command refused its arguments. The wrapping itself is done in PrintWords, so its
 * callers must pass the column already reached as well as the indent for later lines.
 */
#include "cli/CommandLine.h"

#include "dorrel/Ipv4Address.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace qorfm {

namespace {

constexpr std::size_t kWidth = 79;
// Columns count from 0, so a meaning starts after 28 characters.
constexpr std::size_t kOptionColumn = 28;

constexpr Option kPortOption{"--port", "N", "The panel's TCP port, before IP (default 10001)."};
constexpr Option kHelpOption{"--help", "", "Describe the command, as `qorfm help NAME` does."};

// Writes by length, because a string_view need not end in a null byte.
void Print(std::FILE* to, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), to);
}

// `words` from column `column` on, in lines of at most kWidth columns, every line after the
// first starting at `indent`; the word "\n" breaks the line.
void PrintWords(std::FILE* to, const std::vector<std::string_view>& words, std::size_t indent, std::size_t column)
{
    // Only a line that already holds a word can break before the next one. An overlong word is
    // therefore printed whole, and it leaves no empty line before it.
    bool lineEmpty = true;
    for (const std::string_view word : words) {
        // At column 70 a word of 8 still fits, as 70 + 1 + 8 is 79; a word of 9 starts a new line.
        if (word == "\n" || (!lineEmpty && column + 1 + word.size() > kWidth)) {
            Print(to, "\n" + std::string(indent, ' '));
            column = indent;
            lineEmpty = true;
            if (word == "\n") continue;
        }
        if (!lineEmpty) {
            Print(to, " ");
            ++column;
        }
        Print(to, word);
        column += word.size();
        lineEmpty = false;
    }
    Print(to, "\n");
}

// Prose from column `column` on, word-wrapped; its line breaks stay.
void PrintWrapped(std::FILE* to, std::string_view text, std::size_t indent, std::size_t column)
{
    // A run of spaces adds no words, so it prints as a single space or a wrap. Each line break
    // becomes a word of its own, so two in a row leave a line without words.
    std::vector<std::string_view> words;
    for (std::size_t begin = 0; begin < text.size();) {
        // Without a further separator the search gives npos, and the minimum makes that the end of
        // the text.
        const std::size_t end = std::min(text.find_first_of(" \n", begin), text.size());
        if (end > begin) words.push_back(text.substr(begin, end - begin));
        if (end < text.size() && text[end] == '\n') words.emplace_back("\n");
        begin = end + 1;
    }
    PrintWords(to, words, indent, column);
}

// A way to call a command: "qorfm [--port N] IP NAME" or the like, then its arguments.
struct Form {
    std::string head;
    std::string_view args;
};

// A command with both functions gets two forms, the one with the panel first; its usage then takes
// at least two lines.
std::vector<Form> Forms(const Command& c)
{
    std::vector<Form> forms;
    const std::string name(c.name);
    if (c.run) forms.push_back({c.tftpServer ? "qorfm " + name + " SERVER-IP" : "qorfm [--port N] IP " + name, c.usage});
    if (c.runLocal) forms.push_back({"qorfm " + name, c.localUsage});
    return forms;
}

// The form after `lead`, its arguments wrapped under their first. A bracketed group stays
// whole, unless it is too long for a line: then it breaks before its "|"s.
void PrintForm(std::FILE* to, std::string_view lead, const Form& form)
{
    // Arguments line up one space after the head. With "usage: " (7) and the head "qorfm [--port
    // N] IP list" (24) they start at column 32.
    const std::size_t indent = lead.size() + form.head.size() + 1;
    // The head is passed as one word, so its own spaces are never a place to break.
    std::vector<std::string_view> words{form.head};
    for (std::size_t begin = 0; begin < form.args.size();) {
        std::size_t end = begin;
        // A space ends the group only outside brackets, so "[--to DIR]" stays one word; the depth
        // count allows for nested brackets.
        for (int depth = 0; end < form.args.size() && (depth > 0 || form.args[end] != ' '); ++end) {
            if (form.args[end] == '[') ++depth;
            if (form.args[end] == ']') --depth;
        }
        std::string_view group = form.args.substr(begin, end - begin);
        if (group.size() > kWidth - indent) {
            // The bar goes to the start of the next piece: "[a | b]" becomes "[a" and "| b]".
            // Searching from 1 keeps the piece in front of a bar from being empty.
            for (std::size_t bar; (bar = group.find(" | ", 1)) != std::string_view::npos;) {
                words.push_back(group.substr(0, bar));
                group.remove_prefix(bar + 1);
            }
        }
        words.push_back(group);
        begin = end + 1;
    }
    Print(to, lead);
    PrintWords(to, words, indent, lead.size());
}

// The options as the help lists them, with the shared ones around the command's own. Diagnose
// looks at c.options alone, because --port is read before the command's arguments and --help is
// answered before the command runs.
std::vector<Option> OptionsOf(const Command& c)
{
    std::vector<Option> options;
    if (c.run && !c.tftpServer) options.push_back(kPortOption);
    options.insert(options.end(), c.options.begin(), c.options.end());
    options.push_back(kHelpOption);
    return options;
}

void PrintUsage(std::FILE* to, const Command& c)
{
    const std::vector<Form> forms = Forms(c);
    // The seven spaces match the length of "usage: ", so a second form lines up under the first.
    for (std::size_t i = 0; i < forms.size(); ++i) PrintForm(to, i == 0 ? "usage: " : "       ", forms[i]);
}

void PrintAllUsage(std::FILE* to, std::span<const Command> commands)
{
    Print(to, "usage:\n");
    for (const Command& c : commands)
        for (const Form& form : Forms(c)) PrintForm(to, "  ", form);
    Print(to, "  qorfm help [COMMAND]\n  qorfm --version\n");
}

void PrintGeneralHelp(std::FILE* to, std::span<const Command> commands, std::string_view version)
{
    Print(to, "qorfm " + std::string(version) + ": the files and data logs of operator panels, from the command line.\n\n");
    PrintAllUsage(to, commands);
    // The longest name sets the summary column: two spaces before the name and two after. With a
    // longest name of 8, summaries start and wrap at column 12.
    std::size_t nameWidth = 0;
    for (const Command& c : commands) nameWidth = std::max(nameWidth, c.name.size());
    Print(to, "\ncommands:\n");
    for (const Command& c : commands) {
        Print(to, "  " + std::string(c.name) + std::string(nameWidth + 2 - c.name.size(), ' '));
        PrintWrapped(to, c.summary, nameWidth + 4, nameWidth + 4);
    }
    Print(to, "\n");
    PrintWrapped(to,
                 "IP is the panel's address and --port N its TCP port (default 10001). A command's name may also "
                 "come first: qorfm NAME IP ARGS...\n"
                 "qorfm help NAME or qorfm NAME --help describes a command with its options and exit codes.",
                 0, 0);
    Print(to, "\nexit codes:\n  0  success\n  1  failure (the reason goes to standard error)\n  2  usage error\n");
}

void PrintCommandHelp(std::FILE* to, const Command& c)
{
    PrintUsage(to, c);
    Print(to, "\n");
    PrintWrapped(to, c.description.empty() ? c.summary : c.description, 0, 0);
    Print(to, "\noptions:\n");
    for (const Option& o : OptionsOf(c)) {
        const std::string label = "  " + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
        Print(to, label);
        // A label needs two spaces after it to share the line. "  --to DIR" has 10 characters and
        // gets 18 spaces; a label of 27 or more puts its meaning on the next line.
        if (label.size() + 2 > kOptionColumn) {
            Print(to, "\n" + std::string(kOptionColumn, ' '));
        } else {
            Print(to, std::string(kOptionColumn - label.size(), ' '));
        }
        PrintWrapped(to, o.meaning, kOptionColumn, kOptionColumn);
    }
    if (!c.exitCodes.empty()) {
        Print(to, "\nexit codes:\n");
        for (const ExitCode& e : c.exitCodes) {
            // Two spaces, a one-digit code and two more spaces make the 5 columns at which the
            // meaning starts and wraps.
            Print(to, "  " + std::to_string(e.code) + "  ");
            PrintWrapped(to, e.meaning, 5, 5);
        }
    }
}

// Why the command refused its arguments, when the table can tell: an option it does not
// have, or one whose value is missing. Arguments after "--" are the command's own.
std::optional<std::string> Diagnose(const Command& c, std::span<const std::string> args)
{
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (!args[i].starts_with("--")) continue;
        // The table knows whether an option takes a value but not which values are good. A bad
        // value therefore gives no reason here, and the user sees just the usage.
        const auto option =
            std::find_if(c.options.begin(), c.options.end(), [&](const Option& o) { return o.name == args[i]; });
        if (option == c.options.end()) return "unknown option " + args[i];
        if (option->value.empty()) continue;
        if (i + 1 == args.size()) return args[i] + " needs a value (" + std::string(option->value) + ")";
        // Steps over the value, so that one starting with "--" is not taken for an option.
        ++i;
    }
    return std::nullopt;
}

const Command* Find(std::span<const Command> commands, std::string_view name)
{
    const auto c = std::find_if(commands.begin(), commands.end(), [&](const Command& x) { return x.name == name; });
    // The pointer leads into the caller's table, so it is good only as long as the table is.
    return c == commands.end() ? nullptr : &*c;
}

class Dispatch {
public:
    Dispatch(std::span<const Command> commands, std::string_view version, std::FILE* out, std::FILE* err)
        : m_commands(commands), m_version(version), m_out(out), m_err(err)
    {
    }

    int Run(std::span<const std::string> args)
    {
        if (args.empty()) return AllUsage();
        // The version takes no further arguments; anything after it is a usage error.
        if (args[0] == "--version") {
            if (args.size() != 1) return AllUsage();
            Print(m_out, "qorfm " + std::string(m_version) + "\n");
            return kExitOk;
        }
        if (args[0] == "help" || args[0] == "--help") {
            if (args.size() == 1) {
                PrintGeneralHelp(m_out, m_commands, m_version);
                return kExitOk;
            }
            const Command* c = Find(m_commands, args[1]);
            if (!c) Print(m_err, "qorfm help: no command " + args[1] + "\n");
            // An unknown name has its message by now, while surplus arguments get the usage text
            // alone.
            if (!c || args.size() > 2) return AllUsage();
            PrintCommandHelp(m_out, *c);
            return kExitOk;
        }
        // Without a panel: after the name, anything that is not a dotted quad.
        if (const Command* c = Find(m_commands, args[0]);
            c && c->runLocal && (!c->run || (args.size() >= 2 && !dorrel::ParseIpv4Address(args[1])))) {
            // A command with both forms and nothing after its name does not get here. It goes on
            // to RunWithTarget, which finds the address missing and prints both forms.
            const std::span<const std::string> rest = args.subspan(1);
            // Help is looked for before the command is called, so asking for it never starts the
            // command's work.
            if (AskedForHelp(rest)) return Help(*c);
            return Finish(*c, rest, c->runLocal(rest));
        }
        return RunWithTarget(args);
    }

private:
    int RunWithTarget(std::span<const std::string> args)
    {
        Target target;
        std::size_t i = 0;
        if (args[0] == "--port") {
            if (args.size() < 2) return AllUsage();
            char* end = nullptr;
            errno = 0;
            // Text without digits gives 0 and fails the lower bound; trailing characters as in
            // "80x" leave end short of the terminator, and a number too large for long sets errno,
            // which is why errno is cleared first.
            const long p = std::strtol(args[1].c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || p < 1 || p > 65535) {
                Print(m_err, "qorfm: --port takes a port number, 1 to 65535\n");
                return AllUsage();
            }
            target.port = static_cast<int>(p);
            // From here on, i is the first argument after the port, and the address and the name
            // are at i and i + 1 in either order.
            i = 2;
        }
        if (i >= args.size()) return AllUsage();
        // The command's name may come first: `qorfm NAME IP ARGS...`.
        std::size_t ipAt = i;
        std::size_t nameAt = i + 1;
        // A command's name in the first place wins, so an address is expected second. Otherwise
        // the first argument is taken as the address and the second must be a name.
        if (Find(m_commands, args[i])) std::swap(ipAt, nameAt);
        const Command* c = nameAt < args.size() ? Find(m_commands, args[nameAt]) : nullptr;
        if (!c) return AllUsage();
        // Comes before the address check, so `qorfm NAME --help` works without an address.
        if (AskedForHelp(args.subspan(i))) return Help(*c);
        // A command that has only the local form ends here when it was called with an address or
        // --port.
        if (!c->run || ipAt >= args.size()) return Usage(*c, {});
        // No address starts with a dash: the options came where the address belongs.
        if (args[ipAt].starts_with("-")) {
            Print(m_err, "qorfm " + std::string(c->name) + ": " + (c->tftpServer ? "SERVER-IP" : "IP") +
                             " is missing\n");
            return Usage(*c, {});
        }
        // The name and the address are both present by now, so at least i + 2 arguments exist and
        // the rest may be empty.
        const std::span<const std::string> rest = args.subspan(i + 2);
        target.ip = args[ipAt];
        return Finish(*c, rest, c->run(target, rest));
    }

    static bool AskedForHelp(std::span<const std::string> args)
    {
        // A "--help" after the first "--" is an operand, such as a file of that name, and does not
        // count.
        const auto end = std::find(args.begin(), args.end(), "--");
        return std::find(args.begin(), end, "--help") != end;
    }

    // Runs after the command has returned, with the same arguments it saw. A code other than the
    // two usage codes becomes the exit code unchanged.
    int Finish(const Command& c, std::span<const std::string> args, int rc)
    {
        if (rc == kExitUsageReported) return kExitUsage;
        if (rc == kExitUsage) return Usage(c, args);
        return rc;
    }

    int Help(const Command& c)
    {
        PrintCommandHelp(m_out, c);
        return kExitOk;
    }

    int Usage(const Command& c, std::span<const std::string> args)
    {
        // With empty arguments there is nothing to diagnose, so callers that know the reason pass
        // {} and just the usage follows.
        if (const std::optional<std::string> why = Diagnose(c, args))
            Print(m_err, "qorfm " + std::string(c.name) + ": " + *why + "\n");
        PrintUsage(m_err, c);
        Print(m_err, "Try 'qorfm help " + std::string(c.name) + "' for its options.\n");
        return kExitUsage;
    }

    int AllUsage()
    {
        PrintAllUsage(m_err, m_commands);
        Print(m_err, "Try 'qorfm help' for the commands.\n");
        return kExitUsage;
    }

    // The table and the version text are only referred to and must outlive the Dispatch, which
    // RunCommandLine creates for a single Run.
    std::span<const Command> m_commands;
    std::string_view m_version;
    std::FILE* m_out;
    std::FILE* m_err;
};

}  // namespace

bool Operands(std::span<const std::string> args, std::vector<std::string>& operands)
{
    // The arguments "a", "--", "--b" give the operands "a" and "--b". A single dash does not make
    // an option, so "-x" is an operand too. When the result is false, the operands read up to that
    // point remain in the list.
    operands.clear();
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--") {
            options = false;
        } else if (options && a.starts_with("--")) {
            return false;
        } else {
            operands.push_back(a);
        }
    }
    return true;
}

int RunCommandLine(std::span<const Command> commands, std::span<const std::string> args, std::string_view version,
                   std::FILE* out, std::FILE* err)
{
    return Dispatch(commands, version, out, err).Run(args);
}

}  // namespace qorfm
