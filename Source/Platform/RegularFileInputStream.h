#pragma once

// An input stream on a regular file only. Names from presets may point at a
// FIFO (opening it for reading blocks until a writer appears), a device that
// never ends, or a folder: the file is opened without blocking and its type
// checked on the open descriptor, so the file checked is the file read.

#include <juce_core/juce_core.h>

#include <memory>

namespace Platform
{
    class RegularFileInputStream : public juce::InputStream
    {
    public:
        // Null when the file is missing, unreadable or not a regular file.
        static std::unique_ptr<RegularFileInputStream> open (const juce::File& file);
        ~RegularFileInputStream() override;

        juce::int64 getTotalLength() override { return size; }
        bool isExhausted() override { return position >= size; }
        int read (void* destination, int maxBytes) override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;

    private:
        RegularFileInputStream (int descriptor, juce::int64 length) : fd (descriptor), size (length) { }

        int fd;
        juce::int64 size;
        juce::int64 position = 0;
    };

    // True when the file is a regular file (checked without opening it).
    bool isRegularFile (const juce::File& file);
}
