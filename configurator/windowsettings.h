#pragma once

#include "bridgecommand.h"
#include "setup.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The window's settings store: every key it keeps, and what each holds, in
// one place. Besides the Arduino IDE's path (kept by the upload's own code)
// the store holds the set-up of the next start when no set-up file is
// opened, the recent set-up files, the folder of the last chosen file and
// the bridge's OSCQuery server.
class WindowSettings
{
public:
    // Writes one setting; false when the store cannot be written (a
    // read-only home, say): the value is then forgotten when the program ends.
    static bool store(const QString &key, const QVariant &value);
    // The store's file, for telling the user where it failed.
    static QString fileName();
    // "the sample rate": the setting behind a key, in words.
    static QString describe(const QString &key);

    // The sample rate, the OSC output and the shaping of the last run.
    static Setup storedSetup();
    // False when any of them could not be written; failedKey names the first.
    static bool storeSetup(const Setup &setup, QString *failedKey);

    static QString lastSetup();
    static QStringList recentSetups();
    // path becomes the last set-up and heads the recent ones.
    static bool rememberSetup(const QString &path, QString *failedKey);

    // File dialogs start where the last chosen file or folder was (HOME the
    // first time, or when it is gone).
    static QString lastFolder();
    static bool rememberChosen(const QString &path);

    // Whether the bridge describes the sensors on the network, and how: a
    // setting of this computer, not of a set-up.
    static BridgeCommand::OscQuery oscQuery();
    static bool storeOscQuery(const BridgeCommand::OscQuery &oscQuery, QString *failedKey);

    // Where the bridge reads the shaping: beside the settings, so that it
    // can also be started by hand with the window's conditioning.
    static QString conditioningPath();

private:
    // Writes each value; false at the first that cannot be written, whose
    // key goes to failedKey.
    static bool storeEach(std::initializer_list<std::pair<const char *, QVariant>> values, QString *failedKey);
};
