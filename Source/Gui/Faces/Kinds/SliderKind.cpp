#include "Gui/Faces/Kinds/SliderKind.h"

#include "Gui/Faces/SliderFaceControl.h"
#include "Gui/Panels/PanelSliders.h"

namespace
{
    // The value texts by the names rows give them, with the step of the
    // horizontal faders that show them.
    struct SliderText
    {
        const char* name;
        HalvexLinearSlider::ValueText text;
        double interval;
    };

    SliderText textNamed (const juce::String& name)
    {
        static const SliderText texts[] = {
            { "gainEq", &SliderTexts::gainEq, 0.00001 },
            { "log15", &SliderTexts::log15, 0.00001 },
            { "times10", &SliderTexts::times10, 0.00001 },
            { "leftRight", &SliderTexts::leftRight, 0.0001 },
            { "aToB", &SliderTexts::aToB, 0.0001 },
            { "mixLevel", &SliderTexts::mixLevel, 0.00001 },
        };
        for (const auto& entry : texts)
            if (name == entry.name)
                return entry;
        jassert (name.isEmpty()); // a row names a value text that does not exist
        return { "", nullptr, 0.00001 };
    }

    // The vertical fader: only its thumb is drawn, over the face's slot.
    class VerticalSliderControl : public SliderFaceControl<HalvexVerticalSliderMI>
    {
    public:
        VerticalSliderControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : SliderFaceControl (c, r, p, textNamed (FaceOptions::text (r, "text")).text)
        {
            widget.setImage (context.getPicture (row));
        }
    };

    // The horizontal fader: the row's picture is its thumb.
    class HorizontalSliderControl : public SliderFaceControl<HalvexHorizontalSlider>
    {
    public:
        HorizontalSliderControl (FaceContext& c, const Faces::ControlRow& r, int p, const SliderText& text)
            : SliderFaceControl (c, r, p, text.text, text.interval)
        {
            widget.setImage (context.getPicture (row));
        }
    };
}

const FaceKind sliderKind { "slider", "HalvexVerticalSlider HalvexHorizontalSlider", false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                if (FaceOptions::has (r, "horizontal"))
                                    return std::make_unique<HorizontalSliderControl> (
                                        c, r, p, textNamed (FaceOptions::text (r, "text")));
                                return std::make_unique<VerticalSliderControl> (c, r, p);
                            } };
