#include "recordingcontrols.h"

#include "bridgecommand.h"
#include "bridgeoptions.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "filechooser.h"
#include "setupmodel.h"
#include "statusreader.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// "1:02": minutes and seconds recorded.
QString recordedTime(double seconds)
{
    const qint64 whole = qMax<qint64>(0, qint64(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString fileSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString moduleName(const QString &module)
{
    return Codegen::isDevice(module) ? module : RecordingControls::tr("no module");
}

// What of the first board's selection differs between a recording's set-up
// and this one: "A0 Sound Sensor (here Light Sensor), 500 Hz (here 200 Hz)";
// empty when the modules and the rate are the same.
QString selectionDifference(const Setup &recorded, const Setup &current)
{
    QStringList differences;
    for (const QString &label : Setup::connectorLabels()) {
        const QString there = recorded.module(label), here = current.module(label);
        if (moduleName(there) != moduleName(here))
            differences << RecordingControls::tr("%1 %2 (here %3)").arg(label, moduleName(there), moduleName(here));
    }
    if (recorded.sampleRate != current.sampleRate)
        differences << RecordingControls::tr("%1 Hz (here %2 Hz)").arg(recorded.sampleRate).arg(current.sampleRate);
    return differences.join(RecordingControls::tr(", "));
}

} // namespace

RecordingControls::RecordingControls(SetupModel &model, QWidget *window, FileChooser *files, const QString &setupFolder)
    : QObject(window), model(model), window(window), files(files), setupFolder(setupFolder)
{
}

void RecordingControls::addTo(QMenu *boardMenu, QStatusBar *statusBar)
{
    boardMenu->addSeparator();
    recordAction = boardMenu->addAction(tr("&Record..."));
    recordAction->setObjectName("actionRecord");
    recordAction->setCheckable(true);
    recordAction->setStatusTip(tr("Records what the board sends into a file; choose it again to stop."));
    connect(recordAction, &QAction::triggered, this, &RecordingControls::actionRecord);
    boardMenu->addSeparator();
    playAction = boardMenu->addAction(tr("&Play recording..."));
    playAction->setObjectName("actionPlay");
    playAction->setCheckable(true);
    playAction->setStatusTip(tr("Plays a recording in place of the board; choose it again to stop."));
    connect(playAction, &QAction::triggered, this, &RecordingControls::actionPlay);
    loopAction = boardMenu->addAction(tr("&Loop playback"));
    loopAction->setObjectName("actionLoop");
    loopAction->setCheckable(true);
    connect(loopAction, &QAction::triggered, &model, &SetupModel::setLoop);

    recordingLabel = new QLabel;
    recordingLabel->setObjectName("recordingStatus");
    statusBar->addPermanentWidget(recordingLabel);
}

void RecordingControls::follow(BridgeSupervisor *bridge)
{
    StatusReader *status = bridge->status();
    // Only about the files the model names: a bridge about to be replaced
    // may still speak of the previous one.
    connect(status, &StatusReader::recording, this,
            [this](const QString &file, double seconds, qint64 bytes, const QString &stopped) {
                if (!file.isEmpty() && file == model.recordFile())
                    progress(seconds, bytes, stopped);
            });
    connect(status, &StatusReader::replayStarted, this, [this](const QString &file, const QJsonObject &header) {
        if (file != model.playFile())
            return;
        playbackRuns = true;
        offerRecordedSetup(header);
    });
    connect(status, &StatusReader::replayEnded, this, [this](const QString &file, const QString &message, bool fault) {
        if (file == model.playFile())
            replayEnded(message, fault);
    });
}

void RecordingControls::showChoices()
{
    const bool recording = !model.recordFile().isEmpty();
    const bool playing = !model.playFile().isEmpty();
    const std::pair<QAction *, bool> checks[] = {{recordAction, recording}, {playAction, playing}, {loopAction, model.loop()}};
    for (const auto &[action, checked] : checks) {
        const QSignalBlocker blocker(action);
        action->setChecked(checked);
    }
    playAction->setEnabled(!recording);
    recordAction->setEnabled(!playing);
    // A question about another recording, or about none, is moot.
    if (model.playFile() != offeredFor) {
        offeredFor.clear();
        closeQuestion();
    }
}

void RecordingControls::closeQuestion()
{
    if (switchQuestion)
        switchQuestion->close();
}

void RecordingControls::actionRecord(bool on)
{
    if (!on) {
        stopRecording(QString());
        return;
    }
    const QString chosen = files->save(tr("Record into"), tr("ZINTO recordings (*.zrec)"), "zrec");
    if (chosen.isEmpty()) {
        showChoices();
        return;
    }
    const QString file = QFileInfo(chosen).absoluteFilePath();
    writeRecordingSetup();
    recordedSeconds = 0;
    recordedBytes = 0;
    recordingRuns = false;
    sinceProgress.start();
    stoppedFile.clear();
    recordingLabel->setText(tr("Recording %1").arg(fileName(file)));
    recordingLabel->setToolTip(QDir::toNativeSeparators(file));
    model.setRecordFile(file);
}

void RecordingControls::actionPlay(bool on)
{
    if (!on) {
        stopPlaying(QString());
        return;
    }
    const QString chosen = files->open(tr("Play Recording"), tr("ZINTO recordings (*.zrec);;All files (*)"));
    if (chosen.isEmpty()) {
        showChoices();
        return;
    }
    const QString file = QFileInfo(chosen).absoluteFilePath();
    playbackRuns = false;
    if (model.simulate()) {
        emit advised(tr("The simulated board stops: %1 plays in its place.").arg(fileName(file)),
                     tr("%1 plays in place of the simulated board").arg(fileName(file)));
    }
    model.setPlayFile(file);
}

// The set-up as it is when the recording starts; without the file the
// recording is made all the same.
void RecordingControls::writeRecordingSetup()
{
    QString error = tr("there is no temporary folder");
    if (!setupFolder.isEmpty()) {
        const QString path = QDir(setupFolder).filePath("recording.zinto");
        if (model.setup().save(path, &error)) {
            recordingSetupFile = path;
            return;
        }
    }
    recordingSetupFile.clear();
    emit logged(tr("The recording will not keep its set-up: %1").arg(error));
}

void RecordingControls::progress(double seconds, qint64 bytes, const QString &stopped)
{
    recordedSeconds = seconds;
    recordedBytes = bytes;
    recordingRuns = true;
    sinceProgress.start();
    if (!stopped.isEmpty()) {
        // "recording into FILE stopped: REASON"
        stopRecording(stopped.section(QStringLiteral(" stopped: "), -1));
        return;
    }
    recordingLabel->setText(
        tr("Recording %1: %2, %3").arg(fileName(model.recordFile()), recordedTime(seconds), fileSize(bytes)));
}

// Stopped by the user, the bridge records on until it is ended: the last
// line waits for that (recorderEnded).
void RecordingControls::stopRecording(const QString &why)
{
    const QString file = model.recordFile();
    if (file.isEmpty())
        return;
    if (why.isEmpty()) {
        stoppedFile = file;
        recordingLabel->setText(tr("Ending %1").arg(fileName(file)));
    } else {
        const QString text = tr("Recording %1 stopped after %2 (%3): %4")
                                 .arg(fileName(file), recordedTime(recordedSeconds), fileSize(recordedBytes), why);
        recordingLabel->setText(text);
        emit advised(text, tr("Recording %1 stopped").arg(fileName(file)));
    }
    model.setRecordFile(QString());
}

// The file's size is what the bridge left on the disk; its length is the
// last reported one and the time the bridge recorded after that report. A
// file that is not there was never written: the last report is all there is.
void RecordingControls::takeWritten(const QString &file)
{
    const QFileInfo written(file);
    if (!written.isFile())
        return;
    recordedSeconds += sinceProgress.elapsed() / 1000.0;
    sinceProgress.start();
    recordedBytes = written.size();
}

void RecordingControls::recorderEnded(const QString &file)
{
    if (file != stoppedFile)
        return;
    stoppedFile.clear();
    takeWritten(file);
    const QString text =
        tr("Recorded %1: %2, %3").arg(fileName(file), recordedTime(recordedSeconds), fileSize(recordedBytes));
    recordingLabel->setText(text);
    emit logged(text);
}

void RecordingControls::stopPlaying(const QString &why)
{
    if (model.playFile().isEmpty())
        return;
    if (!why.isEmpty()) {
        const QString name = fileName(model.playFile());
        emit advised(tr("Playing %1 stopped: %2").arg(name, why), tr("Playing %1 stopped").arg(name));
    }
    model.setPlayFile(QString());
}

void RecordingControls::endBeforeRestart(const QStringList &runningArguments)
{
    const QString recording = BridgeCommand::value(runningArguments, zintoboard::bridgeoption::record);
    if (!model.recordFile().isEmpty() && recording == model.recordFile())
        stopRecording(tr("the bridge starts again for a changed setting"));
}

// A recording or playback that ran was ended by the bridge's end, whatever
// the bridge last warned about (a receiver not there yet, say); one that
// never started was refused for the bridge's last error.
void RecordingControls::bridgeEnded(const QString &why)
{
    const QString ended = tr("the bridge stopped");
    const QString refused = why.isEmpty() ? ended : why;
    if (recordingRuns)
        takeWritten(model.recordFile());
    stopRecording(recordingRuns ? ended : refused);
    stopPlaying(playbackRuns ? ended : refused);
}

// With --loop the recording goes on from its start; the end of a damaged one
// is an error line of the bridge's as well.
void RecordingControls::replayEnded(const QString &message, bool fault)
{
    if (!fault)
        emit logged(model.loop() ? tr("%1; it plays again from the start").arg(message) : message);
    if (!model.loop())
        emit boardState(tr("%1 played to its end").arg(fileName(model.playFile())));
}

// Not modal: the bridge may start again, the recording stop or the window
// close while it is open, and none of that may happen inside a nested
// event loop. The box asks about the recording that plays when it is
// answered; a recording no longer played closes it.
void RecordingControls::offerRecordedSetup(const QJsonObject &header)
{
    const QString file = model.playFile();
    if (file == offeredFor)
        return;
    offeredFor = file;
    if (!header.value("setup").isObject())
        return;
    Setup recorded;
    QString error;
    if (!recorded.fromJson(QJsonDocument(header.value("setup").toObject()).toJson(), fileName(file), &error)) {
        emit logged(tr("The set-up in the recording is not read: %1").arg(error));
        return;
    }
    const QString difference = selectionDifference(recorded, model.setup());
    if (difference.isEmpty())
        return;
    emit advised(tr("%1 was made with another selection: %2.").arg(fileName(file), difference),
                 tr("The recording has another selection"));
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
                                QMessageBox::Yes | QMessageBox::No, window);
    box->setObjectName("switchSetupQuestion");
    box->button(QMessageBox::Yes)->setText(tr("&Switch"));
    box->button(QMessageBox::No)->setText(tr("&Keep these"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::buttonClicked, this, [this, box, file, recorded](QAbstractButton *button) {
        if (box->standardButton(button) == QMessageBox::Yes && model.playFile() == file)
            model.takeSelection(recorded);
    });
    switchQuestion = box;
    box->show();
}
