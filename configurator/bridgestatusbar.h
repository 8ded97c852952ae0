#pragma once

#include <QObject>
#include <QString>

class BridgeSupervisor;
class QLabel;
class QStatusBar;
class QTimer;
class SetupModel;

// The bridge's state in the window's status bar: whether it runs, the
// board it reads, its messages a second, its send errors and MIDI. The
// message area at the left keeps advice short, so that the counts never cut
// it; the whole sentence is the log's.
class BridgeStatusBar : public QObject
{
    Q_OBJECT

public:
    explicit BridgeStatusBar(QStatusBar *bar);

    // model: the set-up whose recording is played, for its name.
    void follow(BridgeSupervisor *bridge, const SetupModel &model);
    void setBoard(const QString &text);
    // timeoutMs 0: until replaced or withdrawn.
    void showAdvice(const QString &brief, int timeoutMs = 0);
    // Withdraws this advice if it is still shown.
    void withdrawAdvice(const QString &brief);

private:
    void running(bool running);

    QStatusBar *bar;
    QLabel *bridgeLabel;
    QLabel *boardLabel;
    QLabel *rateLabel;
    QLabel *errorsLabel;
    QLabel *midiLabel;
    // Runs while the bridge is silent; it writes a line at least once a second.
    QTimer *silence;
    qint64 lastMessages = 0;
};
