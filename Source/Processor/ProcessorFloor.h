#pragma once

// The floor of modules as the processor and its controller see it.
//
// Until the floor model joins the product this is an empty line: it keeps the
// values the processor hands down (rate, block size, tempo, channel counts),
// passes audio through untouched and writes an empty FLOOR element. The
// processor and the controller name the floor only through ProcessorFloor,
// so the real floor model replaces it here in one place.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class ModuleModel;

class EmptyFloor
{
public:
    EmptyFloor() = default;

    void setSampleRate (float rate) { sampleRate = rate; }
    float getSampleRate() const { return sampleRate; }
    void reset() {}
    void clearState() {}
    void prepare() {}

    void setBlockSize (int numSamples, bool /*reallocate*/) { blockSize.store (numSamples); }
    int getBlockSize() const { return blockSize.load(); }
    void setTempo (float bpm) { tempo.store (bpm); }
    float getTempo() const { return tempo.load(); }
    void setNumInputs (int n) { numInputs.store (n); }
    int getNumInputs() const { return numInputs.load(); }
    void setNumOutputs (int n) { numOutputs.store (n); }
    int getNumOutputs() const { return numOutputs.load(); }
    void setFloorId (int id) { floorId = id; }
    int getFloorId() const { return floorId; }

    // An empty chain delivers what it is fed.
    void arrangeChannels() { setNumOutputs (getNumInputs()); }
    void process (float*, float*, int) {}

    int getNumModules() const { return 0; }
    ModuleModel* getModule (int) const { return nullptr; }
    void clearModules (int) {}

    // Calls fn (ModuleModel&) for every module of every line, from any thread.
    template <typename Fn>
    void forEachModuleOnAllLines (Fn&&) const {}

    std::unique_ptr<juce::XmlElement> createFloorXml (int lineId)
    {
        auto floor = std::make_unique<juce::XmlElement> ("FLOOR");
        floor->setAttribute ("lineId", lineId);
        return floor;
    }

    void readFloorXml (const juce::XmlElement&, juce::ActionListener*) {}

private:
    int floorId = 0;
    float sampleRate = 44100.0f;
    std::atomic<int> blockSize { 0 };
    std::atomic<float> tempo { 120.0f };
    std::atomic<int> numInputs { 1 };
    std::atomic<int> numOutputs { 1 };
};

using ProcessorFloor = EmptyFloor;
