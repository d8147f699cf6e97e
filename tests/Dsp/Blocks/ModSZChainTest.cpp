// The time-varying filters that rest on a cascade and glide on an
// integrator chain: at rest the same digital filter as the cascade forms
// designed from the same polynomials (at 1x and at an oversampled rate,
// orders 1 to 6); the glide's arithmetic (the first design at once, start +
// n step, the target on the L-th step, silent before a design); the states
// handed between cascade and chain, checked against a filter that never
// leaves the chain; and a glide across settings where a network's roots
// trade places, which stays between the responses of its ends.

#include "Dsp/Amps/Cinnabrix/CinnabrixBStages.h"
#include "Dsp/Blocks/ModSZBase.h"
#include "Dsp/Blocks/ModSZChain.h"
#include "Dsp/Blocks/IntegratorChain.h"
#include "support/FileNamespace.h"
#include "support/ImpulseResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // A stable network of order N: poles and zeros spread over the audio band.
    template <int N>
    void network (double* den, double* num)
    {
        std::fill (den, den + N + 1, 0.0);
        std::fill (num, num + N + 1, 0.0);
        den[0] = 1.0;
        num[0] = 0.0;
        const double poles[] = { 60.0, 400.0, 1500.0, 5000.0, 12000.0, 150.0 };
        const double zeros[] = { 30.0, 900.0, 3000.0, 20000.0, 700.0, 2.0 };
        // Products of (1 + s / w): real poles and zeros in ascending powers of s.
        double d[7] = { 1.0 }, n[7] = { 1.0 };
        for (int k = 0; k < N; ++k)
        {
            const double wp = 2.0 * 3.141592653589793 * poles[k], wz = 2.0 * 3.141592653589793 * zeros[k];
            for (int i = k + 1; i > 0; --i)
            {
                d[i] += d[i - 1] / wp;
                n[i] += n[i - 1] / wz;
            }
        }
        for (int i = 0; i <= N; ++i)
        {
            den[i] = d[i];
            num[i] = 0.7 * n[i];
        }
    }

    template <class Form>
    std::vector<double> impulse (Form& f, int length)
    {
        return ImpulseResponse::of ((size_t) length, [&f] (double& x) { f.processMono (x); });
    }

    template <int N, class Chain, class Cascade>
    void compareAtRest (float rate)
    {
        double den[N + 1], num[N + 1];
        network<N> (den, num);
        Chain chain;
        Cascade cascade;
        chain.setSampleRate (rate);
        cascade.setSampleRate (rate);
        chain.setCoefficients (den, num);
        cascade.setCoefficients (den, num);
        chain.startCoefficientRamp(); // as the owners begin every block
        cascade.startCoefficientRamp();
        const int length = (int) (0.2f * rate);
        const auto a = impulse (chain, length), b = impulse (cascade, length);
        double peak = 0.0, error = 0.0;
        for (int i = 0; i < length; ++i)
        {
            peak = std::max (peak, std::abs (b[(size_t) i]));
            error = std::max (error, std::abs (a[(size_t) i] - b[(size_t) i]));
        }
        EXPECT_GT (peak, 1.0e-3) << N << " at " << rate;
        EXPECT_LT (error, 1.0e-6 * peak) << N << " at " << rate;
    }

    TEST (ModSZChain, AtRestTheChainIsTheCascade)
    {
        for (float rate : { 48000.0f, 384000.0f })
        {
            compareAtRest<1, ModSZBase1cD, ModSZBase1yTII> (rate);
            compareAtRest<2, ModSZBase2cD, ModSZBase2yTII> (rate);
            compareAtRest<3, ModSZBase3c, ModSZBase3y> (rate);
            compareAtRest<4, ModSZBase4cD, ModSZBase4yTII> (rate);
            compareAtRest<5, ModSZBase5c, ModSZBase5y> (rate);
            compareAtRest<6, ModSZBase6cD, ModSZBase6yTII> (rate);
        }
    }

    // Single-precision outputs in the c forms, as in the direct-form-I y forms.
    TEST (ModSZChain, SinglePrecisionOutputs)
    {
        double den[4], num[4];
        network<3> (den, num);
        ModSZBase3c f;
        f.setSampleRate (48000.0f);
        f.setCoefficients (den, num);
        for (int i = 0; i < 200; ++i)
        {
            double x = std::sin (0.1 * i);
            f.processMono (x);
            ASSERT_EQ (x, (double) (float) x) << i;
        }
    }

    TEST (ModSZChain, GlideArithmetic)
    {
        double den[5], num[5], other[5];
        network<4> (den, num);
        std::copy (num, num + 5, other);
        for (double& v : other)
            v *= 3.0;

        ModSZBase4cD f;
        f.setSampleRate (44100.0f);
        // Silent before the first design.
        double x = 1.0;
        f.processMono (x);
        EXPECT_EQ (x, 0.0);

        // The first design applies at once; the ramp it leaves pending has no steps.
        f.setCoefficients (den, num);
        const std::vector<double> first (f.getCurrentCoefficients(), f.getCurrentCoefficients() + ModSZBase4cD::numCoefficients);
        EXPECT_EQ (first, std::vector<double> (f.getTargetCoefficients(), f.getTargetCoefficients() + ModSZBase4cD::numCoefficients));
        f.startCoefficientRamp();
        EXPECT_EQ (f.getTransitionLength(), 2048);

        // A later design glides: start + n step, the target on the 2048th step.
        f.setCoefficients (den, other);
        EXPECT_TRUE (f.isDesignPending());
        f.startCoefficientRamp();
        EXPECT_FALSE (f.isDesignPending());
        const double* target = f.getTargetCoefficients();
        for (int n = 1; n <= 2048; ++n)
        {
            double v = 0.0;
            f.processMono (v);
            if (n == 700 || n == 2047)
                for (int k = 0; k < ModSZBase4cD::numCoefficients; ++k)
                    ASSERT_NEAR (f.getCurrentCoefficients()[k], first[(size_t) k] + n * (target[k] - first[(size_t) k]) / 2048.0,
                                 1e-12 * (1.0 + std::abs (target[k])))
                        << n << " " << k;
        }
        EXPECT_FALSE (f.isRamping());
        for (int k = 0; k < ModSZBase4cD::numCoefficients; ++k)
            EXPECT_EQ (f.getCurrentCoefficients()[k], target[k]);

        // A design that cannot be normalised leaves the filter as it was.
        const double zero[5] = {};
        f.setCoefficients (zero, num);
        EXPECT_FALSE (f.isDesignPending());
    }

    // The Cinnabrix B tone stack's roots trade places as High turns: noise
    // through it while High glides 0 -> 1 in steps of a host block (64 samples)
    // peaks no higher than through the settled filters along the way, with a
    // margin for the noise's own crest.
    TEST (ModSZChain, AGlideAcrossRootExchangesStaysBetweenItsEnds)
    {
        const float rate = 48000.0f;
        std::mt19937 random (5u);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        std::vector<double> noise (24000);
        for (auto& v : noise)
            v = unit (random);

        auto peakOf = [&] (auto&& setHigh, bool glide) {
            BKVGTS stage;
            stage.setSampleRate (rate);
            stage.setLow (0.5f);
            stage.setMid (0.5f);
            setHigh (stage, 0);
            stage.reset();
            stage.update();
            double peak = 0.0;
            for (int start = 0; start < (int) noise.size(); start += 64)
            {
                if (glide)
                    setHigh (stage, start);
                stage.startCoefficientRamp();
                for (int i = start; i < start + 64; ++i)
                {
                    double x = noise[(size_t) i];
                    stage.processMono (x);
                    if (i >= 4800)
                        peak = std::max (peak, std::abs (x));
                }
            }
            return peak;
        };

        double held = 0.0;
        for (int k = 0; k <= 8; ++k)
            held = std::max (held, peakOf ([k] (BKVGTS& s, int) { s.setHigh ((float) k / 8.0f); }, false));
        const double during = peakOf ([] (BKVGTS& s, int start) { s.setHigh (std::min (1.0f, (float) start / 12000.0f)); }, true);
        EXPECT_LT (during, 1.5 * held);
    }

    // Two designs of order N far apart: the poles and zeros of network<N>,
    // and the same network with its poles an octave and a half lower and its
    // gain doubled.
    template <int N>
    void twoDesigns (double* denA, double* numA, double* denB, double* numB)
    {
        network<N> (denA, numA);
        double scale = 1.0;
        for (int i = 0; i <= N; ++i, scale *= 2.8)
        {
            denB[i] = denA[i] * scale;
            numB[i] = 2.0 * numA[i];
        }
    }

    // A form (or stage) and the chain alone fed the same sample side by side:
    // the largest chain output and the largest difference so far, and
    // whether the form has just gone onto or off the chain.
    struct BesideTheChain
    {
        double peak = 0.0, error = 0.0;
        bool wasOnChain = false;

        template <class Form, class Chain>
        bool handedOver (Form& form, Chain& chain, double x)
        {
            double y = x;
            form.processMono (y);
            chain.advance();
            const double r = chain.runLeft (x);
            peak = std::max (peak, std::abs (r));
            error = std::max (error, std::abs (y - r));
            const bool switched = form.isOnChain() != wasOnChain;
            wasOnChain = form.isOnChain();
            return switched;
        }
    };

    // Noise through a form while its design moves A -> B -> A in blocks of
    // 64, each move set at one block start and then held: every hand-over
    // between cascade and chain happens on the way. Beside it, the chain
    // alone (IntegratorChain::Glide, never on a cascade) gets the same
    // designs at the same block starts. Returns the largest difference
    // relative to the largest output, and counts the hand-overs seen.
    template <int N, class Form>
    double againstTheChainAlone (float rate, int& handOvers)
    {
        double denA[N + 1], numA[N + 1], denB[N + 1], numB[N + 1];
        twoDesigns<N> (denA, numA, denB, numB);

        Form form;
        IntegratorChain::Glide<N, false> chain;
        form.setSampleRate (rate);
        chain.setSampleRate (rate);
        chain.initialise();
        form.setCoefficients (denA, numA);
        chain.setCoefficients (denA, numA);

        std::mt19937 random (7u);
        std::uniform_real_distribution<double> unit (-1.0, 1.0);
        const int glide = form.getTransitionLength();
        // Each move held longer than a glide, but the third, which comes
        // while the second still glides.
        const int length = 5 * glide;
        const int moves[] = { glide / 2, 2 * glide, 2 * glide + glide / 4, 3 * glide + glide / 2 };
        BesideTheChain beside;
        handOvers = 0;
        for (int start = 0; start < length; start += 64)
        {
            for (int m = 0; m < 4; ++m)
                if (start == moves[m] / 64 * 64)
                {
                    const bool toB = m % 2 == 0;
                    form.setCoefficients (toB ? denB : denA, toB ? numB : numA);
                    chain.setCoefficients (toB ? denB : denA, toB ? numB : numA);
                }
            form.startCoefficientRamp();
            chain.startPendingRamp();
            for (int i = 0; i < 64; ++i)
                if (beside.handedOver (form, chain, unit (random)))
                    ++handOvers;
        }
        EXPECT_FALSE (form.isOnChain());
        return beside.error / beside.peak;
    }

    TEST (ModSZChain, StatesHandedOverGoOnAsTheChainAlone)
    {
        struct Case
        {
            const char* form;
            double (*run) (float, int&);
        };
        const Case cases[] = {
            { "3cD", againstTheChainAlone<3, ModSZBase3cD> },
            { "4cD", againstTheChainAlone<4, ModSZBase4cD> },
            { "5cD", againstTheChainAlone<5, ModSZBase5cD> },
            { "6cD", againstTheChainAlone<6, ModSZBase6cD> },
        };
        for (float rate : { 48000.0f, 384000.0f })
            for (const auto& c : cases)
            {
                int handOvers = 0;
                const double error = c.run (rate, handOvers);
                // Into the chain and back for each stay on it; the second and
                // third moves share one.
                EXPECT_EQ (handOvers, 6) << c.form << " at " << rate;
                EXPECT_LT (error, 1.0e-7) << c.form << " at " << rate;
            }
    }

    // A sine through the Cinnabrix B tone stack while High moves 0.1 -> 0.9 and
    // later 0.9 -> 0 (where the network's order drops, and part of its state
    // shows in no output): where the stage goes onto the chain and where it comes
    // back, its output is the chain's alone (fed the same designs), so the
    // hand-overs add no step. The glide itself bends the level where it starts
    // and stops, as it does on the chain alone.
    TEST (ModSZChain, AHandOverInTheMiddleOfASineHasNoStep)
    {
        const float rate = 48000.0f;
        BKVGTS stage;
        stage.setSampleRate (rate);
        stage.setLow (0.5f);
        stage.setMid (0.5f);
        stage.setHigh (0.1f);
        stage.reset();
        stage.update();
        IntegratorChain::Glide<6, false> chain;
        chain.setSampleRate (rate);
        chain.initialise();
        auto design = [&] {
            double den[7], num[7];
            stage.getAnalogCoefficients (den, num);
            chain.setCoefficients (den, num);
        };
        design();

        std::vector<int> switches;
        BesideTheChain beside;
        for (int start = 0; start < 14400; start += 64)
        {
            const bool move = start == 1984 || start == 7040;
            if (move)
                stage.setHigh (start == 1984 ? 0.9f : 0.0f);
            stage.startCoefficientRamp();
            if (move)
                design();
            chain.startPendingRamp();
            for (int i = start; i < start + 64; ++i)
            {
                const double x = 0.5 * std::sin (2.0 * 3.141592653589793 * 330.0 * i / rate);
                if (beside.handedOver (stage, chain, x))
                    switches.push_back (i);
            }
        }
        EXPECT_EQ (switches, (std::vector<int> { 1984, 4031, 7040, 9087 }));
        EXPECT_GT (beside.peak, 0.1);
        EXPECT_LT (beside.error, 1.0e-5 * beside.peak);
    }
}
