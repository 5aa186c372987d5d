/*
 * Turns the outcome of a collection into text: one tab-separated line per panel, and one JSON
 * document built by joining strings. Both read the same PANEL_COLLECTION records and use the same
 * result words, so the two outputs agree. Names and reasons pass through OneLine on their way to
 * the line and through Json on their way to the document, which keeps stray tabs, breaks and
 * quotes from changing the structure. Nothing here keeps state or writes to a file; the caller
 * gets strings.
 */
#include "collect/CollectReport.h"

#include <cstdio>

namespace {

// One line: line breaks (LF or CR LF) as "; ", other control characters as '?'.
std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // CR LF has to be tested first, so that the pair gives one "; " and not a '?' followed by
        // "; ". A tab ends as '?', which keeps it from adding a column to the summary line.
        if (text.substr(i).starts_with("\r\n")) {
            line += "; ";
            ++i;
        } else if (text[i] == '\n') {
            line += "; ";
        } else {
            // The comparison uses the unsigned byte: where char is signed, bytes from 0x80 up
            // would be negative and would all turn into '?'.
            line += (u < 0x20 || u == 0x7F) ? '?' : text[i];
        }
    }
    return line;
}

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// The length of the UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    unsigned min = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so none of
    // them is taken as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    // The mask keeps the payload bits of the lead byte: for C3 A9, n is 2, the mask 0x1F leaves 3,
    // and the loop gives (3 << 6) | 0x29 = 0xE9.
    unsigned code = lead & (0xFFu >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3Fu);
    }
    // min catches overlong forms that the lead byte alone lets through: E0 80 AF decodes to 0x2F,
    // below 0x800. Surrogate halves are refused as well.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A JSON string: UTF-8 as it stands, other 8-bit text read as Latin-1.
std::string Json(std::string_view text)
{
    // Decided once for the whole text: a single invalid byte makes every byte from 0x80 up count
    // as Latin-1, so one string never mixes two readings.
    const bool utf8 = IsUtf8(text);
    std::string json = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            json += escape;
        } else if (u >= 0x80 && !utf8) {
            // Two-byte UTF-8 for U+0080 to U+00FF: E9 becomes C3 A9.
            json += static_cast<char>(0xC0 | (u >> 6));
            json += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string Field(std::string_view name, const std::string& value)
{
    // value goes in as it stands, so the caller passes finished JSON: text through Json, numbers
    // and true or false bare.
    return Json(name) + ": " + value;
}

}  // namespace

std::string_view PanelResultWord(PanelResult result)
{
    switch (result) {
    case PanelResult::Ok:
        return "ok";
    case PanelResult::Failed:
        return "failed";
    case PanelResult::Cancelled:
        break;
    }
    return "cancelled";
}

std::string_view FileOutcomeWord(FileOutcome outcome)
{
    switch (outcome) {
    case FileOutcome::Fetched:
        return "fetched";
    case FileOutcome::Skipped:
        return "skipped";
    case FileOutcome::Failed:
        return "failed";
    case FileOutcome::Cancelled:
        break;
    }
    return "cancelled";
}

PanelResult OverallResult(std::span<const PANEL_COLLECTION> panels)
{
    PanelResult overall = PanelResult::Ok;
    for (const PANEL_COLLECTION& panel : panels) {
        // Failed outranks the rest and can end the search; after Cancelled the loop must go on,
        // since a later panel may have failed.
        if (panel.result == PanelResult::Failed) return PanelResult::Failed;
        if (panel.result == PanelResult::Cancelled) overall = PanelResult::Cancelled;
    }
    return overall;
}

std::string SummaryLine(const PANEL_COLLECTION& panel)
{
    std::string line = OneLine(panel.panel.m_strName);
    line += '\t' + panel.panel.GetIpText() + ':' + std::to_string(panel.panel.m_nPort);
    line += "\tfetched=" + std::to_string(panel.Count(FileOutcome::Fetched));
    line += "\tskipped=" + std::to_string(panel.Count(FileOutcome::Skipped));
    // Failed() also counts files whose delete failed, and those are in fetched too: three files
    // fetched and one of them not deleted give fetched=3 and failed=1.
    line += "\tfailed=" + std::to_string(panel.Failed());
    line += "\tbytes=" + std::to_string(panel.bytes);
    line += "\tseconds=" + Seconds(panel.seconds);
    line += '\t';
    line += PanelResultWord(panel.result);
    // An Ok panel has eight columns, any other a ninth with the reason.
    if (panel.result != PanelResult::Ok) line += '\t' + OneLine(panel.reason);
    return line;
}

std::string ReportJson(std::span<const PANEL_COLLECTION> panels, const COLLECT_OPTIONS& options, double seconds)
{
    std::string json = "{\n";
    json += "  " + Field("to", Json(options.to.string())) + ",\n";
    json += "  " + Field("pattern", Json(options.pattern)) + ",\n";
    json += "  " + Field("move", options.bMove ? "true" : "false") + ",\n";
    json += "  " + Field("result", Json(PanelResultWord(OverallResult(panels)))) + ",\n";
    json += "  " + Field("seconds", Seconds(seconds)) + ",\n";
    json += "  \"panels\": [";
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const PANEL_COLLECTION& panel = panels[p];
        // The comma goes before each entry but the first, so none follows the last, which JSON
        // would refuse. The file loop works the same way.
        json += p == 0 ? "\n" : ",\n";
        json += "    {\n";
        json += "      " + Field("name", Json(panel.panel.m_strName)) + ",\n";
        json += "      " + Field("address", Json(panel.panel.GetIpText())) + ",\n";
        json += "      " + Field("port", std::to_string(panel.panel.m_nPort)) + ",\n";
        json += "      " + Field("folder", Json(panel.folder.string())) + ",\n";
        json += "      " + Field("result", Json(PanelResultWord(panel.result))) + ",\n";
        json += "      " + Field("reason", Json(panel.reason)) + ",\n";
        json += "      " + Field("fetched", std::to_string(panel.Count(FileOutcome::Fetched))) + ",\n";
        json += "      " + Field("skipped", std::to_string(panel.Count(FileOutcome::Skipped))) + ",\n";
        json += "      " + Field("failed", std::to_string(panel.Failed())) + ",\n";
        json += "      " + Field("deleted", std::to_string(panel.Deleted())) + ",\n";
        json += "      " + Field("bytes", std::to_string(panel.bytes)) + ",\n";
        json += "      " + Field("seconds", Seconds(panel.seconds)) + ",\n";
        json += "      \"messages\": [";
        for (std::size_t m = 0; m < panel.messages.size(); ++m)
            json += (m == 0 ? "" : ", ") + Json(panel.messages[m]);
        json += "],\n      \"files\": [";
        for (std::size_t f = 0; f < panel.files.size(); ++f) {
            const COLLECTED_FILE& file = panel.files[f];
            json += f == 0 ? "\n" : ",\n";
            json += "        {" + Field("name", Json(file.name));
            json += ", " + Field("outcome", Json(FileOutcomeWord(file.outcome)));
            json += ", " + Field("size", std::to_string(file.size));
            json += ", " + Field("bytes", std::to_string(file.bytes));
            json += ", " + Field("complete", file.complete ? "true" : "false");
            json += ", " + Field("deleted", file.deleted ? "true" : "false");
            json += ", " + Field("reason", Json(file.reason)) + "}";
        }
        json += panel.files.empty() ? "]\n" : "\n      ]\n";
        json += "    }";
    }
    json += panels.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return json;
}
