/*
 * Turns the bridge's output, arriving in arbitrary pieces, into signals for the events it knows.
 * feed() collects bytes in partial and passes each whole line to readLine(), which parses it as a
 * JSON object and picks a branch by its event name. Signals are emitted from within feed(), in the
 * order of the lines. What is left after the last newline waits in partial for the next call, so
 * reset() is needed between two bridges, or the end of one would be joined to the start of the
 * other.
 */
#include "statusreader.h"

#include "statusevents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace status = zintoboard::status;

namespace {

// A line longer than this is no status line; dropping it keeps a bridge
// that prints something else from growing the buffer without end.
const int longestLine = 1 << 20;

QVector<float> floats(const QJsonArray &array)
{
    QVector<float> result;
    result.reserve(array.size());
    for (const QJsonValue &value : array)
        result.append(float(value.toDouble()));
    return result;
}

// The latest values under one key and their extremes under two others; an
// extreme that is absent (the bridge leaves out those equal to the latest)
// or does not fit the values is taken as the latest.
StatusValues span(const QJsonObject &sensor, const char *latestKey, const char *lowKey, const char *highKey)
{
    StatusValues result(floats(sensor.value(QLatin1String(latestKey)).toArray()));
    // A missing key reads as an empty list, whose size does not match that of real values, so into
    // keeps what the constructor gave it. With latest 1, 2, 3 and a low list of 0, 1, the low list
    // is dropped whole, not used for the first two channels.
    const auto extreme = [&](const char *key, QVector<float> &into) {
        const QVector<float> read = floats(sensor.value(QLatin1String(key)).toArray());
        if (read.size() == result.latest.size())
            into = read;
    };
    extreme(lowKey, result.low);
    extreme(highKey, result.high);
    return result;
}

// A count or process ID. A number no bridge writes (negative, beyond 2^63,
// not a number) reads as 0: converting it would be undefined.
qint64 wholeNumber(const QJsonValue &value)
{
    // 2^63 is about 9.22e18, so the limit lies just below it. NaN fails the first comparison; a
    // missing value gives 0, and 2.7 is cut to 2.
    const double d = value.toDouble();
    return d >= 0 && d < 9.2e18 ? qint64(d) : 0;
}

} // namespace

StatusReader::StatusReader(QObject *parent) : QObject(parent)
{
    // By name, for queued connections and signal spies.
    qRegisterMetaType<StatusValues>();
}

void StatusReader::feed(const QByteArray &bytes)
{
    // Fed "ab\ncd" and then "e\n", the first call reads ab and keeps cd, the second reads cde.
    partial += bytes;
    int start = 0;
    for (int end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
        readLine(partial.mid(start, end - start));
        start = end + 1;
    }
    partial.remove(0, start);
    // Checked after the whole lines are gone, so a large piece made of many lines is not dropped;
    // only an unfinished line of more than 1048576 bytes is.
    if (partial.size() > longestLine)
        partial.clear();
}

void StatusReader::reset()
{
    partial.clear();
}

void StatusReader::readLine(const QByteArray &line)
{
    if (line.isEmpty())
        return;
    emit lineRead();
    // A line that does not parse gives an empty object, whose event name is empty and matches no
    // branch; lineRead() has been emitted for it all the same.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const auto field = [&object](const char *key) { return object.value(QLatin1String(key)); };
    const QString event = field(status::eventKey).toString();
    if (event == status::waiting::event) {
        emit waiting(field(status::waiting::board).toString(), wholeNumber(field(status::waiting::pid)));
    } else if (event == status::board::event && field(status::board::change) == status::board::named) {
        emit boardNamed(field(status::board::path).toString(), field(status::board::name).toString());
    } else if (event == status::board::event && field(status::board::change) == status::board::removed) {
        emit boardRemoved(field(status::board::path).toString(), field(status::board::name).toString());
    } else if (event == status::board::event && field(status::board::change).isUndefined()) {
        // Board events differ by their change field: without one the board was opened. A change of
        // another kind matches none of the three branches and is skipped, not mistaken for an
        // opening.
        emit boardOpened(field(status::board::path).toString());
    } else if (event == status::lost::event) {
        emit boardLost(field(status::lost::path).toString());
    } else if (event == status::sensor::event) {
        emit sensor(field(status::sensor::board).toString(), field(status::sensor::id).toInt(),
                    field(status::sensor::name).toString(), field(status::sensor::channels).toInt());
    } else if (event == status::counts::event) {
        emit counts(wholeNumber(field(status::counts::reports)), wholeNumber(field(status::counts::messages)),
                    wholeNumber(field(status::counts::sendErrors)));
        QVector<qint64> perSensor;
        // A bad entry counts as 0 instead of being left out, so that the position still gives the
        // sensor: the third entry is sensor 3.
        for (const QJsonValue &value : field(status::counts::sensors).toArray())
            perSensor.append(wholeNumber(value));
        if (!perSensor.isEmpty())
            emit sensorCounts(perSensor);
        for (const QJsonValue &entry : field(status::counts::boards).toArray()) {
            const QJsonObject board = entry.toObject();
            QVector<qint64> ofBoard;
            for (const QJsonValue &value : board.value(QLatin1String(status::counts::sensors)).toArray())
                ofBoard.append(wholeNumber(value));
            if (!ofBoard.isEmpty())
                emit boardSensorCounts(board.value(QLatin1String(status::counts::name)).toString(), ofBoard);
        }
    } else if (event == status::values::event) {
        for (const QJsonValue &entry : field(status::values::sensors).toArray()) {
            const QJsonObject sensor = entry.toObject();
            const int id = sensor.value(QLatin1String(status::values::id)).toInt();
            const StatusValues sent = span(sensor, status::values::values, status::values::low, status::values::high);
            const StatusValues raw = span(sensor, status::values::raw, status::values::rawLow, status::values::rawHigh);
            emit values(sensor.value(QLatin1String(status::values::board)).toString(), id, sent, raw);
        }
    } else if (event == status::error::event) {
        emit error(field(status::error::message).toString());
    } else if (event == status::midi::event) {
        emit midi(field(status::midi::available).toBool(), field(status::midi::message).toString());
    } else if (event == status::recording::event) {
        emit recording(field(status::recording::file).toString(), field(status::recording::seconds).toDouble(),
                       qint64(field(status::recording::bytes).toDouble()),
                       field(status::recording::stopped).toString());
    } else if (event == status::replay::event && object.contains(QLatin1String(status::replay::ended))) {
        // This branch must stand before the plain replay one, which takes any replay line that
        // reaches it as the start.
        emit replayEnded(field(status::replay::file).toString(), field(status::replay::ended).toString(),
                         field(status::replay::fault).toBool());
    } else if (event == status::replay::event) {
        emit replayStarted(field(status::replay::file).toString(), field(status::replay::header).toObject());
    }
}
