#pragma once

// Circuit stages of the Lattora II channel cores.
//
//   CRVCleanLeadTS, CRVLeadBoostTS   fifth-order three-knob tone stacks (one
//       network each: a 1 MΩ Low pot split LA/LB, a 1 MΩ High pot split HA/HB
//       and a 25 kΩ Mid variable resistor M among five capacitors). Their
//       transfer functions are kept as term tables (CircuitTermTable.h) in the
//       elements LA, LB, HA, HB, M; the two stacks share the terms with other
//       constants. Knob laws: Low an S-shaped taper e (0.5 (2x)^2 below the
//       middle, 0.5 + 0.5 sqrt(2x - 1) above it), High and Mid square roots.
//   CRVGain    the lead cores' gain-pot network (third order, 500 kΩ pot with
//              a squared law), band pass with an s^2 numerator.
//   CRVAfg1, CRVAfg2   fixed inter-stage filters of the lead cores.
//
// Setters store the position (no clamping) and ask for a new design, which
// the audio thread makes at the start of its next block.

#include "Dsp/Amps/Stages/CircuitTermTable.h"
#include "Dsp/Amps/Stages/PotControls.h"
#include "Dsp/Amps/Stages/NetworkLawStages.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

// The fifth-order tone stack in its table form; CRVCleanLeadTS and
// CRVLeadBoostTS differ only in the table.
class CRVToneStack : public AnalogDesignStage<CRVToneStack, ModSZBase5cD>
    , public LowMidHighControls<CRVToneStack>
{
public:
    enum Element
    {
        lowA,
        lowB,
        highA,
        highB,
        middle,
        numElements
    };

    // The S-shaped Low law: 0, 0.125, 0.5 and 1 at 0, 0.25, 0.5 and 1.
    static double lowTaper (float position) noexcept;

    // LA, LB, HA, HB, M in ohms at the stored positions.
    void getElements (double* elements) const noexcept;

    // 6 doubles each, ascending powers of s.
    void getAnalogCoefficients (double* den, double* num) const noexcept;

    // The network's terms in the elements LA, LB, HA, HB, M (in that bit order).
    const CircuitTermTable<5>& getTable() const noexcept { return table; }

protected:
    explicit CRVToneStack (const CircuitTermTable<5>& networkTable) noexcept;

private:
    const CircuitTermTable<5>& table;
};

class CRVCleanLeadTS final : public CRVToneStack
{
public:
    CRVCleanLeadTS() noexcept;
};

class CRVLeadBoostTS final : public CRVToneStack
{
public:
    CRVLeadBoostTS() noexcept;
};

// Gain network: GA = 500 kΩ g, GB = 500 kΩ (1 - g) with g = Gain^2.
namespace LattoraLaws
{
    void crvGain (float position, double* den, double* num) noexcept;
}

using CRVGain = GainLawStage<ModSZBase3cD, LattoraLaws::crvGain>;

// The fixed networks: den and num in ascending powers of s.
namespace LattoraNetworks
{
    // Fixed third-order coupling filter ahead of the lead cores' first triode stage.
    inline constexpr double crvAfg1Den[] = { 1.0, 0.0096918, 7.46311872e-6, 1.85061184e-10 };
    inline constexpr double crvAfg1Num[] = { 0.0, 0.0, 7.0312e-7, 1.85061184e-10 };
    // Fixed second-order coupling filter between the lead cores' two triode stages.
    inline constexpr double crvAfg2Den[] = { 1.0, 0.0024544, 5.269264e-7 };
    inline constexpr double crvAfg2Num[] = { 0.0, 0.001034, 3.995376e-7 };
}

using CRVAfg1 = FixedNetworkStage<SZBase3s, LattoraNetworks::crvAfg1Den, LattoraNetworks::crvAfg1Num>;
using CRVAfg2 = FixedNetworkStage<SZBase2s, LattoraNetworks::crvAfg2Den, LattoraNetworks::crvAfg2Num>;
