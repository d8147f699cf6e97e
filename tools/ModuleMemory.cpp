// fdek_module_memory: what modules cost in memory, for the figures of
// changes that move it. A tool for measuring, not a product feature.
//
//   fdek_module_memory <id>[x<count>] ...   e.g. 114 114 114x8
//   fdek_module_memory all                  every kind the catalogue builds, once
//
// The specs are taken in order and every module built stays alive to the
// end, so "114 114 114x8" prints what the first Glaivor Amp C costs, what a
// second one beside it costs, and the next eight. Each spec's modules are
// placed on a floor of their own and prepared by it (48 kHz, blocks of 128,
// two channels), and a second of noise plays through them, so buffers that
// grow on first use are counted. Two figures: the growth of the process's resident memory, and of
// the heap in use (steadier for small modules, whose memory may come from
// pages the heap already holds).
// The data library is read from FERROCANTO_COMMON_DATA_DIR (e.g.
// build/CommonData), as by the program.

#include "Processor/Floor/FloorModel.h"
#include "Processor/Module/ModuleCatalogue.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>
#include <vector>

#if JUCE_LINUX
#include <malloc.h>
#include <unistd.h>
#endif

namespace
{
    // Resident memory of this process in bytes; -1 where it cannot be read.
    std::int64_t residentBytes()
    {
#if JUCE_LINUX
        std::FILE* f = std::fopen ("/proc/self/statm", "r");
        if (f == nullptr)
            return -1;
        long pages = 0, resident = 0;
        const bool read = std::fscanf (f, "%ld %ld", &pages, &resident) == 2;
        std::fclose (f);
        return read ? (std::int64_t) resident * (std::int64_t) sysconf (_SC_PAGESIZE) : -1;
#else
        return -1;
#endif
    }

    // Bytes the heap has handed out and not had back; -1 where unknown.
    std::int64_t heapBytes()
    {
#if JUCE_LINUX && defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
        const auto info = mallinfo2();
        return (std::int64_t) (info.uordblks + info.hblkhd);
#else
        return -1;
#endif
    }

    constexpr float rate = 48000.0f;
    constexpr int blockSize = 128;

    // `count` modules of one kind on a floor of their own, prepared by the
    // floor, then a second of noise through them.
    std::unique_ptr<FloorModel> buildAndPlay (ModuleId id, int count, juce::Random& noise)
    {
        auto floor = std::make_unique<FloorModel>();
        floor->setSampleRate (rate);
        floor->setBlockSize (blockSize, true);
        floor->setTempo (120.0f);
        for (int n = 0; n < count; ++n)
            floor->addModule (0, id, nullptr);
        floor->setNumInputs (2);
        floor->arrangeChannels();
        floor->prepare();
        float left[blockSize], right[blockSize];
        for (int done = 0; done < (int) rate; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                left[i] = 0.25f * (noise.nextFloat() - 0.5f);
                right[i] = 0.25f * (noise.nextFloat() - 0.5f);
            }
            floor->process (left, right, blockSize);
        }
        return floor;
    }

    struct Spec
    {
        ModuleId id;
        int count;
    };

    bool parseSpec (const juce::String& text, Spec& spec)
    {
        const auto idText = text.upToFirstOccurrenceOf ("x", false, false);
        const auto countText = text.contains ("x") ? text.fromFirstOccurrenceOf ("x", false, false) : juce::String ("1");
        if (! idText.containsOnly ("0123456789") || idText.isEmpty() || ! countText.containsOnly ("0123456789")
            || countText.isEmpty())
            return false;
        spec = { idText.getIntValue(), countText.getIntValue() };
        return spec.count > 0 && spec.count <= 64 && ModuleCatalogue::isBuilt (spec.id);
    }

    double megabytes (std::int64_t bytes) { return (double) bytes / 1.0e6; }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // modules are action broadcasters and timers
    std::vector<Spec> specs;
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        Spec spec {};
        if (arg == "all")
        {
            for (const auto& row : ModuleCatalogue::entries())
                if (row.create != nullptr)
                    specs.push_back ({ row.id, 1 });
        }
        else if (parseSpec (arg, spec))
            specs.push_back (spec);
        else
        {
            std::fprintf (stderr, "%s: not <built module id>[x<count 1..64>] or all\n", argv[i]);
            return 2;
        }
    }
    if (specs.empty())
    {
        std::fprintf (stderr, "usage: fdek_module_memory <id>[x<count>] ... | all\n");
        return 2;
    }

    juce::Random noise (1);
    std::vector<std::unique_ptr<FloorModel>> alive;
    int modules = 0;
    const auto startResident = residentBytes();
    const auto startHeap = heapBytes();
    std::printf ("  id %-32s %-3s %10s %10s %10s\n", "module", "", "resident", "heap", "heap each");
    for (const auto& spec : specs)
    {
        const auto resident = residentBytes();
        const auto heap = heapBytes();
        alive.push_back (buildAndPlay (spec.id, spec.count, noise));
        modules += spec.count;
        const auto heapGrown = heapBytes() - heap;
        const auto* row = ModuleCatalogue::findById (spec.id);
        std::printf ("%4d %-32s x%-2d %7.2f MB %7.2f MB %7.2f MB\n", spec.id, row->displayName, spec.count,
                     megabytes (residentBytes() - resident), megabytes (heapGrown), megabytes (heapGrown) / spec.count);
    }
    const auto resident = residentBytes() - startResident;
    const auto heap = heapBytes() - startHeap;
    std::printf ("total for %d modules: resident %.2f MB (%.2f MiB), heap %.2f MB (%.2f MiB)\n", modules,
                 megabytes (resident), (double) resident / 1048576.0, megabytes (heap), (double) heap / 1048576.0);
    return 0;
}
