#include "zintowindow.h"

#include "codegen.h"
#include "idepathdialog.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char pathKey[] = "Arduino Path";

bool isLeonardo(const WindowServices::SerialPort &port)
{
    return (port.vendorId == 0x2341 || port.vendorId == 0x2A03)
           && (port.productId == 0x8036 || port.productId == 0x0036);
}

// Double-quoted for bash: inside double quotes only $ ` \ and " still
// mean something, so escaping those hands the text over as one word.
QString shellQuoted(QString text)
{
    for (const char *special : {"\\", "$", "`", "\""})
        text.replace(special, QString("\\") + special);
    return '"' + text + '"';
}

} // namespace

void ZintoWindow::programClicked()
{
    // The IDE reads the sketch folder while it compiles: a new sketch must
    // not be written under a running upload.
    if (uploadProcess && uploadProcess->state() != QProcess::NotRunning) {
        ui->textBrowser->append(tr("An upload is still running. Please wait until it has finished."));
        return;
    }
    if (!uniqueI2cModules()) {
        services->message(this, tr("Duplicate I2C modules. Please only attach one sensor module of a kind to the I2C "
                                   "slots."));
        return;
    }
    if (!pinsShared().isEmpty())
        services->message(this, tr("Warning: %1 shares pins 2 and 3 with the I2C connectors (SDA and SCL on the "
                                   "Leonardo). The module on %1 and the I2C modules will disturb each other; "
                                   "please use another digital connector.")
                                    .arg(pinsShared().join(tr(" and "))));
    setupCodegen();
    if (!writeSketch())
        return;

    const QString portName = leonardoPort();
    if (portName.isEmpty()) {
        const QString text =
            tr("No Arduino Leonardo detected. Please plug it into the USB connector and hit \"Program\" again.");
        ui->textBrowser->setText(text);
        services->message(this, text);
        return;
    }

    const QFileInfo executable(arduinoExecutable());
    if (!executable.isFile()) {
        services->message(this, tr("Plesase set path of the Arduino IDE with \"Settings - Arduino Path ...\". "
                                   "ZINTOprog needs a current version of the Arduino IDE. You can download the "
                                   "Arduino IDE from https://www.arduino.cc/en/software "));
        return;
    }
    if (!executable.isExecutable()) {
        services->message(this, tr("The Arduino IDE %1 is not executable. Please make it executable (chmod +x) or "
                                   "choose another with \"Settings - Arduino Path ...\".")
                                    .arg(QDir::toNativeSeparators(executable.filePath())));
        return;
    }

    const QString command = uploadCommand(executable.filePath(), portName);
    qDebug().noquote() << command;

    uploadProcess.reset(new QProcess);
    uploadProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(uploadProcess.get(), SIGNAL(readyReadStandardOutput()), this, SLOT(readyReadStandardOutput()));
    connect(uploadProcess.get(), SIGNAL(readyReadStandardError()), this, SLOT(readyReadStandardError()));
    connect(uploadProcess.get(), SIGNAL(finished(int, QProcess::ExitStatus)), this,
            SLOT(finished(int, QProcess::ExitStatus)));
    // Without a shell there is no finished(); the busy bar must still stop.
    connect(uploadProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            endUpload(tr("Upload failed: /bin/bash could not be started (%1).").arg(uploadProcess->errorString()));
    });
    uploadProcess->start("/bin/bash", {"-c", command}, QIODevice::ReadWrite);
    ui->textBrowser->setText(tr("executing..."));
    ui->progressBar->setRange(0, 0);
}

bool ZintoWindow::writeSketch()
{
    if (codegen->generateCode())
        return true;
    const QTemporaryDir *temporary = codegen->getTemporaryDir();
    const QString folder = temporary->isValid() ? temporary->path() : codegen->temporaryParent();
    services->message(this, tr("Error. Could not write the Arduino sketch into the temporary folder %1: %2")
                                .arg(QDir::toNativeSeparators(folder), codegen->errorString()));
    return false;
}

// When several boards are plugged in, the last one listed wins.
QString ZintoWindow::leonardoPort()
{
    QString portName;
    for (const WindowServices::SerialPort &port : services->serialPorts())
        if (isLeonardo(port))
            portName = port.portName;
    return portName;
}

// The used D2 and D3 connectors while an I2C module is used: on the
// Leonardo, SDA is pin 2 and SCL pin 3, and D2 uses pins 2 and 3, D3 pins 3 and 4.
QStringList ZintoWindow::pinsShared()
{
    QStringList shared;
    const bool i2c = ui->comboBoxI2C1->currentIndex() > 0 || ui->comboBoxI2C2->currentIndex() > 0
                     || ui->comboBoxI2C3->currentIndex() > 0 || ui->comboBoxI2C4->currentIndex() > 0;
    if (!i2c)
        return shared;
    if (ui->comboBoxD2->currentIndex() > 0)
        shared << QStringLiteral("D2");
    if (ui->comboBoxD3->currentIndex() > 0)
        shared << QStringLiteral("D3");
    return shared;
}

// macOS: the chosen Arduino.app holds the IDE inside the bundle. Elsewhere
// the choice is the IDE's executable or the folder that holds `arduino`, and
// with nothing chosen the `arduino` on the PATH. Empty when nothing is there;
// the file found may not be executable.
QString ZintoWindow::arduinoExecutable()
{
    const QString path = arduinoPath();
#ifdef Q_OS_MACOS
    const QFileInfo chosen(path);
    const QFileInfo ide(chosen.fileName() == "arduino-cli" ? path : path + "/Contents/MacOS/Arduino");
#else
    if (path.isEmpty())
        return QStandardPaths::findExecutable("arduino");
    const QFileInfo chosen(path);
    const QFileInfo ide(chosen.isDir() ? QDir(path).filePath("arduino") : path);
#endif
    return ide.filePath();
}

QString ZintoWindow::uploadCommand(const QString &executable, const QString &portName)
{
    const QString sketchFolder = codegen->getTemporaryDir()->path() + "/zinto-sketch";
    const QString port = shellQuoted("/dev/" + portName);
    // Arduino IDE 2 has no command line of its own; its users have arduino-cli.
    if (QFileInfo(executable).fileName() == "arduino-cli")
        return shellQuoted(executable) + " compile --fqbn arduino:avr:leonardo --upload --port " + port
               + " --verbose " + shellQuoted(sketchFolder);
    // Debian's packaged IDE builds its AVR core against a C library whose
    // float.h lacks DECIMAL_DIG: without this setting no sketch compiles.
    const QString debianCore = QFileInfo(executable).canonicalFilePath() == "/usr/bin/arduino"
                                   ? " --pref compiler.cpp.extra_flags=-DDECIMAL_DIG=17"
                                   : "";
    return shellQuoted(executable) + debianCore + " --board arduino:avr:leonardo --upload " + "--port " + port
           + " --verbose-build " + " --verbose-upload " + shellQuoted(sketchFolder + "/zinto-sketch.ino");
}

void ZintoWindow::readyReadStandardOutput()
{
    appendOutput(uploadProcess->readAllStandardOutput());
}

void ZintoWindow::readyReadStandardError()
{
    appendOutput(uploadProcess->readAllStandardError());
}

void ZintoWindow::appendOutput(QByteArray output)
{
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    ui->textBrowser->append(QString::fromUtf8(output));
}

void ZintoWindow::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit)
        endUpload(tr("Upload failed: the Arduino IDE crashed."));
    else if (exitCode != 0)
        endUpload(tr("Upload failed: the Arduino IDE exited with code %1.").arg(exitCode));
    else
        endUpload(tr("done!"));
}

void ZintoWindow::endUpload(const QString &lastLine)
{
    ui->textBrowser->append(lastLine);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
}

void ZintoWindow::actionPath()
{
    IdePathDialog dialog(this);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1)
        storeSetting(pathKey, dialog.selectedFiles().first());
    qDebug().noquote() << arduinoPath();
}

QString ZintoWindow::arduinoPath()
{
    const QVariant value = QSettings(settingsOrganisation, settingsApplication).value(pathKey);
    return value.isNull() ? QString() : value.toString();
}
