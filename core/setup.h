#pragma once

#include "boardfacts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One set-up: the module on each of the sixteen connectors, the sample rate,
// the OSC destinations and the conditioning settings. Stored as a JSON file
// (".zinto") with a format name and version, so that a later version can tell
// its own files from older ones and an older one refuses what it cannot read.
class Setup
{
public:
    static constexpr int formatVersion = 1;
    static constexpr int defaultPort = zintoboard::defaultPort;
    static const QString noDevice; // "No Device"

    // The sixteen connector labels in board order: A0..A3, D2..D8,
    // I2C1..I2C4, UART (the order of the board library's connector table).
    static const QStringList &connectorLabels();

    // Every connector "No Device", 100 Hz, one destination 127.0.0.1:9876,
    // no conditioning.
    Setup();

    // The module's display name on a connector, or "No Device"; an unknown
    // label gives an empty string.
    QString module(const QString &label) const;
    QString moduleAt(int index) const { return modules.value(index); }
    // False (and nothing changed) for an unknown label.
    bool setModule(const QString &label, const QString &module);

    int sampleRate = zintoboard::defaultSampleRate;
    QStringList destinations;
    // Those of destinations that receive each report's messages in OSC
    // bundles, spelled alike. Kept in the file only when there is one, so
    // that a set-up without them reads and writes as before.
    QStringList bundleDestinations;
    QJsonObject conditioning; // kept as it is; its contents are the conditioning's business

    // The modules and the sample rate of another set-up: what its board
    // carried and how often it read them.
    void takeSelection(const Setup &other);

    // False when one I2C module is chosen for two I2C connectors: they would
    // share one bus address.
    bool uniqueI2cModules() const;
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
    QStringList modules; // one per connector label, in label order
};
