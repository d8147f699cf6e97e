// The patch document: the XML tree behind the host's state blob and the main
// presets.
//
//   <halvexPatch version="1.0" [presetPath="..."]>
//     <DeviceName>Ferrocanto Deck</DeviceName>
//     <Properties deviceProductID=".." deviceVersion="1.1.8" presetVersion="1.1">
//       [<StaticParameterProperties> the two locks (host state only)]
//       <Value property="OnBypass" type="boolean">true</Value> .. host parameters 0-8
//       <Text property="LiveSwitchName1" type="text">A</Text> .. texts 0-7
//       macro toggles (Values), their names (Texts), macro parameters, their names
//       <FLOOR lineId="0"> the modules </FLOOR>
//     </Properties>
//   </halvexPatch>
//
// Readers match elements by their first attribute's value, whatever that
// attribute is called, and never read "type".

#include "PluginProcessor.h"
#include "ModuleModel.h"

namespace
{
    // The comparison is strict, so exactly 0.5 is written as "false".
    juce::String booleanText (float value) { return value > 0.5f ? "true" : "false"; }

    // "property" must be set before "type": attributes keep their insertion order, and
    // restorePatchXml identifies an element by attribute 0. Swapped, every Value would be looked
    // up under its type. The returned element belongs to the parent.
    juce::XmlElement* addValue (juce::XmlElement& parent, const juce::String& property, const char* type,
                                const juce::String& text)
    {
        auto* element = parent.createNewChildElement ("Value");
        element->setAttribute ("property", property);
        element->setAttribute ("type", type);
        element->addTextElement (text);
        return element;
    }

    // An element without attributes yields an empty key, which the caller has to tolerate.
    juce::String firstAttributeValue (const juce::XmlElement& element)
    {
        return element.getNumAttributes() > 0 ? element.getAttributeValue (0) : juce::String();
    }
}

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createFloorXml()
{
    return floorModel->createFloorXml (0);
}

void FerrocantoOneV2PluginAudioProcessor::readFloorXml (const juce::XmlElement& floor)
{
    // The controller is lent as a raw pointer; floorController keeps ownership.
    floorModel->readFloorXml (floor, floorController.get());
}

// Builds the tree from the normalised values in hostParameterValues, converting each to the unit
// stored in the document. restorePatchXml applies the inverse conversions, so a factor changed
// here must change there too, and documents already saved would then read differently.
std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createPatchXml (bool asPreset)
{
    auto root = std::make_unique<juce::XmlElement> ("halvexPatch");
    root->setAttribute ("version", "1.0");
    root->createNewChildElement ("DeviceName")->addTextElement ("Ferrocanto Deck");

    auto* properties = root->createNewChildElement ("Properties");
    properties->setAttribute ("deviceProductID", deviceProductId);
    properties->setAttribute ("deviceVersion", deviceVersion);
    properties->setAttribute ("presetVersion", presetVersion);

    if (! asPreset)
    {
        auto* locks = properties->createNewChildElement ("StaticParameterProperties");
        addValue (*locks, "InputChannel", "boolean", lockInputChannel.load() ? "true" : "false");
        addValue (*locks, "MidiProperties", "boolean", lockMidiAddress.load() ? "true" : "false");
    }

    auto value = [this] (int index) { return hostParameterValues[(size_t) index].load(); };
    auto roundedText = [] (float x) { return juce::String (ModuleXml::roundHalfEven ((double) x)); };

    addValue (*properties, getHostParameterName (onBypassIndex), "boolean", booleanText (value (onBypassIndex)));
    // Four modes span 0..1 in steps of a third: 0.6667 * 3 rounds to "2", and reading divides 2 by
    // 3 again.
    addValue (*properties, getHostParameterName (inputChannelIndex), "number", roundedText (value (inputChannelIndex) * 3.0f));
    addValue (*properties, getHostParameterName (inputVolumeIndex), "number", ModuleXml::formatContinuous (value (inputVolumeIndex)));
    addValue (*properties, getHostParameterName (outputVolumeIndex), "number", ModuleXml::formatContinuous (value (outputVolumeIndex)));
    addValue (*properties, getHostParameterName (limiterOnIndex), "boolean", booleanText (value (limiterOnIndex)));
    addValue (*properties, getHostParameterName (bpmSyncOnIndex), "boolean", booleanText (value (bpmSyncOnIndex)));
    // Tempo is stored in BPM over 20..480. A normalised 0.2174 becomes about 120, and reading
    // computes (120 - 20) / 460.
    addValue (*properties, getHostParameterName (bpmIndex), "number", ModuleXml::formatContinuous (value (bpmIndex) * 460.0f + 20.0f));
    addValue (*properties, getHostParameterName (macroSwitchTypeIndex), "number", roundedText (value (macroSwitchTypeIndex) * 2.0f));
    // Scenes are stored as 0..7, so a normalised 3/7 is written as "3".
    addValue (*properties, getHostParameterName (liveSwitchControllerIndex), "number", roundedText (value (liveSwitchControllerIndex) * 7.0f));

    auto addTexts = [this, properties] (int first, int last)
    {
        for (int i = first; i <= last; ++i)
        {
            auto* text = properties->createNewChildElement ("Text");
            text->setAttribute ("property", getTextName (i));
            text->setAttribute ("type", "text");
            text->addTextElement (getText (i));
        }
    };

    addTexts (0, 7);
    // Toggles are labelled "number" but their text is "true" or "false". The reader compares that
    // text with "true", so a written "1" would come back as off.
    for (int k = 0; k < numMacroToggles; ++k)
        addValue (*properties, getHostParameterName (firstMacroToggleIndex + k), "number",
                  booleanText (value (firstMacroToggleIndex + k)));
    addTexts (8, 15);
    for (int m = 0; m < numMacroParameters; ++m)
        addValue (*properties, getHostParameterName (firstMacroParameterIndex + m), "number",
                  ModuleXml::formatContinuous (value (firstMacroParameterIndex + m)));
    // The text ranges must follow the macro counts: 8..15 name the 8 toggles and 16..27 the 12
    // parameters.
    addTexts (16, 27);

    // addChildElement takes ownership, hence the release. A null result simply leaves FLOOR out.
    if (auto floor = createFloorXml())
        properties->addChildElement (floor.release());

    return root;
}

void FerrocantoOneV2PluginAudioProcessor::loadPatchXml (const juce::XmlElement* root, bool asPreset)
{
    // Keeps the host wrapper from processing audio while parameters and modules are replaced. The
    // matching call at the end must be reached on every path, so avoid early returns in between.
    suspendProcessing (true);

    // The scene the patch carries is applied whatever the current one is.
    liveSwitchLockoutCounter.store (liveSwitchLockoutLength.load());
    // -1 lies outside the scenes 0..7, so it equals none that a patch can carry.
    liveSwitchScene.store (-1);

    // A null root or a foreign tag loads nothing, but still falls through to resume processing.
    if (root != nullptr && root->hasTagName ("halvexPatch"))
    {
        for (auto* child : root->getChildIterator())
        {
            if (! child->hasTagName ("Properties") || child->getStringAttribute ("deviceProductID") != deviceProductId)
                continue;

            // Versions compare as decimal numbers: "1.2" is refused, "1.10" counts as 1.1, and a
            // missing attribute reads as 0.0 and is accepted.
            if (child->getDoubleAttribute ("presetVersion", 0.0) > 1.1)
            {
                refusedDeviceVersion = child->getStringAttribute ("deviceVersion");
                refusedPresetVersion = child->getStringAttribute ("presetVersion");
                // Set after both version texts, because the editor polls this flag and then shows
                // them.
                presetTooNew.store (true);
                continue;
            }
            restorePatchXml (child->getFirstChildElement(), asPreset);
        }
    }

    suspendProcessing (false);
}

// Walks the sibling list from first and applies each recognised element in document order.
// Parameters and texts absent from the document keep their current values, so a partial patch is
// merged rather than starting from defaults.
void FerrocantoOneV2PluginAudioProcessor::restorePatchXml (const juce::XmlElement* first, bool asPreset)
{
    // The lock only protects against presets: host state and history replay always restore the
    // input channel. With asPreset and the lock on, and no replay running, the stored channel is
    // skipped.
    const bool inputChannelFree = ! asPreset || ! lockInputChannel.load() || replayingHistory.load();

    for (auto* element = first; element != nullptr; element = element->getNextElement())
    {
        const auto key = firstAttributeValue (*element);

        if (element->hasTagName ("StaticParameterProperties"))
        {
            // Loading a preset must not alter the user's own locks, even if its document contains
            // some.
            if (asPreset)
                continue;
            for (auto* lock : element->getChildIterator())
            {
                const auto which = firstAttributeValue (*lock);
                const bool on = lock->getAllSubText() == "true";
                if (which == "InputChannel")
                    lockInputChannel.store (on);
                else if (which == "MidiProperties")
                    lockMidiAddress.store (on);
            }
        }
        else if (element->hasTagName ("Text"))
        {
            const int index = findTextIndex (key);
            if (index >= 0 && key.isNotEmpty())
                setText (index, element->getAllSubText());
        }
        else if (element->hasTagName ("Value"))
        {
            const auto text = element->getAllSubText();
            const float number = text.getFloatValue();
            // getFloatValue gives 0 for the word "true", so booleans need this separate exact,
            // case-sensitive comparison.
            const float flag = text == "true" ? 1.0f : 0.0f;

            int index = -1;
            // Stops before DummyParameter, which createPatchXml doesn't write either. An unknown
            // property leaves index at -1 and is ignored.
            for (int i = 0; i < dummyParameterIndex; ++i)
                if (key == getHostParameterName (i))
                    index = i;

            // Turns document units back into 0..1. Going through setParameterValue also notifies
            // the host, unlike the direct stores in resetToInitPatch.
            switch (index)
            {
                case onBypassIndex:
                case limiterOnIndex:
                case bpmSyncOnIndex:            setParameterValue (index, flag); break;
                case inputChannelIndex:         if (inputChannelFree) setParameterValue (index, number / 3.0f); break;
                case inputVolumeIndex:
                case outputVolumeIndex:         setParameterValue (index, number); break;
                case bpmIndex:                  setParameterValue (index, (number - 20.0f) / 460.0f); break;
                case macroSwitchTypeIndex:      setParameterValue (index, number * 0.5f); break;
                case liveSwitchControllerIndex: setParameterValue (index, number / 7.0f); break;
                case -1:                        break;
                default:
                    // Indices 9..16 are toggles and take the flag; 17..28 are macro parameters,
                    // already stored normalised.
                    setParameterValue (index, index < firstMacroParameterIndex ? flag : number);
                    break;
            }
        }
        else if (element->hasTagName ("FLOOR"))
        {
            // createPatchXml writes FLOOR last, so in its documents the parameters and texts are
            // in place before the modules are read.
            readFloorXml (*element);
        }
    }
}

// Writes the stored values and the applied state directly, so the two sets must be kept in step
// here by hand. The floor's modules are not touched.
void FerrocantoOneV2PluginAudioProcessor::resetToInitPatch()
{
    const bool keepInputChannel = lockInputChannel.load();

    for (int i = 0; i < numHostParameters; ++i)
    {
        if (i != inputChannelIndex || ! keepInputChannel)
            hostParameterValues[(size_t) i].store (getHostParameterDefault (i));
        // -1 is outside 0..1, so no normalised value equals the last reported one.
        reportedParameterValues[(size_t) i].store (-1.0f);
    }

    onOffTarget.store (true);
    // The applied mode follows the same lock as its normalised value above; resetting only one
    // would leave them disagreeing.
    if (! keepInputChannel)
        inputChannelMode.store (0);
    inputGain.store (1.0f);
    outputGain.store (1.0f);
    inputGainSmoother.setTargetGain (1.0f);
    outputGainSmoother.setTargetGain (1.0f);
    limiterOn.store (false);
    setLimiterLatency (false);
    bpmSyncOn.store (false);
    manualTempo.store (120.0f);
    macroSwitchType.store (0);

    for (int i = 0; i < numProcessorTexts; ++i)
        texts[(size_t) i] = getDefaultText (i);

    if (! lockMidiAddress.load())
        resetMidiMappings();

    currentPresetPath = initPresetPath;
}

void FerrocantoOneV2PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto patch = createPatchXml (false);
    // Must stay the second attribute, after "version": setStateInformation fetches it by position
    // 1, not by name.
    patch->setAttribute ("presetPath", currentPresetPath);
    copyXmlToBinary (*patch, destData);
}

void FerrocantoOneV2PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Null, empty or unparsable data gives a null tree, and the return below leaves the current
    // patch and floor as they are.
    restoredState = (data != nullptr && sizeInBytes > 0) ? getXmlFromBinary (data, sizeInBytes) : nullptr;
    if (restoredState == nullptr)
        return;

    currentPresetPath = ModuleXml::attributeAt (*restoredState, 1);
    // Only records the path as the selected preset; the content comes from the state tree, not
    // from the preset file.
    selectPreset (currentPresetPath);

    // The order matters: the view and old modules are cleared before the patch brings in its own,
    // and channels are arranged and the view loaded only once the new floor has been read.
    floorController->clearView();
    floorController->clearModelModules();
    loadPatchXml (restoredState.get(), false);
    floorController->arrangeChannels();
    floorController->loadView();
}
