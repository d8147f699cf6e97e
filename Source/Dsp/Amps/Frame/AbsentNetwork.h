#pragma once

// A place in a chain where one model has a network and another has none: it
// passes the lanes as they are and has no lifecycle, so a chain lists it with
// its stages like any other member.

#include "Dsp/Blocks/Lanes.h"

struct AbsentNetwork
{
    template <int N>
    void process (Lanes<N>) noexcept
    {
    }
};
