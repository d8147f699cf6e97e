#pragma once

// A third-order pedal network run as a fixed pair of sections: a second-order
// "body" and a first-order "edge" that holds the denominator's real pole of
// highest frequency. The row says how its numerator divides between them
// (for example the tone network's zero at DC in the edge, the remaining
// quadratic in the body), so that each section's coefficients move smoothly
// with the knob.
//
// Why not the general cascade of FxSZBase3: that one hands each zero to the
// section whose poles lie nearest, and a knob can move a zero past another
// in that ranking (in the Big Fuzz tone network the zero coming in from
// z = -1 overtakes the one at DC near Tone 0.1). The glide between two
// designs on either side then blends two unrelated factorings; halfway the
// filter gains several hundred times over either end. With the split fixed,
// a glide moves each section along its own family: a straight line between
// two stable first- or second-order sections is stable, and the responses
// met on the way stay those of the network.
//
// Two forms: SplitCubicStage on float blocks (FxSZBase2 / FxSZBase1
// sections, for a chain of block stages) and SplitCubicPart per double
// sample (SZBaseRamp sections, for a whole circuit run oversampled). Either
// way each section keeps its base's glide, first-design rule and hand-over.
// The body runs first: the edge then scales the body's rounding error with
// the signal.
//
// The row gives, besides the CircuitStage row members (order 3),
//   static void splitNumerator (const double* num, double* edge, double* body);
// with edge * body == num (edge: 2 coefficients, body: 3; ascending powers),
// or names one of SplitNumerators below.

#include "Dsp/Blocks/BilinearDesign.h"
#include "Dsp/Blocks/FxSZBase.h"
#include "Dsp/Blocks/SZBaseTransitions.h"
#include "Dsp/Drives/Frame/CircuitStage.h"

#include <cmath>

// The numerator splits the rows share.
namespace SplitNumerators
{
    // A numerator without a constant term: its zero at DC (s) in the edge,
    // the remaining quadratic in the body.
    inline void zeroAtDcOnEdge (const double* num, double* edge, double* body) noexcept
    {
        edge[0] = 0.0;
        edge[1] = 1.0;
        body[0] = num[1];
        body[1] = num[2];
        body[2] = num[3];
    }

    // A first-order numerator: all of it in the edge, the body without zeros.
    inline void firstOrderOnEdge (const double* num, double* edge, double* body) noexcept
    {
        edge[0] = num[0];
        edge[1] = num[1];
        body[0] = 1.0;
        body[1] = body[2] = 0.0;
    }
}

namespace SplitCubic
{
    // The sections of the row's cubic den / num (4 coefficients each): the
    // edge takes the real pole of highest frequency, the body the other two
    // (a real pair or a complex one) with den's leading coefficient; the
    // numerator divides as the row says. False when den does not factor
    // (not finite, or zero at either end).
    template <class Row>
    bool split (const double* den, const double* num, double* bodyDen, double* bodyNum, double* edgeDen,
                double* edgeNum) noexcept
    {
        BilinearDesign::RealFactors factors;
        if (den[0] == 0.0 || den[3] == 0.0 || ! BilinearDesign::factorise (den, 3, factors) || factors.numLinear < 1)
            return false;

        int fastest = 0;
        for (int i = 1; i < factors.numLinear; ++i)
            if (std::abs (factors.roots[i]) > std::abs (factors.roots[fastest]))
                fastest = i;

        if (factors.numQuadratic == 1)
        {
            bodyDen[0] = den[3] * factors.c0[0];
            bodyDen[1] = den[3] * factors.c1[0];
        }
        else
        {
            double r[2];
            for (int i = 0, n = 0; i < 3; ++i)
                if (i != fastest)
                    r[n++] = factors.roots[i];
            bodyDen[0] = den[3] * r[0] * r[1];
            bodyDen[1] = -den[3] * (r[0] + r[1]);
        }
        bodyDen[2] = den[3];
        edgeDen[0] = -factors.roots[fastest];
        edgeDen[1] = 1.0;
        Row::splitNumerator (num, edgeNum, bodyNum);
        return true;
    }

    // The two sections on the given bases, with the base's own lifecycle.
    template <class Row, class Base, class Body, class Edge>
    class Filter : public Base
    {
    public:
        static_assert (Row::order == 3, "the split serves third-order networks");
        static constexpr int order = 3;

        void setSampleRate (float rate) override
        {
            Base::setSampleRate (rate);
            body.setSampleRate (rate);
            edge.setSampleRate (rate);
        }

        void clearState() override
        {
            body.clearState();
            edge.clearState();
        }

        void initialise() override
        {
            body.initialise();
            edge.initialise();
        }

        // A denominator that does not factor leaves the sections as they are.
        void setCoefficients (const double* den, const double* num) override
        {
            double bodyDen[3], bodyNum[3], edgeDen[2], edgeNum[2];
            if (! split<Row> (den, num, bodyDen, bodyNum, edgeDen, edgeNum))
                return;
            body.setCoefficients (bodyDen, bodyNum);
            edge.setCoefficients (edgeDen, edgeNum);
        }

        const Body& getBody() const noexcept { return body; }
        const Edge& getEdge() const noexcept { return edge; }

    protected:
        Body body;
        Edge edge;
    };
}

// Float blocks: the knobs' update runs at the start of each block.
template <class Row>
class SplitCubicFilter : public SplitCubic::Filter<Row, FxSZBase, FxSZBase2, FxSZBase1>
{
public:
    SplitCubicFilter() noexcept
    {
        this->clearState();
        this->initialise();
    }

    void processMono (float* samples, int numSamples) override
    {
        this->beginBlock();
        this->body.processMono (samples, numSamples);
        this->edge.processMono (samples, numSamples);
    }

    void processStereo (float* left, float* right, int numSamples) override
    {
        this->beginBlock();
        this->body.processStereo (left, right, numSamples);
        this->edge.processStereo (left, right, numSamples);
    }
};

// One double sample per call (the owner calls beginBlock at each block).
template <class Row>
class SplitCubicSampleFilter : public SplitCubic::Filter<Row, SZBase, SZBaseRamp<2>, SZBaseRamp<1>>
{
public:
    SplitCubicSampleFilter() noexcept
    {
        this->clearState();
        this->initialise();
    }

    void beginTransition() override { }

    void processMono (double& sample) override
    {
        this->body.processMono (sample);
        this->edge.processMono (sample);
    }

    void processStereo (double& left, double& right) override
    {
        this->body.processStereo (left, right);
        this->edge.processStereo (left, right);
    }
};

// A chain stage on the split, and a stage of a whole oversampled circuit on
// it, each with the row's divider and gains (CircuitStage.h).
template <class Row>
using SplitCubicStage = PedalStage<Row, SplitCubicFilter<Row>>;

template <class Row>
using SplitCubicPart = OversampledPedalStage<Row, SplitCubicSampleFilter<Row>>;
