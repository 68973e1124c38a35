#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the runs as usual and keeps their times by function name, so that
// main can set one benchmark against another.
class TCollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds; // wall time by function name
    std::map<std::string, double> cpuSeconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-9;
            cpuSeconds[run.run_name.function_name] = run.GetAdjustedCPUTime() * 1e-9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
