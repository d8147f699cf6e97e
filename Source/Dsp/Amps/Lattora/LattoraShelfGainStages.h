#pragma once

// The Lattora I and III channel-core stages that are not tone stacks.
//
//   AZLowShelf  fixed low-frequency shelving equaliser of the Lattora I lead
//               cores: the second-order low shelf of the Audio EQ Cookbook
//               (quality-factor form), designed directly in z at the shelf's
//               own rate, direct form I in double precision.
//   KRKGain     the Lattora III lead cores' gain network: a 1 MΩ linear pot
//               split GA/GB in a second-order band pass.
//   KRKAfg1, KRKAfg2   fixed coupling filters of the Lattora III lead cores.
//
// KRKGain's setter stores the position (no clamping) and asks for a new
// design, which the audio thread makes at the start of its next block.

#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Base/DspBase.h"

class AZLowShelf : public CommonBase
{
public:
    AZLowShelf() = default;

    // Frequency (Hz, 20..20000), quality factor (0.001..24) and gain (dB,
    // -24..24), each clamped to its range; designed at the current rate and
    // in effect from the next sample. Call only where the shelf is not being
    // processed (prepare, or the audio thread).
    void setShelf (float frequency, float q, float gainDb) noexcept;

    // Zeroes both channels' states.
    void reset() override { clear(); }
    void clear() noexcept;

    void processSample (double& sample) override { sample = run (left, sample); }
    void processStereoSample (double& l, double& r) override
    {
        l = run (left, l);
        r = run (right, r);
    }

    // b0, b1, b2, a1, a2 (normalised by a0).
    const double* getCoefficients() const noexcept { return &b0; }

private:
    struct State
    {
        double y1 = 0.0, y2 = 0.0, x1 = 0.0, x2 = 0.0;
    };

    double run (State& s, double x) const noexcept
    {
        const double y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    // Silent until the first setShelf.
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    State left, right;
};

namespace LattoraLaws
{
    void krkGain (float position, double* den, double* num) noexcept;
}

using KRKGain = GainLawStage<ModSZBase2yTII, LattoraLaws::krkGain>;

// The fixed networks: den and num in ascending powers of s.
namespace LattoraNetworks
{
    // Fixed second-order coupling filter ahead of the lead cores' first triode stage.
    inline constexpr double krkAfg1Den[] = { 1.0, 0.0209009, 2.284106e-6 };
    inline constexpr double krkAfg1Num[] = { 0.0, 0.01034, 2.284106e-6 };
    // Fixed first-order coupling filter between the lead cores' two triode stages.
    inline constexpr double krkAfg2Den[] = { 1.0, 0.0207834 };
    inline constexpr double krkAfg2Num[] = { 0.0, 0.0104434 };
}

using KRKAfg1 = FixedNetworkStage<SZBase2s, LattoraNetworks::krkAfg1Den, LattoraNetworks::krkAfg1Num>;
using KRKAfg2 = FixedNetworkStage<SZBase1s, LattoraNetworks::krkAfg2Den, LattoraNetworks::krkAfg2Num>;
