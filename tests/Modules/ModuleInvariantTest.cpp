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
//   - switching "OnBypass" off and on does not click.
//
// Modules are prepared as the floor prepares them (reset, rate, block size,
// tempo, prepare, channel count). A module that is also a juce::Timer gets
// its ticks (timerCallback every 100 ms of audio), as the message thread
// would give them, so switches that wait for the timer complete. Modules that
// read library data by name (the cabinet modeller) are given the synthetic
// cabinet every test program installs.

#include "Processor/Module/ModuleCatalogue.h"
#include "support/AllocationCounter.h"
#include "support/CatalogueModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    const int blockSizes[] = { 1, 17, 128, 4096 };

    std::vector<ModuleId> builtModules()
    {
        std::vector<ModuleId> ids;
        for (const auto& e : ModuleCatalogue::entries())
            if (e.create != nullptr)
                ids.push_back (e.id);
        return ids;
    }

    std::unique_ptr<ModuleModel> makePrepared (ModuleId id, float rate, int blockSize, int channels)
    {
        auto m = createModule (id);
        CatalogueModules::useTestData (*m);
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setTempo (120.0f);
        m->prepare();
        m->setNumInputsUsed (channels);
        return m;
    }

    void tick (ModuleModel& m)
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (&m))
            timer->timerCallback();
    }

    int findParameter (ModuleModel& m, const char* name)
    {
        for (int i = 0; i < m.getNumParameters(); ++i)
            if (juce::String (m.getParameterName (i)) == name)
                return i;
        return -1;
    }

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
}

// The catalogue builds something: at least the Lattora, Cinnabrix and Hydrane amps
// and the cabinet modeller.
TEST (ModuleInvariantSuite, CoversTheBuiltModules)
{
    const auto ids = builtModules();
    for (ModuleId id : { 100, 101, 102, 103, 104, 105, 124, 125, 126, 200 })
        EXPECT_NE (std::find (ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_P (ModuleInvariants, SilenceGivesNearSilence)
{
    const ModuleId id = GetParam();
    for (float rate : rates)
        for (int blockSize : blockSizes)
            for (int channels : { 1, 2 })
            {
                auto m = makePrepared (id, rate, blockSize, channels);
                const auto o = run (*m, channels, blockSize, (int) (0.05f * rate), rate, [] (int) { return 0.0f; },
                                    [] (int) {});
                const auto where = ::testing::Message() << "rate " << rate << " block " << blockSize << " channels " << channels;
                EXPECT_TRUE (o.finite) << where;
                EXPECT_TRUE (o.normal) << "subnormal output; " << where;
                EXPECT_LT (o.peak, 1.0e-5) << where; // below -100 dBFS
                EXPECT_EQ (o.allocations, 0u) << where;
            }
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
        return r < 0.1f ? 0.0f : r > 0.9f ? 1.0f : r;
    };

    for (float rate : rates)
        for (int blockSize : blockSizes)
            for (int channels : { 1, 2 })
            {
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
            }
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
            a->setParameter (p, attempt == 0 ? 0.0f : attempt == 1 ? 1.0f : unit (random));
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

INSTANTIATE_TEST_SUITE_P (Catalogue, ModuleInvariants, ::testing::ValuesIn (builtModules()),
                          [] (const ::testing::TestParamInfo<ModuleId>& info) { return "id" + std::to_string (info.param); });
