#pragma once

#include "statusvalues.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads the bridge's status stream, whose events and keys the board
// library's statusevents.h names. Bytes arrive in whatever pieces the pipe
// delivers; only whole lines are read. Lines that are not JSON objects,
// unknown events and unknown keys are skipped, so that a newer bridge still
// works with this window.
class StatusReader : public QObject
{
    Q_OBJECT

public:
    explicit StatusReader(QObject *parent = nullptr);

    void feed(const QByteArray &bytes);
    // Forgets a partial line, e.g. when the bridge is started anew.
    void reset();

signals:
    // Any line at all: the bridge is alive.
    void lineRead();
    void waiting(const QString &board, qint64 pid);
    void boardOpened(const QString &path);
    void boardLost(const QString &path);
    // Several boards: a board took a name, or is gone for good.
    void boardNamed(const QString &path, const QString &name);
    void boardRemoved(const QString &path, const QString &name);
    // About the board named as its lines name it (empty: unnamed), so that a
    // reader of one board never takes another's values for its own.
    void sensor(const QString &board, int id, const QString &name, int channels);
    void counts(qint64 reports, qint64 messages, qint64 sendErrors);
    // With the counts: each sensor's messages since the start (sensor 1 first).
    void sensorCounts(const QVector<qint64> &messages);
    // The same for one board, named as its lines name it (empty: unnamed).
    void boardSensorCounts(const QString &board, const QVector<qint64> &messages);
    // values as sent with their extremes since the last line; raw: the same
    // before conditioning, empty when the bridge conditions nothing.
    void values(const QString &board, int id, const StatusValues &values, const StatusValues &raw);
    void error(const QString &message);
    // With --midi: whether the virtual MIDI port could be opened, and if not why.
    void midi(bool available, const QString &message);
    // With --record, about once a second: the time recorded and the file's
    // size; stopped says why when a failing write ended the recording.
    void recording(const QString &file, double seconds, qint64 bytes, const QString &stopped);
    // With --replay, once at start: the recording's header (with the set-up
    // it was made with, when it has one).
    void replayStarted(const QString &file, const QJsonObject &header);
    // The recording's end was reached (the first time, when looping); fault
    // when it was cut off or damaged there.
    void replayEnded(const QString &file, const QString &message, bool fault);

private:
    void readLine(const QByteArray &line);

    QByteArray partial;
};
