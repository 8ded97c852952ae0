#include "zintowindow.h"

#include "arduinoupload.h"
#include "codegen.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDebug>

void ZintoWindow::programClicked()
{
    // The IDE reads the sketch folder while it compiles: a new sketch must
    // not be written under a running upload.
    if (uploadProcess && uploadProcess->state() != QProcess::NotRunning) {
        ui->textBrowser->append(tr("An upload is still running. Please wait until it has finished."));
        return;
    }
    if (!uniqueI2cModules()) {
        services->message(this, ArduinoUpload::duplicateI2cMessage());
        return;
    }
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
        services->message(this, ArduinoUpload::noIdeMessage());
        return;
    }

    const QString command =
        ArduinoUpload::command(executable, codegen->getTemporaryDir()->path() + "/zinto-sketch", portName);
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
            endUpload(ArduinoUpload::bashFailedMessage(uploadProcess->errorString()));
    });
    uploadProcess->start("/bin/bash", {"-c", command}, QIODevice::ReadWrite);
    ui->textBrowser->setText(ArduinoUpload::startMessage());
    ui->progressBar->setRange(0, 0);
}

bool ZintoWindow::writeSketch()
{
    if (codegen->generateCode())
        return true;
    services->message(this, ArduinoUpload::sketchNotWrittenMessage(codegen->getTemporaryDir()->path()));
    return false;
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
    endUpload(ArduinoUpload::endMessage(exitCode, exitStatus));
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
        ArduinoUpload::setStoredPath(chosen);
    qDebug().noquote() << arduinoPath();
}

QString ZintoWindow::arduinoPath()
{
    return ArduinoUpload::storedPath();
}
