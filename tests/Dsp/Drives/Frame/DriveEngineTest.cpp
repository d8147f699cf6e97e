// The fifteen drive pedals (overdrives, distortions, fuzzes) on their frame. With linear synthetic tables a pedal
// below its limits is its filter cascade: checked sample for sample against
// a recursion written here (its own bilinear transform of the polynomials,
// in long double). With saturating tables: bounded, and more harmonics for
// more drive. Then the frame: fade and mute lengths, dry/wet, volume
// targets, missing tables, click-free switching, threads and capacity.

#include "Dsp/Drives/OverdriveDistortion/DriveEngines.h"
#include "Dsp/Drives/Fuzz/FuzzEngines.h"
#include "Dsp/Amps/Frame/StageTestSupport.h"
#include "support/AnalogSections.h"
#include "support/DrivePedals.h"
#include "support/DriveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using P = DriveEngine::Parameter;
    using LD = long double;
    using AnalogSections::highpass;
    using AnalogSections::Section;

    // The cascade one engine is, with its knobs as they stand: sections in
    // chain order and a scale (the linear diode stage's and the outputs').
    struct Cascade
    {
        // Each section is stepped by reference, so the vector carries the filter state from sample
        // to sample. Feed samples in order from the first one, and build a new Cascade for a new
        // run.
        std::vector<Section> sections;
        LD process (LD x)
        {
            for (auto& s : sections)
                x = s.step (x);
            return x;
        }
    };

    using DrivePedals::harmonicRatio;
    using DrivePedals::logSweep;
    using DrivePedals::render;
    using DrivePedals::rms;
    using DrivePedals::set;
    using DrivePedals::sine;

    // What the callback sets is in force from the first rendered sample: the dry path test sets
    // dry/wet 0 here and expects its input back from sample 0. A change made with set afterwards
    // goes through the engine's fades instead.
    template <class Engine>
    std::unique_ptr<Engine> makeEngine (float rate, int blockSize, std::function<void (Engine&)> set = {})
    {
        return DrivePedals::make<Engine> (rate, blockSize, std::move (set));
    }

    //==============================================================================
    // Each engine's cascade at 1x, built from its stages' polynomials.
    template <class Engine>
    Cascade cascadeOf (Engine& e, double fs);

    // Taking the gain as float rounds a network's constant to single precision before it is
    // widened: 0.1 arrives as 0.100000001490116.
    double gainOfRow (float g) { return (double) g; }

    // Reads the analog polynomials a stage holds at this moment, so the engine must already have
    // taken over its knobs. The output gain is folded into the numerator, since g * (num / den) is
    // (g * num) / den.
    template <class Stage>
    Section pedal (const Stage& stage, double fs)
    {
        // A polynomial of degree order has order + 1 coefficients.
        double den[Stage::order + 1], num[Stage::order + 1];
        stage.currentDesign (den, num);
        std::vector<double> d (den, den + Stage::order + 1), n (num, num + Stage::order + 1);
        for (auto& v : n)
            v *= gainOfRow (Stage::Network::outputGain);
        // The order swaps here: currentDesign fills the denominator first, while a Section takes
        // the numerator first.
        return { n, d, fs };
    }

    // 1 + H of the op-amp clipper (the diodes carry nothing of a linear table).
    template <class PreClipper>
    Section opampDrive (const PreClipper& pre, double fs)
    {
        // With H = num / den, 1 + H is (den + num) / den, so the denominator is added to the
        // numerator coefficient by coefficient and stays the denominator. For H = 3 / (1 + s) this
        // gives (4 + s) / (1 + s). Unlike pedal, no output gain is applied.
        double den[PreClipper::order + 1], num[PreClipper::order + 1];
        pre.currentDesign (den, num);
        std::vector<double> d (den, den + PreClipper::order + 1), n (num, num + PreClipper::order + 1);
        for (size_t i = 0; i < n.size(); ++i)
            n[i] += d[i];
        return { n, d, fs };
    }

    // A ratio of two polynomials of degree 0. It lets a plain gain stand in the section list at
    // its place in the chain; the rate has no influence on it.
    Section constant (double g, double fs) { return { { g }, { 1.0 }, fs }; }

// Opens an explicit specialisation whose body may use e and fs. The primary template is declared
// without a body, so an engine in AllEngines that has no specialisation here fails at link time.
#define FDEK_CASCADE(EngineClass) template <> \
Cascade cascadeOf<EngineClass> (EngineClass & e, double fs)

    FDEK_CASCADE (BluesBreakerOverdrive2)
    {
        auto& c = e.getChain();
        // The middle section is a bare gain of about 22.68; 0.68f is widened first and the sum is
        // formed in double.
        return { { pedal (c.stage<BluesBreakerGainStage>(), fs), constant ((double) 0.68f + 22.0, fs), pedal (c.stage<BluesBreakerFilterStage>(), fs) } };
    }
    FDEK_CASCADE (CJOverdrive2)
    {
        auto& c = e.getChain();
        // The pre-clipper belongs to the oversampled part of the chain. Its section is built at
        // fs, so this cascade describes the engine at 1x.
        return { { pedal (c.stage<CJBufferIn>(), fs), opampDrive (c.oversampled().getPreClipper(), fs), pedal (c.stage<CJToneVolumeStage>(), fs),
                   highpass (4.0, fs, 0.24) } };
    }
    FDEK_CASCADE (LittleGreenOverdrive2)
    {
        auto& c = e.getChain();
        // 0.238 * 0.5 is 0.119, the target gain VolumeTargetsAndTheirRamp expects from this
        // pedal's volume stage at its defaults. A change to that gain has to be made in both
        // places.
        return { { highpass (33.0, fs), highpass (16.0, fs), opampDrive (c.oversampled().getPreClipper(), fs), pedal (c.stage<LittleGreenToneStage>(), fs),
                   constant (0.238f * 0.5f, fs) } };
    }
    FDEK_CASCADE (OCDOverdrive2)
    {
        auto& c = e.getChain();
        // No constant follows: whatever gain these two stages have comes from their polynomials
        // and their networks' output gains.
        return { { pedal (c.stage<OCDDriveStage>(), fs), pedal (c.stage<OCDToneVolumeStage>(), fs) } };
    }
    FDEK_CASCADE (TS9Overdrive2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<TS9InputStage>(), fs), opampDrive (c.oversampled().getPreClipper(), fs), pedal (c.stage<TS9ToneStage>(), fs) } };
    }
    FDEK_CASCADE (Distortion3Distortion2)
    {
        auto& c = e.getChain();
        // 0.8 is the volume stage's target at the default knobs, checked by itself in
        // VolumeTargetsAndTheirRamp.
        return { { pedal (c.stage<Distortion3GainStage>(), fs), pedal (c.stage<Distortion3FilterStage>(), fs), constant (0.8, fs) } };
    }
    FDEK_CASCADE (DS1Distortion2)
    {
        auto& c = e.getChain();
        // This pre-clipper goes through pedal and not opampDrive: its response is H alone, without
        // the added 1. The negative gain turns the polarity, which counts because the comparison
        // is made sample by sample and not by level.
        return { { pedal (c.stage<DS1InputStage>(), fs), pedal (c.oversampled().getPreClipper(), fs), pedal (c.stage<DS1ToneStage>(), fs), constant (-0.6, fs) } };
    }
    FDEK_CASCADE (SuperLeadDistortion2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<SuperLeadDriveStage>(), fs), pedal (c.stage<SuperLeadToneStage>(), fs), constant (-0.6, fs) } };
    }
    FDEK_CASCADE (CrunchBoxDistortion2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<CrunchBoxGainStageMK2>(), fs), pedal (c.stage<CrunchBoxToneStage>(), fs), constant (-0.15, fs) } };
    }
    FDEK_CASCADE (RatDistortion2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<RatGainStage>(), fs), pedal (c.stage<RatFilterStage>(), fs), constant (0.275, fs) } };
    }

    // The fuzzes: a linear table passes its input, a gained stage its gain.
    FDEK_CASCADE (BigMuffFuzz2)
    {
        auto& c = e.getChain();
        // The gain between the filters is 1000 / 33, about 30.3. The last constant is the volume
        // target at Level 0.5: -0.54 * 0.5 = -0.27.
        return { { pedal (c.stage<BigMuffSustainStage>(), fs), constant (1000.0 / 33.0, fs), pedal (c.stage<BigMuffToneStage>(), fs), constant (-0.27, fs) } };
    }
    FDEK_CASCADE (BigMuff227Fuzz2)
    {
        auto& c = e.getChain();
        // Two gains of 30.303 in a row are merged into one of about 918.3. Level sits in the
        // output stage's own polynomials here, so no volume constant follows.
        return { { pedal (c.stage<BigMuff227SustainStage>(), fs), constant (30.303 * 30.303, fs), pedal (c.stage<BigMuff227ToneStage>(), fs), pedal (c.stage<BigMuff227OutputStage>(), fs) } };
    }
    FDEK_CASCADE (IFZ52)
    {
        auto& c = e.getChain();
        // Four filters in chain order, then a fixed gain. Level is a knob of the tone stage, so
        // its polynomials already contain it.
        return { { pedal (c.stage<IFZ5FirstStage>(), fs), pedal (c.stage<IFZ5GainStage>(), fs), pedal (c.stage<IFZ5SecondStage>(), fs), pedal (c.stage<IFZ5ToneStage>(), fs),
                   constant ((double) 1.42f, fs) } };
    }
    FDEK_CASCADE (PF2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<PFInputStage>(), fs), pedal (c.stage<PFCreamStage>(), fs), pedal (c.stage<PFPostGainStage>(), fs), pedal (c.stage<PFToneStage>(), fs),
                   constant ((double) 0.65f, fs) } };
    }
    FDEK_CASCADE (ToneBender2)
    {
        auto& c = e.getChain();
        return { { pedal (c.stage<ToneBenderGainStage>(), fs), pedal (c.stage<ToneBenderToneVolumeStage>(), fs) } };
    }
#undef FDEK_CASCADE

    using AllEngines = std::tuple<BluesBreakerOverdrive2, CJOverdrive2, LittleGreenOverdrive2, OCDOverdrive2, TS9Overdrive2,
                                  Distortion3Distortion2, DS1Distortion2, SuperLeadDistortion2, CrunchBoxDistortion2,
                                  RatDistortion2, BigMuffFuzz2, BigMuff227Fuzz2, IFZ52, PF2, ToneBender2>;

    // The fold over the comma operator runs the call for one engine after another in tuple order.
    // The null pointer carries nothing but the type: callers strip the pointer from decltype and
    // must not dereference it.
    template <class Call, size_t... I>
    void forEachEngineImpl (Call&& call, std::index_sequence<I...>)
    {
        (call ((std::tuple_element_t<I, AllEngines>*) nullptr), ...);
    }

    // An engine added to AllEngines joins every test that loops through here, and then needs its
    // cascadeOf as well.
    template <class Call>
    void forEachEngine (Call&& call)
    {
        forEachEngineImpl (call, std::make_index_sequence<std::tuple_size_v<AllEngines>>());
    }

    // The three amplitudes add up to 2.1 times the given one, which bounds the peak: 2.1e-4 for an
    // amplitude of 1e-4.
    float multiSine (int i, double rate, double amplitude)
    {
        return sine (i, 200.0, rate, amplitude) + sine (i, 700.0, rate, 0.7 * amplitude)
               + sine (i, 1500.0, rate, 0.4 * amplitude);
    }

    TEST (DriveEngines, BelowTheirLimitsEachPedalIsItsFilterCascade)
    {
        // Must stand before the engines are made, because they find their tables while being
        // built: the missing-table tests delete a file, make the engine and put the files back at
        // once. The object is named so that it lasts to the end of the test.
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        const double fs = 44100.0;
        // The volume ramp at 44.1 kHz takes 2048 samples, so 8192 samples of silence leave it
        // finished four times over. Silence also leaves the filters at rest, which is the state
        // the reference recursion starts from.
        const int settle = 8192, length = 6000;
        // Small enough to stay below the limits behind large gains: a peak of 2.1e-4 times the 918
        // of BigMuff227Fuzz2 is about 0.19.
        const double amplitude = 1.0e-4;

        forEachEngine ([&] (auto* type) {
            using Engine = std::remove_pointer_t<decltype (type)>;
            auto e = makeEngine<Engine> ((float) fs, 64);
            // An ASSERT leaves just this lambda call, so the engines after a failing one are still
            // tested.
            ASSERT_FALSE (e->hasMissingData());

            // Silence first: the output volume stages ramp up from 0 after a reset.
            std::vector<float> out ((size_t) (settle + length), 0.0f);
            for (int i = 0; i < length; ++i)
                out[(size_t) (settle + i)] = multiSine (i, fs, amplitude);
            // render works in place, so the input is kept for the reference and for the
            // oversampled runs.
            const auto input = out;
            render (*e, out, nullptr, 64);

            // Built after the render on purpose: knob requests reach the stages at the start of a
            // block, so before the first block the polynomials might not match the knobs.
            auto cascade = cascadeOf<Engine> (*e, fs);
            double worst = 0.0, peak = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double expected = (double) cascade.process ((LD) input[(size_t) (settle + i)]);
                worst = std::max (worst, std::abs (expected - (double) out[(size_t) (settle + i)]));
                peak = std::max (peak, std::abs (expected));
            }
            // Shows that a signal really comes through; the next bound is relative to this peak
            // and would mean little without one.
            EXPECT_GT (peak, 1.0e-6) << typeid (Engine).name();
            // 2e-4 of the peak is about -74 dB. The engine's samples are float while the reference
            // runs in long double, so exact equality cannot be asked for.
            EXPECT_LT (worst, 2.0e-4 * peak) << typeid (Engine).name() << ": peak " << peak;

            // At 2x, 4x and 8x the same, delayed and shaped within the
            // oversampling filters' pass-band ripple.
            const double rms1 = rms (out, (size_t) settle + 2000);
            // The choice is scaled by 3 and rounded to the exponent: 1/3 gives 1 (2x), 2/3 gives 2
            // (4x) and 1 gives 3 (8x).
            for (float choice : { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
            {
                auto o = makeEngine<Engine> ((float) fs, 64, [choice] (Engine& x) { x.setParameter (P::oversampling, choice); });
                auto y = input;
                render (*o, y, nullptr, 64);
                // Levels are compared and not samples, as the oversampled output comes later. A
                // ratio within 0.02 of 1 is about 0.17 dB.
                EXPECT_NEAR (rms (y, (size_t) settle + 2000) / rms1, 1.0, 0.02) << typeid (Engine).name() << " at " << choice;
            }
        });
    }

    // Installs no tables of its own, so the saturating ones must already be in place when it runs.
    // A test that deletes or replaces table files has to put them back.
    TEST (DriveEngines, SaturatingTablesStayBoundedAndDistortMoreWithMoreDrive)
    {
        const double fs = 44100.0;
        forEachEngine ([&] (auto* type) {
            using Engine = std::remove_pointer_t<decltype (type)>;
            for (int e = 0; e <= 3; ++e)
            {
                auto engine = makeEngine<Engine> ((float) fs, 128, [e] (Engine& x) {
                    x.setParameter (P::oversampling, (float) e / 3.0f);
                    // The hardest case: input volume 1 doubles the signal, so a full-scale sweep
                    // enters the pedal at a peak of 2, with drive and level at their maximum.
                    x.setParameter (P::inputVolume, 1.0f);
                    x.setParameter (P::drive, 1.0f);
                    x.setParameter (P::level, 1.0f);
                });
                // A logarithmic sweep from 100 Hz to 5 kHz at full scale.
                auto x = logSweep ((int) (0.4 * fs), fs, 100.0, 50.0);
                render (*engine, x, nullptr, 128);
                // ASSERT stops at the first bad sample, so a runaway filter reports one value
                // instead of thousands.
                for (float v : x)
                    ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 16.0f) << typeid (Engine).name() << " x" << (1 << e) << ": " << v;
            }

            // Harmonics against the fundamental of a 220 Hz tone, soft enough
            // that the lowest drive does not clip hard already.
            double previous = -1.0;
            // The ratio must rise strictly from step to step. The start value of -1 lets the first
            // drive pass even with a ratio of 0.
            for (float drive : { 0.2f, 0.5f, 0.9f })
            {
                // A new engine for each drive, so that no filter state or ramp from the previous
                // setting reaches the measurement.
                auto engine = makeEngine<Engine> ((float) fs, 128, [drive] (Engine& x) { x.setParameter (P::drive, drive); });
                const int n = (int) (0.5 * fs);
                std::vector<float> y ((size_t) n);
                for (int i = 0; i < n; ++i)
                    y[(size_t) i] = sine (i, 220.0, fs, 0.05);
                render (*engine, y, nullptr, 128);
                const double ratio = harmonicRatio (y, fs, 220.0, 12);
                EXPECT_GT (ratio, previous) << typeid (Engine).name() << " at drive " << drive;
                previous = ratio;
            }
        });
    }

    TEST (DriveFrame, FadeAndMuteLengthsByRate)
    {
        struct Case
        {
            float rate;
            int bypassFade, mute;
        };
        // Fades last about 4.5 ms and mutes 250 ms: 44100 * 0.0045 = 198.45 gives 198, and 44100 /
        // 4 = 11025. At 48 kHz 4.5 ms would be 216 samples, yet 215 is expected, and 431 rather
        // than 432 at 96 kHz, so these entries must not be rounded up.
        const Case cases[] = { { 44100.0f, 198, 11025 }, { 48000.0f, 215, 12000 }, { 96000.0f, 431, 24000 }, { 192000.0f, 863, 48000 } };
        for (const auto& c : cases)
        {
            auto e = makeEngine<TS9Overdrive2> (c.rate, 256);
            std::vector<float> x (4096);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = sine ((int) i, 300.0, c.rate, 0.4);
            auto y = x;
            // Despite its name, OnBypass at 1 means the pedal is on and at 0 that it is bypassed.
            // Set before the first block, it makes the fade start at sample 0.
            set (*e, P::onBypass, 0.0f);
            render (*e, y, nullptr, 256);
            EXPECT_EQ (e->getFadeLength(), c.bypassFade) << c.rate;
            // From the end of the fade on, the input passes bit for bit.
            size_t firstExact = y.size();
            // Searching from the end finds where the unbroken exact stretch begins; a sample that
            // happens to match during the fade does not count. The loop tests i before
            // decrementing it, so the unsigned index stops at 0 without wrapping.
            for (size_t i = y.size(); i-- > 0;)
            {
                if (y[i] != x[i])
                    break;
                firstExact = i;
            }
            // At 44.1 kHz the exact stretch must begin between samples 197 and 200.
            EXPECT_LE (firstExact, (size_t) c.bypassFade + 2) << c.rate;
            EXPECT_GE (firstExact, (size_t) c.bypassFade - 1) << c.rate;

            // Oversampling while on: fade to silence over the mute length.
            auto m = makeEngine<TS9Overdrive2> (c.rate, 256);
            set (*m, P::oversampling, 1.0f / 3.0f);
            std::vector<float> z ((size_t) c.mute + 2048);
            for (size_t i = 0; i < z.size(); ++i)
                z[i] = sine ((int) i, 300.0, c.rate, 0.4);
            render (*m, z, nullptr, 256);
            EXPECT_EQ (m->getFadeLength(), c.mute);
            size_t firstSilent = z.size();
            // Searched from the end again, so that a zero of the sine during the fade is not taken
            // for silence.
            for (size_t i = z.size(); i-- > 0;)
            {
                if (z[i] != 0.0f)
                    break;
                firstSilent = i;
            }
            // The gains accumulate float steps: a few samples either way.
            EXPECT_NEAR ((double) firstSilent, (double) c.mute, 3.0 + 0.001 * c.mute) << c.rate;
            // Reaching silence does not change the factor by itself. The rebuild is done by
            // timerCallback, and the fade back in starts from there.
            EXPECT_EQ (m->getAppliedExponent(), 0);
            m->timerCallback();
            EXPECT_EQ (m->getAppliedExponent(), 1);
            EXPECT_EQ (m->getFadeState(), BypassFadeState::fadingInFromSilence);
        }
    }

    TEST (DriveFrame, OversamplingRequestsAndTheRebuild)
    {
        auto e = makeEngine<OCDOverdrive2> (48000.0f, 128);
        std::vector<float> block (128, 0.1f);
        // processMono overwrites its buffer, so it is refilled for every block. A block of 128
        // samples is about 2.7 ms at 48 kHz.
        auto run = [&] (int blocks) {
            for (int i = 0; i < blocks; ++i)
            {
                std::fill (block.begin(), block.end(), 0.1f);
                e->processMono (block.data(), 128);
            }
        };

        // The factor in force asked for again: nothing happens.
        set (*e, P::oversampling, 0.0f);
        run (2);
        EXPECT_EQ (e->getFadeState(), BypassFadeState::active);

        // 0.5 is step 2 (the tie goes to even), 1/6 is step 0 (its float
        // product is exactly 0.5).
        e->setParameter (P::oversampling, 0.5f);
        EXPECT_EQ (e->getRequestedExponent(), 2);
        e->setParameter (P::oversampling, 1.0f / 6.0f);
        EXPECT_EQ (e->getRequestedExponent(), 0);

        // A request during the mute continues from the gains reached; the
        // factor asked for last is the one built.
        set (*e, P::oversampling, 1.0f);
        // 20 blocks are 2560 samples, roughly a fifth of the 12000-sample mute, so the wet gain is
        // still on its way down.
        run (20);
        const float wetMidway = e->getWetGain();
        EXPECT_LT (wetMidway, 1.0f);
        set (*e, P::oversampling, 1.0f / 3.0f);
        run (1);
        // Had the second request restarted the mute from full gain, the wet gain would have jumped
        // up here.
        EXPECT_LE (e->getWetGain(), wetMidway);
        // 25600 samples, more than twice the mute. The pedal then waits in silence for the tick,
        // however many blocks follow.
        run (200);
        EXPECT_EQ (e->getFadeState(), BypassFadeState::silent);
        EXPECT_TRUE (e->isSilentReached());
        e->timerCallback();
        // Exponent 1 and not 3: the first request was replaced before any rebuild took place. The
        // next line checks that the chain's oversampler agrees with the engine.
        EXPECT_EQ (e->getAppliedExponent(), 1);
        EXPECT_EQ (e->getChain().oversampled().getActiveExponent(), 1);
        run (200);
        EXPECT_EQ (e->getFadeState(), BypassFadeState::active);

        // While bypassed: the audio is left alone and the rebuild runs at the next tick.
        set (*e, P::onBypass, 0.0f);
        // 1280 samples, well past the 215-sample bypass fade.
        run (10);
        ASSERT_EQ (e->getFadeState(), BypassFadeState::bypassed);
        set (*e, P::oversampling, 2.0f / 3.0f);
        std::vector<float> x (128), y;
        for (int i = 0; i < 128; ++i)
            x[(size_t) i] = sine (i, 500.0, 48000.0, 0.5);
        y = x;
        e->processMono (y.data(), 128);
        // The request must not start a mute here, since the listener hears the plain input. The
        // factor still changes at the next tick.
        EXPECT_EQ (x, y);
        e->timerCallback();
        EXPECT_EQ (e->getAppliedExponent(), 2);
        EXPECT_EQ (e->getChain().oversampled().getActiveExponent(), 2);
    }

    TEST (DriveFrame, DryWetZeroIsTheAlignedDryPath)
    {
        std::vector<float> x (3000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 440.0, 44100.0, 0.7);

        auto plain = makeEngine<RatDistortion2> (44100.0f, 128, [] (RatDistortion2& e) { e.setParameter (P::dryWet, 0.0f); });
        auto y = x;
        render (*plain, y, nullptr, 128);
        EXPECT_EQ (x, y); // bit for bit at 1x

        // Input volume 0 shows that the dry path is taken before the input gain: were it taken
        // after, the output would be silent instead of the delayed input.
        auto over = makeEngine<RatDistortion2> (44100.0f, 128, [] (RatDistortion2& e) {
            e.setParameter (P::dryWet, 0.0f);
            e.setParameter (P::oversampling, 2.0f / 3.0f);
            e.setParameter (P::inputVolume, 0.0f);
        });
        OversamplingAlignment alignment;
        alignment.setSampleRate (44100.0f);
        alignment.setOversampling (2);
        // update comes after the rate and the exponent, so that both are known when the alignment
        // is brought up to date. Exponent 2 matches the 2/3 chosen above.
        alignment.update();
        auto aligned = x, z = x;
        // The reference takes 3000 samples in one call while the engine works in blocks of 128, so
        // the equality also requires that the delay does not depend on block borders.
        alignment.processMono (aligned.data(), (int) aligned.size());
        render (*over, z, nullptr, 128);
        EXPECT_EQ (aligned, z);
    }

    TEST (DriveFrame, VolumeTargetsAndTheirRamp)
    {
        // The temporary engine lives to the end of the full expression, so its stage can still be
        // read here. Level stands at its default of 0.5 in these five checks.
        EXPECT_FLOAT_EQ (makeEngine<LittleGreenOverdrive2> (44100.0f, 64)->getChain().stage<LittleGreenVolumeStage>().getTargetGain(), 0.119f);
        EXPECT_FLOAT_EQ (makeEngine<Distortion3Distortion2> (44100.0f, 64)->getChain().stage<DriveVolumeStage>().getTargetGain(), 0.8f);
        EXPECT_FLOAT_EQ (makeEngine<DS1Distortion2> (44100.0f, 64)->getChain().stage<DS1VolumeStage>().getTargetGain(), -0.6f);
        EXPECT_FLOAT_EQ (makeEngine<CrunchBoxDistortion2> (44100.0f, 64)->getChain().stage<DriveVolumeStage>().getTargetGain(), -0.15f);
        EXPECT_FLOAT_EQ (makeEngine<RatDistortion2> (44100.0f, 64)->getChain().stage<DriveVolumeStage>().getTargetGain(), 0.275f);

        // After a reset the gain climbs from 0 over the band's ramp; a new
        // target mid-ramp ramps on from the gain reached.
        struct Case
        {
            float rate;
            int length;
        };
        // The length follows the rate band and not the exact rate: 1024 samples are 32 ms at 32
        // kHz, 2048 about 46 ms at 44.1 kHz.
        for (const auto& c : { Case { 32000.0f, 1024 }, Case { 44100.0f, 2048 }, Case { 96000.0f, 4096 }, Case { 192000.0f, 8192 } })
        {
            DriveVolumeStage v;
            v.setSampleRate (c.rate);
            v.initialise();
            v.setTargetGain (0.5f);
            // An input of ones makes the output the gain itself, sample by sample.
            std::vector<float> ones ((size_t) c.length * 2, 1.0f);
            v.processMono (ones.data(), c.length / 2);
            // The gain moves before it is applied, so the first sample already has one step: 0.5 /
            // 1024, about 0.00049, at 32 kHz.
            EXPECT_NEAR (ones[0], 0.5f / (float) c.length, 1e-7f);
            EXPECT_NEAR (v.getCurrentGain(), 0.25f, 1e-4f);
            v.setTargetGain (-0.25f);
            v.processMono (ones.data() + c.length / 2, c.length);
            // The new ramp takes the full length again, from 0.25 to -0.25, so its step is -0.5 /
            // length. Starting from 0 or from the old target would show as a jump.
            EXPECT_NEAR (ones[(size_t) c.length / 2], 0.25f - 0.5f / (float) c.length, 1e-5f);
            // Exact equality: the end of a ramp must land on the target itself and not on a sum of
            // rounded steps.
            EXPECT_EQ (v.getCurrentGain(), -0.25f);
        }
    }

    TEST (DriveFrame, TheHeavyPedalsRailLimit)
    {
        struct Row
        {
            double in, out;
        };
        // The curve still returns its input at 4.0, bends above that and stays at 4.4f from about
        // 4.6607 on. The negative row checks that it is symmetric.
        const Row rows[] = { { 4.0, 4.0 }, { 4.5, (double) 4.3765316f }, { 4.660716391, (double) 4.4f }, { 4.6607, 4.4000001 }, { 5.0, (double) 4.4f }, { 100.0, (double) 4.4f }, { -10.0, -(double) 4.4f } };
        for (const auto& r : rows)
            EXPECT_NEAR (OpampLimiter::softLimit (r.in), r.out, 2e-7) << r.in;
        OpampLimiter limiter;
        double l = 10.0, right = 0.1;
        limiter.softLimitStereo (l, right);
        EXPECT_EQ (l, (double) 4.4f);
        // The value passes through float on its way, even below the limit: 0.1 comes back as
        // 0.100000001490116, so a comparison with the double 0.1 would fail.
        EXPECT_EQ (right, (double) 0.1f);
    }

    TEST (DriveFrame, MissingTablesSilenceThePedalButNotTheBypass)
    {
        // The order matters: delete the file, make the engine so that it misses the table, then
        // put the files back for the tests that follow. The engine goes on reporting the missing
        // data.
        DeviceTables::tableFile ("MDRD1.dat").deleteFile();
        auto e = makeEngine<OCDOverdrive2> (44100.0f, 128);
        DriveTables::install (DriveTables::Shape::saturating);
        ASSERT_TRUE (e->hasMissingData());

        std::vector<float> x (2048);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 300.0, 44100.0, 0.5);
        auto on = x;
        render (*e, on, nullptr, 128);
        for (float v : on)
            ASSERT_EQ (v, 0.0f);

        // Off: a fade from silence to the input, then the input itself.
        auto off = x;
        set (*e, P::onBypass, 0.0f);
        render (*e, off, nullptr, 128);
        // The pedal contributes silence, so the output is the input times a gain between 0 and 1
        // and cannot exceed it. 200 samples cover the 198-sample fade at 44.1 kHz.
        for (size_t i = 0; i < 200; ++i)
            EXPECT_LE (std::abs (off[i]), std::abs (x[i]) + 1e-7f) << i;
        for (size_t i = 200; i < off.size(); ++i)
            ASSERT_EQ (off[i], x[i]);
        // And on again: back to silence over the same fade.
        auto back = x;
        set (*e, P::onBypass, 1.0f);
        render (*e, back, nullptr, 128);
        // After 10 of 198 samples most of the input must still be there; a hard cut would give 0.
        EXPECT_NE (back[10], 0.0f);
        for (size_t i = 200; i < back.size(); ++i)
            ASSERT_EQ (back[i], 0.0f);
        // An oversampling change still completes.
        set (*e, P::oversampling, 1.0f);
        // 20000 samples outlast the 11025-sample mute, so the tick finds the pedal silent and can
        // rebuild.
        std::vector<float> s (20000, 0.1f);
        render (*e, s, nullptr, 128);
        e->timerCallback();
        EXPECT_EQ (e->getAppliedExponent(), 3);
    }

    TEST (DriveFrame, SwitchingNeverClicks)
    {
        // Steady output steps with the two settings are s1, s2 (peaks p1, p2);
        // a linear crossfade of L samples between them steps at most
        // max (s1, s2) + (p1 + p2) / L per sample. The bound takes 1.25 times
        // the steady steps and (p1 + p2) / L with the shortest fade (4.5 ms).
        const float rate = 48000.0f;
        const int blockSize = 64;
        const int n = (int) (1.2 * rate);
        auto input = [&] (int i) { return sine (i, 110.0, rate, 0.5); };
        auto steepest = [] (const std::vector<float>& y, size_t from, size_t to) {
            double worst = 0.0;
            for (size_t i = from + 1; i < to; ++i)
                worst = std::max (worst, (double) std::abs (y[i] - y[i - 1]));
            return worst;
        };
        auto peakOf = [] (const std::vector<float>& y) {
            double p = 0.0;
            for (float v : y)
                p = std::max (p, (double) std::abs (v));
            return p;
        };
        // Measures one fixed setting from 0.3 s on, after the volume ramp of the start, and
        // returns the largest step and peak through the references.
        auto steady = [&] (std::function<void (LittleGreenOverdrive2&)> setup, double& step, double& peak) {
            auto e = makeEngine<LittleGreenOverdrive2> (rate, blockSize, setup);
            std::vector<float> y ((size_t) n);
            for (int i = 0; i < n; ++i)
                y[(size_t) i] = input (i);
            render (*e, y, nullptr, blockSize);
            step = steepest (y, (size_t) (0.3 * rate), y.size());
            peak = peakOf (std::vector<float> (y.begin() + (long) (0.3 * rate), y.end()));
        };
        double sOn, pOn, sDry, pDry;
        steady ({}, sOn, pOn);
        steady ([] (LittleGreenOverdrive2& e) { e.setParameter (P::dryWet, 0.0f); }, sDry, pDry);
        // The bypassed pedal returns the sine itself, so its steepest step is known: 2 pi * 110 /
        // 48000 * 0.5, about 0.0072.
        const double sOff = 2.0 * M_PI * 110.0 / rate * 0.5, pOff = 0.5;
        // Takes the largest step and peak of the three states, with twice the largest peak in
        // place of p1 + p2, so one bound covers every pair of states. 216 samples are 4.5 ms at 48
        // kHz.
        const double bound = 1.25 * std::max ({ sOn, sDry, sOff }) + (std::max ({ pOn, pDry, pOff }) * 2.0) / 216.0;

        struct Scenario
        {
            const char* what;
            // Must be sorted by time: the loop below walks through them with a single index, and
            // an early event after a late one would be held back.
            std::vector<std::pair<double, std::pair<int, float>>> events; // seconds, (parameter, value)
            // Whether the message thread's tick is played. Scenarios that change the oversampling
            // need it, otherwise the pedal would stay muted and the fade back in would go
            // untested.
            bool ticks;
        };
        const Scenario scenarios[] = {
            { "dry/wet to 0 and back", { { 0.4, { P::dryWet, 0.0f } }, { 0.7, { P::dryWet, 1.0f } } }, false },
            { "off, and on again mid-fade", { { 0.4, { P::onBypass, 0.0f } }, { 0.4021, { P::onBypass, 1.0f } }, { 0.7, { P::onBypass, 0.0f } } }, false },
            { "oversampling change", { { 0.4, { P::oversampling, 1.0f / 3.0f } } }, true },
            { "oversampling, then off during the mute, then on", { { 0.4, { P::oversampling, 1.0f } }, { 0.5, { P::onBypass, 0.0f } }, { 0.8, { P::onBypass, 1.0f } } }, true },
            { "off, then oversampling during the fade out", { { 0.4, { P::onBypass, 0.0f } }, { 0.401, { P::oversampling, 2.0f / 3.0f } }, { 0.6, { P::onBypass, 1.0f } } }, true },
            // Switched off half-way back in from the rebuild's silence: the wet
            // signal falls from the gain it reached while the input rises.
            { "oversampling, then off while fading back in", { { 0.4, { P::oversampling, 1.0f / 3.0f } }, { 0.8, { P::onBypass, 0.0f } } }, true },
        };
        for (const auto& sc : scenarios)
        {
            auto e = makeEngine<LittleGreenOverdrive2> (rate, blockSize);
            std::vector<float> y ((size_t) n);
            for (int i = 0; i < n; ++i)
                y[(size_t) i] = input (i);
            size_t next = 0;
            const int tickEvery = (int) (0.01f * rate);
            render (*e, y, nullptr, blockSize, [&] (int start) {
                // Events take effect at the first block that starts at or after their time. 0.4 s
                // is sample 19200, a block start; 0.4021 s is sample 19300 and waits until 19328,
                // 128 samples into the 215-sample fade. The loop handles several events due at one
                // block.
                while (next < sc.events.size() && start >= (int) (sc.events[next].first * rate))
                {
                    set (*e, sc.events[next].second.first, sc.events[next].second.second);
                    ++next;
                }
                // Block starts are multiples of 64, so one block in each stretch of 480 samples
                // passes: 512 leaves 32 and ticks, 576 leaves 96 and does not.
                if (sc.ticks && start % tickEvery < blockSize)
                    e->timerCallback();
            });
            EXPECT_LE (steepest (y, (size_t) (0.3 * rate), y.size()), bound) << sc.what;
        }
    }

    TEST (DriveFrame, ChangesFromAnotherThreadWhileBlocksRun)
    {
        auto e = makeEngine<TS9Overdrive2> (48000.0f, 128);
        std::atomic<bool> running { true };
        std::thread changer = DrivePedals::randomChangesOn (*e, running, 7, P::numDriveParameters, [] { std::this_thread::yield(); });
        DrivePedals::expectBoundedStereoBlocks (*e, 3000, 20.0f, [&e] (int block) {
            // One tick every 512 samples, run between blocks, so rebuilds happen while the other
            // thread keeps changing parameters.
            if (block % 4 == 0)
                e->timerCallback(); // the message thread's tick
        });
        running = false;
        // The thread uses the engine and the flag by reference, so it must end before they are
        // destroyed. Destroying a std::thread that was not joined would also terminate the
        // program.
        changer.join();
    }

    TEST (DriveFrame, LongBlocksRunInPiecesOfTheCapacity)
    {
        // Different tones on the two sides, so that swapped or mixed channels would show.
        std::vector<float> x (5000), y (5000);
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = sine ((int) i, 330.0, 44100.0, 0.6);
            y[i] = sine ((int) i, 250.0, 44100.0, 0.6);
        }
        auto big = makeEngine<CJOverdrive2> (44100.0f, 64);
        auto small = makeEngine<CJOverdrive2> (44100.0f, 64);
        auto a = x, b = y, c = x, d = y;
        big->processStereo (a.data(), b.data(), (int) a.size()); // 78 times the capacity
        render (*small, c, &d, 64);
        // 5000 samples are 78 pieces of 64 and a rest of 8. The results can match bit for bit only
        // if the long call processes the same pieces as the separate blocks.
        EXPECT_EQ (a, c);
        EXPECT_EQ (b, d);
    }

    TEST (DriveFrame, MeterFollowsTheInputAfterItsGain)
    {
        auto e = makeEngine<RatDistortion2> (48000.0f, 64, [] (RatDistortion2& x) { x.setParameter (P::inputVolume, 1.0f); });
        std::vector<float> x (64, 0.0f);
        x[0] = 0.75f; // x2: full scale
        e->processMono (x.data(), 64);
        const float release = DriveEngine::peakReleaseFor (48000.0f);
        // 0.75 * 2 would be 1.5, but the meter is expected to start from 1 at sample 0 and then
        // fall for the remaining 63 samples of the block.
        EXPECT_NEAR (e->getInputPeak(), std::pow (release, 63.0f), 1e-5f);
        std::vector<float> silence (4 * 48000, 0.0f); // e^-20 of the peak: below the floor
        render (*e, silence, nullptr, 64);
        // Exactly 0 and not a tiny remainder: below its floor the meter drops to 0.
        EXPECT_EQ (e->getInputPeak(), 0.0f);
    }

    //==============================================================================
    TEST (FuzzEngines, ParametersAndBlockNames)
    {
        struct Key
        {
            const char* name;
            float defaultValue;
        };
        // The position in this table is the parameter index, so the order is checked along with
        // the names. The drive knob is called Fuzz on these pedals.
        const Key keys[] = { { "OnBypass", 1.0f }, { "InputVolume", 0.5f }, { "Fuzz", 0.5f }, { "Tone", 0.5f }, { "Level", 0.5f }, { "DryWet", 1.0f }, { "Oversampling", 0.0f } };
        auto check = [&] (DriveEngine& e, const char* blockName) {
            EXPECT_STREQ (e.getName(), blockName);
            ASSERT_EQ (e.getNumParameters(), 7) << blockName;
            for (int i = 0; i < 7; ++i)
            {
                EXPECT_STREQ (e.getParameterName (i), keys[i].name) << blockName;
                EXPECT_EQ (e.getDefaultValue (i), keys[i].defaultValue) << blockName << " " << keys[i].name;
                EXPECT_EQ (e.getParameter (i), keys[i].defaultValue) << blockName << " " << keys[i].name;
            }
            // Index 7 is one past the last parameter and must give an empty name and 0 instead of
            // reading beyond the table.
            EXPECT_STREQ (e.getParameterName (7), "");
            EXPECT_EQ (e.getDefaultValue (7), 0.0f);
        };
        check (*makeEngine<BigMuffFuzz2> (44100.0f, 64), "BigMuffFuzz2");
        // The block name differs from the class name here, and the test pins it as it is.
        check (*makeEngine<BigMuff227Fuzz2> (44100.0f, 64), "BigMuffFuzz");
        check (*makeEngine<IFZ52> (44100.0f, 64), "IFZ52");
        check (*makeEngine<PF2> (44100.0f, 64), "PF2");
        check (*makeEngine<ToneBender2> (44100.0f, 64), "ToneBender2");
    }

    TEST (FuzzEngines, EachKnobReachesItsStage)
    {
        // Knob positions land unchanged in the stage they redesign (the tapers
        // live in the networks); the Big Fuzz's Level sets its volume target.
        const float v = 0.8f;
        auto big = makeEngine<BigMuffFuzz2> (44100.0f, 64);
        auto trans = makeEngine<BigMuff227Fuzz2> (44100.0f, 64);
        auto vintage = makeEngine<IFZ52> (44100.0f, 64);
        auto sustainer = makeEngine<PF2> (44100.0f, 64);
        auto zepp = makeEngine<ToneBender2> (44100.0f, 64);
        // These are plain pointers that own nothing; the unique_ptrs above keep the engines alive.
        const std::initializer_list<DriveEngine*> engines { big.get(), trans.get(), vintage.get(), sustainer.get(), zepp.get() };
        // 0.8 differs from the default 0.5, so a knob that never reaches its stage is noticed.
        // Three knobs on five pedals give the fifteen rows below.
        for (int p : { (int) P::drive, (int) P::tone, (int) P::level })
            for (DriveEngine* e : engines)
                set (*e, p, v);
        // The requests reach the stages at the next block's start.
        std::vector<float> block (64, 0.0f);
        for (DriveEngine* e : engines)
            e->processMono (block.data(), (int) block.size());

        struct Row
        {
            const char* what;
            float held, expected;
        };
        // The rows read the stages while the table is built, so it must stay after the processed
        // block. For the volume target the expected value is -0.54 * 0.8 = -0.432.
        const Row rows[] = {
            { "big fuzz", big->getChain().stage<BigMuffSustainStage>().getKnob (0), v },
            { "big tone", big->getChain().stage<BigMuffToneStage>().getKnob (0), v },
            { "big level", big->getChain().stage<DriveVolumeStage>().getTargetGain(), -0.54f * v },
            { "trans fuzz", trans->getChain().stage<BigMuff227SustainStage>().getKnob (0), v },
            { "trans tone", trans->getChain().stage<BigMuff227ToneStage>().getKnob (0), v },
            { "trans level", trans->getChain().stage<BigMuff227OutputStage>().getKnob (0), v },
            { "vintage fuzz", vintage->getChain().stage<IFZ5GainStage>().getKnob (0), v },
            { "vintage tone", vintage->getChain().stage<IFZ5ToneStage>().getKnob (FuzzNetworks::VintageTone::tone), v },
            { "vintage level", vintage->getChain().stage<IFZ5ToneStage>().getKnob (FuzzNetworks::VintageTone::level), v },
            { "sustainer fuzz", sustainer->getChain().stage<PFCreamStage>().getKnob (0), v },
            { "sustainer tone", sustainer->getChain().stage<PFToneStage>().getKnob (FuzzNetworks::SustainerTone::tone), v },
            { "sustainer level", sustainer->getChain().stage<PFToneStage>().getKnob (FuzzNetworks::SustainerTone::level), v },
            { "zepp fuzz", zepp->getChain().stage<ToneBenderGainStage>().getKnob (0), v },
            { "zepp tone", zepp->getChain().stage<ToneBenderToneVolumeStage>().getKnob (FuzzNetworks::ZeppToneVolume::tone), v },
            { "zepp level", zepp->getChain().stage<ToneBenderToneVolumeStage>().getKnob (FuzzNetworks::ZeppToneVolume::level), v },
        };
        for (const auto& r : rows)
            EXPECT_FLOAT_EQ (r.held, r.expected) << r.what;
        // At the default Level 0.5.
        EXPECT_FLOAT_EQ (makeEngine<BigMuffFuzz2> (44100.0f, 64)->getChain().stage<DriveVolumeStage>().getTargetGain(), -0.27f);
    }

    TEST (FuzzEngines, MonoRunsTheSameChainAsStereo)
    {
        // Fed the same signal on both sides, stereo's left is mono, sample for
        // sample, at every factor (the chain order is one for both).
        std::vector<float> x (6000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 196.0, 48000.0, 0.3) + sine ((int) i, 1250.0, 48000.0, 0.1);
        auto check = [&] (auto* type, float choice) {
            using Engine = std::remove_pointer_t<decltype (type)>;
            // Two separate engines, because one engine would carry its filter and fade state from
            // the mono run into the stereo run.
            auto mono = makeEngine<Engine> (48000.0f, 128, [choice] (Engine& e) { e.setParameter (P::oversampling, choice); });
            auto stereo = makeEngine<Engine> (48000.0f, 128, [choice] (Engine& e) { e.setParameter (P::oversampling, choice); });
            auto m = x, l = x, r = x;
            render (*mono, m, nullptr, 128);
            render (*stereo, l, &r, 128);
            EXPECT_EQ (m, l) << typeid (Engine).name() << " at " << choice;
            // The sides share a design but must keep separate states: with shared state the right
            // side would differ from the left.
            EXPECT_EQ (l, r) << typeid (Engine).name() << " at " << choice;
        };
        for (float choice : { 0.0f, 2.0f / 3.0f })
        {
            check ((IFZ52*) nullptr, choice);
            check ((BigMuff227Fuzz2*) nullptr, choice);
            check ((PF2*) nullptr, choice);
        }
    }

    TEST (FuzzEngines, OneTableFileMissingSilencesThePedal)
    {
        // The two clippers of the Trans and Vintage Fuzz read one table: one of
        // its two files gone and neither plays; the bypass still passes.
        struct Case
        {
            const char* file;
            // A factory and not a finished engine, as the engine has to be made after its file was
            // deleted.
            std::function<std::unique_ptr<DriveEngine>()> make;
        };
        const Case cases[] = {
            { "TFZD1.meta", [] { return std::unique_ptr<DriveEngine> (makeEngine<BigMuff227Fuzz2> (44100.0f, 128)); } },
            { "VFZD1.dat", [] { return std::unique_ptr<DriveEngine> (makeEngine<IFZ52> (44100.0f, 128)); } },
            { "BFZD1.dat", [] { return std::unique_ptr<DriveEngine> (makeEngine<BigMuffFuzz2> (44100.0f, 128)); } },
            { "ZFZD1Output.dat", [] { return std::unique_ptr<DriveEngine> (makeEngine<ToneBender2> (44100.0f, 128)); } },
        };
        std::vector<float> x (2048);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 300.0, 44100.0, 0.5);
        for (const auto& c : cases)
        {
            DeviceTables::tableFile (c.file).deleteFile();
            auto e = c.make();
            // Puts the files back before anything can fail, so the next case misses just its own
            // file.
            DriveTables::install (DriveTables::Shape::saturating);
            ASSERT_TRUE (e->hasMissingData()) << c.file;
            auto on = x;
            render (*e, on, nullptr, 128);
            for (float v : on)
                ASSERT_EQ (v, 0.0f) << c.file;
            auto off = x;
            set (*e, P::onBypass, 0.0f);
            render (*e, off, nullptr, 128);
            for (size_t i = 200; i < off.size(); ++i)
                ASSERT_EQ (off[i], x[i]) << c.file;
        }
    }

    TEST (FuzzEngines, BigFuzzAtLevelZeroLeavesOnlyTheDryPart)
    {
        // Level 0 makes the volume target -0.54 * 0 = 0, and the ramp also starts at 0, so the wet
        // part is silent from the first sample and no settling time is needed.
        auto e = makeEngine<BigMuffFuzz2> (44100.0f, 128, [] (BigMuffFuzz2& x) {
            x.setParameter (P::level, 0.0f);
            x.setParameter (P::dryWet, 0.3f);
        });
        std::vector<float> x (4096);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = sine ((int) i, 440.0, 44100.0, 0.6);
        auto y = x;
        render (*e, y, nullptr, 128);
        // The expected value is written as 1 - 0.3 in float, the dry share at dry/wet 0.3, so the
        // comparison can be exact.
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (y[i], (1.0f - 0.3f) * x[i]) << i;
    }
}
