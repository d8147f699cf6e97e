#pragma once

// The device tables of the data library this build generated, copied into a
// test program's sandboxed library folder, so that the tube-table amps
// sound in the catalogue-wide suites. Copies, not links: a test may remove
// or damage a sandboxed file without touching the generated library.

#include <juce_core/juce_core.h>

#include <vector>

namespace LibraryTables
{
    // The table families of the amps built so far.
    inline const juce::StringArray builtFamilies { "BRD", "PST", "GLV", "TWK", "DDR", "Tressa" };

    // Copies every file of `source` whose name starts with one of the
    // families into the sandbox's LookUpTables folder. False when the
    // source holds none (the data library was not generated).
    bool install (const juce::File& source, const juce::StringArray& families = builtFamilies);

    // The sandboxed copy of one table file.
    juce::File sandboxed (const juce::String& fileName);

    // Every other table of the folder install last copied from (the drive
    // pedals' diode, transistor and valve tables) in place of the sandbox's
    // files, for as long as the object lives; the files it replaced come
    // back after. The catalogue suites play the pedals on synthetic curves
    // (DriveTables.h); a rule about what a player hears plays them on the
    // generated ones. Construct before the modules: their constructors read
    // the tables.
    class GeneratedDriveTables
    {
    public:
        GeneratedDriveTables();
        ~GeneratedDriveTables();
        GeneratedDriveTables (const GeneratedDriveTables&) = delete;
        GeneratedDriveTables& operator= (const GeneratedDriveTables&) = delete;

        // How many files it put in place (0 when nothing was installed).
        int count() const noexcept { return (int) placed.size(); }

    private:
        std::vector<juce::File> placed, asides; // an aside is empty where nothing was replaced
    };

    // A file taken out of the sandbox for as long as the object lives.
    class Removed
    {
    public:
        explicit Removed (const juce::String& fileName);
        ~Removed();

    private:
        juce::File file, aside;
    };

    // A file replaced by a damaged copy for as long as the object lives: the
    // float at byte `offset` set to `value`.
    class Damaged
    {
    public:
        Damaged (const juce::String& fileName, std::int64_t offset, float value);
        ~Damaged();

    private:
        juce::File file, aside;
    };

    // A one-dimensional table ("...Output.dat") whose every value is
    // multiplied by `factor`, for as long as the object lives: a stronger
    // or weaker device on the same grid.
    class Scaled
    {
    public:
        Scaled (const juce::String& fileName, float factor);
        ~Scaled();

    private:
        juce::File file, aside;
    };
}

// Registers a gtest environment that installs the tables before the first test.
#define FDEK_INSTALL_LIBRARY_TABLES(folder)                                                                        \
    namespace                                                                                                      \
    {                                                                                                              \
        struct LibraryTablesEnvironment : ::testing::Environment                                                   \
        {                                                                                                          \
            void SetUp() override { ASSERT_TRUE (LibraryTables::install (juce::File (folder))) << folder; }        \
        };                                                                                                         \
        const auto* libraryTablesEnvironment = ::testing::AddGlobalTestEnvironment (new LibraryTablesEnvironment); \
    }
