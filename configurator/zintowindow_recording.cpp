/*
 * Records the board's data into a file and plays such files in place of the board. The menu
 * actions only put a file name into the model or clear it; the bridge's status reports come back
 * through connectRecording and count only when they name the file the model holds. A recording or
 * playback can end by the user's choice or because the bridge ends, and these ways meet in
 * stopRecording and stopPlaying, which log the outcome before they clear the model's file. When a
 * playback starts, the set-up stored in its header may be offered to the user.
 */
#include "zintowindow.h"

#include "bridgecommand.h"
#include "bridgeoptions.h"
#include "bridgesupervisor.h"
#include "codegen.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

// An empty path gives an empty name, which stopRecording uses to tell that nothing is being
// recorded.
QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// "1:02": minutes and seconds recorded.
QString recordedTime(double seconds)
{
    // Fractions are cut and negative times count as zero. 62.9 s becomes 62, shown as "1:02";
    // minutes are not carried into hours, so 3725 s reads "62:05".
    const qint64 whole = qMax<qint64>(0, qint64(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// SI units count in thousands: 1500000 bytes are 1.5 MB, with the decimal sign of the user's
// locale.
QString fileSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// The value after an option of a command line; empty without the option.
} // namespace

void ZintoWindow::setupRecording(QMenu *boardMenu)
{
    boardMenu->addSeparator();
    recordAction = boardMenu->addAction(tr("&Record..."));
    recordAction->setObjectName("actionRecord");
    recordAction->setCheckable(true);
    recordAction->setStatusTip(tr("Records what the board sends into a file; choose it again to stop."));
    // triggered passes the state after the click: true asks for a start, false for a stop.
    connect(recordAction, &QAction::triggered, this, &ZintoWindow::actionRecord);
    boardMenu->addSeparator();
    playAction = boardMenu->addAction(tr("&Play recording..."));
    playAction->setObjectName("actionPlay");
    playAction->setCheckable(true);
    playAction->setStatusTip(tr("Plays a recording in place of the board; choose it again to stop."));
    connect(playAction, &QAction::triggered, this, &ZintoWindow::actionPlay);
    loopAction = boardMenu->addAction(tr("&Loop playback"));
    loopAction->setObjectName("actionLoop");
    loopAction->setCheckable(true);
    connect(loopAction, &QAction::triggered, &model, &SetupModel::setLoop);

    recordingLabel = new QLabel;
    recordingLabel->setObjectName("recordingStatus");
    // The status bar takes ownership of the label. As a permanent widget it is not covered by
    // temporary messages.
    statusBar()->addPermanentWidget(recordingLabel);
}

void ZintoWindow::connectRecording()
{
    StatusReader *status = oscProcess->status();
    // Only about the files the model names: a bridge about to be replaced
    // may still speak of the previous one.
    connect(status, &StatusReader::recording, this,
            [this](const QString &file, double seconds, qint64 bytes, const QString &stopped) {
                // Without a recording the model's name is empty, so a report with an empty name
                // has to be turned away explicitly.
                if (!file.isEmpty() && file == model.recordFile())
                    recordingProgress(seconds, bytes, stopped);
            });
    connect(status, &StatusReader::replayStarted, this, [this](const QString &file, const QJsonObject &header) {
        if (file == model.playFile())
            offerRecordedSetup(header);
    });
    connect(status, &StatusReader::replayEnded, this, [this](const QString &file, const QString &message, bool fault) {
        if (file == model.playFile())
            replayEnded(message, fault);
    });
    connect(oscProcess.get(), &BridgeSupervisor::restartScheduled, this, &ZintoWindow::bridgeEnded);
}

// A recording is made of the board or the simulated board and cannot
// change its source midway (the bridge would start again and replace the
// file); a played recording is the board, so it is not recorded again.
void ZintoWindow::showBoardChoices()
{
    const bool recording = !model.recordFile().isEmpty();
    const bool playing = !model.playFile().isEmpty();
    const std::pair<QAction *, bool> checks[] = {{simulateAction, model.simulate()},
                                                 {recordAction, recording},
                                                 {playAction, playing},
                                                 {loopAction, model.loop()}};
    // The checks are set from the model, not from the last click. The blocker keeps these updates
    // from being taken for a choice by the user.
    for (const auto &[action, checked] : checks) {
        const QSignalBlocker blocker(action);
        action->setChecked(checked);
    }
    simulateAction->setEnabled(!recording);
    playAction->setEnabled(!recording);
    recordAction->setEnabled(!playing);
    // A question about another recording, or about none, is moot.
    if (model.playFile() != offeredFor) {
        // Forgetting the name lets the same recording be offered again when it is played another
        // time.
        offeredFor.clear();
        if (switchQuestion)
            switchQuestion->close();
    }
}

void ZintoWindow::actionRecord(bool on)
{
    if (!on) {
        stopRecording(QString());
        return;
    }
    const QString chosen = chooseFileToSave(tr("Record into"), lastFolder(), tr("ZINTO recordings (*.zrec)"), "zrec");
    if (chosen.isEmpty()) {
        // The click has already ticked the entry; this sets it back to what the model says.
        showBoardChoices();
        return;
    }
    const QString file = QFileInfo(chosen).absoluteFilePath();
    // The set-up copy and the counters are ready before the model names the file. Without the
    // zeros, a recording that stops before its first report would show the previous one's length
    // and size.
    writeRecordingSetup();
    recordedSeconds = 0;
    recordedBytes = 0;
    recordingLabel->setText(tr("Recording %1").arg(fileName(file)));
    recordingLabel->setToolTip(QDir::toNativeSeparators(file));
    model.setRecordFile(file);
}

void ZintoWindow::actionPlay(bool on)
{
    if (!on) {
        stopPlaying(QString());
        return;
    }
    QFileDialog dialog(this, tr("Play Recording"), lastFolder(), tr("ZINTO recordings (*.zrec);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!chooseFile(dialog)) {
        showBoardChoices();
        return;
    }
    const QString file = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // The simulated board and a recording both stand in for the board, so the simulation is given
    // up before the recording takes over.
    if (model.simulate())
        refuseSimulation(tr("The simulated board stops: %1 plays in its place.").arg(fileName(file)));
    model.setPlayFile(file);
}

// The set-up as it is when the recording starts; without the file the
// recording is made all the same.
void ZintoWindow::writeRecordingSetup()
{
    // This text stands when the folder is invalid; a failed save is given the same string for its
    // own reason.
    QString error = tr("there is no temporary folder");
    if (codegen->getTemporaryDir()->isValid()) {
        const QString path = codegen->getTemporaryDir()->filePath("recording.zinto");
        if (model.setup().save(path, &error)) {
            recordingSetupFile = path;
            return;
        }
    }
    // Cleared so that the path of an earlier recording's set-up is not left standing for this one.
    recordingSetupFile.clear();
    appendLog(tr("The recording will not keep its set-up: %1").arg(error));
}

void ZintoWindow::recordingProgress(double seconds, qint64 bytes, const QString &stopped)
{
    // Stored before the stop is looked at, because stopRecording reports these figures.
    recordedSeconds = seconds;
    recordedBytes = bytes;
    // The last piece after the separator is the reason: "recording into a.zrec stopped: disk full"
    // gives "disk full". A text without the separator is passed on whole.
    if (!stopped.isEmpty()) {
        // "recording into FILE stopped: REASON"
        stopRecording(stopped.section(QStringLiteral(" stopped: "), -1));
        return;
    }
    recordingLabel->setText(
        tr("Recording %1: %2, %3").arg(fileName(model.recordFile()), recordedTime(seconds), fileSize(bytes)));
}

// An empty reason means that the user stopped it; another reason also goes to the status bar. Does
// nothing when no recording is set, so callers need not check first.
void ZintoWindow::stopRecording(const QString &why)
{
    const QString file = fileName(model.recordFile());
    if (file.isEmpty())
        return;
    const QString time = recordedTime(recordedSeconds);
    const QString text = why.isEmpty()
                             ? tr("Recorded %1: %2, %3").arg(file, time, fileSize(recordedBytes))
                             : tr("Recording %1 stopped after %2 (%3): %4").arg(file, time, fileSize(recordedBytes), why);
    recordingLabel->setText(text);
    appendLog(text);
    if (!why.isEmpty())
        statusBar()->showMessage(text);
    // Comes last, since the texts above are made from the model's file name.
    model.setRecordFile(QString());
}

void ZintoWindow::stopPlaying(const QString &why)
{
    if (model.playFile().isEmpty())
        return;
    if (!why.isEmpty()) {
        const QString text = tr("Playing %1 stopped: %2").arg(fileName(model.playFile()), why);
        appendLog(text);
        statusBar()->showMessage(text);
    }
    model.setPlayFile(QString());
}

// Must run while oscProcess still holds the arguments of the bridge being replaced. A recording
// only just chosen is not yet among them, so the restart that begins it is not taken for its end.
void ZintoWindow::endRecordingBeforeRestart()
{
    const QString recording = BridgeCommand::value(oscProcess->arguments(), zintoboard::bridgeoption::record);
    if (!model.recordFile().isEmpty() && recording == model.recordFile())
        stopRecording(tr("the bridge starts again for a changed setting"));
}

void ZintoWindow::bridgeEnded()
{
    // Both calls get the same reason, and each returns at once when its file is not set.
    const QString why = lastBridgeError.isEmpty() ? tr("the bridge stopped") : lastBridgeError;
    stopRecording(why);
    stopPlaying(why);
}

// With --loop the recording goes on; the end of a damaged one is an error
// line of the bridge's as well.
void ZintoWindow::replayEnded(const QString &message, bool fault)
{
    if (!fault)
        appendLog(message);
    // The play file stays in the model, so the Play entry stays ticked until playback is stopped.
    if (!model.loop())
        boardState(tr("%1 played to its end").arg(fileName(model.playFile())));
}

// Not modal: the bridge may start again, the recording stop or the window
// close while it is open, and none of that may happen inside a nested
// event loop. The box asks about the recording that plays when it is
// answered; a recording no longer played closes it.
void ZintoWindow::offerRecordedSetup(const QJsonObject &header)
{
    const QString file = model.playFile();
    if (file == offeredFor)
        return;
    // Noted before the checks below, so that a bridge reporting the same file again brings neither
    // a second question nor a second log line.
    offeredFor = file;
    if (!header.value("setup").isObject())
        return;
    Setup recorded;
    QString error;
    if (!recorded.fromJson(QJsonDocument(header.value("setup").toObject()).toJson(), fileName(file), &error)) {
        appendLog(tr("The set-up in the recording is not read: %1").arg(error));
        return;
    }
    // The recorded selection is tried on a copy: if that leaves the set-up unchanged, there is
    // nothing to ask.
    Setup taken = model.setup();
    taken.takeSelection(recorded);
    if (taken == model.setup())
        return;
    QStringList modules;
    for (const QString &label : Setup::connectorLabels())
        if (Codegen::isDevice(recorded.module(label)))
            modules << tr("%1 %2").arg(label, recorded.module(label));
    const QString selection = modules.isEmpty() ? tr("no modules") : modules.join(tr(", "));
    auto *box = new QMessageBox(QMessageBox::Question, tr("ZINTOprog"),
                                tr("%1 was recorded with %2 at %3 Hz. Switch the connector boxes and the sample rate "
                                   "to these? The OSC output and the shaping stay as they are.")
                                    .arg(fileName(file), selection)
                                    .arg(recorded.sampleRate),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName("switchSetupQuestion");
    box->button(QMessageBox::Yes)->setText(tr("&Switch"));
    box->button(QMessageBox::No)->setText(tr("&Keep these"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The handler runs after this function has returned, so it holds its own copies of the file
    // name and the recorded set-up.
    connect(box, &QMessageBox::buttonClicked, this, [this, box, file, recorded](QAbstractButton *button) {
        if (box->standardButton(button) == QMessageBox::Yes && model.playFile() == file)
            model.takeSelection(recorded);
    });
    switchQuestion = box;
    box->show();
}
