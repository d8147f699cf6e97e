#pragma once

// The low-frequency oscillators of the modulation, delay and reverb effects.
//
// OscBaseClass holds the rate, the phase step per sample and a glide: a new
// rate does not jump the step but moves it linearly over 1024..8192 samples
// (by rate band), so a rate knob turned while the sweep runs bends it
// smoothly. A change in the middle of a glide glides on from the step reached.
//
// Table oscillators (WavetableOsc) read one to three 1024-entry single-
// precision waveforms with linear interpolation at a table phase 0..1024,
// all tables at the same phase: two tables half a period apart for stereo
// sweeps, three a third apart for the three-phase chorus. The waveforms are
// rows of a table of shapes (WaveShapes below), computed once per object:
//   capacitor   ln(K / (K - (K - 1) v)) / ln K, K = 2.2313356: a capacitor
//               charged by a triangle (chorus, flanger, delay sweeps)
//   log phaser  2 ln(1 + a v) / ln(1 + a) - 1 (a = 4.445, or 1.2313356)
//   raised cos  three raised cosines a third of a period apart (tri-chorus)
//   cos / sine  one raised cosine or sine (reverbs)
// where v is a triangle 0 -> 1 -> 0 over the table.
//
// Tremolo oscillators (PulsarOsc*) compute their wave from a phase 0..1 with a
// Shape control and have no glide.
//
// Readings are control values (0..1, or -1..1 for the phaser tables) that the
// owner scales. Everything is single precision and allocation-free after
// construction.

#include "Dsp/Base/DspBase.h"

#include <cmath>

#include <array>

class OscBaseClass : public DspBase
{
public:
    OscBaseClass() noexcept : DspBase ("DspBase") { OscBaseClass::initialise(); }

    // Stores the rate and sets the glide length for its band; steps stay.
    void setSampleRate (float fs) override;
    void clearState() override { phase = 0.0f; }
    void initialise() override;
    void update() override { updateStep(); }

    // target step = rate / fs (cycles per sample; table oscillators: entries).
    virtual float updateStep();

    void setRate (float hz) noexcept { rate = hz; }
    float getRate() const noexcept { return rate; }
    void setPhase (float p) noexcept { phase = p; }
    float getPhase() const noexcept { return phase; }
    void setDepth (float d) noexcept { depth = d; }
    float getDepth() const noexcept { return depth; }

    // Jumps to the target step: no glide pending.
    void snapIncrement() noexcept;

    // The phase moved on as that many readings would move it, a glide
    // under way taken as ended (an oscillator left running unheard).
    virtual void skip (int samples) noexcept
    {
        snapIncrement();
        phase = wrapped ((double) phase + (double) targetStep * samples, 1.0);
    }

    virtual float getNextValue() = 0;

    // For tests and owners that show the sweep.
    float getTargetStep() const noexcept { return targetStep; }
    float getCurrentStep() const noexcept { return currentStep; }
    int getGlideLength() const noexcept { return glideLength; }

protected:
    // A phase reduced to [0, period); 0 where it is not finite.
    static float wrapped (double phase, double period) noexcept
    {
        if (! std::isfinite (phase))
            return 0.0f;
        double p = std::fmod (phase, period);
        if (p < 0.0)
            p += period;
        const auto f = (float) p;
        return f < (float) period ? f : 0.0f; // rounded up to the period: the start again
    }

    // One glide step (the table oscillators' steps 1 and 2). Inline: the
    // modulation engines step their LFO every sample inside their loops.
    void glide() noexcept
    {
        if (targetStep != glideTarget) // a NaN counts as different
        {
            glideTarget = targetStep;
            glideCounter = 0;
            glideDelta = (targetStep - currentStep) * inverseGlideLength;
        }
        if (glideCounter < glideLength)
        {
            ++glideCounter;
            currentStep += glideDelta;
        }
    }

    float rate = 0.0f;
    float depth = 1.0f;
    float phase = 0.0f;
    float targetStep = 0.0f;
    int glideCounter = 0;
    int glideLength = 0;
    float glideDelta = 0.0f;
    float currentStep = 0.0f;
    float glideTarget = 0.0f;
    float inverseGlideLength = 0.0f;
};

//==============================================================================
// The waveforms of the table oscillators: value of table t at entry i.
namespace WaveShapes
{
    constexpr int tableSize = 1024;
    using Shape = float (*) (int table, int i);

    float capacitor (int table, int i);     // A rising charge, B = A half a period on
    float logPhaser (int table, int i);     // a = 4.445
    float logPhaser90 (int table, int i);   // a = 1.2313356
    float raisedCosines (int table, int i); // A, B, C a third of a period apart
    float cosine (int table, int i);
    float sine (int table, int i);
}

template <int NumTables>
class WavetableOsc : public OscBaseClass
{
public:
    static constexpr int numTables = NumTables;
    static constexpr int size = WaveShapes::tableSize;

    explicit WavetableOsc (WaveShapes::Shape shape) noexcept
    {
        for (int t = 0; t < NumTables; ++t)
        {
            for (int i = 0; i < size; ++i)
                tables[(size_t) t][(size_t) i] = shape (t, i);
            tables[(size_t) t][(size_t) size] = tables[(size_t) t][0];
        }
    }

    void clearState() override
    {
        OscBaseClass::clearState();
        tablePhase = 0.0f;
    }

    void initialise() override
    {
        OscBaseClass::initialise();
        tablePhase = 0.0f;
    }

    float updateStep() override
    {
        targetStep = rate * (float) size / sampleRate;
        return targetStep;
    }

    // Table A, with the glide.
    float getNextValue() override
    {
        float a;
        readNextValue (&a);
        return a;
    }

    void readNextValue (float* a) noexcept { step (a, nullptr, nullptr); }
    void readNextStereoValues (float* a, float* b) noexcept { step (a, b, nullptr); }
    void readNextValues (float* a, float* b, float* c) noexcept { step (a, b, c); }

    // n readings of table A into a (and of table B into b, unless null),
    // readNextValue's (readNextStereoValues') values bit for bit. The phase,
    // the step and the glide run in locals over the run: kept in the
    // members, every sample's phase went through memory (stores to a and b
    // may be stores to them, as far as the compiler knows), and that store
    // and load stood on the path from one sample to the next.
    void readRun (float* a, float* b, int n) noexcept
    {
        if (n <= 0)
            return;
        glide(); // the first sample's glide step: a new target is taken here
        if (! readRunInTable (a, b, n))
            readRunGuarded (a, b, n);
    }

    void skip (int samples) noexcept override
    {
        snapIncrement();
        tablePhase = wrapped ((double) tablePhase + (double) currentStep * samples, (double) size);
    }

    // Table A advanced by the target step, without the glide (the spring
    // reverb's reading).
    float readWithoutGlide() noexcept
    {
        const float v = read (0);
        advance (targetStep);
        return v;
    }

    // Table entry, for tests.
    float entry (int table, int i) const noexcept { return tables[(size_t) table][(size_t) i]; }
    float getTablePhase() const noexcept { return tablePhase; }

private:
    float read (int table) const noexcept
    {
        // The phase always lies in 0..1024; the guards keep a NaN step from
        // reading outside the table.
        int i = (int) tablePhase;
        i = i < 0 ? 0 : i > size - 1 ? size - 1
                                     : i;
        const int j = i + 1 > size - 1 ? 0 : i + 1;
        const float f = tablePhase - (float) i;
        const auto& x = tables[(size_t) table];
        return (1.0f - f) * x[(size_t) i] + f * x[(size_t) j];
    }

    void advance (float by) noexcept
    {
        tablePhase += by;
        if (tablePhase >= (float) size)
            tablePhase -= (float) size;
        if (! (tablePhase >= 0.0f && tablePhase < (float) size))
            tablePhase = 0.0f; // NaN or a step beyond a whole table
    }

    // readRun where no phase can leave the table: the phases first, one
    // sum a sample on the path from one to the next (the glide's steps
    // beside it), kept in a; then the readings, which no longer wait on one
    // another, each in place of its phase. Every step of the run lies in
    // [0, size) when its first and its last do (the glide moves it one way),
    // and then each sum lies in [0, 2 size) and the wrap is exact: the
    // guard of readRunGuarded never acts, so the values are its own. False,
    // with nothing written to the members, where that does not hold.
    bool readRunInTable (float* a, float* b, int n) noexcept
    {
        const auto inTable = [] (float v) { return v >= 0.0f && v < (float) size; };
        float phase = tablePhase, stepNow = currentStep;
        if (! inTable (phase) || ! inTable (stepNow))
            return false;
        int counter = glideCounter;
        const int length = glideLength;
        const float delta = glideDelta;
        const auto keepAndAdvance = [a, &phase, &stepNow] (int k) {
            a[k] = phase;
            phase += stepNow;
            if (phase >= (float) size)
                phase -= (float) size;
        };
        if (counter >= length) // no glide left: the step stays
            for (int k = 0; k < n; ++k)
                keepAndAdvance (k);
        else
            for (int k = 0;;)
            {
                keepAndAdvance (k);
                if (++k == n)
                    break;
                if (counter < length)
                {
                    ++counter;
                    stepNow += delta;
                }
            }
        if (! inTable (stepNow))
            return false;
        const auto& x = tables[0];
        const auto& y = tables[NumTables > 1 ? 1 : 0];
        for (int k = 0; k < n; ++k)
        {
            // The phase lies in [0, size): its truncation is the entry, and
            // the padded entry at size is entry 0, the wrap's next one.
            const float p = a[k];
            const auto i = (size_t) (int) p;
            const float f = p - (float) (int) i;
            a[k] = (1.0f - f) * x[i] + f * x[i + 1];
            if (b != nullptr)
                b[k] = (1.0f - f) * y[i] + f * y[i + 1];
        }
        tablePhase = phase;
        currentStep = stepNow;
        glideCounter = counter;
        return true;
    }

    // readRun sample by sample as step () reads and advances, its glide
    // and guard included.
    void readRunGuarded (float* a, float* b, int n) noexcept
    {
        float phase = tablePhase, stepNow = currentStep;
        int counter = glideCounter;
        const int length = glideLength;
        const float delta = glideDelta;
        const auto& x = tables[0];
        const auto& y = tables[NumTables > 1 ? 1 : 0];
        for (int k = 0;;)
        {
            int i = (int) phase;
            i = i < 0 ? 0 : i > size - 1 ? size - 1
                                         : i;
            const int j = i + 1 > size - 1 ? 0 : i + 1;
            const float f = phase - (float) i;
            a[k] = (1.0f - f) * x[(size_t) i] + f * x[(size_t) j];
            if (b != nullptr)
                b[k] = (1.0f - f) * y[(size_t) i] + f * y[(size_t) j];
            phase += stepNow;
            if (phase >= (float) size)
                phase -= (float) size;
            if (! (phase >= 0.0f && phase < (float) size))
                phase = 0.0f;
            if (++k == n)
                break;
            // The glide's step for sample k (the target stays within a run).
            if (counter < length)
            {
                ++counter;
                stepNow += delta;
            }
        }
        tablePhase = phase;
        currentStep = stepNow;
        glideCounter = counter;
    }

    void step (float* a, float* b, float* c) noexcept
    {
        glide();
        if (a != nullptr)
            *a = read (0);
        if (b != nullptr && NumTables > 1)
            *b = read (1);
        if (c != nullptr && NumTables > 2)
            *c = read (2);
        advance (currentStep);
    }

    // Each table's entry 0 again after its last, for readRunInTable.
    std::array<std::array<float, WaveShapes::tableSize + 1>, NumTables> tables {};
    float tablePhase = 0.0f;
};

// The named oscillators of the engines.
struct WavetableTriangleOsc : WavetableOsc<2>
{
    WavetableTriangleOsc() noexcept : WavetableOsc (WaveShapes::capacitor) { }
};
using WavetableTriOscILP30 = WavetableTriangleOsc; // the same tables
using WavetableDelayOsc = WavetableTriangleOsc;

struct WavetableMXRPhaserTriOsc : WavetableOsc<2>
{
    WavetableMXRPhaserTriOsc() noexcept : WavetableOsc (WaveShapes::logPhaser) { }
};

struct WavetableMXRPhaserTriOsc90 : WavetableOsc<2>
{
    WavetableMXRPhaserTriOsc90() noexcept : WavetableOsc (WaveShapes::logPhaser90) { }
};

// Read through readNextValues; its getNextValue is a constant 1 that moves nothing.
struct WavetableTriChorusOsc : WavetableOsc<3>
{
    WavetableTriChorusOsc() noexcept : WavetableOsc (WaveShapes::raisedCosines) { }
    float getNextValue() override { return 1.0f; }
};

struct WavetableCosOsc : WavetableOsc<1>
{
    WavetableCosOsc() noexcept : WavetableOsc (WaveShapes::cosine) { }
};

struct WavetableSineOsc : WavetableOsc<1>
{
    WavetableSineOsc() noexcept : WavetableOsc (WaveShapes::sine) { }
};

//==============================================================================
// Tremolo oscillators: phase 0..1 in cycles per sample, no glide; setShape
// takes effect at once.
class PulsarOscBase : public OscBaseClass
{
public:
    virtual void setShape (float x) noexcept = 0;
    float getShape() const noexcept { return shape; }

protected:
    void advancePhase() noexcept
    {
        phase += targetStep;
        if (phase >= 1.0f)
            phase -= 1.0f;
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = 0.0f; // NaN, or a step of a whole cycle or more
    }

    float shape = 0.0f;
};

// A tremolo oscillator of one wave form: Form::set takes the Shape knob,
// Form::at gives the value at a phase (before the phase moves on).
template <class Form>
class PulsarFormOsc : public PulsarOscBase
{
public:
    PulsarFormOsc() noexcept { PulsarFormOsc::setShape (0.0f); }
    void setShape (float x) noexcept override;
    float getNextValue() override;

private:
    Form form;
};

namespace PulsarForms
{
    // Sine whose troughs (Shape below 0.5) or peaks (above) widen.
    struct Sine
    {
        float offset = 0.0f;
        void set (float x) noexcept;
        float at (float phase) const noexcept;
    };

    // 1 for the first `duty` of each period, then 0; duty 0.15..0.85.
    struct Square
    {
        float duty = 0.15f;
        void set (float x) noexcept;
        float at (float phase) const noexcept;
    };

    // Falls from 1 to 0 over the skew k of the period and rises back over the rest.
    struct Triangle
    {
        float skew = 0.5f, inverseSkew = 2.0f, inverseRest = 2.0f;
        void set (float x) noexcept;
        float at (float phase) const noexcept;
    };
}

// Compiled once, with the forms, in LfoOscillators.cpp.
extern template class PulsarFormOsc<PulsarForms::Sine>;
extern template class PulsarFormOsc<PulsarForms::Square>;
extern template class PulsarFormOsc<PulsarForms::Triangle>;

class PulsarOsc : public PulsarFormOsc<PulsarForms::Sine>
{
};

class PulsarOscSquare : public PulsarFormOsc<PulsarForms::Square>
{
};

class PulsarOscTriangle : public PulsarFormOsc<PulsarForms::Triangle>
{
};
