/*
 * Lists the library's cabinets, or one cabinet's microphones, and stores the chosen name as text
 * in the module. refresh rebuilds the items and selects the stored name; follow repeats that when
 * a microphone list's cabinet has changed. Pop-up choices and arrow clicks both go through select,
 * which writes and reports a name if it differs from the stored one.
 */
#include "Gui/Faces/Kinds/CabinetListKind.h"

#include "Dsp/Cabinet/CabinetLibrary.h"
#include "Gui/Controls/ComboBoxCustom.h"
#include "Gui/Controls/HalvexArtwork.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Platform/PlatformPaths.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/TextParameterModel.h"

namespace
{
    constexpr int arrowWidth = 10, arrowHeight = 8;

    class CabinetListControl : public FaceControl
        , private ComboBoxCustom::Listener
        , private juce::Button::Listener
    {
    public:
        CabinetListControl (FaceContext& c, const Faces::ControlRow& r, int t)
            : FaceControl (c, r, t), list (name()), previous ({}), next ({}),
              cabinetText (FaceKinds::textIndex (c.getModule(), FaceOptions::text (r, "cabinet").toRawUTF8()))
        {
            auto& face = context.getFace();
            placeList (list, juce::Justification::centred);
            list.setFont (juce::Font (HalvexArtwork::getTypeface (false)).withHeight (12.0f));
            list.addListener (this);

            const auto corner = FaceOptions::box (row, "arrows", { 0, 0, arrowWidth, arrowHeight });
            previous.setImage (context.getPicture (FaceOptions::text (row, "upPicture")), false);
            next.setImage (context.getPicture (FaceOptions::text (row, "downPicture")), false);
            previous.setBounds (corner);
            // The next arrow sits directly below: with the corner at 100, 20 it starts at 100, 28.
            next.setBounds (corner.translated (0, arrowHeight));
            for (auto* arrow : { &previous, &next })
            {
                face.addAndMakeVisible (*arrow);
                arrow->addListener (this);
            }
        }

        juce::Component* getComponent() noexcept override { return &list; }
        ComboBoxCustom& getList() noexcept { return list; }
        juce::Button& getArrow (int step) noexcept { return step == 2 ? previous : next; }

        void refresh (bool) override
        {
            const auto library = Platform::cabinetFolder();
            // Remembered even when the library returns no items, so follow does not read the
            // library again until the cabinet text changes.
            builtFor = cabinet();
            const auto items = isMicrophoneList() ? CabinetLibrary::microphones (library, builtFor)
                                                  : CabinetLibrary::cabinets (library);
            const auto stored = text();
            // Cleared silently, since a notification would lead to select (0), which with nothing
            // selected would store an empty name.
            list.clear (juce::dontSendNotification);
            list.setTextWhenNothingSelected (
                stored.isNotEmpty() ? stored
                                    : juce::String (isMicrophoneList() ? CabinetLists::microphonePlaceholder
                                                                       : CabinetLists::cabinetPlaceholder));
            for (int i = 0; i < items.size(); ++i)
            {
                // Ids start at 1 because 0 means no selection in a JUCE combo box.
                list.addItem (items[i], i + 1);
                // Without a match nothing is selected and the stored text stays in the module,
                // shown through the text set above.
                if (items[i] == stored)
                    list.setSelectedId (i + 1, juce::dontSendNotification);
            }
        }

        // A microphone list follows its cabinet.
        void follow() override
        {
            // Called after every change on the panel, so the comparison keeps an unchanged cabinet
            // from causing a rebuild.
            if (isMicrophoneList() && cabinet() != builtFor)
                refresh (false);
        }

        // Step 0 takes the list's selection, 1 the next item, 2 the previous.
        void select (int step)
        {
            const int n = list.getNumItems();
            if (step != 0 && n == 0)
                return; // nothing to step to: the stored name stays
            int index = list.getSelectedItemIndex();
            // Both steps wrap and also work from -1, the index when nothing is selected. With
            // three items, next goes from 2 to 0 and from -1 to 0; previous goes from 0 to 2 and
            // from -1 to 2.
            if (step == 1)
                index = index + 1 > n - 1 ? 0 : index + 1;
            else if (step == 2)
                index = index - 1 < 0 ? n - 1 : index - 1;
            // Silent, so the list's listener does not call select a second time for the same step.
            if (step != 0)
                list.setSelectedItemIndex (index, juce::dontSendNotification);

            const auto chosen = list.getSelectedItemIndex() >= 0 ? list.getItemText (list.getSelectedItemIndex())
                                                                 : juce::String();
            const auto old = text();
            if (chosen == old)
                return;
            // The old name was read before this write, as the report needs both, and the module
            // already holds the new name when the panel gets the message.
            writeText (chosen);
            context.report (FaceTexts::textChange (CabinetLists::word, name(), old, chosen));
        }

    private:
        // Fixed for the control's lifetime: an index of 0 or more for the "cabinet" option's text
        // makes a microphone list, a negative one a cabinet list.
        bool isMicrophoneList() const noexcept { return cabinetText >= 0; }

        juce::String cabinet() const
        {
            // Without a text model the cabinet name is empty, as it is for a plain cabinet list.
            auto* model = texts();
            return model != nullptr && cabinetText >= 0 ? model->getText (cabinetText) : juce::String();
        }

        void comboBoxCustomChanged (ComboBoxCustom*) override { select (0); }
        void buttonClicked (juce::Button* arrow) override { select (arrow == &next ? 1 : 2); }

        ComboBoxCustom list;
        Halvex2StateKickButtonFreeImageSize previous, next;
        const int cabinetText;
        juce::String builtFor;
    };
}

namespace CabinetLists
{
    ComboBoxCustom* listOf (FaceControl& control)
    {
        return FaceControls::ofKind<CabinetListControl> (control, [] (CabinetListControl& c) { return &c.getList(); });
    }

    juce::Button* arrowOf (FaceControl& control, int step)
    {
        return FaceControls::ofKind<CabinetListControl> (control, [&] (CabinetListControl& c) { return &c.getArrow (step); });
    }
}

// Binding to a text makes the panel skip a row whose text the module lacks, so the control is
// built with a usable index when the row names one.
const FaceKind cabinetListKind { "cabinetList", CabinetLists::word, false,
                                 [] (FaceContext& c, const Faces::ControlRow& r, int t) -> std::unique_ptr<FaceControl> {
                                     return std::make_unique<CabinetListControl> (c, r, t);
                                 },
                                 nullptr, FaceKind::Binds::text };
