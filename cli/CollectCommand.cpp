// qorfm collect: what is new on every panel of a panel list, fetched in parallel into one
// folder per panel, for a timer to run unattended.

#include "app/ProgramLoader.h"
#include "app/UserFolders.h"
#include "cli/CollectConsole.h"
#include "cli/Command.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "collect/CollectReport.h"
#include "collect/Collection.h"
#include "dialog/PromptService.h"
#include "panels/NameIpRecInfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace qorfm {

namespace {

namespace fs = std::filesystem;

// A summary line holds a panel's name and reasons: each tab-separated field goes through the
// terminal filter on its own, so that the tabs between them stay.
std::string TerminalFields(std::string_view line)
{
    // Splits at each tab and puts the tab back after filtering, so empty fields survive and the
    // number of columns stays the same. The last field has no tab behind it and ends the loop.
    std::string safe;
    for (std::size_t begin = 0;;) {
        const std::size_t end = line.find('\t', begin);
        safe += TerminalText(line.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return safe;
        safe += '\t';
        begin = end + 1;
    }
}

constexpr long kMaxJobs = 256;

// Holds the parsed command line. An unset panels path means the default panel list, and an unset
// report path means no report is written.
struct CollectArgs {
    COLLECT_OPTIONS options;
    std::optional<fs::path> panels;
    std::optional<fs::path> report;
    bool quiet = false;
};

bool ParseJobs(const std::string& text, int& jobs)
{
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // would make a good number fail.
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Comparing end with the start catches text without a number, and the check for the final NUL
    // catches trailing characters such as "8x". jobs is written only after all checks pass.
    if (errno != 0 || end == text.c_str() || *end != '\0' || n < 1 || n > kMaxJobs) return false;
    jobs = static_cast<int>(n);
    return true;
}

// Whole minutes, 0 for no bound; at most a week.
bool ParseMinutes(const std::string& text, std::chrono::milliseconds& bound)
{
    // Five digits are enough for the 10080 minutes of a week and keep stol from overflowing. Signs
    // and spaces are refused here, unlike in ParseJobs.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long minutes = std::stol(text);
    // Still needed after the length check, as "99999" has five digits.
    if (minutes > 7 * 24 * 60) return false;
    bound = std::chrono::minutes(minutes);
    return true;
}

// An option whose value is missing, empty or invalid matches no branch and ends in the final else,
// so the whole command line is refused. When an option is repeated, the later value wins. "--to"
// is the only required option.
bool ParseArgs(std::span<const std::string> args, CollectArgs& parsed)
{
    bool haveTo = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--auto-folders") {
            parsed.options.bAutoCreateLocalFolder = true;
        } else if (a == "--add-csv-ext") {
            parsed.options.bAutoAddCSVExt = true;
        } else if (a == "--move") {
            parsed.options.bMove = true;
        } else if (a == "--quiet") {
            parsed.quiet = true;
        } else if (a == "--to" && hasValue && !args[i + 1].empty()) {
            // The increment consumes the value, so the loop does not read it as an option, even
            // when it starts with "--".
            parsed.options.to = args[++i];
            haveTo = true;
        } else if (a == "--panels" && hasValue && !args[i + 1].empty()) {
            parsed.panels = args[++i];
        } else if (a == "--report" && hasValue && !args[i + 1].empty()) {
            parsed.report = args[++i];
        } else if (a == "--pattern" && hasValue && !args[i + 1].empty()) {
            // Patterns go to the panel in upper case, as the window's filter sends them.
            parsed.options.pattern = args[++i];
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values, which bytes above 127 can be.
            std::transform(parsed.options.pattern.begin(), parsed.options.pattern.end(),
                           parsed.options.pattern.begin(),
                           [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        } else if (a == "--jobs" && hasValue && ParseJobs(args[i + 1], parsed.options.nJobs)) {
            // ParseJobs has already stored the number while the condition was evaluated; only the
            // index is left to move.
            ++i;
        } else if (a == "--panel-timeout" && hasValue && ParseMinutes(args[i + 1], parsed.options.panelTimeout)) {
            ++i;
        } else {
            return false;
        }
    }
    return haveTo;
}

// The panel list the program itself reads: PanelsList.INI in the per-user folder of the
// variant that "version.txt" in the working folder chooses.
fs::path DefaultPanelList()
{
    // Built only when no "--panels" was given, since RunCollect calls this function just for that
    // case.
    const CProgramLoader loader(kDefaultProductVariant);
    return CNameIpRecInfo::GetFilePath(
        SystemFolderPath(DocumentsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), loader.GetCompany()));
}

// Loading the panel list asks nothing; its one message goes to stderr.
class StderrPrompts final : public qor::IPromptService {
public:
    qor::MessageResult ShowMessage(std::string_view text, qor::MessageIcon, qor::MessageButtons) override
    {
        // Line breaks are kept because a message may span several lines; Ok is returned without
        // waiting for anybody, so an unattended run does not stop here.
        std::fprintf(stderr, "%s\n", TerminalText(text, LineBreaks::Keep).c_str());
        return qor::MessageResult::Ok;
    }
    std::optional<fs::path> ChooseFolder(std::string_view, const fs::path&) override { return std::nullopt; }
    std::optional<fs::path> ChooseFile(const qor::FileChoice&) override { return std::nullopt; }
    void ShowHelpTopic(int) override {}
    bool OpenWithAssociatedProgram(const fs::path&) override { return false; }
};

// The report replaces an older one only when it is written whole. False with the system's
// reason when it could not be.
bool WriteReport(const fs::path& file, const std::string& json, std::string& reason)
{
    // The suffix is added to the full name, so "r.json" becomes "r.json.part" in the same folder.
    // That keeps the rename below within one folder.
    fs::path part = file;
    part += ".part";
    {
        // Cleared so that a failure reports its own cause and not one left by an earlier call.
        errno = 0;
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << json;
        // Buffered bytes may reach the disk only now, so the stream is tested after the close; a
        // test before it could miss a full disk.
        out.close();
        if (!out) {
            reason = errno != 0 ? std::strerror(errno) : "it could not be written";
            std::error_code ignored;
            fs::remove(part, ignored);
            return false;
        }
    }
    std::error_code ec;
    // Until this step the older report is untouched. A failed rename removes the part file and
    // leaves the older report in place.
    fs::rename(part, file, ec);
    if (!ec) return true;
    reason = ec.message();
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
}

}  // namespace

int RunCollect(std::span<const std::string> args)
{
    CollectArgs parsed;
    if (!ParseArgs(args, parsed)) return kExitUsage;

    // An explicit "--panels" path replaces the default list; the two are not merged.
    const fs::path listFile = parsed.panels ? *parsed.panels : DefaultPanelList();
    CNameIpRecInfo list;
    StderrPrompts prompts;
    if (!list.Load(listFile, prompts) || list.IsEmpty()) {
        std::fprintf(stderr, "No panels to collect from: %s is missing, empty or holds no panel.\n",
                     listFile.string().c_str());
        return kExitFailed;
    }
    std::vector<CNameIpRec> panels;
    // Copies the records, so the collection works on its own vector and not on pointers into the
    // list.
    for (int i = 0; i < list.GetCount(); ++i) panels.push_back(*list.GetAt(i));

    std::error_code ec;
    fs::create_directories(parsed.options.to, ec);
    // The folder itself decides, not the result of the creation: one that already exists is fine.
    // ec only supplies the reason for the message.
    if (!fs::is_directory(parsed.options.to)) {
        std::fprintf(stderr, "Unable to create directory '%s'.\n%s\n", parsed.options.to.string().c_str(),
                     ec.message().c_str());
        return kExitFailed;
    }

    // Constructed before the collection starts and destroyed when the function returns, so it also
    // spans the summary and the writing of the report.
    const StopSignals signals;
    const auto start = std::chrono::steady_clock::now();
    std::vector<PANEL_COLLECTION> results;
    {
        // The inner scope destroys the console before the summary is printed, which erases its
        // progress lines. The collection is declared after the console it refers to, so it is
        // destroyed first; results lives outside because it is needed afterwards.
        CollectConsole console(parsed.options.nJobs, StderrProgress(parsed.quiet));
        CCollection collection(parsed.options, console, StopSignals::Requested());
        results = collection.Run(panels);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const PANEL_COLLECTION& result : results) std::printf("%s\n", TerminalFields(SummaryLine(result)).c_str());
    // Puts the summary out before a report error can appear on stderr.
    std::fflush(stdout);
    bool ok = OverallResult(results) == PanelResult::Ok;
    std::string reason;
    // The report is written even when the overall result is not Ok, so failed panels are recorded
    // too. A report that cannot be written makes the command fail even if the collection went
    // well.
    if (parsed.report && !WriteReport(*parsed.report, ReportJson(results, parsed.options, seconds), reason)) {
        std::fprintf(stderr, "Unable to write the report %s.\n%s\n", TerminalText(parsed.report->string()).c_str(),
                     reason.c_str());
        ok = false;
    }
    return ok ? kExitOk : kExitFailed;
}

}  // namespace qorfm
