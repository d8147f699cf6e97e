#include "Gui/Faces/Kinds/SliderKind.h"

#include "Gui/Faces/SliderFaceControl.h"
#include "Gui/Panels/PanelSliders.h"

namespace
{
    // The value texts by the names rows give them.
    HalvexLinearSlider::ValueText textNamed (const juce::String& name)
    {
        static const std::pair<const char*, HalvexLinearSlider::ValueText> names[] = {
            { "gainEq", &SliderTexts::gainEq },
            { "log15", &SliderTexts::log15 },
            { "times10", &SliderTexts::times10 },
        };
        for (const auto& entry : names)
            if (name == entry.first)
                return entry.second;
        jassert (name.isEmpty()); // a row names a value text that does not exist
        return nullptr;
    }

    class SliderControl : public SliderFaceControl<HalvexVerticalSliderMI>
    {
    public:
        SliderControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : SliderFaceControl (c, r, p, textNamed (FaceOptions::text (r, "text")))
        {
            widget.setImage (context.getPicture (row));
        }
    };
}

const FaceKind sliderKind { "slider", "HalvexVerticalSlider", false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                return std::make_unique<SliderControl> (c, r, p);
                            } };
