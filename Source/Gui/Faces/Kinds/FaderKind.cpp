/*
 * Builds a vertical volume fader whose value text is computed from the fader position and two
 * other parameters of the same module. The widget calls back into its control for each text, the
 * control reads the taper and maximum output at that moment, and FaderTexts::gain turns the three
 * into decibels. Nothing is cached.
 */
#include "Gui/Faces/Kinds/FaderKind.h"

#include "Dsp/Effects/Utility/Volume.h"
#include "Gui/Faces/SliderFaceControl.h"
#include "Gui/Panels/PanelSliders.h"

#include <cmath>
#include <functional>

namespace FaderTexts
{
    juce::String gain (int taper, int maxOutput, double x)
    {
        // Tested first, so gainOf is asked only about tapers within the known range.
        if (taper < Volume::linear || taper > Volume::wTaper)
            return {};
        const float g = Volume::gainOf (taper, maxOutput, (float) x);
        // Written as a negated comparison so that a NaN gain also ends here, and the logarithm
        // below sees positive numbers only.
        if (! (g > 0.0f))
            return taper == Volume::wTaper ? "--" : "-Inf dB";
        // The factor is 20 / ln 10, which turns a natural logarithm into decibels: a gain of 0.5
        // gives -0.6931 x 8.6859, shown as "-6.02 dB".
        return juce::String::formatted ("%.2f dB", std::log ((double) g) * 8.685889638065037);
    }
}

namespace
{
    // Highest step indices: four tapers (0 to 3) and three maximum outputs (0 to 2).
    constexpr int taperSteps = 3, maxOutputSteps = 2;

    // The fader's text asks the module for the taper and the maximum output
    // each time it is shown.
    class FaderWidget : public HalvexVerticalSliderMI
    {
    public:
        FaderWidget (const juce::String& name, std::function<juce::String (double)> textOf)
            : HalvexVerticalSliderMI (name), text (std::move (textOf))
        {
        }

        juce::String getTextFromValue (double v) override { return text (v); }

    private:
        std::function<juce::String (double)> text;
    };

    class FaderControl : public SliderFaceControl<FaderWidget>
    {
    public:
        FaderControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : SliderFaceControl (c, r, p, [this] (double v) { return textAt (v); }),
              taper (parameterOf (FaceOptions::text (r, "taper"))), maxOutput (parameterOf (FaceOptions::text (r, "max")))
        {
            widget.setImage (context.getPicture (row));
        }

    private:
        juce::String textAt (double v) const
        {
            // A negative index stands for no such parameter; the text then assumes the linear
            // taper, and step 0 for the maximum output.
            const int t = taper >= 0 ? FaceValueRules::stepOf (value (taper), taperSteps) : Volume::linear;
            const int m = maxOutput >= 0 ? FaceValueRules::stepOf (value (maxOutput), maxOutputSteps) : 0;
            return FaderTexts::gain (t, m, v);
        }

        const int taper, maxOutput;
    };
}

const FaceKind faderKind { "fader", "HalvexVerticalSlider", false,
                           [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                               return std::make_unique<FaderControl> (c, r, p);
                           } };
