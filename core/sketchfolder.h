#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The sketch folder that the Arduino IDE compiles: the firmware templates
// and the generated sketch, in a folder named like the sketch. One lives in
// a temporary directory that this object owns and removes with it; copies
// go to folders the user picks. Every copy and write is checked: functions
// that can fail return false and say why in error.
//
// A program that dies (SIGKILL, a crash, the X server gone) leaves its
// temporary directory behind. So the directory holds a record of the
// process that made it, and the next SketchFolder of the same program
// removes those whose process is gone: only directories of this user that
// QTemporaryDir could have named, never through a symbolic link. Without a
// record (one being made, or where /proc is missing) or with one from another
// PID namespace a directory stays.
class SketchFolder
{
public:
    // The folder's name and the sketch file's base name: the IDE requires
    // them to be the same.
    static constexpr const char *name = "zinto-sketch";
    // The sketch file's name in the folder.
    static QString sketchFile();
    // The record in the temporary directory: the boot's ID, the PID
    // namespace, the process's ID and its start time in clock ticks after
    // boot, one line.
    static constexpr const char *ownerFile = "owner";
    // That line for a running process; empty for one that is gone.
    static QByteArray processRecord(qint64 pid);

    // Removes the leftovers of dead programs, creates the temporary
    // directory and copies the templates into the folder in it; ready()
    // tells whether that worked.
    SketchFolder();

    SketchFolder(const SketchFolder &) = delete;
    SketchFolder &operator=(const SketchFolder &) = delete;

    bool ready(QString *error) const;
    QTemporaryDir *temporaryDir() { return &temporary; }
    // The directory the temporary directory is made in.
    QString temporaryParent() const { return temporaryBase; }
    // The folder in the temporary directory; empty when there is none, so
    // that no path is ever built from the file system's root.
    QString path() const;

    // Replaces the sketch file in the temporary folder.
    bool writeSketch(const QByteArray &sketch, QString *error);

    // The templates and the sketch, by file name: what a folder holds.
    static bool files(const QByteArray &sketch, QMap<QString, QByteArray> *files, QString *error);
    // The files of directory's copy of the folder that exist and hold
    // something other than files.
    static QStringList differingFiles(const QMap<QString, QByteArray> &files, const QString &directory);
    // Writes files into the folder in directory (see the .cpp).
    static bool copyTo(const QMap<QString, QByteArray> &files, const QString &directory, QString *error);

private:
    void removeLeftovers() const;
    bool prepare(QString *error);

    QString temporaryBase;
    QTemporaryDir temporary;
    bool prepared = false;
    QString notReady; // why the folder could not be prepared
};
