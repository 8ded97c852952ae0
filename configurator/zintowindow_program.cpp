#include "zintowindow.h"

#include "arduinoupload.h"
#include "codegen.h"
#include "idepathdialog.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QDebug>
#include <QFileInfo>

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
    if (!pinsShared().isEmpty())
        services->message(this, tr("Warning: %1 shares pins 2 and 3 with the I2C connectors (SDA and SCL on the "
                                   "Leonardo). The module on %1 and the I2C modules will disturb each other; "
                                   "please use another digital connector.")
                                    .arg(pinsShared().join(tr(" and "))));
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
    const QTemporaryDir *temporary = codegen->getTemporaryDir();
    services->message(this, ArduinoUpload::sketchNotWrittenMessage(
                                temporary->isValid() ? temporary->path() : codegen->temporaryParent(),
                                codegen->errorString()));
    return false;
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
    IdePathDialog dialog(this);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1
        && !ArduinoUpload::setStoredPath(dialog.selectedFiles().first()))
        settingsNotSaved(QStringLiteral("Arduino Path"));
    qDebug().noquote() << arduinoPath();
}

QString ZintoWindow::arduinoPath()
{
    return ArduinoUpload::storedPath();
}
