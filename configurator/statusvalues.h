#pragma once

#include <QMetaType>
#include <QVector>

// One sensor's values in one line of the bridge's status stream: each
// channel's latest value, and its least and greatest since the line before.
// Lines come at most 30 times a second, so a hit of a few milliseconds
// between two of them lives only in the extremes. Plain values stand for
// their own extremes.
struct StatusValues
{
    StatusValues() = default;
    // Implicit: a set of single values, such as a test or an older bridge gives.
    StatusValues(const QVector<float> &values) : latest(values), low(values), high(values) {}

    bool isEmpty() const { return latest.isEmpty(); }

    QVector<float> latest;
    QVector<float> low;
    QVector<float> high;
};

Q_DECLARE_METATYPE(StatusValues)
