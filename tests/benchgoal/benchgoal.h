#pragma once

#include <cstdio>
#include <cstdlib>

// A goal on a figure that depends on the machine, compared in the run that
// measured it: one line "GOAL figure: value, goal: MET" (or MISSED). A
// missed goal does not fail the benchmark, since a busy machine misses what
// an idle one meets; the line also goes to the file that ZINTO_GOAL_LOG
// names, which CI prints with a count of each.
enum class Goal { AtLeast, AtMost };

inline bool benchGoal(const char *figure, double value, Goal kind, double goal, const char *unit)
{
    const bool met = kind == Goal::AtLeast ? value >= goal : value <= goal;
    char line[512];
    std::snprintf(line, sizeof line, "GOAL %s: %.5g %s, goal %s %.5g %s: %s\n", figure, value, unit,
                  kind == Goal::AtLeast ? "at least" : "at most", goal, unit, met ? "MET" : "MISSED");
    std::fputs(line, stdout);
    const char *log = std::getenv("ZINTO_GOAL_LOG");
    if (log && *log)
        if (std::FILE *file = std::fopen(log, "a")) {
            std::fputs(line, file);
            std::fclose(file);
        }
    return met;
}
