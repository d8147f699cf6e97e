// A drive pedal's knob turned while a tone plays, as a panel turns it (the
// value stored, then its request, at a block start): a steady 220 Hz tone at
// -12 dBFS, 48 kHz (or the rate a row names), blocks of 64. Whatever the knob does to the sound, the
// output on the way from one setting to the other never swells past both:
// every 5 ms window after a jump stays within 3 dB of the louder of the two
// settings held still (the same signal, the same time), and every window of
// a slow sweep within 3 dB of the louder of the settings held at the
// positions it passes; nor does it jump: its steepest sample step stays
// within 3 times the settings' own. A real pot turned from one end to the
// other goes through the settings in between, and so must the pedal's glide.
//
// The rows are the moves of knobs whose glide went through filters far from
// both ends: a level pot's network that collapsed to silence at the bottom
// (and glided back up, or down, through unrelated networks) and tone
// networks whose zeros trade sections as the pot leaves its end.

#include "Dsp/Drives/Bass/BassDriveEngines.h"
#include "Dsp/Drives/Fuzz/FuzzEngines.h"
#include "Dsp/Drives/OverdriveDistortion/DriveEngines.h"
#include "support/DrivePedals.h"
#include "support/DriveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr int blockSize = 64;
    constexpr double tolerance = 3.0;     // dB
    constexpr double stepTolerance = 3.0; // times the held settings' steepest step

    // The spans at a rate: 5 ms windows, 0.4 s to settle, a 1 s sweep.
    struct Spans
    {
        explicit Spans (float rate)
            : window ((int) (0.005f * rate)), settle ((int) (0.4f * rate) / blockSize * blockSize),
              sweep ((int) rate / blockSize * blockSize)
        {
        }
        int window, settle, sweep;
    };

    using Make = std::function<std::unique_ptr<ModuleEngine> (float rate, int knob, float value)>;

    template <class Engine>
    Make maker()
    {
        return [] (float rate, int knob, float value) -> std::unique_ptr<ModuleEngine> {
            return DrivePedals::make<Engine> (rate, blockSize, [=] (Engine& e) { e.setParameter (knob, value); });
        };
    }

    struct Move
    {
        const char* pedal;
        const char* knob;
        float from, to;
        bool sweep; // a slow turn over 1 s; else a jump at a block start
        Make make;
        // The test tables the pedal reads; linear for a circuit whose
        // saturating stand-ins leave the tone near silence.
        DriveTables::Shape tables = DriveTables::Shape::saturating;
        float rate = 48000.0f;
    };

    const std::vector<Move>& moves()
    {
        static const std::vector<Move> all = {
            { "Boutique Overdrive", "Level", 0.0f, 1.0f, false, maker<CJOverdrive2>() },
            { "Pro Overdrive", "Level", 0.0f, 1.0f, false, maker<TS9Overdrive2>() },
            { "Trans Fuzz", "Level", 0.0f, 1.0f, false, maker<BigMuff227Fuzz2>() },
            { "Trans Fuzz", "Level", 0.0f, 1.0f, true, maker<BigMuff227Fuzz2>() },
            { "Vintage Fuzz", "Tone", 0.0f, 1.0f, false, maker<IFZ52>() },
            { "Vintage Fuzz", "Tone", 1.0f, 0.0f, false, maker<IFZ52>() },
            { "Sustainer Fuzz", "Tone", 0.0f, 1.0f, false, maker<PF2>() },
            { "Sustainer Fuzz", "Tone", 1.0f, 0.0f, false, maker<PF2>() },
            { "Sustainer Fuzz", "Tone", 0.0f, 1.0f, true, maker<PF2>() },
            { "Bass Gritmore Preamp", "Volume", 1.0f, 0.0f, false, maker<EBSValveBassDrive>(), DriveTables::Shape::linear },
            { "Blues Overdrive", "Level", 0.0f, 1.0f, false, maker<BluesBreakerOverdrive2>(), DriveTables::Shape::saturating, 96000.0f },
            { "Pro Overdrive", "InputVolume", 1.0f, 0.0f, false, maker<TS9Overdrive2>(), DriveTables::Shape::saturating, 44100.0f },
            { "Bass Gritmore Preamp", "InputVolume", 0.5f, 1.0f, false, maker<EBSValveBassDrive>(), DriveTables::Shape::linear, 44100.0f },
        };
        return all;
    }

    int indexOf (ModuleEngine& e, const char* key)
    {
        for (int i = 0; i < e.getNumParameters(); ++i)
            if (std::strcmp (e.getParameterName (i), key) == 0)
                return i;
        return -1;
    }

    // Settles on the tone with the knob at `from`, then turns it to `to`
    // (at once, or in a straight line over sweepLength), as a panel does.
    std::vector<float> play (const Move& m, int knob, float from, float to, bool sweep)
    {
        const Spans t (m.rate);
        auto e = m.make (m.rate, knob, from);
        std::vector<float> x ((size_t) (t.settle + t.sweep));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = DrivePedals::sine ((int) i, 220.0, m.rate, 0.2512);
        DrivePedals::render (*e, x, blockSize, [&] (int start) {
            if (start < t.settle || start >= t.settle + (sweep ? t.sweep : blockSize))
                return;
            const float v = sweep ? from + (to - from) * (float) (start - t.settle + blockSize) / (float) t.sweep : to;
            DrivePedals::set (*e, knob, v);
        });
        return x;
    }

    double windowDb (const std::vector<float>& x, int from, int window)
    {
        double sum = 0.0;
        for (int i = from; i < from + window; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        return 10.0 * std::log10 (sum / window + 1.0e-30);
    }

    double steepestStep (const std::vector<float>& x, int from, int to)
    {
        double worst = 0.0;
        for (int i = from; i < to; ++i)
            worst = std::max (worst, (double) std::abs (x[(size_t) i] - x[(size_t) i - 1]));
        return worst;
    }

    TEST (DriveKnobMove, NoWindowSwellsPastBothSettings)
    {
        for (const auto& m : moves())
        {
            const std::string what = std::string (m.pedal) + " " + m.knob + (m.sweep ? " swept " : " jumped ")
                                     + std::to_string (m.from) + " -> " + std::to_string (m.to) + " at "
                                     + std::to_string ((int) m.rate) + " Hz";
            const Spans t (m.rate);
            DriveTables::Scoped tables (m.tables);
            auto probe = m.make (m.rate, 0, 0.0f);
            const int knob = indexOf (*probe, m.knob);
            ASSERT_GE (knob, 0) << what;

            const auto moved = play (m, knob, m.from, m.to, m.sweep);
            const int end = (int) moved.size();
            double worst = -1.0e9, heldStep = 0.0;
            int worstAt = 0;
            if (! m.sweep)
            {
                const auto a = play (m, knob, m.from, m.from, false), b = play (m, knob, m.to, m.to, false);
                for (int w = t.settle; w + t.window <= end; w += t.window)
                {
                    const double over = windowDb (moved, w, t.window) - std::max (windowDb (a, w, t.window), windowDb (b, w, t.window));
                    if (over > worst)
                        worst = over, worstAt = w - t.settle;
                }
                heldStep = std::max (steepestStep (a, t.settle, end), steepestStep (b, t.settle, end));
            }
            else
            {
                // The settings it passes, held: at nine points, the louder of
                // the two around each window.
                std::vector<double> held;
                for (int k = 0; k <= 8; ++k)
                {
                    const float v = m.from + (m.to - m.from) * (float) k / 8.0f;
                    const auto h = play (m, knob, v, v, false);
                    held.push_back (windowDb (h, t.settle - 4 * t.window, t.window));
                    heldStep = std::max (heldStep, steepestStep (h, t.settle / 2, t.settle));
                }
                for (int w = t.settle; w + t.window <= t.settle + t.sweep; w += t.window)
                {
                    const int k = std::min (7, (w - t.settle) * 8 / t.sweep);
                    const double over = windowDb (moved, w, t.window) - std::max (held[(size_t) k], held[(size_t) k + 1]);
                    if (over > worst)
                        worst = over, worstAt = w - t.settle;
                }
            }
            EXPECT_LE (worst, tolerance) << what << ": " << worst << " dB over at " << 1000.0 * worstAt / m.rate << " ms";
            const double step = steepestStep (moved, t.settle, end);
            EXPECT_LE (step, stepTolerance * heldStep) << what << ": a step of " << step << " against " << heldStep << " held";
        }
    }

    // A row that names a divider runs its numerator at the top of that pot,
    // with the wiper's fraction as a gain after the filter: so its numerator
    // must be a divider's, the top's times the fraction wherever the wiper
    // stands (the track's taper as the pot maker gives it); and a divider
    // the row does not call loaded must leave the denominator as it is, for
    // the filter runs that one at the top too.
    double linearTrack (double x) { return x; }
    double logTrack (double x) { return (std::pow (81.0, x) - 1.0) / 80.0; }

    template <class Row>
    void expectDivider (const char* what, double (*track) (double) = linearTrack)
    {
        constexpr bool loaded = CircuitStageDetail::DividerLoaded<Row>::value;
        const int d = Row::dividerKnob;
        for (float other : { 0.0f, 0.5f, 1.0f })
            for (float x : { 0.0f, 0.3f, 0.75f })
            {
                std::array<float, Row::numKnobs> k {}, top {};
                k.fill (other);
                top.fill (other);
                k[(size_t) d] = x;
                top[(size_t) d] = 1.0f;
                double den[Row::order + 1] = {}, num[Row::order + 1] = {}, topDen[Row::order + 1] = {},
                                        topNum[Row::order + 1] = {};
                Row::design (k.data(), den, num);
                Row::design (top.data(), topDen, topNum);
                for (int i = 0; i <= Row::order; ++i)
                {
                    if (! loaded)
                        EXPECT_NEAR (den[i], topDen[i], 1.0e-6 * std::abs (topDen[i])) << what << " den[" << i << "] at " << x;
                    EXPECT_NEAR (num[i], track ((double) x) * topNum[i], 1.0e-6 * std::abs (topNum[i]))
                        << what << " num[" << i << "] at " << x;
                }
            }
    }

    TEST (DriveKnobMove, DividerRowsAreDividers)
    {
        expectDivider<OverdriveNetworks::BoutiqueToneVolume> ("Boutique tone/volume");
        expectDivider<OverdriveNetworks::ProTone> ("Pro tone/level");
        expectDivider<DistortionNetworks::LeadTone> ("Lead tone/level");
        expectDivider<FuzzNetworks::TransOutput> ("Trans output");
        expectDivider<FuzzNetworks::SustainerTone> ("Sustainer tone/level");
        expectDivider<FuzzNetworks::VintageTone> ("Vintage tone/level");
        expectDivider<FuzzNetworks::ZeppToneVolume> ("Zepp tone/volume");
        expectDivider<ValveBassPreampNetworks::ToneVolume> ("Gritmore tone/volume", logTrack);
        expectDivider<OverdriveNetworks::BluesFilter> ("Blues tone/level");
        expectDivider<OverdriveNetworks::ModernToneVolume> ("Modern tone/volume", logTrack);
        expectDivider<BassDistortionNetworks::Volume> ("Grindelo volume");
    }
}
