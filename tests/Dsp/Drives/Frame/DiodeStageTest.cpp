// The oversampled diode stages on synthetic tables: the processing skeleton
// (sub-samples, filters, the chain per kind), the working rate that picks
// the table's weights, clearing, and what a missing or refused table file
// leaves behind.

#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "support/DeviceTableWriter.h"
#include "support/DriveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using AllStages = std::tuple<BluesBreakerDiodeStage, CJDriveStageOS, LittleGreenDriveStageOS, OCDDiodeStageOS,
                                 TS9DriveStageOS, Distortion3DiodeStageOS, DS1DiodeStageOS, SuperLeadDiodeStageOS,
                                 CrunchBoxDiodeStageOS, RatDiodeStageOS, BigMuffDiodeStageOS, BigMuff227ClippingStage,
                                 IFZ5FirstDiode, PFDiodeStage, ToneBenderDiodeStage>;

    // Each call gets a null pointer whose static type is the stage type, so no stage is built just
    // to name it. The comma fold runs the calls in tuple order, and a callee must not dereference
    // the pointer.
    template <class Tuple, class Call, size_t... I>
    void forEachTypeImpl (Call&& call, std::index_sequence<I...>)
    {
        (call ((std::tuple_element_t<I, Tuple>*) nullptr), ...);
    }

    // Tuple is given by the caller and Call is deduced. The index sequence 0 to size - 1 gives the
    // fold one index per tuple entry, so a stage added to the tuple is tested with no change here.
    template <class Tuple, class Call>
    void forEachType (Call&& call)
    {
        forEachTypeImpl<Tuple> (call, std::make_index_sequence<std::tuple_size_v<Tuple>>());
    }

    // The exponent is a power of two: 0 is 1x, 3 asks for 8x. Rate, factor and knobs are all set
    // before prepareOversampling, after which the tests read the active factor and table column.
    // The knob setters are called on stages of each kind, with or without a pre-clipper.
    template <class Stage>
    void prepare (Stage& stage, float rate, int exponent, float overdrive = 0.5f, float tone = 0.5f)
    {
        stage.setSampleRate (rate);
        stage.setOversampling (exponent);
        stage.setPreClipperKnob (0, overdrive);
        stage.setPreClipperKnob (1, tone);
        stage.prepareOversampling();
    }

    // A ramp of a few cycles from silence to 5.5, past the op-amp limit.
    std::vector<float> testInput (int n)
    {
        std::vector<float> x ((size_t) n);
        // The level grows with i / n, so one input covers small signals and limited ones. At n =
        // 600 the phase reaches about 18.6 rad, just under three cycles, and both polarities are
        // met.
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = (float) (5.5 * (double) i / n * std::sin (0.031 * i));
        return x;
    }

    // The expected values use the stages' own limiter, so these tests check where it sits in the
    // chain and not the shape of its curve.
    double limit (double x) { return OpampLimiter::softLimit (x); }

    TEST (DiodeStages, EveryKindAtOneTimesIsItsChainAppliedOnce)
    {
        // The linear tables have to be in place before a stage is constructed, because isLoaded is
        // asked straight after construction. With a table that passes its input, the expected
        // output needs the limiter, gains and pre-clipper alone.
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        const auto input = testInput (600);

        // The pointer is null and serves decltype only. A failed ASSERT inside the lambda returns
        // from the lambda, so the remaining kinds are still run.
        forEachType<AllStages> ([&] (auto* type) {
            using Stage = std::remove_pointer_t<decltype (type)>;
            auto stage = std::make_unique<Stage>();
            ASSERT_TRUE (stage->isLoaded());
            prepare (*stage, 44100.0f, 0);

            // The pre-clipper of the op-amp kind, run alone.
            std::conditional_t<Stage::hasPreClipper, typename Stage::PreClipper, NoPreClipper> pre;
            // In this generic lambda the branch is discarded for stages without a pre-clipper, so
            // NoPreClipper needs none of these functions. The conditional type above still names
            // Stage::PreClipper, which therefore has to exist in each stage type.
            if constexpr (Stage::hasPreClipper)
            {
                // Rate and both knobs repeat what prepare gave the stage, 0.5 being its default.
                // Change one side alone and the two pre-clippers part.
                pre.setSampleRate (44100.0f);
                pre.setKnob (0, 0.5f);
                pre.setKnob (1, 0.5f);
                pre.update();
                pre.beginBlock();
            }

            // processMono works in place, so the input is kept apart for the expected values.
            auto out = input;
            stage->processMono (out.data(), (int) out.size());
            for (size_t i = 0; i < input.size(); ++i)
            {
                const double x = input[i];
                float expected = 0.0f;
                switch (Stage::kind)
                {
                    // The input is limited after a gain of 22, joined by 0.68 of the dry input,
                    // and the sum is limited again. At x = 1 the inner limiter is handed 22 and
                    // the dry part adds 0.68. The cast from 0.68f keeps the float's rounding.
                    case DiodeKind::mixed: expected = (float) limit ((double) 0.68f * x + limit (22.0 * x)); break;
                    case DiodeKind::plain:
                    case DiodeKind::curve: expected = (float) limit (x); break;
                    // The gain comes before the limiter, so a large gain drives it harder instead
                    // of scaling its ceiling.
                    case DiodeKind::gained: expected = (float) limit (x * Stage::Member::gain); break;
                    case DiodeKind::opampDrive:
                    {
                        // The dry input is added after the limiter, so this kind may go beyond the
                        // limiter's ceiling. The reference pre-clipper carries state between
                        // samples and has to run exactly once per sample, in order.
                        double s = x;
                        if constexpr (Stage::hasPreClipper)
                            pre.processMono (s);
                        expected = (float) limit (s) + input[i];
                        break;
                    }
                    case DiodeKind::limitedGain:
                    {
                        // Limited on both sides of the pre-clipper: first what enters it, then
                        // what its gain makes of that.
                        double s = limit (x);
                        if constexpr (Stage::hasPreClipper)
                            pre.processMono (s);
                        expected = (float) limit (s);
                        break;
                    }
                }
                // The tolerance is absolute near zero and relative at high level: 2e-6 at 0, 1e-5
                // at an output of 4.
                ASSERT_NEAR (out[i], expected, 2e-6 * (1.0 + std::abs (expected))) << Stage::Member::tableId << " sample " << i;
            }
        });
    }

    TEST (DiodeStages, AnImpulseEntersTheFiltersAsTwoThenZeroAtTwoTimes)
    {
        DriveTables::Scoped linear (DriveTables::Shape::linear);
        OCDDiodeStageOS stage;
        prepare (stage, 44100.0f, 1);

        // The same resampling filters without a diode stage. Base rate and factor go in before
        // updateRate, and the filters are prepared last.
        OversamplingBase2 reference;
        reference.setBaseSampleRate (44100.0f);
        reference.setOversampling (1);
        reference.updateRate();
        reference.prepareFilters();

        std::vector<float> x (200, 0.0f);
        // Two impulses of opposite sign and different size, 47 samples apart, so a wrong sign or
        // scale shows as well as a wrong delay.
        x[3] = 1.0f;
        x[50] = -0.5f;
        auto out = x;
        stage.processMono (out.data(), (int) out.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            // The doubling makes up for the stuffed zero: an input of 1 becomes 2 and 0, whose
            // mean is 1 again.
            double a = 2.0 * x[i], b = 0.0;
            reference.interpolateMono (a);
            reference.interpolateMono (b);
            a = limit (a); // the linear table passes what the limiter leaves
            b = limit (b);
            // Both sub-samples pass through the decimator in time order to keep its state right,
            // but the output is the first one, a; the result in b is dropped.
            reference.decimateMono (a);
            reference.decimateMono (b);
            EXPECT_NEAR (out[i], (float) a, 1e-6) << i;
        }
    }

    TEST (DiodeStages, TheWorkingRatePicksTheTablesColumn)
    {
        struct Case
        {
            float rate;
            int exponent;
            int column;
        };
        // The column follows the rate after oversampling. 48 kHz at 2x is 96 kHz, column 3; 44.1
        // kHz at 8x is 352.8 kHz, column 6; 192 kHz is held to 2x, which gives 384 kHz, column 7.
        // A rate below the lowest, 32 kHz, takes column 0.
        const Case cases[] = {
            { 44100.0f, 0, 0 },
            { 48000.0f, 0, 1 },
            { 44100.0f, 2, 4 },
            { 44100.0f, 3, 6 },
            { 192000.0f, 3, 7 },
            { 96000.0f, 3, 7 },
            { 32000.0f, 0, 0 },
            { 48000.0f, 1, 3 },
        };
        for (const auto& c : cases)
        {
            DS1DiodeStageOS stage;
            prepare (stage, c.rate, c.exponent);
            EXPECT_EQ (stage.getTable().reader.getRateIndex(), c.column) << c.rate << " x" << (1 << c.exponent);
        }
        // The stage's own factor is capped the same way: 192 kHz asks for 8x and runs at 2x.
        DS1DiodeStageOS capped;
        prepare (capped, 192000.0f, 3);
        EXPECT_EQ (capped.getActiveExponent(), 1);
    }

    TEST (DiodeStages, PreparingAgainClearsEveryState)
    {
        const auto input = testInput (512);
        auto twice = [&] (auto& stage) {
            prepare (stage, 48000.0f, 2, 0.8f, 0.3f);
            auto first = input, second = input;
            // The temporary right channel lives until the end of the full expression, so its
            // pointer is valid throughout the call. Its output is thrown away.
            stage.processStereo (first.data(), std::vector<float> (input).data(), (int) first.size());
            // No setting has changed here, yet the call must still clear. The comparison is exact,
            // so filter, pre-clipper or table memory left from the first run would show.
            stage.prepareOversampling();
            stage.processStereo (second.data(), std::vector<float> (input).data(), (int) second.size());
            EXPECT_EQ (first, second);
        };
        LittleGreenDriveStageOS drive;
        twice (drive);
        SuperLeadDiodeStageOS lead; // the PCA4 table's memory
        twice (lead);
        BluesBreakerDiodeStage curve;
        twice (curve);
    }

    TEST (DiodeStages, MissingOrRefusedFilesLeaveTheStageUnloaded)
    {
        using namespace DeviceTableWriter;
        struct Case
        {
            const char* what;
            std::function<void()> damage;
            std::function<bool()> loads;
        };
        auto remove = [] (const char* name) { return [name] { DeviceTables::tableFile (name).deleteFile(); }; };
        // A new stage is built at each call, so the answer reflects the files as they are at that
        // moment.
        auto pcaLoads = [] { return OCDDiodeStageOS().isLoaded(); };
        auto curveLoads = [] { return Distortion3DiodeStageOS().isLoaded(); };
        const std::vector<float> four { -1.0f, 0.0f, 0.5f, 1.0f };
        const Case cases[] = {
            { "no .meta", remove ("MDRD1.meta"), pcaLoads },
            { "no .dat", remove ("MDRD1.dat"), pcaLoads },
            { ".meta under another id's name", [] { writeToLibrary ("MDRD1.meta", pca4Meta ("MDRD2.meta", -8, 8, 129, -8, 8, 9)); }, pcaLoads },
            { ".meta of kind PCA4 without its NUL",
              [] {
                  // Spelled out character by character because the literal "PCA4" would bring its
                  // own NUL as the fifth.
                  const char kind[5] = { 'P', 'C', 'A', '4', ' ' };
                  writeToLibrary ("MDRD1.meta", pca4Meta ("MDRD1.meta", -8, 8, 129, -8, 8, 9, kind));
              },
              pcaLoads },
            { ".dat shorter than the .meta promises",
              [] { writeToLibrary ("MDRD1.dat", pca4Data (std::vector<float> (8), std::vector<float> (32), std::vector<float> (100))); },
              pcaLoads },
            { "no Output.dat", remove ("CDSD1Output.dat"), curveLoads },
            { "Output.dat of version 2",
              [] {
                  // A well-formed file first, then the version at byte 128 is overwritten, so the
                  // refusal can be put down to that field.
                  auto bytes = outputTable ("CDSD1Output.dat", -8, 8, std::vector<float> (16, 0.0f));
                  putInt (bytes, 128, 2);
                  writeToLibrary ("CDSD1Output.dat", bytes);
              },
              curveLoads },
            { "Output.dat of three points", [four] { writeToLibrary ("CDSD1Output.dat", outputTable ("CDSD1Output.dat", -8, 8, { 0.0f, 1.0f, 2.0f })); }, curveLoads },
            { "Output.dat with max below min", [four] { writeToLibrary ("CDSD1Output.dat", outputTable ("CDSD1Output.dat", 8, -8, four)); }, curveLoads },
        };
        for (const auto& c : cases)
        {
            // Fresh files before each case keep one case's damage out of the next, and the check
            // before the damage shows that the damage is what stops the load.
            DriveTables::install (DriveTables::Shape::saturating);
            ASSERT_TRUE (c.loads()) << "before: " << c.what;
            c.damage();
            EXPECT_FALSE (c.loads()) << c.what;
        }
        // The last case leaves a damaged file in the library, which later tests share.
        DriveTables::install (DriveTables::Shape::saturating);
        EXPECT_TRUE (pcaLoads());
        EXPECT_TRUE (curveLoads());
    }

    TEST (DiodeStages, OneListNamesEveryTableFile)
    {
        const auto names = DiodeStages::tableFileNames();
        // A repeated name would collapse in the set and leave it smaller than the list.
        const std::set<std::string> unique (names.begin(), names.end());
        EXPECT_EQ (names.size(), 25u); // ten PCA4 pairs, five curves
        EXPECT_EQ (unique.size(), names.size());
        for (const char* n : { "BDRD1Output.dat", "BODD1.meta", "BODD1.dat", "ZFZD1Output.dat", "VFZD1.dat", "HDSD1.meta" })
            EXPECT_EQ (unique.count (n), 1u) << n;
    }

    TEST (DiodeStages, SilenceAndLoudInputStayBoundedAtEveryFactor)
    {
        for (int e = 0; e <= 3; ++e)
        {
            BluesBreakerDiodeStage blues;
            prepare (blues, 44100.0f, e);
            std::vector<float> silent (256, 0.0f);
            blues.processMono (silent.data(), (int) silent.size());
            for (float v : silent)
                EXPECT_NEAR (v, 0.0f, 1e-6f); // limit (table (0)) with a table through 0

            std::vector<float> loud (2048);
            for (size_t i = 0; i < loud.size(); ++i)
                loud[i] = (float) (30.0 * std::sin (0.05 * (double) i));
            // The same stage goes from silence to a peak of 30, far past the limiter. At 1x the
            // bound is the limiter's ceiling plus float rounding.
            blues.processMono (loud.data(), (int) loud.size());
            for (float v : loud)
                ASSERT_LE (std::abs (v), e == 0 ? 4.4000001f : 5.0f); // the decimation filter may ring a little over
        }
    }

    TEST (DiodeStages, MonoAfterStereoContinuesFromTheLeftChannel)
    {
        const auto input = testInput (300);
        for (int e : { 0, 2 })
        {
            CJDriveStageOS stereo, mono;
            prepare (stereo, 44100.0f, e);
            prepare (mono, 44100.0f, e);
            auto l = input, r = input, m = input;
            // The right channel differs from the left in sign and size, so right-channel state
            // leaking into the mono run would change the output.
            for (auto& v : r)
                v = -0.5f * v;
            stereo.processStereo (l.data(), r.data(), 150);
            mono.processMono (m.data(), 150);
            // The switch falls where the signal is large: sample 150 of 300 is 2.75 sin (4.65),
            // about -2.74. A state that was reset or taken from the right would break the exact
            // match.
            stereo.processMono (l.data() + 150, 150);
            mono.processMono (m.data() + 150, 150);
            EXPECT_EQ (l, m) << "x" << (1 << e);
        }
    }
}
