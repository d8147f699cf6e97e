#pragma once

// Helpers for the amp engine tests: a prepared module, block-wise runs of a
// signal through it, test signals and measures.

#include "Modules/ModuleAmpCinnabrixModels.h"
#include "Modules/ModuleAmpLattoraModels.h"
#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace AmpTest
{
    constexpr double pi = 3.14159265358979323846;

    struct Settings
    {
        float rate = 48000.0f;
        int blockSize = 128;
        int channel = 0;      // 0..2 (Lattora), 0..1 (Cinnabrix)
        int oversampling = 0; // exponent 0..3
        float gain = 0.5f;
        const char* gainKnob = "Gain"; // the knob that drives the amp ("Volume" in an amp without Gain)
        bool on = true;
        bool stereo = true;
    };

    // The index of the parameter with this name (-1 if there is none).
    inline int parameterIndex (ModuleModel& m, const char* name)
    {
        for (int i = 0; i < m.getNumParameters(); ++i)
            if (juce::String (m.getParameterName (i)) == name)
                return i;
        return -1;
    }

    // The Channel value that selects a channel of the engine.
    inline float channelValue (const ChannelAmpEngine& m, int channel)
    {
        return m.getNumChannels() > 1 ? (float) channel / (float) (m.getNumChannels() - 1) : 0.0f;
    }

    // Sets an amp up as the floor prepares it, with the settings asked for
    // (a parameter the amp does not have is left alone).
    inline void prepare (ChannelAmpEngine& m, const Settings& s)
    {
        auto set = [&m] (const char* name, float value) {
            if (const int index = parameterIndex (m, name); index >= 0)
                m.setParameter (index, value);
        };
        m.reset();
        m.setSampleRate (s.rate);
        m.setBlockSize (s.blockSize, true);
        m.setTempo (120.0f);
        set ("OnBypass", s.on ? 1.0f : 0.0f);
        set ("Channel", channelValue (m, s.channel));
        set ("Oversampling", (float) s.oversampling / 3.0f);
        set (s.gainKnob, s.gain);
        m.prepare();
        m.setNumInputsUsed (s.stereo ? 2 : 1);
    }

    // Builds an amp module by class, prepared as the floor prepares it.
    template <class Module>
    std::unique_ptr<Module> makePrepared (const Settings& s)
    {
        auto m = std::make_unique<Module>();
        prepare (*m, s);
        return m;
    }

    // Builds an amp module by catalogue id, prepared as the floor prepares it.
    inline std::unique_ptr<ChannelAmpEngine> makePrepared (int moduleId, const Settings& s)
    {
        auto made = createModule (moduleId);
        std::unique_ptr<ChannelAmpEngine> m (dynamic_cast<ChannelAmpEngine*> (made.get()));
        if (m != nullptr)
        {
            made.release();
            prepare (*m, s);
        }
        return m;
    }

    // One of a tube-table family's three engines by its catalogue id: the
    // family's ids are first, first + 1 and first + 2, in the order of the
    // engines named. nullptr for an id of another family.
    template <ModuleId first, class A, class B, class C>
    std::unique_ptr<TubeTableAmpEngine> familyEngine (ModuleId id)
    {
        if (id == first)
            return std::make_unique<A>();
        if (id == first + 1)
            return std::make_unique<B>();
        if (id == first + 2)
            return std::make_unique<C>();
        return nullptr;
    }

    // Index of the first sample from which y equals ref (which starts at
    // `from`) to the end; y.size() if none.
    inline size_t firstExactFrom (const std::vector<float>& y, const std::vector<float>& ref, size_t from)
    {
        size_t first = y.size();
        for (size_t i = y.size(); i-- > from;)
        {
            if (y[i] != ref[i - from])
                break;
            first = i;
        }
        return first;
    }

    inline std::vector<float> tail (const std::vector<float>& x, size_t from) { return { x.begin() + (long) from, x.end() }; }

    // The tail from `from` as an engine switched on again there hears it:
    // rising from 0 by 1 / fadeLength a sample (summed in float) to 1.
    inline std::vector<float> risingTail (const std::vector<float>& x, size_t from, int fadeLength)
    {
        auto y = tail (x, from);
        const float step = 1.0f / (float) fadeLength;
        float g = 0.0f;
        for (auto& v : y)
        {
            v *= g;
            g = g + step < 1.0f ? g + step : 1.0f;
        }
        return y;
    }

    // A channel core (or chain) set up as its engine sets it up: every knob of
    // its family at the middle but the gain, then rate, exponent, reinitialise.
    template <class Knob, class Core>
    void setUpCore (Core& core, float rate, int exponent, float gain = 0.5f)
    {
        for (int k = 0; k < knobNumber (Knob::count); ++k)
            core.setKnob (k, 0.5f);
        core.setKnob (Knob::gain, gain);
        core.setSampleRate (rate);
        core.setOversampling (exponent);
        core.reinitialise();
    }

    // x through a core's mono path in blocks of `block` samples.
    template <class Core>
    std::vector<float> runCoreMono (Core& core, std::vector<float> x, int block = 128)
    {
        for (size_t i = 0; i < x.size(); i += (size_t) block)
            core.processMono (x.data() + i, (int) std::min ((size_t) block, x.size() - i));
        return x;
    }

    // A parameter change as panels and hosts make it.
    inline void change (ModuleModel& m, int parameter, float value)
    {
        m.setParameter (parameter, value);
        m.parameterChanged (parameter);
    }

    // An engine prepared with `s`, knob changes as panels make them, then one
    // block (l's length) that carries them to the stages.
    template <class Engine>
    void prepareAndChange (Engine& e, const Settings& s, std::initializer_list<std::pair<int, float>> changes,
                           std::vector<float>& l, std::vector<float>& r)
    {
        prepare (e, s);
        for (const auto& [parameter, value] : changes)
            change (e, parameter, value);
        e.process (l.data(), r.data(), (int) l.size());
    }

    // A channel request carried through as a tube-table engine takes it: the
    // block that reads the request, the timer tick that readies the incoming
    // channel, the block that starts the crossfade (blocks of l's length).
    template <class Engine>
    void switchChannel (Engine& e, int channelParameter, float value, std::vector<float>& l, std::vector<float>& r)
    {
        change (e, channelParameter, value);
        e.process (l.data(), r.data(), (int) l.size());
        e.timerCallback();
        e.process (l.data(), r.data(), (int) l.size());
    }

    inline std::vector<float> sine (double freq, double amplitude, double rate, int length, int offset = 0)
    {
        std::vector<float> x ((size_t) length);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * freq * (double) (i + offset) / rate));
        return x;
    }

    // Logarithmic sweep from f0 to f1 over the length.
    inline std::vector<float> sweep (double f0, double f1, double amplitude, double rate, int length)
    {
        std::vector<float> x ((size_t) length);
        const double k = std::log (f1 / f0);
        const double duration = (double) length / rate;
        for (int i = 0; i < length; ++i)
        {
            const double t = (double) i / rate;
            const double phase = 2.0 * pi * f0 * duration / k * (std::exp (k * t / duration) - 1.0);
            x[(size_t) i] = (float) (amplitude * std::sin (phase));
        }
        return x;
    }

    // Runs the signal through the module in blocks (both channels get it in
    // stereo); `beforeBlock (startSample)` may change parameters between blocks.
    // Returns the left output.
    inline std::vector<float> run (ModuleModel& m, const std::vector<float>& input, int blockSize,
                                   const std::function<void (int)>& beforeBlock = {})
    {
        std::vector<float> out (input), right (input);
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            if (beforeBlock)
                beforeBlock ((int) start);
            const int n = (int) std::min ((size_t) blockSize, input.size() - start);
            m.process (out.data() + start, right.data() + start, n);
        }
        return out;
    }

    // The input through m, switched off (OnBypass, parameter 0) before the
    // block that starts at `off` and on again before the one at `on`.
    inline std::vector<float> runSwitchedOffAndOn (ModuleModel& m, const std::vector<float>& input, int blockSize, size_t off, size_t on)
    {
        return run (m, input, blockSize, [&] (int start) {
            if (start == (int) off)
                change (m, 0, 0.0f);
            if (start == (int) on)
                change (m, 0, 1.0f);
        });
    }

    // Sum of squares from sample `from` on.
    inline double energy (const std::vector<float>& x, size_t from = 0)
    {
        double sum = 0.0;
        for (size_t i = from; i < x.size(); ++i)
            sum += (double) x[i] * x[i];
        return sum;
    }

    inline double peak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
    {
        double p = 0.0;
        for (size_t i = from; i < std::min (to, x.size()); ++i)
            p = std::max (p, (double) std::abs (x[i]));
        return p;
    }

    // Largest |x[i] - x[i-1]| for i in [from, to).
    inline double maxJump (const std::vector<float>& x, size_t from, size_t to)
    {
        double j = 0.0;
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
            j = std::max (j, (double) std::abs (x[i] - x[i - 1]));
        return j;
    }

    inline bool allFinite (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
    }

    // Energy of harmonics 2..10 over the energy of the fundamental, measured
    // on x[from..from+length).
    inline double harmonicRatio (const std::vector<float>& x, size_t from, size_t length, double freq, double rate)
    {
        std::vector<double> seg (x.begin() + (long) from, x.begin() + (long) (from + length));
        const double f = freq / rate;
        const double fundamental = std::norm (SignalMeasure::componentAt (seg, f));
        double harmonics = 0.0;
        for (int k = 2; k <= 10 && k * f < 0.5; ++k)
            harmonics += std::norm (SignalMeasure::componentAt (seg, k * f));
        return harmonics / fundamental;
    }
}
