/*
 * Turns a signal into an ordinary quit. handle() writes a byte into one end of a socket pair, the
 * notifier on the other end wakes the event loop, and quit() runs there. The pair is static
 * because a signal handler has no object, so one instance at a time may exist.
 */
#include "quitonsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int QuitOnSignal::pipe[2] = {-1, -1};

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    // On failure the signals keep their previous handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipe) != 0)
        return;
    notifier = new QSocketNotifier(pipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnSignal::quit);
    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    if (pipe[0] < 0)
        return;
    // Handlers go before the sockets, so none writes to a closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    ::close(pipe[0]);
    ::close(pipe[1]);
    pipe[0] = pipe[1] = -1;
}

// Only what is safe in a signal handler: one write.
void QuitOnSignal::handle(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipe[0], &byte, 1);
}

void QuitOnSignal::quit()
{
    char byte;
    [[maybe_unused]] const ssize_t read = ::read(pipe[1], &byte, 1);
    QCoreApplication::quit();
}
