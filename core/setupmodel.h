#pragma once

#include "setup.h"

#include <QObject>
#include <QString>

// The set-up the window edits, with what belongs to it while it is edited:
// whether the simulated board plays it, the file it came from and whether it
// differs from that file. The one place that holds these values: the window
// shows them and the bridge supervisor follows them, both through changed().
class SetupModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const Setup &setup() const { return current; }
    bool simulate() const { return simulating; }
    // The board's reports go into this recording; empty when not recording.
    QString recordFile() const { return recording; }
    // This recording is played in place of the board; empty when none is.
    QString playFile() const { return playing; }
    // A played recording starts again at its end.
    bool loop() const { return looping; }
    // Absolute path; empty for a set-up never saved.
    QString fileName() const { return path; }
    // Differs from the set-up as last opened, saved or started anew.
    bool isModified() const { return current != saved; }
    // "*name.zinto - ZINTOprog": the modified mark, then the file's name.
    QString title() const;

    // Each emits changed() when it changes anything. Without a board: the
    // first board's.
    void setModule(const QString &label, const QString &module);
    void setSampleRate(int rate);
    void setModule(int board, const QString &label, const QString &module);
    void setSampleRate(int board, int rate);
    void setPort(int board, const QString &port);
    // As Setup's: false, with error set, when the name is refused.
    bool addBoard(const QString &name, QString *error);
    bool renameBoard(int board, const QString &name, QString *error);
    bool removeBoard(int board);
    // bundleDestinations: those of destinations that receive bundles.
    void setDestinations(const QStringList &destinations, const QStringList &bundleDestinations = {});
    void setConditioning(const QJsonObject &conditioning);
    // The simulated board and a played recording take the board's place
    // in turn, and a played recording is not recorded again: switching one
    // on switches off what it excludes, in the same change.
    void setSimulate(bool on);
    void setRecordFile(const QString &file);
    void setPlayFile(const QString &file);
    void setLoop(bool on);
    // The modules and the sample rate of another set-up, as one change.
    void takeSelection(const Setup &other);
    // A set-up as opened or started anew: not modified.
    void reset(const Setup &setup, const QString &fileName);
    // The set-up is now in this file.
    void markSaved(const QString &fileName);

signals:
    void changed();

private:
    // Applies an edit of the set-up and tells when it changed something.
    template <typename Edit> void edit(Edit edit);

    Setup current;
    Setup saved;
    bool simulating = false;
    QString recording;
    QString playing;
    bool looping = true;
    QString path;
};
