#pragma once

// The bucket-brigade choruses. Each models the pedal's wet path: the signal
// is compressed 2:1, band-limited, delayed by a BBD line whose clock a
// triangle-like LFO sweeps between 7 and 7 + depth ms, saturated by the
// biased BBD curve, reconstructed and expanded 1:2, then mixed with the dry
// signal and scaled by the Level.
//
//   CE2Chorus         one line per channel; emphasis pair around the mix;
//                     StereoOn reads the LFO half a period apart on the right
//   DimensionCChorus  two lines per channel swept in opposite phase; the
//                     second line inverted through a cross filter (with
//                     StereoOn into the other channel); output x 1.33
//   TriChorus         three lines per channel on three LFO phases a third of
//                     a period apart; StereoOn gives left, centre and right
//                     voices
//
// The three share one parameter table and one frame (ChorusEngine).

#include "Dsp/Effects/Modulation/ModulationLanes.h"
#include "Dsp/Effects/Modulation/BbdCompander.h"
#include "Dsp/Effects/Modulation/BbdFilterSets.h"
#include "Dsp/Effects/Modulation/BbdFilterSetsWide.h"
#include "Dsp/Effects/Modulation/BbdSaturation.h"
#include "Dsp/Effects/Modulation/ModulatingDelayLine.h"
#include "Dsp/Effects/Modulation/ModulationEngine.h"
#include "Dsp/Effects/Modulation/ModulationKeys.h"

#include <array>

template <int NumLines>
class ChorusEngine : public ModulationEngine
    , public ModulationKeys<ChorusEngine<NumLines>>
{
    // What the engine's own rows drive at block start: the lines' depth,
    // the wet and dry ramps.
    void updateDepth() noexcept
    {
        const float ms = depthMs (getParameter (ChorusEngine::depth));
        for (auto& line : lines)
        {
            line.setDepth (ms);
            line.startDepthGlide();
        }
    }
    void updateMix() noexcept
    {
        setMixTargets();
        startMixRamps();
    }

    using Rows = ModulationEngine::Rows<ChorusEngine>;

public:
    static constexpr auto rows = Rows::table ({
        Rows::onBypass(),
        Rows::rate (0.2f),
        Rows::rateSync (0.16666667f),
        Rows::template design<&ChorusEngine::updateDepth> (Rows::knob ("Depth", "DEPTH", 0.2f)),
        Rows::template design<&ChorusEngine::updateMix> (Rows::knob ("Mix", "MIX")),
        Rows::level(),
        Rows::stereoOn(),
        Rows::syncOn(),
    });
    static constexpr auto parameters = ParameterRows::specsOf (rows);
    static_assert (ParameterRows::keysUnique (rows), "a key used twice");

    static constexpr int mix = ParameterRows::at (rows, "Mix");
    static constexpr int numChorusParameters = (int) rows.size();

    static constexpr float baseDelayMs = 7.0f;
    static constexpr float capacitance = 4.7e-7f;

    // 0.01 .. 10 ms.
    static float depthMs (float x) noexcept { return x * 9.99f + 0.01f; }

    void setSampleRate (float fs) override
    {
        ModulationEngine::setSampleRate (fs);
        for (auto& line : lines)
            line.setSampleRate (fs);
        compressor.setSampleRate (fs);
        inputHighpass.setSampleRate (fs);
        outputHighpass.setSampleRate (fs);
        wetRamp.setSampleRate (fs);
        dryRamp.setSampleRate (fs);
        wake.setSampleRate (fs);
    }

    void clearState() override
    {
        ModulationEngine::clearState();
        for (auto& line : lines)
            line.clearState();
        compressor.clearState();
        inputHighpass.clearState();
        outputHighpass.clearState();
        wake.restart();
    }

    void initialise() override
    {
        ModulationEngine::initialise();
        for (auto& line : lines)
            line.initialise();
        compressor.initialise();
        inputHighpass.initialise();
        outputHighpass.initialise();
        wetRamp.resetRamp();
        dryRamp.resetRamp();
    }

    const ModulatingDelayLine& getLine (int i) const noexcept { return lines[(size_t) i]; }

    // The Dimension's and Tribunal's wide forms (four lanes a register) run
    // where the processor has them; allowWideLanes (false) keeps the pair
    // forms from the next prepare on (the tests compare the two).
    void allowWideLanes (bool allowed) noexcept { wideLanesAllowed = allowed; }
    bool usesWideLanes() const noexcept { return wideLanes; }

protected:
    ChorusEngine (const char* dspName, OscBaseClass& engineLfo)
        : ModulationEngine (dspName, rows, parameters, ModulationRate::FreeLaw::modulation, engineLfo)
    {
        for (auto& line : lines)
            line.setMaxDelay (ModulationDetail::lineMaxDelayMs);
    }

    virtual void setMixTargets() noexcept
    {
        const float x = getParameter (mix);
        wetRamp.setTargetGain (x);
        dryRamp.setTargetGain (1.0f - x);
    }

    virtual void startMixRamps() noexcept
    {
        wetRamp.startRamp();
        dryRamp.startRamp();
    }

    // prepare, shared part: lines at 7 ms and the depth, the compander's
    // capacitor, both 10 Hz high-passes, the ramps, the rate; the lines jump
    // to their settings with empty buffers.
    void prepareChorus() noexcept
    {
        const float ms = depthMs (getParameter (ChorusEngine::depth));
        for (auto& line : lines)
        {
            line.setDelay (baseDelayMs);
            line.setDepth (ms);
        }
        compressor.setCapacitance (capacitance);
        compressor.update();
        inputHighpass.setCutoff (10.0f);
        outputHighpass.setCutoff (10.0f);
        inputHighpass.update();
        outputHighpass.update();
        setMixTargets();
        startMixRamps();
        prepareModulation();
        wideLanes = wideLanesAllowed && CpuFeatures::hasWideLanes();
        for (auto& line : lines)
            line.jumpToTargets();
    }

    // A block run by run: one lane without a right channel, two with it;
    // run (x, stereoOn) is the engine's run, the flag StereoOn's state for
    // two lanes and off for one.
    template <class Run>
    void runBlock (float* left, float* right, int numSamples, const Run& run) noexcept
    {
        if (right == nullptr)
        {
            ModulationDetail::runInRuns<1> (left, nullptr, numSamples, [&run] (LaneBlock<1> x) { run (x, false); });
            return;
        }
        const bool stereoOn = isStereoOn();
        ModulationDetail::runInRuns<2> (left, right, numSamples, [&run, stereoOn] (LaneBlock<2> x) { run (x, stereoOn); });
    }

    // The wet paths' start from a cleared circuit (prepare, or switched on
    // again). The lines are empty and the compressor's detector at rest, so
    // the first milliseconds of a signal that is already playing leave the
    // compressor hundreds of times too loud and come out of the lines clipped
    // by the BBD curve: a click, 7..17 ms after the switch, long after the
    // on/off crossfade. The wet signal waits until the lines have filled and
    // the compander has settled (30 ms), then fades in over 20 ms. The
    // engines with several lines per channel use it; held playing, the gain
    // is 1 and changes nothing.
    struct WetWake
    {
        int mute = 1323, length = 882, counter = 0;

        void setSampleRate (float fs) noexcept
        {
            mute = (int) (0.03f * fs);
            length = fs >= 50.0f ? (int) (0.02f * fs) : 1;
        }
        void restart() noexcept { counter = 0; }
        double next() noexcept
        {
            if (counter >= mute + length)
                return 1.0;
            ++counter;
            return counter <= mute ? 0.0 : (double) (counter - mute) / (double) length;
        }
    };

    // A loop that feeds the lines sample by sample, loop (delay), so the
    // lines' work fills the gaps of the compressor's recursion (output to
    // output through a division) in the same loop. delay (line, value, k)
    // gives line's delayed value at sample k of the run; lfo[line] holds
    // the line's sweep. Only the lines in use are read (lfo[line] null for
    // the others).
    //
    // Where every line's reads lie behind the run's writes (the choruses'
    // sweeps, 7 ms and more behind, always do once steady), the read taps
    // of the run come first (ModulatingDelayLine::tapsBehind, shared by
    // lines in step on the same sweep). Then either (tapsInLoop) delay
    // reads its tap and holds the input, and the inputs are written after
    // the loop; or (tapsAfterLoop) delay passes its input through and each
    // line then runs over its output lane, out[line], in place (tapsRun).
    // Which pays depends on the loop: a loop of one lane leaves room in the
    // compressor's recursion for the reads, a loop of two lanes has little,
    // and the Ensemble's single line per lane hides writeRead in that room
    // whole (samples). Otherwise, steady, each line's sweep offsets
    // of the run come first (ModulatingDelayLine::sweepOffsets) and delay
    // is writeRead; while a glide runs, delay is process. Each gives
    // process's values bit for bit.
    enum class Feed
    {
        samples,      // writeRead or process only
        tapsInLoop,   // taps read in the loop where granted
        tapsAfterLoop // taps run after the loop where granted
    };

    template <Feed feed, class Loop>
    FDEK_FILTER_INLINE void feedLines (const float* const (&lfo)[NumLines], double* const (&out)[NumLines], int n,
                                       const Loop& loop) noexcept
    {
        using Taps = ModulatingDelayLine::RunTaps;
        Taps taps[NumLines];
        const Taps* tapsOf[NumLines] = {};
        bool behind = feed != Feed::samples;
        for (int i = 0; i < NumLines && behind; ++i)
        {
            if (lfo[i] == nullptr)
                continue;
            const auto& line = lines[(size_t) i];
            for (int j = 0; j < i && tapsOf[i] == nullptr; ++j)
                if (lfo[j] == lfo[i] && tapsOf[j] == &taps[j] && line.inStepWith (lines[(size_t) j]))
                    tapsOf[i] = &taps[j];
            if (tapsOf[i] == nullptr)
            {
                behind = line.tapsBehind (lfo[i], n, taps[i]);
                tapsOf[i] = &taps[i];
            }
        }
        if (behind && feed == Feed::tapsAfterLoop)
        {
            loop ([] (int, double v, int) { return v; });
            for (int i = 0; i < NumLines; ++i)
                if (lfo[i] != nullptr)
                    lines[(size_t) i].tapsRun (out[i], *tapsOf[i]);
            return;
        }
        if (behind)
        {
            double inputs[NumLines][ModulationDetail::maxRun];
            loop ([this, &tapsOf, &inputs] (int line, double v, int k) {
                inputs[line][k] = v;
                return lines[(size_t) line].readTap (*tapsOf[line], k);
            });
            for (int i = 0; i < NumLines; ++i)
                if (lfo[i] != nullptr)
                    lines[(size_t) i].writeRunPieces (inputs[i], n);
            return;
        }
        bool steady = true;
        for (int i = 0; i < NumLines; ++i)
            steady = steady && (lfo[i] == nullptr || lines[(size_t) i].isSteady());
        if (steady)
        {
            float offsets[NumLines][ModulationDetail::maxRun];
            for (int i = 0; i < NumLines; ++i)
                if (lfo[i] != nullptr)
                    lines[(size_t) i].sweepOffsets (lfo[i], offsets[i], n);
            loop ([this, &offsets] (int line, double v, int k) {
                return lines[(size_t) line].writeRead (v, offsets[line][k]);
            });
        }
        else
            loop ([this, &lfo] (int line, double v, int k) {
                lines[(size_t) line].process (v, tap, lfo[line][k]);
                return v;
            });
    }

    // Chosen at prepare, read once per run.
    bool wideLanes = false, wideLanesAllowed = true;
    std::array<ModulatingDelayLine, NumLines> lines;
    WetWake wake;
    Compressor251 compressor;
    OnePole inputHighpass, outputHighpass;
    SmoothVolume wetRamp, dryRamp;
    double tap = 0.0; // the lines' second output, unused by the choruses
};

//==============================================================================
class CE2Chorus : public ChorusEngine<2>
{
public:
    CE2Chorus();

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    // A run stage by stage; opposed: the right lane's LFO half a period on.
    template <int N>
    void run (LaneBlock<N> x, bool opposed) noexcept;

    WavetableTriangleOsc oscillator;
    CE2PreEmphasisFilter preEmphasis;
    CE2AntiAliasingFilter antiAliasing;
    CE2ReconstructionFilter reconstruction;
    CE2DeEmphasisFilter deEmphasis;
    Expander251 expander;
    OnePole lfoSmoother;
};

//==============================================================================
class DimensionCChorus : public ChorusEngine<4>
{
public:
    DimensionCChorus();

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;
    void setMixTargets() noexcept override;
    void startMixRamps() noexcept override;

private:
    template <int N, bool wide>
    FDEK_FILTER_INLINE void runLanes (LaneBlock<N> x, bool crossed) noexcept;
    template <int N>
    void run (LaneBlock<N> x, bool crossed) noexcept;
    template <int N>
    FDEK_WIDE_TARGET void runWide (LaneBlock<N> x, bool crossed) noexcept;

    WavetableTriangleOsc oscillator;
    DimensionCAntiAliasing antiAliasing;
    DimensionCReconstructionFilter reconstruction1, reconstruction2;
    Expander251 expander1, expander2;
    DimensionPreEmphasisFilter preEmphasis;
    DimensionDeEmphasisFilter deEmphasis;
    DimensionCrossFilter crossFilter;
    SmoothVolume crossRamp;
    OnePole lfoSmoother;
};

//==============================================================================
class TriChorus : public ChorusEngine<6>
{
public:
    TriChorus();

    void setSampleRate (float fs) override;
    void clearState() override;
    void initialise() override;

protected:
    void prepareBody() override;
    void processBody (float* left, float* right, int numSamples) override;

private:
    template <int N, bool wide>
    FDEK_FILTER_INLINE void runLanes (LaneBlock<N> x, bool spread) noexcept;
    template <int N>
    void run (LaneBlock<N> x, bool spread) noexcept;
    template <int N>
    FDEK_WIDE_TARGET void runWide (LaneBlock<N> x, bool spread) noexcept;

    WavetableTriChorusOsc oscillator;
    TriAntiAliasingFilter antiAliasing;
    std::array<TriReconstructionFilter, 3> reconstruction;
    std::array<Expander251, 3> expander;
};
