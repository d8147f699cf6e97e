/*
 * Places the player's cursor display on the face and links the two in both directions. follow()
 * carries the player's state to the cursor, while the cursor's end message comes back through the
 * listener callback and stops the player. Both look the player up from the module by a cast, and
 * the factory makes no control for a module that is not a player.
 */
#include "Gui/Faces/Kinds/CursorKind.h"

#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Panels/AudioCursor.h"

namespace
{
    class CursorControl : public FaceControl
        , private juce::ActionListener
    {
    public:
        // The recording state is taken at construction, so the first follow() restarts the pulse
        // only if the state has changed since.
        CursorControl (FaceContext& c, const Faces::ControlRow& r, int p, SpoolixPlayer& player)
            : FaceControl (c, r, p), cursor (player, name()), recording (player.isRecording())
        {
            context.getFace().addAndMakeVisible (cursor);
            cursor.setMarker (context.getPicture (row));
            cursor.setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            cursor.addActionListener (this);
        }

        juce::Component* getComponent() noexcept override { return &cursor; }
        AudioCursor& getCursor() noexcept { return cursor; }

        void follow() override
        {
            auto* player = dynamic_cast<SpoolixPlayer*> (&context.getModule());
            // Compares with the last state seen, so the pulse restarts on a change only;
            // restarting it at each call would keep throwing it back to its beginning.
            if (player != nullptr && player->isRecording() != recording)
            {
                recording = player->isRecording();
                cursor.restartPulse();
            }
            cursor.repaint();
        }

    private:
        void actionListenerCallback (const juce::String& message) override
        {
            auto* player = dynamic_cast<SpoolixPlayer*> (&context.getModule());
            if (message == AudioCursor::endMessage && player != nullptr)
            {
                // The player is rewound before the change is announced, so whoever reacts to it
                // finds the player already stopped.
                player->stopAndRewind();
                context.changed();
            }
        }

        AudioCursor cursor;
        bool recording;
    };
}

namespace Cursors
{
    AudioCursor* cursorOf (FaceControl& control)
    {
        return FaceControls::ofKind<CursorControl> (control, [] (CursorControl& c) { return &c.getCursor(); });
    }
}

const FaceKind cursorKind { "cursor", nullptr, false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                auto* player = dynamic_cast<SpoolixPlayer*> (&c.getModule());
                                jassert (player != nullptr); // the cursor shows a player
                                // The assertion above vanishes in release builds; this test is
                                // what keeps the dereference below from meeting a null pointer
                                // there.
                                if (player == nullptr)
                                    return nullptr;
                                return std::make_unique<CursorControl> (c, r, p, *player);
                            },
                            nullptr, FaceKind::Binds::nothing };
