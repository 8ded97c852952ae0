#include "zintowindow.h"

#include "arduinoupload.h"
#include "codegen.h"
#include "idepathdialog.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

void ZintoWindow::programClicked()
{
    // While the IDE runs the button reads Cancel.
    if (uploadProcess && uploadProcess->state() != QProcess::NotRunning) {
        cancelUpload();
        return;
    }
    if (!uniqueI2cModules()) {
        services->message(this, ArduinoUpload::duplicateI2cMessage());
        return;
    }
    const QStringList shared = pinsShared();
    if (!shared.isEmpty()
        && services->ask(this,
                         tr("Warning: %1 shares pins 2 and 3 with the I2C connectors (SDA and SCL on the "
                            "Leonardo). The module on %1 and the I2C modules will disturb each other; "
                            "please use another digital connector.")
                             .arg(shared.join(tr(" and "))),
                         QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    setupCodegen();
    if (!writeSketch())
        return;

    const QString portName = ArduinoUpload::leonardoPort(services->serialPorts());
    if (portName.isEmpty()) {
        const QString text = ArduinoUpload::noBoardMessage();
        ui->textBrowser->setText(text);
        services->message(this, text);
        return;
    }

    const QString executable = ArduinoUpload::executable(arduinoPath());
    if (executable.isEmpty()) {
        const QString chosen = ArduinoUpload::chosenFile(arduinoPath());
        services->message(this, QFileInfo(chosen).isFile() ? ArduinoUpload::notExecutableMessage(chosen)
                                                           : ArduinoUpload::noIdeMessage());
        return;
    }

    const QString command =
        ArduinoUpload::command(executable, codegen->getTemporaryDir()->path() + "/zinto-sketch", portName);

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
            endUpload(ArduinoUpload::bashFailedMessage(uploadProcess->errorString()));
    });
    uploadProcess->start("/bin/bash", {"-c", command}, QIODevice::ReadWrite);
    ui->textBrowser->setText(ArduinoUpload::startMessage());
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
    const QTemporaryDir *temporary = codegen->getTemporaryDir();
    services->message(this, ArduinoUpload::sketchNotWrittenMessage(
                                temporary->isValid() ? temporary->path() : codegen->temporaryParent(),
                                codegen->errorString()));
    return false;
}

// The used connectors that wire a pin of the I2C bus while an I2C module is
// used: on the Leonardo SDA is pin 2 and SCL pin 3, which D2 (pins 2, 3)
// and D3 (pins 3, 4) use too.
QStringList ZintoWindow::pinsShared() const
{
    const Setup &setup = model.setup();
    bool i2c = false;
    for (int k = 0; k < zintoboard::connectorCount; ++k)
        i2c = i2c || (zintoboard::connectors[k].kind == zintoboard::Kind::I2c && Codegen::isDevice(setup.moduleAt(k)));
    QStringList shared;
    if (!i2c)
        return shared;
    for (int k = 0; k < zintoboard::connectorCount; ++k)
        if (zintoboard::sharesI2cPins(zintoboard::connectors[k]) && Codegen::isDevice(setup.moduleAt(k)))
            shared << QLatin1String(zintoboard::connectors[k].label);
    return shared;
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
    else
        endUpload(ArduinoUpload::endMessage(exitCode, exitStatus));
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
    IdePathDialog dialog(this);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1
        && !ArduinoUpload::setStoredPath(dialog.selectedFiles().first()))
        settingsNotSaved(QStringLiteral("Arduino Path"));
}

QString ZintoWindow::arduinoPath()
{
    return ArduinoUpload::storedPath();
}
