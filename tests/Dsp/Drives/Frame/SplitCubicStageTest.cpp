// The Big Fuzz's third-order networks glide between knob settings without a
// surge: while the coefficients move from one design to another, full-scale
// noise through the stage peaks no higher than it does through either end's
// settled filter (plus a margin for the noise's own crest). The general
// cascade failed this by a factor of several hundred on the tone network
// leaving Tone 0, where its zero assignment flips.

#include "Dsp/Drives/Fuzz/FuzzStages.h"
#include "support/FileNamespace.h"
#include "support/SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    std::vector<float> noise (int length, unsigned seed) { return SeededNoise::uniform ((size_t) length, seed, -1.0f, 1.0f); }

    // Peak of the output over [from, end) of `input`, the knob set to `start`
    // before and to `target` (if >= 0) at sample `switchAt`, in blocks of 64.
    template <class Stage>
    double peak (const std::vector<float>& input, float rate, float start, float target, int switchAt, int from)
    {
        Stage stage;
        stage.setSampleRate (rate);
        stage.setKnob (0, start);
        stage.update();
        std::vector<float> block (64);
        double p = 0.0;
        for (int i = 0; i < (int) input.size(); i += 64)
        {
            if (target >= 0.0f && i == switchAt)
                stage.setKnob (0, target);
            std::copy (input.begin() + i, input.begin() + i + 64, block.begin());
            stage.processMono (block.data(), 64);
            if (i >= from)
                for (float v : block)
                    p = std::max (p, (double) std::abs (v));
        }
        return p;
    }

    struct Glide
    {
        float from, to;
    };

    template <class Stage>
    void expectNoSurge (const char* name, std::initializer_list<Glide> glides)
    {
        for (float rate : { 44100.0f, 192000.0f })
            for (const auto& g : glides)
            {
                const int settle = (int) (0.25f * rate) / 64 * 64;
                const int length = settle + (int) (0.25f * rate) / 64 * 64;
                const auto input = noise (length, 7u);
                const double before = peak<Stage> (input, rate, g.from, -1.0f, 0, settle);
                const double after = peak<Stage> (input, rate, g.to, -1.0f, 0, settle);
                const double gliding = peak<Stage> (input, rate, g.from, g.to, settle, settle);
                EXPECT_LT (gliding, 1.5 * std::max (before, after))
                    << name << " " << g.from << " -> " << g.to << " at " << rate << " Hz";
            }
    }

    TEST (SplitCubicStages, BigFuzzToneGlidesWithoutSurge)
    {
        expectNoSurge<BigMuffToneStage> ("tone", { { 0.0f, 0.108f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.05f, 0.2f }, { 0.3f, 0.0f } });
    }

    TEST (SplitCubicStages, BigFuzzSustainGlidesWithoutSurge)
    {
        expectNoSurge<BigMuffSustainStage> ("sustain", { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.2f, 0.7f } });
    }

    // The tone network's sections keep their roles at every setting: the edge
    // holds the zero at DC and a real pole, the body a stable pair. (That the two
    // together are the network is PedalStageResponseTest's check against H(s).)
    TEST (SplitCubicStages, ToneSectionsKeepTheirRoles)
    {
        for (float knob : { 0.0f, 0.1f, 0.5f, 1.0f })
        {
            BigMuffToneStage stage;
            stage.setSampleRate (48000.0f);
            stage.setKnob (0, knob);
            stage.update();
            const double* b = stage.getBody().getTargetCoefficients();
            const double* e = stage.getEdge().getTargetCoefficients();
            // Edge: the zero at DC (b0 = -b1) and a pole inside the unit circle.
            EXPECT_NEAR (e[1] + e[2], 0.0, 1e-12 * std::abs (e[1])) << knob;
            EXPECT_LT (std::abs (e[0]), 1.0) << knob;
            // Body: a stable biquad (the stability triangle).
            EXPECT_LT (std::abs (b[1]), 1.0) << knob;
            EXPECT_LT (std::abs (b[0]), 1.0 + b[1]) << knob;
        }
    }
}
