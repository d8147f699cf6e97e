#pragma once

#include "Gui/Controls/LiveObjectCount.h"

// GlobalComponent: the editor's top bar. Power, the FILE button, the main
// preset menu with its step buttons, undo and redo, the input channel, the
// input and output gains with their meters, the limiter and its LED, the
// tempo (tap, sync, typed field, the host's tempo), the tuner and the About
// button. Passive like the other panels: it builds, lays out and paints its
// controls; the editor listens to them and does the work.
//
// Message thread only.

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexKnobVariants.h"
#include "Gui/Controls/ModuleTunerViewController.h"
#include "Gui/Editor/FDekPresetMenu.h"

class FerrocantoOneV2PluginAudioProcessor;

class GlobalComponent : public juce::Component
    , public LiveObjectCount<GlobalComponent>
{
public:
    GlobalComponent (const juce::String& name, FerrocantoOneV2PluginAudioProcessor& processor);
    ~GlobalComponent() override;

    // While held, resized does nothing (the editor releases it in its layout).
    void setLayoutHeld (bool held) noexcept { layoutHeld = held; }

    // Tempo sync on: the tap button is disabled, the field hidden and the
    // host tempo shown; off the other way round.
    void showTempoSyncState (bool syncOn);
    // The tuner shown in place of the tempo group and the About button.
    void showTuner (bool shown);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    Halvex5StateButton power { "OnBypass" };
    Halvex3StateButton fileButton { "fileButton_" };
    FDekPresetMenu presetMenu;
    Halvex2StateKickButtonFreeImageSize previousPreset { "previousPresetButton_" }, nextPreset { "nextPresetButton_" };
    Halvex3StateButton undoButton { "undoButton_" }, redoButton { "redoButton_" };
    Halvex2StateTextButton inputChannel { "InputChannel" };
    HalvexKnob10 inputVolume { "InputVolume" }, outputVolume { "OutputVolume" };
    HalvexImage inputMeterL { "inputMeterL_" }, inputMeterR { "inputMeterR_" };
    HalvexImage outputMeterL { "outputMeterL_" }, outputMeterR { "outputMeterR_" };
    Halvex5StateButton limiterOn { "LimiterOn" };
    HalvexImage limiterLed { "limiterLed_" };
    Halvex3StateButton tapTempo { "tapTempoButton_" };
    Halvex5StateButton bpmSync { "BPMSyncOn" };
    juce::Label bpmField { "BPM" }, hostTempoLabel { "hostTempoLabel_" };
    Halvex2StateKickButton aboutButton { "aboutButton_" };
    Halvex5StateButton tunerButton { "tunerButton_" };
    std::unique_ptr<ModuleTunerViewController> tunerView;

private:
    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> over);

    void showTempoGroup();

    bool layoutHeld = true;
    bool tempoSyncOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalComponent)
};
