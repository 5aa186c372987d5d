#pragma once
// The chart as an image file: the page draws what it shows, with its title, into a PNG image
// and posts it base64-encoded; the program checks it and proposes a name for it.

#include <optional>
#include <string>
#include <string_view>

// The bytes of a PNG image given in base64 (padded, without line breaks), or empty when the
// text is no such encoding or the bytes do not begin as a PNG image does.
std::optional<std::string> DecodeChartImage(std::string_view base64);

// The name proposed for the image of a data file: its last path part (either slash) with
// ".png" in place of its extension, "DATALOG.png" for "\LOGS\DATALOG.CSV".
std::string ChartImageName(std::string_view dataPath);
