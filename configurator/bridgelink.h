#pragma once

#include "bridgecommand.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>

class BridgeSupervisor;
class Modules;
class QTimer;
class RecordingControls;
class SetupModel;
class StatusReader;

// The window's link to the bridge: the supervisor that keeps it running,
// its command line as one function of the set-up model, the conditioning
// file it reads and the status reader of what it says. The bridge follows
// the model: the conditioning file at once (a running bridge reads it again
// by itself), a new command line by a start anew, once for changes in quick
// succession.
class BridgeLink : public QObject
{
    Q_OBJECT

public:
    // program: the bridge's executable, handed over unquoted (QProcess
    // passes it as one word, blanks and all). spareFolder: where the conditioning
    // file goes when the settings' folder cannot be written (empty: none).
    BridgeLink(const QString &program, const Modules &modules, SetupModel &model, RecordingControls &recording,
               const QString &spareFolder, QObject *parent = nullptr);
    // The supervisor's and the reader's signals are cut before the bridge
    // is ended: none may reach a window half destroyed.
    ~BridgeLink() override;

    BridgeSupervisor *supervisor() const { return bridge.get(); }
    StatusReader *status() const;
    // The command line the bridge runs with now.
    QStringList arguments() const;

    void start();
    // Ends the bridge for good: no start follows.
    void stop();
    // The model changed: the bridge follows it soon.
    void modelChanged();
    // Starts the bridge anew now when its command line for the model changed.
    void follow();
    // A setting of this computer beside the set-up.
    const BridgeCommand::OscQuery &oscQuery() const { return query; }
    void setOscQuery(const BridgeCommand::OscQuery &oscQuery);

signals:
    // A sentence for the log.
    void logged(const QString &sentence);
    // The same with a brief form for the status bar, shown that long (0:
    // until replaced).
    void advised(const QString &sentence, const QString &brief, int timeoutMs);
    // Started anew: what was shown of the last run is gone.
    void restarted();

private:
    // The command line for the model as it is now.
    QStringList wantedArguments() const;
    void writeConditioningFile();

    const Modules &modules;
    SetupModel &model;
    RecordingControls &recording;
    QString spareFolder;
    BridgeCommand::OscQuery query;
    std::unique_ptr<BridgeSupervisor> bridge;
    // Changes in quick succession (a scroll through a box): one restart.
    QTimer *restart;
    bool stopped = false;
    // The bridge's last error: said in the log once until another comes.
    QString lastError;
    // Where the bridge reads the conditioning; empty when it could not be written.
    QString conditioningFile;
    QJsonObject conditioningWritten;
    bool conditioningUnwritable = false; // and the user was told
};
