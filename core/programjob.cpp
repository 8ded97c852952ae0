/*
 * Runs one upload from the selection's checks to the closing message. start() goes through its
 * checks in a fixed order and returns at the first that fails; once they pass, it hands a command
 * to bash and returns while the upload goes on in the event loop. Signals of the shell process are
 * then turned into output() and ended(). The cancelled flag links cancel() to the handler that
 * words the ending.
 */
#include "programjob.h"

#include "arduinoupload.h"
#include "catalogue.h"
#include "codegen.h"
#include "connectors.h"
#include "setup.h"
#include "sketchfolder.h"
#include "uploadprocess.h"

#include <QFileInfo>
#include <QStringList>

namespace {

bool isDevice(const QString &selection)
{
    return zintoboard::isDevice(selection.toStdString());
}

// The used connectors that wire a pin of the I2C bus while an I2C module is
// used: on the Leonardo SDA is pin 2 and SCL pin 3, which D2 (pins 2, 3)
// and D3 (pins 3, 4) use too.
QStringList pinsShared(const Setup &setup)
{
    // One I2C module anywhere puts the bus in use, so this has to be settled over all connectors
    // before any sharing pin is collected.
    bool i2c = false;
    for (int k = 0; k < zintoboard::connectorCount; ++k)
        i2c = i2c || (zintoboard::connectors[k].kind == zintoboard::Kind::I2c && isDevice(setup.moduleAt(k)));
    QStringList shared;
    if (!i2c)
        return shared;
    for (int k = 0; k < zintoboard::connectorCount; ++k)
        if (zintoboard::sharesI2cPins(zintoboard::connectors[k]) && isDevice(setup.moduleAt(k)))
            shared << QLatin1String(zintoboard::connectors[k].label);
    return shared;
}

} // namespace

ProgramJob::ProgramJob(QObject *parent) : QObject(parent) {}

// Nothing of the shell may reach the job (nor through it its owner) while
// the job goes.
ProgramJob::~ProgramJob()
{
    if (!shell)
        return;
    // Disconnecting comes before endGroup(), so that the shell's finished() cannot emit ended()
    // from an object being destroyed.
    shell->disconnect(this);
    if (shell->state() != QProcess::NotRunning)
        shell->endGroup();
}

bool ProgramJob::start(Codegen &codegen, const Setup &setup, const Request &request, Stop *stop, QString *error)
{
    const auto refuse = [&](Stop where, const QString &why) {
        if (error)
            *error = why;
        if (stop)
            *stop = where;
        return false;
    };
    // This precedes the checks, so even a start that is then refused ends the upload still
    // running, whose ended() arrives before the new one begins.
    cancel();
    if (!setup.uniqueI2cModules())
        return refuse(Stop::Selection, ArduinoUpload::duplicateI2cMessage());
    const QStringList shared = pinsShared(setup);
    if (!shared.isEmpty() && request.confirm && !request.confirm(ArduinoUpload::sharedPinsMessage(shared)))
        return refuse(Stop::Declined, QString());

    // The sketch is written before the port and the IDE are looked at, so a start refused for
    // either of those still leaves a generated sketch in the folder.
    codegen.assign(setup);
    if (!codegen.generateCode()) {
        const QTemporaryDir *temporary = codegen.getTemporaryDir();
        return refuse(Stop::Sketch, ArduinoUpload::sketchNotWrittenMessage(
                                        temporary->isValid() ? temporary->path() : codegen.temporaryParent(),
                                        codegen.errorString()));
    }
    if (request.port.isEmpty())
        return refuse(Stop::Board, ArduinoUpload::noBoardMessage());
    const QString executable = ArduinoUpload::executable(request.idePath);
    if (executable.isEmpty()) {
        const QString chosen = ArduinoUpload::chosenFile(request.idePath);
        return refuse(Stop::Ide, QFileInfo(chosen).isFile() ? ArduinoUpload::notExecutableMessage(chosen)
                                                            : ArduinoUpload::noIdeMessage());
    }
    const QString command = ArduinoUpload::command(
        executable, codegen.getTemporaryDir()->path() + QLatin1Char('/') + QLatin1String(SketchFolder::name), request.port);

    // The shell of an upload before this one has ended: it goes with its signals.
    shell.reset(new UploadProcess);
    // A flag left true by an earlier cancelled upload would make this one's ending read as
    // cancelled.
    cancelled = false;
    UploadProcess *process = shell.get();
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { emit output(process->readAllStandardOutput()); });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
                // Whatever is still buffered goes out before ended(), so that listeners get the
                // closing line after the last output.
                const QByteArray rest = process->readAllStandardOutput();
                if (!rest.isEmpty())
                    emit output(rest);
                // Tested first, because a shell ended by cancel() would otherwise be reported as a
                // failure through its exit code or status.
                if (cancelled)
                    emit ended(ArduinoUpload::cancelledMessage(), false);
                else
                    emit ended(ArduinoUpload::endMessage(exitCode, exitStatus),
                               exitStatus == QProcess::NormalExit && exitCode == 0);
            });
    // Without a shell there is no finished(); the end must still be told.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError failure) {
        // Other errors are passed over here: a crash, for instance, is followed by finished(), and
        // reporting it twice would emit ended() twice.
        if (failure == QProcess::FailedToStart)
            emit ended(ArduinoUpload::bashFailedMessage(process->errorString()), false);
    });
    process->start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), command}, QIODevice::ReadWrite);
    // True means that the start was requested; a bash that cannot be started is still reported
    // later through ended().
    return true;
}

bool ProgramJob::isRunning() const
{
    return shell && shell->state() != QProcess::NotRunning;
}

void ProgramJob::cancel()
{
    if (!isRunning())
        return;
    // Set before the group is ended, since the finished() handler reads it while endGroup() is at
    // work.
    cancelled = true;
    shell->endGroup();
}

const QProcess *ProgramJob::process() const
{
    return shell.get();
}
