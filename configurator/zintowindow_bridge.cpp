#include "zintowindow.h"

#include "arduinoupload.h"
#include "bridgecommand.h"
#include "bridgeoptions.h"
#include "bridgestatusbar.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "connectorpanel.h"
#include "conditionjson.h"
#include "conditioningdialog.h"
#include "destinationsdialog.h"
#include "liveview.h"
#include "oscquerydialog.h"
#include "plotwindow.h"
#include "recordingcontrols.h"
#include "ratelimit.h"
#include "safewrite.h"
#include "statusevents.h"
#include "ui_zintowindow.h"
#include "windowservices.h"
#include "windowsettings.h"

#include <QDir>
#include <QComboBox>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QStatusBar>
#include <QTimer>

namespace {

const int framesPerSecond = 30;

} // namespace

// The status bar and the Board menu, wired to the model.
void ZintoWindow::setupBridgeView()
{
    frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, [this] {
        for (const BoardTab &tab : tabs)
            for (LiveView *view : tab.panel->liveViews())
                view->frame();
    });
    frameTimer->start(1000 / framesPerSecond);

    bridgeStatus = new BridgeStatusBar(statusBar());
    auto *boardMenu = new QMenu(tr("&Board"), this);
    boardMenu->setObjectName("menuBoard");
    menuBar()->insertMenu(ui->menuHelp->menuAction(), boardMenu);
    setupBoardMenu(boardMenu);
    simulateAction = boardMenu->addAction(tr("&Simulate board"));
    simulateAction->setObjectName("actionSimulate");
    simulateAction->setCheckable(true);
    connect(simulateAction, &QAction::toggled, this, &ZintoWindow::actionSimulate);
    recording = new RecordingControls(model, this, files.get(),
                                      codegen->getTemporaryDir()->isValid() ? codegen->getTemporaryDir()->path()
                                                                            : QString());
    recording->addTo(boardMenu, statusBar());
    connect(recording, &RecordingControls::logged, this, &ZintoWindow::appendLog);
    connect(recording, &RecordingControls::advised, this,
            [this](const QString &sentence, const QString &brief) { advise(sentence, brief); });
    connect(recording, &RecordingControls::boardState, bridgeStatus, &BridgeStatusBar::setBoard);
    bridgeRestart = new QTimer(this);
    bridgeRestart->setSingleShot(true);
    bridgeRestart->setInterval(300);
    connect(bridgeRestart, &QTimer::timeout, this, &ZintoWindow::followModel);

    auto *oscOutput = new QAction(tr("&OSC output..."), this);
    oscOutput->setObjectName("actionOscOutput");
    ui->menuSettings->addAction(oscOutput);
    connect(oscOutput, &QAction::triggered, this, &ZintoWindow::actionOscOutput);
    oscQuery = WindowSettings::oscQuery();
    auto *describe = new QAction(tr("&Describe sensors on the network (OSCQuery)..."), this);
    describe->setObjectName("actionOscQuery");
    ui->menuSettings->addAction(describe);
    connect(describe, &QAction::triggered, this, &ZintoWindow::actionOscQuery);
}

void ZintoWindow::connectBridge()
{
    BridgeSupervisor *bridge = oscProcess.get();
    StatusReader *status = bridge->status();
    bridgeStatus->follow(bridge);
    recording->follow(bridge);
    connect(bridge, &BridgeSupervisor::runningChanged, this, &ZintoWindow::bridgeRunning);
    connect(bridge, &BridgeSupervisor::failed, this, [this](const QString &message) { advise(message, message); });
    // The bridge ended by itself: one started again must not replace the
    // recording, nor fail again on the recording it could not play.
    connect(bridge, &BridgeSupervisor::restartScheduled, this, [this] { recording->bridgeEnded(lastBridgeError); });
    connect(status, &StatusReader::waiting, this, [this](const QString &board, qint64 pid) {
        bridgeStatus->setBoard(tr("Board %1 in use by another bridge (process %2)").arg(board).arg(pid));
    });
    connect(status, &StatusReader::boardOpened, this, [this](const QString &path) {
        clearAnnouncements();
        if (path == QLatin1String(zintoboard::status::board::simulatedPath))
            bridgeStatus->setBoard(tr("Simulated board"));
        else if (path == QLatin1String(zintoboard::status::board::recordingPath))
            bridgeStatus->setBoard(tr("Playing %1").arg(QFileInfo(model.playFile()).fileName()));
        else
            bridgeStatus->setBoard(tr("Board connected: %1").arg(path));
    });
    connect(status, &StatusReader::boardLost, this, [this] {
        clearAnnouncements();
        bridgeStatus->setBoard(tr("No board"));
    });
    // A board that takes a name or goes changes what the tabs' boards announced.
    connect(status, &StatusReader::boardNamed, this, [this] { clearAnnouncements(); });
    connect(status, &StatusReader::boardRemoved, this, [this] { clearAnnouncements(); });
    connect(status, &StatusReader::sensor, this,
            [this](int id, const QString &name) { announced(tabOfBoard(QString()), id, name); });
    connect(status, &StatusReader::namedSensor, this,
            [this](const QString &board, int id, const QString &name) { announced(tabOfBoard(board), id, name); });
    // One tab shows every board the bridge reads, so it takes the counts of
    // all together; several tabs take each board's own.
    connect(status, &StatusReader::boardSensorCounts, this, [this](const QString &board, const QVector<qint64> &messages) {
        const int b = tabs.size() > 1 ? tabOfBoard(board) : -1;
        if (b < 0 || b >= int(tabs.size()))
            return;
        BoardTab &tab = tabs[b];
        for (int k = 0; k < zintoboard::connectorCount && k < messages.size(); ++k) {
            tab.panel->view(k)->setRate(qMax<qint64>(0, messages[k] - tab.lastMessages[k]));
            tab.lastMessages[k] = messages[k];
        }
    });
    connect(status, &StatusReader::sensorCounts, this, [this](const QVector<qint64> &messages) {
        for (int k = 0; k < zintoboard::connectorCount && k < messages.size(); ++k) {
            if (tabs.size() == 1)
                liveViews[k]->setRate(qMax<qint64>(0, messages[k] - lastSensorMessages[k]));
            lastSensorMessages[k] = messages[k];
        }
    });
    connect(status, &StatusReader::values, this, [this](int id, const StatusValues &values, const StatusValues &raw) {
        showValues(tabOfBoard(QString()), id, values, raw);
    });
    connect(status, &StatusReader::namedValues, this,
            [this](const QString &board, int id, const StatusValues &values, const StatusValues &raw) {
                showValues(tabOfBoard(board), id, values, raw);
            });
    // A board that cannot be opened is retried several times a second: its
    // error goes to the log once, until another one comes.
    connect(status, &StatusReader::error, this, [this](const QString &message) {
        if (message != lastBridgeError)
            appendLog(tr("Bridge: %1").arg(message));
        bridgeStatus->showAdvice(message, 5000);
        lastBridgeError = message;
    });
}

void ZintoWindow::showValues(int board, int id, const StatusValues &values, const StatusValues &raw)
{
    if (board < 0 || board >= int(tabs.size()) || id < 1 || id > zintoboard::connectorCount)
        return;
    const BoardTab &tab = tabs[board];
    tab.panel->view(id - 1)->setValues(values, tab.shaped[id - 1] ? raw : StatusValues());
}

void ZintoWindow::bridgeRunning(bool running)
{
    if (running)
        return;
    lastSensorMessages.fill(0);
    for (BoardTab &tab : tabs)
        tab.lastMessages.fill(0);
    clearAnnouncements();
}

QStringList ZintoWindow::bridgeArguments() const
{
    return BridgeCommand::arguments(modules, model, {conditioningFile, recording->setupFile()}, oscQuery);
}

// A running bridge reads a rewritten conditioning file by itself. The
// simulated board stops playing a selection that Program would refuse.
void ZintoWindow::followModel()
{
    if (model.simulate() && !uniqueI2cModules()) {
        advise(tr("The simulated board stops: it cannot play the same I2C module twice."),
               tr("The simulated board stops"), 5000);
        model.setSimulate(false);
    }
    if (!oscProcess || bridgeArguments() == oscProcess->arguments())
        return;
    const QString recorded = BridgeCommand::value(oscProcess->arguments(), zintoboard::bridgeoption::record);
    recording->endBeforeRestart(oscProcess->arguments());
    restartBridge();
    if (!recorded.isEmpty())
        recording->recorderEnded(recorded);
}

void ZintoWindow::restartBridge()
{
    for (const BoardTab &tab : tabs)
        for (LiveView *view : tab.panel->liveViews())
            view->clear();
    clearAnnouncements();
    lastBridgeError.clear();
    oscProcess->start(bridgeArguments());
}

// The simulated board plays the window's selection, as Program would load it.
void ZintoWindow::actionSimulate(bool on)
{
    if (on && !uniqueI2cModules()) {
        advise(ArduinoUpload::duplicateI2cMessage(), tr("Simulation refused: the same I2C module twice"), 5000);
    } else if (on && BridgeCommand::simulation(modules, model.setup()).isEmpty()) {
        advise(tr("Choose the modules in the connector boxes first, then Simulate board."),
               tr("Choose modules first"), 5000);
    } else {
        if (on && !model.playFile().isEmpty()) {
            const QString file = QFileInfo(model.playFile()).fileName();
            advise(tr("%1 stops: the simulated board plays in its place.").arg(file),
                   tr("The simulated board plays in place of %1").arg(file), 5000);
        }
        model.setSimulate(on);
        return;
    }
    const QSignalBlocker blocker(simulateAction);
    simulateAction->setChecked(false);
}

// A recording cannot change its source midway (the bridge would start again
// and replace the file).
void ZintoWindow::showBoardChoices()
{
    const QSignalBlocker blocker(simulateAction);
    simulateAction->setChecked(model.simulate());
    simulateAction->setEnabled(model.recordFile().isEmpty());
    recording->showChoices();
}

void ZintoWindow::showDuplicateI2c()
{
    const bool duplicate = !uniqueI2cModules();
    if (duplicate && !duplicateSaid)
        advise(ArduinoUpload::duplicateI2cMessage(), tr("The same I2C module twice: see the log"), 15000);
    duplicateSaid = duplicate;
}

void ZintoWindow::actionOscOutput()
{
    DestinationsDialog dialog(model.setup().destinations, model.setup().bundleDestinations, this);
    if (services->execDialog(dialog) != QDialog::Accepted || !dialog.acceptable())
        return;
    model.setDestinations(dialog.destinations(), dialog.bundleDestinations());
}

// Kept for the next start; in force at once, even where the store cannot be
// written.
void ZintoWindow::actionOscQuery()
{
    OscQueryDialog dialog(oscQuery, this);
    if (services->execDialog(dialog) != QDialog::Accepted)
        return;
    oscQuery = dialog.oscQuery();
    QString failed;
    if (!WindowSettings::storeOscQuery(oscQuery, &failed))
        settingsNotSaved(WindowSettings::describe(failed));
    if (oscQuery.on) {
        // Opened beyond this computer: an address a phone on the network can type.
        QString host = QStringLiteral("127.0.0.1");
        if (oscQuery.beyondThisComputer)
            for (const QHostAddress &address : QNetworkInterface::allAddresses())
                if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                    host = address.toString();
                    break;
                }
        appendLog(tr("The sensors are described at http://%1:%2/ (a browser shows their values live there).")
                      .arg(host)
                      .arg(oscQuery.port));
    }
    followModel();
}

void ZintoWindow::selectionChanged(int board, int connector)
{
    const QString module = tabs[board].panel->box(connector)->currentText();
    tabs[board].panel->view(connector)->setModule(modules.moduleForName(module));
    // A box that shows the model (an opened set-up) is not the user's choice.
    const bool chosen = model.setup().moduleAt(board, connector) != module;
    model.setModule(board, Setup::connectorLabels()[connector], module);
    showMismatches();
    // A ranger whose echo the board must wait for: say at once where rangers
    // are timed without holding up the board.
    if (chosen && board == currentBoard() && RateLimit::waitsForEcho(modules.moduleForName(module).code)) {
        setupCodegen();
        if (!RateLimit::echoByInterrupt(codegen->assignments, connector))
            advise(RateLimit::echoWaitNote(modules, codegen->assignments),
                   tr("A ranger holds up the board: see the log"), 15000);
    }
}

void ZintoWindow::announced(int board, int id, const QString &name)
{
    if (board < 0 || board >= int(tabs.size()) || id < 1 || id > zintoboard::connectorCount)
        return;
    tabs[board].announced[id - 1] = name;
    tabs[board].anyAnnounced = true;
    showMismatches();
}

void ZintoWindow::clearAnnouncements()
{
    for (BoardTab &tab : tabs) {
        tab.announced.fill(QString());
        tab.anyAnnounced = false;
    }
    showMismatches();
}

// Once the board has said what it carries, every connector where that
// differs from the box gets a hint; a board that announced nothing (just
// opened, or programmed empty) gets none.
void ZintoWindow::showMismatches()
{
    // A played recording is not programmed: it carries what it carries.
    const bool playing = !model.playFile().isEmpty();
    bool any = false;
    for (const BoardTab &tab : tabs)
        for (int k = 0; k < zintoboard::connectorCount; ++k) {
            const QString selected = tab.panel->box(k)->currentText();
            const QString expected = Codegen::isDevice(selected)
                                         ? Codegen::getConnectorName(k + 1, modules.moduleForName(selected).shortname)
                                         : QString();
            const QString &sent = tab.announced[k];
            QString hint;
            if (tab.anyAnnounced && sent != expected && playing)
                hint = sent.isEmpty() ? tr("not in the recording") : tr("recording has %1").arg(sent);
            else if (tab.anyAnnounced && sent != expected)
                hint = sent.isEmpty() ? tr("not on the board: press Program")
                                      : tr("board sends %1: press Program").arg(sent);
            tab.panel->view(k)->setHint(hint);
            any = any || !hint.isEmpty();
        }
    const QString message = tr("The board was programmed for another selection. Press Program to load this one.");
    const QString boardBrief = tr("Press Program to load this selection");
    // Said in the log when it comes true, not at every change of a box. The
    // simulated board differs only until it starts again with the boxes; a
    // played recording's selection is told once, from its header, by the
    // recording controls, not from announcements that arrive one by one.
    if (model.simulate() || playing)
        any = false;
    if (any && mismatchSaid != message)
        appendLog(message);
    if (any)
        bridgeStatus->showAdvice(boardBrief);
    else
        bridgeStatus->withdrawAdvice(boardBrief);
    mismatchSaid = any ? message : QString();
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
    QStringList places{WindowSettings::conditioningPath()};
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

// The bridge keeps one conditioning per board and connector: the dialog
// edits the entry of this board's connector for the module of its box.
void ZintoWindow::editConditioning(int board, int connector)
{
    const Module module = modules.moduleForName(tabs[board].panel->box(connector)->currentText());
    if (module.name.isEmpty())
        return;
    const QString name = model.setup().boardName(board);
    const QString connectorName = Codegen::getConnectorName(connector + 1, module.shortname);
    ConditioningDialog dialog(ConditioningModel::read(model.setup().conditioning, connector, module, name),
                              ConditioningModel(connector, module, name),
                              tr("Shape values of %1").arg(name.isEmpty() ? connectorName : name + '/' + connectorName),
                              tabs[board].panel->view(connector)->channelLabels(), this);
    // Learn takes the values as read ("raw" where the bridge conditions) of
    // this board.
    const auto learn = [this, &dialog, board, connector](const QString &from, int id, const StatusValues &values,
                                                         const StatusValues &raw) {
        if (id == connector + 1 && tabOfBoard(from) == board)
            dialog.seen(raw.isEmpty() ? values : raw);
    };
    connect(oscProcess->status(), &StatusReader::values, &dialog,
            [learn](int id, const StatusValues &values, const StatusValues &raw) {
                learn(QString(), id, values, raw);
            });
    connect(oscProcess->status(), &StatusReader::namedValues, &dialog, learn);
    if (services->execDialog(dialog) != QDialog::Accepted || !dialog.acceptable())
        return;
    model.setConditioning(dialog.model().writeInto(model.setup().conditioning));
}

void ZintoWindow::muteConnector(int board, int connector, bool mute)
{
    const Module module = modules.moduleForName(tabs[board].panel->box(connector)->currentText());
    if (module.name.isEmpty())
        return;
    ConditioningModel own =
        ConditioningModel::read(model.setup().conditioning, connector, module, model.setup().boardName(board));
    own.mute = mute;
    model.setConditioning(own.writeInto(model.setup().conditioning));
}

// The bridge reports raw values for every connector once anything is
// conditioned; only those with an entry for their module show them.
void ZintoWindow::findShapedConnectors()
{
    const QJsonObject &configuration = model.setup().conditioning;
    // Entries as the bridge finds them; a configuration the bridge would
    // refuse has none it uses (the window opens no set-up with one).
    ConditioningConfig read;
    std::string refused;
    const bool readable = readConditioning(configuration, read, refused);
    for (std::size_t b = 0; b < tabs.size(); ++b) {
        BoardTab &tab = tabs[b];
        const QString board = model.setup().boardName(int(b));
        for (int k = 0; k < zintoboard::connectorCount; ++k) {
            const Module module = modules.moduleForName(tab.panel->box(k)->currentText());
            const ConditioningModel own = ConditioningModel::read(configuration, k, module, board);
            tab.shaped[k] = !module.name.isEmpty()
                            && (!own.entry().isEmpty()
                                || (readable && read.find(board.toStdString(), k + 1, module.shortname.toStdString())));
            tab.panel->view(k)->setMuted(!module.name.isEmpty() && own.mute);
        }
    }
}
