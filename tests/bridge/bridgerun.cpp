/*
 * Starts a program in a forked child with its standard output and error on two pipes, which the
 * parent reads. Lines of output are taken from a buffer that outlives each call, while error text
 * accumulates and is returned whole. The child is reaped once, either by exitStatus() or by
 * kill(), and the shared flag ended records it.
 */
#include "bridgerun.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

BridgeRun::BridgeRun(const std::string &program, const std::vector<std::string> &arguments,
                             const std::vector<std::pair<std::string, std::string>> &environment)
{
    // Close-on-exec keeps the pipes' original ends out of the program; dup2() clears the flag on
    // the copies, so only descriptors 1 and 2 survive.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    child = ::fork();
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (const auto &[name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> pointers;
        for (std::string &a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        ::execv(program.c_str(), pointers.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    out = outPipe[0];
    err = errPipe[0];
}

BridgeRun::~BridgeRun()
{
    kill();
    if (out >= 0)
        ::close(out);
    if (err >= 0)
        ::close(err);
}

void BridgeRun::shrinkOutputPipe()
{
    ::fcntl(out, F_SETPIPE_SZ, 4096);
}

std::size_t BridgeRun::unreadOutput() const
{
    int bytes = 0;
    ::ioctl(out, FIONREAD, &bytes);
    return std::size_t(bytes);
}

std::optional<std::string> BridgeRun::readLine(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before the deadline is checked, so a line already read is
        // returned even with a timeout of 0.
        const std::size_t end = outBuffer.find('\n');
        if (end != std::string::npos) {
            std::string line = outBuffer.substr(0, end);
            outBuffer.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd readable{out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) != 1)
            return std::nullopt;
        char chunk[4096];
        const ssize_t n = ::read(out, chunk, sizeof chunk);
        // At the end of output, an unfinished last line stays in the buffer and is not returned.
        if (n <= 0)
            return std::nullopt;
        outBuffer.append(chunk, std::size_t(n));
    }
}

std::string BridgeRun::errorOutput()
{
    pollfd readable{err, POLLIN, 0};
    // A zero timeout takes only what is there now; a hang-up also wakes poll(), and the read of 0
    // bytes then ends the loop.
    while (::poll(&readable, 1, 0) == 1) {
        char chunk[4096];
        const ssize_t n = ::read(err, chunk, sizeof chunk);
        if (n <= 0)
            break;
        errBuffer.append(chunk, std::size_t(n));
    }
    return errBuffer;
}

std::optional<int> BridgeRun::exitStatus(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            // A signal is reported as shells do: SIGKILL, 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ::usleep(10000);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

void BridgeRun::kill()
{
    // Once reaped, the process number may belong to another process, so it must not be signalled.
    if (child <= 0 || ended)
        return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ended = true;
}
