#pragma once

// What the effect engines' tests share.

namespace EffectTest
{
    // An engine made ready as the processor makes it: cleared, at its rate,
    // blocks of up to 512, tempo 120, fed `inputs` channels.
    template <class Engine>
    void prepare (Engine& e, float fs, int inputs = 1)
    {
        e.reset();
        e.setSampleRate (fs);
        e.setBlockSize (512, true);
        e.setTempo (120.0f);
        e.prepare();
        e.setNumInputsUsed (inputs);
    }
}
