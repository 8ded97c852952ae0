#pragma once

#include "boardfacts.h"
#include "connectors.h"
#include "modules.h"
#include "selection.h"
#include "sketchfolder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVarLengthArray>
#include <QVector>

#include <optional>

class QIODevice;
class Setup;

// The window's and the zinto command's front to the generators: holds the
// assignment of modules to the sixteen connectors, the sample rate, the
// receivers' port and the sketch folder, and hands each generator the
// assignment as a Selection.
class Codegen
{
public:
    static constexpr int connectorCount = zintoboard::connectorCount;

    Codegen();

    // Slot k - 1 holds connector k: a module's display name or "No Device".
    // The window fills all sixteen before every generation.
    QString assignments[connectorCount];
    // Takes a set-up's selection and sample rate.
    void assign(const Setup &setup);

    static bool isDevice(const QString &assignment);
    // The used connectors and their modules, in connector order.
    void getConnectorsAndModules(QVarLengthArray<int, 256> *connectors, QVarLengthArray<Module, 256> *modules);
    static QString getConnectorName(int connector, QString shortname);

    // Passes of the sketch's loop per second: 100 (the default), 200, 500 or
    // 1000. Any other rate is refused and the rate stays as it was.
    static const QVector<int> &sampleRates();
    bool setSampleRate(int hz);
    int sampleRate() const;

    // The name the board announces; empty (the default): none. False, and
    // the name left as it was, for a name against the board library's rule.
    bool setBoardName(const QString &name);
    QString boardName() const { return board; }

    // The sketch and the sketch folder. Writes replace a file only when
    // complete; errorString() tells why the last one failed.
    QByteArray sketchText();
    // Writes the sketch into the temporary sketch folder, which the IDE
    // compiles.
    bool generateCode();
    QTemporaryDir *getTemporaryDir();
    // The folder that holds (or should hold) the temporary directory.
    QString temporaryParent() const;
    // The files of directory's copy of the sketch folder that a copy would
    // replace: those that exist and hold something else.
    QStringList differingSketchFiles(const QString &directory);
    // Writes the sketch folder for the current assignment into directory,
    // generated afresh rather than copied from the temporary folder, which
    // an upload may be compiling.
    bool copySketchTo(const QString &directory);
    QString errorString() const { return writeError; }

    // The boards the receivers cover, each with its name and selection. Until
    // this is called they cover one unnamed board with the assignment.
    void setReceiverBoards(const BoardSelections &boards);

    // The receivers, listening on port. The Pd patches are written to file:
    // 0 when the whole patch was written, -1 when writing failed.
    QString makePatcher(int port);
    int makePdFile(int port, QIODevice *file);
    int makePdVanillaFile(int port, QIODevice *file);
    QString makeSupercollider(int port);

    // The UDP port the exported receivers listen on: the bridge's first
    // destination's port.
    void setReceiverPort(int port) { listenPort = port; }
    int receiverPort() const { return listenPort; }

private:
    BoardSelections receiverSelections() const;

    std::optional<BoardSelections> receiverBoards;
    int listenPort = zintoboard::defaultPort;
    int rate = zintoboard::defaultSampleRate;
    QString board;
    QString writeError;
    Modules modules;
    SketchFolder folder;
};
