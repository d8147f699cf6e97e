/*
 * Screens XML text before JUCE's parser sees it, so that oversized, badly encoded, too deeply
 * nested or malformed input is refused with a null result. File reads check type and size first,
 * then pass the bytes to the in-memory parse, which drops a byte order mark, checks size and
 * UTF-8, and runs one Scanner pass before building the tree. The Scanner keeps a single read
 * position that its small steps advance, and a stack of open elements. Start files get extra care:
 * one that fails is renamed, and a notice joins a shared list that is later handed out and
 * emptied.
 */
#include "Processor/Patch/XmlGuard.h"

#include "Platform/PlatformPaths.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace XmlGuard
{
    namespace
    {
        bool isBlank (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        // Only ASCII counts, so an element or attribute name holding an accented letter is refused
        // even though the UTF-8 check lets it through.
        bool isNameChar (unsigned char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        }

        // Gives -1 for anything that is not a hexadecimal digit, which entity() relies on to
        // refuse the reference.
        int hexValue (unsigned char c) noexcept
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        // One pass over the text with an explicit stack of open elements.
        class Scanner
        {
        public:
            // Neither the text nor the limits are copied, so both must outlive the scanner.
            Scanner (const char* text, size_t size, const Limits& l)
                : p (reinterpret_cast<const unsigned char*> (text)), n (size), limits (l) { }

            // Succeeds only when the whole text is one root element, with an optional declaration
            // before it and blanks or comments around it.
            bool run()
            {
                skipBlanks();
                // The character after "<?xml" is checked so that a longer target such as
                // "<?xml-stylesheet" is not taken for the declaration; it then fails the root test
                // below, as '?' is not a name character.
                if (startsWith ("<?xml") && (isBlank (peek (5)) || peek (5) == '?'))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                if (! skipMisc())
                    return false;
                if (peek() != '<' || ! isNameChar (peek (1)) || ! openTag())
                    return false;

                // A self-closed root such as "<a/>" is never pushed, so the loop is skipped for
                // it.
                while (! open.empty())
                    if (! contentStep())
                        return false;

                // Requiring the end of the text refuses a second root: in "<a/><b/>" skipMisc()
                // stops at "<b/>" with i still short of n.
                return skipMisc() && i == n;
            }

        private:
            // Names are kept as offsets into the text rather than copies; closeTag() compares the
            // bytes in place.
            struct OpenElement
            {
                size_t nameStart, nameLength;
            };

            // Past the end this gives 0, which matches no character the scanner looks for and
            // cannot occur in the text, since the UTF-8 check refuses zero bytes.
            unsigned char peek (size_t k = 0) const noexcept { return i + k < n ? p[i + k] : 0; }

            bool startsWith (const char* s) const noexcept
            {
                const size_t len = std::strlen (s);
                // The subtraction cannot wrap because no step moves i beyond n; keep that true
                // when adding steps.
                return n - i >= len && std::memcmp (p + i, s, len) == 0;
            }

            bool skipBlanks() noexcept
            {
                const size_t start = i;
                while (i < n && isBlank (p[i]))
                    ++i;
                return i > start;
            }

            // On success i stands just after the terminator. Without one the result is false, and
            // callers refuse the document.
            bool skipPast (const char* terminator) noexcept
            {
                const size_t len = std::strlen (terminator);
                for (; i + len <= n; ++i)
                {
                    if (std::memcmp (p + i, terminator, len) == 0)
                    {
                        i += len;
                        return true;
                    }
                }
                return false;
            }

            // Blanks and comments, and nothing else (no processing instruction,
            // no document type).
            bool skipMisc() noexcept
            {
                for (;;)
                {
                    skipBlanks();
                    if (! startsWith ("<!--"))
                        return true;
                    // Stepping over the whole opener first means its dashes cannot serve as the
                    // terminator: "<!-->" is still an open comment.
                    i += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
            }

            bool name (size_t& start, size_t& length) noexcept
            {
                start = i;
                while (i < n && isNameChar (p[i]))
                    ++i;
                length = i - start;
                return length > 0;
            }

            // Expects i on the '&' and leaves it after the ';'. Only the five predefined names and
            // numeric references pass, so a name that a document type would have to define is
            // refused.
            bool entity() noexcept
            {
                ++i; // '&'
                for (const char* known : { "amp;", "lt;", "gt;", "quot;", "apos;" })
                {
                    if (startsWith (known))
                    {
                        i += std::strlen (known);
                        return true;
                    }
                }
                if (peek() != '#')
                    return false;
                ++i;

                const bool hex = peek() == 'x';
                if (hex)
                    ++i;
                long value = 0;
                int digits = 0;
                for (; i < n && p[i] != ';'; ++i)
                {
                    const int d = hex ? hexValue (p[i]) : (p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : -1);
                    // Seven digits at most keep value within a 32-bit long: the largest is
                    // 0xfffffff. Leading zeros count too, so "&#00000065;" is refused.
                    if (d < 0 || ++digits > 7)
                        return false;
                    // For "&#x41;" this gives 4, then 4 * 16 + 1 = 65, the letter A.
                    value = value * (hex ? 16 : 10) + d;
                }
                if (i >= n || digits == 0)
                    return false;
                ++i; // ';'
                // Zero, the surrogate range and anything above the last Unicode code point are not
                // characters, so a reference to them fails.
                return value >= 1 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
            }

            // The value ends at the same kind of quote that opened it; the other kind is ordinary
            // text inside. A raw '<' is refused, and entity() moves i past each reference itself.
            bool quotedValue() noexcept
            {
                const unsigned char quote = peek();
                if (quote != '"' && quote != '\'')
                    return false;
                ++i;
                while (i < n)
                {
                    const unsigned char c = p[i];
                    if (c == quote)
                    {
                        ++i;
                        return true;
                    }
                    if (c == '<')
                        return false;
                    if (c == '&')
                    {
                        if (! entity())
                            return false;
                    }
                    else
                    {
                        ++i;
                    }
                }
                return false;
            }

            bool openTag()
            {
                // The depth test runs before it is known whether the tag closes itself, so with
                // maxDepth 2 the "<c/>" in "<a><b><c/></b></a>" is refused. Self-closed elements
                // also count towards maxElements.
                if ((int) open.size() >= limits.maxDepth || ++elements > limits.maxElements)
                    return false;

                ++i; // '<'
                OpenElement element {};
                if (! name (element.nameStart, element.nameLength))
                    return false;

                for (;;)
                {
                    const bool blank = skipBlanks();
                    if (startsWith ("/>"))
                    {
                        i += 2;
                        return true;
                    }
                    if (peek() == '>')
                    {
                        ++i;
                        // Only a tag ending in '>' is pushed; "/>" above returns without touching
                        // the stack, as no closing tag will follow.
                        open.push_back (element);
                        return true;
                    }
                    size_t attributeStart = 0, attributeLength = 0;
                    // A blank is required before each attribute, so a="1"b="2" is refused.
                    if (! blank || ! name (attributeStart, attributeLength))
                        return false;
                    skipBlanks();
                    if (peek() != '=')
                        return false;
                    ++i;
                    skipBlanks();
                    if (! quotedValue())
                        return false;
                }
            }

            // Needs a non-empty stack, which run() ensures by calling contentStep() only while an
            // element is open.
            bool closeTag() noexcept
            {
                i += 2; // "</"
                size_t start = 0, length = 0;
                if (! name (start, length))
                    return false;
                const auto& top = open.back();
                // Lengths are compared first, so "</ab>" cannot close "<abc>" and memcmp stays
                // within both names.
                if (length != top.nameLength || std::memcmp (p + start, p + top.nameStart, length) != 0)
                    return false;
                skipBlanks();
                if (peek() != '>')
                    return false;
                ++i;
                open.pop_back();
                return true;
            }

            // Each call either fails or moves i forward, so the loop in run() must end. Reaching
            // the end of the text here means an element was left open.
            bool contentStep()
            {
                if (i >= n)
                    return false;

                const unsigned char c = p[i];
                if (c == '&')
                    return entity();
                if (c != '<')
                {
                    ++i;
                    return true;
                }
                if (startsWith ("</"))
                    return closeTag();
                if (startsWith ("<!--"))
                {
                    i += 4;
                    return skipPast ("-->");
                }
                if (startsWith ("<![CDATA["))
                {
                    // The section's content is skipped unread, so '<' and '&' are allowed in it.
                    i += 9;
                    return skipPast ("]]>");
                }
                if (isNameChar (peek (1)))
                    return openTag();
                // What is left, such as "<!DOCTYPE" or a processing instruction, is refused.
                return false;
            }

            const unsigned char* p;
            size_t n;
            size_t i = 0;
            const Limits& limits;
            int elements = 0;
            std::vector<OpenElement> open;
        };
    }

    // Decodes each sequence to its code point and checks the value as well as the bit pattern.
    // Bytes E2 82 AC, for example, give 0x20AC, which is above the 0x800 minimum for three bytes.
    bool isWellFormedUtf8 (const unsigned char* p, size_t n) noexcept
    {
        size_t i = 0;
        while (i < n)
        {
            const unsigned c = p[i];
            if (c == 0)
                return false;
            if (c < 0x80)
            {
                ++i;
                continue;
            }

            int extra;
            // The smallest value that needs this many bytes; a lower result is an overlong form.
            // C0 AF decodes to 0x2F, below 0x80, and is refused.
            unsigned lowest, value;
            if ((c & 0xe0) == 0xc0)
            {
                extra = 1;
                lowest = 0x80;
                value = c & 0x1f;
            }
            else if ((c & 0xf0) == 0xe0)
            {
                extra = 2;
                lowest = 0x800;
                value = c & 0x0f;
            }
            else if ((c & 0xf8) == 0xf0)
            {
                extra = 3;
                lowest = 0x10000;
                value = c & 0x07;
            }
            else
                return false;

            // The lead byte and its extra bytes need extra + 1 bytes, so a sequence cut off by the
            // end fails before p is read past it.
            if (n - i <= (size_t) extra)
                return false;
            for (int k = 1; k <= extra; ++k)
            {
                const unsigned d = p[i + (size_t) k];
                if ((d & 0xc0) != 0x80)
                    return false;
                value = (value << 6) | (d & 0x3f);
            }
            if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;
            i += (size_t) extra + 1;
        }
        return true;
    }

    // The cheap size test comes first, so the two passes over the text run only on input within
    // maxBytes.
    bool isAcceptableDocument (const char* text, size_t size, const Limits& limits)
    {
        if (text == nullptr || size == 0 || size > limits.maxBytes)
            return false;
        if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), size))
            return false;
        return Scanner (text, size, limits).run();
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t size, const Limits& limits)
    {
        auto* text = static_cast<const char*> (data);
        if (text == nullptr)
            return {};
        // The mark must go before the check, because the scanner expects '<' or a blank at the
        // start. The size bound then applies to what remains.
        if (size >= 3 && (unsigned char) text[0] == 0xef && (unsigned char) text[1] == 0xbb && (unsigned char) text[2] == 0xbf)
        {
            text += 3;
            size -= 3;
        }
        if (! isAcceptableDocument (text, size, limits))
            return {};

        juce::XmlDocument document (juce::String::fromUTF8 (text, (int) size));
        return document.getDocumentElement();
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits)
    {
        std::error_code ec;
        const auto path = Platform::filesystemPath (file);
        // Tested before opening, since opening or reading a pipe or device could block. An error
        // while testing counts as a refusal.
        if (! std::filesystem::is_regular_file (path, ec) || ec)
            return {};
        const auto bytes = std::filesystem::file_size (path, ec);
        if (ec || bytes > (std::uintmax_t) limits.maxBytes)
            return {};

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};

        // The file may have grown since it was measured: read one byte past the
        // bound and refuse it if that byte arrives.
        juce::MemoryBlock data;
        const auto read = in.readIntoMemoryBlock (data, (ssize_t) limits.maxBytes + 1);
        if (read > limits.maxBytes)
            return {};
        return parse (data.getData(), data.getSize(), limits);
    }

    namespace
    {
        juce::StringArray& setAsideNotices()
        {
            // Created on first use and kept for the life of the program. Nothing here locks it, so
            // calls that touch it must not overlap.
            static juce::StringArray notices;
            return notices;
        }

        // The failed file renamed beside itself; none when it cannot be moved.
        juce::File setAsideFailedFile (const juce::File& file)
        {
            auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
            // Steps past names already taken so that earlier failures are kept: "a.xml" becomes
            // "a.xml.unreadable", then "a.xml(2).unreadable".
            for (int n = 2; aside.exists() && n < 1000; ++n)
                aside = file.getSiblingFile (file.getFileName() + "(" + juce::String (n) + ").unreadable");
            const bool moved = file.moveFileTo (aside);
            setAsideNotices().add (moved ? "\"" + file.getFullPathName() + "\" could not be read. It was set aside as \""
                                               + aside.getFileName() + "\"; the defaults are used."
                                         : "\"" + file.getFullPathName()
                                               + "\" could not be read, nor set aside; the defaults are used.");
            return moved ? aside : juce::File();
        }

        bool isRegularFile (const juce::File& file)
        {
            std::error_code ec;
            return std::filesystem::is_regular_file (Platform::filesystemPath (file), ec) && ! ec;
        }

        // An error gives false, so a file that cannot be measured goes on to the stricter checks
        // instead of passing as empty.
        bool isEmptyRegularFile (const juce::File& file)
        {
            std::error_code ec;
            const auto path = Platform::filesystemPath (file);
            return std::filesystem::is_regular_file (path, ec) && ! ec && std::filesystem::file_size (path, ec) == 0
                   && ! ec;
        }
    }

    // There are three outcomes: root set when the file was read; neither root nor failed when it
    // is absent or empty, so no notice appears; failed when it was refused, with setAside naming
    // the new file if the rename worked.
    StartFile parseStartFile (const juce::File& file, const Limits& limits)
    {
        StartFile result;
        if (! file.existsAsFile() || isEmptyRegularFile (file))
            return result;
        if (! isRegularFile (file))
        {
            // A device, a pipe or a socket where the file should be (or a
            // link to one): never read, and never moved, since renaming it
            // could take a system file such as /dev/null away from others.
            result.failed = true;
            setAsideNotices().add ("\"" + file.getFullPathName()
                                   + "\" is not a regular file and was not read; the defaults are used.");
            return result;
        }
        result.root = parseFile (file, limits);
        // Null covers every refusal alike: a file over the limits, one that cannot be opened, or
        // malformed text.
        if (result.root == nullptr)
        {
            result.failed = true;
            result.setAside = setAsideFailedFile (file);
        }
        return result;
    }

    // False only when a failed file is still in its place, either not regular or not movable. This
    // is more than a query: it can rename the file and add a notice, and the parsed tree is
    // dropped.
    bool checkStartFile (const juce::File& file, const Limits& limits)
    {
        const auto read = parseStartFile (file, limits);
        return ! read.failed || read.setAside != juce::File();
    }

    // Each notice is handed out once, one per line; with none pending the result is an empty
    // string.
    juce::String takeSetAsideNotice()
    {
        auto& notices = setAsideNotices();
        const auto text = notices.joinIntoString ("\n");
        notices.clear();
        return text;
    }
}
