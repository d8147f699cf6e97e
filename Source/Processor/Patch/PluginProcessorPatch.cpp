// The patch document: the XML tree behind the host's state blob, the main
// presets and the halves of whole-patch undo entries.
//
//   <halvexPatch version="1.0" [presetPath="..."]>
//     <DeviceName>Ferrocanto Deck</DeviceName>
//     <Properties deviceProductID=".." deviceVersion="1.1.8" presetVersion="1.1">
//       [<StaticParameterProperties> the two locks (host state only)]
//       <Value property="OnBypass" type="boolean">true</Value> .. host parameters 0-8
//       <Text property="LiveSwitchName1" type="text">A</Text> .. texts 0-7
//       macro toggles (Values, type "number", text "true"/"false"), their names,
//       macro parameters (Values), their names (Texts)
//       <Text property="MidiSettingFilePath" type="text">..</Text>
//       <MidiProperties Version="1.0"> the MIDI settings </MidiProperties>
//       <FLOOR lineId="0"> the modules </FLOOR>
//     </Properties>
//   </halvexPatch>
//
// Readers match elements by their first attribute's value, whatever that
// attribute is called, take the others by position, apply elements in
// document order (parameters and texts, then MIDI, then the floor) and never
// read "type".
//
// A document is checked whole before anything of it is applied: one that is
// not a patch, belongs to another product or is newer than this format
// changes nothing, so the callers that clear the floor before a load check
// first and clear after.

#include "Processor/Plugin/PluginProcessor.h"
#include "Dsp/Base/ModuleModel.h"
#include "Processor/Patch/XmlGuard.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr const char* midiSettingFilePathKey = "MidiSettingFilePath";
    constexpr double newestPresetVersion = 1.1;
    constexpr int maxVersionDigits = 9;
    constexpr int maxRefusedVersionLength = 64;

    // JUCE's XML state envelope: a magic number, the text length, the text.
    constexpr juce::uint32 stateBlobMagic = 0x21324356;

    juce::String booleanText (float value) { return value > 0.5f ? "true" : "false"; }

    juce::XmlElement* addValue (juce::XmlElement& parent, const juce::String& property, const char* type,
                                const juce::String& text)
    {
        auto* element = parent.createNewChildElement ("Value");
        element->setAttribute ("property", property);
        element->setAttribute ("type", type);
        element->addTextElement (text);
        return element;
    }

    void addText (juce::XmlElement& parent, const juce::String& property, const juce::String& text)
    {
        auto* element = parent.createNewChildElement ("Text");
        element->setAttribute ("property", property);
        element->setAttribute ("type", "text");
        element->addTextElement (text);
    }

    juce::String firstAttributeValue (const juce::XmlElement& element)
    {
        return ModuleXml::attributeAt (element, 0);
    }

    bool isNewerThanThisFormat (const juce::XmlElement& properties)
    {
        const double version = properties.getDoubleAttribute ("presetVersion", 0.0);
        return ! std::isfinite (version) || version > newestPresetVersion;
    }

    // The pieces of a dotted version, each the value of its leading digits
    // (0 when it has none); false when a piece has too many digits to be a
    // version number.
    bool versionPieces (const juce::String& text, juce::Array<int>& pieces)
    {
        pieces.clear();
        for (const auto& piece : juce::StringArray::fromTokens (text, ".", ""))
        {
            int value = 0, digits = 0;
            for (auto p = piece.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
            {
                if (digits > 0 || *p != '0')
                    ++digits;
                if (digits > maxVersionDigits)
                    return false;
                value = value * 10 + (int) (*p - '0');
            }
            pieces.add (value);
        }
        return true;
    }
}

//==============================================================================
// Writing.

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::createFloorXml()
{
    return floorModel->createFloorXml (0);
}

void FerrocantoOneV2PluginAudioProcessor::readFloorXml (const juce::XmlElement& floor)
{
    FloorModel::takeModulesKeptAside();
    FloorModel::takeEntriesSkipped();
    floorModel->readFloorXml (floor, floorController.get());
    if (const int kept = FloorModel::takeModulesKeptAside())
        modulesKeptAside.store (kept);
    if (const int skipped = FloorModel::takeEntriesSkipped())
        entriesSkipped.store (skipped);
}

void FerrocantoOneV2PluginAudioProcessor::appendLiveSwitchNamesXml (juce::XmlElement& parent)
{
    for (int i = 0; i < 8; ++i)
        addText (parent, getTextName (i), getText (i));
}

void FerrocantoOneV2PluginAudioProcessor::appendMacroToggleNamesXml (juce::XmlElement& parent)
{
    for (int i = 8; i < 16; ++i)
        addText (parent, getTextName (i), getText (i));
}

void FerrocantoOneV2PluginAudioProcessor::appendMacroParameterNamesXml (juce::XmlElement& parent)
{
    for (int i = 16; i < numProcessorTexts; ++i)
        addText (parent, getTextName (i), getText (i));
}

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
    addValue (*properties, getHostParameterName (inputChannelIndex), "number", roundedText (value (inputChannelIndex) * 3.0f));
    addValue (*properties, getHostParameterName (inputVolumeIndex), "number", ModuleXml::formatContinuous (value (inputVolumeIndex)));
    addValue (*properties, getHostParameterName (outputVolumeIndex), "number", ModuleXml::formatContinuous (value (outputVolumeIndex)));
    addValue (*properties, getHostParameterName (limiterOnIndex), "boolean", booleanText (value (limiterOnIndex)));
    addValue (*properties, getHostParameterName (bpmSyncOnIndex), "boolean", booleanText (value (bpmSyncOnIndex)));
    addValue (*properties, getHostParameterName (bpmIndex), "number", ModuleXml::formatContinuous (value (bpmIndex) * 460.0f + 20.0f));
    addValue (*properties, getHostParameterName (macroSwitchTypeIndex), "number", roundedText (value (macroSwitchTypeIndex) * 2.0f));
    addValue (*properties, getHostParameterName (liveSwitchControllerIndex), "number", roundedText (value (liveSwitchControllerIndex) * 7.0f));

    appendLiveSwitchNamesXml (*properties);
    for (int k = 0; k < numMacroToggles; ++k)
        addValue (*properties, getHostParameterName (firstMacroToggleIndex + k), "number",
                  booleanText (value (firstMacroToggleIndex + k)));
    appendMacroToggleNamesXml (*properties);
    for (int m = 0; m < numMacroParameters; ++m)
        addValue (*properties, getHostParameterName (firstMacroParameterIndex + m), "number",
                  ModuleXml::formatContinuous (value (firstMacroParameterIndex + m)));
    appendMacroParameterNamesXml (*properties);

    // The MIDI settings as one snapshot: the audio thread may be learning.
    withMidiMapper ([&] (const MidiMapper& midi) {
        addText (*properties, midiSettingFilePathKey, midi.getMidiSettingFilePath());
        properties->addChildElement (MidiProperties::createMidiPropertiesXml (midi).release());
    });

    if (auto floor = createFloorXml())
        properties->addChildElement (floor.release());

    return root;
}

//==============================================================================
// Checking and loading.

FerrocantoOneV2PluginAudioProcessor::PatchCheck
FerrocantoOneV2PluginAudioProcessor::checkPatchXml (const juce::XmlElement* root) const
{
    if (root == nullptr || ! root->hasTagName ("halvexPatch"))
        return PatchCheck::notPatch;

    bool ours = false;
    for (auto* child : root->getChildIterator())
    {
        if (! child->hasTagName ("Properties") || child->getStringAttribute ("deviceProductID") != deviceProductId)
            continue;
        if (isNewerThanThisFormat (*child))
            return PatchCheck::tooNew;
        ours = true;
    }
    return ours ? PatchCheck::loadable : PatchCheck::otherProduct;
}

void FerrocantoOneV2PluginAudioProcessor::notePatchRefused (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName ("Properties") && child->getStringAttribute ("deviceProductID") == deviceProductId
            && isNewerThanThisFormat (*child))
        {
            // Shown in the editor's alert: kept to a sensible length.
            refusedDeviceVersion = child->getStringAttribute ("deviceVersion").substring (0, maxRefusedVersionLength);
            refusedPresetVersion = child->getStringAttribute ("presetVersion").substring (0, maxRefusedVersionLength);
            presetTooNew.store (true);
            return;
        }
    }
}

void FerrocantoOneV2PluginAudioProcessor::loadPatchXml (const juce::XmlElement* root, bool asPreset)
{
    switch (checkPatchXml (root))
    {
        case PatchCheck::loadable: loadCheckedPatch (*root, asPreset); break;
        case PatchCheck::tooNew: notePatchRefused (*root); break;
        case PatchCheck::notPatch:
        case PatchCheck::otherProduct: break;
    }
}

void FerrocantoOneV2PluginAudioProcessor::loadCheckedPatch (const juce::XmlElement& root, bool asPreset)
{
    // Blocks come out silent while the floor is rebuilt.
    suspendProcessing (true);

    // The scene the patch carries is applied whatever the current one is.
    liveSwitchLockoutCounter.store (liveSwitchLockoutLength.load());
    liveSwitchScene.store (-1);

    for (auto* child : root.getChildIterator())
        if (child->hasTagName ("Properties") && child->getStringAttribute ("deviceProductID") == deviceProductId)
            restorePatchXml (child->getFirstChildElement(), asPreset);

    suspendProcessing (false);
}

void FerrocantoOneV2PluginAudioProcessor::readStaticParameterProperties (const juce::XmlElement& element)
{
    for (auto* lock : element.getChildIterator())
    {
        const auto which = firstAttributeValue (*lock);
        const bool on = lock->getAllSubText() == "true";
        if (which == "InputChannel")
            lockInputChannel.store (on);
        else if (which == "MidiProperties")
            lockMidiAddress.store (on);
    }
}

void FerrocantoOneV2PluginAudioProcessor::restorePatchXml (const juce::XmlElement* first, bool asPreset)
{
    // The locks are read per element: a host state sets them as it goes.
    auto inputChannelFree = [&] { return ! asPreset || ! lockInputChannel.load() || replayingHistory.load(); };
    auto midiFree = [&] { return ! asPreset || ! lockMidiAddress.load() || replayingHistory.load(); };

    for (auto* element = first; element != nullptr; element = element->getNextElement())
    {
        const auto key = firstAttributeValue (*element);

        if (element->hasTagName ("StaticParameterProperties"))
        {
            if (! asPreset)
                readStaticParameterProperties (*element);
        }
        else if (element->hasTagName ("Text"))
        {
            const int index = findTextIndex (key);
            if (index >= 0 && key.isNotEmpty())
                setText (index, element->getAllSubText());

            if (key == midiSettingFilePathKey && midiFree())
                applyMidiSettingFilePath (element->getAllSubText());
        }
        else if (element->hasTagName ("Value"))
        {
            const auto text = element->getAllSubText();
            const float number = text.getFloatValue();
            const float flag = text == "true" ? 1.0f : 0.0f;

            int index = -1;
            for (int i = 0; i < dummyParameterIndex && index < 0; ++i)
                if (key == getHostParameterName (i))
                    index = i;

            switch (index)
            {
                case onBypassIndex:
                case limiterOnIndex:
                case bpmSyncOnIndex: setParameterValue (index, flag); break;
                case inputChannelIndex:
                    if (inputChannelFree())
                        setParameterValue (index, number / 3.0f);
                    break;
                case inputVolumeIndex:
                case outputVolumeIndex: setParameterValue (index, number); break;
                case bpmIndex: setParameterValue (index, (number - 20.0f) / 460.0f); break;
                case macroSwitchTypeIndex: setParameterValue (index, number * 0.5f); break;
                case liveSwitchControllerIndex: setParameterValue (index, number / 7.0f); break;
                case -1: break;
                default:
                    setParameterValue (index, index < firstMacroParameterIndex ? flag : number);
                    break;
            }
        }
        else if (element->hasTagName ("MidiProperties"))
        {
            if (midiFree())
                withMidiMapper (MidiProperties::readMidiPropertiesXml, *element);
        }
        else if (element->hasTagName ("FLOOR"))
        {
            readFloorXml (*element);
        }
    }
}

//==============================================================================
// Versions and the MIDI migration.

int FerrocantoOneV2PluginAudioProcessor::compareVersionStrings (const juce::String& first, const juce::String& second)
{
    juce::Array<int> a, b;
    if (! versionPieces (first, a))
        a = { 0 };
    if (! versionPieces (second, b))
        b = { 0 };

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const int x = a[i], y = b[i]; // a missing piece reads as 0
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

void FerrocantoOneV2PluginAudioProcessor::migrateMidiSettings (const juce::XmlElement* root)
{
    if (root == nullptr || lockMidiAddress.load())
        return;

    juce::String version = deviceVersion;
    if (auto* properties = root->getChildByName ("Properties"))
        version = properties->getStringAttribute ("deviceVersion");

    if (compareVersionStrings (deviceVersion, version) > 0)
        withMidiMapper (&MidiMapper::resetMidiSettingsOfOldPatch);
}

//==============================================================================
// The initial patch.

void FerrocantoOneV2PluginAudioProcessor::resetToInitPatch()
{
    const bool keepInputChannel = lockInputChannel.load();

    for (int i = 0; i < numHostParameters; ++i)
    {
        if (i != inputChannelIndex || ! keepInputChannel)
            hostParameterValues[(size_t) i].store (getHostParameterDefault (i));
        reportedParameterValues[(size_t) i].store (-1.0f);
    }

    onOffTarget.store (true);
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
        withMidiMapper (&MidiMapper::resetAllMidiSettings);

    currentPresetPath = initPresetPath;
}

//==============================================================================
// The host state.

std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessor::decodeStateBlob (const void* data, int sizeInBytes)
{
    // The same envelope as JUCE's getXmlFromBinary, with the text checked by
    // the guard before JUCE's XML reader sees it.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};

    const auto declared = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared == 0 || declared > (juce::uint32) std::numeric_limits<int>::max())
        return {};

    const size_t available = juce::jmin ((size_t) sizeInBytes - 8, (size_t) declared);
    const auto* end = static_cast<const char*> (std::memchr (bytes + 8, 0, available));
    const size_t length = end != nullptr ? (size_t) (end - (bytes + 8)) : available;
    return XmlGuard::parse (bytes + 8, length, XmlGuard::patchLimits);
}

namespace
{
    // True when some element of the tree directly follows a text node: the
    // case JUCE's single-line writer cannot write.
    bool hasElementAfterText (const juce::XmlElement& e)
    {
        bool lastWasText = false;
        for (auto* child : e.getChildIterator())
        {
            if (child->isTextElement())
            {
                lastWasText = true;
                continue;
            }
            if (lastWasText || hasElementAfterText (*child))
                return true;
            lastWasText = false;
        }
        return false;
    }
}

void FerrocantoOneV2PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto patch = createPatchXml (false);
    patch->setAttribute ("presetPath", currentPresetPath);

    // JUCE's envelope (copyXmlToBinary: magic, length, the text, a NUL) in
    // its single-line form, so states stay byte for byte what earlier builds
    // wrote. That writer dereferences its null line-break string for any
    // element that follows a text node, and the element a placeholder keeps
    // for an unknown module may hold exactly that: such a document is written
    // with real line breaks instead, which only add blanks between elements
    // that every reader skips.
    auto format = juce::XmlElement::TextFormat().singleLine();
    if (hasElementAfterText (*patch))
    {
        format = juce::XmlElement::TextFormat();
        format.newLineChars = "\n";
    }
    destData.reset();
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) stateBlobMagic);
        out.writeInt (0);
        patch->writeTo (out, format);
        out.writeByte (0);
    }
    // The length of the text, without the NUL.
    const auto textLength = (juce::uint32) destData.getSize() - 9;
    static_cast<juce::uint32*> (destData.getData())[1] = juce::ByteOrder::swapIfBigEndian (textLength);
}

void FerrocantoOneV2PluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoredState = decodeStateBlob (data, sizeInBytes);
    if (restoredState == nullptr)
        return;

    // Checked before anything is cleared: a refused document leaves the
    // floor, the parameters and the preset path as they are.
    switch (checkPatchXml (restoredState.get()))
    {
        case PatchCheck::loadable: break;
        case PatchCheck::tooNew: notePatchRefused (*restoredState); return;
        case PatchCheck::notPatch:
        case PatchCheck::otherProduct: return;
    }

    currentPresetPath = ModuleXml::attributeAt (*restoredState, 1);
    selectPreset (currentPresetPath);

    floorController->clearView();
    floorController->clearModelModules();
    loadCheckedPatch (*restoredState, false);
    migrateMidiSettings (restoredState.get());
    floorController->arrangeChannels();
    floorController->loadView();

    // The entries recorded so far name modules of the floor just replaced:
    // replaying one against the restored floor would edit the wrong modules.
    history.clear();
    historyChanged.store (true);
}
