#pragma once
// Shared pieces of the benchmark programs that print a summary after the usual table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace qorbench {

inline double Min(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The processor time of the calling thread. Beside the wall time it shows what a side's own
// work costs on this thread, however long other programs kept it waiting on a loaded machine.
inline double ThreadCpuMilliseconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Prints as usual and keeps the aggregated counters for the summary: those of the last run, and
// those of each run's arguments.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && !r.error_occurred)
                for (const auto& [name, counter] : r.counters) {
                    m_values[r.aggregate_name + " " + name] = counter.value;
                    m_values[r.run_name.args + " " + r.aggregate_name + " " + name] = counter.value;
                    m_values[r.run_name.function_name + " " + r.aggregate_name + " " + name] = counter.value;
                }
    }
    double Value(const std::string& statistic, const std::string& counter) const
    {
        const auto it = m_values.find(statistic + " " + counter);
        return it == m_values.end() ? 0 : it->second;
    }
    // The same of the runs with these arguments ("records:150000/tags:8"), for programs that
    // run one benchmark with several, or of one benchmark ("BM_Name") of several.
    double Value(const std::string& args, const std::string& statistic, const std::string& counter) const
    {
        return Value(args + " " + statistic, counter);
    }

private:
    std::map<std::string, double> m_values;
};

}  // namespace qorbench
