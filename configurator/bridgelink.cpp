#include "bridgelink.h"

#include "bridgeoptions.h"
#include "bridgesupervisor.h"
#include "recordingcontrols.h"
#include "safewrite.h"
#include "setupmodel.h"
#include "windowsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTimer>

BridgeLink::BridgeLink(const QString &program, const Modules &modules, SetupModel &model,
                       RecordingControls &recording, const QString &spareFolder, QObject *parent)
    : QObject(parent), modules(modules), model(model), recording(recording), spareFolder(spareFolder),
      query(WindowSettings::oscQuery()), bridge(new BridgeSupervisor(program)), restart(new QTimer(this))
{
    restart->setSingleShot(true);
    restart->setInterval(300);
    connect(restart, &QTimer::timeout, this, &BridgeLink::follow);
    // The bridge ended by itself: one started again must not replace the
    // recording, nor fail again on the recording it could not play.
    connect(bridge.get(), &BridgeSupervisor::restartScheduled, this, [this] { this->recording.bridgeEnded(lastError); });
    // A board that cannot be opened is retried several times a second: its
    // error goes to the log once, until another one comes.
    connect(bridge->status(), &StatusReader::error, this, [this](const QString &message) {
        if (message != lastError)
            emit logged(tr("Bridge: %1").arg(message));
        lastError = message;
    });
}

BridgeLink::~BridgeLink()
{
    bridge->disconnect();
    bridge->status()->disconnect();
}

StatusReader *BridgeLink::status() const
{
    return bridge->status();
}

QStringList BridgeLink::arguments() const
{
    return bridge->arguments();
}

QStringList BridgeLink::wantedArguments() const
{
    return BridgeCommand::arguments(modules, model, {conditioningFile, recording.setupFile()}, query);
}

void BridgeLink::start()
{
    writeConditioningFile();
    bridge->start(wantedArguments());
}

void BridgeLink::stop()
{
    stopped = true;
    restart->stop();
    bridge->stop();
}

void BridgeLink::modelChanged()
{
    writeConditioningFile();
    if (!stopped)
        restart->start();
}

// Opened beyond this computer: the log gives an address a phone on the
// network can type.
void BridgeLink::setOscQuery(const BridgeCommand::OscQuery &oscQuery)
{
    query = oscQuery;
    if (query.on) {
        QString host = QStringLiteral("127.0.0.1");
        if (query.beyondThisComputer)
            for (const QHostAddress &address : QNetworkInterface::allAddresses())
                if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                    host = address.toString();
                    break;
                }
        emit logged(tr("The sensors are described at http://%1:%2/ (a browser shows their values live there).")
                        .arg(host)
                        .arg(query.port));
    }
    follow();
}

// The simulated board stops playing a selection that Program would refuse.
void BridgeLink::follow()
{
    if (model.simulate() && !model.setup().uniqueI2cModules()) {
        emit advised(tr("The simulated board stops: it cannot play the same I2C module twice."),
                     tr("The simulated board stops"), 5000);
        model.setSimulate(false);
    }
    const QStringList running = bridge->arguments();
    if (stopped || wantedArguments() == running)
        return;
    const QString recorded = BridgeCommand::value(running, zintoboard::bridgeoption::record);
    recording.endBeforeRestart(running);
    emit restarted();
    lastError.clear();
    bridge->start(wantedArguments());
    if (!recorded.isEmpty())
        recording.recorderEnded(recorded);
}

// Written whole or not at all: the bridge reads the file again whenever it
// changes and must never see half of it. Where the settings' folder cannot
// be written, the spare folder takes it for this run.
void BridgeLink::writeConditioningFile()
{
    const QJsonObject &conditioning = model.setup().conditioning;
    if (!conditioningFile.isEmpty() && conditioning == conditioningWritten)
        return;
    const QByteArray text = QJsonDocument(conditioning).toJson();
    QStringList places{WindowSettings::conditioningPath()};
    if (!spareFolder.isEmpty())
        places << QDir(spareFolder).filePath("conditioning.json");
    // The place that worked last is tried first: the bridge keeps reading it.
    if (places.removeOne(conditioningFile))
        places.prepend(conditioningFile);
    QString errors;
    for (const QString &path : places) {
        QString why = tr("cannot create its folder");
        if (QDir().mkpath(QFileInfo(path).path()) && writeWholeFile(path, text, &why)) {
            conditioningFile = path;
            conditioningWritten = conditioning;
            conditioningUnwritable = false;
            return;
        }
        errors += tr("\nCould not write the conditioning file %1: %2.").arg(QDir::toNativeSeparators(path), why);
    }
    if (!conditioningUnwritable)
        emit logged(errors.mid(1) + tr("\nShaping cannot reach the bridge: it sends the values as read."));
    conditioningUnwritable = true;
    conditioningFile.clear();
}
