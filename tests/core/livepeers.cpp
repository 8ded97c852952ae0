/*
 * Runs sclang or pd as a child process on a script or patch extended with a ready line, and
 * gathers its output by line. Output is taken in only during a wait: the public waits go through
 * waitFor(), which polls the process and calls read(), and between them `lines` stands still. The
 * index of the ready line separates start-up chatter from what a test matches, so waitForReady()
 * comes first.
 */
#include "livepeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace livepeers {

const char readyMarker[] = "READY";

namespace {

const int startTimeout = 60000;
const int valuesTimeout = 10000;
// Time for any stray output after the expected lines.
const int settleTime = 300;

} // namespace

Peer::Peer(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    // pd is started with -stderr, so its prints reach readLine() only because both channels are
    // merged.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

Peer::~Peer()
{
    process.kill();
    // Reaps the killed child, so that the QProcess is not destroyed while it still runs.
    process.waitForFinished();
}

bool Peer::waitForReady()
{
    return waitFor([this] { return readyLine >= 0; }, startTimeout);
}

QStringList Peer::linesAfterReady(const QRegularExpression &pattern, int count)
{
    // Both results are ignored: after a timeout or an early exit the list is simply shorter than
    // `count`, and the caller has to check its size. The second wait has a condition that cannot
    // hold, so it reads on for the whole settle time.
    waitFor([&] { return matching(pattern).size() >= count; }, valuesTimeout);
    waitFor([] { return false; }, settleTime);
    return matching(pattern);
}

bool Peer::waitUntil(const std::function<bool(const QStringList &)> &done, int milliseconds)
{
    return waitFor([&] { return done(linesAfterReady()); }, milliseconds);
}

QStringList Peer::linesAfterReady() const
{
    return readyLine < 0 ? QStringList() : lines.mid(readyLine + 1);
}

bool Peer::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the exit check, so lines read just before the program ended
    // still count. A program that failed to start gives false at once.
    while (!condition()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        // The short wait lets a silent program's deadline and exit be noticed too.
        process.waitForReadyRead(50);
        read();
    }
    return true;
}

void Peer::read()
{
    // An unfinished line stays in the process's buffer until its newline arrives. The index is
    // taken before the line is appended, so it is the ready line's own position.
    while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine()).chopped(1);
        if (readyLine < 0 && line.startsWith(readyMarker))
            readyLine = lines.size();
        lines << line;
    }
}

QStringList Peer::matching(const QRegularExpression &pattern) const
{
    return linesAfterReady().filter(pattern);
}

std::unique_ptr<Peer> startSclang(const QString &home, const QString &code)
{
    const QString sclang = QStandardPaths::findExecutable(QStringLiteral("sclang"));
    if (sclang.isEmpty())
        return nullptr;
    const QString script = QDir(home).filePath(QStringLiteral("receiver-harness.scd"));
    // A script that cannot be written shows in sclang's output.
    QFile file(script);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(code.toUtf8());
    // `code` must end so that another statement can follow it in the same file.
    file.write(QStringLiteral("\"%1\".postln;\nAppClock.sched(120, { 0.exit });\n").arg(readyMarker).toUtf8());
    file.close();

    // sclang writes its configuration under the home directory.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Chromium, inside Qt WebEngine, refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return std::make_unique<Peer>(sclang, QStringList{script}, environment);
}

// Appends to `numberBoxes` and then adds a print for each entry in it, so the list should arrive
// empty.
QString pdWithPrints(const QString &patch, QList<int> *numberBoxes)
{
    QString copy = patch;
    int objects = 0;
    for (const QString &record : patch.split('\n')) {
        if (!record.startsWith(QLatin1String("#X ")) || record.startsWith(QLatin1String("#X connect")))
            continue;
        if (record.startsWith(QLatin1String("#X floatatom")))
            *numberBoxes << objects;
        // Pd numbers objects by their order in the file, and connections refer to those numbers,
        // so each record other than a connection advances the count.
        ++objects;
    }
    // With 5 objects and number boxes 1 and 3, the prints become objects 5 and 6, the loadbang 7,
    // the ready print 8, the delay 9 and the quit message 10.
    for (int box : *numberBoxes) {
        copy += QStringLiteral("#X obj 400 20 print N%1;\n#X connect %1 0 %2 0;\n").arg(box).arg(objects);
        ++objects;
    }
    copy += QStringLiteral("#X obj 500 20 loadbang;\n#X obj 500 50 print %1;\n#X connect %2 0 %3 0;\n")
                .arg(readyMarker)
                .arg(objects)
                .arg(objects + 1);
    copy += QStringLiteral("#X obj 500 80 delay 120000;\n#X msg 500 110 \\; pd quit;\n"
                           "#X connect %1 0 %2 0;\n#X connect %2 0 %3 0;\n")
                .arg(objects)
                .arg(objects + 2)
                .arg(objects + 3);
    return copy;
}

std::unique_ptr<Peer> startPd(const QString &home, const QString &patchPath)
{
    const QString pd = QStandardPaths::findExecutable(QStringLiteral("pd"));
    if (pd.isEmpty())
        return nullptr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    return std::make_unique<Peer>(
        pd, QStringList{"-nogui", "-noprefs", "-noaudio", "-nomidi", "-stderr", "-open", patchPath}, environment);
}

} // namespace livepeers
