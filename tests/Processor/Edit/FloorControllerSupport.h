#pragma once

// A floor, its controller, a recording view and editor, the history and the
// replay, wired as the editor wires them; plus a cabinet test module that keeps
// the texts a default cabinet carries.

#include "Processor/Edit/FloorControllerFakes.h"
#include "Processor/Edit/ActionMessage.h"
#include "Processor/Floor/FloorRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// "Cabinet Modeler" stand-in: on/off, two mic-slot switches and the four
// cabinet and microphone texts.
class TestCabinetModule : public TableModuleModel
    , public TextParameterTable
{
public:
    static constexpr ParameterSpec specs[] = {
        { "OnBypass", ParameterKind::toggle, 0, 1.0f },
        { "CabOnA", ParameterKind::toggle, 0, 0.0f },
        { "CabOnB", ParameterKind::toggle, 0, 0.0f },
        { "Gain", ParameterKind::continuous, 0, 0.5f },
    };
    static constexpr TextParameterTable::Entry textTable[] = {
        { "CabTypeA", "none" },
        { "MicTypeA", "none" },
        { "CabTypeB", "none" },
        { "MicTypeB", "none" },
    };

    TestCabinetModule() : TextParameterTable (textTable, 4)
    {
        name = "Cabinet Modeler";
        initialiseParameters (specs, 4);
    }
    void setBlockSize (int n, bool) override { blockSize = n; }
    void allocateBuffers (int, bool) override { }
    void prepare() override { }
};

namespace ControllerTest
{
    inline std::unique_ptr<ModuleModel> create (ModuleId id)
    {
        if (id == 200)
            return std::make_unique<TestCabinetModule>();
        return FloorTest::create (id);
    }

    inline ModuleFactory factory() { return { &create, &FloorTest::idForName }; }

    inline juce::String toText (const juce::XmlElement* e)
    {
        return e != nullptr ? e->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
    }

    // Tag, attributes in order and the tags of the children.
    inline juce::String headOf (const juce::XmlElement* e)
    {
        if (e == nullptr)
            return "none";
        juce::String text = e->getTagName();
        for (int i = 0; i < e->getNumAttributes(); ++i)
            text << " " << e->getAttributeName (i) << "=" << e->getAttributeValue (i);
        for (auto* child : e->getChildIterator())
            text << " <" << child->getTagName() << ">";
        return text;
    }

    struct Rig
    {
        FloorModel floor;
        FloorController controller;
        UndoHistory history;
        FakeEditor editor { history };
        FakeFloorView view;
        FloorHistoryReplay replay { controller };
        AlertLog alerts;
        juce::StringArray macroNames { "M1", "M2" }, exclusions { "Init.hfdkcntr" };

        explicit Rig (bool withView = true, bool withEditor = true)
        {
            floor.setModuleFactory (factory());
            floor.setFloorId (0);
            floor.setSampleRate (48000.0f);
            floor.setBlockSize (128, true);
            controller.setModel (&floor);
            if (withView)
                controller.setView (&view, &macroNames, &exclusions);
            if (withEditor)
                controller.setEditor (&editor);
            controller.setAlertFactory (makeAlertFactory (alerts));
        }

        ~Rig()
        {
            controller.setEditor (nullptr);
            controller.setView (nullptr, nullptr, nullptr);
            FloorTest::drainTrash (floor);
        }

        // Places a module directly in the model (the floor as a preset left it).
        ModuleModel* add (int floorId, ModuleId id) { return floor.addModule (floorId, id, &controller); }

        // Places modules in turn, each { floorId, id }: a container's lines
        // are the floors after it.
        void add (std::initializer_list<std::pair<int, ModuleId>> placed)
        {
            for (const auto& [floorId, id] : placed)
                add (floorId, id);
        }

        void send (const juce::String& message) { controller.actionListenerCallback (message); }

        juce::String xml() const { return toText (floor.createFloorXml (0).get()); }

        const juce::XmlElement* lastEntry() const { return history.getEntry (history.getNumEntries() - 1); }

        bool viewMatches() { return FloorDescribe::panelsMatchModules (view, floor); }

        juce::String describe() const { return FloorDescribe::ofModel (floor); }

        void undoAll()
        {
            while (history.canUndo())
                ASSERT_TRUE (replay.undo (*history.undo()));
        }

        void redoAll()
        {
            while (history.canRedo())
                ASSERT_TRUE (replay.redo (*history.redo()));
        }

        // The whole history replayed back to the floor it started from and
        // forth to the one it ended with, the view following each way.
        void expectReplayBetween (const juce::String& before, const juce::String& after)
        {
            undoAll();
            EXPECT_EQ (xml(), before);
            EXPECT_TRUE (viewMatches()) << view.describe();
            redoAll();
            EXPECT_EQ (xml(), after);
            EXPECT_TRUE (viewMatches()) << view.describe();
        }
    };
}
