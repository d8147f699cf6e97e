/*
 * Builds rotary knobs whose picture strip, step and value text come from options in the face row.
 * The factory picks the widget type from the row, variantNamed() turns the row's text name into a
 * variant, and the KnobControl template applies the strip and step alike to each type. After that,
 * follow() keeps handing the module's sample rate to the widget, for the texts that depend on it.
 */
#include "Gui/Faces/Kinds/KnobKind.h"

#include "Gui/Controls/HalvexKnobVariants.h"
#include "Gui/Faces/SliderFaceControl.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"

namespace
{
    // Number of pictures in the strip when the row has no "frames" option.
    constexpr int defaultFrames = 101;

    // The value texts by the names rows give them.
    KnobVariant variantNamed (const juce::String& name)
    {
        // A new value text needs an entry here before rows can name it. The table is static, so it
        // is built once and not for each knob.
        static const std::pair<const char*, KnobVariant> names[] = {
            { "times10", KnobVariant::times10 },
            { "graphicEq", KnobVariant::graphicEq },
            { "twoDecibel", KnobVariant::twoDecibel },
            { "leftRight", KnobVariant::leftRight },
            { "dryWet", KnobVariant::dryWet },
            { "modFrequencyLog10", KnobVariant::modFrequencyLog10 },
            { "modFrequencyLog30", KnobVariant::modFrequencyLog30 },
            { "delay10Ms", KnobVariant::delay10Ms },
            { "delay1000Ms", KnobVariant::delay1000Ms },
            { "delay2000MsLog", KnobVariant::delay2000MsLog },
            { "midLowFrequency", KnobVariant::midLowFrequency },
            { "midHighFrequency", KnobVariant::midHighFrequency },
            { "highpassFrequency", KnobVariant::highpassFrequency },
            { "lowpassFrequency", KnobVariant::lowpassFrequency },
            { "frequency100To20000", KnobVariant::frequency100To20000 },
            { "gateThreshold", KnobVariant::gateThreshold },
            { "gateAttack", KnobVariant::gateAttack },
            { "gateDecay", KnobVariant::gateDecay },
            { "envelopeAttack", KnobVariant::envelopeAttack },
            { "plusMinus50", KnobVariant::plusMinus50 },
            { "modDelaySync", KnobVariant::modDelaySync },
            { "delaySync", KnobVariant::delaySync },
            { "semitones49", KnobVariant::semitones49 },
            { "semitones50", KnobVariant::semitones50 },
            { "delay1Ms", KnobVariant::delay1Ms },
        };
        // The comparison is by content and case-sensitive: "dryWet" is found, "drywet" is not.
        for (const auto& entry : names)
            if (name == entry.first)
                return entry.second;
        // A row without a text name passes and gets times10. An unknown name stops a debug build
        // here, while a release build carries on with times10 too.
        jassert (name.isEmpty()); // a row names a value text that does not exist
        return KnobVariant::times10;
    }

    // A knob of one widget type: its strip, the row's step when it names
    // one, and a value text that may follow the module's rate.
    template <typename Widget>
    class KnobControl : public SliderFaceControl<Widget>
    {
    public:
        // The extra arguments go on to the base unchanged: the variant for the variant knobs, none
        // for the delay knob, which brings its own text.
        template <typename... WidgetArguments>
        KnobControl (FaceContext& c, const Faces::ControlRow& r, int p, WidgetArguments&&... arguments)
            : SliderFaceControl<Widget> (c, r, p, std::forward<WidgetArguments> (arguments)...)
        {
            // The base class depends on the template parameter, so its members are found only
            // through this->.
            auto& knob = this->widget;
            knob.setImage (this->context.getPicture (r), (int) FaceOptions::number (r, "frames", defaultFrames));
            // Without the option the widget keeps the range and step it was built with. With
            // "interval=0.01" the knob runs from 0 to 1 in steps of a hundredth.
            if (FaceOptions::has (r, "interval"))
                knob.setRange (0.0, 1.0, FaceOptions::number (r, "interval", 0.00001));
        }

        // The rate is passed at every call, so no value text has to notice a change of rate by
        // itself.
        void follow() override { this->widget.followSampleRate (this->context.getModule().getSampleRate()); }
    };
}

const FaceKind knobKind { "knob", "HalvexKnob", false,
                          [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                              // A variant knob, macro-assignable unless the row says
                              // "plain", or a knob of its own by its text name.
                              const auto text = FaceOptions::text (r, "text");
                              // Must come before the other two cases: this name is not in the
                              // variant table, so variantNamed() would assert on it. "plain" makes
                              // no difference to this knob.
                              if (text == "irQuadDelay")
                                  return std::make_unique<KnobControl<HalvexKnobIRQuadDelay>> (c, r, p);
                              // Both remaining cases use the same variant and differ only in the
                              // base widget: HalvexKnob here, HalvexKnobMI for a row without
                              // "plain".
                              if (FaceOptions::has (r, "plain"))
                                  return std::make_unique<KnobControl<HalvexVariantKnob<HalvexKnob>>> (c, r, p,
                                                                                                       variantNamed (text));
                              return std::make_unique<KnobControl<HalvexVariantKnob<HalvexKnobMI>>> (c, r, p,
                                                                                                     variantNamed (text));
                          } };
