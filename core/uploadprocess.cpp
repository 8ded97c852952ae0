#include "uploadprocess.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

// Runs in the child between fork and exec. setsid() fails only for a
// process that leads a group already, which a child just forked does not.
void UploadProcess::setupChildProcess()
{
    ::setsid();
}

void UploadProcess::endGroup(int graceMs)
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
