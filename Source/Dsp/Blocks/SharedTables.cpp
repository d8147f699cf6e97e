#include "Dsp/Blocks/SharedTables.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace SharedTables
{
    namespace
    {
        // What identifies the content of a file without reading it: its
        // path, size and modification time, and its file number and change
        // time too, so that a file written anew and moved over the old one (a
        // new file number) is never taken for it, even within one tick of the
        // file system's clock. (A file moved away and back is read anew: its
        // change time moved.)
        struct Stamp
        {
            std::string path;
            std::int64_t size = 0;
            std::int64_t modified = 0;
            std::int64_t changed = 0;
            std::uint64_t device = 0, fileNumber = 0;

            bool operator== (const Stamp& other) const noexcept
            {
                return size == other.size && modified == other.modified && changed == other.changed
                       && device == other.device && fileNumber == other.fileNumber && path == other.path;
            }
        };

        // File systems keep times in ticks (a few milliseconds, up to two
        // seconds on some), so a file written twice within one tick at the same
        // size could look unchanged. A table is kept only when every file of it
        // was last written longer ago than that.
        constexpr std::int64_t settleNanoseconds = 2'000'000'000;

        // False when the file is not an existing regular file (after links).
        // `now` is the current time on the clock of the modification times.
        // (POSIX, as the platform layer's file reads.)
        bool stampOf (const juce::File& file, Stamp& stamp, std::int64_t& now)
        {
            stamp.path = file.getFullPathName().toStdString();
            struct stat info
            { };
            if (::stat (stamp.path.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
                return false;
            stamp.size = (std::int64_t) info.st_size;
            stamp.modified = (std::int64_t) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
            stamp.changed = (std::int64_t) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
            stamp.device = (std::uint64_t) info.st_dev;
            stamp.fileNumber = (std::uint64_t) info.st_ino;
            now = (std::int64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
            return true;
        }

        struct Stamps
        {
            std::vector<Stamp> files;
            bool settled = true; // every file written longer ago than a tick
        };

        // Every file stamped; false when one is not there to stamp.
        bool stampAll (const juce::File* files, int numFiles, Stamps& stamps)
        {
            stamps.files.resize ((std::size_t) numFiles);
            stamps.settled = true;
            for (int i = 0; i < numFiles; ++i)
            {
                auto& stamp = stamps.files[(std::size_t) i];
                std::int64_t now = 0;
                if (! stampOf (files[i], stamp, now))
                    return false;
                stamps.settled = stamps.settled && now - stamp.modified >= settleNanoseconds;
            }
            return true;
        }

        struct Entry
        {
            std::string kind;
            std::vector<Stamp> files;
            std::weak_ptr<const void> table;
        };

        struct Cache
        {
            std::mutex lock;
            std::vector<Entry> entries; // weak: a table lives as long as its users
        };

        Cache& cache()
        {
            static Cache c;
            return c;
        }

        // Counted by the tables themselves, so a table freed after the cache
        // (at the end of the process) still counts itself out.
        std::atomic<int> liveTables { 0 };
        std::atomic<std::int64_t> liveBytes { 0 };

        struct Release
        {
            void (*destroy) (const void*);
            std::size_t bytes;

            void operator() (const void* table) const noexcept
            {
                destroy (table);
                liveBytes.fetch_sub ((std::int64_t) bytes, std::memory_order_relaxed);
                liveTables.fetch_sub (1, std::memory_order_relaxed);
            }
        };
    }

    Usage usage() noexcept
    {
        return { liveTables.load (std::memory_order_relaxed), liveBytes.load (std::memory_order_relaxed) };
    }

    std::vector<juce::File> files()
    {
        auto& c = cache();
        const std::lock_guard<std::mutex> lock (c.lock);
        std::vector<juce::File> held;
        for (const auto& e : c.entries)
            if (! e.table.expired())
                for (const auto& f : e.files)
                    held.emplace_back (juce::String::fromUTF8 (f.path.c_str()));
        return held;
    }

    std::shared_ptr<const void> detail::fetch (const char* kind, const juce::File* files, int numFiles,
                                               const std::function<Made()>& load)
    {
        Stamps stamps;
        // A file that cannot be stamped is not there: the load refuses it, as
        // it would without the cache.
        const bool stamped = stampAll (files, numFiles, stamps);

        auto& c = cache();
        const std::lock_guard<std::mutex> lock (c.lock);
        c.entries.erase (std::remove_if (c.entries.begin(), c.entries.end(),
                                         [] (const Entry& e) { return e.table.expired(); }),
                         c.entries.end());
        if (stamped)
            for (const auto& e : c.entries)
                if (e.kind == kind && e.files == stamps.files)
                    if (auto table = e.table.lock())
                        return table;

        const Made made = load();
        if (made.table == nullptr)
            return nullptr;
        liveTables.fetch_add (1, std::memory_order_relaxed);
        liveBytes.fetch_add ((std::int64_t) made.bytes, std::memory_order_relaxed);
        std::shared_ptr<const void> table (made.table, Release { made.destroy, made.bytes });

        // Kept only when the files read are the files stamped before, and
        // settled.
        Stamps after;
        if (stamped && stamps.settled && stampAll (files, numFiles, after) && after.files == stamps.files)
            c.entries.push_back ({ kind, std::move (stamps.files), table });
        return table;
    }
}
