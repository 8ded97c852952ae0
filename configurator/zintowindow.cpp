#include "zintowindow.h"

#include "bridgesupervisor.h"
#include "codegen.h"
#include "programjob.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>

const char settingsOrganisation[] = "org.zinto";
const char settingsApplication[] = "ZINTOprog";
const char sampleRateKey[] = "Sample Rate";
const char destinationsKey[] = "OSC Destinations";
const char conditioningKey[] = "Conditioning";

namespace {
WindowServices desktopServices;
}

ZintoWindow::ZintoWindow(QWidget *parent, WindowServices *services)
    : QMainWindow(parent), ui(new Ui_ZintoWindow), services(services ? services : &desktopServices)
{
    ui->setupUi(this);
    connect(ui->pushButtonProgram, SIGNAL(clicked()), this, SLOT(programClicked()));
    programJob.reset(new ProgramJob);
    connect(programJob.get(), &ProgramJob::output, this, &ZintoWindow::appendOutput);
    connect(programJob.get(), &ProgramJob::ended, this, &ZintoWindow::endUpload);

    codegen.reset(new Codegen);
    if (!codegen->getTemporaryDir()->isValid())
        this->services->message(this, tr("Error. Could not create a temporary folder for the Arduino sketch in %1 "
                                          "(%2). Programming the board will not work.")
                                          .arg(QDir::toNativeSeparators(codegen->temporaryParent()),
                                               codegen->getTemporaryDir()->errorString()));

    for (QComboBox *box : {ui->comboBoxA0, ui->comboBoxA1, ui->comboBoxA2, ui->comboBoxA3})
        setupCombo(box, modules.analogSensors());
    for (QComboBox *box : {ui->comboBoxD2, ui->comboBoxD3, ui->comboBoxD4, ui->comboBoxD5, ui->comboBoxD6,
                           ui->comboBoxD7, ui->comboBoxD8})
        setupCombo(box, modules.digitalSensors());
    for (QComboBox *box : {ui->comboBoxI2C1, ui->comboBoxI2C2, ui->comboBoxI2C3, ui->comboBoxI2C4})
        setupCombo(box, modules.i2cSensors());
    setupCombo(ui->comboBoxUART, modules.uartSensors());

    ui->textBrowser->setStyleSheet("background-color: rgb(200, 200, 200);");
    // An IDE may print hundreds of thousands of lines; the end is what matters.
    ui->textBrowser->document()->setMaximumBlockCount(5000);

    // The shield picture is a static illustration, not a view to scroll or click.
    ui->graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->graphicsView->setEnabled(false);
    auto *scene = new QGraphicsScene(this);
    const QPixmap shield(":/gfx/gfx/base_shield.png");
    scene->addPixmap(shield.scaledToWidth(300, Qt::SmoothTransformation));
    ui->graphicsView->setScene(scene);

    connect(ui->actionArduino, SIGNAL(triggered()), this, SLOT(actionArduino()));
    connect(ui->actionClipboard, SIGNAL(triggered()), this, SLOT(actionClipboard()));
    connect(ui->actionPath, SIGNAL(triggered()), this, SLOT(actionPath()));
    connect(ui->actionDocumentation, SIGNAL(triggered()), this, SLOT(actionDocumentation()));
    connect(ui->actionAbout, SIGNAL(triggered()), this, SLOT(actionAbout()));
    connect(ui->actionSavePd, SIGNAL(triggered()), this, SLOT(actionSavePd()));
    connect(ui->actionSupercollider, SIGNAL(triggered()), this, SLOT(actionSupercollider()));
    connect(ui->actionSavePdVanilla, SIGNAL(triggered()), this, SLOT(actionSavePdVanilla()));

    model.reset(storedSetup(), QString());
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
        oscProcess->status()->disconnect(this);
        oscProcess.reset();
    }
    model.disconnect(this);
}

QString ZintoWindow::resourcesPath()
{
    return QCoreApplication::applicationDirPath() + "/../Resources";
}

// A settings store that cannot be written (a read-only home, say) would
// forget the value silently at the end of the run: the user is told.
bool ZintoWindow::storeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(settingsOrganisation, settingsApplication);
    if (settings.contains(key) && settings.value(key) == value)
        return true;
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    settingsNotSaved(key);
    return false;
}

// Once: a store that cannot be written fails for every setting alike.
void ZintoWindow::settingsNotSaved(const QString &key)
{
    if (settingsWarned)
        return;
    settingsWarned = true;
    services->message(this, tr("Error. Could not save the settings to %1. \"%2\" will be forgotten when ZINTOprog "
                               "ends.")
                                .arg(QDir::toNativeSeparators(QSettings(settingsOrganisation, settingsApplication).fileName()),
                                     key));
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
    if (switchQuestion)
        switchQuestion->close();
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
    codegen->assign(model.setup());
}

// In connector order: A0..A3, D2..D8, I2C1..I2C4, UART.
std::array<QComboBox *, zintoboard::connectorCount> ZintoWindow::connectorBoxes() const
{
    return {ui->comboBoxA0,   ui->comboBoxA1,   ui->comboBoxA2,   ui->comboBoxA3, ui->comboBoxD2,   ui->comboBoxD3,
            ui->comboBoxD4,   ui->comboBoxD5,   ui->comboBoxD6,   ui->comboBoxD7, ui->comboBoxD8,   ui->comboBoxI2C1,
            ui->comboBoxI2C2, ui->comboBoxI2C3, ui->comboBoxI2C4, ui->comboBoxUART};
}

bool ZintoWindow::uniqueI2cModules() const
{
    return model.setup().uniqueI2cModules();
}
