#pragma once

// A pedal network (a CircuitStage row, CircuitStage.h) run as one chain of
// trapezoidal integrators, its knobs gliding along the network itself: for
// a higher-order network whose roots cannot be dealt out to fixed sections.
//
// Why not a cascade of sections. The general cascade (BilinearDesign) and
// the fixed splits (SplitCubicStage.h) glide each section's coefficients to
// the new design; that holds while every section keeps its own poles and
// zeros over the knobs' range. The solid-state bass preamp's fifth-order
// tone network gives no such split: as Low and High turn, its roots meet and
// leave as complex pairs along a chain (poles 1-2, 2-3 and 4-5 in order of
// size, zeros 1-2, 2-3 and 3-4), so every grouping into real sections must
// change somewhere, and a glide across such a change blends two unrelated
// factorings (halfway, up to a hundred times the gain of either end).
//
// How. H(s) = N(s) / D(s) runs as a chain of trapezoidal integrators
// (IntegratorChain.h, D monic in the chain's time unit): with the knobs at
// rest the stage is the same digital filter as the cascade of the same
// network, and a new design moves the coefficients under running states, as
// turning a pot moves a circuit's values under its charged capacitors.
// Nothing is factored, so the roots may meet freely.
//
// Glides. A knob change glides the knob positions (not the coefficients) to
// their targets over the band's ramp length in samples at the stage's rate,
// redesigning every `segment` samples and moving the coefficients in a
// straight line between two designs: every setting met is the network's own
// to within a step of 1/64 of the glide. The first design after initialise
// applies at once. Knobs are set on the thread that holds the stage (the
// audio thread at a block start, or the owner out of the audio path; so the
// targets are plain, as in CircuitStage.h) and designed at the next
// beginBlock (StageUpdate.h).

#include "Dsp/Blocks/IntegratorChain.h"
#include "Dsp/Base/RateBands.h"
#include "Dsp/Blocks/StageUpdate.h"
#include "Dsp/Base/DspBase.h"

#include <algorithm>
#include <cmath>
#include <iterator>

template <class Row>
class IntegratorChainStage final : public StageUpdateHost<ModuleBase>
{
public:
    using Network = Row;
    static constexpr int order = Row::order;
    static constexpr int numKnobs = Row::numKnobs;
    static_assert (order >= 1 && numKnobs >= 1, "a network with knobs to glide");

    // Samples between two designs on a glide.
    static constexpr int segment = 16;
    static constexpr double omega0 = IntegratorChain::omega0;

    IntegratorChainStage() noexcept
    {
        name = "IntegratorChainStage";
        IntegratorChainStage::setSampleRate (44100.0f);
        IntegratorChainStage::clearState();
        IntegratorChainStage::initialise();
    }

    // On the thread that holds the stage (see above). A position equal to
    // the one held asks for no design (as in CircuitStage.h).
    void setKnob (int knob, float value) noexcept
    {
        if (knob < 0 || knob >= numKnobs || targets[knob] == (double) value)
            return;
        targets[knob] = (double) value;
        requestUpdate();
    }

    float getKnob (int knob) const noexcept { return knob >= 0 && knob < numKnobs ? (float) targets[knob] : 0.0f; }

    // The analog polynomials at the knobs as set.
    void currentDesign (double* den, double* num) const noexcept
    {
        float k[numKnobs];
        for (int i = 0; i < numKnobs; ++i)
            k[i] = (float) targets[i];
        for (int i = 0; i <= order; ++i)
            den[i] = num[i] = 0.0;
        Row::design (k, den, num);
    }

    void setSampleRate (float rate) override
    {
        DspBase::setSampleRate (rate);
        g = IntegratorChain::gainAt ((double) rate);
        IntegratorChain::loopGains<order> (g, loopGain);
        glideLength = RateBands::rampLength (rate);
        inverse = loopInverse (coefficients);
        nextInverse = loopInverse (next);
    }

    void clearState() override
    {
        std::fill (std::begin (left), std::end (left), 0.0);
        std::fill (std::begin (right), std::end (right), 0.0);
    }

    // Silent until the next design, which applies at once.
    void initialise() override
    {
        std::fill (std::begin (coefficients), std::end (coefficients), 0.0);
        std::fill (std::begin (next), std::end (next), 0.0);
        std::fill (std::begin (step), std::end (step), 0.0);
        inverse = nextInverse = loopInverse (coefficients);
        designed = false;
        glidePosition = glideEnd = segmentLeft = 0;
    }

    // Audio thread (or with the audio stopped): the knobs as set become the
    // glide's target, or the design itself after initialise.
    void update() override
    {
        double wanted[numKnobs];
        for (int i = 0; i < numKnobs; ++i)
            wanted[i] = targets[i];

        if (! designed)
        {
            if (! design (wanted, coefficients))
                return;
            std::copy (std::begin (coefficients), std::end (coefficients), next);
            std::copy (wanted, wanted + numKnobs, reached);
            std::copy (wanted, wanted + numKnobs, to);
            inverse = nextInverse = loopInverse (coefficients);
            designed = true;
            return;
        }
        if (std::equal (wanted, wanted + numKnobs, to))
            return;

        // From where the glide has come to (the design being approached).
        std::copy (reached, reached + numKnobs, from);
        std::copy (wanted, wanted + numKnobs, to);
        glidePosition = 0;
        glideEnd = glideLength;
        segmentLeft = 0;
    }

    void processMono (double& sample) override
    {
        advance();
        sample = run (left, sample);
    }

    void processStereo (double& l, double& r) override
    {
        advance();
        l = run (left, l);
        r = run (right, r);
    }

    bool isGliding() const noexcept { return glidePosition < glideEnd || segmentLeft > 0; }

private:
    // alpha_0 .. alpha_order (D monic in the time unit: alpha_order is 1), then beta_0 .. beta_order.
    static constexpr int numCoefficients = 2 * order + 2;

    bool design (const double* knobs, double* c) const noexcept
    {
        float k[numKnobs];
        for (int i = 0; i < numKnobs; ++i)
            k[i] = (float) knobs[i];
        double a[order + 1] = {}, b[order + 1] = {};
        Row::design (k, a, b);

        const double lead = a[order] * std::pow (omega0, (double) order);
        if (lead == 0.0 || ! std::isfinite (lead))
            return false;
        double scale = 1.0 / lead, result[numCoefficients];
        for (int i = 0; i <= order; ++i, scale *= omega0)
        {
            result[i] = i < order ? a[i] * scale : 1.0;
            result[order + 1 + i] = b[i] * scale;
        }
        for (double v : result)
            if (! std::isfinite (v))
                return false;
        std::copy (std::begin (result), std::end (result), c);
        return true;
    }

    double loopInverse (const double* c) const noexcept { return IntegratorChain::loopInverse<order> (c, loopGain); }

    // Once per sample (pair): the coefficients' move along a glide.
    void advance() noexcept
    {
        if (segmentLeft == 0)
        {
            if (glidePosition >= glideEnd)
                return;
            startSegment();
            if (segmentLeft == 0)
                return;
        }
        for (int k = 0; k < numCoefficients; ++k)
            coefficients[k] += step[k];
        if (--segmentLeft == 0)
        {
            std::copy (std::begin (next), std::end (next), coefficients);
            inverse = nextInverse;
        }
        else
        {
            inverse = loopInverse (coefficients);
        }
    }

    // Designs the network `segment` samples further along the glide.
    void startSegment() noexcept
    {
        const int length = std::min (segment, glideEnd - glidePosition);
        glidePosition += length;
        const double t = (double) glidePosition / (double) glideEnd;
        double knobs[numKnobs];
        for (int i = 0; i < numKnobs; ++i)
            knobs[i] = glidePosition >= glideEnd ? to[i] : from[i] + t * (to[i] - from[i]);
        if (! design (knobs, next))
            return;
        std::copy (knobs, knobs + numKnobs, reached);
        nextInverse = loopInverse (next);
        for (int k = 0; k < numCoefficients; ++k)
            step[k] = (next[k] - coefficients[k]) / (double) length;
        segmentLeft = length;
    }

    double run (double* s, double u) const noexcept
    {
        return IntegratorChain::run<order, true> (coefficients, coefficients + order + 1, g, inverse, s, u);
    }

    double targets[numKnobs] = {};

    // Audio thread.
    double g = 0.0, loopGain[order] = {};
    double coefficients[numCoefficients] = {}, next[numCoefficients] = {}, step[numCoefficients] = {};
    double inverse = 1.0, nextInverse = 1.0;
    double from[numKnobs] = {}, to[numKnobs] = {}, reached[numKnobs] = {};
    int glideLength = 1024, glidePosition = 0, glideEnd = 0, segmentLeft = 0;
    bool designed = false;
    double left[order] = {}, right[order] = {};
};
