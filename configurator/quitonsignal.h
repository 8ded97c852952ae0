#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM and SIGINT (Ctrl+C), so that the program
// unwinds as after a normal quit and its temporary sketch folder is removed.
// The handler only writes a byte to a pipe; the quit happens in the loop.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void handle(int signal);
    void quit();

    static int pipe[2];
    QSocketNotifier *notifier = nullptr;
};
