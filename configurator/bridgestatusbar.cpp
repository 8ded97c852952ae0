/*
 * Turns the signals of a BridgeSupervisor and its StatusReader into the texts of five permanent
 * labels. The constructor builds the labels and the silence timer, and follow() makes the
 * connections. Each line read restarts the timer, so the bridge label shows whether the bridge
 * still speaks as well as whether its process runs. The message total of the last count is kept to
 * work out the rate, and the end of a run clears it.
 */
#include "bridgestatusbar.h"

#include "bridgesupervisor.h"
#include "setupmodel.h"
#include "statusevents.h"
#include "statusreader.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

// The bridge writes its counts every second: three seconds without a line
// and it is stopped or stuck.
const int silenceMs = 3000;

} // namespace

BridgeStatusBar::BridgeStatusBar(QStatusBar *bar)
    : QObject(bar), bar(bar), bridgeLabel(new QLabel(tr("Bridge not running"))), boardLabel(new QLabel(tr("No board"))),
      rateLabel(new QLabel(tr("0 messages/s"))), errorsLabel(new QLabel(tr("Send errors: 0"))),
      // Empty unless the bridge was asked for MIDI.
      midiLabel(new QLabel), silence(new QTimer(this))
{
    const std::pair<QLabel *, const char *> labels[] = {{bridgeLabel, "bridgeStatus"},
                                                        {boardLabel, "boardStatus"},
                                                        {rateLabel, "rateStatus"},
                                                        {errorsLabel, "errorsStatus"},
                                                        {midiLabel, "midiStatus"}};
    for (const auto &[label, name] : labels) {
        label->setObjectName(name);
        bar->addPermanentWidget(label);
    }
    silence->setSingleShot(true);
    silence->setInterval(silenceMs);
    // The process may still be alive here, so only the bridge's state and the rate change. The
    // next line read puts "Bridge running" back.
    connect(silence, &QTimer::timeout, this, [this] {
        bridgeLabel->setText(tr("Bridge not answering"));
        rateLabel->setText(tr("0 messages/s"));
    });
}

// The model is captured by reference and read when a board opens, so it must live as long as these
// connections.
void BridgeStatusBar::follow(BridgeSupervisor *bridge, const SetupModel &model)
{
    StatusReader *status = bridge->status();
    connect(status, &StatusReader::waiting, this, [this](const QString &board, qint64 pid) {
        setBoard(tr("Board %1 in use by another bridge (process %2)").arg(board).arg(pid));
    });
    connect(status, &StatusReader::boardOpened, this, [this, &model](const QString &path) {
        if (path == QLatin1String(zintoboard::status::board::simulatedPath))
            setBoard(tr("Simulated board"));
        else if (path == QLatin1String(zintoboard::status::board::recordingPath))
            setBoard(tr("Playing %1").arg(QFileInfo(model.playFile()).fileName()));
        else
            setBoard(tr("Board connected: %1").arg(path));
    });
    connect(status, &StatusReader::boardLost, this, [this] { setBoard(tr("No board")); });
    connect(bridge, &BridgeSupervisor::runningChanged, this, &BridgeStatusBar::running);
    // The supervisor emits this after runningChanged(false), so the countdown replaces the plain
    // "Bridge not running".
    connect(bridge, &BridgeSupervisor::restartScheduled, this, [this](int seconds) {
        bridgeLabel->setText(tr("Bridge not running (next start in %1 s)").arg(seconds));
    });
    connect(status, &StatusReader::lineRead, this, [this] {
        // An idle timer means the silence had run out, so the label needs its text back. Starting
        // a timer that still runs gives it the full three seconds again.
        if (!silence->isActive())
            bridgeLabel->setText(tr("Bridge running"));
        silence->start();
    });
    connect(status, &StatusReader::midi, this, [this](bool available, const QString &message) {
        midiLabel->setText(available ? tr("MIDI on") : message);
    });
    connect(status, &StatusReader::counts, this, [this](qint64, qint64 messages, qint64 sendErrors) {
        // Totals once a second: the difference is the rate.
        rateLabel->setText(tr("%1 messages/s").arg(qMax<qint64>(0, messages - lastMessages)));
        // A total of 1200 after 1150 gives 50 messages/s. A total below the last one shows 0, not
        // a negative rate.
        lastMessages = messages;
        errorsLabel->setText(tr("Send errors: %1").arg(sendErrors));
    });
}

void BridgeStatusBar::setBoard(const QString &text)
{
    boardLabel->setText(text);
}

void BridgeStatusBar::showAdvice(const QString &brief, int timeoutMs)
{
    bar->showMessage(brief, timeoutMs);
}

// Compares the text, so that a newer message in the same place stays.
void BridgeStatusBar::withdrawAdvice(const QString &brief)
{
    if (bar->currentMessage() == brief)
        bar->clearMessage();
}

void BridgeStatusBar::running(bool running)
{
    bridgeLabel->setText(running ? tr("Bridge running") : tr("Bridge not running"));
    if (running) {
        // Started with the run itself, so that a bridge which never writes a line is also reported
        // as not answering.
        silence->start();
        return;
    }
    // Without this the timer could still fire and write "Bridge not answering" over the stopped
    // state.
    silence->stop();
    midiLabel->clear();
    lastMessages = 0;
    rateLabel->setText(tr("0 messages/s"));
    setBoard(tr("No board"));
}
