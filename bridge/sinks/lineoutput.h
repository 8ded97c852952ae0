#pragma once

#include <string>

// Writes whole lines to a file descriptor without ever blocking the bridge:
// a line that does not fit now (a reader that stopped reading) is dropped
// and counted. A line is never cut: the rest of a partly written line goes
// out before the next one.
class LineOutput
{
public:
    explicit LineOutput(int fd);

    // line without its line end; false when it was dropped.
    bool write(const std::string &line);
    long dropped() const { return droppedLines; }

private:
    bool flushPending();

    int fd;
    std::string pending;
    long droppedLines = 0;
};
