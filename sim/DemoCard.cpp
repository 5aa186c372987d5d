#include "sim/DemoCard.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <numbers>
#include <system_error>

namespace fs = std::filesystem;

namespace qorsim {

namespace {

// Values that look like a process: a slow wave, a little deterministic noise.
class Signal {
public:
    explicit Signal(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}

    double Analog(std::size_t tag, double t)
    {
        const double base = 20.0 + 30.0 * static_cast<double>(tag);
        const double wave = 8.0 * std::sin(2.0 * std::numbers::pi * t / (900.0 + 300.0 * static_cast<double>(tag)));
        return base + wave + Noise();
    }

    // Motors and pumps run most of the time, valves less, alarms seldom.
    bool OnOff(std::size_t tag, double t)
    {
        static constexpr std::array<double, 3> kDuty = {0.6, 0.4, 0.05};
        const double period = 600.0 + 420.0 * static_cast<double>(tag);
        return std::fmod(t + 137.0 * static_cast<double>(tag), period) < period * kDuty[tag % kDuty.size()];
    }

private:
    double Noise()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 16) / 65536.0 - 0.5;
    }

    std::uint32_t m_state;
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
    wallClock.tm_isdst = -1;
    const auto local = std::chrono::system_clock::from_time_t(std::mktime(&wallClock));
    std::error_code ec;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(local), ec);
}

// A log is stamped with the time of its last record.
void SetLogDate(const fs::path& path, const DemoLog& log)
{
    const std::int64_t last = log.records == 0 ? 0 : log.records - 1;
    const std::int64_t lastMs = last * log.stepMilliseconds;
    SetFileDate(path, AtSecond(FirstSecond(log) + static_cast<std::time_t>(lastMs / 1000)));
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    error = "cannot write " + path.string();
    return false;
}

// A 16 by 16 bitmap in 24-bit colour: a non-text file as panels keep for their screens.
std::string Bitmap()
{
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
        {"00101L00.CSV", 2010, 1, 1, 0, 0, 0, 60000, 1440, false, false, true, plant},
        {"DATALOG.CSV", 2021, 2, 1, 0, 0, 0, 10000, 150000, false, false, false, plant},
        {"TRENDMS.CSV", 2021, 2, 28, 13, 45, 9, 100, 6000, true, false, true, {{"Vibration"}, {"Running", true}}},
    };
}

std::string DemoLogText(const DemoLog& log)
{
    std::string text = "date,time";
    for (const DemoTag& tag : log.tags) text += "," + tag.name;
    const char* end = log.crlf ? "\r\n" : "\n";
    text += end;

    Signal signal(static_cast<std::uint32_t>(log.name.size() * 131u + log.records));
    const std::time_t first = FirstSecond(log);
    char field[64];
    text.reserve(text.size() + static_cast<std::size_t>(log.records) * (24 + 9 * log.tags.size()));
    for (std::uint32_t i = 0; i < log.records; ++i) {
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
        for (std::size_t k = 0; k < log.tags.size(); ++k) {
            // Fixed widths keep every record of a file the same length.
            if (log.tags[k].onOff)
                text += signal.OnOff(k, t) ? ", on" : ",off";
            else {
                std::snprintf(field, sizeof field, ",%8.2f", signal.Analog(k, t));
                text += field;
            }
        }
        text += end;
    }
    return text;
}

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
