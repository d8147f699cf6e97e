#include "Gui/Faces/FacePanel.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Panels/HalvexAnchoredWarning.h"
#include "Processor/Module/ModuleModel.h"

#include <cstring>

FacePanel::FacePanel (ModuleModel* model, juce::Component* parent, const juce::String& name,
                      const Faces::FaceRow& faceRow)
    : ModuleViewController (model, parent, name), face (faceRow)
{
    jassert (model != nullptr);
    background = HalvexArtwork::get (face.background);
    if (background.isValid())
        setSize (background.getWidth(), background.getHeight());

    for (int i = 0; i < face.numControls; ++i)
    {
        const auto& row = face.controls[i];
        const auto* kind = FaceKinds::find (row.kind);
        jassert (kind != nullptr); // the face test names the row
        if (kind == nullptr)
            continue;
        if (kind->messageWord != nullptr)
            for (const auto& word : juce::StringArray::fromTokens (kind->messageWord, " ", ""))
                historyWords.addIfNotAlreadyThere (word);
        if (kind->create == nullptr)
            continue;
        const int parameter = parameterIndex (row.parameter);
        jassert (row.parameter == nullptr || parameter >= 0); // a row names a parameter the module lacks
        if (row.parameter != nullptr && parameter < 0)
            continue;
        FaceContext* rowContext = &context;
        if (FaceOptions::has (row, "on"))
        {
            rowContext = layerContext (FaceOptions::text (row, "on"));
            jassert (rowContext != nullptr); // the layer's control comes first
            if (rowContext == nullptr)
                continue;
        }
        if (auto control = kind->create (*rowContext, row, parameter))
            controls.push_back (std::move (control));
    }

    // The live overlay stays above the controls.
    liveSwitchEditor.toFront (false);

    if (! module->areTablesLoaded())
    {
        warning = std::make_unique<HalvexAnchoredWarning> ("anchoredWarning_");
        addAndMakeVisible (*warning);
        warning->setBounds (0, 0, background.isValid() ? background.getWidth() : getWidth(),
                            background.isValid() ? background.getHeight() : getHeight());
    }

    updateAllFromModel();
    moduleId = face.moduleId;
}

FacePanel::~FacePanel()
{
    warning.reset();
    while (! controls.empty())
        controls.pop_back();
}

int FacePanel::parameterIndex (const char* key) const
{
    if (key == nullptr)
        return -1;
    for (int i = 0; i < module->getNumParameters(); ++i)
        if (std::strcmp (module->getParameterName (i), key) == 0)
            return i;
    return -1;
}

FaceContext* FacePanel::layerContext (const juce::String& layerName)
{
    for (auto& existing : layerContexts)
        if (existing->layer->getName() == layerName)
            return existing.get();
    for (auto& control : controls)
        if (auto* layer = control->getLayer (layerName))
        {
            layerContexts.push_back (std::make_unique<Context> (*this, layer));
            return layerContexts.back().get();
        }
    return nullptr;
}

FaceControl* FacePanel::findControl (const char* kind, const juce::String& parameterKey) const
{
    for (auto& control : controls)
        if (juce::String (control->getRow().kind) == kind && parameterKey == control->getRow().parameter)
            return control.get();
    return nullptr;
}

juce::Image FacePanel::Context::getPicture (const Faces::ControlRow& row)
{
    const auto picture = Faces::pictureFor (panel.face, row.picture);
    return picture.empty() ? juce::Image() : HalvexArtwork::get (juce::String (picture));
}

std::vector<FaceControl*> FacePanel::Context::getControls()
{
    std::vector<FaceControl*> out;
    for (auto& control : panel.controls)
        out.push_back (control.get());
    return out;
}

//==============================================================================
void FacePanel::paint (juce::Graphics& g)
{
    if (background.isValid())
        HalvexArtwork::drawFrame (g, background, background.getBounds(), background.getBounds());
    else
        ModuleViewController::paint (g);
}

void FacePanel::refreshParameter (int parameter, bool withMacroIndex)
{
    for (auto& control : controls)
        if (control->getParameter() == parameter)
            control->refresh (withMacroIndex);
}

void FacePanel::showByRules()
{
    static const std::pair<const char*, bool> rules[] = { { "when", true }, { "unless", false } };
    for (auto& control : controls)
        if (auto* widget = control->getComponent())
            for (const auto& [rule, shownWhenOn] : rules)
                if (FaceOptions::has (control->getRow(), rule))
                {
                    const int parameter = parameterIndex (FaceOptions::text (control->getRow(), rule).toRawUTF8());
                    jassert (parameter >= 0); // the face test names the row
                    if (parameter >= 0)
                        widget->setVisible (FaceValueRules::isOn (module->getParameter (parameter)) == shownWhenOn);
                }
}

void FacePanel::updateAllFromModel()
{
    for (auto& control : controls)
        control->refresh (true);
    showByRules();
}

void FacePanel::updateMacroControlledFromModel (int, float)
{
    for (int parameter = 0; parameter < module->getNumParameters(); ++parameter)
        if (module->getMacroIndex (parameter) > 0)
            refreshParameter (parameter, false);
    showByRules();
}

void FacePanel::setMacroNames (const juce::StringArray* names)
{
    for (auto& control : controls)
        control->setMacroNames (names);
}

void FacePanel::showPowerState (bool) { refreshParameter (0, false); }

void FacePanel::actionListenerCallback (const juce::String& message)
{
    for (const auto& word : historyWords)
        if (message.contains (word))
        {
            sendParamHistory (message);
            return;
        }
    if (message.contains ("MacroParameterIndexMenu"))
        handleMacroIndexMessage (message);
}
