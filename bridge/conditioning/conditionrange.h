#pragma once

// A closed range of values; low may be above high (a falling scale).
struct ConditionRange
{
    double low = 0.0;
    double high = 1.0;

    bool operator==(const ConditionRange &other) const { return low == other.low && high == other.high; }
};

// Maps one channel's values linearly from an input range to an output range:
// input.low goes to output.low, input.high to output.high (to output.high and
// output.low when inverted). Values outside the input range are clamped to it
// first when clamp is set, else extrapolated.
class RangeMapping
{
public:
    RangeMapping() = default;
    RangeMapping(ConditionRange input, ConditionRange output, bool clamp, bool invert);

    double map(double value) const;

private:
    // value * scale + offset, prepared once: the mapping runs for every value.
    double scale = 1.0;
    double offset = 0.0;
    double inLow = 0.0;
    double inHigh = 1.0;
    bool clamp = false;
};
