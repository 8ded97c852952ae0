#pragma once

#include <cstddef>
#include <vector>

// The last few seconds of one connector's values, for a scrolling plot. A
// ring of fixed capacity: appending never allocates once it is full, and
// memory stays the same however long the window runs. Times are seconds on
// any clock that only moves forward (the window uses its own elapsed timer).
//
// Drawing thousands of samples per frame for sixteen connectors would cost
// more than the values are worth, so columns() reduces a time span to one
// (min, max) pair per pixel column: a spike shorter than a column still shows
// as a line of full height, which plain subsampling would drop.
class ValueHistory
{
public:
    struct Column
    {
        bool empty = true;
        float low = 0;
        float high = 0;
    };

    ValueHistory(int channels, std::size_t capacity);

    int channels() const { return channelCount; }
    std::size_t size() const { return count; }
    std::size_t capacity() const { return times.size(); }

    // Values beyond the channel count are ignored, missing ones taken as the
    // previous sample's. A time earlier than the last one is taken as equal
    // to it, so the history stays ordered. Non-finite values are stored as
    // they are and skipped by columns().
    void append(double time, const float *values, int n);
    void clear();

    // The newest sample's time; 0 without samples.
    double lastTime() const;
    // The newest value of a channel; 0 without samples.
    float last(int channel) const;

    // One column per pixel over [start, end), for one channel. Columns in
    // which no sample falls stay empty.
    std::vector<Column> columns(int channel, double start, double end, int width) const;

private:
    std::size_t index(std::size_t age) const;

    int channelCount;
    std::vector<double> times;
    std::vector<float> values; // capacity rows of channelCount values
    std::size_t head = 0;      // where the next sample goes
    std::size_t count = 0;
};
