#include "statusreader.h"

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

// A count or process ID. A number no bridge writes (negative, beyond 2^63,
// not a number) reads as 0: converting it would be undefined.
qint64 wholeNumber(const QJsonValue &value)
{
    const double d = value.toDouble();
    return d >= 0 && d < 9.2e18 ? qint64(d) : 0;
}

} // namespace

void StatusReader::feed(const QByteArray &bytes)
{
    partial += bytes;
    int start = 0;
    for (int end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
        readLine(partial.mid(start, end - start));
        start = end + 1;
    }
    partial.remove(0, start);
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
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QString event = object.value("event").toString();
    if (event == "waiting") {
        emit waiting(object.value("board").toString(), wholeNumber(object.value("pid")));
    } else if (event == "board") {
        emit boardOpened(object.value("path").toString());
    } else if (event == "lost") {
        emit boardLost(object.value("path").toString());
    } else if (event == "sensor") {
        emit sensor(object.value("id").toInt(), object.value("name").toString(), object.value("channels").toInt());
    } else if (event == "counts") {
        emit counts(wholeNumber(object.value("reports")), wholeNumber(object.value("messages")),
                    wholeNumber(object.value("sendErrors")));
        QVector<qint64> perSensor;
        for (const QJsonValue &value : object.value("sensors").toArray())
            perSensor.append(wholeNumber(value));
        if (!perSensor.isEmpty())
            emit sensorCounts(perSensor);
    } else if (event == "values") {
        for (const QJsonValue &entry : object.value("sensors").toArray()) {
            const QJsonObject sensor = entry.toObject();
            emit values(sensor.value("id").toInt(), floats(sensor.value("values").toArray()),
                        floats(sensor.value("raw").toArray()));
        }
    } else if (event == "error") {
        emit error(object.value("message").toString());
    } else if (event == "midi") {
        emit midi(object.value("available").toBool(), object.value("message").toString());
    } else if (event == "recording") {
        emit recording(object.value("file").toString(), object.value("seconds").toDouble(),
                       qint64(object.value("bytes").toDouble()), object.value("stopped").toString());
    } else if (event == "replay" && object.contains("ended")) {
        emit replayEnded(object.value("file").toString(), object.value("ended").toString(),
                         object.value("fault").toBool());
    } else if (event == "replay") {
        emit replayStarted(object.value("file").toString(), object.value("header").toObject());
    }
}
