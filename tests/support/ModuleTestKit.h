#pragma once

// What module tests driving one module by hand share: the module made ready
// as the floor makes it ready, a parameter set with its change announced,
// seeded noise, and a listener for the module's broadcast messages with the
// message loop pumped for them.

#include <juce_events/juce_events.h>

#include <memory>
#include <random>
#include <vector>

namespace ModuleTestKit
{
    // Reset, rate, block size, tempo, inputs, prepare; `setUp` first (texts
    // and parameters a module reads as it prepares).
    template <class Module, class SetUp>
    std::unique_ptr<Module> prepared (float rate, int blockSize, int inputs, SetUp&& setUp)
    {
        auto m = std::make_unique<Module>();
        setUp (*m);
        m->reset();
        m->setSampleRate (rate);
        m->setBlockSize (blockSize, true);
        m->setTempo (120.0f);
        m->setNumInputsUsed (inputs);
        m->prepare();
        return m;
    }

    template <class Module>
    std::unique_ptr<Module> prepared (float rate, int blockSize, int inputs)
    {
        return prepared<Module> (rate, blockSize, inputs, [] (Module&) {});
    }

    template <class Module>
    void set (Module& m, int index, float value)
    {
        m.setParameter (index, value);
        m.parameterChanged (index);
    }

    // n samples uniform in [-0.5, 0.5) from the seed.
    inline std::vector<float> noise (size_t n, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (-0.5f, 0.5f);
        std::vector<float> v (n);
        for (auto& s : v)
            s = unit (random);
        return v;
    }

    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    inline void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}
