// The macro gestures: a press on a macro toggle or expression knob notes
// every parameter its macro drives and their values, and the release sends
// the change with them, so that undo takes back the whole gesture.

#include "Gui/Editor/PluginEditor.h"

#include "Gui/Editor/PluginEditorParts.h"
#include "Gui/Controls/ControlMessage.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Plugin/PluginProcessor.h"

using Processor = FerrocantoOneV2PluginAudioProcessor;

using namespace PluginEditorParts;

//==============================================================================
// Macro gestures.

juce::String FerrocantoOneV2PluginAudioProcessorEditor::gestureRecords (int macroIndex, bool asBoolean, int& count) const
{
    // Each record keeps the value a parameter has at the press. The new value is not known yet, so
    // " curValue::" with its double colon holds the place until widgetMouseUp() fills it in.
    juce::String records;
    count = 0;
    forEachModuleInFloorOrder (processor.floorModel.get(), [&] (int f, int c, ModuleModel& module) {
        for (int k = 0; k < module.getNumParameters(); ++k)
            if (module.getMacroIndex (k) == macroIndex)
            {
                ++count;
                records << " oldFloorId:" << f << " oldColumnId:" << c << " paramName:" << module.getParameterName (k)
                        << " oldValue:"
                        << (asBoolean ? juce::String (module.getParameter (k) > 0.5f ? "true" : "false")
                                      : ControlMessage::number (module.getParameter (k)))
                        << " curValue::";
            }
    });
    return records;
}

// The caller's text carries the records from the press to the release, so the same string has to
// reach widgetMouseUp(). For other widgets it is left as it was.
void FerrocantoOneV2PluginAudioProcessorEditor::widgetMouseDown (juce::Component* widget, juce::String& text)
{
    for (int i = 0; i < 8; ++i)
        if (widget == macroPanel->getToggleSwitchButton (i))
        {
            macroPanel->getToggleSwitchButton (i)->rememberState();
            int count = 0;
            // Macro numbers start at 1: toggles 0 to 7 are macros 1 to 8, and knobs 0 and 1 are
            // macros 9 and 10. A parameter with macro index 0 is never matched here.
            const auto records = gestureRecords (i + 1, true, count);
            text = " paramNum:" + juce::String (count) + records + " ";
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (widget == macroPanel->getExpressionKnob (i))
        {
            macroPanel->getExpressionKnob (i)->rememberValue();
            int count = 0;
            const auto records = gestureRecords (9 + i, false, count);
            text = " paramNum:" + juce::String (count) + records + " ";
            return;
        }
}

void FerrocantoOneV2PluginAudioProcessorEditor::widgetMouseUp (juce::Component* widget, juce::String& text)
{
    for (int i = 0; i < 8; ++i)
        if (auto* toggle = macroPanel->getToggleSwitchButton (i); widget == toggle)
        {
            const bool oldState = toggle->getLastState(), newState = toggle->getToggleState();
            // A press that ends with the state it began with sends nothing, so it leaves no empty
            // step to undo.
            if (oldState == newState)
                return;
            const juce::String now (newState ? "true" : "false");
            auto message = "Halvex2StateMacroToggleButton paramChanged paramName:" + toggle->getName()
                           + " oldValue:" + (oldState ? "true" : "false") + " curValue:" + now + text;
            // The macro's own new value follows a single colon, so only the records match. "
            // oldValue:false curValue::" becomes " oldValue:false curValue:true", and every driven
            // parameter gets the macro's new value.
            message = message.replace (" curValue::", " curValue:" + now);
            toggle->setLastState (newState);
            actionListenerCallback (message);
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (auto* knob = macroPanel->getExpressionKnob (i); widget == knob)
        {
            const float oldValue = knob->getLastValue(), newValue = (float) knob->getValue();
            if (oldValue == newValue)
                return;
            // Formatted by the same function as the old values in gestureRecords(), so both sides
            // of a record are written alike.
            const auto now = ControlMessage::number (newValue);
            auto message = "HalvexMacroParameterKnob paramChanged paramName:" + knob->getName() + " oldValue:"
                           + ControlMessage::number (oldValue) + " curValue:" + now + text;
            message = message.replace (" curValue::", " curValue:" + now);
            knob->setLastValue (newValue);
            actionListenerCallback (message);
            return;
        }
}

// Turns the records of a change message back into XML, one ParamChanged element with an old and a
// new state per record. The given type is written for both values.
std::unique_ptr<juce::XmlElement> FerrocantoOneV2PluginAudioProcessorEditor::recordParamHistory (const juce::String& text,
                                                                                                 const juce::String& type)
{
    // What precedes paramNum is cut off, because the control's own paramName, oldValue and
    // curValue use the same keys as the records.
    auto rest = text.fromFirstOccurrenceOf (" paramNum:", false, true);
    // The count comes from text, so it is limited: a negative number gives no records and a huge
    // one cannot drive the loop beyond 4096.
    const int count = juce::jlimit (0, 4096, ::ActionMessage::toInt (rest.upToFirstOccurrenceOf (" oldFloorId:", false, false)));
    auto element = std::make_unique<juce::XmlElement> ("ParamNum");
    element->setAttribute ("paramNum", count);

    for (int i = 0; i < count; ++i)
    {
        const auto values = ::ActionMessage::readKeys (rest, { " oldFloorId:", " oldColumnId:", " paramName:", " oldValue:",
                                                               " curValue:" });
        // The last key has no key after it to end its value, and the text may run on into further
        // records. The value therefore ends at the first space: "true oldFloorId:1" gives "true".
        const auto newValue = values[4].upToFirstOccurrenceOf (" ", false, false);
        auto* change = element->createNewChildElement ("ParamChanged");
        change->setAttribute ("oldFloorId", ::ActionMessage::toInt (values[0]));
        change->setAttribute ("oldColumnId", ::ActionMessage::toInt (values[1]));
        change->setAttribute ("needArrangeView", "false");
        addProperty (*change->createNewChildElement ("OldMODULESTATE"), "Value", values[2], type, values[3]);
        addProperty (*change->createNewChildElement ("NewMODULESTATE"), "Value", values[2], type, newValue);

        // On to the next record: past this record's " curValue:" key.
        const int at = rest.indexOf (" curValue:");
        if (at < 0)
            break;
        // 10 is the length of " curValue:" with its leading space. The rest then starts at the
        // next " oldFloorId:", or is empty after the last record, so the next pass cannot read
        // this record's keys again.
        rest = rest.substring (at + 10);
        const int next = rest.indexOf (" oldFloorId:");
        rest = next < 0 ? juce::String() : rest.substring (next);
    }
    return element;
}
