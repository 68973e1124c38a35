#pragma once

// What several benchmarks share: a series of a million readings and the
// process's memory figures.

#include "store/batch/StatData.h"

#include <fstream>
#include <random>
#include <string>

inline constexpr int MillionReadings = 1000000;

// A million readings around 120 um (sigma 15) with limits 90 and 160, its
// statistics computed; the same series on every call.
inline const TStatData &MillionReadingSeries()
{
    static const TStatData series = [] {
        TStatData made(pcFN);
        made.Readings.reserve(MillionReadings);
        std::mt19937 random(7);
        std::normal_distribution<double> thickness(120, 15);
        for (int i = 0; i < MillionReadings; ++i)
            made.AddReading(thickness(random), true, 1);
        made.SetInput(siUpperLimit, 160);
        made.SetInput(siLowerLimit, 90);
        made.Calculate();
        return made;
    }();
    return series;
}

// kB figures of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when absent.
inline long StatusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

// Starts a new peak ("VmHWM:"); false when the system does not allow it.
inline bool ResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}
