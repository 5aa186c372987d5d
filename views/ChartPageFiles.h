#pragma once
// The chart page and its drawing library, built into the program: the page from views/chart/,
// the library from the npm package its lock file names.

#include "dialog/DialogView.h"

#include <optional>
#include <string_view>

// The file at `path` of the page's folder ("chart.html", "uPlot.iife.min.js", ...), or empty.
std::optional<qor::WebResource> FindChartPageFile(std::string_view path);
