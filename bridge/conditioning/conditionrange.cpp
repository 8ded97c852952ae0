/*
 * Reduces two ranges to one scale and offset, so that mapping needs no division.
 */
#include "conditionrange.h"

#include <algorithm>

RangeMapping::RangeMapping(ConditionRange input, ConditionRange output, bool clamp, bool invert)
    : inLow(std::min(input.low, input.high)), inHigh(std::max(input.low, input.high)), clamp(clamp)
{
    if (invert)
        std::swap(output.low, output.high);
    // An empty input range has no slope: every value maps to output.low.
    const double span = input.high - input.low;
    scale = span != 0.0 ? (output.high - output.low) / span : 0.0;
    // Input 10 to 20 onto 0 to 1 gives scale 0.1 and offset -1: 15 maps to 0.5.
    offset = output.low - input.low * scale;
}

double RangeMapping::map(double value) const
{
    if (clamp)
        value = std::clamp(value, inLow, inHigh);
    return value * scale + offset;
}
