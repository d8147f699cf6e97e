#pragma once

// What the face tests share: a module's face panel as the factory builds it,
// a parameter's index by its key, the module's values, and a click as the
// mouse makes it.

#include "Gui/GuiTestSupport.h"

#include "Gui/Faces/FacePanel.h"
#include "Gui/Panels/PanelFactory.h"
#include "Dsp/Base/ModuleModel.h"

#include <memory>
#include <vector>

namespace FaceTest
{
    // The module's panel when it is a face panel, else nullptr.
    inline std::unique_ptr<FacePanel> facePanel (ModuleModel& module, int id)
    {
        auto panel = createViewController (&module, nullptr, id, nullptr);
        auto* face = dynamic_cast<FacePanel*> (panel.get());
        if (face == nullptr)
            return nullptr;
        panel.release();
        return std::unique_ptr<FacePanel> (face);
    }

    // A module of the id as the factory makes it, with its face panel
    // (nullptr when the id has no face); the panel goes first.
    struct ModuleOnFace
    {
        std::unique_ptr<ModuleModel> module;
        std::unique_ptr<FacePanel> panel;
    };

    inline ModuleOnFace moduleOnFace (int id)
    {
        ModuleOnFace made { createModule (id), nullptr };
        made.panel = facePanel (*made.module, id);
        return made;
    }

    inline int indexOf (ModuleModel& module, const juce::String& key)
    {
        for (int i = 0; i < module.getNumParameters(); ++i)
            if (key == module.getParameterName (i))
                return i;
        return -1;
    }

    inline std::vector<float> parametersOf (ModuleModel& module)
    {
        std::vector<float> values;
        for (int i = 0; i < module.getNumParameters(); ++i)
            values.push_back (module.getParameter (i));
        return values;
    }

    // A press and a release inside a button.
    inline void click (juce::Button& b)
    {
        static_cast<juce::Component&> (b).mouseDown (GuiTest::mouse (b, { 5, 5 }, GuiTest::left()));
        static_cast<juce::Component&> (b).mouseUp (GuiTest::mouse (b, { 5, 5 }, GuiTest::none()));
    }

    // The first control of a kind, or of a kind over a parameter key.
    inline FaceControl* controlOf (FacePanel& panel, const juce::String& kind, const juce::String& key = {})
    {
        for (int i = 0; i < panel.getNumControls(); ++i)
        {
            const auto& row = panel.getControl (i).getRow();
            if (kind == row.kind && (key.isEmpty() || key == row.parameter))
                return &panel.getControl (i);
        }
        return nullptr;
    }
}
