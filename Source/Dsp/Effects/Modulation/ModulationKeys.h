#pragma once

// The index constants of the keys every modulation engine's rows hold, found
// by key in Engine::rows once for all the engines: an engine derives from
// ModulationKeys<itself> and lists only the keys of its own (Mix, Feedback,
// Shape, ...). Stored lists and panels read them as Engine::rate and so on.

#include "Dsp/Base/ParameterRow.h"

template <class Engine>
struct ModulationKeys
{
    static constexpr int onBypass = ParameterRows::at (Engine::rows, "OnBypass");
    static constexpr int rate = ParameterRows::at (Engine::rows, "Rate");
    static constexpr int rateSync = ParameterRows::at (Engine::rows, "RateSync");
    static constexpr int depth = ParameterRows::at (Engine::rows, "Depth");
    static constexpr int level = ParameterRows::at (Engine::rows, "Level");
    static constexpr int stereoOnParameter = ParameterRows::at (Engine::rows, "StereoOn");
    static constexpr int syncOn = ParameterRows::at (Engine::rows, "SyncOn");
};
