#pragma once

#include <QByteArray>
#include <QFile>

// Peak resident memory of this process in kB, as the benchmarks report it;
// 0 where /proc does not tell.
inline qint64 peakKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}
