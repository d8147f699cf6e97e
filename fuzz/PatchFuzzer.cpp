// Fuzzes the host-state restore and the patch loader: arbitrary bytes reach
// setStateInformation as they are and wrapped in JUCE's XML state envelope,
// and, when they parse, the patch loader as a main preset. The restored floor
// is then prepared and processes a block, and a preset step reloads the
// restored preset path.
//
// Oracles: no sanitizer report; the processor is never left suspended; what
// a restored processor writes, a fresh processor restores and writes again
// identically (the document is a fixed point after one load).

#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Patch/XmlGuard.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    void check (bool ok)
    {
        if (! ok)
            std::abort();
    }

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    juce::MemoryBlock envelope (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size + 1);
        out.write (data, size);
        out.writeByte (0);
        return block;
    }

    juce::String stateText (Processor& p)
    {
        auto patch = p.createPatchXml (false);
        patch->setAttribute ("presetPath", p.currentPresetPath);
        return patch->toString();
    }

    void checkFixedPoint (Processor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        auto again = makeProcessor();
        again->setStateInformation (state.getData(), (int) state.getSize());
        check (! again->isSuspended());
        const auto first = stateText (p), second = stateText (*again);
        if (first != second)
        {
            // Show where the second load departs from the first.
            const auto a = juce::StringArray::fromLines (first), b = juce::StringArray::fromLines (second);
            for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
                if (a[i] != b[i])
                {
                    std::fprintf (stderr, "fixed point broken at line %d:\n  %s\n  %s\n", i + 1,
                                  a[i].toRawUTF8(), b[i].toRawUTF8());
                    break;
                }
            if (const char* dump = std::getenv ("FDEK_FUZZ_DUMP"))
            {
                juce::File (dump).getChildFile ("first.xml").replaceWithText (first);
                juce::File (dump).getChildFile ("second.xml").replaceWithText (second);
            }
            std::abort();
        }
    }

    void run (Processor& p)
    {
        p.setPlayConfigDetails (2, 2, 48000.0, 64);
        p.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.3f));
            buffer.setSample (1, i, 0.25f);
        }
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The program's folders in a fresh temporary folder; a message manager
    // for the action broadcasters and timers.
    auto sandbox = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("fdek-fuzz-patch", "", false);
    sandbox.createDirectory();
    for (auto* variable : { "FERROCANTO_DOCUMENTS_DIR", "FERROCANTO_USER_DATA_DIR", "FERROCANTO_COMMON_DATA_DIR" })
    {
        auto folder = sandbox.getChildFile (variable);
        folder.createDirectory();
        setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }
    // Never shut down: libFuzzer leaves through exit(), after JUCE's own
    // statics are gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) 1 << 20)
        return 0;

    { // The bytes as a host blob, then the same bytes inside the envelope.
        auto p = makeProcessor();
        p->setStateInformation (data, (int) size);
        const auto wrapped = envelope (data, size);
        p->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        check (! p->isSuspended());
        checkFixedPoint (*p);
        run (*p);
        p->changePreset (0);
        check (! p->isSuspended());
    }

    if (auto root = XmlGuard::parse (data, size, XmlGuard::patchLimits))
    { // The text as a main preset, as a history replay and as host state.
        auto p = makeProcessor();
        p->loadPatchXml (root.get(), true);
        p->migrateMidiSettings (root.get());
        check (! p->isSuspended());
        if (auto* properties = root->getChildByName ("Properties"))
        {
            p->replayingHistory.store (true);
            p->restorePatchXml (properties->getFirstChildElement(), true);
            p->replayingHistory.store (false);
        }
        p->loadPatchXml (root.get(), false);
        // As every caller does after a load: the channel counts along the
        // chain follow the modules, whatever the document said.
        p->floorController->arrangeChannels();
        checkFixedPoint (*p);
    }
    return 0;
}
