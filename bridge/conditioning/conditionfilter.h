#pragma once

// The 1-euro filter: a first-order low-pass whose cut-off frequency rises
// with the signal's speed, so that a slow or still input is smoothed hard
// (little jitter) and a fast one follows with little lag.
//   cut-off  fc  = minCutoff + beta * |dx̂|
//   smoothing α  = 1 / (1 + τ / Te),  τ = 1 / (2π fc),  Te the sample period
//   x̂ = α x + (1 − α) x̂'           (x̂' the previous output)
// where dx̂ is the speed (x − x̂') / Te, low-passed with α at derivativeCutoff.
// The first value passes unchanged.
class OneEuroFilter
{
public:
    struct Parameters
    {
        double minCutoff = 1.0;        // Hz, the cut-off at rest
        double beta = 0.0;             // how fast the cut-off rises with speed, per unit/s
        double derivativeCutoff = 1.0; // Hz, for the speed
    };

    OneEuroFilter() = default;
    explicit OneEuroFilter(Parameters parameters);

    // periodSeconds: the time since the previous value (> 0).
    double filter(double value, double periodSeconds);
    void reset() { primed = false; }

private:
    Parameters parameters;
    bool primed = false;
    double previous = 0.0;
    double speed = 0.0;
};
