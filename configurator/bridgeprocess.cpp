#include "bridgeprocess.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

// Runs in the child between fork and exec.
void BridgeProcess::setupChildProcess()
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A window killed between the fork and the line above sent no signal:
    // the bridge would live on as an orphan, holding the window's streams.
    if (::getppid() != window)
        ::raise(SIGKILL);
#endif
}
