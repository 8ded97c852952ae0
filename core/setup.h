#pragma once

#include "boardfacts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One set-up: its boards (for each the module on each of the sixteen
// connectors, the sample rate, its name and the serial port it is programmed
// on), the OSC destinations and the conditioning settings. Stored as a JSON
// file (".zinto") with a format name and version, so that a later version
// can tell its own files from older ones and an older one refuses what it
// cannot read. A set-up of one unnamed board without a port is written in
// format 1, as before there were several boards; any other in format 2.
//
// The first board's modules and rate are also the set-up's own (module(),
// moduleAt(), sampleRate): what a set-up of one board is asked everywhere.
class Setup
{
public:
    static constexpr int formatVersion = 2;
    static constexpr int defaultPort = zintoboard::defaultPort;
    static const QString noDevice; // "No Device"

    // The sixteen connector labels in board order: A0..A3, D2..D8,
    // I2C1..I2C4, UART (the order of the board library's connector table).
    static const QStringList &connectorLabels();

    // One board of the set-up.
    struct Board
    {
        QString name; // empty only for the one board of a set-up
        QStringList modules; // one per connector label, in label order
        int sampleRate = zintoboard::defaultSampleRate;
        QString port; // its serial port's name ("ttyACM0"); empty: the Leonardo found

        bool operator==(const Board &other) const
        {
            return name == other.name && modules == other.modules && sampleRate == other.sampleRate
                && port == other.port;
        }
    };

    // One unnamed board with every connector "No Device", 100 Hz, no port;
    // one destination 127.0.0.1:9876, no conditioning.
    Setup();

    int boardCount() const { return 1 + laterBoards.size(); }
    // b: 0 to boardCount() - 1; any other b reads as a board of no
    // modules, and the edits below change nothing for it.
    Board board(int b) const;
    QString boardName(int b) const { return board(b).name; }
    // The board of that name; -1 when none has it.
    int boardIndex(const QString &name) const;
    QString moduleAt(int b, int index) const { return board(b).modules.value(index); }
    // False (and nothing changed) for an unknown label.
    bool setModule(int b, const QString &label, const QString &module);
    void setSampleRate(int b, int rate);
    void setPort(int b, const QString &port);
    // Why name cannot be board b's, in one sentence; empty when it can. b
    // may be boardCount(), for a board to be added. Empty names are for a
    // board alone in its set-up.
    QString boardNameProblem(int b, const QString &name) const;
    // Whether port can name a serial port: a name as the system lists it
    // ("ttyACM0", "cu.usbmodem1411"), never a path.
    static bool isPortName(const QString &port);
    // Each false, with error set to the boardNameProblem() and nothing
    // changed, where the name is refused; a board is added only once the
    // first one has a name.
    bool addBoard(const QString &name, QString *error);
    bool renameBoard(int b, const QString &name, QString *error);
    // False for the only board.
    bool removeBoard(int b);
    // This set-up with board b as its only board (keeping its name and
    // port): what programming board b works on.
    Setup boardAlone(int b) const;
    // The top-level fields of a set-up file that this version reads.
    static const QStringList &fields();

    // The first board's module on a connector: its display name or "No
    // Device"; an unknown label gives an empty string.
    QString module(const QString &label) const;
    QString moduleAt(int index) const { return modules.value(index); }
    // False (and nothing changed) for an unknown label.
    bool setModule(const QString &label, const QString &module);

    int sampleRate = zintoboard::defaultSampleRate; // the first board's
    QStringList destinations;
    // Those of destinations that receive each report's messages in OSC
    // bundles, spelled alike. Kept in the file only when there is one, so
    // that a set-up without them reads and writes as before.
    QStringList bundleDestinations;
    QJsonObject conditioning; // kept as it is; its contents are the conditioning's business

    // The modules and the sample rate of another set-up's first board: what
    // its board carried and how often it read them, for the first board.
    void takeSelection(const Setup &other);

    // False when one I2C module is chosen for two I2C connectors of one
    // board: they would share one bus address.
    bool uniqueI2cModules() const;
    bool uniqueI2cModules(int b) const;
    // The port the receivers listen on: the first destination's, 9876
    // without one.
    int receiverPort() const;

    // Reads a set-up document. On failure returns false, leaves this set-up
    // as it was and sets error to one sentence saying what is wrong; source
    // names the document in that sentence (usually its path).
    bool fromJson(const QByteArray &document, const QString &source, QString *error);
    QByteArray toJson() const;

    // A set-up file larger than this is refused unread (1 MiB): a real
    // set-up is a few kilobytes, and a huge one would hold the window.
    static constexpr qint64 maxFileSize = 1 << 20;
    // The text of a set-up file: a regular file of at most maxFileSize.
    // On failure returns false with one sentence in error.
    static bool read(const QString &path, QByteArray *document, QString *error);
    // File forms of the above; save replaces the file atomically, so a
    // failed save leaves the old file as it was.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;

    bool operator==(const Setup &other) const;
    bool operator!=(const Setup &other) const { return !(*this == other); }

private:
    // Stores board as board b.
    void putBoard(int b, const Board &board);

    // The first board, apart from sampleRate above.
    QString firstName;
    QStringList modules; // one per connector label, in label order
    QString firstPort;
    QVector<Board> laterBoards;
};
