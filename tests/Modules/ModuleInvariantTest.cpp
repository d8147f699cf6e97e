// Invariants every module must keep, checked on every module the catalogue
// can build (a module joins just by having a builder in its row):
//
//   - silence in gives finite, near-silent output, without subnormal numbers;
//   - loud random input under random parameter changes never gives NaN,
//     infinity, subnormals or a runaway level, and processing allocates no
//     memory on the calling thread;
//   - both at every block size (1, 17, 128, 4096) and rate (22.05, 44.1, 48,
//     96, 192 kHz), mono and stereo;
//   - the FILTER state written, read into a fresh instance and written again
//     gives the same bytes;
//   - switching "OnBypass" off and on does not click;
//   - the same output whatever the block size (1 or 4096), after a reset and
//     prepare again, and after the state is written and read into a new
//     instance;
//   - a slow sweep of each continuous knob gives no step (zipper noise)
//     steeper than the settings it passes through.
//
// Modules are prepared as the floor prepares them (reset, rate, block size,
// tempo, prepare, channel count). A module that is also a juce::Timer gets
// its ticks (timerCallback every 100 ms of audio), as the message thread
// would give them, so switches that wait for the timer complete.

#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/AllocationCounter.h"
#include "support/CatalogueModules.h"
#include "support/FileNamespace.h"
#include "support/LibraryTables.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <iterator>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    const int blockSizes[] = { 1, 17, 128, 4096 };

    using CatalogueModules::findParameter;
    using CatalogueModules::makePrepared;
    using CatalogueModules::tick;

    std::vector<ModuleId> builtModules() { return CatalogueModules::built(); }

    bool isClean (float v) { return v == 0.0f || std::isnormal (v); }

    struct Outcome
    {
        bool finite = true, normal = true;
        double peak = 0.0;
        size_t allocations = 0;
    };

    // Runs `length` samples through the module in blocks. `input (i)` gives
    // sample i (left; right gets an offset copy), `between (i)` runs before
    // the block that starts at sample i.
    template <typename Input, typename Between>
    Outcome run (ModuleModel& m, int channels, int blockSize, int length, float rate, Input&& input,
                 Between&& between)
    {
        Outcome outcome;
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        const int tickEvery = (int) (0.1f * rate);
        int nextTick = tickEvery;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            between (start);
            if (start >= nextTick)
            {
                tick (m);
                nextTick += tickEvery;
            }
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = input (start + i);
                right[(size_t) i] = channels == 2 ? input (start + i + 7919) : 0.0f;
            }
            {
                AllocationCounter::Scope scope;
                m.process (left.data(), right.data(), n);
                outcome.allocations += scope.count();
            }
            for (int i = 0; i < n; ++i)
                for (float v : { left[(size_t) i], right[(size_t) i] })
                {
                    outcome.finite = outcome.finite && std::isfinite (v);
                    outcome.normal = outcome.normal && isClean (v);
                    if (std::isfinite (v))
                        outcome.peak = std::max (outcome.peak, (double) std::abs (v));
                }
        }
        return outcome;
    }

    juce::String filterText (ModuleModel& m)
    {
        return m.createFilterXml()->toString (juce::XmlElement::TextFormat().withoutHeader());
    }

    class ModuleInvariants : public ::testing::TestWithParam<ModuleId>
    {
    };

    // Every rate, block size and channel count a module runs at here. Under a
    // sanitizer, each rate and block size pair with one channel count, the two
    // counts taking turns.
    template <class Run>
    void forEachSetting (Run&& run)
    {
        for (int r = 0; r < (int) std::size (rates); ++r)
            for (int b = 0; b < (int) std::size (blockSizes); ++b)
                for (int channels : { 1, 2 })
                    if (SanitizerBudget::plays (r + b, channels))
                        run (rates[r], blockSizes[b], channels);
    }

    // The catalogue builds something: at least the Lattora, Cinnabrix and Hydrane amps.
    TEST (ModuleInvariantSuite, CoversTheBuiltModules)
    {
        const auto ids = builtModules();
        for (ModuleId id : { 100, 101, 102, 103, 104, 105, 124, 125, 126 })
            EXPECT_NE (std::find (ids.begin(), ids.end(), id), ids.end()) << id;
    }

    TEST_P (ModuleInvariants, SilenceGivesNearSilence)
    {
        const ModuleId id = GetParam();
        forEachSetting ([&] (float rate, int blockSize, int channels) {
            auto m = makePrepared (id, rate, blockSize, channels);
            const auto o = run (
                *m, channels, blockSize, (int) (0.05f * rate), rate, [] (int) { return 0.0f; },
                [] (int) {});
            const auto where = ::testing::Message() << "rate " << rate << " block " << blockSize << " channels " << channels;
            EXPECT_TRUE (o.finite) << where;
            EXPECT_TRUE (o.normal) << "subnormal output; " << where;
            EXPECT_LT (o.peak, 1.0e-5) << where; // below -100 dBFS
            EXPECT_EQ (o.allocations, 0u) << where;
        });
    }

    // Full-scale white noise through a module whose parameters start at random
    // values and then keep moving: every 5 ms a continuous parameter jumps to a
    // random value, every 50 ms any parameter does (each change followed by
    // parameterChanged, as panels and macros do). "OnBypass" starts on, so the
    // module mostly processes. The level may rise, not run away: the output stays
    // below 100 (+40 dB over the input's peak).
    TEST_P (ModuleInvariants, LoudRandomInputAndParameterSweepsStayBounded)
    {
        const ModuleId id = GetParam();
        std::mt19937 random ((unsigned) id);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f), unit (0.0f, 1.0f);
        auto randomValue = [&] {
            const float r = unit (random);
            return r < 0.1f ? 0.0f : r > 0.9f ? 1.0f
                                              : r;
        };

        forEachSetting ([&] (float rate, int blockSize, int channels) {
            auto m = createModule (id);
            CatalogueModules::useTestData (*m);
            const int numParameters = m->getNumParameters();
            const int onBypass = findParameter (*m, "OnBypass");
            std::vector<int> continuous;
            for (int p = 0; p < numParameters; ++p)
            {
                m->setParameter (p, p == onBypass ? 1.0f : randomValue());
                const auto* spec = m->getParameterSpec (p);
                if (spec == nullptr || spec->kind == ParameterKind::continuous)
                    continuous.push_back (p);
            }
            m->reset();
            m->setSampleRate (rate);
            m->setBlockSize (blockSize, true);
            m->setTempo (120.0f);
            m->prepare();
            m->setNumInputsUsed (channels);

            std::vector<float> noise ((size_t) (0.25f * rate) + 8000);
            for (auto& v : noise)
                v = sample (random);
            const int every = (int) (0.005f * rate);
            int next = 0, count = 0;
            auto pick = [&] (const std::vector<int>& from) {
                return from[(size_t) (unit (random) * (float) from.size()) % from.size()];
            };
            const auto o = run (
                *m, channels, blockSize, (int) (0.3f * rate), rate,
                [&] (int i) { return noise[(size_t) i % noise.size()]; },
                [&] (int start) {
                    if (start < next || numParameters == 0)
                        return;
                    next = start + every;
                    int p = -1;
                    if (++count % 10 == 0)
                        p = (int) (unit (random) * (float) numParameters) % numParameters;
                    else if (! continuous.empty())
                        p = pick (continuous);
                    if (p < 0)
                        return;
                    m->setParameter (p, randomValue());
                    m->parameterChanged (p);
                });
            const auto where = ::testing::Message() << "rate " << rate << " block " << blockSize << " channels " << channels;
            EXPECT_TRUE (o.finite) << where;
            EXPECT_TRUE (o.normal) << "subnormal output; " << where;
            EXPECT_LT (o.peak, 100.0) << where;
            EXPECT_EQ (o.allocations, 0u) << "allocation while processing; " << where;
        });
    }

    // Every parameter, macro index and live switch set away from its default,
    // written, read into a new instance, written again: the same text.
    TEST_P (ModuleInvariants, StateRoundTripsByteForByte)
    {
        const ModuleId id = GetParam();
        std::mt19937 random ((unsigned) id + 1u);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        for (int attempt = 0; attempt < 4; ++attempt)
        {
            auto a = makePrepared (id, 48000.0f, 128, 2);
            for (int p = 0; p < a->getNumParameters(); ++p)
            {
                a->setParameter (p, attempt == 0 ? 0.0f : attempt == 1 ? 1.0f
                                                                       : unit (random));
                a->setMacroIndex (p, (p * 7 + attempt) % (ModuleModel::maxMacroIndex + 1));
            }
            for (int s = 0; s < ModuleModel::numLiveScenes; ++s)
                a->setLiveSwitch (s, (s + attempt) % 3 == 0);
            a->setNumInputsUsed (1 + attempt % 2);
            a->setColumnId (attempt);

            const auto first = filterText (*a);
            auto xml = juce::parseXML (first);
            ASSERT_NE (xml, nullptr);

            auto b = makePrepared (id, 48000.0f, 128, 2);
            b->setColumnId (attempt);
            b->readFilterXml (*xml, nullptr);
            EXPECT_EQ (filterText (*b), first) << "attempt " << attempt;
        }
    }

    // "OnBypass" switched off and on again (at several points of the wave) while
    // a 110 Hz tone plays. Within the switching windows each output step must
    // stay within twice the steepest step of the processed and of the dry signal
    // plus what a fade of 1 ms can add ((peak processed + peak dry) / 1 ms of
    // samples); a hard switch jumps by up to the difference of the two signals.
    TEST_P (ModuleInvariants, BypassSwitchesWithoutAClick)
    {
        const ModuleId id = GetParam();
        for (float rate : { 44100.0f, 96000.0f })
        {
            auto probe = createModule (id);
            const int onBypass = findParameter (*probe, "OnBypass");
            if (onBypass < 0)
                GTEST_SKIP() << "no OnBypass parameter";

            const int blockSize = 64;
            const int length = (int) (1.2f * rate);
            auto tone = [rate] (int i) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate); };

            // The processed signal on its own, and its steepest step.
            std::vector<float> wet;
            {
                auto m = makePrepared (id, rate, blockSize, 1);
                std::vector<float> block ((size_t) blockSize), right ((size_t) blockSize);
                for (int start = 0; start < length; start += blockSize)
                {
                    for (int i = 0; i < blockSize; ++i)
                        block[(size_t) i] = tone (start + i);
                    m->process (block.data(), right.data(), blockSize);
                    wet.insert (wet.end(), block.begin(), block.end());
                }
            }
            double wetSteepest = 0.0, wetPeak = 0.0, drySteepest = 0.0;
            for (size_t i = (size_t) (0.2f * rate); i < wet.size(); ++i)
            {
                wetSteepest = std::max (wetSteepest, (double) std::abs (wet[i] - wet[i - 1]));
                wetPeak = std::max (wetPeak, (double) std::abs (wet[i]));
                drySteepest = std::max (drySteepest, (double) std::abs (tone ((int) i) - tone ((int) i - 1)));
            }
            const double bound = 2.0 * std::max (wetSteepest, drySteepest) + (wetPeak + 0.25) / (0.001 * rate);

            auto m = makePrepared (id, rate, blockSize, 1);
            std::vector<int> switches;
            for (float t : { 0.30f, 0.40f, 0.55f, 0.65f, 0.80f, 0.93f })
                switches.push_back ((int) (t * rate) / blockSize * blockSize);
            std::vector<float> out;
            std::vector<float> block ((size_t) blockSize), right ((size_t) blockSize);
            for (int start = 0; start < length; start += blockSize)
            {
                for (size_t k = 0; k < switches.size(); ++k)
                    if (start == switches[k])
                    {
                        m->setParameter (onBypass, k % 2 == 0 ? 0.0f : 1.0f);
                        m->parameterChanged (onBypass);
                    }
                for (int i = 0; i < blockSize; ++i)
                    block[(size_t) i] = tone (start + i);
                m->process (block.data(), right.data(), blockSize);
                out.insert (out.end(), block.begin(), block.end());
            }

            for (int at : switches)
            {
                double worst = 0.0;
                for (size_t i = (size_t) at; i < (size_t) at + (size_t) (0.05f * rate); ++i)
                    worst = std::max (worst, (double) std::abs (out[i] - out[i - 1]));
                EXPECT_LE (worst, bound) << "rate " << rate << " switch at " << at;
            }
        }
    }

    using CatalogueModules::Stereo;

    // A tone at guitar level and low enough that the output's own steepest
    // step stays small next to the jump an unsmoothed knob would make.
    float tone110 (int i, float rate) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / rate); }

    // The golden renders' signal through a module at its defaults (mono) or
    // at the other setting (stereo), prepared for and played in blocks of
    // `blockSize`.
    Stereo playSignal (ModuleModel& m, bool other, int blockSize, int length)
    {
        const float rate = 48000.0f;
        CatalogueModules::prepare (m, rate, blockSize, other ? 2 : 1);
        return CatalogueModules::render (m, length, blockSize, rate,
                                         [rate] (int i, int c) { return CatalogueModules::guitarSignal (i, rate, c); });
    }

    Stereo playSignal (ModuleId id, bool other, int blockSize, int length)
    {
        auto m = createModule (id);
        CatalogueModules::useTestData (*m);
        if (other)
            CatalogueModules::applyOtherSetting (*m);
        return playSignal (*m, other, blockSize, length);
    }

    // The first sample at which two renders differ, or -1.
    int firstDifference (const Stereo& a, const Stereo& b)
    {
        for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
            if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
                return (int) i;
        return a.left.size() == b.left.size() ? -1 : (int) std::min (a.left.size(), b.left.size());
    }

    const char* settingName (bool other) { return other ? "other setting, stereo" : "defaults, mono"; }

    // Faults of today's modules that the checks below found, kept in sight
    // until they are mended: a listed check that fails is reported as
    // skipped, naming its fault; one that passes fails, asking for its row
    // to go.
    struct KnownFault
    {
        ModuleId id;
        const char* check;
        const char* knob; // knobSweep rows
        const char* fault;
    };

    // A row names its module, check, knob (knobSweep and knobJump rows) and
    // the fault heard, e.g.
    //     { 101, "knobSweep", "Mid", "the output swells while the knob moves" },
    const std::vector<KnownFault> knownFaults = {
        { 112, "oneTimesFollowsEight", "",
          "two windows of a picked note's decay at 1x up to 4.7 dB under 8x: blocking after the pick, the amp plays "
          "a train of short pulses, narrower at 1x (its triode and power-tube tables at the base rate; no network "
          "misses its top octave there, and 2x and 4x follow 8x in those windows)" },
        { 115, "oneTimesFollowsEight", "",
          "after a pick the 1x phase inverter's grid blocking differs from 8x, up to 5.2 dB over it: the 1x preamp's "
          "RC low-passes run 0.7-0.9 dB under their RC at 15-20 kHz but pass 22-24 kHz, which the 8x decimation "
          "removes, and the 1x power amp alone is up to 3.1 dB over 8x" },
        { 117, "oneTimesFollowsEight", "",
          "as Tollwick A (the 1x preamp's low-passes and 22-24 kHz, the 1x inverter): up to 7.7 dB over 8x after a pick" },
    };

    // The Multi Phase phaser's notches pass 110 Hz: at its defaults the tone
    // sits in a notch for the first 30 ms after the settling time and climbs
    // out of it as the sweep goes on, held or not. Measured over 30 ms, the
    // held settings would be compared with a sweep heard at other points of
    // the LFO's cycle; so its held settings are measured over the sweep's
    // own span (each knob's steepest step per 25 ms window stays within the
    // held settings' at the same time).
    bool movesTheToneByItself (ModuleId id) { return id == 1402; }

    // Held settings are played for 30 ms, or as long as the sweep where the
    // module's own modulation or a reverb's filling tank moves the tone's
    // level over that time.
    int heldLengthOf (ModuleId id, int sweep, float rate)
    {
        const bool buildsUp = juce::String (ModuleCatalogue::findById (id)->category) == "Reverb";
        return buildsUp || movesTheToneByItself (id) ? sweep + (int) (0.02f * rate) : (int) (0.03f * rate);
    }

    // Knobs that set a delay time. The time glides to each new setting, so
    // turning it bends the pitch of everything in the line (as turning the
    // time of a tape or bucket-brigade echo does): a sweep raises the echoes'
    // pitch, and with it their steepest step, past every held setting, with
    // no zipper at all. The delay engine tests check instead that the read
    // position glides without a jump (DelayEngine.TimeChangesGlideWithoutJumps).
    // The reverse delay's regeneration is its forward echo, bent the same way,
    // and a held setting's reversed echo arrives a chunk (the delay) late,
    // after the 30 ms the held settings play here. Its sweep is checked
    // without feedback against settings held as long as it runs
    // (DelayEngine.ReverseDelayLeavesZeroWithoutABuzz).
    struct PitchBendingKnob
    {
        ModuleId id;
        const char* knob;
    };

    const PitchBendingKnob pitchBendingKnobs[] = {
        { 1900, "Delay" },
        { 1901, "Delay" },
        { 1902, "Delay" },
        { 1903, "Delay" },
        { 1904, "Delay" },
    };

    bool bendsPitch (ModuleId id, const juce::String& knob)
    {
        for (const auto& k : pitchBendingKnobs)
            if (k.id == id && knob == k.knob)
                return true;
        return false;
    }

    const char* knownFault (ModuleId id, const char* check, const char* knob = "")
    {
        for (const auto& f : knownFaults)
            if (f.id == id && juce::String (f.check) == check && juce::String (f.knob) == knob)
                return f.fault;
        return nullptr;
    }

    // A case of a listed fault: true when it is listed, its failure then noted
    // in `faults` (for a skip naming it) instead of reported, and its passing
    // reported as a failure asking for its row to go.
    bool takenAsKnownFault (ModuleId id, const char* check, const juce::String& knob, bool failed, std::string& faults)
    {
        const char* fault = knownFault (id, check, knob.toRawUTF8());
        if (fault == nullptr)
            return false;
        if (failed)
            faults += (juce::String (check) + (knob.isEmpty() ? "" : " " + knob) + ": " + fault + "; ").toStdString();
        else
            ADD_FAILURE() << check << " " << knob << " is listed as a known fault but passes now: remove its row from knownFaults";
        return true;
    }

    // Processing one sample at a time or 4096 at once, from the same reset, gives
    // the same samples: nothing in a module may depend on where blocks start
    // (the amps carry their requests and ramps per sample, and a block longer
    // than the prepared size is cut into prepared-size pieces). Exactly the same:
    // the same operations run in the same order either way.
    TEST_P (ModuleInvariants, SameOutputAtBlockOneAndBlock4096)
    {
        const ModuleId id = GetParam();
        const int length = 3 * 4096;
        for (bool other : { false, true })
        {
            const auto whole = playSignal (id, other, 4096, length);
            const auto single = playSignal (id, other, 1, length);
            const int at = firstDifference (whole, single);
            EXPECT_EQ (at, -1) << settingName (other) << ": sample " << at << " differs ("
                               << (at >= 0 ? whole.left[(size_t) at] : 0.0f) << " in blocks of 4096, "
                               << (at >= 0 ? single.left[(size_t) at] : 0.0f) << " one at a time)";
        }
    }

    // Reset and prepare again (as the floor does on a new rate or block size, or
    // when a preset loads) gives back a module that plays exactly as a fresh
    // one: no state survives.
    TEST_P (ModuleInvariants, SameOutputAfterResetAndPrepareAgain)
    {
        const ModuleId id = GetParam();
        const int length = 8192;
        std::string faults;
        for (bool other : { false, true })
        {
            auto m = createModule (id);
            CatalogueModules::useTestData (*m);
            if (other)
                CatalogueModules::applyOtherSetting (*m);
            const auto first = playSignal (*m, other, 128, length);
            const auto second = playSignal (*m, other, 128, length);
            const int at = firstDifference (first, second);
            if (takenAsKnownFault (id, "prepareAgain", {}, at >= 0, faults))
                continue;
            EXPECT_EQ (at, -1) << settingName (other) << ": sample " << at << " differs the second time ("
                               << (at >= 0 ? first.left[(size_t) at] : 0.0f) << ", then "
                               << (at >= 0 ? second.left[(size_t) at] : 0.0f) << ")";
        }
        if (! faults.empty())
            GTEST_SKIP() << "known fault: " << faults;
    }

    // Settings away from the defaults (values exact in the five stored decimals,
    // so the text holds them exactly), written, read into a fresh instance: the
    // two play exactly the same.
    TEST_P (ModuleInvariants, SameSoundAfterStateRoundTrip)
    {
        const ModuleId id = GetParam();
        std::mt19937 random ((unsigned) id + 7u);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            auto a = createModule (id);
            CatalogueModules::useTestData (*a);
            const int onBypass = findParameter (*a, "OnBypass");
            for (int p = 0; p < a->getNumParameters(); ++p)
            {
                const auto* spec = a->getParameterSpec (p);
                float value = (float) (random() % 33u) / 32.0f;
                if (p == onBypass)
                    value = 1.0f;
                else if (spec != nullptr && spec->kind == ParameterKind::choice && spec->steps > 0)
                    value = (float) (random() % (unsigned) (spec->steps + 1)) / (float) spec->steps;
                else if (spec != nullptr && spec->kind == ParameterKind::toggle)
                    value = (float) (random() % 2u);
                a->setParameter (p, value);
            }
            auto xml = juce::parseXML (filterText (*a));
            ASSERT_NE (xml, nullptr);
            auto b = createModule (id);
            CatalogueModules::useTestData (*b);
            b->readFilterXml (*xml, nullptr);

            const auto fromA = playSignal (*a, true, 128, 8192);
            const auto fromB = playSignal (*b, true, 128, 8192);
            const int at = firstDifference (fromA, fromB);
            EXPECT_EQ (at, -1) << "attempt " << attempt << ": sample " << at << " differs after the round trip";
        }
    }

    // No zipper noise: each continuous knob (the others at their defaults) is
    // turned from 0 to 1 over 0.25 s, one change per host block of 64 samples
    // (as automation or a panel sends them), while a 110 Hz tone plays. A
    // smoothed knob passes through the settings in between, so the output's
    // steepest step during the sweep stays within the steepest step of those
    // settings held still (measured at nine points, 0, 1/8 .. 1). The bound
    // allows 25 % over that for the settings between the points and the slow
    // modulation of the sweep itself. A knob applied in steps at block starts
    // adds a jump at each: with the tone's own steepest step at 1.4 % of its
    // level, a knob moving the level or the tone by a few percent per block
    // goes past the bound, and so does a transient that each change kicks.
    // A reverb's output keeps building for as long as its tank takes to fill
    // (its steepest step at 0.3 s is well above that at 0.05 s, the knob
    // standing still), so its held settings play as long as the sweep does and
    // are measured over the same span.
    TEST_P (ModuleInvariants, SlowKnobSweepsHaveNoZipperNoise)
    {
        const ModuleId id = GetParam();
        const float rate = 48000.0f;
        const int blockSize = 64;
        const int settle = (int) (0.04f * rate);
        const int sweep = (int) (0.25f * rate) / blockSize * blockSize;
        const int heldLength = heldLengthOf (id, sweep, rate);
        auto steepest = [] (const std::vector<float>& x, size_t from) {
            double worst = 0.0;
            for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
                worst = std::max (worst, (double) std::abs (x[i] - x[i - 1]));
            return worst;
        };
        auto tone = [rate] (int i, int) { return tone110 (i, rate); };

        auto probe = createModule (id);
        int swept = 0;
        std::string faults;
        for (int p = 0; p < probe->getNumParameters(); ++p)
        {
            if (! CatalogueModules::isContinuous (*probe, p))
                continue;
            ++swept;
            const juce::String knob (probe->getParameterName (p));
            if (bendsPitch (id, knob))
                continue;
            double held = 0.0;
            for (int k = 0; k <= 8; ++k)
            {
                auto m = createModule (id);
                CatalogueModules::useTestData (*m);
                m->setParameter (p, (float) k / 8.0f);
                CatalogueModules::prepare (*m, rate, blockSize, 1);
                const auto out = CatalogueModules::render (*m, settle + heldLength, blockSize, rate, tone);
                held = std::max (held, steepest (out.left, (size_t) settle));
            }

            auto m = createModule (id);
            CatalogueModules::useTestData (*m);
            m->setParameter (p, 0.0f);
            CatalogueModules::prepare (*m, rate, blockSize, 1);
            const auto out = CatalogueModules::render (*m, settle + sweep + (int) (0.02f * rate), blockSize, rate, tone,
                                                       [&] (int start) {
                                                           if (start < settle || start >= settle + sweep)
                                                               return;
                                                           m->setParameter (p, (float) (start - settle + blockSize) / (float) sweep);
                                                           m->parameterChanged (p);
                                                       });
            const double during = steepest (out.left, (size_t) settle);
            const bool smooth = during <= 1.25 * held + 1.0e-6;
            if (takenAsKnownFault (id, "knobSweep", knob, ! smooth, faults))
                continue;
            EXPECT_TRUE (smooth) << knob << ": steepest step " << during << " while sweeping, " << held << " held still";
        }
        if (! faults.empty())
            GTEST_SKIP() << "known faults: " << faults;
        if (swept == 0)
            GTEST_SKIP() << "no continuous parameter";
    }

    //==============================================================================
    // Knobs moved as a panel or a host moves them: written at a block start
    // (setParameter, then parameterChanged) while a steady 220 Hz tone at
    // -12 dBFS plays, after the module has settled on it. A move may take the
    // output anywhere between the settings it joins, never past them: each
    // 5 ms window of the moved render is compared with the same knob held
    // still. The held level is the loudest window of the held render over the
    // span compared, so a module whose own modulation moves the tone (a
    // tremolo, a phaser's notches, an LFO whose rate the knob sets and whose
    // phase a move therefore shifts) is held to the top of its own swing.
    // One module's rows alone (these and the others): --gtest_filter='*/id800'.
    namespace KnobMoves
    {
        constexpr float rate = 48000.0f;
        constexpr int blockSize = 64;                  // a host's block; the knob is written at its start
        constexpr int window = 240;                    // 5 ms
        constexpr int afterJump = (int) (0.4f * rate); // compared after a jump or a switch
        constexpr int sweepLength = (int) (2.0f * rate);
        constexpr int sweepGrid = 8;                    // held at 0, 1/8 .. 1 for the sweep
        constexpr int sweepLag = (int) (0.25f * rate);  // a smoother or envelope may trail the knob by this much
        constexpr int approachAt = (int) (0.1f * rate); // when a sweep's held position is reached
        constexpr double allowedDb = 3.0;
        constexpr double allowedSpike = 3.0;
        constexpr double quietDb = -80.0; // levels below this count as this (inaudible under the tone)

        float tone (int i, int) { return 0.25f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * i / rate); }

        // Where a knob acts only with another setting, its module plays the
        // rule with that setting (stored with every render's state).
        struct Context
        {
            ModuleId id;
            const char* parameter;
            float value;
            const char* why;
        };
        const Context contexts[] = {
            { 1800, "PitchEnd", 37.0f / 49.0f, "the pedal glides from the heel's 0 to the toe's +12 semitones (both 0 at the defaults)" },
        };

        // The tone first plays this long: past a delay's longest time (2 s)
        // and the glide to it, so that a line read anywhere holds the tone;
        // 0.4 s for the others (their attack, warm-up and smoothers).
        int settleOf (ModuleId id)
        {
            const bool delay = juce::String (ModuleCatalogue::findById (id)->category) == "Delay";
            return (int) ((delay ? 3.0f : 0.4f) * rate) / blockSize * blockSize;
        }

        // The output per 5 ms window from the settling time on: its level
        // (both channels) and its steepest sample step.
        struct Windows
        {
            std::vector<double> db, steepest;
        };

        double loudest (const Windows& w) { return *std::max_element (w.db.begin(), w.db.end()); }
        double steepest (const Windows& w) { return *std::max_element (w.steepest.begin(), w.steepest.end()); }

        // What a render writes at the block starting at `start`: a value, or
        // NaN for nothing.
        using Schedule = std::function<float (int start)>;
        constexpr float nothing = std::numeric_limits<float>::quiet_NaN();

        std::vector<int> parametersOfKind (ModuleModel& m, bool toggles)
        {
            std::vector<int> out;
            for (int p = 0; p < m.getNumParameters(); ++p)
            {
                const auto* spec = m.getParameterSpec (p);
                if (toggles ? spec != nullptr && spec->kind == ParameterKind::toggle : CatalogueModules::isContinuous (m, p))
                    out.push_back (p);
            }
            return out;
        }

        // One module's renders: the drive pedals on the generated device
        // tables (as a player hears them, not the suite's synthetic curves),
        // its context, its settling time.
        struct Rig
        {
            explicit Rig (ModuleId moduleId)
                : id (moduleId), settle (settleOf (moduleId)), probe (createModule (moduleId)),
                  knobs (parametersOfKind (*probe, false)), switches (parametersOfKind (*probe, true))
            {
                if (id >= 300 && id < 800)
                {
                    tables = std::make_unique<LibraryTables::GeneratedDriveTables>();
                    EXPECT_GT (tables->count(), 0) << "the generated drive tables are missing";
                }
            }

            // The tone through the module with parameter p stored at
            // `initial` ("OnBypass" on unless p is that, the context's
            // settings, the defaults otherwise) before it is prepared;
            // `schedule` writes p during the render.
            Windows play (int p, float initial, int length, const Schedule& schedule = {}) const
            {
                auto m = createModule (id);
                CatalogueModules::useTestData (*m);
                const int onBypass = findParameter (*m, "OnBypass");
                if (onBypass >= 0 && onBypass != p)
                    m->setParameter (onBypass, 1.0f);
                for (const auto& c : contexts)
                    if (c.id == id)
                        m->setParameter (findParameter (*m, c.parameter), c.value);
                m->setParameter (p, initial);
                CatalogueModules::prepare (*m, rate, blockSize, 1);
                const auto out = CatalogueModules::render (*m, length, blockSize, rate, tone, [&] (int start) {
                    const float value = schedule ? schedule (start) : nothing;
                    if (std::isnan (value))
                        return;
                    m->setParameter (p, value);
                    m->parameterChanged (p);
                });
                Windows w;
                for (int from = settle; from + window <= length; from += window)
                {
                    double sum = 0.0, steep = 0.0;
                    for (int i = from; i < from + window; ++i)
                    {
                        const auto k = (size_t) i;
                        sum += (double) out.left[k] * out.left[k] + (double) out.right[k] * out.right[k];
                        steep = std::max ({ steep, (double) std::abs (out.left[k] - out.left[k - 1]),
                                            (double) std::abs (out.right[k] - out.right[k - 1]) });
                    }
                    w.db.push_back (std::max (quietDb, 10.0 * std::log10 (sum / (2.0 * window) + 1e-30)));
                    w.steepest.push_back (steep);
                }
                return w;
            }

            // A jump or a switch, written at the first block start after settling.
            Schedule jumpTo (float value) const
            {
                return [value, at = settle] (int start) { return start == at ? value : nothing; };
            }

            juce::String nameOf (int p) const { return probe->getParameterName (p); }

            ModuleId id;
            int settle;
            std::unique_ptr<ModuleModel> probe; // a module to read the parameter rows from
            std::vector<int> knobs, switches;   // continuous parameters, toggles
            std::unique_ptr<LibraryTables::GeneratedDriveTables> tables;
        };

        // How far a moved render goes past its reference level (dB per window).
        struct Excess
        {
            double worstDb = -1000.0; // over the reference, at the worst window
            int worstWindow = 0;
            int windowsOver = 0;                     // windows more than allowedDb over
            double movedDb = 0.0, referenceDb = 0.0; // at the worst window
        };

        template <typename Reference>
        Excess excessOver (const Windows& moved, Reference&& reference)
        {
            Excess e;
            for (int w = 0; w < (int) moved.db.size(); ++w)
            {
                const double ref = reference (w), over = moved.db[(size_t) w] - ref;
                e.windowsOver += over > allowedDb ? 1 : 0;
                if (over > e.worstDb)
                {
                    e.worstDb = over;
                    e.worstWindow = w;
                    e.movedDb = moved.db[(size_t) w];
                    e.referenceDb = ref;
                }
            }
            return e;
        }

        double milliseconds (int windows) { return (double) windows * window / rate * 1000.0; }

        juce::String excessFigures (const Excess& e)
        {
            return "+" + juce::String (e.worstDb, 1) + " dB over the louder held level at "
                   + juce::String (milliseconds (e.worstWindow), 0) + " ms (" + juce::String (e.movedDb, 1)
                   + " dB RMS against " + juce::String (e.referenceDb, 1) + "), " + juce::String (milliseconds (e.windowsOver), 0)
                   + " ms more than " + juce::String (allowedDb, 0) + " dB over";
        }

        // "<id> <name> | <knob> | <move> | <figures>": one line per failing
        // case, in the failure message and in the test's output alike.
        void report (ModuleId id, const juce::String& knob, const char* move, const juce::String& figures)
        {
            const auto line = (juce::String (id) + " " + moduleNameForId (id) + " | " + knob + " | " + move + " | " + figures).toStdString();
            std::printf ("[ knob move ] %s\n", line.c_str());
            ADD_FAILURE() << line;
        }
    }

    // Each continuous knob jumped from 0 to 1 and from 1 to 0 at a block
    // start: in every 5 ms window of the 0.4 s after the jump the output
    // stays within 3 dB of the louder of the two held settings, and its
    // steepest sample step (a jump in the waveform, a spike) within 3x the
    // steepest of the held settings' over the same span.
    TEST_P (ModuleInvariants, KnobJumpsStayWithinTheHeldLevels)
    {
        using namespace KnobMoves;
        const Rig rig (GetParam());
        if (rig.knobs.empty())
            GTEST_SKIP() << "no continuous parameter";
        const int length = rig.settle + afterJump;
        struct Jump
        {
            const char* name;
            float from, to;
        };
        const Jump jumps[] = { { "jump 0 -> 1", 0.0f, 1.0f }, { "jump 1 -> 0", 1.0f, 0.0f } };
        std::string faults;
        for (int p : rig.knobs)
        {
            const auto knob = rig.nameOf (p);
            const Windows held[] = { rig.play (p, 0.0f, length), rig.play (p, 1.0f, length) };
            const double heldDb = std::max (loudest (held[0]), loudest (held[1]));
            const double heldSteepest = std::max ({ steepest (held[0]), steepest (held[1]), 1.0e-4 });
            double worstDb = -1000.0;
            for (const auto& jump : jumps)
            {
                const auto moved = rig.play (p, jump.from, length, rig.jumpTo (jump.to));
                const auto e = excessOver (moved, [&] (int) { return heldDb; });
                worstDb = std::max (worstDb, e.worstDb);
                if (e.worstDb > allowedDb && knownFault (rig.id, "knobJump", knob.toRawUTF8()) == nullptr)
                    report (rig.id, knob, jump.name, excessFigures (e));
                const double spike = steepest (moved) / heldSteepest;
                if (spike > allowedSpike)
                    report (rig.id, knob, jump.name,
                            "steepest step " + juce::String (spike, 1) + "x the held settings' (" + juce::String (steepest (moved), 3)
                                + " against " + juce::String (heldSteepest, 3) + ")");
            }
            takenAsKnownFault (rig.id, "knobJump", knob, worstDb > allowedDb, faults);
        }
        if (! faults.empty())
            GTEST_SKIP() << "known faults: " << faults;
    }

    // Each continuous knob swept from 0 to 1 over 2 s (written at every
    // block start): every 5 ms window stays within 3 dB of the knob held at
    // the positions it passes. The knob is held at 0, 1/8 .. 1, each reached
    // as the sweep reaches it (from 0, early in the settling time, so that a
    // module with hysteresis, a gate held open by the tone, is held in the
    // state the sweep finds it in) and held as long as the sweep runs. A
    // window is compared with the loudest of the held positions around the
    // knob's travel over the last 250 ms: a smoother, or the module's own
    // envelope (a gate's 100 ms decay, a compressor's release, a modulated
    // echo's comb drifting with the depth), may trail the knob that much, and
    // a level that is not straight in dB between two held positions is not
    // taken for a bump.
    TEST_P (ModuleInvariants, SlowKnobSweepsStayWithinTheHeldLevels)
    {
        using namespace KnobMoves;
        const Rig rig (GetParam());
        if (rig.knobs.empty())
            GTEST_SKIP() << "no continuous parameter";
        const int length = rig.settle + sweepLength;
        auto knobAt = [&] (int sample) { return juce::jlimit (0.0f, 1.0f, (float) (sample - rig.settle) / (float) sweepLength); };
        for (int p : rig.knobs)
        {
            const auto knob = rig.nameOf (p);
            if (bendsPitch (rig.id, knob))
                continue;
            std::vector<double> heldDb;
            for (int k = 0; k <= sweepGrid; ++k)
            {
                const float position = (float) k / sweepGrid;
                heldDb.push_back (loudest (rig.play (p, 0.0f, length, [position] (int start) { return start == approachAt ? position : nothing; })));
            }
            const auto moved = rig.play (p, 0.0f, length, [&] (int start) {
                return start >= rig.settle && start <= rig.settle + sweepLength ? knobAt (start + blockSize) : nothing;
            });
            const auto e = excessOver (moved, [&] (int w) {
                const int end = rig.settle + (w + 1) * window;
                const int lo = (int) std::floor (knobAt (end - window - sweepLag) * sweepGrid);
                const int hi = (int) std::ceil (knobAt (end) * sweepGrid);
                return *std::max_element (heldDb.begin() + lo, heldDb.begin() + hi + 1);
            });
            if (e.worstDb > allowedDb)
                report (rig.id, knob, "sweep 0 -> 1 over 2 s",
                        excessFigures (e) + ", knob at " + juce::String (knobAt (rig.settle + (e.worstWindow + 1) * window), 2));
        }
    }

    // Every on/off switch ("OnBypass" and the modules' other toggles) turned
    // on mid-tone: a fade may dip, never bump. Each 5 ms window after the
    // switch stays within 3 dB of the louder of the switch held off and
    // held on.
    TEST_P (ModuleInvariants, SwitchesTurnedOnFadeInWithoutABump)
    {
        using namespace KnobMoves;
        const Rig rig (GetParam());
        if (rig.switches.empty())
            GTEST_SKIP() << "no on/off switch";
        const int length = rig.settle + afterJump;
        for (int p : rig.switches)
        {
            const double heldDb = std::max (loudest (rig.play (p, 0.0f, length)), loudest (rig.play (p, 1.0f, length)));
            const auto e = excessOver (rig.play (p, 0.0f, length, rig.jumpTo (1.0f)), [&] (int) { return heldDb; });
            if (e.worstDb > allowedDb)
                report (rig.id, rig.nameOf (p), "switched on", excessFigures (e));
        }
    }

    //==============================================================================
    // The amps at their defaults, as a player first hears them: the suite's
    // plucked signals, each note plucked at -12 dBFS (the first note alone,
    // pick left out, peaks there; where notes ring together and a pick
    // starts the next the signal peaks about 6 dB higher), mono, 48 kHz,
    // blocks of 128, at every oversampling factor. None peaks above 0 dBFS;
    // and the 1x render follows the 8x one within 3 dB in every 5 ms window
    // of the notes where the 8x render is within 40 dB of its loudest:
    // oversampling changes how much folds back, not how loud a note is, even
    // right after a pick. The 8x render is lined up with the 1x one first
    // (its filters delay it by 5 to 16 samples, which over a low note's
    // half-period would move a 5 ms window's level by itself).
    namespace AmpDefaults
    {
        constexpr float rate = 48000.0f;
        constexpr int blockSize = 128;
        constexpr int length = (int) (0.7f * rate);
        constexpr int window = 240; // 5 ms
        constexpr double noteDbfs = -12.0;
        constexpr double allowedDb = 3.0;
        constexpr double measuredRangeDb = 40.0;
        constexpr int maxLatency = 32;
        const char* const factorNames[] = { "1x", "2x", "4x", "8x" };

        constexpr float firstNoteAlone = 0.12f; // seconds: the next note comes after it in both signals

        struct Signal
        {
            const char* name;
            float (*value) (int, double, int);
            float (*notes) (int, double, int); // the signal without its picks
            float notesUntil;                  // seconds: the plucked notes, compared 1x against 8x
        };
        // The guitar signal's logarithmic sweep after 0.45 s is no note: at
        // 1x its top octave folds back through a distorting amp by design.
        const Signal signals[] = {
            { "plucked notes", &CatalogueModules::guitarSignal, &CatalogueModules::guitarSignal, 0.45f },
            { "picked notes", &CatalogueModules::pickedSignal, &CatalogueModules::pickedNotes, 0.7f },
        };

        std::vector<float> input (const Signal& signal)
        {
            std::vector<float> x ((size_t) length);
            float notePeak = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                x[(size_t) i] = signal.value (i, rate, 0);
                if (i < (int) (firstNoteAlone * rate))
                    notePeak = std::max (notePeak, std::abs (signal.notes (i, rate, 0)));
            }
            const auto gain = (float) std::pow (10.0, noteDbfs / 20.0) / notePeak;
            for (auto& v : x)
                v *= gain;
            return x;
        }

        // The amp at its defaults ("OnBypass" on) at oversampling exponent `factor`.
        std::vector<float> play (ModuleId id, int factor, const std::vector<float>& in)
        {
            auto m = createModule (id);
            m->setParameter (findParameter (*m, "OnBypass"), 1.0f);
            m->setParameter (findParameter (*m, "Oversampling"), (float) factor / 3.0f);
            CatalogueModules::prepare (*m, rate, blockSize, 1);
            return CatalogueModules::render (*m, length, blockSize, rate, [&] (int i, int) { return in[(size_t) i]; }).left;
        }

        // The lag of `late` behind `early` that lines the two up best.
        int latencyOf (const std::vector<float>& late, const std::vector<float>& early)
        {
            int best = 0;
            double bestSum = -1.0e30;
            for (int lag = 0; lag <= maxLatency; ++lag)
            {
                double sum = 0.0;
                for (size_t i = 0; i + (size_t) lag < late.size(); ++i)
                    sum += (double) early[i] * late[i + (size_t) lag];
                if (sum > bestSum)
                {
                    bestSum = sum;
                    best = lag;
                }
            }
            return best;
        }

        // Levels of the 5 ms windows of x from `from` until `until`.
        std::vector<double> windowsDb (const std::vector<float>& x, int from, int until)
        {
            std::vector<double> db;
            for (int start = from; start + window <= until; start += window)
            {
                double sum = 0.0;
                for (int i = start; i < start + window; ++i)
                    sum += (double) x[(size_t) i] * x[(size_t) i];
                db.push_back (10.0 * std::log10 (sum / window + 1e-30));
            }
            return db;
        }

        void report (ModuleId id, const Signal& signal, const juce::String& where, const juce::String& figures)
        {
            const auto line = (juce::String (id) + " " + moduleNameForId (id) + " | defaults | " + signal.name + " " + where + " | " + figures)
                                  .toStdString();
            std::printf ("[ amp level ] %s\n", line.c_str());
            ADD_FAILURE() << line;
        }
    }

    class AmpsAtTheirDefaults : public ::testing::TestWithParam<ModuleId>
    {
    };

    std::vector<ModuleId> builtAmps()
    {
        std::vector<ModuleId> ids;
        for (ModuleId id : builtModules())
            if (ModuleCatalogue::isAmp (id))
                ids.push_back (id);
        return ids;
    }

    TEST_P (AmpsAtTheirDefaults, PeakBelowFullScaleAndFollowEightTimesAtOneTimes)
    {
        using namespace AmpDefaults;
        const ModuleId id = GetParam();
        const bool listed = knownFault (id, "oneTimesFollowsEight") != nullptr;
        bool anyApart = false;
        for (const auto& signal : signals)
        {
            const auto in = input (signal);
            std::vector<std::vector<float>> renders;
            for (int factor = 0; factor < 4; ++factor)
            {
                renders.push_back (play (id, factor, in));
                double peak = 0.0;
                for (float v : renders.back())
                    peak = std::max (peak, (double) std::abs (v));
                const double peakDb = 20.0 * std::log10 (peak + 1e-30);
                if (peakDb >= 0.0)
                    report (id, signal, juce::String ("at ") + factorNames[factor], "peak +" + juce::String (peakDb, 1) + " dBFS");
            }

            const int until = (int) (signal.notesUntil * rate) - maxLatency;
            const int lag = latencyOf (renders[3], renders[0]);
            const auto low = windowsDb (renders[0], 0, until), high = windowsDb (renders[3], lag, until + lag);
            const double loudest = *std::max_element (high.begin(), high.end());
            double worst = 0.0;
            int worstAt = 0, apart = 0;
            for (size_t w = 0; w < high.size(); ++w)
            {
                if (high[w] < loudest - measuredRangeDb)
                    continue;
                const double d = low[w] - high[w];
                apart += std::abs (d) > allowedDb ? 1 : 0;
                if (std::abs (d) > std::abs (worst))
                {
                    worst = d;
                    worstAt = (int) w;
                }
            }
            anyApart = anyApart || apart > 0;
            if (apart > 0 && ! listed)
                report (id, signal, "at 1x against 8x",
                        (worst > 0.0 ? "+" : "") + juce::String (worst, 1) + " dB at " + juce::String (worstAt * 5) + " ms, "
                            + juce::String (apart) + " windows of 5 ms more than 3 dB apart (8x " + juce::String (lag)
                            + " samples late)");
        }
        std::string faults;
        takenAsKnownFault (id, "oneTimesFollowsEight", "", anyApart, faults);
        if (! faults.empty())
            GTEST_SKIP() << "known faults: " << faults;
    }

    INSTANTIATE_TEST_SUITE_P (Catalogue, AmpsAtTheirDefaults, ::testing::ValuesIn (builtAmps()),
                              [] (const ::testing::TestParamInfo<ModuleId>& info) { return "id" + std::to_string (info.param); });

    INSTANTIATE_TEST_SUITE_P (Catalogue, ModuleInvariants, ::testing::ValuesIn (builtModules()),
                              [] (const ::testing::TestParamInfo<ModuleId>& info) { return "id" + std::to_string (info.param); });
}
