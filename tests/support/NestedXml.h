#pragma once

// XML text nested `depth` elements deep, "<a><a>...</a></a>": a document that
// JUCE's reader, recursing once per level, cannot read (40,000 levels
// overflowed its stack) and that the program's XML guard refuses.

#include <juce_core/juce_core.h>

namespace NestedXml
{
    inline juce::String elements (int depth)
    {
        juce::String text;
        text.preallocateBytes ((size_t) depth * 7);
        for (int i = 0; i < depth; ++i)
            text << "<a>";
        for (int i = 0; i < depth; ++i)
            text << "</a>";
        return text;
    }
}
