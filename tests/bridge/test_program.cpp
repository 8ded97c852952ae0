#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// The shipped program with no board attached (there is none here): it
// prints the start-up line, nothing else, and keeps searching.
TEST(Program, WithoutBoardPrintsOnlyTheStartupLineAndKeepsRunning)
{
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(ZINTOOSC_BINARY, ZINTOOSC_BINARY, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);

    // Collect what it writes for about a second.
    std::string output;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        pollfd readable{out[0], POLLIN, 0};
        if (::poll(&readable, 1, 50) != 1)
            continue;
        char chunk[256];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        output.append(chunk, std::size_t(n));
    }

    int status = 0;
    const pid_t exited = ::waitpid(pid, &status, WNOHANG);
    ::kill(pid, SIGKILL);
    if (exited == 0)
        ::waitpid(pid, &status, 0);
    ::close(out[0]);

    EXPECT_EQ(exited, 0) << "the bridge ended on its own";
    EXPECT_EQ(output, "Sending OSC messages to port 9876 on local host.\n");
}

} // namespace
