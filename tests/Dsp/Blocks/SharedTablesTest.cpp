// The tables read from library files are shared by every user in the
// process: one copy for every user of the same files, freed with the last
// of them; a missing or damaged file is refused even while a good copy of it
// is held, and a file replaced on disk is read anew. One row per table kind
// (the files written under ids no library table uses), then the cache on its
// own: a file written just now, and users on several threads at once.

#include "Dsp/Blocks/DeviceTableSet.h"
#include "Dsp/Blocks/SharedTables.h"
#include "Dsp/Cabinet/CabinetData.h"
#include "Platform/PlatformPaths.h"
#include "support/DeviceTableWriter.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DeviceTableWriter;

    // Sets a file's modification time `hoursAgo` back, so that the cache
    // may keep what it reads (it keeps nothing written in the last two
    // seconds); distinct ages give distinct times.
    void age (const juce::File& file, int hoursAgo)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo)));
    }

    // What a table is written with: `scale` moves every value, `points` the
    // size of the grid or curve, `damaged` puts a NaN among the values.
    struct Content
    {
        // The defaults describe a good table, and the tests rely on them wherever they write {}.
        float scale = 1.0f;
        int points = 5;
        bool damaged = false;
    };

    std::vector<float> values (int n, const Content& c)
    {
        std::vector<float> v ((size_t) n);
        // The pattern runs from 0.25 to 1.0 in eighths and then repeats. These values are exact in
        // a float, and so are their doubles, so the tests can compare with EXPECT_EQ. The first
        // one is scale * 0.25, never zero.
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = c.scale * (0.25f + 0.125f * (float) (i % 7));
        // The NaN sits in the middle, at index 2 of 5, so a check of the first or last value alone
        // would miss it.
        if (c.damaged)
            v[(size_t) n / 2] = std::nanf ("");
        return v;
    }

    struct Kind
    {
        const char* what;
        DeviceTableKind kind;
        std::vector<std::string> suffixes; // the files of one table, appended to its id
        // The write function and firstValue belong together: firstValue must read an entry that
        // write fills from Content, or a change of scale would go unseen.
        std::function<void (const std::string& id, const Content&)> write;
        std::function<float (const DeviceTable&)> firstValue;
    };

    // Writes the two files of a grid table. Only the components depend on scale and damage, while
    // the number of points goes into both files, so the grid in the .meta file always agrees with
    // the data.
    void writeGrid (const std::string& id, const Content& c, bool pca4)
    {
        const int n = c.points;
        const int order = pca4 ? 4 : 2;
        // With 5 points this is 4 * 25 = 100 values for PCA4 and 2 * 25 = 50 otherwise.
        const auto components = values (order * n * n, c);
        const std::vector<float> weights ((size_t) order * 8, 0.5f), bias (8, 0.125f);
        if (pca4)
        {
            writeToLibrary (id + ".meta", pca4Meta (id + ".meta", -1.0f, 1.0f, n, -2.0f, 2.0f, n));
            writeToLibrary (id + ".dat", pca4Data (bias, weights, components));
            return;
        }
        writeToLibrary (id + ".meta", pcaMeta (id + ".meta", -1.0f, 1.0f, n, -2.0f, 2.0f, n));
        // The two-component format takes two sets of bias, weights and components; both are the
        // same here, so damage appears in each.
        writeToLibrary (id + ".dat", pcaData ({ bias, weights, components }, { bias, weights, components }));
    }

    const std::vector<Kind>& kinds()
    {
        // Being local to the function, the list is built on the first call, whenever the suite's
        // instantiation asks for it, and the references returned stay valid until the program
        // ends.
        static const std::vector<Kind> table {
            { "curve", DeviceTableKind::curve, { "Output.dat" }, [] (const std::string& id, const Content& c) { writeToLibrary (id + "Output.dat", outputTable (id + "Output.dat", -3.0f, 3.0f, values (c.points, c))); }, [] (const DeviceTable& t) { return t.values[0]; } },
            // A curve named by its whole file name; the id here is that name.
            { "curve named whole", DeviceTableKind::curveFile, { "" }, [] (const std::string& name, const Content& c) { writeToLibrary (name, outputTable (name, -3.0f, 3.0f, values (c.points, c))); }, [] (const DeviceTable& t) { return t.values[0]; } },
            { "two-component surface", DeviceTableKind::surface, { ".meta", ".dat" }, [] (const std::string& id, const Content& c) { writeGrid (id, c, false); }, [] (const DeviceTable& t) { return t.components1[0]; } },
            { "PCA4 diode table", DeviceTableKind::pca4, { ".meta", ".dat" }, [] (const std::string& id, const Content& c) { writeGrid (id, c, true); }, [] (const DeviceTable& t) { return t.components1[0]; } },
        };
        return table;
    }

    bool holds (const juce::File& file)
    {
        // The list is taken once, so that the search and the end it is compared with belong to the
        // same container.
        const auto held = SharedTables::files();
        return std::find (held.begin(), held.end(), file) != held.end();
    }

    // Writes one row's table under an id of its own, and removes its files
    // at the end.
    class SharedDeviceTables : public ::testing::TestWithParam<size_t>
    {
    protected:
        const Kind& kind() const { return kinds()[GetParam()]; }

        // The row number keeps the rows' files apart. A curve named whole gets its extension here,
        // because its suffix adds nothing: row 0 uses ZZSHARE0Output.dat, row 1 ZZSHARE1.crv.
        void SetUp() override { id = "ZZSHARE" + std::to_string (GetParam()) + (kind().kind == DeviceTableKind::curveFile ? ".crv" : ""); }
        // Runs after a failed ASSERT as well, so no files are left behind for later tests.
        void TearDown() override
        {
            for (const auto& f : files())
                f.deleteFile();
        }

        // The order follows the suffixes, so files()[f] is the file of suffixes[f]; the test of
        // missing files depends on this.
        std::vector<juce::File> files() const
        {
            std::vector<juce::File> all;
            for (const auto& suffix : kind().suffixes)
                all.push_back (DeviceTables::tableFile (id + suffix));
            return all;
        }

        // Writes the table and ages its files `hoursAgo` back.
        void write (const Content& c, int hoursAgo)
        {
            // Ageing has to follow the write, which would otherwise reset the time to now, and a
            // file that new is not kept by the cache.
            kind().write (id, c);
            for (const auto& f : files())
                age (f, hoursAgo);
        }

        std::shared_ptr<const DeviceTable> fetch() const { return DeviceTableSet::fetch ({ id.c_str(), kind().kind }); }

        std::string id;
    };

    TEST_P (SharedDeviceTables, UsersShareOneCopyFreedWithTheLastOfThem)
    {
        write ({}, 1);
        // Usage covers the whole process, so the tests compare with a reading taken at the start
        // and don't assume zero.
        const auto before = SharedTables::usage();
        auto first = fetch();
        ASSERT_NE (first, nullptr);
        const SharedTables::Usage one { before.tables + 1, before.bytes + (std::int64_t) first->bytes() };
        EXPECT_EQ (SharedTables::usage(), one);
        // Five floats are the least a table can hold here, the values of the smallest curve.
        EXPECT_GE (first->bytes(), (size_t) 5 * sizeof (float));

        auto second = fetch();
        EXPECT_EQ (second, first) << "the second user reads the first one's copy";
        EXPECT_EQ (SharedTables::usage(), one) << "and costs no table memory";
        for (const auto& f : files())
            EXPECT_TRUE (holds (f)) << f.getFullPathName();

        const float value = kind().firstValue (*first);
        // Dropping the first user rather than the second shows that the copy doesn't depend on
        // whoever loaded it.
        first.reset();
        EXPECT_EQ (SharedTables::usage(), one) << "held while a user is left";
        EXPECT_EQ (kind().firstValue (*second), value);
        second.reset();
        EXPECT_EQ (SharedTables::usage(), before) << "freed with the last user";
        for (const auto& f : files())
            EXPECT_FALSE (holds (f)) << f.getFullPathName();
    }

    TEST_P (SharedDeviceTables, ADamagedFileIsRefusedEvenWhileAGoodCopyIsHeld)
    {
        // The ages go 3, 2, 1 hours, so each rewrite carries a new time and can't be mistaken for
        // the version before it.
        write ({ 1.0f, 5, true }, 3);
        EXPECT_EQ (fetch(), nullptr);
        EXPECT_EQ (fetch(), nullptr) << "not kept as good";

        write ({}, 2);
        const auto good = fetch();
        ASSERT_NE (good, nullptr) << "the repaired file loads";
        const float value = kind().firstValue (*good);

        const auto before = SharedTables::usage();
        // The number of points is unchanged, so the damaged table is as large as the good one and
        // differs in its time and its contents.
        write ({ 1.0f, 5, true }, 1);
        EXPECT_EQ (fetch(), nullptr) << "the good copy held does not stand for the damaged file";
        EXPECT_EQ (SharedTables::usage(), before);
        EXPECT_EQ (kind().firstValue (*good), value) << "the held copy is untouched";
    }

    TEST_P (SharedDeviceTables, AMissingFileIsRefusedEvenWhileACopyIsHeld)
    {
        for (size_t f = 0; f < kind().suffixes.size(); ++f)
        {
            SCOPED_TRACE (kind().suffixes[f]);
            // Each pass rewrites the complete table and then removes a different file, so losing
            // either half of a two-file table is tested. The held copy lasts for one pass only.
            write ({}, 1 + (int) f);
            const auto held = fetch();
            ASSERT_NE (held, nullptr);
            files()[f].deleteFile();
            EXPECT_EQ (fetch(), nullptr);
        }
    }

    TEST_P (SharedDeviceTables, AFileReplacedOnDiskIsReadAnew)
    {
        struct Replacement
        {
            const char* what;
            Content content;
        };
        int hoursAgo = 10;
        write ({}, hoursAgo);
        auto held = fetch();
        ASSERT_NE (held, nullptr);
        const float value = kind().firstValue (*held);
        // The second row has the very values of the held copy, so only the file's time can tell
        // them apart. The third changes the number of points, which leaves the first value as it
        // was.
        for (const auto& r : { Replacement { "new values, same size", { 2.0f, 5, false } },
                               Replacement { "same values, a new time", { 1.0f, 5, false } },
                               Replacement { "a new size", { 1.0f, 6, false } } })
        {
            SCOPED_TRACE (r.what);
            write (r.content, --hoursAgo);
            // Read afresh in every pass: the last replacement has been released by now, so only
            // the held copy and whatever else the process uses are counted.
            const auto before = SharedTables::usage();
            const auto replaced = fetch();
            ASSERT_NE (replaced, nullptr);
            EXPECT_NE (replaced, held);
            EXPECT_EQ (SharedTables::usage().tables, before.tables + 1);
            // With a scale of 2 the first value goes from 0.25 to 0.5, exactly.
            EXPECT_EQ (kind().firstValue (*replaced), r.content.scale * value);
            EXPECT_EQ (fetch(), replaced) << "and shared from then on";
            EXPECT_EQ (kind().firstValue (*held), value) << "the old copy stays with those who hold it";
        }
    }

    INSTANTIATE_TEST_SUITE_P (EveryKind, SharedDeviceTables, ::testing::Range<size_t> (0, kinds().size()),
                              [] (const auto& info) {
                                  // GoogleTest accepts only letters, digits and underscores in
                                  // these names, so "two-component surface" becomes
                                  // two_component_surface.
                                  auto name = juce::String (kinds()[info.param].what).replace (" ", "_").replace ("-", "_");
                                  return name.toStdString();
                              });

    //==============================================================================
    // The cabinet images: two slots reading one microphone share its image.
    TEST (SharedCabinetImages, SlotsReadingOneFileShareItsImage)
    {
        const auto folder = Platform::cabinetFolder();
        const auto file = CabinetData::fileFor (folder, "ZZShared Cab", "Mic");
        std::vector<std::vector<float>> responses (12, std::vector<float> (8192, 0.0f));
        // One nonzero sample among 12 responses of 8192 marks the spot: getResponse (1, 1) has to
        // find response 7, and sample 3 within it.
        responses[7][3] = 0.5f;
        write (file, DataLibrary::cabinetFile ("shared", 1, responses));
        age (file, 1);

        const auto before = SharedTables::usage();
        {
            // The slots live in a block of their own, so both are gone before the final check of
            // the usage.
            CabinetData a, b;
            EXPECT_EQ (a.load (folder, "ZZShared Cab", "Mic"), CabinetData::Status::loaded);
            EXPECT_EQ (b.load (folder, "ZZShared Cab", "Mic"), CabinetData::Status::loaded);
            EXPECT_EQ (a.getImage(), b.getImage());
            EXPECT_EQ (SharedTables::usage().tables, before.tables + 1);
            EXPECT_EQ (SharedTables::usage().bytes, before.bytes + CabinetData::fileSize);
            EXPECT_EQ (b.getResponse (1, 1)[3], 0.5f);

            // A missing microphone reads silence, without touching the other's image.
            EXPECT_EQ (b.load (folder, "ZZShared Cab", "Other"), CabinetData::Status::missing);
            EXPECT_EQ (b.getImage(), nullptr);
            // A slot without an image can still be asked for a response and gives zeros, so
            // callers needn't test for null first.
            EXPECT_EQ (b.getResponse (1, 1)[3], 0.0f);
            EXPECT_EQ (a.getResponse (1, 1)[3], 0.5f);
        }
        EXPECT_EQ (SharedTables::usage(), before) << "freed with the last slot";
        // Removes the whole folder the file lies in, not just the file.
        file.getParentDirectory().deleteRecursively();
    }

    //==============================================================================
    // The cache on its own, with a loader that counts its reads.
    struct Counted
    {
        // Holds the number of the load that made the object, so results of different reads differ
        // in content as well as in address.
        int value = 0;
        std::size_t bytes() const noexcept { return 1000; }
    };

    class SharedTablesCache : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            file = DeviceTables::tableFile ("ZZCACHE.bin");
            // The text is never parsed, since the loader below ignores it. The file is brand new
            // at this point, so a test that wants its result kept must call age first.
            ASSERT_TRUE (file.replaceWithText ("x"));
        }
        void TearDown() override { file.deleteFile(); }

        std::shared_ptr<const Counted> fetch (bool refuse = false)
        {
            // The return type is spelled out because the two branches return different types,
            // nullptr and a unique_ptr.
            return SharedTables::fetch<Counted> ("counted", { file }, [this, refuse]() -> std::unique_ptr<Counted> {
                // Counts before deciding whether to refuse, so refused loads are included in the
                // total.
                ++loads;
                if (refuse)
                    return nullptr;
                return std::make_unique<Counted> (Counted { loads.load() });
            });
        }

        juce::File file;
        std::atomic<int> loads { 0 };
    };

    TEST_F (SharedTablesCache, AFileWrittenJustNowIsReadButNotKept)
    {
        // Both results stay alive, so the comparison is between two live objects, not an address
        // used twice.
        const auto a = fetch(), b = fetch();
        EXPECT_NE (a, b) << "a rewrite within the file system's tick could keep its time";
        EXPECT_EQ (loads, 2);
        age (file, 1);
        // The first two copies are still held, yet a third read takes place, because they were
        // never kept for sharing. The fourth call then reuses the third's result.
        const auto c = fetch(), d = fetch();
        EXPECT_EQ (c, d);
        EXPECT_EQ (loads, 3);
    }

    TEST_F (SharedTablesCache, ARefusedLoadIsNotKept)
    {
        // With the file old enough to be kept, the refusal is the only reason left for the second
        // call to read again.
        age (file, 1);
        EXPECT_EQ (fetch (true), nullptr);
        EXPECT_NE (fetch(), nullptr);
        EXPECT_EQ (loads, 2);
    }

    TEST_F (SharedTablesCache, UsersOnSeveralThreadsAtOnceShareOneRead)
    {
        age (file, 1);
        constexpr int numThreads = 8;
        // Each thread writes only its own element, so no lock is needed. The array also keeps
        // every result alive to the end; otherwise an early copy could be freed and a late thread
        // would read the file again.
        std::shared_ptr<const Counted> got[numThreads];
        // A starting gate: every thread counts itself in and then waits for zero, so the fetches
        // begin as close together as possible and not one after another.
        std::atomic<int> waiting { numThreads };
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back ([&, t] {
                waiting.fetch_sub (1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                got[t] = fetch();
            });
        // The results and the count may be checked only after every thread has been joined.
        for (auto& t : threads)
            t.join();
        EXPECT_EQ (loads, 1);
        for (const auto& g : got)
            EXPECT_EQ (g, got[0]);
    }
}
