#pragma once
// The demonstration card: a folder of the files a panel's card typically holds, made the same
// way every time. Data-log files (a header of date, time and tags, then records of one fixed
// length: analog values, on/off tags, some with milliseconds), several named by the automatic
// folder format (year digit, month, day, line, batch: 90315A07.CSV), one of well over 100,000
// records, a few other files, an empty file and a folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qorsim {

struct DemoTag {
    std::string name;
    bool onOff = false;  // otherwise an analog value
};

// One data-log file of the card.
struct DemoLog {
    std::string name;
    int year = 2019, month = 1, day = 1, hour = 0, minute = 0, second = 0;  // first record
    int stepMilliseconds = 1000;
    std::uint32_t records = 0;
    bool milliseconds = false;  // times carry a fourth part
    bool twoDigitYear = false;  // dates end in two digits of the year
    bool crlf = false;          // lines end in CR LF, as written on a PC
    std::vector<DemoTag> tags;
    // The tags (Flow, Level, Tank_Temp, Pump, Valve, Alarm) follow a tank of the plant: the
    // pump fills it, the outlet valve drains it on working days, the temperature follows the
    // day, and a tripped pump now and then lets it run low and raises the alarm. Otherwise
    // analog tags are slow waves and on/off tags cycle.
    bool tank = false;
};

// The data logs of the card, in the order they are written.
std::vector<DemoLog> DemoLogs();

// The whole text of a data-log file.
std::string DemoLogText(const DemoLog& log);

// Writes the card into `folder`, which must not exist yet: it is built beside it and renamed
// into place when complete. False with the reason in `error`.
bool WriteDemoCard(const std::filesystem::path& folder, std::string& error);

}  // namespace qorsim
