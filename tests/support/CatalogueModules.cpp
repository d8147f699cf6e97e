/*
 * Supplies catalogue-wide tests with modules, settings, input signals and rendered output. An id
 * from built goes to makePrepared, which returns a module ready to process; applyOtherSetting can
 * then move it off its defaults, and render drives it with an input function such as guitarSignal
 * or pickedSignal. The signals are computed from sample number, rate and channel with no state
 * kept between calls, so the block size doesn't alter the input and samples can be asked for in
 * any order.
 */
#include "support/CatalogueModules.h"

#include "support/CabinetFiles.h"
#include "support/WavBytes.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace CatalogueModules
{
    std::vector<ModuleId> built()
    {
        std::vector<ModuleId> ids;
        for (const auto& e : ModuleCatalogue::entries())
            if (e.create != nullptr)
                ids.push_back (e.id);
        return ids;
    }

    std::string testName (ModuleId id)
    {
        return "id" + std::to_string (id);
    }

    std::string slug (ModuleId id)
    {
        std::string out;
        for (char c : moduleNameForId (id).toStdString())
        {
            // A run of other characters gives one dash, and none at the start; the loop below
            // strips a trailing one. "A+ (B)" becomes "a-b". The cast is needed because isalnum is
            // undefined for negative char values.
            if (std::isalnum ((unsigned char) c))
                out += (char) std::tolower ((unsigned char) c);
            else if (! out.empty() && out.back() != '-')
                out += '-';
        }
        while (! out.empty() && out.back() == '-')
            out.pop_back();
        return out;
    }

    void useTestData (ModuleModel& m)
    {
        if (auto* texts = dynamic_cast<TextParameterModel*> (&m))
            for (int t = 0; t < texts->getNumTexts(); ++t)
            {
                const auto key = texts->getTextName (t);
                if (key.startsWith ("CabType"))
                    texts->setText (t, CabinetFiles::testCabinet);
                else if (key.startsWith ("MicType"))
                    texts->setText (t, CabinetFiles::testMicrophone);
                else if (key.startsWith ("IR") && key.endsWith ("Path"))
                    texts->setText (t, WavBytes::testResponseFile().getFullPathName());
            }
    }

    void prepare (ModuleModel& m, float rate, int blockSize, int channels)
    {
        // The texts are set first, so that the names are in place when the module prepares itself.
        useTestData (m);
        m.reset();
        m.setSampleRate (rate);
        m.setBlockSize (blockSize, true);
        m.setTempo (120.0f);
        m.prepare();
        m.setNumInputsUsed (channels);
    }

    std::unique_ptr<ModuleModel> makePrepared (ModuleId id, float rate, int blockSize, int channels)
    {
        // The id must be one createModule can make, since the module is used straight away.
        auto m = createModule (id);
        prepare (*m, rate, blockSize, channels);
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

    bool isContinuous (ModuleModel& m, int parameter)
    {
        const auto* spec = m.getParameterSpec (parameter);
        return spec == nullptr || spec->kind == ParameterKind::continuous;
    }

    void applyOtherSetting (ModuleModel& m)
    {
        const int onBypass = findParameter (m, "OnBypass");
        for (int p = 0; p < m.getNumParameters(); ++p)
        {
            float value = 0.7f;
            // The bypass parameter gets 1 whatever its table entry says. If there is none,
            // onBypass is -1 and matches no index.
            if (p == onBypass)
                value = 1.0f;
            else if (const auto* spec = m.getParameterSpec (p))
            {
                if (spec->kind == ParameterKind::toggle)
                    value = spec->defaultValue > 0.5f ? 0.0f : 1.0f;
                else if (spec->kind == ParameterKind::choice && spec->steps > 0)
                {
                    // steps counts the intervals, so there are steps + 1 positions and the last
                    // wraps to the first. With 3 steps, a default of 0 goes to 1/3 and a default
                    // of 1 gives (3 + 1) % 4 = 0.
                    const int step = (ModuleXml::roundHalfEven (spec->defaultValue * (double) spec->steps) + 1) % (spec->steps + 1);
                    value = (float) step / (float) spec->steps;
                }
            }
            m.setParameter (p, value);
            m.parameterChanged (p);
        }
    }

    namespace
    {
        constexpr double pi = 3.141592653589793;

        struct Note
        {
            double onset, frequency, level;
        };

        // A plucked note `age` seconds after its onset: up to twelve
        // harmonics below 0.45 of the rate, each decaying faster than the one
        // below, after a 2 ms attack. Each harmonic is added to sum in turn.
        void addPluck (double& sum, const Note& note, double age, double rate)
        {
            // The attack ramp starts at zero, which hides the jump the harmonics' phase offsets
            // would otherwise make at the onset.
            const double attack = std::min (1.0, age / 0.002);
            for (int k = 1; k <= 12; ++k)
            {
                const double f = note.frequency * k;
                // Harmonics only rise, so the first one too high ends the loop. This keeps the sum
                // free of aliasing at low rates: at 8 kHz the limit is 3600 Hz, and a 392 Hz note
                // stops after its ninth harmonic.
                if (f > 0.45 * rate)
                    break;
                sum += note.level * attack * std::exp (-age * (3.0 + 1.5 * k)) / k * std::sin (2.0 * pi * f * age + 0.7 * k);
            }
        }
    }

    float guitarSignal (int sample, double rate, int channel)
    {
        const double t = sample / rate;

        static const Note left[] = { { 0.000, 82.41, 0.30 }, { 0.120, 110.00, 0.25 }, { 0.120, 164.81, 0.20 }, { 0.120, 220.00, 0.15 }, { 0.260, 329.63, 0.30 }, { 0.340, 196.00, 0.25 } };
        static const Note right[] = { { 0.010, 98.00, 0.30 }, { 0.150, 146.83, 0.25 }, { 0.150, 246.94, 0.15 }, { 0.280, 392.00, 0.30 }, { 0.360, 123.47, 0.25 } };

        double sum = 0.0;
        // The two arrays differ in length, so this choice decays to a pointer, and the count has
        // to be taken from each array by name.
        const auto& notes = channel == 0 ? left : right;
        const int count = channel == 0 ? (int) std::size (left) : (int) std::size (right);
        const double sweepStart = 0.45, sweepLength = 0.2;
        for (int n = 0; n < count; ++n)
        {
            const auto& note = notes[n];
            const double age = t - note.onset;
            // Notes still ringing are cut when the sweep starts, so the sweep is heard alone; from
            // 0.65 s on the signal is zero.
            if (age < 0.0 || t >= sweepStart)
                continue;
            addPluck (sum, note, age, rate);
        }
        if (t >= sweepStart && t < sweepStart + sweepLength)
        {
            // Logarithmic sweep with a 5 ms fade in and out.
            const double u = t - sweepStart;
            const double f0 = channel == 0 ? 60.0 : 80.0, f1 = 12000.0;
            const double k = std::log (f1 / f0) / sweepLength;
            // The phase is the integral of the frequency f0 * exp (k * u), which reaches f1 at u =
            // sweepLength. Putting the momentary frequency straight into the sine would sweep too
            // far.
            const double phase = 2.0 * pi * f0 * (std::exp (k * u) - 1.0) / k;
            const double fade = std::min ({ 1.0, u / 0.005, (sweepLength - u) / 0.005 });
            sum += 0.25 * fade * std::sin (phase);
        }
        return (float) sum;
    }

    // Internal: the picked notes, with or without their picks.
    static float picked (int sample, double rate, int channel, bool picks)
    {
        constexpr double burstLength = 0.004;
        const double t = sample / rate;

        static const Note left[] = { { 0.000, 82.41, 0.30 }, { 0.130, 146.83, 0.25 }, { 0.260, 196.00, 0.25 }, { 0.390, 329.63, 0.20 }, { 0.520, 110.00, 0.30 } };
        static const Note right[] = { { 0.020, 98.00, 0.30 }, { 0.150, 123.47, 0.25 }, { 0.280, 246.94, 0.20 }, { 0.410, 164.81, 0.25 }, { 0.540, 220.00, 0.25 } };
        const auto& notes = channel == 0 ? left : right;
        const int count = channel == 0 ? (int) std::size (left) : (int) std::size (right);

        double sum = 0.0;
        for (int n = 0; n < count; ++n)
        {
            const auto& note = notes[n];
            const double age = t - note.onset;
            if (age < 0.0)
                continue;
            addPluck (sum, note, age, rate);
            if (picks && age < burstLength)
            {
                // The low-pass is run again from the burst's first sample, so
                // that any sample can be asked for on its own.
                const double a = std::exp (-2.0 * pi * 2000.0 / rate);
                double y = 0.0;
                // Starts at the first sample at or after the onset. The rerun stays short, as a
                // burst lasts about 192 samples at 48 kHz.
                for (int j = (int) std::ceil (note.onset * rate); j <= sample; ++j)
                {
                    // The noise is a hash of the sample number and a number per note and channel
                    // (1 to 5 on channel 0, 17 to 21 on channel 1), so bursts differ yet repeat
                    // exactly. Unsigned arithmetic wraps by definition, which the multiplications
                    // rely on.
                    uint32_t h = (uint32_t) j * 2654435761u ^ (uint32_t) (n + 1 + 16 * channel) * 40503u;
                    h ^= h >> 15;
                    h *= 2246822519u;
                    h ^= h >> 13;
                    h *= 3266489917u;
                    h ^= h >> 16;
                    // Maps the 32-bit hash to -1 up to just below 1 before the low-pass.
                    y = a * y + (1.0 - a) * ((double) h / 2147483648.0 - 1.0);
                }
                // The window is zero at both ends of the burst, so the pick enters and leaves
                // without a click.
                sum += (0.5 - 0.5 * std::cos (2.0 * pi * age / burstLength)) * y;
            }
        }
        return (float) sum;
    }

    float pickedSignal (int sample, double rate, int channel) { return picked (sample, rate, channel, true); }
    float pickedNotes (int sample, double rate, int channel) { return picked (sample, rate, channel, false); }

    Stereo render (ModuleModel& m, int length, int blockSize, float rate, const std::function<float (int, int)>& input,
                   const std::function<void (int)>& between)
    {
        Stereo out;
        out.left.reserve ((size_t) length);
        out.right.reserve ((size_t) length);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        // The rate only spaces the ticks here; the module keeps the one it was prepared with.
        const int tickEvery = (int) (0.1f * rate);
        int nextTick = tickEvery;
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            // Runs ahead of the tick, so a parameter changed here is already set when a tick due
            // at the same block comes.
            if (between)
                between (start);
            if (start >= nextTick)
            {
                tick (m);
                // Advancing from the due time, not from the block's start, stops the delay adding
                // up. At 48 kHz with blocks of 256, ticks due at 4800 and 9600 come at 4864 and
                // 9728. One tick at most runs per block.
                nextTick += tickEvery;
            }
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = input (start + i, 0);
                right[(size_t) i] = input (start + i, 1);
            }
            // The module overwrites its input, so the buffers are refilled for each block and only
            // the n valid samples are kept.
            m.process (left.data(), right.data(), n);
            out.left.insert (out.left.end(), left.begin(), left.begin() + n);
            out.right.insert (out.right.end(), right.begin(), right.begin() + n);
        }
        return out;
    }
} // namespace CatalogueModules
