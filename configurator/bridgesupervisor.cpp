/*
 * Runs one bridge process at a time and starts it again after each end that was not asked for.
 * start() and the restart timer both go through launch(), which makes a new process object and
 * connects it. A failed start and an exit both arrive in ended(), which works out the next delay.
 * The run time clock is valid only from the started signal to the end of that run, and so also
 * tells whether runningChanged(true) still awaits its counterpart.
 */
#include "bridgesupervisor.h"

#include "bridgeprocess.h"


namespace {
// Counted in backoff units: both the cap on the delay and the length of a healthy run.
const int longestDelay = 30;
}

BridgeSupervisor::BridgeSupervisor(const QString &program, QObject *parent) : QObject(parent), program(program)
{
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &BridgeSupervisor::launch);
}

// Its owner may be half destroyed already: no signals from here on.
BridgeSupervisor::~BridgeSupervisor()
{
    blockSignals(true);
    stop();
}

void BridgeSupervisor::start(const QStringList &arguments)
{
    stop();
    currentArguments = arguments;
    failures = 0;
    launch();
}

void BridgeSupervisor::stop()
{
    // The wait below can deliver the finished signal. With this flag set ended() ignores it, so a
    // wanted stop is neither reported nor followed by a restart.
    stopping = true;
    restartTimer.stop();
    if (process && process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    stopping = false;
    // ended() returned early and left the clock valid, so the end of the run is announced here,
    // once, and not at all if no run had begun.
    if (runTime.isValid()) {
        runTime.invalidate();
        emit runningChanged(false);
    }
}

bool BridgeSupervisor::isRunning() const
{
    return process && process->state() == QProcess::Running;
}

qint64 BridgeSupervisor::processId() const
{
    return process ? process->processId() : 0;
}

void BridgeSupervisor::launch()
{
    // The old object may still be delivering its last signals.
    if (process) {
        // Deleted later because a signal of this very object may be further up the call stack.
        process->disconnect(this);
        process.release()->deleteLater();
    }
    stream.reset();
    process.reset(new BridgeProcess);
    // The bridge's own messages stay visible where the window was started.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process.get(), &QProcess::readyReadStandardOutput, this,
            [this] { stream.feed(process->readAllStandardOutput()); });
    connect(process.get(), &QProcess::started, this, [this] {
        runTime.start();
        emit runningChanged(true);
    });
    connect(process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start is handled here, since no finished signal follows it. A crash raises
        // both signals and would otherwise count twice.
        if (error == QProcess::FailedToStart)
            ended(tr("The bridge could not be started: %1.").arg(process->errorString()));
    });
    connect(process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) {
                stream.feed("\n"); // a last line without its line feed
                if (exitStatus == QProcess::CrashExit)
                    ended(tr("The bridge stopped unexpectedly."));
                else
                    ended(tr("The bridge exited with code %1.").arg(exitCode));
            });
    process->start(program, currentArguments, QIODevice::ReadOnly);
}

void BridgeSupervisor::ended(const QString &message)
{
    if (stopping)
        return;
    // Must be read before the clock is invalidated below.
    const bool wasRunning = runTime.isValid();
    if (wasRunning && runTime.elapsed() >= qint64(longestDelay) * backoffUnit)
        failures = 0;
    runTime.invalidate();
    if (wasRunning)
        emit runningChanged(false);
    if (failures == 0)
        emit failed(message);
    // Failures 0 to 4 give 1, 2, 4, 8 and 16. From 5 on the shift stays at 32, cut to 30, so a
    // long row of failures cannot overflow it.
    const int seconds = qMin(longestDelay, 1 << qMin(failures, 5));
    ++failures;
    emit restartScheduled(seconds);
    restartTimer.start(seconds * backoffUnit);
}
