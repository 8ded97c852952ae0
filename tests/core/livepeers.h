#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <memory>

// The generated receivers in the real music programs: sclang and pd started
// as child processes whose output lines a test reads. Each program posts a
// line that starts with livepeers::readyMarker once the receiver listens, and
// ends itself after two minutes in case the test dies without killing it.
namespace livepeers {

extern const char readyMarker[];

// A running receiver program and its output lines. It is killed when the
// Peer is destroyed.
class Peer
{
public:
    Peer(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Waits (generously: the machine may be loaded) for the ready line.
    bool waitForReady();

    // Waits until `count` lines match `pattern` after the ready line, then
    // briefly for strays, and returns the matching lines.
    QStringList linesAfterReady(const QRegularExpression &pattern, int count);

    // Waits at most `milliseconds` until `done` holds for the lines after
    // the ready line; false when the time ran out or the program ended.
    bool waitUntil(const std::function<bool(const QStringList &)> &done, int milliseconds);

    // The lines after the ready line so far.
    QStringList linesAfterReady() const;
    QString output() const { return lines.join('\n'); }

private:
    bool waitFor(const std::function<bool()> &condition, int milliseconds);
    void read();
    QStringList matching(const QRegularExpression &pattern) const;

    QProcess process;
    QStringList lines;
    int readyLine = -1;
};

// sclang running `code` followed by the ready line; its configuration goes
// below `home`. Null when sclang is not installed.
std::unique_ptr<Peer> startSclang(const QString &home, const QString &code);

// A copy of a Pd patch with a [print N<object>] on every number box
// ("#X floatatom" record; <object> is its object number), the ready line and
// the quit. The number boxes' object numbers go to `numberBoxes`, in order.
QString pdWithPrints(const QString &patch, QList<int> *numberBoxes);

// pd without GUI, audio or MIDI running the patch file `patchPath` (which
// should come from pdWithPrints). Null when pd is not installed.
std::unique_ptr<Peer> startPd(const QString &home, const QString &patchPath);

} // namespace livepeers
