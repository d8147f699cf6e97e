/*
 * Draws both channels of one impulse-response slot as two thumbnails with the same bounds. The
 * slot is fixed when the control is built, and each follow() fetches both channel outputs from the
 * engine's builder again. For a module of another type the thumbnails keep what they have.
 */
#include "Gui/Faces/Kinds/IrThumbnailKind.h"

#include "Dsp/IrLoader/IRQuadEngine.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"

namespace
{
    class IrThumbnailControl : public FaceControl
    {
    public:
        // The slot number is limited to the existing slots, so a row asking for -1 shows slot 0
        // and one too high shows the last.
        IrThumbnailControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), slot (juce::jlimit (0, IRQuad::numSlots - 1, (int) FaceOptions::number (r, "slot", 0)))
        {
            left.setName (name());
            right.setName (name() + "Right_");
            right.setRightChannel (true);
            // The left thumbnail is added first, so the right one lies in front of it.
            for (auto* thumbnail : { &left, &right })
            {
                context.getFace().addAndMakeVisible (*thumbnail);
                thumbnail->setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
                // Neither picture takes clicks; they reach the face below.
                thumbnail->setInterceptsMouseClicks (false, false);
            }
        }

        // Only the left thumbnail stands for the control here; the right one is reached through
        // get().
        juce::Component* getComponent() noexcept override { return &left; }
        // Any channel other than 1 gives the left thumbnail.
        IRThumbnail& get (int channel) noexcept { return channel == 1 ? right : left; }

        void follow() override
        {
            if (auto* engine = dynamic_cast<IRQuadEngine*> (&context.getModule()))
            {
                left.setThumbnailData (engine->getBuilder().getSlotOutput (slot, 0));
                right.setThumbnailData (engine->getBuilder().getSlotOutput (slot, 1));
            }
        }

    private:
        const int slot;
        IRThumbnail left, right;
    };
}

namespace IrThumbnails
{
    IRThumbnail* thumbnailOf (FaceControl& control, int channel)
    {
        return FaceControls::ofKind<IrThumbnailControl> (control, [&] (IrThumbnailControl& c) { return &c.get (channel); });
    }
}

const FaceKind irThumbnailKind { "irThumbnail", nullptr, false,
                                 [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                     return std::make_unique<IrThumbnailControl> (c, r, p);
                                 },
                                 nullptr, FaceKind::Binds::nothing };
