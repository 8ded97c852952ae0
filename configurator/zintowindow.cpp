#include "zintowindow.h"

#include "arduinoupload.h"
#include "boardpage.h"
#include "boardselections.h"
#include "boardtabs.h"
#include "bridgelink.h"
#include "bridgestatusbar.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "destinationsdialog.h"
#include "exports.h"
#include "filechooser.h"
#include "idepathdialog.h"
#include "oscquerydialog.h"
#include "programbutton.h"
#include "ratelimit.h"
#include "recordingcontrols.h"
#include "setupfiles.h"
#include "ui_zintowindow.h"
#include "windowlog.h"
#include "windowservices.h"
#include "windowsettings.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

WindowServices desktopServices;

} // namespace

ZintoWindow::ZintoWindow(QWidget *parent, WindowServices *services)
    : QMainWindow(parent), ui(new Ui_ZintoWindow), codegen(new Codegen),
      services(services ? services : &desktopServices),
      chooser(new FileChooser(this, this->services, [this](const QString &what) { settingsNotSaved(what); }))
{
    ui->setupUi(this);
    log = new WindowLog(ui->textBrowser);
    programButton = new ProgramButton(ui->pushButtonProgram, ui->progressBar, ui->textBrowser, log, this->services, this);
    connect(ui->pushButtonProgram, SIGNAL(clicked()), this, SLOT(programClicked()));
    if (!codegen->getTemporaryDir()->isValid())
        this->services->message(this, tr("Error. Could not create a temporary folder for the Arduino sketch in %1 "
                                          "(%2). Programming the board will not work.")
                                          .arg(QDir::toNativeSeparators(codegen->temporaryParent()),
                                               codegen->getTemporaryDir()->errorString()));
    boardTabs = new BoardTabs(model, modules, this->services, this);
    boardTabs->placeIn(ui->verticalLayout_2, 0);
    // The page, the menus and the boxes follow the board in view.
    connect(boardTabs, &BoardTabs::currentChanged, this, &ZintoWindow::modelChanged);
    connect(boardTabs, &BoardTabs::moduleChosen, this, &ZintoWindow::moduleChosen);
    connect(boardTabs, &BoardTabs::logged, log, &WindowLog::append);
    connect(boardTabs, &BoardTabs::addressCopied, this, [this](const QString &address) {
        statusBar()->showMessage(tr("OSC address copied: %1").arg(address), feedbackMs);
    });

    model.reset(WindowSettings::storedSetup(), QString());
    setupMenus();
    const QString bridgePath = resourcesPath() + "/ZintoOSC";
    link.reset(new BridgeLink(bridgePath, modules, model, *recording,
                              codegen->getTemporaryDir()->isValid() ? codegen->getTemporaryDir()->path() : QString()));
    connectBridge();
    connect(&model, &SetupModel::changed, this, &ZintoWindow::modelChanged);
    modelChanged();
    if (!QFile::exists(bridgePath))
        this->services->message(this, tr("Error. Could not find ZintoOSC executable. Copy ZintoOSC to the Resources "
                                         "directory of the application bundle."));
    link->start();
}

// The window may go without being closed (SIGTERM ends the event loop): the
// IDE's group and the bridge are ended here, with their signals cut first,
// since none of them may reach a window half destroyed.
ZintoWindow::~ZintoWindow()
{
    delete programButton;
    link.reset();
    boardTabs->disconnect(this);
    model.disconnect(this);
    model.disconnect(recording);
}

QString ZintoWindow::resourcesPath()
{
    return QCoreApplication::applicationDirPath() + "/../Resources";
}

// At its first showing the size the rows want, later the size it has, each
// within the screen's available area. The frame a window manager adds is
// known only once it has framed the window: until then a title bar's height
// is left for it.
void ZintoWindow::fitToScreen()
{
    const QRect available = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize largest(available.width() - frame.width(),
                        available.height() - qMax(frame.height(), style()->pixelMetric(QStyle::PM_TitleBarHeight)));
    resize((fitted ? size() : sizeHint()).boundedTo(largest).expandedTo(minimumSizeHint()));
    fitted = true;
    if (!available.contains(frameGeometry()))
        move(qBound(available.left(), x(), qMax(available.left(), available.right() + 1 - frameGeometry().width())),
             qBound(available.top(), y(), qMax(available.top(), available.bottom() + 1 - frameGeometry().height())));
}

void ZintoWindow::showEvent(QShowEvent *event)
{
    fitToScreen();
    QMainWindow::showEvent(event);
}

void ZintoWindow::closeEvent(QCloseEvent *event)
{
    if (!files->maySetupBeReplaced()) {
        event->ignore();
        return;
    }
    recording->closeQuestion();
    link->stop();
    programButton->cancel();
    QMainWindow::closeEvent(event);
}

Codegen &ZintoWindow::setupCodegen()
{
    const int board = boardTabs->current();
    codegen->assign(model.setup().boardAlone(board));
    codegen->setBoardName(model.setup().boardName(board));
    codegen->setReceiverBoards(boardSelections(modules, model.setup()));
    return *codegen;
}

// The File menu before Export, the boards' menus before Help, and the
// settings after the IDE's path.
void ZintoWindow::setupMenus()
{
    auto *exports = new Exports(
        model, [this]() -> Codegen & { return setupCodegen(); }, chooser.get(), services, this);
    connect(ui->actionArduino, &QAction::triggered, exports, &Exports::saveSketch);
    connect(ui->actionClipboard, &QAction::triggered, exports, &Exports::copyMaxPatch);
    connect(ui->actionSupercollider, &QAction::triggered, exports, &Exports::copySupercollider);
    connect(ui->actionSavePd, &QAction::triggered, exports, &Exports::savePdPatch);
    connect(ui->actionSavePdVanilla, &QAction::triggered, exports, &Exports::savePdVanillaPatch);
    connect(ui->actionPath, SIGNAL(triggered()), this, SLOT(actionPath()));
    connect(ui->actionDocumentation, SIGNAL(triggered()), this, SLOT(actionDocumentation()));
    connect(ui->actionAbout, SIGNAL(triggered()), this, SLOT(actionAbout()));

    bridgeStatus = new BridgeStatusBar(statusBar());
    setupBoardMenus();

    auto *oscOutput = ui->menuSettings->addAction(tr("&OSC output..."), this, &ZintoWindow::actionOscOutput);
    oscOutput->setObjectName("actionOscOutput");
    auto *describe = ui->menuSettings->addAction(tr("&Describe sensors on the network (OSCQuery)..."), this,
                                                 &ZintoWindow::actionOscQuery);
    describe->setObjectName("actionOscQuery");
    // Settings > Sample Rate: one checkable entry per rate the sketch can run at.
    QMenu *rates = ui->menuSettings->addMenu(tr("Sample &Rate"));
    rateGroup = new QActionGroup(rates);
    for (int rate : Codegen::sampleRates()) {
        QAction *action = rates->addAction(tr("%1 Hz").arg(rate));
        action->setCheckable(true);
        action->setData(rate);
        rateGroup->addAction(action);
    }
    connect(rateGroup, &QActionGroup::triggered, this, [this](QAction *action) {
        model.setSampleRate(boardTabs->current(), action->data().toInt());
        const QString limit = rateLimit();
        if (!limit.isEmpty())
            services->message(this, limit);
    });

    auto *menuFile = new QMenu(tr("&File"), this);
    menuFile->setObjectName("menuFile");
    menuBar()->insertMenu(ui->menuExport->menuAction(), menuFile);
    auto *recent = new QMenu(tr("&Recent Set-ups"), menuFile);
    recent->setObjectName("menuRecent");
    files = new SetupFiles(model, services, chooser.get(), recent, this);
    connect(files, &SetupFiles::settingsNotSaved, this, &ZintoWindow::settingsNotSaved);
    // As when the rate is chosen in the menu.
    connect(files, &SetupFiles::opened, this, [this] {
        const QString limit = rateLimit();
        if (!limit.isEmpty())
            advise(limit, tr("The board may not keep this rate: see the log"));
    });
    files->addTo(menuFile, recent);
    menuFile->addSeparator();
    QAction *quit = menuFile->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setObjectName("actionQuit");
    quit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
}

// The Board menu is about what the bridge reads; the Board tabs menu beside
// it about the boards of the set-up.
void ZintoWindow::setupBoardMenus()
{
    auto *boardMenu = new QMenu(tr("&Board"), this);
    boardMenu->setObjectName("menuBoard");
    menuBar()->insertMenu(ui->menuHelp->menuAction(), boardMenu);
    auto *tabsMenu = new QMenu(tr("Board &tabs"), this);
    tabsMenu->setObjectName("menuBoardTabs");
    menuBar()->insertMenu(boardMenu->menuAction(), tabsMenu);
    const auto add = [this, tabsMenu](const char *name, const QString &text, void (BoardTabs::*edit)()) {
        QAction *action = tabsMenu->addAction(text, boardTabs, edit);
        action->setObjectName(name);
        return action;
    };
    add("actionAddBoard", tr("&Add board..."), &BoardTabs::addBoard);
    renameBoardAction = add("actionRenameBoard", tr("Re&name board..."), &BoardTabs::renameBoard);
    removeBoardAction = add("actionRemoveBoard", tr("Remo&ve board"), &BoardTabs::removeBoard);
    add("actionBoardPort", tr("&Port for Program..."), &BoardTabs::choosePort);

    simulateAction = boardMenu->addAction(tr("&Simulate board"));
    simulateAction->setObjectName("actionSimulate");
    simulateAction->setCheckable(true);
    connect(simulateAction, &QAction::toggled, this, &ZintoWindow::actionSimulate);
    recording = new RecordingControls(model, this, chooser.get(),
                                      codegen->getTemporaryDir()->isValid() ? codegen->getTemporaryDir()->path()
                                                                            : QString());
    recording->addTo(boardMenu, statusBar());
    connect(recording, &RecordingControls::logged, log, &WindowLog::append);
    connect(recording, &RecordingControls::advised, this,
            [this](const QString &sentence, const QString &brief) { advise(sentence, brief); });
    connect(recording, &RecordingControls::boardState, bridgeStatus, &BridgeStatusBar::setBoard);
}

// What the bridge says of a board goes to its page.
void ZintoWindow::connectBridge()
{
    BridgeSupervisor *bridge = link->supervisor();
    StatusReader *status = link->status();
    bridgeStatus->follow(bridge, model);
    recording->follow(bridge);
    connect(link.get(), &BridgeLink::logged, log, &WindowLog::append);
    connect(link.get(), &BridgeLink::advised, this, &ZintoWindow::advise);
    connect(boardTabs, &BoardTabs::conditioningRequested, this,
            [this](int board, int k) { boardTabs->editConditioning(board, k, *link->status()); });
    boardTabs->listenTo(*status);
    connect(boardTabs, &BoardTabs::announcementsChanged, this, &ZintoWindow::showMismatches);
    connect(link.get(), &BridgeLink::restarted, boardTabs, &BoardTabs::clearPages);
    connect(bridge, &BridgeSupervisor::runningChanged, boardTabs, [this](bool running) {
        if (!running)
            boardTabs->forgetBoards();
    });
    connect(bridge, &BridgeSupervisor::failed, this, [this](const QString &message) { advise(message, message); });
    connect(status, &StatusReader::error, this,
            [this](const QString &message) { bridgeStatus->showAdvice(message, 5000); });
}

void ZintoWindow::modelChanged()
{
    const Setup &setup = model.setup();
    boardTabs->follow();
    renameBoardAction->setText(setup.boardName(0).isEmpty() && setup.boardCount() == 1 ? tr("&Name board...")
                                                                                         : tr("Re&name board..."));
    removeBoardAction->setEnabled(setup.boardCount() > 1);
    const int rate = setup.board(boardTabs->current()).sampleRate;
    for (QAction *action : rateGroup->actions())
        action->setChecked(action->data().toInt() == rate);
    {
        // A recording cannot change its source midway (the bridge would
        // start again and replace the file).
        const QSignalBlocker blocker(simulateAction);
        simulateAction->setChecked(model.simulate());
        simulateAction->setEnabled(model.recordFile().isEmpty());
    }
    recording->showChoices();
    codegen->setReceiverPort(setup.receiverPort());
    setWindowTitle(model.title());
    showMismatches();
    showDuplicateI2c();
    QString failed;
    if (!WindowSettings::storeSetup(setup, &failed))
        settingsNotSaved(WindowSettings::describe(failed));
    link->modelChanged();
}

// A ranger whose echo the board must wait for: said at once where rangers
// are timed without holding up the board.
void ZintoWindow::moduleChosen(int board, int connector, const Module &module)
{
    model.setModule(board, Setup::connectorLabels()[connector], module.name.isEmpty() ? Setup::noDevice : module.name);
    if (board == boardTabs->current() && RateLimit::waitsForEcho(module.code)) {
        Codegen &generators = setupCodegen();
        if (!RateLimit::echoByInterrupt(generators.assignments, connector))
            advise(RateLimit::echoWaitNote(modules, generators.assignments),
                   tr("A ranger holds up the board: see the log"), 15000);
    }
}

// Said in the log when it comes true, not at every change of a box. The
// simulated board differs only until it starts again with the boxes; a
// played recording's selection is told once, from its header, by the
// recording controls, not from announcements that arrive one by one.
void ZintoWindow::showMismatches()
{
    // A played recording is not programmed: it carries what it carries.
    const bool playing = !model.playFile().isEmpty();
    bool any = boardTabs->showMismatches(playing);
    const QString message = tr("The board was programmed for another selection. Press Program to load this one.");
    const QString boardBrief = tr("Press Program to load this selection");
    if (model.simulate() || playing)
        any = false;
    if (any && mismatchSaid != message)
        log->append(message);
    if (any)
        bridgeStatus->showAdvice(boardBrief);
    else
        bridgeStatus->withdrawAdvice(boardBrief);
    mismatchSaid = any ? message : QString();
}

void ZintoWindow::showDuplicateI2c()
{
    const bool duplicate = !model.setup().uniqueI2cModules();
    if (duplicate && !duplicateSaid)
        advise(ArduinoUpload::duplicateI2cMessage(), tr("The same I2C module twice: see the log"), 15000);
    duplicateSaid = duplicate;
}

// The current tab's board's rate.
QString ZintoWindow::rateLimit()
{
    Codegen &generators = setupCodegen();
    QStringList notes{
        RateLimit::describe(modules, generators.assignments, model.setup().board(boardTabs->current()).sampleRate),
        RateLimit::echoWaitNote(modules, generators.assignments)};
    notes.removeAll(QString());
    return notes.join(QLatin1Char('\n'));
}

// Once: a store that cannot be written fails for every setting alike. In
// the log, not a box: it happens before the window shows, with a read-only
// home at every start.
void ZintoWindow::settingsNotSaved(const QString &what)
{
    if (settingsWarned)
        return;
    settingsWarned = true;
    advise(tr("Could not save the settings to %1: %2 and any other setting changed now will be forgotten when "
              "ZINTOprog ends.")
               .arg(QDir::toNativeSeparators(WindowSettings::fileName()), what),
           tr("Settings cannot be saved: see the log"));
}

void ZintoWindow::advise(const QString &sentence, const QString &brief, int timeoutMs)
{
    log->append(sentence);
    bridgeStatus->showAdvice(brief, timeoutMs);
}

// The rate's note is the one for the board in view, whose sketch it is.
void ZintoWindow::programClicked()
{
    if (programButton->isRunning())
        programButton->cancel();
    else
        programButton->program(*codegen, model.setup(), boardTabs->current(), rateLimit());
}

void ZintoWindow::actionPath()
{
    IdePathDialog dialog(this);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1
        && !ArduinoUpload::setStoredPath(dialog.selectedFiles().first()))
        settingsNotSaved(tr("the Arduino IDE's path"));
}

// The user guide ships with the application, beside the bridge.
// Without a program for HTML (no desktop launcher) the user is shown where
// the guide lies.
void ZintoWindow::actionDocumentation()
{
    const QString guide = QDir::cleanPath(resourcesPath() + "/guide/index.html");
    if (!services->openUrl(QUrl::fromLocalFile(guide)))
        services->message(this, tr("No program was found to open the user guide. Please open it in a web browser: "
                                   "%1")
                                    .arg(QDir::toNativeSeparators(guide)));
}

// Each use opens a new splash screen; a click hides it.
void ZintoWindow::actionAbout()
{
    auto *splash = new QSplashScreen(QPixmap(":/gfx/gfx/zintoprog-about.png"));
    splash->show();
}

// The simulated board plays the window's selection, as Program would load it.
void ZintoWindow::actionSimulate(bool on)
{
    if (on && !model.setup().uniqueI2cModules()) {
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
    OscQueryDialog dialog(link->oscQuery(), this);
    if (services->execDialog(dialog) != QDialog::Accepted)
        return;
    const BridgeCommand::OscQuery oscQuery = dialog.oscQuery();
    QString failed;
    if (!WindowSettings::storeOscQuery(oscQuery, &failed))
        settingsNotSaved(WindowSettings::describe(failed));
    link->setOscQuery(oscQuery);
}
