// Every module kind that reads library files (one that warns over an empty
// data root) shares them with the other instances in the process: a second
// instance costs no table memory, and the tables are freed with the last
// instance. Sharing changes nothing of the missing-data behaviour: while an
// instance holds a file's table, a new instance built without that file,
// or with a damaged copy of it, still warns, and one built over a file
// replaced on disk reads it anew.

#include "Dsp/Blocks/SharedTables.h"
#include "Platform/PlatformPaths.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "support/CatalogueModules.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using CatalogueModules::makePrepared;

    std::unique_ptr<ModuleModel> makeModule (ModuleId id) { return makePrepared (id, 48000.0f, 128, 2); }

    // Over an empty common data folder: whether the kind misses its data.
    bool readsLibrary (ModuleId id)
    {
        const char* variable = "FERROCANTO_COMMON_DATA_DIR";
        const juce::String saved (std::getenv (variable));
        const juce::TemporaryFile empty;
        empty.getFile().createDirectory();
        setenv (variable, empty.getFile().getFullPathName().toRawUTF8(), 1);
        const bool warns = ! makeModule (id)->areTablesLoaded();
        setenv (variable, saved.toRawUTF8(), 1);
        return warns;
    }

    // A library file taken away, or replaced by a damaged or a fresh copy
    // of itself, for as long as the object lives.
    class Changed
    {
    public:
        enum How
        {
            removed,
            damaged,
            rewritten // the same bytes in a new file, dated anew
        };

        Changed (const juce::File& f, How how) : file (f), aside (f.getSiblingFile (f.getFileName() + ".aside"))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            EXPECT_TRUE (file.moveFileTo (aside));
            if (how == removed)
                return;
            if (how == damaged)
                damage (bytes);
            file.replaceWithData (bytes.getData(), bytes.getSize());
            file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
        }
        ~Changed() { aside.moveFileTo (file); }

    private:
        // A header's stored name no longer the file's ("....meta"), or the
        // first value past the header not a number.
        void damage (juce::MemoryBlock& bytes) const
        {
            if (file.hasFileExtension ("meta"))
            {
                bytes[0] = (char) (bytes[0] ^ 0x20);
                return;
            }
            const bool cabinet = file.isAChildOf (Platform::cabinetFolder());
            const bool curve = file.getFileName().endsWith ("Output.dat");
            const size_t at = cabinet ? 152 : curve ? 164
                                                    : 0;
            const float nan = std::nanf ("");
            ASSERT_GE (bytes.getSize(), at + 4);
            std::memcpy (static_cast<char*> (bytes.getData()) + at, &nan, 4);
        }

        juce::File file, aside;
    };

    class SharedTablesModules : public ::testing::TestWithParam<ModuleId>
    {
    protected:
        // The sandbox's files dated an hour back, as an installed library's
        // are: the tables of files written just now are not shared.
        static void SetUpTestSuite()
        {
            for (const auto& folder : { Platform::lookUpTableFolder(), Platform::cabinetFolder() })
                for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
                    f.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        }
    };

    TEST_P (SharedTablesModules, InstancesShareTheirTablesAndStillWarnWithoutThem)
    {
        const ModuleId id = GetParam();
        const auto before = SharedTables::usage();
        auto first = makeModule (id);
        ASSERT_TRUE (first->areTablesLoaded());
        const auto one = SharedTables::usage();
        const auto files = SharedTables::files();
        if (! readsLibrary (id))
        {
            EXPECT_EQ (one, before) << "a kind that needs no library file holds no shared table";
            return;
        }
        ASSERT_GT (one.tables, before.tables);
        ASSERT_FALSE (files.empty());

        auto second = makeModule (id);
        EXPECT_TRUE (second->areTablesLoaded());
        EXPECT_EQ (SharedTables::usage(), one) << "the second instance costs no table memory";

        for (const auto& file : files)
        {
            SCOPED_TRACE (file.getFullPathName());
            for (const auto how : { Changed::removed, Changed::damaged })
            {
                const Changed changed (file, how);
                EXPECT_FALSE (makeModule (id)->areTablesLoaded())
                    << (how == Changed::removed ? "missing" : "damaged") << ": the new instance warns";
            }
            const Changed changed (file, Changed::rewritten);
            const auto third = makeModule (id);
            EXPECT_TRUE (third->areTablesLoaded());
            const auto held = SharedTables::files();
            EXPECT_EQ (std::count (held.begin(), held.end(), file), 2)
                << "the replaced file is read anew, the first instances keep the table they read";
        }
        EXPECT_TRUE (first->areTablesLoaded());

        first.reset();
        EXPECT_EQ (SharedTables::usage().tables, one.tables) << "held while an instance is left";
        second.reset();
        EXPECT_EQ (SharedTables::usage(), before) << "freed with the last instance";
    }

    INSTANTIATE_TEST_SUITE_P (Catalogue, SharedTablesModules, ::testing::ValuesIn (CatalogueModules::built()),
                              [] (const auto& info) { return CatalogueModules::testName (info.param); });
}
