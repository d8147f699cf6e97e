#pragma once

// The description every drag on the floor carries: a kind word, then
// " moduleId:" and the module id ("IconFxView moduleId:300"). A dragged panel
// is also the drag's source component, from which targets read its floor and
// column.
//
// Targets recognise the kind by the word the text begins with and read the
// id as the value of its key (ActionMessage), so a description can never
// pass for another kind because a word turns up later in it.

#include "Processor/Edit/ActionMessage.h"

#include <juce_core/juce_core.h>

namespace DragDescription
{
    enum class Kind
    {
        none,
        moduleIcon,    // "IconFxView": a browser icon
        containerIcon, // "IconContainerView": the container icon
        modulePanel,   // "ModuleFxViewController": a dragged panel
        containerPanel // "ModuleContainerViewController": a dragged container panel
    };

    constexpr const char* moduleIconWord = "IconFxView";
    constexpr const char* containerIconWord = "IconContainerView";
    constexpr const char* modulePanelWord = "ModuleFxViewController";
    constexpr const char* containerPanelWord = "ModuleContainerViewController";

    inline juce::String make (const juce::String& kindWord, int moduleId)
    {
        return kindWord + " moduleId:" + juce::String (moduleId);
    }

    inline Kind kindOf (const juce::String& text)
    {
        // Each word is followed by the key's blank, so "IconFxViewX" is no icon.
        auto is = [&text] (const char* word) { return text.startsWith (juce::String (word) + " ") || text == word; };
        if (is (moduleIconWord))
            return Kind::moduleIcon;
        if (is (containerIconWord))
            return Kind::containerIcon;
        if (is (modulePanelWord))
            return Kind::modulePanel;
        if (is (containerPanelWord))
            return Kind::containerPanel;
        return Kind::none;
    }

    inline Kind kindOf (const juce::var& description) { return kindOf (description.toString()); }

    inline bool isIcon (Kind k) noexcept { return k == Kind::moduleIcon || k == Kind::containerIcon; }
    inline bool isPanel (Kind k) noexcept { return k == Kind::modulePanel || k == Kind::containerPanel; }

    // The module id; 0 when the key or its digits are missing.
    inline int moduleIdOf (const juce::var& description)
    {
        return ActionMessage::toInt (ActionMessage::readKeys (description.toString(), { " moduleId:" })[0]);
    }
}
