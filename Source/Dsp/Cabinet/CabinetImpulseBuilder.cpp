/*
 * Computes the pair of responses for one Settings and installs it in a convolver. Data flows one
 * way through rebuild: slot files into data, one response per slot into micImpulse, their mix into
 * working, and the rate-converted result into the convolver's next responses. The buffers and
 * loaded names live on between calls, so calls must not overlap. Up to the conversion everything
 * is 8192 doubles at 96 kHz.
 */
#include "Dsp/Cabinet/CabinetImpulseBuilder.h"

#include "Dsp/Blocks/BandLimitedResampler.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CabinetImpulse
{
    namespace
    {
        // Four-point Lagrange through s[b], s[b+1], s[b+2], s[b+3], read at b + f;
        // samples outside 0..length-1 count as zero.
        inline double lagrangeAt (const double* s, long long b, double f) noexcept
        {
            // Reads before the start or past the end are expected: a delayed response asks for
            // samples on both sides of the data.
            auto at = [s] (long long j) { return j >= 0 && j < length ? s[j] : 0.0; };
            // The weights add up to 1. At f = 0 they are 1, 0, 0, 0, so a whole-sample delay
            // copies exactly; at f = 0.5 they are 0.3125, 0.9375, -0.3125, 0.0625.
            const double c0 = -(f - 1.0) * (f - 2.0) * (f - 3.0) / 6.0;
            const double c1 = f * (f - 2.0) * (f - 3.0) / 2.0;
            const double c2 = -f * (f - 1.0) * (f - 3.0) / 2.0;
            const double c3 = f * (f - 1.0) * (f - 2.0) / 6.0;
            return c0 * at (b) + c1 * at (b + 1) + c2 * at (b + 2) + c3 * at (b + 3);
        }
    } // namespace

    void buildMicImpulse (double* out, float axis, float distance, float delay, bool invert,
                          const float* const r[CabinetData::responsesPerSet])
    {
        // Values from presets are limited here too: the delay to 0..1 (0..96
        // samples), so the shift never leaves the 8192 samples.
        auto unit = [] (float v) { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f; };
        // A value that is not finite becomes 0, so even plus infinity lands at the low end and not
        // at 1.
        const float a = unit (axis), d = unit (distance);
        const double sign = invert ? -1.0 : 1.0;

        // s: the undelayed response.
        std::vector<double> s ((size_t) length);
        // r[0] to r[2] are the three axis positions at distance 0, r[3] to r[5] the same at
        // distance 1. Axis 0.25 at distance 0 gives w = 0.5, the mean of r[0] and r[1].
        if (a < 0.5f)
        {
            const float w = 2.0f * a;
            for (int i = 0; i < length; ++i)
            {
                const float v = d * (r[3][i] * (1.0f - w) + r[4][i] * w) + (1.0f - d) * (r[0][i] * (1.0f - w) + r[1][i] * w);
                s[(size_t) i] = sign * (double) v;
            }
        }
        else
        {
            // Starts at u = 0, which is purely r[1] and r[4], the point the first half runs up to,
            // so the blend has no jump at axis 0.5.
            const float u = 2.0f * (a - 0.5f);
            for (int i = 0; i < length; ++i)
            {
                const float v = d * (r[4][i] * (1.0f - u) + r[5][i] * u) + (1.0f - d) * (r[1][i] * (1.0f - u) + r[2][i] * u);
                s[(size_t) i] = sign * (double) v;
            }
        }

        // Delay 0.25 gives a shift of 24 samples, 0.255 one of about 24.48 with a whole part of
        // 24.
        const double shift = (double) (unit (delay) * (float) maxDelaySamples);
        const long long whole = (long long) std::floor (shift);
        for (long long k = 0; k < length; ++k)
        {
            // Set to zero outright: with a shift of 24.48, interpolating at k = 23 would start
            // from b = -2 and already pick up s[0] and s[1], ahead of the delay.
            if (k < whole)
            {
                out[k] = 0.0;
                continue;
            }
            // With a shift of 24.48, k = 30 reads at p = 5.52, so b = 5 and f = 0.52. What is
            // shifted past the last sample is dropped.
            const double p = (double) k - shift;
            const double b = std::floor (p);
            out[k] = lagrangeAt (s.data(), (long long) b, p - b);
        }
    }

    void convertFrom96k (const double* x, double* y, float sampleRate) noexcept
    {
        // Both sides hold 8192 samples, so the time covered changes with the rate: at 48 kHz the
        // data fills about half of y, and at 192 kHz only about its first half fits.
        BandLimitedResampler::convert (x, length, dataRate, y, length, (double) sampleRate);
    }
} // namespace CabinetImpulse

//==============================================================================
CabinetImpulseBuilder::CabinetImpulseBuilder()
{
    for (int s = 0; s < 2; ++s)
    {
        // The trailing parentheses zero the array, so getMicImpulse gives silence before the first
        // build.
        micImpulse[s].reset (new double[(size_t) CabinetImpulse::length]());
        working[s].reset (new double[(size_t) CabinetImpulse::length]());
    }
    forgetLoadedNames();
}

void CabinetImpulseBuilder::forgetLoadedNames()
{
    // A marker in place of a name: a slot is read again at the next rebuild unless both its names
    // are exactly this text.
    for (int s = 0; s < 2; ++s)
        loadedCabinet[s] = loadedMicrophone[s] = "0";
}

bool CabinetImpulseBuilder::hasMissingData() const noexcept
{
    for (const auto& d : data)
    {
        // A status of none means nothing was loaded for want of a choice and is no fault. A failed
        // slot counts even while it is switched off, since rebuild loads both.
        const auto s = d.getStatus();
        if (s != CabinetData::Status::none && s != CabinetData::Status::loaded)
            return true;
    }
    return false;
}

void CabinetImpulseBuilder::mix (const Settings& s, const double* micA, const double* micB, double* left,
                                 double* right) noexcept
{
    using CabinetImpulse::length;
    if (s.stereo)
    {
        // Gains formed in single precision; a slot that is off adds nothing,
        // and with neither on both take part (never heard: the module passes
        // its input through then).
        const bool useA = s.a.on || ! s.b.on;
        const bool useB = s.b.on || ! s.a.on;
        // Panning is linear, so left and right add up to the slot's volume: panning 0.25 and
        // volume 0.8 give 0.6 left and 0.2 right. The A/B mix and overall volume play no part in
        // stereo.
        const double aLeft = useA ? (double) ((1.0f - s.a.panning) * s.a.volume) : 0.0;
        const double aRight = useA ? (double) (s.a.panning * s.a.volume) : 0.0;
        const double bLeft = useB ? (double) ((1.0f - s.b.panning) * s.b.volume) : 0.0;
        const double bRight = useB ? (double) (s.b.panning * s.b.volume) : 0.0;
        for (int i = 0; i < length; ++i)
        {
            left[i] = aLeft * micA[i] + bLeft * micB[i];
            right[i] = aRight * micA[i] + bRight * micB[i];
        }
        return;
    }

    // Mono uses the overall volume and the mix alone; the slots' own panning and volumes are
    // ignored.
    const double volume = (double) s.volumeAB;
    double weightA = (double) (1.0f - s.mixAB), weightB = (double) s.mixAB;
    // A slot that is on alone gets full weight wherever the mix stands. With both on, a mix of
    // 0.25 weighs A by 0.75 and B by 0.25.
    if (s.a.on && ! s.b.on)
        weightA = 1.0, weightB = 0.0;
    else if (s.b.on && ! s.a.on)
        weightA = 0.0, weightB = 1.0;
    for (int i = 0; i < length; ++i)
        left[i] = right[i] = volume * (weightA * micA[i] + weightB * micB[i]);
}

void CabinetImpulseBuilder::rebuild (const Settings& s, float sampleRate, ZeroLatencyConvolver& conv)
{
    const Slot* slots[2] = { &s.a, &s.b };
    const auto folder = Platform::cabinetFolder();
    for (int k = 0; k < 2; ++k)
    {
        // File reads are the slow part, so turning a knob reuses the loaded data and only the
        // response is computed again.
        if (slots[k]->cabinet != loadedCabinet[k] || slots[k]->microphone != loadedMicrophone[k])
        {
            data[k].load (folder, slots[k]->cabinet, slots[k]->microphone);
            ++fileLoads;
            // Recorded whether or not the load succeeded, so a missing file is not tried again on
            // every build; forgetLoadedNames forces a new try.
            loadedCabinet[k] = slots[k]->cabinet;
            loadedMicrophone[k] = slots[k]->microphone;
        }
        const float* responses[CabinetData::responsesPerSet];
        data[k].getAngleSet (slots[k]->angleSet1 ? 1 : 0, responses);
        // Built even for a slot that is off; mix decides whether it is heard.
        CabinetImpulse::buildMicImpulse (micImpulse[k].get(), slots[k]->axis, slots[k]->distance, slots[k]->delay,
                                         slots[k]->invert, responses);
    }

    mix (s, micImpulse[0].get(), micImpulse[1].get(), working[0].get(), working[1].get());

    // Only the conversion into the next responses and their transforms run
    // while the hand-over is claimed.
    conv.beginInstall (CabinetImpulse::usesHighSet (sampleRate));
    const bool mono = ! s.stereo;
    CabinetImpulse::convertFrom96k (working[0].get(), conv.getNextImpulse (0), sampleRate);
    if (conv.getNumChannels() > 1)
    {
        // In mono both sides of the mix are equal, so one conversion serves both channels.
        if (mono)
            std::copy (conv.getNextImpulse (0), conv.getNextImpulse (0) + CabinetImpulse::length, conv.getNextImpulse (1));
        else
            CabinetImpulse::convertFrom96k (working[1].get(), conv.getNextImpulse (1), sampleRate);
    }
    // Must come after both channels are written: it closes the claim and offers the pair for the
    // take-over.
    conv.finishInstall();
}
