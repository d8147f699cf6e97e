#pragma once

// The per-sample calls of a modulated delay line, around its lane form
//   template <int N> void process (Lanes<N> x, Lanes<N> taps, const float* lfo, extra...)
// (the read goes into x and into the taps): one channel, or a left/right
// pair with an LFO value each; the extra arguments (a noise value) are the
// pair's both. A line derives from TapLineCalls<itself> and brings the calls
// in beside its lane form (using TapLineCalls<Line>::process).

#include "Dsp/Blocks/Lanes.h"

template <class Line>
struct TapLineCalls
{
    template <class... Extra>
    void process (double* x, double* tap, float lfo, Extra... extra) noexcept
    {
        line().template process<1> (Lanes<1>::of (*x), Lanes<1>::of (*tap), &lfo, extra...);
    }

    template <class... Extra>
    void processStereo (double* left, double* right, double* tapLeft, double* tapRight, float lfoLeft, float lfoRight,
                        Extra... extra) noexcept
    {
        const float lfo[2] = { lfoLeft, lfoRight };
        line().template process<2> (Lanes<2>::of (*left, *right), Lanes<2>::of (*tapLeft, *tapRight), lfo, extra...);
    }

private:
    Line& line() noexcept { return static_cast<Line&> (*this); }
};
