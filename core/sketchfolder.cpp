#include "sketchfolder.h"

#include "safewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The firmware templates: every file of this resource folder, whose list
// the build makes from the driver table.
const QString templateFolder = QStringLiteral(":/code/code/");

QStringList templateFiles()
{
    return QDir(templateFolder).entryList(QDir::Files);
}

// Where the temporary directory goes: Qt's temporary path, or when TMPDIR
// names no directory (Qt's path is empty then) the place TMPDIR names, so
// that the directory is never made at the file system's root and messages
// can name the missing folder.
QString defaultTemporaryBase()
{
    const QString base = QDir::tempPath();
    return base.isEmpty() ? QDir::cleanPath(qEnvironmentVariable("TMPDIR")) : base;
}

// Qt's default name: the application's name and six letters or digits.
QString temporaryPrefix()
{
    const QString application = QCoreApplication::applicationName();
    return (application.isEmpty() ? QStringLiteral("qt_temp") : application) + QLatin1Char('-');
}

QString temporaryPattern(const QString &base)
{
    return base + QLatin1Char('/') + temporaryPrefix() + QStringLiteral("XXXXXX");
}

// Another user can neither rename nor replace what this user made in the
// base (a sticky or private directory), so a directory checked there is
// still the one removed.
bool othersCannotReplace(const QString &base)
{
    struct stat status;
    return ::stat(QFile::encodeName(base).constData(), &status) == 0
           && (!(status.st_mode & (S_IWGRP | S_IWOTH)) || (status.st_mode & S_ISVTX));
}

bool ownDirectory(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::geteuid();
}

// The owner record of a temporary directory; empty when there is none that
// can be read as one.
QByteArray ownerRecord(const QString &directory)
{
    const QFileInfo record(directory + QLatin1Char('/') + QLatin1String(SketchFolder::ownerFile));
    QFile file(record.filePath());
    if (record.isSymLink() || !record.isFile() || record.size() > 256 || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool userWritable(const QString &path)
{
    return QFile::permissions(path) & QFileDevice::WriteOwner;
}

bool fail(QString *error, const QString &why)
{
    *error = why;
    return false;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString SketchFolder::sketchFile()
{
    return QLatin1String(name) + QStringLiteral(".ino");
}

QByteArray SketchFolder::processRecord(qint64 pid)
{
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray namespaceId = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/ns/pid")));
    if (pid <= 0 || namespaceId.isEmpty() || !boot.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return QByteArray();
    // The command in parentheses may hold blanks; the start time is the
    // 20th field after it.
    const QByteArray status = stat.readAll();
    const QList<QByteArray> fields = status.mid(status.lastIndexOf(')') + 2).split(' ');
    // A zombie has ended already.
    if (fields.size() < 20 || fields[0] == "Z")
        return QByteArray();
    return boot.readAll().trimmed() + ' ' + namespaceId.mid(namespaceId.lastIndexOf('/') + 1) + ' '
           + QByteArray::number(pid) + ' ' + fields[19] + '\n';
}

SketchFolder::SketchFolder()
    : temporaryBase(defaultTemporaryBase()),
      temporary(temporaryPattern(temporaryBase))
{
    removeLeftovers();
    prepared = prepare(&notReady);
}

// This program's own new directory has no record yet and stays.
void SketchFolder::removeLeftovers() const
{
    if (!othersCannotReplace(temporaryBase))
        return;
    const QRegularExpression form(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(temporaryPrefix()) + QStringLiteral("[A-Za-z0-9]{6}")));
    const QDir base(temporaryBase);
    const QList<QByteArray> here = processRecord(QCoreApplication::applicationPid()).split(' ');
    for (const QString &entry : base.entryList({temporaryPrefix() + QLatin1Char('*')},
                                               QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString directory = base.filePath(entry);
        if (!form.match(entry).hasMatch() || !ownDirectory(directory))
            continue;
        // A process ID of another PID namespace (a container sharing the
        // folder) names no process here.
        const QByteArray record = ownerRecord(directory);
        const QList<QByteArray> fields = record.split(' ');
        if (fields.size() == 4 && fields[1] == here.value(1) && processRecord(fields[2].toLongLong()) != record)
            QDir(directory).removeRecursively(); // follows no link inside
    }
}

bool SketchFolder::prepare(QString *error)
{
    if (!temporary.isValid())
        return fail(error, temporary.errorString());
    const QByteArray owner = processRecord(QCoreApplication::applicationPid());
    if (!owner.isEmpty()
        && !writeWholeFile(temporary.path() + QLatin1Char('/') + QLatin1String(ownerFile), owner, error))
        return false;
    const QString folder = path();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("could not create %1").arg(native(folder)));
    // The copies keep the resources' permissions: read-only templates.
    const QStringList templates = templateFiles();
    if (templates.isEmpty())
        return fail(error, QStringLiteral("the program holds no firmware templates"));
    for (const QString &file : templates) {
        QFile resource(templateFolder + file);
        const QString target = folder + QLatin1Char('/') + file;
        if (!resource.copy(target))
            return fail(error, QStringLiteral("could not copy %1 to %2: %3")
                                   .arg(file, native(target), resource.errorString()));
    }
    return true;
}

bool SketchFolder::ready(QString *error) const
{
    return prepared || fail(error, notReady);
}

QString SketchFolder::path() const
{
    return temporary.isValid() ? temporary.path() + QLatin1Char('/') + QLatin1String(name) : QString();
}

bool SketchFolder::writeSketch(const QByteArray &sketch, QString *error)
{
    // The IDE would compile the sketch without its runtime or drivers.
    if (!ready(error))
        return false;
    return writeWholeFile(path() + QLatin1Char('/') + sketchFile(), sketch, error);
}

bool SketchFolder::files(const QByteArray &sketch, QMap<QString, QByteArray> *files, QString *error)
{
    files->clear();
    for (const QString &file : templateFiles()) {
        QFile resource(templateFolder + file);
        if (!resource.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("could not read the template %1: %2")
                                   .arg(file, resource.errorString()));
        files->insert(file, resource.readAll());
    }
    files->insert(sketchFile(), sketch);
    return true;
}

QStringList SketchFolder::differingFiles(const QMap<QString, QByteArray> &files, const QString &directory)
{
    const QString target = directory + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
    QStringList differing;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // A file that is missing or unreadable holds nothing a copy replaces.
        QFile existing(target + it.key());
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() != it.value())
            differing.append(it.key());
    }
    return differing;
}

// A new folder is written as a hidden sibling and renamed into place when
// complete; in an earlier copy each file that changes is replaced whole, and
// the user's other files there stay.
bool SketchFolder::copyTo(const QMap<QString, QByteArray> &files, const QString &directory, QString *error)
{
    if (!QFileInfo(directory).isDir())
        return fail(error, QStringLiteral("no such folder"));
    const QString target = directory + QLatin1Char('/') + QLatin1String(name);
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir())
        return fail(error, QStringLiteral("%1 is not a folder").arg(native(target)));
    QTemporaryDir staging(directory + QStringLiteral("/.") + QLatin1String(name) + QStringLiteral("-XXXXXX"));
    if (!existing.exists() && !staging.isValid())
        return fail(error, staging.errorString());
    const QString folder = existing.exists() ? target : staging.path();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == it.value() && userWritable(path))
            continue;
        current.close();
        // The copy is for the user's own editing: writable, also where the
        // template is read-only.
        if (!writeWholeFile(path, it.value(), error))
            return false;
        if (!QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser))
            return fail(error, QStringLiteral("could not make %1 writable").arg(native(path)));
    }
    if (existing.exists())
        return true;
    // QTemporaryDir makes its directory private; the sketch folder is not.
    if (!QFile::setPermissions(staging.path(), QFile::permissions(staging.path()) | QFileDevice::ReadGroup
                                                   | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                   | QFileDevice::ExeOther))
        return fail(error, QStringLiteral("could not open %1 to others").arg(native(staging.path())));
    if (!QDir().rename(staging.path(), target))
        return fail(error, QStringLiteral("could not rename %1").arg(native(staging.path())));
    staging.setAutoRemove(false);
    return true;
}
