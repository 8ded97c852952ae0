#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The last few seconds of one connector's values, for a scrolling plot. A
// ring of fixed capacity: appending never allocates once it is full, and
// memory stays the same however long the window runs. Times are seconds on
// any clock that only moves forward (the window uses its own elapsed timer).
//
// A sample holds each channel's latest value and, beside it, the least and
// greatest value since the sample before: the bridge passes on at most 30
// samples a second, and a hit of a few milliseconds between two of them
// lives only in those extremes.
//
// Drawing thousands of samples per frame for sixteen connectors would cost
// more than the values are worth, so columns() reduces a time span to one
// (min, max) pair per pixel column, which a plot draws as a vertical run: the
// line between samples passes through the columns between them, and a
// sample's extremes widen its own column, so a spike shorter than a column
// still shows as a line of full height.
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
    // previous sample's. low and high (null: none) are each channel's
    // extremes since the sample before; they are widened to the value, and
    // where missing or not finite the value stands for them. A time earlier
    // than the last one is taken as equal to it, so the history stays
    // ordered. Non-finite values are stored as they are and skipped by
    // columns() and track().
    void append(double time, const float *values, int n, const float *low = nullptr, const float *high = nullptr);
    void clear();

    // The newest sample's time; 0 without samples.
    double lastTime() const;
    // The newest value of a channel; 0 without samples.
    float last(int channel) const;

    // One column per pixel over [start, end), for one channel: the straight
    // line between consecutive samples where it passes, widened by each
    // sample's extremes in the sample's column. Columns before the oldest
    // sample and after the newest stay empty.
    std::vector<Column> columns(int channel, double start, double end, int width) const;

    // The latest values of two channels at each sample from start on, oldest
    // first, as (x, y) pairs: a path such as a position's track. Samples
    // where either is not finite are left out.
    std::vector<std::pair<float, float>> track(int xChannel, int yChannel, double start) const;

private:
    std::size_t index(std::size_t age) const;
    std::size_t at(std::size_t row, int channel) const;

    int channelCount;
    std::vector<double> times;
    // capacity rows of channelCount values each
    std::vector<float> latest;
    std::vector<float> lows;
    std::vector<float> highs;
    std::size_t head = 0; // where the next sample goes
    std::size_t count = 0;
};
