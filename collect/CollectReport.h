#pragma once
// What a collection says at its end: one line per panel, and the same as a JSON document.

#include "collect/PanelCollector.h"

#include <span>
#include <string>
#include <string_view>

// "ok", "failed" or "cancelled".
std::string_view PanelResultWord(PanelResult result);
// "fetched", "skipped", "failed" or "cancelled".
std::string_view FileOutcomeWord(FileOutcome outcome);

// The result of the whole collection: failed when a panel failed, else cancelled when one was
// cancelled, else ok (also for an empty list).
PanelResult OverallResult(std::span<const PANEL_COLLECTION> panels);

// Tab-separated, for people and scripts: name, address:port, fetched=N, skipped=N, failed=N,
// bytes=N, seconds=S, the result, and for a panel that did not succeed the reason on the same
// line. Control characters of panel-provided texts show as '?'; line breaks of the reason as "; ".
std::string SummaryLine(const PANEL_COLLECTION& panel);

// The document of --report: the options, the overall result and time, and per panel its
// counts, folder, reason, messages and files. Texts that are not UTF-8 are read as Latin-1.
std::string ReportJson(std::span<const PANEL_COLLECTION> panels, const COLLECT_OPTIONS& options, double seconds);
