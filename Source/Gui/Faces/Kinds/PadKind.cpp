#include "Gui/Faces/Kinds/PadKind.h"

#include "Dsp/Cabinet/CabinetLibrary.h"
#include "Gui/Controls/XYPadComponent.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/TextParameterModel.h"

namespace
{
    class PadControl : public FaceControl
        , private XYPadComponent::Listener
        , private juce::Timer
    {
    public:
        PadControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), paired (parameterOf (FaceOptions::text (r, "y"))), pad (name())
        {
            auto& module = context.getModule();
            jassert (paired >= 0); // a pad names its vertical parameter with "y="
            context.getFace().addAndMakeVisible (pad);
            pad.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            pad.paramName1 = name();
            pad.paramName2 = module.getParameterName (paired);
            pad.directX = ! FaceOptions::has (row, "invertX");
            const auto frame = context.getPicture (FaceOptions::text (row, "framePicture"));
            const auto frameAt = FaceOptions::box (row, "frameAt", frame.getBounds());
            pad.setOverlayImage (frame, frameAt.getX(), frameAt.getY(), frame.getWidth(), frame.getHeight());
            pad.setDefaultValues (module.getDefaultValue (parameter), module.getDefaultValue (paired));
            pad.addListener (this);
            pad.addActionListener (&context.getMessageListener());
        }

        ~PadControl() override
        {
            // A drag's last values are built before the pad goes.
            if (rebuildPending)
                context.getModule().update();
        }

        juce::Component* getComponent() noexcept override { return &pad; }
        XYPadComponent& getPad() noexcept { return pad; }
        bool isRebuildPending() const noexcept { return rebuildPending; }

        void refresh (bool) override
        {
            auto& module = context.getModule();
            pad.setValueX (module.getParameter (parameter), juce::dontSendNotification);
            pad.setValueY (module.getParameter (paired), juce::dontSendNotification);
        }

        void follow() override
        {
            auto& module = context.getModule();
            auto* texts = dynamic_cast<TextParameterModel*> (&module);
            const int cabinet = FaceKinds::textIndex (module, FaceOptions::text (row, "cabinet").toRawUTF8());
            const bool di = texts != nullptr && cabinet >= 0 && texts->getText (cabinet) == CabinetLibrary::diBox;
            const int angle = FaceKinds::parameterIndex (module, FaceOptions::text (row, "angle").toRawUTF8());
            const bool angled = angle >= 0 && FaceValueRules::isOn (module.getParameter (angle));
            const auto* picture = di ? "di" : angled ? "angled"
                                                     : nullptr;
            const auto* travel = di ? "diTravel" : angled ? "angledTravel"
                                                          : "travel";
            const auto thumb = picture != nullptr ? context.getPicture (FaceOptions::text (row, picture))
                                                  : context.getPicture (row);
            if (thumb.isValid() && thumb != pad.getThumbImage())
            {
                pad.setThumbImage (thumb);
                pad.repaint();
            }
            const auto area = FaceOptions::box (row, travel, FaceOptions::box (row, "travel"));
            if (area != pad.getThumbArea())
            {
                pad.setThumbArea (area.getX(), area.getY(), area.getWidth(), area.getHeight());
                pad.repaint();
            }
        }

    private:
        void xyPadValueChanged (XYPadComponent*) override
        {
            auto& module = context.getModule();
            module.setParameter (parameter, pad.getValueX());
            module.setParameter (paired, pad.getValueY());
            if (isTimerRunning())
            {
                rebuildPending = true;
                return;
            }
            module.update();
            startTimer (PadControls::rebuildTickMs);
        }

        void timerCallback() override
        {
            if (! rebuildPending)
            {
                stopTimer();
                return;
            }
            rebuildPending = false;
            context.getModule().update();
        }

        const int paired; // the vertical axis, "y="
        XYPadComponent pad;
        bool rebuildPending = false;
    };
}

namespace PadControls
{
    XYPadComponent* padOf (FaceControl& control)
    {
        return FaceControls::ofKind<PadControl> (control, [] (PadControl& c) { return &c.getPad(); });
    }

    bool isRebuildPending (FaceControl& control)
    {
        return FaceControls::ofKind<PadControl> (control, [] (PadControl& c) { return c.isRebuildPending(); });
    }
}

const FaceKind padKind { "pad", "XYPadComponent", false,
                         [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                             return std::make_unique<PadControl> (c, r, p);
                         },
                         "y" };
