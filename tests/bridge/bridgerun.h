#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A bridge program run as a child process for a test: its standard output
// and standard error each through a pipe of their own.
class BridgeRun
{
public:
    // environment: NAME=VALUE pairs added to the test's own.
    BridgeRun(const std::string &program, const std::vector<std::string> &arguments,
                  const std::vector<std::pair<std::string, std::string>> &environment = {});
    ~BridgeRun();
    BridgeRun(const BridgeRun &) = delete;
    BridgeRun &operator=(const BridgeRun &) = delete;

    pid_t pid() const { return child; }
    // Shrinks the standard output pipe to its smallest size (one page).
    void shrinkOutputPipe();
    // Bytes waiting in the standard output pipe.
    std::size_t unreadOutput() const;
    // The next line of standard output, without its line end; nullopt after
    // timeoutMs without a whole line or at the end of the output.
    std::optional<std::string> readLine(int timeoutMs = 2000);
    // Everything on standard error so far.
    std::string errorOutput();
    // The exit status once it ended by itself within timeoutMs; nullopt
    // while it runs.
    std::optional<int> exitStatus(int timeoutMs);
    void kill();

private:
    pid_t child = -1;
    int out = -1;
    int err = -1;
    std::string outBuffer;
    std::string errBuffer;
    bool ended = false;
};
