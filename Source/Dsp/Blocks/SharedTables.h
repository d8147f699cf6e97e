#pragma once

// Read-only data read from library files, shared by every user in the
// process. Device tables and cabinet images run to megabytes per module (a
// Glaivor Amp C reads 5.6 MiB of tables) and never change once read, so the
// instances that read the same files hold one copy between them.
//
// A table is keyed by what it was read as (its kind) and by its files, each
// with its path, size and modification time: a file replaced on disk (a new
// size or time) is read anew, while those holding the old table keep it.
// Only tables that loaded are kept: a missing or damaged file is refused at
// every fetch, exactly as without the cache. A table read while one of its
// files changed, or from a file written in the last two seconds (within a
// tick of the file system's clock a rewrite could keep the same time), is
// handed to its user but not kept.
//
// Ownership is shared: the users hold shared pointers, the cache only weak
// ones, so the table is freed with its last user, on that user's thread.
// Every user fetches and drops its tables out of the audio path (engines
// read them when they are built and free them when they are destroyed, both
// on the message thread; the floor deletes removed modules from its trash
// there), and lends only plain pointers to the readers the audio thread
// runs. The cache takes a mutex, held while a table loads, so two instances
// built at once on different threads read each file once; it never touches
// the audio thread.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace SharedTables
{
    // The tables alive in the process and the bytes they hold.
    struct Usage
    {
        int tables = 0;
        std::int64_t bytes = 0;

        bool operator== (const Usage& other) const noexcept { return tables == other.tables && bytes == other.bytes; }
    };
    Usage usage() noexcept;

    // The files of the tables kept for sharing and still alive, for tests
    // and diagnostics.
    std::vector<juce::File> files();

    namespace detail
    {
        struct Made
        {
            const void* table = nullptr;
            void (*destroy) (const void*) = nullptr;
            std::size_t bytes = 0;
        };

        std::shared_ptr<const void> fetch (const char* kind, const juce::File* files, int numFiles,
                                           const std::function<Made()>& load);
    }

    // The table of `kind` read from `files`: the one already held by another
    // user when its files are unchanged, else load()'s (a std::unique_ptr<T>,
    // null when the files are missing or refused; T::bytes() tells what it
    // holds). Null when load() refuses. Never on the audio thread.
    template <class T, class Load>
    std::shared_ptr<const T> fetch (const char* kind, std::initializer_list<juce::File> files, Load&& load)
    {
        auto erased = detail::fetch (kind, files.begin(), (int) files.size(), [&load]() -> detail::Made {
            std::unique_ptr<T> made = load();
            if (made == nullptr)
                return {};
            const std::size_t bytes = made->bytes();
            return { made.release(), [] (const void* p) { delete static_cast<const T*> (p); }, bytes };
        });
        return std::static_pointer_cast<const T> (erased);
    }
}
