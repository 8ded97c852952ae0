/*
 * Smooths one signal, a value per call. Each call first smooths the speed, derives the cut-off
 * from it and then smooths the value, so both results carry over to the next call.
 */
#include "conditionfilter.h"

#include <cmath>

namespace {

double smoothingFactor(double periodSeconds, double cutoffHz)
{
    const double tau = 1.0 / (2.0 * M_PI * cutoffHz);
    // At a period of 0.01 s and 1 Hz, tau is about 0.159 s and the factor about 0.06.
    return 1.0 / (1.0 + tau / periodSeconds);
}

} // namespace

OneEuroFilter::OneEuroFilter(Parameters parameters)
    : parameters(parameters)
{
}

double OneEuroFilter::filter(double value, double periodSeconds)
{
    // A state that overflowed would hold every later value: start afresh.
    if (!primed || !std::isfinite(previous) || !std::isfinite(speed)) {
        primed = true;
        previous = value;
        speed = 0.0;
        return value;
    }
    const double rawSpeed = (value - previous) / periodSeconds;
    const double speedAlpha = smoothingFactor(periodSeconds, parameters.derivativeCutoff);
    speed = speedAlpha * rawSpeed + (1.0 - speedAlpha) * speed;
    const double cutoff = parameters.minCutoff + parameters.beta * std::fabs(speed);
    const double alpha = smoothingFactor(periodSeconds, cutoff);
    previous = alpha * value + (1.0 - alpha) * previous;
    return previous;
}
