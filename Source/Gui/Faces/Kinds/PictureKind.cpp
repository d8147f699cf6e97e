#include "Gui/Faces/Kinds/PictureKind.h"

#include "Gui/Controls/HalvexKnob.h"

namespace
{
    class PictureControl : public FaceControl
    {
    public:
        PictureControl (FaceContext& c, const Faces::ControlRow& r, int p) : FaceControl (c, r, p), picture (name())
        {
            context.getFace().addAndMakeVisible (picture);
            picture.setImage (context.getPicture (row), 1);
            picture.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            picture.setInterceptsMouseClicks (false, false);
        }

        juce::Component* getComponent() noexcept override { return &picture; }

    private:
        HalvexImage picture;
    };
}

const FaceKind pictureKind { "picture", nullptr, false,
                             [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                 return std::make_unique<PictureControl> (c, r, p);
                             },
                             nullptr, FaceKind::Binds::nothing };
