#pragma once

// XmlGuard: parses XML that comes from outside the program (a host's state
// blob, a preset file) without exposing JUCE's XML reader to text it handles
// badly. JUCE's reader recurses once per nesting level, keeps going after
// most errors, loops for ever on a processing instruction inside an element
// and assumes well-formed UTF-8. So the bytes are first checked by a strict,
// non-recursive well-formedness scan, and only a document that passes it is
// handed to JUCE:
//
//  - strict UTF-8 without NUL characters (a leading byte-order mark is skipped);
//  - at most one leading XML declaration, no other processing instruction, no
//    document type (and so no entity definitions);
//  - tag and attribute names of ASCII letters, digits, '_', '-', ':' and '.';
//    attributes separated by blanks, values quoted; close tags that match;
//  - entities: the five predefined ones and numeric character references of
//    valid code points;
//  - comments and CDATA sections are allowed; nothing but blanks and comments
//    after the root element;
//  - a bound on the size, the nesting depth and the number of elements.
//
// Everything the program itself writes passes the scan.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace XmlGuard
{
    struct Limits
    {
        size_t maxBytes;
        int maxDepth;
        int maxElements;
    };

    // Patch documents: a full floor is a few hundred kilobytes at most and
    // nests about ten levels deep.
    constexpr Limits patchLimits { (size_t) 8 << 20, 32, 200000 };

    // The view-settings file: about a kilobyte, two levels deep.
    constexpr Limits viewSettingsLimits { (size_t) 1 << 20, 16, 10000 };

    // The standalone program's properties: a few values, the device state
    // (an element or two inside one) and the patch as base-64 text, which a
    // patch of patchLimits makes at most about 11 MB.
    constexpr Limits propertiesLimits { (size_t) 16 << 20, 16, 10000 };

    // Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF
    // and no NUL characters.
    bool isWellFormedUtf8 (const unsigned char* bytes, size_t size) noexcept;

    // The strict scan of UTF-8 text (no byte-order mark).
    bool isAcceptableDocument (const char* text, size_t size, const Limits& limits);

    // The root element of the text, or nothing when the text fails the scan or
    // JUCE's reader reports an error.
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits);

    // The same for a file: a regular file (links followed) of at most
    // limits.maxBytes, read whole.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits);

    // Files the program reads at every start (its settings). One that fails
    // the scan would fail it at every start, so it is set aside: renamed
    // beside itself to "<name>.unreadable" (or "<name>(2).unreadable", ...),
    // where the player can still find it, and the program starts from its
    // defaults. An empty file holds nothing to keep and is left as it is;
    // something that is not a regular file (a device, a pipe, or a link to
    // one) fails unread and stays where it is.
    struct StartFile
    {
        std::unique_ptr<juce::XmlElement> root; // none: absent, empty or set aside
        juce::File setAside;                    // where a failed file went (none when it stayed)
        bool failed = false;                    // the file was there and failed the scan
    };
    StartFile parseStartFile (const juce::File& file, const Limits& limits);

    // For a start file that JUCE reads itself (the standalone program's
    // properties): the scan alone, the failed file set aside as above.
    // Whether the file may now be read: true when it is absent, empty or
    // passes, or was set aside; false when it failed and could not be moved.
    bool checkStartFile (const juce::File& file, const Limits& limits);

    // What was set aside, as one text for the player, and the notice
    // taken: shown once, by the first editor to ask (message thread).
    juce::String takeSetAsideNotice();
}
