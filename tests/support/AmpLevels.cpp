/*
 * Renders a fixed test signal through one amp module and reduces the output to an RMS and a peak
 * level in decibels. measure makes and sets up a module of its own, feeds it testSignal block by
 * block in place and hands the result to measureRendered. channelStageLevels repeats that for a
 * fixed list of ids, and medianDb turns the resulting list into a single reference level.
 */
#include "support/AmpLevels.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace AmpLevels
{
    namespace
    {
        constexpr float rate = (float) sampleRate;
        constexpr int blockSize = 256;

        int findParameter (ModuleModel& m, const char* name)
        {
            for (int i = 0; i < m.getNumParameters(); ++i)
                if (juce::String (m.getParameterName (i)) == name)
                    return i;
            return -1;
        }
    }

    float testSignal (int n)
    {
        const double t = n / (double) rate;
        const double twoPi = 2.0 * 3.141592653589793;
        double v = 0.0;
        // Low E, plucked at 0 s.
        for (int h = 1; h <= 6; ++h)
            v += std::exp (-t * (1.5 + h)) * std::sin (twoPi * 82.41 * h * t) / h;
        // A chord (A2, E3, A3, C#4) from 1.2 s.
        if (t >= 1.2)
        {
            const double u = t - 1.2;
            for (double f : { 110.0, 164.81, 220.0, 277.18 })
                for (int h = 1; h <= 4; ++h)
                    v += 0.5 * std::exp (-u * (2.0 + h)) * std::sin (twoPi * f * h * u) / h;
        }
        return (float) (0.25 * v / 2.2);
    }

    Level measureRendered (const float* left, const float* right, int length)
    {
        Level level;
        double sum = 0.0, peak = 0.0;
        int counted = 0;
        for (int i = skippedLength; i < length; ++i)
        {
            // The RMS takes the mean of both channels, so parts in opposite phase cancel there,
            // while the peak looks at each channel alone.
            const double v = 0.5 * ((double) left[i] + (double) right[i]);
            sum += v * v;
            peak = std::max ({ peak, std::fabs ((double) left[i]), std::fabs ((double) right[i]) });
            ++counted;
        }
        // With no samples counted, the divisor becomes 1 and the 1e-30 keeps the logarithms
        // finite: silence reads -300 dB RMS and -600 dB peak.
        level.rmsDb = 10.0 * std::log10 (sum / std::max (1, counted) + 1e-30);
        level.peakDb = 20.0 * std::log10 (peak + 1e-30);
        return level;
    }

    Level measure (ModuleId id, float channel, const Knobs& knobs)
    {
        auto m = createModule (id);
        // An id the factory can't make keeps the -200 dB defaults of Level.
        if (m == nullptr)
            return { id, channel };
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setTempo (120.0f);
        m->prepare();
        m->setNumInputsUsed (2);
        auto set = [&m] (const char* name, float value) {
            // A name the module lacks is passed over silently, so a misspelt knob leaves its
            // default in place.
            if (const int index = findParameter (*m, name); index >= 0)
            {
                m->setParameter (index, value);
                m->parameterChanged (index);
            }
        };
        if (channel >= 0.0f)
            set ("Channel", channel);
        // Knobs follow the channel, so a "Channel" entry among them has the last word.
        for (const auto& [name, value] : knobs)
            set (name, value);

        std::vector<float> left ((size_t) signalLength), right ((size_t) signalLength);
        int sinceTick = 0;
        for (int start = 0; start < signalLength; start += blockSize)
        {
            const int n = std::min (blockSize, signalLength - start);
            for (int i = start; i < start + n; ++i)
                left[(size_t) i] = right[(size_t) i] = testSignal (i);
            m->process (left.data() + start, right.data() + start, n);
            // Ticks follow the audio rendered, not the clock. 4800 samples are due and 19 blocks
            // of 256 make 4864, so the callback runs every 4864 samples.
            if ((sinceTick += n) >= (int) (0.1f * rate))
            {
                sinceTick = 0;
                if (auto* timer = dynamic_cast<juce::Timer*> (m.get()))
                    timer->timerCallback();
            }
        }
        auto level = measureRendered (left.data(), right.data(), signalLength);
        level.id = id;
        level.channel = channel;
        return level;
    }

    std::vector<Level> channelStageLevels()
    {
        std::vector<Level> levels;
        for (ModuleId id : { 100, 101, 102, 103, 104, 105, 124, 125, 126, 127 })
            if (ModuleCatalogue::isBuilt (id))
                levels.push_back (measure (id));
        return levels;
    }

    double medianDb (const std::vector<Level>& levels)
    {
        std::vector<double> v;
        for (const auto& l : levels)
            v.push_back (l.rmsDb);
        if (v.empty())
            return 0.0;
        std::sort (v.begin(), v.end());
        // An even count takes the mean of the two middle values: -20, -18, -15 and -10 give -16.5.
        return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }
}
