#include "valuehistory.h"

#include <algorithm>
#include <cmath>

ValueHistory::ValueHistory(int channels, std::size_t capacity)
    : channelCount(std::max(channels, 1)), times(std::max<std::size_t>(capacity, 1)),
      values(times.size() * static_cast<std::size_t>(channelCount))
{
}

std::size_t ValueHistory::index(std::size_t age) const
{
    // age 0 is the newest sample
    return (head + times.size() - 1 - age) % times.size();
}

void ValueHistory::append(double time, const float *newValues, int n)
{
    if (count > 0)
        time = std::max(time, times[index(0)]);
    float *row = &values[head * static_cast<std::size_t>(channelCount)];
    const float *previous = count > 0 ? &values[index(0) * static_cast<std::size_t>(channelCount)] : nullptr;
    for (int c = 0; c < channelCount; ++c)
        row[c] = c < n ? newValues[c] : previous ? previous[c] : 0.0f;
    times[head] = time;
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
    return values[index(0) * static_cast<std::size_t>(channelCount) + static_cast<std::size_t>(channel)];
}

std::vector<ValueHistory::Column> ValueHistory::columns(int channel, double start, double end, int width) const
{
    std::vector<Column> result(static_cast<std::size_t>(std::max(width, 0)));
    if (width <= 0 || !(end > start) || channel < 0 || channel >= channelCount)
        return result;
    const double perColumn = (end - start) / width;
    // Newest to oldest, so the walk stops at the first sample before start.
    for (std::size_t age = 0; age < count; ++age) {
        const std::size_t i = index(age);
        const double t = times[i];
        if (t < start)
            break;
        if (t >= end)
            continue;
        const float v = values[i * static_cast<std::size_t>(channelCount) + static_cast<std::size_t>(channel)];
        if (!std::isfinite(v))
            continue;
        const auto x = std::min(static_cast<std::size_t>((t - start) / perColumn), result.size() - 1);
        Column &column = result[x];
        if (column.empty) {
            column = {false, v, v};
        } else {
            column.low = std::min(column.low, v);
            column.high = std::max(column.high, v);
        }
    }
    return result;
}
