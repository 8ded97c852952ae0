#pragma once

#include "boardfacts.h"
#include "connectors.h"
#include "modules.h"

#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVarLengthArray>
#include <QVector>

class QIODevice;
class QTextStream;
class Setup;

// The code generator: holds the assignment of modules to the sixteen
// connectors and produces every generated text from it. Spread over files by
// concern: codegen.cpp (connector table, collection, naming),
// codegen_sketch.cpp (Arduino sketch and sketch folder), codegen_max.cpp,
// codegen_pd.cpp and codegen_supercollider.cpp (the receivers).
class Codegen
{
public:
    static constexpr int connectorCount = zintoboard::connectorCount;

    // The board library's connector table as the sketch names it;
    // connectors are numbered from 1 in the order A0..A3, D2..D8, four
    // times I2C, UART.
    struct Connector
    {
        int number;
        const char *identifier; // namespace name in the sketch: "Con" and the label
        const char *kind;       // "analog", "digital", "i2c" or "uart"
        int pinA;
        int pinB;
        bool interrupt; // pinA has an interrupt (external or pin change) on the ATmega32U4
    };
    static const std::array<Connector, connectorCount> connectors;

    Codegen();
    ~Codegen();

    Codegen(const Codegen &) = delete;
    Codegen &operator=(const Codegen &) = delete;

    // Slot k - 1 holds connector k: a module's display name or "No Device".
    // The window fills all sixteen before every generation.
    QString assignments[connectorCount];
    // Takes a set-up's selection and sample rate.
    void assign(const Setup &setup);

    static bool isDevice(const QString &assignment);
    // Whether connector index's ultrasonic ranger has its echo timed by the
    // interrupt of its signal pin: where the pin has one and no I2C module
    // uses the pin as well.
    static bool echoByInterrupt(const QString *assignments, int index);
    void getConnectorsAndModules(QVarLengthArray<int, 256> *connectors, QVarLengthArray<Module, 256> *modules);
    static QString getConnectorName(int connector, QString shortname);

    // Arduino sketch and sketch folder. Every write goes to a temporary file
    // that replaces the target only when complete; errorString() tells why
    // the last write failed.
    // Passes of the sketch's loop per second: 100 (the default), 200, 500 or
    // 1000. Any other rate is refused and the rate stays as it was.
    static const QVector<int> &sampleRates();
    bool setSampleRate(int hz);
    int sampleRate() const;
    bool generateCode();
    QByteArray sketchText();
    QMap<QString, QByteArray> sketchFiles();
    void generateInclude(QTextStream &stream, int index);
    bool generatePollEvents(QTextStream &stream);
    void generateSetup(QTextStream &stream, const char *identifier, const QString &assignment);
    void generateLoop(QTextStream &stream, const char *identifier, const QString &assignment);
    QTemporaryDir *getTemporaryDir();
    // The folder that holds (or should hold) the temporary directory.
    QString temporaryParent() const { return temporaryBase; }
    QStringList differingSketchFiles(const QString &directory);
    bool copySketchTo(const QString &directory);
    QString errorString() const { return writeError; }

    // Max patcher.
    QString makePatcher(int port);
    QString buildPatcher(int port, QVarLengthArray<int, 256> connectors, QVarLengthArray<Module, 256> modules);
    void connect(const QString &source, int outlet, const QString &destination, int inlet);
    void makeComment(int x, int y, const QString &text);
    void makeFlonum(const QString &id, int x, int y);
    void makeToggle(const QString &id, int x, int y);
    void makeUnpack(const QString &id, int x, int y, int channels);

    // Pure Data patches: for Pd-extended and for Pd vanilla. 0 when the
    // whole patch was written, -1 when writing failed.
    int makePdFile(int port, QIODevice *file);
    int makePdVanillaFile(int port, QIODevice *file);

    // SuperCollider.
    QString makeSupercollider(int port);

    // The UDP port the exported receivers listen on: the bridge's first
    // destination's port.
    void setReceiverPort(int port) { listenPort = port; }
    int receiverPort() const { return listenPort; }

private:
    static QString defaultTemporaryBase();
    void prepareSketchFolder();

    QJsonArray boxList;
    QJsonArray lineList;
    int rightEdge = 0;
    int listenPort = zintoboard::defaultPort;
    int rate = zintoboard::defaultSampleRate;
    QString writeError;
    QString temporaryBase;
    QTemporaryDir temporaryDir;
    Modules modules;
};
