#pragma once

// The image table (Resources/Artwork/images.csv): one row per picture the
// program embeds. CMake reads the same file for the list of outputs, the
// generator draws each row, and the tests check the embedded data against it.
//
// Columns: name, width, height, frames, companion, painter, arguments.
// Width and height are those of the 1x strip (all frames stacked top to
// bottom); "2x" in the companion column adds name_2x.png drawn by the same
// painter at scale 2. Arguments are blank-separated key=value pairs. Lines
// starting with '#' and the header line are skipped.

#include <juce_core/juce_core.h>

#include <vector>

struct ArtworkRow
{
    juce::String name;
    int width = 0, height = 0, frames = 1;
    bool companion = false;
    juce::String painter;
    juce::StringPairArray arguments;

    int frameHeight() const noexcept { return frames > 0 ? height / frames : 0; }
    juce::String fileName() const { return name + ".png"; }
    juce::String companionFileName() const { return name + "_2x.png"; }
    juce::String argument (const char* key, const char* fallback = "") const
    {
        return arguments.getValue (key, fallback);
    }
    float number (const char* key, float fallback) const
    {
        const auto text = arguments.getValue (key, {});
        return text.isEmpty() ? fallback : text.getFloatValue();
    }
};

namespace ArtworkTable
{
    // Rows in file order; an unreadable line is reported in errors.
    inline std::vector<ArtworkRow> parse (const juce::String& text, juce::StringArray* errors = nullptr)
    {
        std::vector<ArtworkRow> rows;
        auto lines = juce::StringArray::fromLines (text);
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();
            if (line.isEmpty() || line.startsWithChar ('#') || line.startsWith ("name,"))
                continue;

            auto cells = juce::StringArray::fromTokens (line, ",", "");
            if (cells.size() < 6)
            {
                if (errors != nullptr)
                    errors->add ("line " + juce::String (i + 1) + ": too few columns");
                continue;
            }

            ArtworkRow row;
            row.name = cells[0].trim();
            row.width = cells[1].trim().getIntValue();
            row.height = cells[2].trim().getIntValue();
            row.frames = cells[3].trim().getIntValue();
            row.companion = cells[4].trim() == "2x";
            row.painter = cells[5].trim();
            for (auto& pair : juce::StringArray::fromTokens (cells[6].trim(), " ", ""))
                if (pair.contains ("="))
                    row.arguments.set (pair.upToFirstOccurrenceOf ("=", false, false),
                                       pair.fromFirstOccurrenceOf ("=", false, false));

            if (row.name.isEmpty() || row.width <= 0 || row.height <= 0 || row.frames <= 0
                || row.height % row.frames != 0)
            {
                if (errors != nullptr)
                    errors->add ("line " + juce::String (i + 1) + ": bad size or frame count for " + row.name);
                continue;
            }
            rows.push_back (row);
        }
        return rows;
    }

    inline std::vector<ArtworkRow> load (const juce::File& file, juce::StringArray* errors = nullptr)
    {
        return parse (file.loadFileAsString(), errors);
    }
}
