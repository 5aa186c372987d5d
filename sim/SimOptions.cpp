/*
 * Turns the command line into a SimOptions in one pass, then checks what depends on several
 * options or on the disk. Each option but --endless-listing takes the argument after it as its
 * value; numbers go through ParseNumber with a range that fits the field they are stored in. The
 * first fault ends the parsing with a reason in `error`, and the options may then be partly
 * filled, so they are for use only after a true result. A repeated option overrides the earlier
 * one, except --result, which adds to a list.
 */
#include "sim/SimOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace qorsim {

namespace {

// The first character must be a digit, which refuses the blanks and signs strtoll would skip or
// accept. errno catches overflow, and *end catches trailing text such as the "a" of "12a". `out`
// is left alone on failure.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

// A string literal, so the caller frees nothing. Its option list is kept by hand and has to follow
// the names ParseSimOptions compares.
const char* SimUsage()
{
    return "usage: qor-panel-sim --card DIR [--listen ADDR] [--port N] [--tftp-port N] [--type T] [--firmware LN]\n"
           "                     [--build B]\n"
           "                     [--delay-ms N] [--drop-every N] [--garbage-every N] [--torn-every N]\n"
           "                     [--close-after N] [--extra-reply-every N] [--card-status CODE] [--result NAME=CODE]...\n"
           "                     [--short-reads N] [--open-short-by N] [--endless-listing]\n"
           "                     [--grow-log NAME [--grow-every-ms N]]\n"
           "  --grow-log NAME      append a record to the data-log file NAME on the card (relative to\n"
           "                       DIR) every --grow-every-ms N milliseconds (default 1000)\n";
}

bool ParseSimOptions(std::span<const std::string> args, SimOptions& o, std::string& error)
{
    // growEvery has a default, so its value alone cannot tell whether the option was given.
    bool growEveryGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--endless-listing") {
            o.cardFaults.extraEntries = CardFaults::kEndless;
            continue;
        }
        // The name has not been looked up yet, so an unknown option in last place ends here too,
        // hence the double wording.
        if (i + 1 >= args.size()) {
            error = "missing value or unknown option: " + arg;
            return false;
        }
        // Taken whatever it looks like: after --card, even "--port" is the folder's name.
        const std::string& value = args[++i];
        long long n = 0;
        auto number = [&](long long low, long long high) {
            if (ParseNumber(value, low, high, n)) return true;
            error = "bad value for " + arg + ": " + value;
            return false;
        };
        auto count = [&](unsigned& out) {
            if (!number(0, 1000000)) return false;
            out = static_cast<unsigned>(n);
            return true;
        };
        // Whatever clears `ok` below has also set `error`, be it the lambdas or the branch itself.
        bool ok = true;
        if (arg == "--card") o.card = value;
        else if (arg == "--listen") o.listen = value;
        else if (arg == "--port") {
            ok = number(0, 65535);
            o.port = static_cast<std::uint16_t>(n);
        } else if (arg == "--tftp-port") {
            ok = number(0, 65535);
            o.tftpPort = static_cast<std::uint16_t>(n);
            // With this set, main ends when the TFTP server cannot start; otherwise it goes on
            // without one.
            o.tftpPortGiven = true;
        } else if (arg == "--type") {
            ok = number(0, 255);
            o.identity.type = static_cast<std::uint8_t>(n);
        } else if (arg == "--firmware") {
            // An empty value yields '\0' for value[0], which is no letter, so substr(1) is not
            // reached, where it would throw. "k20" gives the letter k and the number 20.
            ok = std::isalpha(static_cast<unsigned char>(value[0])) && ParseNumber(value.substr(1), 0, 255, n);
            if (!ok) error = "bad value for --firmware (a letter and a number, e.g. k20): " + value;
            o.identity.firmwareLetter = value[0];
            o.identity.firmwareNumber = static_cast<std::uint8_t>(n);
        } else if (arg == "--build") {
            ok = number(0, 0xFFFFFFFFLL);
            o.identity.build = static_cast<std::uint32_t>(n);
        } else if (arg == "--delay-ms") {
            ok = number(0, 600000);
            o.faults.replyDelay = std::chrono::milliseconds(n);
        } else if (arg == "--drop-every") ok = count(o.faults.dropEvery);
        else if (arg == "--garbage-every") ok = count(o.faults.garbageEvery);
        else if (arg == "--torn-every") ok = count(o.faults.tornEvery);
        else if (arg == "--close-after") ok = count(o.faults.closeAfter);
        else if (arg == "--extra-reply-every") ok = count(o.faults.extraEvery);
        else if (arg == "--card-status") {
            ok = number(0, 255);
            o.cardFaults.cardStatus = static_cast<std::uint8_t>(n);
        } else if (arg == "--result") {
            // The last '=' divides, so a name may contain one itself: "A=B=5" gives code 5 to
            // "A=B".
            const std::size_t eq = value.rfind('=');
            ok = eq != std::string::npos && eq > 0 && ParseNumber(value.substr(eq + 1), 1, 255, n);
            if (ok) o.cardFaults.namedResults.emplace_back(value.substr(0, eq), static_cast<std::uint8_t>(n));
            else error = "bad value for --result (NAME=CODE, CODE 1 to 255): " + value;
        } else if (arg == "--short-reads") {
            ok = number(1, static_cast<long long>(CardFaults::kFullRead));
            o.cardFaults.readSize = static_cast<std::size_t>(n);
        } else if (arg == "--open-short-by") {
            ok = number(0, 0xFFFFFFFFLL);
            o.cardFaults.openShortBy = static_cast<std::uint32_t>(n);
        } else if (arg == "--grow-log") {
            const std::filesystem::path name(value);
            // main appends this to the card folder, and an absolute path would replace that
            // folder. Whole parts are compared, so "logs/../x" is refused while "a..b" passes.
            ok = !name.empty() && name.is_relative() &&
                 std::none_of(name.begin(), name.end(), [](const std::filesystem::path& part) { return part == ".."; });
            if (ok) o.growLog = name;
            else error = "bad value for --grow-log (a file on the card, relative to its folder): " + value;
        } else if (arg == "--grow-every-ms") {
            // From 1 ms to a day; with 0 the grower's wait would return at once each time.
            ok = number(1, 86400000);
            o.growEvery = std::chrono::milliseconds(n);
            growEveryGiven = true;
        } else {
            error = "unknown option: " + arg;
            ok = false;
        }
        if (!ok) return false;
    }
    // Tested after the loop because the two options may come in either order.
    if (growEveryGiven && o.growLog.empty()) {
        error = "--grow-every-ms needs --grow-log NAME";
        return false;
    }
    if (o.card.empty()) {
        error = "--card DIR is required";
        return false;
    }
    // The error_code form does not throw: a path that is missing or cannot be examined is reported
    // as no folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.card, ec)) {
        error = "not a folder: " + o.card.string();
        return false;
    }
    return true;
}

}  // namespace qorsim
