#pragma once

// Placeholder for a module kind this build does not hold. It keeps the name
// of the kind it stands for and, when read from XML, a deep copy of the whole
// FILTER element, which it writes back unchanged so a patch loses nothing.
// Made from the id of a listed kind this build lacks, it writes a FILTER that
// names the kind. It outputs silence.
//
// The copy stays an element tree: the element came from outside and may mix
// text with child elements, which JUCE's single-line writer cannot print (an
// element after a text node makes it write its null newline string), so it is
// never turned into text and parsed back here.

#include "Processor/Module/ParameterlessModuleModel.h"

class ModuleFxNotAvailableModel : public ParameterlessModuleModel
{
public:
    explicit ModuleFxNotAvailableModel (const juce::String& keptModuleName);

    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    std::unique_ptr<juce::XmlElement> createFilterXml() override;
    void readFilterXml (const juce::XmlElement& filter, juce::ActionListener* listener) override;

    const juce::String& getOriginalModuleName() const noexcept { return keptName; }

private:
    juce::String keptName;
    std::unique_ptr<juce::XmlElement> storedFilter;
};
