#pragma once

#include <sys/types.h>

#include <string>

// What a running process has cost so far, from /proc, for benchmarks that
// measure a bridge program from outside.

// User and system time of the process, in seconds.
double processorSeconds(pid_t pid);

// A line of /proc/<pid>/status in kB ("VmHWM", "VmRSS"); 0 when absent.
long statusKilobytes(pid_t pid, const std::string &key);
