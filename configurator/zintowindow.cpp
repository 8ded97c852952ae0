#include "zintowindow.h"

#include "bridgesupervisor.h"
#include "codegen.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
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
    qDebug() << ui->graphicsView->geometry();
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

    setupBridgeView();
    setupSampleRateMenu();
    setupFileMenu();
    startZintoOsc();
}

// A bridge ended by closeEvent is already reaped; deleting the supervisor
// ends a bridge that still runs (the window destroyed without being closed).
ZintoWindow::~ZintoWindow() = default;

QString ZintoWindow::resourcesPath()
{
    return QCoreApplication::applicationDirPath() + "/../Resources";
}

// A settings store that cannot be written (a read-only home, say) would
// forget the value silently at the end of the run: the user is told.
bool ZintoWindow::storeSetting(const QString &key, const QVariant &value)
{
    QSettings settings(settingsOrganisation, settingsApplication);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    settingsNotSaved(key);
    return false;
}

void ZintoWindow::settingsNotSaved(const QString &key)
{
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
    if (oscProcess)
        oscProcess->stop();
    if (uploadProcess && uploadProcess->state() != QProcess::NotRunning)
        cancelUpload();
    QMainWindow::closeEvent(event);
}

void ZintoWindow::setupCombo(QComboBox *box, QVarLengthArray<QString, 256> names)
{
    for (int i = 0; i < names.size(); ++i)
        box->insertItem(i + 1, QIcon(), names[i], QVariant());
}

void ZintoWindow::setupCodegen()
{
    const auto boxes = connectorBoxes();
    for (int k = 0; k < Codegen::connectorCount; ++k)
        codegen->assignments[k] = boxes[k]->currentText();
    codegen->setSampleRate(sampleRate());
}

// In connector order: A0..A3, D2..D8, I2C1..I2C4, UART.
std::array<QComboBox *, 16> ZintoWindow::connectorBoxes() const
{
    return {ui->comboBoxA0,   ui->comboBoxA1,   ui->comboBoxA2,   ui->comboBoxA3, ui->comboBoxD2,   ui->comboBoxD3,
            ui->comboBoxD4,   ui->comboBoxD5,   ui->comboBoxD6,   ui->comboBoxD7, ui->comboBoxD8,   ui->comboBoxI2C1,
            ui->comboBoxI2C2, ui->comboBoxI2C3, ui->comboBoxI2C4, ui->comboBoxUART};
}

bool ZintoWindow::uniqueI2cModules()
{
    const QString noDevice = "No Device";
    const QString i1 = ui->comboBoxI2C1->currentText();
    const QString i2 = ui->comboBoxI2C2->currentText();
    const QString i3 = ui->comboBoxI2C3->currentText();
    const QString i4 = ui->comboBoxI2C4->currentText();
    bool ok = true;
    if (i1 != noDevice)
        ok = i1 != i2 && i1 != i3 && i1 != i4;
    if (i2 != noDevice)
        ok = ok && i2 != i3 && i2 != i4;
    if (i3 != noDevice)
        ok = ok && i3 != i4;
    return ok;
}
