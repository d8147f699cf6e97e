#include "Dsp/Effects/Reverb/ChirpDelayLine.h"
#include "Dsp/Effects/Reverb/ReverbBlocks.h"

#include <algorithm>
#include <cmath>

ChirpDelayLine::ChirpDelayLine()
{
    rings.assign ((size_t) ringSize * 2, 0.0);
    ChirpDelayLine::initialise();
}

void ChirpDelayLine::setCapacity (int samples)
{
    ringSize = ringSizeFor (samples);
    rings.assign ((size_t) ringSize * 2, 0.0);
    w = 0;
}

void ChirpDelayLine::setLength (int length, float K)
{
    L = std::clamp (length, 1, ringSize - 2);
    echo = nearestPrime ((int) std::nearbyint ((float) L / 5.0f), true);
    ripple = nearestPrime ((int) std::nearbyint (2.0f * K * rippleFactor), true);
    main = nearestPrime (L - ripple - echo, true);
}

int ChirpDelayLine::runLimit() const noexcept
{
    // The taps read `main` steps back; the read at least L - modDepth (the
    // noise only lengthens the delay, an LFO stays within -1..1), less a
    // sample for the interpolation and one for rounding.
    const int shortestRead = (int) std::floor ((float) L - std::abs (modDepth)) - 2;
    return std::max (1, std::min (main, shortestRead));
}

void ChirpDelayLine::clearState()
{
    std::fill (rings.begin(), rings.end(), 0.0);
    w = 0;
    s = 0.0;
    noiseIndex = noiseStart;
}

void ChirpDelayLine::initialise()
{
    rippleFactor = 0.5f;
    echoGain = 0.1;
    rippleGain = 0.1;
    noiseDepth = 4.0f;
    modDepth = 0.0f;
}
