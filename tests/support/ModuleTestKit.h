#pragma once

// What module tests driving one module by hand share: the module built by the
// catalogue's factory as its own class, the module made ready
// as the floor makes it ready, a parameter set with its change announced,
// seeded noise, a listener for the module's broadcast messages with the
// message loop pumped for them, and an audio thread running blocks while the
// test rebuilds a convolving module.

#include "Processor/Module/ModuleCatalogueInterface.h"
#include "support/AllocationCounter.h"
#include "support/SeededNoise.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace ModuleTestKit
{
    // The module of kind `id` as the catalogue's factory builds it, with its
    // row's identity (a module class constructed on its own has none: it
    // would not know its own name in a stored FILTER), or nullptr when the
    // kind is not of that class.
    template <class Module>
    std::unique_ptr<Module> built (ModuleId id)
    {
        auto module = createModule (id);
        if (dynamic_cast<Module*> (module.get()) == nullptr)
            return nullptr;
        return std::unique_ptr<Module> (static_cast<Module*> (module.release()));
    }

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
    inline std::vector<float> noise (size_t n, unsigned seed) { return SeededNoise::uniform (n, seed, -0.5f, 0.5f); }

    inline void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }

        // Listens to a module from now on: what it sent before is delivered
        // and dropped.
        template <class Broadcaster>
        void listenFromNow (Broadcaster& module)
        {
            module.addActionListener (this);
            pump();
            messages.clear();
        }

        juce::StringArray messages;
    };

    // The heap allocations `work` makes on a thread of its own, as the audio
    // thread would run it.
    inline size_t allocationsOnAnotherThread (const std::function<void()>& work)
    {
        size_t count = 0;
        std::thread other ([&] {
            AllocationCounter::Scope scope;
            work();
            count = scope.count();
        });
        other.join();
        return count;
    }

    // An audio thread for a convolving module: stereo blocks of 64 samples of
    // a sine through it until stopped, at least 50 of them, and on until its
    // convolver has no hand-over left. Each block is counted for allocations
    // and checked finite; `afterBlock` (on that thread) may look at the module.
    // The test rebuilds meanwhile on its own thread, then calls stop().
    template <class Module>
    class AudioThreadRun
    {
    public:
        explicit AudioThreadRun (Module& m, std::function<void()> afterBlock = {})
            : module (m), look (std::move (afterBlock)), audio ([this] { run(); })
        {
        }
        ~AudioThreadRun() { stop(); }

        void stop()
        {
            stopping = true;
            if (audio.joinable())
                audio.join();
        }

        bool allFinite() const { return finite.load(); }
        size_t allocations() const { return allocated.load(); }
        int blocks() const { return blocksRun.load(); }

    private:
        void run()
        {
            using HandOver = std::decay_t<decltype (module.getConvolver().getHandOverState())>;
            std::vector<float> left (64), right (64);
            int blocks = 0;
            while (! stopping.load() || blocks < 50 || module.getConvolver().getHandOverState() != HandOver::idle)
            {
                for (int i = 0; i < 64; ++i)
                    left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (0.05 * (blocks * 64 + i));
                AllocationCounter::Scope scope;
                module.process (left.data(), right.data(), 64);
                allocated += scope.count();
                if (look)
                    look();
                for (int i = 0; i < 64; ++i)
                    if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                        finite = false;
                blocksRun = ++blocks;
            }
        }

        Module& module;
        std::function<void()> look;
        std::atomic<bool> stopping { false }, finite { true };
        std::atomic<size_t> allocated { 0 };
        std::atomic<int> blocksRun { 0 };
        std::thread audio; // last: it starts once the rest is made
    };
}
