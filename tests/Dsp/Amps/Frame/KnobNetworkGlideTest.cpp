// The amps' knob networks while their knobs move: a glide from one setting
// to another passes only through networks between the two, never louder. A
// steady 220 Hz tone (with and without the DC a tube stage in front would
// leave on it) runs through one network at the rate its chain runs it; the
// knob is written at block starts of 64 samples, as a panel or host writes
// it. Each 5 ms window of the moved render stays within 3 dB of the loudest
// window of the network held still at the settings it passes:
//
//   jumps   0 -> 1 and 1 -> 0, against the two ends held;
//   sweeps  0 -> 1 over 2 s, against the settings held on a grid of 1/16
//           around the knob's travel over the last 50 ms.
//
// The other knobs of a network rest in the middle. A network whose glide
// blends two unrelated factorings of the circuit, or starts from a design
// that is not a circuit at all, swells far past both ends.

#include "Dsp/Amps/Cinnabrix/CinnabrixAStages.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixBStages.h"
#include "Dsp/Amps/Cinnabrix/CinnabrixCStages.h"
#include "Dsp/Amps/Diodrum/DiodrumStages.h"
#include "Dsp/Amps/Glaivor/GlaivorStages.h"
#include "Dsp/Amps/Hydrane/HydranePreAmps.h"
#include "Dsp/Amps/Lattora/LattoraStages.h"
#include "Dsp/Amps/Stages/BrandoleStages.h"
#include "Dsp/Amps/Stages/ThreeKnobToneStack.h"
#include "Dsp/Amps/Tollwick/TollwickStages.h"
#include "Dsp/Amps/Tressa/TressaStages.h"
#include "Dsp/Amps/Veltra/VeltraStages.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    constexpr int blockSize = 64;
    constexpr double allowedDb = 3.0;
    // Levels more than 60 dB under the tone count as 60 dB under it: a
    // network turned that far down is off, and what goes by it then (its
    // round-off, the last of a coupling capacitor's charge settling as a
    // glide starts) is inaudible under the tone the stages after it shape.
    constexpr double quietDb = -60.0;

    // One knob of one network, whatever the network's class.
    struct Network
    {
        virtual ~Network() = default;
        virtual void setSampleRate (float rate) = 0;
        virtual void setKnob (float value) = 0; // the knob tested
        virtual void start (float initial) = 0; // the others in the middle, the knob at initial, the first design at once
        virtual void blockStart() = 0;
        virtual double step (double x) = 0;
    };

    template <class Stage>
    struct NetworkOf final : Network
    {
        using Set = std::function<void (Stage&, float)>;
        Stage stage;
        Set set, rest;

        NetworkOf (Set knob, Set others) : set (std::move (knob)), rest (std::move (others)) { }

        void setSampleRate (float rate) override { stage.setSampleRate (rate); }
        void setKnob (float value) override { set (stage, value); }
        void start (float initial) override
        {
            if (rest)
                rest (stage, 0.5f);
            set (stage, initial);
            stage.reset();
            stage.update();
            stage.startCoefficientRamp();
        }
        void blockStart() override { stage.startCoefficientRamp(); }
        double step (double x) override
        {
            stage.processMono (x);
            return x;
        }
    };

    struct Row
    {
        std::string name;
        std::function<std::unique_ptr<Network>()> make;
        float rate;
    };

    template <class Stage>
    Row row (const char* name, float rate, typename NetworkOf<Stage>::Set knob, typename NetworkOf<Stage>::Set others = {})
    {
        return { name, [knob, others] { return std::make_unique<NetworkOf<Stage>> (knob, others); }, rate };
    }

    // The knobs a row moves or rests, by name.
    const auto gain = [] (auto& s, float v) { s.setGain (v); };
    const auto low = [] (auto& s, float v) { s.setLow (v); };
    const auto high = [] (auto& s, float v) { s.setHigh (v); };
    const auto presence = [] (auto& s, float v) { s.setPresence (v); };
    const auto master = [] (auto& s, float v) { s.setMaster (v); };
    const auto midAndHigh = [] (auto& s, float v) {
        s.setMid (v);
        s.setHigh (v);
    };
    const auto lowAndMid = [] (auto& s, float v) {
        s.setLow (v);
        s.setMid (v);
    };
    const auto bands = [] (auto& s, float v) {
        s.setLow (v);
        s.setMid (v);
        s.setHigh (v);
    };
    const auto gainAndBands = [] (auto& s, float v) {
        s.setGain (v);
        s.setLow (v);
        s.setMid (v);
        s.setHigh (v);
    };

    constexpr float baseRate = 48000.0f, fourTimes = 192000.0f;

    std::vector<Row> rows()
    {
        return {
            // Cinnabrix A: the clean channel's gain and tone network, the lead
            // channel's gain network and tone stack, presence and master.
            row<MVCleanGainTS> ("MVCleanGainTS gain", baseRate, gain, bands),
            row<MVCleanGainTS> ("MVCleanGainTS low", baseRate, low, gainAndBands),
            row<MVCleanGainTS> ("MVCleanGainTS high", baseRate, high, gainAndBands),
            row<MVCleanGainTS> ("MVCleanGainTS gain at 4x", fourTimes, gain, bands),
            row<MVLeadGain> ("MVLeadGain gain", baseRate, gain),
            row<MVLeadTS> ("MVLeadTS low", baseRate, low, midAndHigh),
            row<MVMasterPresence> ("MVMasterPresence master", baseRate, master, presence),
            // Cinnabrix B and C.
            row<BKVGGain> ("BKVGGain gain", baseRate, gain),
            row<BKVGPresence> ("BKVGPresence presence", baseRate, presence),
            row<JCGain> ("JCGain gain", baseRate, gain),
            // Lattora.
            row<AZCleanLeadTS> ("AZCleanLeadTS low", baseRate, low, midAndHigh),
            row<KRKLeadTS> ("KRKLeadTS high", baseRate, high, lowAndMid),
            row<KRKCleanTS> ("KRKCleanTS high", baseRate, high, lowAndMid),
            row<CRVGain> ("CRVGain gain", baseRate, gain),
            row<KRKGain> ("KRKGain gain", baseRate, gain),
            // Glaivor: the power amps' master networks (behind the phase
            // inverter), the gain networks and the tone stacks.
            row<ORAD140MasterStage> ("ORAD140MasterStage master", baseRate, master),
            row<ORTVMasterStage> ("ORTVMasterStage master", baseRate, master),
            row<ORRVMasterStage> ("ORRVMasterStage master", baseRate, master),
            row<ORRVGainStage1> ("ORRVGainStage1 gain", baseRate, gain),
            row<ORTVGainStage1> ("ORTVGainStage1 gain", baseRate, gain),
            row<ORAD140Ch2GainStage> ("ORAD140Ch2GainStage gain", baseRate, gain),
            row<ORRVGainStage2> ("ORRVGainStage2 gain", baseRate, gain),
            row<ORTVCh1ToneStackStage> ("ORTVCh1ToneStackStage master", baseRate, master, bands),
            row<ORAD140Ch1ToneStackStage> ("ORAD140Ch1ToneStackStage high", baseRate, high, lowAndMid),
            // Tressa: the gain networks, a tone stack with its master, the
            // power amps' feedback network.
            row<Mark1Ch1GainStage> ("Mark1Ch1GainStage gain", baseRate, gain),
            row<Mark1Ch2GainStage> ("Mark1Ch2GainStage gain", baseRate, gain),
            row<Mark1Ch3GainStage> ("Mark1Ch3GainStage gain", baseRate, gain),
            row<Mark2Ch1GainStage> ("Mark2Ch1GainStage gain", baseRate, gain),
            row<Mark2Ch2GainStage> ("Mark2Ch2GainStage gain", baseRate, gain),
            row<Mark3Ch2GainStage> ("Mark3Ch2GainStage gain", baseRate, gain),
            row<Mark1Ch1ToneStackMasterStage> ("Mark1Ch1ToneStackMasterStage master", baseRate, master, bands),
            row<Mark1PresenceResonanceStage> ("Mark1PresenceResonanceStage presence", baseRate, presence,
                                              [] (auto& s, float v) { s.setResonance (v); }),
            // Brandole: the gain networks, the tone stacks with the master pot, C's master.
            row<M800GainStage> ("M800GainStage gain", baseRate, gain),
            row<JTM45GainStageDrive> ("JTM45GainStageDrive gain", baseRate, gain),
            row<JTM45GainStageClean> ("JTM45GainStageClean gain", baseRate, gain),
            row<M900CleanGainStage> ("M900CleanGainStage gain", baseRate, gain),
            row<JTM45ToneStackStage> ("JTM45ToneStackStage master", baseRate, master, bands),
            row<M800ToneStackStage> ("M800ToneStackStage master", baseRate, master, bands),
            row<M900ToneStackStage> ("M900ToneStackStage low", baseRate, low, midAndHigh),
            row<M900MasterStage> ("M900MasterStage master", baseRate, master),
            // Diodrum: A's presence and master, B's and C's gain networks, C's
            // feedback presence network.
            row<MBDRC1ClnPresenceMasterStage> ("MBDRC1ClnPresenceMasterStage master", baseRate, master, presence),
            row<MBDRC1PusPresenceMasterStage> ("MBDRC1PusPresenceMasterStage master", baseRate, master, presence),
            row<MBDRC2C3RawGainStage> ("MBDRC2C3RawGainStage gain", baseRate, gain),
            row<MBDRC3RawVinPresenceStage> ("MBDRC3RawVinPresenceStage presence", baseRate, presence),
            // Tollwick: the tone stack and the tone-cut and master networks.
            row<AC30C2ToneStackStage> (
                "AC30C2ToneStackStage boost low", baseRate, [] (auto& s, float v) { s.setBoostLow (v); },
                [] (auto& s, float v) { s.setBoostHigh (v); }),
            row<AC30C2ToneCutMasterStage> ("AC30C2ToneCutMasterStage master", baseRate, master,
                                           [] (auto& s, float v) { s.setToneCut (v); }),
            row<AC30RVToneCutMasterStage> ("AC30RVToneCutMasterStage master", baseRate, master,
                                           [] (auto& s, float v) { s.setToneCut (v); }),
            // Veltra and the Hydrane drive's gain network.
            row<VeltraGain> ("VeltraGain gain", baseRate, gain),
            row<VeltraTonestack> ("VeltraTonestack low", baseRate, low, midAndHigh),
            row<VeltraPresence> ("VeltraPresence presence", baseRate, presence),
            row<HydraneGain1> ("HydraneGain1 gain", baseRate, gain),
        };
    }

    struct Tone
    {
        float rate;
        double dc;
        double operator() (int i) const { return dc + std::sin (2.0 * 3.141592653589793 * 220.0 * i / rate); }
    };

    // The network fed the tone from its first design at `initial`: 0.3 s to
    // settle, then `length` samples measured in 5 ms windows (RMS in dB);
    // `knobAt (sample)` (NaN: nothing) is written at each block start of the
    // measured span.
    std::vector<double> play (const Row& r, double dc, float initial, int length,
                              const std::function<float (int)>& knobAt = {})
    {
        auto n = r.make();
        n->setSampleRate (r.rate);
        n->start (initial);
        const Tone tone { r.rate, dc };
        const int settle = (int) (0.3f * r.rate) / blockSize * blockSize, window = (int) (0.005f * r.rate);
        std::vector<double> windows;
        double sum = 0.0;
        int inWindow = 0;
        for (int start = 0; start < settle + length; start += blockSize)
        {
            if (start >= settle && knobAt)
                if (const float v = knobAt (start - settle); ! std::isnan (v))
                    n->setKnob (v);
            n->blockStart();
            for (int i = start; i < start + blockSize; ++i)
            {
                const double y = n->step (tone (i));
                if (i < settle)
                    continue;
                sum += y * y;
                if (++inWindow == window)
                {
                    windows.push_back (std::max (quietDb, 10.0 * std::log10 (sum / window + 1e-30)));
                    sum = 0.0;
                    inWindow = 0;
                }
            }
        }
        return windows;
    }

    double loudest (const std::vector<double>& w) { return *std::max_element (w.begin(), w.end()); }

    struct Worst
    {
        double overDb = -1000.0;
        double atMs = 0.0;
    };

    TEST (KnobNetworkGlide, JumpsStayWithinTheirEnds)
    {
        for (const auto& r : rows())
            for (double dc : { 0.0, 2.0 })
            {
                const int length = (int) (0.3f * r.rate);
                const double held = std::max (loudest (play (r, dc, 0.0f, length)), loudest (play (r, dc, 1.0f, length)));
                for (float from : { 0.0f, 1.0f })
                {
                    const auto moved = play (r, dc, from, length, [from] (int s) {
                        return s == 0 ? 1.0f - from : std::numeric_limits<float>::quiet_NaN();
                    });
                    Worst worst;
                    for (size_t w = 0; w < moved.size(); ++w)
                        if (moved[w] - held > worst.overDb)
                            worst = { moved[w] - held, 5.0 * (double) w };
                    EXPECT_LE (worst.overDb, allowedDb) << r.name << ", dc " << dc << ", jump from " << from << ": at "
                                                        << worst.atMs << " ms";
                }
            }
    }

    TEST (KnobNetworkGlide, SweepsStayWithinTheSettingsTheyPass)
    {
        constexpr int grid = 16;
        for (const auto& r : rows())
            for (double dc : { 0.0, 2.0 })
            {
                const int sweep = (int) (2.0f * r.rate), window = (int) (0.005f * r.rate), lag = (int) (0.05f * r.rate);
                std::vector<double> held;
                for (int k = 0; k <= grid; ++k)
                    held.push_back (loudest (play (r, dc, (float) k / grid, sweep)));
                auto knobAt = [sweep] (int s) { return std::clamp ((float) s / (float) sweep, 0.0f, 1.0f); };
                const auto moved = play (r, dc, 0.0f, sweep, [&] (int s) { return knobAt (s + blockSize); });
                Worst worst;
                float knob = 0.0f;
                for (size_t w = 0; w < moved.size(); ++w)
                {
                    const int end = (int) (w + 1) * window;
                    const int lo = (int) std::floor (knobAt (end - window - lag) * grid);
                    const int hi = (int) std::ceil (knobAt (end) * grid);
                    const double reference = *std::max_element (held.begin() + lo, held.begin() + hi + 1);
                    if (moved[w] - reference > worst.overDb)
                    {
                        worst = { moved[w] - reference, 5.0 * (double) w };
                        knob = knobAt (end);
                    }
                }
                EXPECT_LE (worst.overDb, allowedDb) << r.name << ", dc " << dc << ": at " << worst.atMs << " ms, knob at " << knob;
            }
    }
}
