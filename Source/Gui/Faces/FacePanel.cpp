/*
 * Builds one control per usable row of a face, then keeps those controls in step with the module.
 * Construction runs in row order, because a row on a layer needs the control owning that layer to
 * exist already. Values flow from the module through the refresh methods, whose callers end in
 * followModel to apply the rows' rules. Messages flow back through actionListenerCallback, which
 * matches them against words gathered from the kinds during construction.
 */
#include "Gui/Faces/FacePanel.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Panels/HalvexAnchoredWarning.h"
#include "Dsp/Base/ModuleModel.h"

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
        // Gathered before the create test, so a kind that builds no control still adds its words.
        // One messageWord may hold several, separated by blanks.
        if (kind->messageWord != nullptr)
            for (const auto& word : juce::StringArray::fromTokens (kind->messageWord, " ", ""))
                historyWords.addIfNotAlreadyThere (word);
        if (kind->create == nullptr)
            continue;
        const int index = FaceKinds::indexFor (*module, row);
        // A row that names no parameter, or whose kind binds nothing, is built whatever its index;
        // a named row the module lacks is skipped.
        const bool named = kind->binds != FaceKind::Binds::nothing && row.parameter != nullptr;
        jassert (! named || index >= 0); // a row names a parameter or text the module lacks
        if (named && index < 0)
            continue;
        FaceContext* rowContext = &context;
        if (FaceOptions::has (row, "on"))
        {
            rowContext = layerContext (FaceOptions::text (row, "on"));
            jassert (rowContext != nullptr); // the layer's control comes first
            if (rowContext == nullptr)
                continue;
        }
        // A null result is not stored, so the loops over controls can dereference freely, but a
        // control's index may be lower than its row's.
        if (auto control = kind->create (*rowContext, row, index))
            controls.push_back (std::move (control));
    }

    // The live overlay stays above the controls.
    liveSwitchEditor.toFront (false);

    if (! module->areTablesLoaded())
    {
        // Added after the overlay was brought forward, so the warning lies above that too.
        warning = std::make_unique<HalvexAnchoredWarning> ("anchoredWarning_");
        addAndMakeVisible (*warning);
        warning->setBounds (0, 0, background.isValid() ? background.getWidth() : getWidth(),
                            background.isValid() ? background.getHeight() : getHeight());
        warning->setFolder (module->getMissingDataFolder());
    }

    updateAllFromModel();
    moduleId = face.moduleId;
}

FacePanel::~FacePanel()
{
    warning.reset();
    // Last to first, so a control standing on a layer goes before the earlier control that owns
    // the layer. The shared objects go afterwards; left to member order, they would be destroyed
    // before the controls that may use them.
    while (! controls.empty())
        controls.pop_back();
    shared.clear();
}

FaceContext* FacePanel::layerContext (const juce::String& layerName)
{
    for (auto& existing : layerContexts)
        if (existing->layer->getName() == layerName)
            return existing.get();
    for (auto& control : controls)
        if (auto* layer = control->getLayer (layerName))
        {
            // Held by pointer, so the context handed to a control stays at its address when the
            // vector grows.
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
    // The pointers are borrowed from the panel. A call made during construction sees just the
    // controls stored so far.
    std::vector<FaceControl*> out;
    for (auto& control : panel.controls)
        out.push_back (control.get());
    return out;
}

juce::Image FacePanel::Context::getPicture (const juce::String& pictureOrRole)
{
    const auto picture = Faces::pictureFor (panel.face, pictureOrRole.toRawUTF8());
    return picture.empty() ? juce::Image() : HalvexArtwork::get (juce::String (picture));
}

juce::File FacePanel::Context::getLastFolder (int which)
{
    // Gives an empty File until folders have been set, for an index other than 0 or 1, and for an
    // empty slot.
    if (panel.sharedFolders == nullptr || which < 0 || which > 1 || (*panel.sharedFolders)[(size_t) which] == nullptr)
        return {};
    return *(*panel.sharedFolders)[(size_t) which];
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
    // Does not stop at the first match, as several controls may drive one parameter.
    for (auto& control : controls)
        if (control->drives (parameter))
            control->refresh (withMacroIndex);
}

void FacePanel::followModel()
{
    for (auto& control : controls)
    {
        // Runs before the rules, so a row's rule has the last word over visibility the control
        // sets here.
        control->follow();
        // Only rows with a rule: a kind may show or hide its own widget.
        const auto& row = control->getRow();
        if (auto* widget = control->getComponent())
        {
            if (FaceOptions::has (row, "when") || FaceOptions::has (row, "unless"))
                widget->setVisible (FaceRules::shown (*module, row));
            if (FaceOptions::has (row, "enabledWhen") || FaceOptions::has (row, "enabledUnless"))
                widget->setEnabled (FaceRules::enabled (*module, row));
        }
    }
}

void FacePanel::updateAllFromModel()
{
    for (auto& control : controls)
        control->refresh (true);
    followModel();
}

void FacePanel::updateMacroControlledFromModel (int, float)
{
    // Which macro moved is ignored: controls of every parameter with a macro index above 0 are
    // refreshed, without their index display.
    for (int parameter = 0; parameter < module->getNumParameters(); ++parameter)
        if (module->getMacroIndex (parameter) > 0)
            refreshParameter (parameter, false);
    followModel();
}

void FacePanel::setMacroNames (const juce::StringArray* names)
{
    for (auto& control : controls)
        control->setMacroNames (names);
}

void FacePanel::showPowerState (bool)
{
    refreshParameter (0, false);
    followModel();
}

void FacePanel::actionListenerCallback (const juce::String& message)
{
    // The first word found anywhere in the message sends it and returns, so a message holding two
    // words still makes one history entry. The macro menu is tried after that, and a message
    // matching neither is dropped.
    for (const auto& word : historyWords)
        if (message.contains (word))
        {
            sendParamHistory (message);
            return;
        }
    if (message.contains ("MacroParameterIndexMenu"))
        handleMacroIndexMessage (message);
}
