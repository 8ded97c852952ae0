/*
 * Takes its figures from the text files under /proc, read anew on each call, so the difference of
 * two calls measures the time between.
 */
#include "processfigures.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Field 1 is the state letter: a command may itself hold spaces or parentheses, so counting
    // starts behind the last one.
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stol(field);
        if (i == 13)
            stime = std::stol(field);
    }
    // Both are clock ticks: 150 + 50 at 100 ticks a second give 2.0.
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

long statusKilobytes(pid_t pid, const std::string &key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon keeps a key from matching a longer name that starts with it.
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}
