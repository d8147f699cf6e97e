/*
 * Turns play, loop, stop and record buttons into commands to the player. No parameter is involved:
 * a click goes to the player, or to the session shared through the face's context when a recording
 * starts or ends, and follow brings the player's state back to the button. Each control handles
 * the one action its row names.
 */
#include "Gui/Faces/Kinds/TransportKind.h"

#include "Dsp/Player/SpoolixPlayer.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Faces/Kinds/PlayerSession.h"

namespace
{
    enum class Action
    {
        play,
        loop,
        stop,
        record
    };

    Action actionOf (const Faces::ControlRow& row)
    {
        struct Word
        {
            const char* text;
            Action action;
        };
        static constexpr Word words[] = { { "loop", Action::loop }, { "stop", Action::stop }, { "record", Action::record } };
        const auto word = FaceOptions::text (row, "action");
        for (const Word& w : words)
            if (word == w.text)
                return w.action;
        // "play" is not in the table because it is the fallback. Any other word, or none, asserts
        // in a debug build and acts as play in a release build.
        jassert (word == "play"); // a transport row names its action
        return Action::play;
    }

    std::unique_ptr<HalvexStripButton> makeButton (Action action, const juce::String& name)
    {
        if (action == Action::stop)
            return std::make_unique<Halvex2StateKickButton> (name);
        return std::make_unique<Halvex2StateButton> (name);
    }

    class TransportControl : public FaceControl
        , private juce::Button::Listener
    {
    public:
        // action is declared before button, and so initialised first, because makeButton needs it.
        TransportControl (FaceContext& c, const Faces::ControlRow& r, int p)
            : FaceControl (c, r, p), action (actionOf (r)), button (makeButton (action, name())),
              session (c.shared<PlayerSession>())
        {
            context.getFace().addAndMakeVisible (*button);
            button->setImage (context.getPicture (row), false);
            button->setBounds (row.bounds.x, row.bounds.y, row.bounds.width, row.bounds.height);
            // Stop is a momentary command with no lit state to keep; the other three toggle on
            // each click.
            button->setClickingTogglesState (action != Action::stop);
            button->addListener (this);
        }

        juce::Component* getComponent() noexcept override { return button.get(); }
        PlayerSession& getSession() noexcept { return session; }

        void follow() override
        {
            auto* player = session.getPlayer();
            // Stop has no player state to mirror, and without a player there is nothing to read.
            if (player == nullptr || action == Action::stop)
                return;
            const bool on = action == Action::play   ? player->isPlaying()
                            : action == Action::loop ? player->isLooping()
                                                     : player->isRecording();
            // Silent, so following the player never reaches buttonClicked and sends the command
            // again. A record button goes dark this way when the stop button has ended the
            // recording.
            button->setToggleState (on, juce::dontSendNotification);
        }

    private:
        void buttonClicked (juce::Button*) override
        {
            auto* player = session.getPlayer();
            if (player == nullptr)
                return;
            // For the toggling buttons this is the state after the click, so true means start.
            // Stop does not use it.
            const bool on = button->getToggleState();
            switch (action)
            {
                case Action::play: on ? player->play() : player->stop(); break;
                case Action::loop: player->setLooping (on); break;
                case Action::stop:
                    player->stopAndRewind();
                    // The test keeps a stop during plain playback from going to finishRecording,
                    // which opens the save browser.
                    if (player->isRecording())
                        session.finishRecording();
                    break;
                case Action::record: on ? session.startRecording() : session.finishRecording(); break;
            }
            // Reached after any of the four actions, but not when there is no player.
            context.changed();
        }

        const Action action;
        std::unique_ptr<HalvexStripButton> button;
        PlayerSession& session;
    };
}

namespace Transports
{
    juce::Button* buttonOf (FaceControl& control)
    {
        return FaceControls::ofKind<TransportControl> (control, [] (TransportControl& c) { return dynamic_cast<juce::Button*> (c.getComponent()); });
    }

    PlayerSession* sessionOf (FaceControl& control)
    {
        return FaceControls::ofKind<TransportControl> (control, [] (TransportControl& c) { return &c.getSession(); });
    }
}

// The kind has no message word and binds nothing, in keeping with a control that neither writes a
// parameter nor reports a change of one.
const FaceKind transportKind { "transport", nullptr, false,
                               [] (FaceContext& c, const Faces::ControlRow& r, int p) -> std::unique_ptr<FaceControl> {
                                   return std::make_unique<TransportControl> (c, r, p);
                               },
                               nullptr, FaceKind::Binds::nothing };
