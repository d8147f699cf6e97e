// Fuzzes the WAV response reader and the IRQuad builder: arbitrary bytes are
// read as a WAV image, then loaded into two slots and built in every
// routing, mono and stereo, at both response lengths.
//
// Oracles: no sanitizer report; a refusal leaves the reader and the slot
// empty with a reason; an accepted image gives exactly the announced number
// of finite samples; every built response is finite and peaks at 1 or 0.

#include "Dsp/IrLoader/IRQuadImpulseBuilder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    void check (bool ok)
    {
        if (! ok)
            std::abort();
    }

    IRQuadImpulseBuilder& builder()
    {
        static IRQuadImpulseBuilder b; // 16384-point plans are made once
        return b;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    WavFileReader reader;
    const bool ok = reader.openFromMemory (data, size);
    check (ok == reader.isLoaded());
    if (! ok)
    {
        check (reader.getRefusal() != WavFileReader::Refusal::none);
        check (reader.getNumSamples() == 0 && reader.getSamples() == nullptr && reader.getSample (0) == 0.0);
    }
    else
    {
        check (reader.getRefusal() == WavFileReader::Refusal::none);
        check (reader.getNumSamples() > 0 && reader.getNumChannels() > 0);
        check (reader.getNumSamples() % reader.getNumChannels() == 0);
        for (int i = 0; i < reader.getNumSamples(); ++i)
            check (std::isfinite (reader.getSample (i)));
    }

    auto& b = builder();
    b.loadSlotFromMemory (0, data, size, 48000.0);
    b.loadSlotFromMemory (2, data, size, 44100.0); // and converted to another rate
    const auto& slot = b.getSlot (0);
    check (ok ? slot.frames > 0 : (slot.frames == 0 && b.getSlotRefusal (0) != WavFileReader::Refusal::none));

    // Shapes from the first bytes, so the fuzzer steers delays and pans too.
    auto byteAt = [&] (std::size_t i) { return size > i ? data[i] : (std::uint8_t) 0; };
    const juce::String file = "/fuzzed.wav";
    for (int length : { 4096, 8192 })
        for (bool stereo : { false, true })
        {
            IRQuadImpulseBuilder::Shape shapes[4];
            for (int s = 0; s < 4; ++s)
            {
                shapes[s].on = true;
                shapes[s].delay = (int) byteAt ((std::size_t) s) * 3 - 384;
                shapes[s].polarity = (byteAt (4) >> s) & 1 ? -1.0 : 1.0;
                shapes[s].pan = byteAt ((std::size_t) (5 + s)) / 255.0;
                shapes[s].level = byteAt ((std::size_t) (9 + s)) / 255.0;
            }
            const juce::String texts[4] = { file, IRQuad::drySignalText, file, IRQuad::drySignalText };
            const bool on[4] = { true, true, true, true };
            for (int s = 0; s < 4; ++s)
                b.buildSlotImpulse (s, stereo, shapes[s], texts[s], length);
            for (int routing = 0; routing < IRQuad::numRoutings; ++routing)
            {
                b.buildCombined (routing, stereo, on, length);
                double peak = 0.0;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < IRQuad::capacity; ++i)
                    {
                        const double v = b.getCombined (ch)[i];
                        check (std::isfinite (v));
                        check (i < length || v == 0.0);
                        peak = std::max (peak, std::abs (v));
                    }
                check (peak == 0.0 || std::abs (peak - 1.0) < 1e-9);
            }
        }
    return 0;
}
