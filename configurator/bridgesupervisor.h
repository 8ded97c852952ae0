#pragma once

#include "statusreader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <memory>

// Keeps the bridge running beside the window: starts it with the given
// arguments, hands its standard output to a StatusReader, and when it cannot
// be started or exits, reports that once and starts it again after 1 s, 2 s,
// 4 s ... at most 30 s. A run that lasted as long as the longest delay counts
// as healthy: its end is reported again and the delays start from 1 s.
class BridgeSupervisor : public QObject
{
    Q_OBJECT

public:
    explicit BridgeSupervisor(const QString &program, QObject *parent = nullptr);
    ~BridgeSupervisor() override;

    // Ends a running bridge and starts it anew with these arguments.
    void start(const QStringList &arguments);
    // Ends the bridge and stops restarting it.
    void stop();

    bool isRunning() const;
    QStringList arguments() const { return currentArguments; }
    qint64 processId() const;
    StatusReader *status() { return &stream; }

    // The delays are multiples of this many milliseconds (1000).
    void setBackoffUnit(int milliseconds) { backoffUnit = milliseconds; }

signals:
    void runningChanged(bool running);
    // The first failure after a healthy run (or the first start).
    void failed(const QString &message);
    void restartScheduled(int seconds);

private:
    void launch();
    void ended(const QString &message);

    QString program;
    QStringList currentArguments;
    std::unique_ptr<QProcess> process;
    StatusReader stream;
    QTimer restartTimer;
    QElapsedTimer runTime;
    int failures = 0;
    bool stopping = false;
    int backoffUnit = 1000;
};
