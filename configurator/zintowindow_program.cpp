#include "zintowindow.h"

#include "codegen.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char organisation[] = "org.zinto";
const char application[] = "ZINTOprog";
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

    const QString executable = arduinoExecutable();
    if (executable.isEmpty()) {
        services->message(this, tr("Plesase set path of the Arduino IDE with \"Settings - Arduino Path ...\". "
                                   "ZINTOprog needs a current version of the Arduino IDE. You can download the "
                                   "Arduino IDE from https://www.arduino.cc/en/software "));
        return;
    }

    const QString command = uploadCommand(executable, portName);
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
    const QString limit = rateLimit();
    if (!limit.isEmpty())
        ui->textBrowser->append(limit);
    ui->progressBar->setRange(0, 0);
}

bool ZintoWindow::writeSketch()
{
    if (codegen->generateCode())
        return true;
    services->message(this, tr("Error. Could not write the Arduino sketch into the temporary folder %1.")
                                .arg(QDir::toNativeSeparators(codegen->getTemporaryDir()->path())));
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

// macOS: the chosen Arduino.app holds the IDE inside the bundle. Elsewhere
// the choice is the IDE's executable or the folder that holds `arduino`, and
// with nothing chosen the `arduino` on the PATH. Empty when nothing is there.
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
    return ide.isFile() && ide.isExecutable() ? ide.filePath() : QString();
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
#ifdef Q_OS_MACOS
    const QString filter = "Arduino.app;;arduino-cli";
#else
    const QString filter = tr("Arduino IDE (arduino arduino-cli);;All files (*)");
#endif
    const QString chosen = services->getOpenFileName(this, tr("Set Arduino Path"), filter);
    if (!chosen.isEmpty())
        QSettings(organisation, application).setValue(pathKey, chosen);
    qDebug().noquote() << arduinoPath();
}

QString ZintoWindow::arduinoPath()
{
    const QVariant value = QSettings(organisation, application).value(pathKey);
    return value.isNull() ? QString() : value.toString();
}
