#include "uploadprocess.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The watcher: everything here runs in the child of a threaded program
// without an exec, so it makes system calls only (no allocation, no locks).
namespace {

// What the kernel sends the watcher when the program that started it dies.
constexpr int programDied = SIGHUP;

void setDisposition(int signal, void (*disposition)(int))
{
    struct sigaction action = {};
    action.sa_handler = disposition;
    ::sigaction(signal, &action, nullptr);
}

// Ends the group as endGroup() does, the watcher (a member too) last. As
// the subreaper, the watcher has what the shell leaves behind as its own
// children: once none is left, the group is empty.
[[noreturn]] void endGroupAlone()
{
    setDisposition(SIGTERM, SIG_IGN);
    ::kill(0, SIGTERM);
    const timespec step = {0, 20 * 1000 * 1000};
    for (int waited = 0; waited < UploadProcess::graceMs; waited += 20) {
        pid_t reaped;
        while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
        }
        if (reaped == -1)
            break;
        ::nanosleep(&step, nullptr);
    }
    ::kill(0, SIGKILL);
    ::_exit(1);
}

// Ends the watcher as the shell ended, so that QProcess reports the shell's
// exit code or crash as before.
[[noreturn]] void endAs(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        setDisposition(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::kill(::getpid(), signal);
        ::_exit(128 + signal);
    }
    ::_exit(WEXITSTATUS(status));
}

void closeEveryFile()
{
    if (::close_range(0, ~0U, 0) == 0)
        return;
    rlimit open = {};
    ::getrlimit(RLIMIT_NOFILE, &open);
    for (rlim_t fd = 0; fd < open.rlim_cur; ++fd)
        ::close(int(fd));
}

// Returns in the shell, which goes on to exec; the watcher never returns.
void forkWatcher()
{
    const pid_t program = ::getppid();
    // The program's handlers (its quit on SIGTERM) must not act here: the
    // watcher ends on SIGTERM as the shell does.
    for (int signal = 1; signal < NSIG; ++signal)
        setDisposition(signal, SIG_DFL);
    // Blocked before the fork, so that the shell's end cannot come unseen.
    sigset_t watched;
    sigset_t before;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    sigaddset(&watched, programDied);
    ::sigprocmask(SIG_BLOCK, &watched, &before);
    const pid_t shell = ::fork();
    if (shell <= 0) {
        // The shell, or without a watcher the upload as it was.
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::prctl(PR_SET_PDEATHSIG, programDied);
    // The program's pipes must end with the shell, and QProcess learns of
    // the exec when the last copy of one of them closes.
    closeEveryFile();
    if (::getppid() != program) // died before the parent-death signal was set
        endGroupAlone();
    for (;;) {
        if (::sigwaitinfo(&watched, nullptr) == programDied)
            endGroupAlone();
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(-1, &status, WNOHANG)) > 0)
            if (reaped == shell)
                endAs(status);
    }
}

} // namespace
#endif

// Runs in the child between fork and exec. setsid() fails only for a
// process that leads a group already, which a child just forked does not.
void UploadProcess::setupChildProcess()
{
    ::setsid();
#ifdef Q_OS_LINUX
    forkWatcher();
#endif
}

void UploadProcess::endGroup()
{
    const pid_t group = pid_t(processId());
    if (group <= 0)
        return;
    // A group that is gone already makes kill() fail; the loop sees that too.
    ::kill(-group, SIGTERM);
    QElapsedTimer grace;
    grace.start();
    // The shell must be reaped too, or its zombie keeps the group alive.
    while (grace.elapsed() < graceMs) {
        if (state() != NotRunning)
            waitForFinished(20);
        else
            QThread::msleep(20);
        if (::kill(-group, 0) == -1 && errno == ESRCH)
            break;
    }
    // Whatever is left goes (none left is fine); a shell not reaped by then
    // is waited for again by QProcess's destructor.
    ::kill(-group, SIGKILL);
    waitForFinished(1000);
}
