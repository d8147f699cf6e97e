#include "Gui/Faces/Kinds/KnobKind.h"

#include "Gui/Controls/HalvexKnobVariants.h"
#include "Gui/Faces/SliderFaceControl.h"

namespace
{
    constexpr int defaultFrames = 101;

    // The value texts by the names rows give them.
    KnobVariant variantNamed (const juce::String& name)
    {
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
        };
        for (const auto& entry : names)
            if (name == entry.first)
                return entry.second;
        jassert (name.isEmpty()); // a row names a value text that does not exist
        return KnobVariant::times10;
    }

    template <typename Base>
    class KnobControl : public SliderFaceControl<HalvexVariantKnob<Base>>
    {
    public:
        KnobControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : SliderFaceControl<HalvexVariantKnob<Base>> (c, r, p, variantNamed (FaceOptions::text (r, "text")))
        {
            this->widget.setImage (this->context.getPicture (r), (int) FaceOptions::number (r, "frames", defaultFrames));
        }
    };
}

const FaceKind knobKind { "knob", "HalvexKnob", false,
                          [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                              if (FaceOptions::has (r, "plain"))
                                  return std::make_unique<KnobControl<HalvexKnob>> (c, r, p);
                              return std::make_unique<KnobControl<HalvexKnobMI>> (c, r, p);
                          } };
