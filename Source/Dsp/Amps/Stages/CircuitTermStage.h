#pragma once

// A knob stage whose network is kept in the table form of CircuitTermTable.h:
// its pot positions become element values (resistances in ohms) through the
// stage's own element law, and the coefficients a0..aN, b0..bN of its analog
// transfer function are the table's sums of terms in those elements.
//
// The positions are stored as given (no clamping), each in a lock-free
// control; a setter may run on any thread and only asks for a new design,
// which the audio thread makes at the start of its next block
// (startCoefficientRamp). update() (audio thread, or while the stage is out
// of the audio path) evaluates the table and hands the polynomials to the
// filter base, which discretises them at the stage's own rate.

#include "Dsp/Amps/Stages/CircuitTermTable.h"
#include "Dsp/Amps/Stages/NamedPots.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"

namespace PotParts
{
    // A pot of `total` ohms with its wiper at x: the part above the wiper
    // (total x) and the part below it (total (1 - x)), each in single
    // precision, as the element laws take them.
    inline void split (float total, float x, double& above, double& below) noexcept
    {
        above = total * x;
        below = total * (1.0f - x);
    }
}

template <class Base, int NumPositions, int NumElements>
class CircuitTermStage : public Base
{
public:
    static constexpr int numPositions = NumPositions;
    static constexpr int numElements = NumElements;
    using Table = CircuitTermTable<Base::order>;

    // The element law: single-precision positions in, element values out.
    using ElementLaw = void (*) (const float* positions, double* elements) noexcept;

    float getPosition (int position) const noexcept { return (float) positions[position].get(); }

    // The element values at the stored positions.
    void getElements (double* elements) const noexcept
    {
        float p[NumPositions];
        for (int i = 0; i < NumPositions; ++i)
            p[i] = getPosition (i);
        law (p, elements);
    }

    // The analog transfer function at the stored positions: order + 1 doubles
    // each, ascending powers of s.
    void getAnalogCoefficients (double* den, double* num) const noexcept
    {
        double elements[NumElements];
        getElements (elements);
        CircuitTerms::evaluate (table, elements, den, num);
    }

    const Table& getTable() const noexcept { return table; }

    void update() override
    {
        this->beginTransition();
        double den[Base::order + 1], num[Base::order + 1];
        getAnalogCoefficients (den, num);
        this->setCoefficients (den, num);
    }

protected:
    // Every position starts in the middle; then the base is reset (silent
    // until the first design).
    CircuitTermStage (const Table& networkTable, ElementLaw elementLaw) noexcept
        : table (networkTable), law (elementLaw)
    {
        for (auto& p : positions)
            p.set (0.5);
        this->reset();
    }

    void setPosition (int position, float value) noexcept
    {
        positions[position].set (value);
        this->requestUpdate();
    }

private:
    const Table& table;
    ElementLaw law;
    StageControl positions[NumPositions];
};

// A term-table stage whose pots start at 0 (their circuit's rest) rather
// than in the middle.
template <class Base, int NumPositions, int NumElements>
class ZeroedCircuitTermStage : public CircuitTermStage<Base, NumPositions, NumElements>
{
    using Stage = CircuitTermStage<Base, NumPositions, NumElements>;

protected:
    ZeroedCircuitTermStage (const typename Stage::Table& terms, typename Stage::ElementLaw law) noexcept
        : Stage (terms, law)
    {
        for (int p = 0; p < NumPositions; ++p)
            this->setPosition (p, 0.0f);
    }
};

// A gain network of one pot of TotalOhms (Gain, position 0) split at its
// wiper into gainTop above and gainBottom below, on its circuit's terms.
template <class Base, int TotalOhms, const CircuitTermTable<Base::order>& Terms>
class SplitGainStage final : public NamedPots<CircuitTermStage<Base, 1, 2>, Pot::gain>
{
    using Pots = NamedPots<CircuitTermStage<Base, 1, 2>, Pot::gain>;

public:
    enum Element
    {
        gainTop,
        gainBottom
    };

    SplitGainStage() noexcept : Pots (Terms, &SplitGainStage::elementsAt) { }

    static void elementsAt (const float* p, double* e) noexcept
    {
        PotParts::split ((float) TotalOhms, p[Pots::gainPosition], e[gainTop], e[gainBottom]);
    }
};
