/*
 * Gives each impulse-response slot a file list and a browse button, with one browser window shared
 * by the slots of a face. List choices and browser answers both end in choose(), which writes the
 * path text and reports the change. Slots attach themselves to the shared browser while they live;
 * an answer carries the tag it was opened with, and the slot with that tag loads the file.
 * follow() brings the engine's verdict on the file back as the list's tooltip.
 */
#include "Gui/Faces/Kinds/IrFileKind.h"

#include "Dsp/IrLoader/IRQuadEngine.h"
#include "Gui/Controls/DialogResult.h"
#include "Gui/Controls/HalvexButtons.h"
#include "Gui/Controls/HalvexDialogs.h"
#include "Gui/Panels/ImpulseResponseWidgets.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Edit/ActionMessage.h"

namespace
{
    // The counterpart of the audio loader's 0: which remembered folder getLastFolder is asked for.
    constexpr int lastImpulseFolder = 1;

    // These two entries are kept in the path text word for word and name no file, so callers must
    // test for them before treating the text as a path.
    bool isPseudoEntry (const juce::String& text) { return text == ComboBoxIRQuad::drySignal || text == ComboBoxIRQuad::empty; }

    class IrFileControl;

    // The one load browser of the face; its answer goes to the slot whose
    // tag it was opened with.
    class IrBrowser : public FaceShared
        , private juce::ActionListener
    {
    public:
        explicit IrBrowser (FaceContext& c) : context (c) { }

        // The browser holds plain pointers and doesn't own the slots. Each slot attaches in its
        // constructor and detaches in its destructor, so none is called after its end.
        void attach (IrFileControl& slot) { slots.add (&slot); }
        void detach (IrFileControl& slot) { slots.removeFirstMatchingValue (&slot); }

        // The window is built at the first call and reused by every slot; the tag given to show()
        // is what later tells their answers apart.
        void open (const juce::String& tag, const juce::File& folder)
        {
            if (browser == nullptr)
            {
                browser = std::make_unique<HalvexFileBrowser> ("Halvex Load File Browser", "LOAD", Platform::userMakerFolder(),
                                                               "*.wav", 1, 2, 6, 3, 8, false, false, juce::String());
                browser->setParentIsModal (false);
                browser->addActionListener (this);
            }
            if (auto* parent = context.getPopupParent())
                browser->centreAroundComponent (parent, 640, 480);
            browser->setCurrentFolder (folder);
            browser->show (tag);
            browser->toFront (true);
        }

        HalvexFileBrowser* get() const noexcept { return browser.get(); }
        void actionListenerCallback (const juce::String& message) override;

    private:
        FaceContext& context;
        juce::Array<IrFileControl*> slots;
        std::unique_ptr<HalvexFileBrowser> browser;
    };

    class IrFileControl : public FaceControl
        , private ComboBoxCustom::Listener
        , private juce::Button::Listener
    {
    public:
        IrFileControl (FaceContext& c, const Faces::ControlRow& r, int t)
            : FaceControl (c, r, t), browse (name() + "Browse_"), browser (c.shared<IrBrowser>())
        {
            auto& face = context.getFace();
            list.setName (name());
            placeList (list, juce::Justification::centredLeft);
            list.addListener (this);
            face.addAndMakeVisible (browse);
            browse.setImage (context.getPicture (FaceOptions::text (row, "browsePicture")), false);
            browse.setBounds (FaceOptions::box (row, "browse"));
            browse.addListener (this);
            // Done last, when the list and button that an answer would touch have been set up.
            browser.attach (*this);
        }

        ~IrFileControl() override { browser.detach (*this); }

        juce::Component* getComponent() noexcept override { return &list; }
        ComboBoxIRQuad& getList() noexcept { return list; }
        juce::Button& getBrowseButton() noexcept { return browse; }
        HalvexFileBrowser* getBrowser() const noexcept { return browser.get(); }
        IrBrowser& getSharedBrowser() noexcept { return browser; }
        juce::String tag() const { return IrFiles::tagOf (textIndex); }

        // Rebuilds the list from the current text whichever flag is passed.
        void refresh (bool) override { list.refreshItems (text()); }

        void follow() override
        {
            auto* engine = dynamic_cast<IRQuadEngine*> (&context.getModule());
            if (engine == nullptr)
                return;
            // The file's rate, or why it was refused.
            const int rate = engine->getBuilder().getSlot (textIndex).sampleRate;
            const auto refusal = engine->getSlotRefusal (textIndex);
            // A refusal takes precedence over the rate, so the tooltip never gives a rate for a
            // file that was turned down.
            if (refusal != WavFileReader::Refusal::none)
            {
                // When the text gives no file, the message quotes the raw text instead of an empty
                // file name.
                const auto file = Platform::fileFromStoredPath (text());
                list.setTooltip (WavFileReader::describe (refusal, file != juce::File() ? file.getFileName() : text()));
            }
            else
                list.setTooltip (rate > 0 ? juce::String (rate) + " Hz" : juce::String());
        }

        // A file the browser answered with.
        void load (const juce::String& path)
        {
            // The browser's path is turned into the stored form before it is written. The list is
            // refreshed after choose(), since it is rebuilt from the text that choose() has just
            // replaced.
            const auto file = juce::File (path);
            choose (Platform::toStoredPath (file), file.getParentDirectory());
            list.refreshItems (text());
        }

    private:
        void choose (const juce::String& stored, const juce::File& folder)
        {
            // Read before writeText, because the report needs the old text beside the new one.
            const auto old = text();
            writeText (stored);
            context.report (FaceTexts::textChange (IrFiles::word, name(), old, stored) + " setLastFolder path:"
                            + ActionMessage::escape (Platform::toStoredPath (folder)));
        }

        void comboBoxCustomChanged (ComboBoxCustom*) override
        {
            const auto selection = list.getSelectedPath();
            if (selection.isEmpty())
                return;
            // A pseudo-entry is stored as it stands, without path conversion, and has no folder of
            // its own, so the remembered one is reported again. A real file goes through the
            // stored form and reports its parent folder.
            if (isPseudoEntry (selection))
                choose (selection, context.getLastFolder (lastImpulseFolder));
            else
                choose (Platform::toStoredPath (juce::File (selection)), juce::File (selection).getParentDirectory());
        }

        void buttonClicked (juce::Button*) override
        {
            const auto current = text();
            // "dry signal" and "empty" have no parent folder to start from.
            const auto folder = isPseudoEntry (current) ? context.getLastFolder (lastImpulseFolder)
                                                        : Platform::fileFromStoredPath (current).getParentDirectory();
            browser.open (tag(), folder);
        }

        ComboBoxIRQuad list;
        Halvex2StateKickButton browse;
        // Refers to the face's shared object, which must outlive this control because the
        // destructor still calls detach() on it.
        IrBrowser& browser;
    };

    // Defined down here because it calls methods of IrFileControl, which was only declared where
    // IrBrowser was written.
    void IrBrowser::actionListenerCallback (const juce::String& message)
    {
        const auto answer = DialogResult::readBrowser (message);
        if (! answer.valid || ! answer.ok || answer.kind != "openFile")
            return;
        // Tags are worked out from the slots at the time of the answer; if the slot that opened
        // the browser has gone, nothing matches and nothing is loaded.
        for (auto* slot : slots)
            if (slot->tag() == answer.tag)
                slot->load (answer.path);
    }
}

namespace IrFiles
{
    ComboBoxIRQuad* listOf (FaceControl& control)
    {
        return FaceControls::ofKind<IrFileControl> (control, [] (IrFileControl& c) { return &c.getList(); });
    }

    juce::Button* browseButtonOf (FaceControl& control)
    {
        return FaceControls::ofKind<IrFileControl> (control, [] (IrFileControl& c) { return &c.getBrowseButton(); });
    }

    HalvexFileBrowser* browserOf (FaceControl& control)
    {
        return FaceControls::ofKind<IrFileControl> (control, [] (IrFileControl& c) { return c.getBrowser(); });
    }

    void answer (FaceControl& control, const juce::String& browserMessage)
    {
        // The message goes to the shared browser, so its tag decides which slot loads the file,
        // not the control passed in.
        if (auto* c = dynamic_cast<IrFileControl*> (&control))
            c->getSharedBrowser().actionListenerCallback (browserMessage);
    }

    juce::String tagOf (int textIndex)
    {
        // Index 0 gives "wavFileBrowserA_" and 2 gives "wavFileBrowserC_". The limit keeps the
        // letter within A to Z, so tags are distinct for indices 0 to 25; 30 would give Z as 25
        // does.
        return "wavFileBrowser" + juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 25, textIndex))) + "_";
    }
}

const FaceKind irFileKind { "irFile", IrFiles::word, false,
                            [] (FaceContext& c, const Faces::ControlRow& r, int t) -> std::unique_ptr<FaceControl> {
                                return std::make_unique<IrFileControl> (c, r, t);
                            },
                            nullptr, FaceKind::Binds::text };
