/*
 * Keeps the newest samples of several channels in a ring of fixed capacity and turns them into
 * plot data. append() writes one row at head, which then moves on, and count tells how many rows
 * are valid; the readers find their rows from these two through index(). Times do not step back
 * from one row to the next, so columns() can look for the start of a span from the newest row and
 * stop at its end.
 */
#include "valuehistory.h"

#include <algorithm>
#include <cmath>

// At least one row and one channel, so the modulo by times.size() never divides by zero. The sizes
// build on each other: the class must declare channelCount, times and latest in this order, before
// lows and highs.
ValueHistory::ValueHistory(int channels, std::size_t capacity)
    : channelCount(std::max(channels, 1)), times(std::max<std::size_t>(capacity, 1)),
      latest(times.size() * static_cast<std::size_t>(channelCount)), lows(latest.size()), highs(latest.size())
{
}

// Adding the capacity first keeps the unsigned difference from wrapping: with capacity 4 and head
// 1, age 0 is row 0 and age 1 is row 3. Needs age below the capacity.
std::size_t ValueHistory::index(std::size_t age) const
{
    // age 0 is the newest sample
    return (head + times.size() - 1 - age) % times.size();
}

std::size_t ValueHistory::at(std::size_t row, int channel) const
{
    return row * static_cast<std::size_t>(channelCount) + static_cast<std::size_t>(channel);
}

void ValueHistory::append(double time, const float *newValues, int n, const float *low, const float *high)
{
    // A time earlier than the newest is raised to it, which keeps the rows in order.
    if (count > 0)
        time = std::max(time, times[index(0)]);
    const std::size_t previous = count > 0 ? index(0) : head;
    for (int c = 0; c < channelCount; ++c) {
        const std::size_t i = at(head, c);
        // A channel the caller did not supply repeats its previous value, or 0 in the first row.
        if (c >= n) {
            const float value = count > 0 ? latest[at(previous, c)] : 0.0f;
            latest[i] = lows[i] = highs[i] = value;
            continue;
        }
        const float value = newValues[c];
        latest[i] = value;
        // fmin and fmax pass over a NaN: a missing extreme leaves the value.
        lows[i] = low && std::isfinite(low[c]) ? std::fmin(low[c], value) : value;
        highs[i] = high && std::isfinite(high[c]) ? std::fmax(high[c], value) : value;
    }
    times[head] = time;
    // Moved only after the row is filled; in a full ring the next row to write is the oldest.
    head = (head + 1) % times.size();
    count = std::min(count + 1, times.size());
}

void ValueHistory::clear()
{
    head = 0;
    count = 0;
}

double ValueHistory::lastTime() const
{
    return count > 0 ? times[index(0)] : 0.0;
}

float ValueHistory::last(int channel) const
{
    if (count == 0 || channel < 0 || channel >= channelCount)
        return 0.0f;
    return latest[at(index(0), channel)];
}

std::vector<ValueHistory::Column> ValueHistory::columns(int channel, double start, double end, int width) const
{
    std::vector<Column> result(static_cast<std::size_t>(std::max(width, 0)));
    if (width <= 0 || !(end > start) || channel < 0 || channel >= channelCount || count == 0)
        return result;
    const double perColumn = (end - start) / width;
    const double columnsPerSecond = width / (end - start);
    // Times outside the span land in the edge columns: for 10 to 20 s in 100 columns, 12.35 gives
    // 23 and 20 gives 99.
    const auto columnOf = [&](double t) {
        const double x = (t - start) * columnsPerSecond;
        return x <= 0 ? 0 : x >= width - 1 ? width - 1 : static_cast<int>(x);
    };
    const auto add = [&](int x, float v) {
        Column &column = result[static_cast<std::size_t>(x)];
        if (column.empty) {
            column = {false, v, v};
        } else {
            column.low = std::min(column.low, v);
            column.high = std::max(column.high, v);
        }
    };

    // From the last sample before the span, whose line enters it, to the
    // first after it, whose line leaves it. Rows are walked by stepping,
    // which this, drawn for every channel of every plot in every frame,
    // wants more than index()'s division.
    const std::size_t capacity = times.size();
    std::size_t row = index(0);
    std::size_t samples = 1;
    // With times 1, 2, 3, 4 and start 2.5 this stops at 2 with samples 3.
    while (samples < count && times[row] >= start) {
        row = row == 0 ? capacity - 1 : row - 1;
        ++samples;
    }
    bool hasPrevious = false;
    double previousTime = 0;
    float previousValue = 0;
    for (; samples > 0; --samples, row = row + 1 == capacity ? 0 : row + 1) {
        const double t = times[row];
        const float v = latest[at(row, channel)];
        // The previous finite sample stays, so the line bridges the gap.
        if (!std::isfinite(v))
            continue;
        if (hasPrevious) {
            const double from = std::max(previousTime, start);
            const double to = std::min(t, end);
            if (from <= to) {
                // The line's value at its ends within each column, so
                // neighbouring columns meet.
                const double slope = t > previousTime ? (double(v) - previousValue) / (t - previousTime) : 0.0;
                const auto lineAt = [&](double when) { return float(previousValue + slope * (when - previousTime)); };
                for (int x = columnOf(from), last = columnOf(to); x <= last; ++x) {
                    add(x, lineAt(std::max(from, start + x * perColumn)));
                    add(x, lineAt(std::min(to, start + (x + 1) * perColumn)));
                }
            }
        }
        // Tested after the line is drawn, so the segment leaving the span is kept.
        if (t >= end)
            break;
        if (t >= start) {
            const int x = columnOf(t);
            add(x, v);
            add(x, lows[at(row, channel)]);
            add(x, highs[at(row, channel)]);
        }
        hasPrevious = true;
        previousTime = t;
        previousValue = v;
    }
    return result;
}

std::vector<std::pair<float, float>> ValueHistory::track(int xChannel, int yChannel, double start) const
{
    std::vector<std::pair<float, float>> points;
    if (xChannel < 0 || xChannel >= channelCount || yChannel < 0 || yChannel >= channelCount)
        return points;
    // Oldest first; the test before the decrement ends the unsigned count at 0.
    for (std::size_t age = count; age-- > 0;) {
        const std::size_t row = index(age);
        const float x = latest[at(row, xChannel)];
        const float y = latest[at(row, yChannel)];
        if (times[row] >= start && std::isfinite(x) && std::isfinite(y))
            points.emplace_back(x, y);
    }
    return points;
}
