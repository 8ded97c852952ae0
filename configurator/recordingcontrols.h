#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class BridgeSupervisor;
class FileChooser;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QStatusBar;
class QWidget;
class SetupModel;

// Record and Play: the Board menu's entries for them, the status bar's
// recording line, and what the bridge says about the file it records into
// or plays. The set-up model holds the files; the bridge follows the model.
// A recording is made of the board or the simulated board and cannot change
// its source midway; a played recording is the board, so it is not recorded
// again.
class RecordingControls : public QObject
{
    Q_OBJECT

public:
    // setupFolder: where the set-up of a recording's header is written;
    // empty when there is no such folder.
    RecordingControls(SetupModel &model, QWidget *window, FileChooser *files, const QString &setupFolder);

    // Adds the entries to the menu and the recording line to the status bar.
    void addTo(QMenu *boardMenu, QStatusBar *statusBar);
    void follow(BridgeSupervisor *bridge);
    // The entries as the model has them.
    void showChoices();
    // The question about a played recording's set-up, if it is open.
    void closeQuestion();

    // The set-up file the bridge puts into a recording's header; empty when
    // it could not be written.
    QString setupFile() const { return recordingSetupFile; }
    // The bridge is about to start again for a changed setting: a recording
    // it makes ends first, since a new one would replace the file.
    void endBeforeRestart(const QStringList &runningArguments);
    // The bridge that recorded into file has ended: the recording's last
    // line says how long and how large it became.
    void recorderEnded(const QString &file);
    // The bridge ended by itself (why: its last error, if any; the reason
    // only for a recording or playback it never started): a bridge started
    // again must not replace the recording, nor fail again on the recording
    // it could not play.
    void bridgeEnded(const QString &why);

signals:
    // For the log; advice also has a short form for the status bar.
    void logged(const QString &line);
    void advised(const QString &sentence, const QString &brief);
    void boardState(const QString &text);

private:
    void actionRecord(bool on);
    void actionPlay(bool on);
    void writeRecordingSetup();
    // The recording's length and size as the file on the disk has them.
    void takeWritten(const QString &file);
    void progress(double seconds, qint64 bytes, const QString &stopped);
    // why: empty when the user stopped it.
    void stopRecording(const QString &why);
    void stopPlaying(const QString &why);
    void replayEnded(const QString &message, bool fault);
    void offerRecordedSetup(const QJsonObject &header);

    SetupModel &model;
    QWidget *window;
    FileChooser *files;
    QString setupFolder;
    QAction *recordAction = nullptr;
    QAction *playAction = nullptr;
    QAction *loopAction = nullptr;
    QLabel *recordingLabel = nullptr;
    QString recordingSetupFile;
    // The latest the bridge said about the recording, and since when.
    double recordedSeconds = 0;
    qint64 recordedBytes = 0;
    QElapsedTimer sinceProgress;
    // The bridge has told of the recording it makes, of the one it plays.
    bool recordingRuns = false;
    bool playbackRuns = false;
    // Stopped by the user: its last line waits for the bridge to end.
    QString stoppedFile;
    // The played recording whose set-up was offered: once while it plays.
    QString offeredFor;
    QPointer<QMessageBox> switchQuestion;
};
