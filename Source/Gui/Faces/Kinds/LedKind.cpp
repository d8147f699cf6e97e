#include "Gui/Faces/Kinds/LedKind.h"

#include "Dsp/Effects/Delay/DelayEngine.h"
#include "Gui/Controls/HalvexKnob.h"
#include "Gui/Controls/RefreshTick.h"

namespace
{
    constexpr int intervalMs = 20;

    // The lamp follows the delay's tempo on the window's refresh ticks.
    class LedControl : public FaceControl
    {
    public:
        LedControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), delay (dynamic_cast<const DelayEngine*> (&c.getModule())), lamp (name())
        {
            context.getFace().addAndMakeVisible (lamp);
            lamp.setImage (context.getPicture (row), 2);
            lamp.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            lamp.setInterceptsMouseClicks (false, false); // presses fall through to the panel
            followTempo();
            tick.start();
        }

        ~LedControl() override { tick.stop(); }

        juce::Component* getComponent() noexcept override { return &lamp; }

        HalvexImage& getLamp() noexcept { return lamp; }
        bool running() const noexcept { return tick.isRunning(); }

    private:
        void followTempo()
        {
            const bool lit = delay != nullptr && delay->isTempoLedOn();
            lamp.setFrameFromProportion (lit ? 1.0f : 0.0f);
        }

        const DelayEngine* const delay;
        HalvexImage lamp;
        RefreshTick tick { lamp, intervalMs, [this] { followTempo(); } };
    };
}

namespace FaceLed
{
    HalvexImage* of (FaceControl& led)
    {
        return FaceControls::ofKind<LedControl> (led, [] (LedControl& c) { return &c.getLamp(); });
    }

    bool isTimerRunning (FaceControl& led)
    {
        return FaceControls::ofKind<LedControl> (led, [] (LedControl& c) { return c.running(); });
    }
}

const FaceKind ledKind { "led", nullptr, false,
                         [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                             return std::make_unique<LedControl> (c, r, p);
                         } };
