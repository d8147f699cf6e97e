#pragma once

// Modules and a factory for floor tests. The catalogue does not build real
// audio modules yet, so the test factory makes a gain module for every
// catalogue row (named after the row, so ids found by name are right), a
// mono-to-stereo widener under a test id, and the real container and
// placeholder for their ids.

#include "Processor/Floor/FloorModel.h"
#include "Processor/Module/ModuleCatalogueInterface.h"

#include <atomic>
#include <memory>

// Gain module: "OnBypass" (switch), "Gain" (gain = 2 x value, so 0.5 passes
// unchanged) and "Mode" (a three-step choice with no effect). Parameters are
// atomics, so any thread may set them while it processes.
class TestGainModule : public TableModuleModel
{
public:
    static constexpr ParameterSpec specs[] = {
        { "OnBypass", ParameterKind::toggle, 0, 1.0f },
        { "Gain", ParameterKind::continuous, 0, 0.5f },
        { "Mode", ParameterKind::choice, 2, 0.0f },
    };

    explicit TestGainModule (const char* moduleName = "Test Gain")
    {
        name = moduleName;
        descriptiveName = "Gain for tests";
        category = "Test";
        initialiseParameters (specs, 3);
    }

    // Delivers as many channels as it is fed.
    void setNumInputsUsed (int count) override
    {
        ModuleModel::setNumInputsUsed (count);
        ModuleModel::setNumOutputsUsed (count);
    }

    void setBlockSize (int n, bool reallocate) override
    {
        blockSize = n;
        allocateBuffers (n, reallocate);
    }
    void allocateBuffers (int, bool) override { }
    void prepare() override { preparedCount.fetch_add (1); }
    void clearState() override { cleared.store (true); }

    float gain() const { return getParameter (0) > 0.5f ? 2.0f * getParameter (1) : 1.0f; }

    void processMono (float* samples, int n) override
    {
        const float g = gain();
        for (int i = 0; i < n; ++i)
            samples[i] *= g;
        processed.fetch_add (1);
    }

    void processStereo (float* l, float* r, int n) override
    {
        const float g = gain();
        for (int i = 0; i < n; ++i)
        {
            l[i] *= g;
            r[i] *= g;
        }
        processed.fetch_add (1);
    }

    std::atomic<int> processed { 0 };
    std::atomic<int> preparedCount { 0 };
    std::atomic<bool> cleared { false };
};

// Takes one channel and delivers two: the right channel is the left one
// scaled by 0.5, so tests can tell that the stereo path ran.
class TestWidenerModule : public TestGainModule
{
public:
    TestWidenerModule() : TestGainModule ("Test Widener") { }
    int getNumOutputsUsed() const override { return 2; }
    void process (float* left, float* right, int n) override
    {
        if (getNumInputsUsed() == 1)
            for (int i = 0; i < n; ++i)
                right[i] = 0.5f * left[i];
    }
};

namespace FloorTest
{
    constexpr ModuleId gainId = 5001;
    constexpr ModuleId widenerId = 5002;

    inline std::unique_ptr<ModuleModel> create (ModuleId id)
    {
        if (id == ModuleCatalogue::containerId || id == ModuleCatalogue::notAvailableId)
            return createModule (id);
        if (id == gainId)
            return std::make_unique<TestGainModule>();
        if (id == widenerId)
            return std::make_unique<TestWidenerModule>();
        if (const auto* entry = ModuleCatalogue::findById (id))
            return std::make_unique<TestGainModule> (entry->displayName);
        return createModule (id);
    }

    inline ModuleId idForName (const juce::String& name)
    {
        if (name == "Test Gain")
            return gainId;
        if (name == "Test Widener")
            return widenerId;
        return moduleIdForName (name);
    }

    inline ModuleFactory factory() { return { &create, &idForName }; }

    // Runs the floor's timer until its trash and retired lists are empty.
    inline void drainTrash (FloorModel& floor)
    {
        for (int i = 0; i < 1000 && (floor.getNumTrashedModules() > 0 || floor.getNumRetiredLists() > 0); ++i)
            floor.timerCallback();
    }
}
