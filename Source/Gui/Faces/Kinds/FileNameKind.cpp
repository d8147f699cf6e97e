/*
 * Shows the file name from one of the module's path texts in a label. Data flows one way: the
 * index of the text is looked up once at construction, and each follow() reads the path again and
 * updates the label. The control writes nothing back to the module.
 */
#include "Gui/Faces/Kinds/FileNameKind.h"

#include "Gui/Controls/HalvexArtwork.h"
#include "Platform/PlatformPaths.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/TextParameterModel.h"

namespace
{
    class FileNameControl : public FaceControl
    {
    public:
        FileNameControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), label (name()),
              source (FaceKinds::textIndex (c.getModule(), FaceOptions::text (r, "text").toRawUTF8()))
        {
            context.getFace().addAndMakeVisible (label);
            label.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            label.setColour (juce::Label::textColourId, juce::Colour (100, 100, 100));
            label.setJustificationType (juce::Justification::centred);
            label.setFont (juce::Font (HalvexArtwork::getTypeface (false)).withHeight (13.0f));
            // Lets clicks pass through the label to whatever lies beneath it.
            label.setInterceptsMouseClicks (false, false);
        }

        juce::Component* getComponent() noexcept override { return &label; }

        void follow() override
        {
            auto* model = dynamic_cast<TextParameterModel*> (&context.getModule());
            // A module without text parameters or a negative index yields an empty path, and so
            // clears the label just as an empty text does.
            const auto path = model != nullptr && source >= 0 ? model->getText (source) : juce::String();
            const auto file = Platform::fileFromStoredPath (path);
            // Empty is tested first because it must clear the line, while a path that names no
            // existing file falls through both branches. A path ending in "loops/kick.wav" shows
            // "kick.wav".
            if (path.isEmpty())
                label.setText ({}, juce::dontSendNotification);
            else if (file.existsAsFile())
                label.setText (file.getFileName(), juce::dontSendNotification);
        }

    private:
        juce::Label label;
        // Stays fixed for the control's life; only the text behind it changes.
        const int source;
    };
}

const FaceKind fileNameKind { "fileName", nullptr, false,
                              [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                  return std::make_unique<FileNameControl> (c, r, p);
                              },
                              nullptr, FaceKind::Binds::nothing };
