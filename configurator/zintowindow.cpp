#include "zintowindow.h"

#include "boardselections.h"
#include "bridgestatusbar.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "connectorpanel.h"
#include "filechooser.h"
#include "programjob.h"
#include "recordingcontrols.h"
#include "ui_zintowindow.h"
#include "windowservices.h"
#include "windowsettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
WindowServices desktopServices;
}

ZintoWindow::ZintoWindow(QWidget *parent, WindowServices *services)
    : QMainWindow(parent), ui(new Ui_ZintoWindow), services(services ? services : &desktopServices),
      files(new FileChooser(this, this->services, [this](const QString &what) { settingsNotSaved(what); }))
{
    ui->setupUi(this);
    connect(ui->pushButtonProgram, SIGNAL(clicked()), this, SLOT(programClicked()));
    programJob.reset(new ProgramJob);
    connect(programJob.get(), &ProgramJob::output, this, &ZintoWindow::appendOutput);
    connect(programJob.get(), &ProgramJob::ended, this, &ZintoWindow::endUpload);

    ui->textBrowser->setStyleSheet("background-color: rgb(200, 200, 200);");
    // An IDE may print hundreds of thousands of lines; the end is what matters.
    ui->textBrowser->document()->setMaximumBlockCount(5000);

    codegen.reset(new Codegen);
    if (!codegen->getTemporaryDir()->isValid())
        this->services->message(this, tr("Error. Could not create a temporary folder for the Arduino sketch in %1 "
                                          "(%2). Programming the board will not work.")
                                          .arg(QDir::toNativeSeparators(codegen->temporaryParent()),
                                               codegen->getTemporaryDir()->errorString()));
    setupPanel();

    connect(ui->actionArduino, SIGNAL(triggered()), this, SLOT(actionArduino()));
    connect(ui->actionClipboard, SIGNAL(triggered()), this, SLOT(actionClipboard()));
    connect(ui->actionPath, SIGNAL(triggered()), this, SLOT(actionPath()));
    connect(ui->actionDocumentation, SIGNAL(triggered()), this, SLOT(actionDocumentation()));
    connect(ui->actionAbout, SIGNAL(triggered()), this, SLOT(actionAbout()));
    connect(ui->actionSavePd, SIGNAL(triggered()), this, SLOT(actionSavePd()));
    connect(ui->actionSupercollider, SIGNAL(triggered()), this, SLOT(actionSupercollider()));
    connect(ui->actionSavePdVanilla, SIGNAL(triggered()), this, SLOT(actionSavePdVanilla()));

    model.reset(WindowSettings::storedSetup(), QString());
    setupBridgeView();
    setupSampleRateMenu();
    setupFileMenu();
    connect(&model, &SetupModel::changed, this, &ZintoWindow::modelChanged);
    modelChanged();
    startZintoOsc();
}

// The window may go without being closed (SIGTERM ends the event loop): the
// IDE's group and the bridge are ended here, with their signals cut first,
// since none of them may reach a window half destroyed.
ZintoWindow::~ZintoWindow()
{
    programJob->disconnect(this);
    programJob.reset();
    if (oscProcess) {
        oscProcess->disconnect(this);
        oscProcess->disconnect(bridgeStatus);
        oscProcess->disconnect(recording);
        oscProcess->status()->disconnect(this);
        oscProcess->status()->disconnect(bridgeStatus);
        oscProcess->status()->disconnect(recording);
        oscProcess.reset();
    }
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

// The program is handed over unquoted: QProcess passes it as one word,
// blanks and all.
void ZintoWindow::startZintoOsc()
{
    const QString path = resourcesPath() + "/ZintoOSC";
    if (!QFile::exists(path))
        services->message(this, tr("Error. Could not find ZintoOSC executable. Copy ZintoOSC to the Resources "
                                   "directory of the application bundle."));
    oscProcess.reset(new BridgeSupervisor(path));
    connectBridge();
    writeConditioningFile();
    oscProcess->start(bridgeArguments());
}

void ZintoWindow::closeEvent(QCloseEvent *event)
{
    if (!maySetupBeReplaced()) {
        event->ignore();
        return;
    }
    recording->closeQuestion();
    // No restart after the bridge is ended.
    delete bridgeRestart;
    bridgeRestart = nullptr;
    if (oscProcess)
        oscProcess->stop();
    programJob->cancel();
    QMainWindow::closeEvent(event);
}

void ZintoWindow::setupCombo(QComboBox *box, QVarLengthArray<QString, 256> names)
{
    for (int i = 0; i < names.size(); ++i)
        box->insertItem(i + 1, QIcon(), names[i], QVariant());
}

void ZintoWindow::setupCodegen()
{
    const int board = currentBoard();
    codegen->assign(model.setup().boardAlone(board));
    codegen->setBoardName(model.setup().boardName(board));
    codegen->setReceiverBoards(boardSelections(modules, model.setup()));
}

bool ZintoWindow::uniqueI2cModules() const
{
    return model.setup().uniqueI2cModules();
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
    appendLog(sentence);
    bridgeStatus->showAdvice(brief, timeoutMs);
}
