#include "zintowindow.h"

#include "codegen.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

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
    // While the IDE runs the button reads Cancel.
    if (uploadProcess && uploadProcess->state() != QProcess::NotRunning) {
        cancelUpload();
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

    uploadProcess.reset(new UploadProcess);
    uploadCancelled = false;
    uploadPartialLine.clear();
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
    ui->pushButtonProgram->setText(tr("&Cancel"));
}

void ZintoWindow::cancelUpload()
{
    uploadCancelled = true;
    uploadProcess->endGroup();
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

// Output arrives in pieces that split lines anywhere: only whole lines go
// to the log, the rest waits for the next piece (or the end). The log is
// written at most 30 times a second, so that an IDE printing fast costs a
// few large insertions instead of many small ones.
void ZintoWindow::appendOutput(QByteArray output)
{
    const int zero = output.indexOf('\0');
    if (zero >= 0)
        output.truncate(zero);
    uploadPartialLine += output;
    if (!logFlush) {
        logFlush = new QTimer(this);
        logFlush->setSingleShot(true);
        logFlush->setInterval(1000 / 30);
        connect(logFlush, &QTimer::timeout, this, &ZintoWindow::flushOutput);
    }
    if (!logFlush->isActive())
        logFlush->start();
}

void ZintoWindow::flushOutput()
{
    const int end = uploadPartialLine.lastIndexOf('\n');
    if (end < 0)
        return;
    appendLog(QString::fromUtf8(uploadPartialLine.left(end)).remove('\r'));
    uploadPartialLine.remove(0, end + 1);
}

// Plain text, one paragraph a line, whatever the text looks like; the view
// follows the end unless the user has scrolled up. The document keeps only
// the latest lines.
void ZintoWindow::appendLog(const QString &lines)
{
    QScrollBar *scrollBar = ui->textBrowser->verticalScrollBar();
    const bool atEnd = scrollBar->value() == scrollBar->maximum();
    QTextDocument *document = ui->textBrowser->document();
    // Lines that the document would drop at once are not inserted at all.
    int start = lines.size();
    for (int kept = 0; kept < document->maximumBlockCount() && start > 0; ++kept)
        start = lines.lastIndexOf('\n', start - 1);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    if (!document->isEmpty())
        cursor.insertBlock();
    cursor.insertText(start > 0 ? lines.mid(start + 1) : lines);
    if (atEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void ZintoWindow::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (uploadCancelled)
        endUpload(tr("Upload cancelled."));
    else if (exitStatus == QProcess::CrashExit)
        endUpload(tr("Upload failed: the Arduino IDE crashed."));
    else if (exitCode != 0)
        endUpload(tr("Upload failed: the Arduino IDE exited with code %1.").arg(exitCode));
    else
        endUpload(tr("done!"));
}

void ZintoWindow::endUpload(const QString &lastLine)
{
    if (!uploadPartialLine.isEmpty() && !uploadPartialLine.endsWith('\n'))
        uploadPartialLine += '\n';
    flushOutput();
    appendLog(lastLine);
    const bool done = lastLine == tr("done!");
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(done ? 100 : 0);
    ui->pushButtonProgram->setText(tr("&Program"));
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
