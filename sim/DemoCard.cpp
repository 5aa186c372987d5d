/*
 * Creates a folder of sample panel files: CSV logs, a few texts, a bitmap and an archive
 * subfolder. WriteDemoCard takes the descriptions from DemoLogs, has DemoLogText render them and
 * stamps the files with plausible dates. The logged values come from Signal or, for logs marked as
 * tank, from TankPlant; both draw on a seeded Random, so the order of the draws is part of the
 * result. Record times are computed without a time zone, and only the file dates go through local
 * time.
 */
#include "sim/DemoCard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <numbers>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace qorsim {

namespace {

// The same numbers every time from the same seed.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}

    // In [0, 1).
    double Next()
    {
        // Unsigned overflow is wanted here: the state runs modulo 2^32. The result uses the upper
        // 16 bits, as the low bits of such a generator repeat after short cycles, so it is a
        // multiple of 1/65536 and stays below 1.
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 16) / 65536.0;
    }

    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    std::uint32_t m_state;
};

// Values that look like a process: a slow wave, a little deterministic noise.
class Signal {
public:
    explicit Signal(std::uint32_t seed) : m_random(seed) {}

    // The column number sets the level and the period: column 0 swings by 8 around 20 in 900
    // seconds, column 1 around 50 in 1200. The noise adds at most half a unit either way.
    double Analog(std::size_t tag, double t)
    {
        const double base = 20.0 + 30.0 * static_cast<double>(tag);
        const double wave = 8.0 * std::sin(2.0 * std::numbers::pi * t / (900.0 + 300.0 * static_cast<double>(tag)));
        return base + wave + m_random.Next() - 0.5;
    }

    // Motors and pumps run most of the time, valves less, alarms seldom.
    bool OnOff(std::size_t tag, double t)
    {
        // The duty goes by column number, not by the tag's name. Column 3 gets 0.6 with a period
        // of 1860 seconds and an offset of 411, so it starts on and goes off at t = 705, when t +
        // 411 reaches 1116.
        static constexpr std::array<double, 3> kDuty = {0.6, 0.4, 0.05};
        const double period = 600.0 + 420.0 * static_cast<double>(tag);
        return std::fmod(t + 137.0 * static_cast<double>(tag), period) < period * kDuty[tag % kDuty.size()];
    }

private:
    Random m_random;
};

// A tank of 200 m³ in the plant, stepped record by record. The pump (45 m³/h, a little less
// against a full tank) starts below 25 % and stops above 85 %; the outlet valve (30 m³/h)
// opens for two shifts on working days; the temperature follows the day and the weather; the
// pump trips now and then for a few hours, and the alarm is raised while the tank runs low.
class TankPlant {
public:
    explicit TankPlant(std::uint32_t seed) : m_random(seed) { m_nextTrip = m_random.Between(30, 80) * 3600; }

    // To `t` seconds after the first record, logged at `clock`.
    void Step(double t, const std::tm& clock)
    {
        // Call with t not decreasing, once per record and before the values are read. At the first
        // record t is 0, so hours is 0 and the level stays at its starting value; a negative step
        // would break the square root below.
        const double hours = (t - m_time) / 3600;
        m_time = t;
        // Different for each date, as tm_yday is at most 365. m_day starts at -1, so the first
        // record plans its shifts too.
        const int day = clock.tm_year * 366 + clock.tm_yday;
        if (day != m_day) {
            m_day = day;
            PlanShifts(clock.tm_wday);
        }
        const double ofDay = clock.tm_hour + clock.tm_min / 60.0 + clock.tm_sec / 3600.0;
        m_valve = (ofDay >= m_shifts[0] && ofDay < m_shifts[1]) || (ofDay >= m_shifts[2] && ofDay < m_shifts[3]);

        // A trip stops the flow but leaves m_pump as it is, so a pump that was called for resumes
        // by itself when the trip ends. The next trip is counted from that end, 40 to 90 hours
        // later.
        if (t >= m_nextTrip) {
            m_tripEnd = t + m_random.Between(3, 6) * 3600;
            m_nextTrip = m_tripEnd + m_random.Between(40, 90) * 3600;
        }
        // Between 25 and 85 the pump keeps its state, which prevents rapid switching around one
        // limit. The alarm below works the same way between 10 and 15.
        if (m_level < 25) m_pump = true;
        if (m_level > 85) m_pump = false;
        const bool pumping = m_pump && t >= m_tripEnd;
        m_flow = pumping ? 45 - 0.04 * m_level + m_random.Between(-0.4, 0.4) : 0;
        const double outflow = m_valve && m_level > 0 ? 30 : 0;
        // Net flow times hours gives cubic metres, and 2 of them make one percent. At level 50 the
        // pump alone brings about 43 m³/h, which in a step of 10 seconds adds about 0.06 percent.
        m_level = std::clamp(m_level + (m_flow - outflow) * hours / kCubicMetresPerPercent, 0.0, 100.0);
        if (m_level < 10) m_alarm = true;
        if (m_level > 15) m_alarm = false;

        // The old deviation fades with a time constant of 12 hours. The random push grows with the
        // square root of the step, so the spread over a day hardly depends on how often the log
        // records.
        m_weather = m_weather * std::exp(-hours / 12) + std::sqrt(hours) * m_random.Between(-0.8, 0.8);
        // Without the weather this peaks at 21 degrees at 15:00 and is lowest, 11, at 03:00.
        m_temperature = 16 + 5 * std::sin(2 * std::numbers::pi * (ofDay - 9) / 24) + m_weather;
    }

    double Analog(std::string_view tag)
    {
        if (tag == "Flow") return m_flow;
        if (tag == "Level") return std::max(m_level + m_random.Between(-0.05, 0.05), 0.0);
        if (tag == "Tank_Temp") return m_temperature + m_random.Between(-0.05, 0.05);
        return 0;
    }

    bool OnOff(std::string_view tag) const
    {
        // Read from the flow, not from m_pump, so the pump shows off during a trip.
        if (tag == "Pump") return m_flow > 0;
        if (tag == "Valve") return m_valve;
        if (tag == "Alarm") return m_alarm;
        return false;
    }

private:
    static constexpr double kCubicMetresPerPercent = 2;

    // Two shifts from about 06:00 to 13:30 and 14:15 to 21:45, Monday to Friday.
    void PlanShifts(int weekday)
    {
        // All zeros mean a closed valve for the whole day, since no time is both at least 0 and
        // below 0.
        m_shifts = {};
        if (weekday == 0 || weekday == 6) return;
        m_shifts = {6 + m_random.Between(0, 0.4), 13.5 + m_random.Between(0, 0.3), 14.25 + m_random.Between(0, 0.3),
                    21.75 + m_random.Between(0, 0.4)};
    }

    Random m_random;
    double m_time = 0;
    int m_day = -1;
    std::array<double, 4> m_shifts{};  // hours of the day: open, close, open, close
    double m_nextTrip = 0;
    double m_tripEnd = 0;
    double m_level = 55;  // percent
    double m_flow = 0;    // m³/h
    double m_temperature = 16;
    double m_weather = 0;
    bool m_pump = false;
    bool m_valve = false;
    bool m_alarm = false;
};

std::time_t FirstSecond(const DemoLog& log)
{
    std::tm tm{};
    tm.tm_year = log.year - 1900;
    tm.tm_mon = log.month - 1;
    tm.tm_mday = log.day;
    tm.tm_hour = log.hour;
    tm.tm_min = log.minute;
    tm.tm_sec = log.second;
    return timegm(&tm);  // calendar arithmetic only: no time zone, no daylight saving
}

std::tm AtSecond(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

// Gives the file a modification time that reads as this wall-clock time on this computer, as
// a panel's clock stamps its files.
void SetFileDate(const fs::path& path, std::tm wallClock)
{
    // Lets mktime find out whether daylight saving applies on that date. A failure to set the date
    // is ignored, as ec is not looked at.
    wallClock.tm_isdst = -1;
    const auto local = std::chrono::system_clock::from_time_t(std::mktime(&wallClock));
    std::error_code ec;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(local), ec);
}

// A log is stamped with the time of its last record.
void SetLogDate(const fs::path& path, const DemoLog& log)
{
    // Zero records need their own case because records - 1 would wrap around. For 7200 records of
    // one second from 06:00:00 the file is dated 07:59:59.
    const std::int64_t last = log.records == 0 ? 0 : log.records - 1;
    const std::int64_t lastMs = last * log.stepMilliseconds;
    SetFileDate(path, AtSecond(FirstSecond(log) + static_cast<std::time_t>(lastMs / 1000)));
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that an error while flushing the last bytes is noticed as well as
    // a failed open or write.
    out.close();
    if (out) return true;
    error = "cannot write " + path.string();
    return false;
}

// A 16 by 16 bitmap in 24-bit colour: a non-text file as panels keep for their screens.
std::string Bitmap()
{
    // The side has to stay a multiple of 4: bitmap rows are padded to four bytes, and 16 pixels of
    // 3 bytes make 48, so no padding is written. Headers of 54 bytes and 768 of pixels give 822.
    constexpr int kSide = 16;
    constexpr std::uint32_t kPixels = kSide * kSide * 3;
    std::string b;
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    b += "BM";
    put(54 + kPixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(kSide, 4);
    put(kSide, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(kPixels, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool ring = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 36;
            put(ring ? 0x2060E0u : 0xF0F0F0u, 3);
        }
    return b;
}

}  // namespace

std::vector<DemoLog> DemoLogs()
{
    const std::vector<DemoTag> line = {{"Temperature"}, {"Pressure"}, {"Speed"}, {"Motor", true}};
    const std::vector<DemoTag> fast = {{"Force"}, {"Position"}, {"Clamp", true}};
    const std::vector<DemoTag> plant = {{"Flow"},       {"Level"},       {"Tank_Temp"},
                                        {"Pump", true}, {"Valve", true}, {"Alarm", true}};
    return {
        {"90315A07.CSV", 2019, 3, 15, 6, 0, 0, 1000, 7200, false, true, false, line},
        {"90315A08.CSV", 2019, 3, 15, 8, 0, 0, 1000, 3600, false, true, false, line},
        {"90316B01.CSV", 2019, 3, 16, 10, 30, 0, 250, 20000, true, true, false, fast},
        {"91231C12.CSV", 2019, 12, 31, 22, 0, 0, 5000, 1440, false, false, false, line},
        {"00101L00.CSV", 2010, 1, 1, 0, 0, 0, 60000, 1440, false, false, true, plant, true},
        {"DATALOG.CSV", 2021, 2, 1, 0, 0, 0, 10000, 150000, false, false, false, plant, true},
        {"TRENDMS.CSV", 2021, 2, 28, 13, 45, 9, 100, 6000, true, false, true, {{"Vibration"}, {"Running", true}}},
    };
}

std::string DemoLogText(const DemoLog& log)
{
    std::string text = "date,time";
    for (const DemoTag& tag : log.tags) text += "," + tag.name;
    const char* end = log.crlf ? "\r\n" : "\n";
    text += end;

    // Built from the length of the name, not its letters, and the record count: 12 characters and
    // 7200 records give 8772. Changing the count therefore changes the values from the first
    // record on.
    const auto seed = static_cast<std::uint32_t>(log.name.size() * 131u + log.records);
    Signal signal(seed);
    TankPlant tank(seed);
    const std::time_t first = FirstSecond(log);
    char field[64];
    text.reserve(text.size() + static_cast<std::size_t>(log.records) * (24 + 9 * log.tags.size()));
    for (std::uint32_t i = 0; i < log.records; ++i) {
        // Worked out from the record number in 64 bits, so long logs neither overflow nor collect
        // rounding errors.
        const std::int64_t ms = static_cast<std::int64_t>(i) * log.stepMilliseconds;
        const std::tm tm = AtSecond(first + static_cast<std::time_t>(ms / 1000));
        if (log.twoDigitYear)
            std::snprintf(field, sizeof field, "%02d/%02d/%02d,", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
        else
            std::snprintf(field, sizeof field, "%02d/%02d/%04d,", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
        text += field;
        if (log.milliseconds)
            std::snprintf(field, sizeof field, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                          static_cast<int>(ms % 1000));
        else
            std::snprintf(field, sizeof field, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
        text += field;
        const double t = static_cast<double>(ms) / 1000.0;
        if (log.tank) tank.Step(t, tm);
        for (std::size_t k = 0; k < log.tags.size(); ++k) {
            const DemoTag& tag = log.tags[k];
            // Fixed widths keep every record of a file the same length.
            if (tag.onOff) {
                text += (log.tank ? tank.OnOff(tag.name) : signal.OnOff(k, t)) ? ", on" : ",off";
            } else {
                std::snprintf(field, sizeof field, ",%8.2f", log.tank ? tank.Analog(tag.name) : signal.Analog(k, t));
                text += field;
            }
        }
        text += end;
    }
    return text;
}

// Refuses a folder that exists already. All is built in a neighbour with .part added to its name
// and renamed at the end, so the folder appears under its real name only when complete. After a
// failure the .part folder may remain; the next run removes it first.
bool WriteDemoCard(const fs::path& folder, std::string& error)
{
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        error = folder.string() + " exists already";
        return false;
    }
    const fs::path building = folder.parent_path() / (folder.filename().string() + ".part");
    fs::remove_all(building, ec);
    if (!fs::create_directories(building / "ARCHIVE", ec)) {
        error = "cannot create " + building.string() + ": " + ec.message();
        return false;
    }

    for (const DemoLog& log : DemoLogs()) {
        const fs::path path = building / log.name;
        if (!WriteFile(path, DemoLogText(log), error)) return false;
        SetLogDate(path, log);
    }
    const DemoLog archived{"80101A01.CSV", 2018, 1, 1, 6, 0, 0, 1000, 600, false, true, false,
                           {{"Temperature"}, {"Motor", true}}};
    if (!WriteFile(building / "ARCHIVE" / archived.name, DemoLogText(archived), error)) return false;
    SetLogDate(building / "ARCHIVE" / archived.name, archived);

    const std::string readme =
        "Demonstration card of the emulated panel.\r\n"
        "Data logs named YMMDDLBB.CSV: last digit of the year, month, day, line, batch.\r\n"
        "DATALOG.CSV logs the plant every 10 seconds; TRENDMS.CSV and 90316B01.CSV carry milliseconds.\r\n";
    const std::string alarms =
        "02/01/2021 00:12:40 ALARM Level high\r\n02/01/2021 00:15:02 CLEAR Level high\r\n"
        "02/03/2021 11:02:17 ALARM Pump 2 overload\r\n02/03/2021 11:09:51 CLEAR Pump 2 overload\r\n";
    const std::string settings = "[Logging]\r\nInterval=10\r\nFolder=\\LOGS\r\n[Network]\r\nPort=10001\r\n";
    if (!WriteFile(building / "README.TXT", readme, error) || !WriteFile(building / "ALARMS.LOG", alarms, error) ||
        !WriteFile(building / "SETTINGS.INI", settings, error) || !WriteFile(building / "LOGO.BMP", Bitmap(), error) ||
        !WriteFile(building / "EMPTY.CSV", "", error))
        return false;
    // Months count from 0, so this is 1 March 2021, 09:00. The entries are dated a minute apart,
    // and only after all writing, as creating a file in ARCHIVE would renew that folder's own
    // date; it ends up at 09:05.
    std::tm setup{};
    setup.tm_year = 2021 - 1900;
    setup.tm_mon = 2;
    setup.tm_mday = 1;
    setup.tm_hour = 9;
    for (const char* name : {"README.TXT", "ALARMS.LOG", "SETTINGS.INI", "LOGO.BMP", "EMPTY.CSV", "ARCHIVE"}) {
        SetFileDate(building / name, setup);
        ++setup.tm_min;
    }

    fs::rename(building, folder, ec);
    if (ec) {
        error = "cannot move " + building.string() + " to " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace qorsim
