// Processor time of a bridge whose board opens but fails every read: the
// bridge program with the stand-in board in its failing mode runs for ten
// seconds; its user and system time come from the kernel at its end.
#include "benchgoal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

constexpr auto duration = std::chrono::seconds(10);

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zinto-bench-XXXXXX";
    const std::string runtime = ::mkdtemp(pattern);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("ZINTO_FAKE_MODE", "fail", 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Its start-up line and its one failure line would cut into the figures.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(127);
        ::execl(ZINTOOSC_FAKEBOARD, ZINTOOSC_FAKEBOARD, "--to", "127.0.0.1:9", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(duration);
    ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(runtime);

    const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::printf("bridge whose board fails every read, %.1f s: %.3f s of processor time, %.2f %% of a core "
                "(goal under 1 %%)\n",
                wall, cpu, 100.0 * cpu / wall);
    benchGoal("bridge whose board fails every read, % of a core", 100.0 * cpu / wall, Goal::AtMost, 1, "%");
    return 0;
}
