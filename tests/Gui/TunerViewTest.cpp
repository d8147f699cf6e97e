// The tuner panel over the real tuner fed with sines; its poll is called
// directly, as the 30 ms timer would.

#include "Gui/GuiTestSupport.h"

#include "Gui/Controls/ModuleTunerViewController.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    using namespace GuiTest;

    struct TunerBench
    {
        ModuleTunerModel tuner;
        ModuleTunerViewController view { &tuner, "tunerView" };
        double phase = 0.0;

        TunerBench()
        {
            tuner.setSampleRate (44100.0f);
            tuner.prepare();
            view.setBounds (33, 0, 245, 40);
            view.setVisible (true);
        }

        // Exactly one analysis block of a sine, then one poll.
        void poll (double hz, float level = 0.5f)
        {
            std::vector<float> block ((size_t) tuner.getAnalysisLength());
            for (auto& s : block)
            {
                s = level * (float) std::sin (phase);
                phase += 2.0 * juce::MathConstants<double>::pi * hz / 44100.0;
            }
            tuner.processMono (block.data(), (int) block.size());
            view.timerCallback();
        }
    };

    TEST (TunerView, NotesCentsAndLight)
    {
        struct Case
        {
            double hz;
            const char* note;
            int cents;
            bool inTune;
        };
        const Case cases[] = {
            { 440.0, "A", 0, true },
            { 445.0, "A", 20, false },
            { 466.16, "A#", 0, true },
            { 261.63, "C", 0, true },
        };
        for (auto& c : cases)
        {
            TunerBench bench;
            for (int i = 0; i < 12; ++i)
                bench.poll (c.hz);
            EXPECT_EQ (bench.view.getNoteText(), c.note) << c.hz;
            EXPECT_NEAR (bench.view.getCentsText().getIntValue(), c.cents, 1) << c.hz;
            EXPECT_EQ (bench.view.isInTune(), c.inTune) << c.hz;
            EXPECT_TRUE (bench.view.getNeedle().isVisible());
        }
    }

    TEST (TunerView, NoteIsSmoothedAsANumber)
    {
        TunerBench bench;
        for (int i = 0; i < 40; ++i)
            bench.poll (493.88); // B, settled exactly on 11
        EXPECT_EQ (bench.view.getNoteText(), "B");
        std::vector<juce::String> seen;
        for (int i = 0; i < 5; ++i)
        {
            bench.poll (523.25); // C an octave up: note index 0
            seen.push_back (bench.view.getNoteText());
        }
        // 11 -> 5.5 -> 2.75 -> 1.375 -> 0.69 -> 0.34
        EXPECT_EQ (seen, (std::vector<juce::String> { "F#", "D#", "C#", "C#", "C" }));
    }

    TEST (TunerView, ReferenceButtonsAndOutOfRangePitch)
    {
        TunerBench bench;
        EXPECT_EQ (bench.view.getReferenceText(), "440");
        for (int i = 0; i < 20; ++i)
            bench.view.buttonClicked (&bench.view.getUpButton());
        EXPECT_EQ (bench.view.getReferenceText(), "455");
        EXPECT_NEAR (bench.tuner.getReferenceFrequency(), 455.0f, 0.01f);
        for (int i = 0; i < 40; ++i)
            bench.view.buttonClicked (&bench.view.getDownButton());
        EXPECT_EQ (bench.view.getReferenceText(), "425");

        // At a 425 Hz reference, 425 Hz reads as A in tune.
        for (int i = 0; i < 12; ++i)
            bench.poll (425.0);
        EXPECT_EQ (bench.view.getNoteText(), "A");
        EXPECT_TRUE (bench.view.isInTune());

        // Silence: no pitch, so "--" twice and no needle.
        for (int i = 0; i < 2; ++i)
            bench.poll (440.0, 0.0f);
        EXPECT_EQ (bench.view.getNoteText(), "--");
        EXPECT_EQ (bench.view.getCentsText(), "--");
        EXPECT_FALSE (bench.view.getNeedle().isVisible());
        EXPECT_FALSE (bench.view.isInTune());
    }

    TEST (TunerView, ShowingSwitchesTheTunerAndMute)
    {
        ModuleTunerModel tuner;
        {
            ModuleTunerViewController view (&tuner, "tunerView");
            EXPECT_FALSE (view.isVisible());
            EXPECT_FALSE (tuner.isActive());
            view.setTunerShown (true);
            EXPECT_TRUE (tuner.isActive());
            EXPECT_TRUE (tuner.isMuted());
            view.setTunerShown (false);
            EXPECT_FALSE (tuner.isActive());
            EXPECT_FALSE (tuner.isMuted());

            // While the tuner is off the poll does nothing.
            view.setVisible (true);
            tuner.setParameter (0, 0.0f);
            view.timerCallback();
            EXPECT_EQ (view.getNoteText(), "--");
            view.setVisible (true);
        }
        EXPECT_FALSE (tuner.isActive()); // the panel switches it off when it goes
    }

    TEST (TunerView, NeedlePlacement)
    {
        TunerNeedle needle;
        needle.setBounds (61, 24, 94, 8);
        needle.setImage (juce::Image (juce::Image::ARGB, 4, 8, true));
        struct Case
        {
            float cents;
            int x;
        };
        for (auto c : { Case { -50.0f, 0 }, Case { 0.0f, 45 }, Case { 50.0f, 90 } })
        {
            needle.setValue (c.cents);
            EXPECT_EQ (needle.imageX(), c.x);
        }
    }

    // No block measured since the panel was shown (no input, no audio device):
    // the tuner's initial 160 Hz is no note. When blocks stop coming, the last
    // note goes too.
    TEST (TunerView, ShowsNoNoteWithoutMeasuredInput)
    {
        TunerBench bench;
        for (int i = 0; i < 5; ++i)
            bench.view.timerCallback();
        EXPECT_EQ (bench.view.getNoteText(), "--");
        EXPECT_EQ (bench.view.getCentsText(), "--");

        for (int i = 0; i < 12; ++i)
            bench.poll (440.0);
        EXPECT_EQ (bench.view.getNoteText(), "A");

        for (int i = 0; i < 12; ++i)
            bench.view.timerCallback();
        EXPECT_EQ (bench.view.getNoteText(), "--");

        // Shown again: nothing measured yet, nothing shown.
        bench.view.setVisible (false);
        bench.view.setVisible (true);
        bench.view.timerCallback();
        EXPECT_EQ (bench.view.getNoteText(), "--");
    }
}
