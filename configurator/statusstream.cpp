/*
 * Cuts the bridge's output into lines and reports the events in them as signals, with fields read
 * by literal key names. feed() keeps an unfinished line in partial until its newline comes, and
 * readLine() emits while feed() is still looping. reset() drops that rest, so that a new bridge's
 * first line is not glued to it.
 */
#include "statusstream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

} // namespace

void StatusStream::feed(const QByteArray &bytes)
{
    partial += bytes;
    int start = 0;
    for (int end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
        readLine(partial.mid(start, end - start));
        start = end + 1;
    }
    // start is now just past the last newline, or 0 when none came. After "ab\ncd" it is 3, and cd
    // stays for the next call.
    partial.remove(0, start);
    if (partial.size() > longestLine)
        partial.clear();
}

void StatusStream::reset()
{
    partial.clear();
}

void StatusStream::readLine(const QByteArray &line)
{
    if (line.isEmpty())
        return;
    emit lineRead();
    // Text that is no JSON object gives an empty one here, so event is empty and nothing but
    // lineRead() is emitted.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString event = object.value("event").toString();
    if (event == "started") {
        QStringList destinations;
        for (const QJsonValue &value : object.value("destinations").toArray())
            destinations.append(value.toString());
        emit started(destinations, object.value("simulated").toBool());
    } else if (event == "waiting") {
        emit waiting(object.value("board").toString(), qint64(object.value("pid").toDouble()));
    } else if (event == "board") {
        emit boardOpened(object.value("path").toString());
    } else if (event == "lost") {
        emit boardLost(object.value("path").toString());
    } else if (event == "sensor") {
        emit sensor(object.value("id").toInt(), object.value("name").toString(), object.value("channels").toInt());
    } else if (event == "counts") {
        emit counts(qint64(object.value("reports").toDouble()), qint64(object.value("messages").toDouble()),
                    qint64(object.value("sendErrors").toDouble()));
        QVector<qint64> perSensor;
        for (const QJsonValue &value : object.value("sensors").toArray())
            perSensor.append(qint64(value.toDouble()));
        // A counts line without a sensors list gives the totals only.
        if (!perSensor.isEmpty())
            emit sensorCounts(perSensor);
    } else if (event == "values") {
        for (const QJsonValue &entry : object.value("sensors").toArray()) {
            const QJsonObject sensor = entry.toObject();
            // A missing raw key arrives as an empty list, and a channel that is no number as 0.
            emit values(sensor.value("id").toInt(), floats(sensor.value("values").toArray()),
                        floats(sensor.value("raw").toArray()));
        }
    } else if (event == "error") {
        emit error(object.value("message").toString());
    } else if (event == "midi") {
        emit midi(object.value("available").toBool(), object.value("message").toString());
    }
}
