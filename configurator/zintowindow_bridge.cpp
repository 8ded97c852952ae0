#include "zintowindow.h"

#include "arduinoupload.h"
#include "bridgecommand.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "conditionjson.h"
#include "conditioningdialog.h"
#include "destinationsdialog.h"
#include "liveview.h"
#include "plotwindow.h"
#include "ratelimit.h"
#include "safewrite.h"
#include "statusevents.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace {

const int framesPerSecond = 30;
// The bridge writes its counts every second: three seconds without a line
// and it is stopped or stuck.
const int silenceMs = 3000;

} // namespace

void ZintoWindow::setupBridgeView()
{
    const auto boxes = connectorBoxes();
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        auto *view = new LiveView;
        // As many rows as the largest module the box offers needs.
        int rows = 1;
        for (int item = 0; item < boxes[k]->count(); ++item)
            rows = qMax(rows, LiveView::rowsFor(modules.moduleForName(boxes[k]->itemText(item)).channels.size()));
        view->setRows(rows);
        view->setObjectName("liveView" + Setup::connectorLabels()[k]);
        view->setConnector(k + 1);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        delete centralWidget()->layout()->replaceWidget(boxes[k], row);
        layout->addWidget(boxes[k], 0, Qt::AlignTop);
        layout->addWidget(view, 0, Qt::AlignTop | Qt::AlignLeft);
        liveViews[k] = view;
        connect(boxes[k], QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k] { selectionChanged(k); });
        connect(view, &LiveView::conditioningRequested, this, [this, k] { editConditioning(k); });
        connect(view, &LiveView::muteRequested, this, [this, k](bool mute) { muteConnector(k, mute); });
        connect(view, &LiveView::addressCopied, this, [this](const QString &address) {
            statusBar()->showMessage(tr("OSC address copied: %1").arg(address), feedbackMs);
        });
        connect(view, &LiveView::largerPlotRequested, this, [this, k, view] {
            const QString title = tr("%1: %2").arg(Setup::connectorLabels()[k], connectorBoxes()[k]->currentText());
            (new PlotWindow(view, title, view->channelLabels(), this))->show();
        });
    }
    // The width stays fixed, now with room for the live views.
    const int width = qMax(725, centralWidget()->layout()->minimumSize().width());
    setMinimumWidth(width);
    setMaximumWidth(width);
    resize(width, height());

    frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, [this] {
        for (LiveView *view : liveViews)
            view->frame();
    });
    frameTimer->start(1000 / framesPerSecond);

    bridgeLabel = new QLabel(tr("Bridge not running"));
    boardLabel = new QLabel(tr("No board"));
    rateLabel = new QLabel(tr("0 messages/s"));
    errorsLabel = new QLabel(tr("Send errors: 0"));
    // Empty unless the bridge was asked for MIDI.
    midiLabel = new QLabel;
    for (QLabel *label : {bridgeLabel, boardLabel, rateLabel, errorsLabel, midiLabel})
        statusBar()->addPermanentWidget(label);
    bridgeLabel->setObjectName("bridgeStatus");
    boardLabel->setObjectName("boardStatus");
    rateLabel->setObjectName("rateStatus");
    errorsLabel->setObjectName("errorsStatus");
    midiLabel->setObjectName("midiStatus");

    auto *boardMenu = new QMenu(tr("&Board"), this);
    boardMenu->setObjectName("menuBoard");
    menuBar()->insertMenu(ui->menuHelp->menuAction(), boardMenu);
    simulateAction = boardMenu->addAction(tr("&Simulate board"));
    simulateAction->setObjectName("actionSimulate");
    simulateAction->setCheckable(true);
    connect(simulateAction, &QAction::toggled, this, &ZintoWindow::actionSimulate);
    setupRecording(boardMenu);
    bridgeRestart = new QTimer(this);
    bridgeRestart->setSingleShot(true);
    bridgeRestart->setInterval(300);
    connect(bridgeRestart, &QTimer::timeout, this, &ZintoWindow::followModel);
    bridgeSilence = new QTimer(this);
    bridgeSilence->setSingleShot(true);
    bridgeSilence->setInterval(silenceMs);
    connect(bridgeSilence, &QTimer::timeout, this, [this] {
        bridgeLabel->setText(tr("Bridge not answering"));
        rateLabel->setText(tr("0 messages/s"));
    });

    auto *oscOutput = new QAction(tr("&OSC output..."), this);
    oscOutput->setObjectName("actionOscOutput");
    ui->menuSettings->addAction(oscOutput);
    connect(oscOutput, &QAction::triggered, this, &ZintoWindow::actionOscOutput);
}

void ZintoWindow::connectBridge()
{
    BridgeSupervisor *bridge = oscProcess.get();
    StatusReader *status = bridge->status();
    connect(bridge, &BridgeSupervisor::runningChanged, this, &ZintoWindow::bridgeRunning);
    connect(bridge, &BridgeSupervisor::failed, this, [this](const QString &message) {
        appendLog(message);
        statusBar()->showMessage(message);
    });
    connect(bridge, &BridgeSupervisor::restartScheduled, this, [this](int seconds) {
        bridgeLabel->setText(tr("Bridge not running (next start in %1 s)").arg(seconds));
    });
    connect(status, &StatusReader::lineRead, this, [this] {
        if (!bridgeSilence->isActive())
            bridgeLabel->setText(tr("Bridge running"));
        bridgeSilence->start();
    });
    connect(status, &StatusReader::midi, this, [this](bool available, const QString &message) {
        midiLabel->setText(available ? tr("MIDI on") : message);
    });
    connect(status, &StatusReader::waiting, this, [this](const QString &board, qint64 pid) {
        boardState(tr("Board %1 in use by another bridge (process %2)").arg(board).arg(pid));
    });
    connect(status, &StatusReader::boardOpened, this, [this](const QString &path) {
        clearAnnouncements();
        if (path == QLatin1String(zintoboard::status::board::simulatedPath))
            boardState(tr("Simulated board"));
        else if (path == QLatin1String(zintoboard::status::board::recordingPath))
            boardState(tr("Playing %1").arg(QFileInfo(model.playFile()).fileName()));
        else
            boardState(tr("Board connected: %1").arg(path));
    });
    connect(status, &StatusReader::boardLost, this, [this] {
        clearAnnouncements();
        boardState(tr("No board"));
    });
    connect(status, &StatusReader::sensor, this, [this](int id, const QString &name) { announced(id, name); });
    connect(status, &StatusReader::counts, this, [this](qint64, qint64 messages, qint64 sendErrors) {
        // Totals once a second: the difference is the rate.
        rateLabel->setText(tr("%1 messages/s").arg(qMax<qint64>(0, messages - lastMessages)));
        lastMessages = messages;
        errorsLabel->setText(tr("Send errors: %1").arg(sendErrors));
    });
    connect(status, &StatusReader::sensorCounts, this, [this](const QVector<qint64> &messages) {
        for (int k = 0; k < zintoboard::connectorCount && k < messages.size(); ++k) {
            liveViews[k]->setRate(qMax<qint64>(0, messages[k] - lastSensorMessages[k]));
            lastSensorMessages[k] = messages[k];
        }
    });
    connect(status, &StatusReader::values, this, [this](int id, const StatusValues &values, const StatusValues &raw) {
        if (id >= 1 && id <= zintoboard::connectorCount)
            liveViews[id - 1]->setValues(values, shaped[id - 1] ? raw : StatusValues());
    });
    connectRecording();
    // A board that cannot be opened is retried several times a second: its
    // error goes to the log once, until another one comes.
    connect(status, &StatusReader::error, this, [this](const QString &message) {
        statusBar()->showMessage(message, 5000);
        if (message != lastBridgeError)
            appendLog(tr("Bridge: %1").arg(message));
        lastBridgeError = message;
    });
}

void ZintoWindow::bridgeRunning(bool running)
{
    bridgeLabel->setText(running ? tr("Bridge running") : tr("Bridge not running"));
    if (running) {
        bridgeSilence->start();
        return;
    }
    bridgeSilence->stop();
    midiLabel->clear();
    lastMessages = 0;
    lastSensorMessages.fill(0);
    rateLabel->setText(tr("0 messages/s"));
    clearAnnouncements();
    boardState(tr("No board"));
}

void ZintoWindow::boardState(const QString &text)
{
    boardLabel->setText(text);
}

QStringList ZintoWindow::bridgeArguments() const
{
    return BridgeCommand::arguments(modules, model, {conditioningFile, recordingSetupFile});
}

// A running bridge reads a rewritten conditioning file by itself. The
// simulated board stops playing a selection that Program would refuse.
void ZintoWindow::followModel()
{
    if (model.simulate() && !uniqueI2cModules()) {
        refuseSimulation(ArduinoUpload::duplicateI2cMessage());
        model.setSimulate(false);
    }
    if (!oscProcess || bridgeArguments() == oscProcess->arguments())
        return;
    endRecordingBeforeRestart();
    restartBridge();
}

void ZintoWindow::restartBridge()
{
    for (LiveView *view : liveViews)
        view->clear();
    clearAnnouncements();
    lastBridgeError.clear();
    oscProcess->start(bridgeArguments());
}

// The simulated board plays the window's selection, as Program would load it.
void ZintoWindow::actionSimulate(bool on)
{
    if (on && !uniqueI2cModules()) {
        refuseSimulation(ArduinoUpload::duplicateI2cMessage());
    } else if (on && BridgeCommand::simulation(modules, model.setup()).isEmpty()) {
        refuseSimulation(tr("Choose the modules in the connector boxes first, then Simulate board."));
    } else {
        if (on && !model.playFile().isEmpty())
            refuseSimulation(tr("%1 stops: the simulated board plays in its place.")
                                 .arg(QFileInfo(model.playFile()).fileName()));
        model.setSimulate(on);
        return;
    }
    const QSignalBlocker blocker(simulateAction);
    simulateAction->setChecked(false);
}

void ZintoWindow::refuseSimulation(const QString &reason)
{
    appendLog(reason);
    statusBar()->showMessage(reason, 5000);
}

void ZintoWindow::actionOscOutput()
{
    DestinationsDialog dialog(model.setup().destinations, model.setup().bundleDestinations, this);
    if (services->execDialog(dialog) != QDialog::Accepted || !dialog.acceptable())
        return;
    model.setDestinations(dialog.destinations(), dialog.bundleDestinations());
}

void ZintoWindow::selectionChanged(int connector)
{
    const QString module = connectorBoxes()[connector]->currentText();
    liveViews[connector]->setModule(modules.moduleForName(module));
    model.setModule(Setup::connectorLabels()[connector], module);
    showMismatches();
    // A ranger whose echo the board must wait for: say at once where rangers
    // are timed without holding up the board.
    if (RateLimit::waitsForEcho(modules.moduleForName(module).code)) {
        setupCodegen();
        if (!RateLimit::echoByInterrupt(codegen->assignments, connector))
            statusBar()->showMessage(RateLimit::echoWaitNote(modules, codegen->assignments), 15000);
    }
}

void ZintoWindow::announced(int id, const QString &name)
{
    if (id < 1 || id > zintoboard::connectorCount)
        return;
    boardNames[id - 1] = name;
    boardAnnounced = true;
    showMismatches();
}

void ZintoWindow::clearAnnouncements()
{
    boardNames.fill(QString());
    boardAnnounced = false;
    showMismatches();
}

// Once the board has said what it carries, every connector where that
// differs from the box gets a hint; a board that announced nothing (just
// opened, or programmed empty) gets none.
void ZintoWindow::showMismatches()
{
    const auto boxes = connectorBoxes();
    // A played recording is not programmed: it carries what it carries.
    const bool playing = !model.playFile().isEmpty();
    bool any = false;
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const QString selected = boxes[k]->currentText();
        const QString expected = Codegen::isDevice(selected)
                                     ? Codegen::getConnectorName(k + 1, modules.moduleForName(selected).shortname)
                                     : QString();
        QString hint;
        if (boardAnnounced && boardNames[k] != expected && playing)
            hint = boardNames[k].isEmpty() ? tr("not in the recording") : tr("recording has %1").arg(boardNames[k]);
        else if (boardAnnounced && boardNames[k] != expected)
            hint = boardNames[k].isEmpty() ? tr("not on the board: press Program")
                                           : tr("board sends %1: press Program").arg(boardNames[k]);
        liveViews[k]->setHint(hint);
        any = any || !hint.isEmpty();
    }
    const QString message =
        playing ? tr("The recording was made with another selection.")
                : tr("The board was programmed for another selection. Press Program to load this one.");
    if (any)
        statusBar()->showMessage(message);
    else if (statusBar()->currentMessage() == message)
        statusBar()->clearMessage();
}

// Beside the settings, so that the bridge can also be started by hand with
// the window's conditioning.
QString ZintoWindow::conditioningPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + settingsOrganisation + '/'
           + settingsApplication + "/conditioning.json";
}

// Written whole or not at all: the bridge reads the file again whenever it
// changes and must never see half of it. Where the settings' folder cannot
// be written, the sketch's temporary folder takes it for this run.
void ZintoWindow::writeConditioningFile()
{
    const QJsonObject &conditioning = model.setup().conditioning;
    if (!conditioningFile.isEmpty() && conditioning == conditioningWritten)
        return;
    const QByteArray text = QJsonDocument(conditioning).toJson();
    QStringList places{conditioningPath()};
    if (codegen->getTemporaryDir()->isValid())
        places << codegen->getTemporaryDir()->filePath("conditioning.json");
    // The place that worked last is tried first: the bridge keeps reading it.
    if (places.removeOne(conditioningFile))
        places.prepend(conditioningFile);
    QString errors;
    for (const QString &path : places) {
        QString why = tr("cannot create its folder");
        if (QDir().mkpath(QFileInfo(path).path()) && writeWholeFile(path, text, &why)) {
            conditioningFile = path;
            conditioningWritten = conditioning;
            conditioningUnwritable = false;
            return;
        }
        errors += tr("\nCould not write the conditioning file %1: %2.")
                      .arg(QDir::toNativeSeparators(path), why);
    }
    if (!conditioningUnwritable)
        appendLog(errors.mid(1) + tr("\nShaping cannot reach the bridge: it sends the values as read."));
    conditioningUnwritable = true;
    conditioningFile.clear();
}

void ZintoWindow::editConditioning(int connector)
{
    const Module module = modules.moduleForName(connectorBoxes()[connector]->currentText());
    if (module.name.isEmpty())
        return;
    ConditioningDialog dialog(ConditioningModel::read(model.setup().conditioning, connector, module),
                              ConditioningModel(connector, module),
                              tr("Shape values of %1").arg(Codegen::getConnectorName(connector + 1, module.shortname)),
                              liveViews[connector]->channelLabels(), this);
    // Learn takes the values as read: "raw" where the bridge conditions.
    connect(oscProcess->status(), &StatusReader::values, &dialog,
            [&dialog, connector](int id, const StatusValues &values, const StatusValues &raw) {
                if (id == connector + 1)
                    dialog.seen(raw.isEmpty() ? values : raw);
            });
    if (services->execDialog(dialog) != QDialog::Accepted || !dialog.acceptable())
        return;
    model.setConditioning(dialog.model().writeInto(model.setup().conditioning));
}

void ZintoWindow::muteConnector(int connector, bool mute)
{
    const Module module = modules.moduleForName(connectorBoxes()[connector]->currentText());
    if (module.name.isEmpty())
        return;
    ConditioningModel own = ConditioningModel::read(model.setup().conditioning, connector, module);
    own.mute = mute;
    model.setConditioning(own.writeInto(model.setup().conditioning));
}

// The bridge reports raw values for every connector once anything is
// conditioned; only those with an entry for their module show them.
void ZintoWindow::findShapedConnectors()
{
    const QJsonObject &configuration = model.setup().conditioning;
    // Entries by connector name; a configuration the bridge would refuse has
    // none it uses (the window opens no set-up with one).
    ConditioningConfig read;
    std::string refused;
    const bool readable = readConditioning(configuration, read, refused);
    const auto boxes = connectorBoxes();
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const Module module = modules.moduleForName(boxes[k]->currentText());
        const ConditioningModel own = ConditioningModel::read(configuration, k, module);
        const std::string name = Codegen::getConnectorName(k + 1, module.shortname).toStdString();
        shaped[k] = !module.name.isEmpty() && (!own.entry().isEmpty() || (readable && read.byName.count(name)));
        liveViews[k]->setMuted(!module.name.isEmpty() && own.mute);
    }
}
