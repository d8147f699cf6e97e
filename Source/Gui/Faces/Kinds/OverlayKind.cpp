#include "Gui/Faces/Kinds/OverlayKind.h"

#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/MouseToParent.h"

namespace
{
    juce::Rectangle<float> frameOption (const Faces::ControlRow& row)
    {
        const auto numbers = juce::StringArray::fromTokens (FaceOptions::text (row, "frame"), "_", "");
        if (numbers.size() != 4)
            return {};
        return { numbers[0].getFloatValue(), numbers[1].getFloatValue(), numbers[2].getFloatValue(),
                 numbers[3].getFloatValue() };
    }

    class Layer : public juce::Component
    {
    public:
        Layer (const juce::String& name, juce::Rectangle<float> groupFrame) : juce::Component (name), frame (groupFrame) { }

        void paint (juce::Graphics& g) override
        {
            constexpr float corner = 3.0f;
            g.setColour (juce::Colours::black.withAlpha (0.75f));
            g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 3.0f, (float) getHeight() - 3.0f, corner, 1.0f);
            if (! frame.isEmpty())
                g.drawRoundedRectangle (frame, corner, 1.0f);
        }

        // The background hands the rack's gestures to the panel beneath.
        void mouseDown (const juce::MouseEvent& e) override { MouseToParent::pass (*this, e, &juce::Component::mouseDown); }
        void mouseDrag (const juce::MouseEvent& e) override { MouseToParent::pass (*this, e, &juce::Component::mouseDrag); }
        void mouseUp (const juce::MouseEvent& e) override { MouseToParent::pass (*this, e, &juce::Component::mouseUp); }

    private:
        const juce::Rectangle<float> frame;
    };

    class OverlayControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        OverlayControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), gear (name()), close ("closeSwitch_"),
              layer (FaceOptions::text (r, "layer"), frameOption (r))
        {
            auto& face = context.getFace();
            const juce::Rectangle<int> box (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            const auto picture = context.getPicture (row);
            face.addAndMakeVisible (gear);
            gear.setImage (picture, false);
            gear.setBounds (box);
            gear.setClickingTogglesState (false);
            gear.addListener (this);

            face.addChildComponent (layer);
            layer.setBounds (face.getLocalBounds());
            layer.addAndMakeVisible (close);
            close.setImage (picture, false);
            close.setInvertedFrames (true);
            close.setBounds (box);
            close.setClickingTogglesState (false);
            close.addListener (this);
        }

        juce::Component* getComponent() noexcept override { return &gear; }

        juce::Component* getLayer (const juce::String& layerName) noexcept override
        {
            return layerName == layer.getName() ? &layer : nullptr;
        }

        juce::Component& getLayer() noexcept { return layer; }
        juce::Button& getClose() noexcept { return close; }

    private:
        void buttonClicked (juce::Button* button) override { layer.setVisible (button == &gear); }

        Halvex3StateButton gear, close;
        Layer layer;
    };
}

namespace FaceOverlay
{
    juce::Component* layer (FaceControl& overlay)
    {
        return FaceControls::ofKind<OverlayControl> (overlay, [] (OverlayControl& c) { return &c.getLayer(); });
    }

    juce::Button* closeSwitch (FaceControl& overlay)
    {
        return FaceControls::ofKind<OverlayControl> (overlay, [] (OverlayControl& c) { return &c.getClose(); });
    }
}

const FaceKind overlayKind { "overlay", nullptr, false,
                             [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                 return std::make_unique<OverlayControl> (c, r, p);
                             } };
