// Main preset navigation: the order of the scan (sub-folders first, natural
// case-insensitive order), the 1-based index with wrap-around, loading a step
// with its undo entry, refused preset files, and the scan and the loader
// staying inside the main preset folder.

#include <gtest/gtest.h>
#include "Platform/PlatformPaths.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"

#include <memory>
#include <unistd.h>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    // The cast has no check: it relies on createPluginFilter() returning this plugin's processor.
    // The unique_ptr owns it, so each processor in a test is destroyed on leaving its scope.
    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // Each test starts with an empty main preset folder. The fixture deletes that folder and its
    // sibling "Elsewhere" with all their contents, before and after a test.
    class PresetNavigation : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = Platform::mainPresetFolder();
            folder.deleteRecursively();
            ASSERT_TRUE (folder.createDirectory());
            outside = Platform::presetRootFolder().getChildFile ("Elsewhere");
            outside.deleteRecursively();
            ASSERT_TRUE (outside.createDirectory());
        }

        void TearDown() override
        {
            folder.deleteRecursively();
            outside.deleteRecursively();
        }

        // A preset whose output volume tells which file it came from.
        juce::File writePreset (const juce::String& relativePath, float outputVolume, bool withAmp = false)
        {
            // A fresh processor for each file keeps the volume or amp of one preset out of the
            // next.
            auto source = makeProcessor();
            source->setParameterValue (3, outputVolume);
            if (withAmp)
                source->floorModel->addModule (0, 100, source->floorController.get());
            auto file = folder.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a
            // function that returns a value.
            EXPECT_TRUE (source->createPatchXml (true)->writeTo (file));
            return file;
        }

        juce::File touch (const juce::String& relativePath)
        {
            return writePreset (relativePath, 0.5f);
        }

        // Paths come back relative to the main preset folder with the platform's separator, "/"
        // here, whereas getSelectedPresetPath() reports backslashes.
        static juce::StringArray relativeList (const Processor& p)
        {
            juce::StringArray list;
            for (const auto& path : p.getPresetFiles())
                list.add (juce::File (path).getRelativePathFrom (p.getMainPresetFolder()));
            return list;
        }

        juce::File folder, outside;
    };

    TEST_F (PresetNavigation, SubFoldersComeFirstAndEveryLevelIsInNaturalOrder)
    {
        for (const char* name : { "b.hfdkp", "a.hfdkp", "Z/z1.hfdkp", "A 10/x.hfdkp", "A 9/y.hfdkp", "A 9/Deep/d.hfdkp",
                                  ".hidden/h.hfdkp" })
            touch (name);
        // Neither of these may show up in the list: the text file has the wrong extension, and the
        // empty folder adds only to the scan counter.
        folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
        folder.getChildFile ("Empty").createDirectory();

        auto p = makeProcessor();
        // ".hidden" sorts before the letters, "A 9" before "A 10" because 9 is less than 10, and
        // inside "A 9" the sub-folder Deep comes before the file y.
        const juce::StringArray expected { ".hidden/h.hfdkp", "A 9/Deep/d.hfdkp", "A 9/y.hfdkp", "A 10/x.hfdkp",
                                           "Z/z1.hfdkp", "a.hfdkp", "b.hfdkp" };
        EXPECT_EQ (relativeList (*p), expected);
        EXPECT_EQ (p->getPresetNames()[1], "d");
        // Seven files give 8, one more than the number of files, in keeping with indices that
        // start at 1 and leave 0 for a selection that is not in the list.
        EXPECT_EQ (p->getPresetCount(), 8);
        EXPECT_EQ (p->getScanCounter(), 7); // the main folder, .hidden, A 9, Deep, A 10, Empty, Z
        EXPECT_EQ (p->getCurrentPresetIndex(), 0) << "Init.hfdkp is not there";

        // One folder: digits by value, letters without case, other characters first.
        folder.deleteRecursively();
        for (const char* name : { "Preset 10.hfdkp", "Preset 2.hfdkp", "ABD.hfdkp", "abc.hfdkp", "ab.hfdkp", "a-b.hfdkp" })
            touch (name);
        EXPECT_FALSE (p->rescanPresets());
        // "-" puts "a-b" before "ab", and c before d puts "abc" before "ABD"; a comparison by
        // character code would put the capitals of "ABD" ahead of both.
        EXPECT_EQ (p->getPresetNames(), (juce::StringArray { "a-b", "ab", "abc", "ABD", "Preset 2", "Preset 10" }));
    }

    TEST_F (PresetNavigation, SelectionByPathAndStepsWrapAround)
    {
        for (const char* name : { "Sub/Lead.hfdkp", "Clean.hfdkp", "Crunch.hfdkp" })
            touch (name);
        auto p = makeProcessor();

        // The path goes in with "/" and is reported with a backslash. The list is Sub/Lead, Clean,
        // Crunch, so the sub-folder's file has index 1.
        p->selectPreset ("Sub/Lead.hfdkp");
        EXPECT_EQ (p->getSelectedPresetPath(), "Sub\\Lead.hfdkp");
        EXPECT_EQ (p->getCurrentPresetIndex(), 1);

        p->selectPreviousPreset(); // before the first: the last
        EXPECT_EQ (p->getCurrentPresetIndex(), 3);
        EXPECT_EQ (p->getSelectedPresetPath(), "Crunch.hfdkp");
        p->selectNextPreset(); // after the last: the first
        EXPECT_EQ (p->getCurrentPresetIndex(), 1);
        EXPECT_EQ (p->getSelectedPresetPath(), "Sub\\Lead.hfdkp");
        p->selectNextPreset();
        EXPECT_EQ (p->getSelectedPresetPath(), "Clean.hfdkp");

        // Valid indices are 1 to 3 here. 0 and 4 are the nearest values outside, and each refused
        // call leaves the selection on Clean, index 2.
        for (int index : { 0, 4, -1 })
        {
            p->selectPresetByIndex (index);
            EXPECT_EQ (p->getCurrentPresetIndex(), 2) << index;
        }

        // A selection that is not found keeps the index.
        p->selectPreset ("Missing.hfdkp");
        EXPECT_EQ (p->getCurrentPresetIndex(), 2);

        // A single preset: both directions select it again.
        folder.deleteRecursively();
        touch ("Only.hfdkp");
        // The folder changed without a call to rescanPresets(). The index was 2, so the 1 expected
        // below shows that the new content has been read by then.
        p->selectPreset ("Only.hfdkp");
        for (int direction : { 1, 2 })
        {
            p->changePreset (direction);
            EXPECT_EQ (p->getCurrentPresetIndex(), 1);
            EXPECT_EQ (p->currentPresetPath, "Only.hfdkp");
        }

        // An empty folder: steps change nothing, the entry repeats the path.
        folder.deleteRecursively();
        p->selectPreset ("Only.hfdkp");
        p->changePreset (2);
        EXPECT_EQ (p->currentPresetPath, "Only.hfdkp");
    }

    TEST_F (PresetNavigation, ChangePresetLoadsTheFileAndRecordsBothPatches)
    {
        writePreset ("A.hfdkp", 0.25f, true);
        writePreset ("B.hfdkp", 0.75f);
        auto p = makeProcessor();
        // selectPreset() moves only the selection. currentPresetPath is still "Init.hfdkp", which
        // is why the old side of the entry names Init and not B.
        p->selectPreset ("B.hfdkp");
        // Cleared so that the true expected below can only come from changePreset().
        p->parametersChanged.store (false);

        p->changePreset (2); // after B: A, with an amp
        EXPECT_EQ (p->currentPresetPath, "A.hfdkp");
        EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.25f);
        EXPECT_EQ (p->floorModel->getNumModules(), 1);
        EXPECT_TRUE (p->parametersChanged.load());
        EXPECT_TRUE (p->historyChanged.load());
        // The load must not leave the processor suspended, or JUCE's plugin wrappers would stop
        // calling it for audio.
        EXPECT_FALSE (p->isSuspended());

        ASSERT_EQ (p->getHistory().getNumEntries(), 1);
        const auto* entry = p->getHistory().getEntry (0);
        EXPECT_EQ (entry->getTagName(), "MainPresetChanged");
        // The entry holds a patch for each side under its own wrapper element, so both states can
        // be read from the history itself.
        const auto* before = entry->getChildByName ("OldMainPreset")->getChildByName ("halvexPatch");
        const auto* after = entry->getChildByName ("NewMainPreset")->getChildByName ("halvexPatch");
        ASSERT_NE (before, nullptr);
        ASSERT_NE (after, nullptr);
        // The attribute is read by position, so the order in which the patch writes its attributes
        // matters here.
        EXPECT_EQ (before->getAttributeName (1), "presetPath");
        EXPECT_EQ (before->getAttributeValue (1), "Init.hfdkp");
        EXPECT_EQ (after->getAttributeValue (1), "A.hfdkp");
        EXPECT_EQ (before->getChildByName ("Properties")->getChildByName ("StaticParameterProperties"), nullptr);
        EXPECT_TRUE (after->toString().contains ("Lattora Amp I"));
        EXPECT_FALSE (before->toString().contains ("Lattora Amp I"));

        // Direction 0 reloads the selection: the edit is undone by the file.
        p->setParameterValue (3, 0.9f);
        p->changePreset (0);
        EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.25f);
        EXPECT_EQ (p->floorModel->getNumModules(), 1) << "the floor is replaced, not added to";
        EXPECT_EQ (p->getHistory().getNumEntries(), 2);

        // From A, the first of two, the other direction wraps to B. B has no module, so the amp
        // from A must be gone.
        p->changePreset (1);
        EXPECT_EQ (p->currentPresetPath, "B.hfdkp");
        EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.75f);
        EXPECT_EQ (p->floorModel->getNumModules(), 0);
    }

    TEST_F (PresetNavigation, RefusedOrUnreadablePresetFilesLeaveTheFloor)
    {
        // The amp and the volume of 0.1 would show at once if the file were accepted. The
        // replacement depends on the exact text presetVersion="1.1"; if the written version
        // changes, this line must follow.
        auto newer = writePreset ("1 Newer.hfdkp", 0.1f, true);
        newer.replaceWithText (newer.loadFileAsString().replace ("presetVersion=\"1.1\"", "presetVersion=\"1.2\""));
        folder.getChildFile ("2 Broken.hfdkp").replaceWithText ("<halvexPatch><Properties>");
        folder.getChildFile ("3 Foreign.hfdkp").replaceWithText (writePreset ("x.hfdkp", 0.1f, true).loadFileAsString().replace (Processor::deviceProductId, "com.example.other"));
        // x.hfdkp served only as the source text for the foreign file. Left in place, it would be
        // a fourth preset and upset the three steps below.
        folder.getChildFile ("x.hfdkp").deleteFile();

        auto p = makeProcessor();
        auto* module = p->floorModel->addModule (0, 102, p->floorController.get());
        p->setParameterValue (3, 0.6f);
        // Starting on the last file makes the first step wrap to "1 Newer", so the loop meets the
        // files in the order of expectedPaths.
        p->selectPreset ("3 Foreign.hfdkp");

        const char* expectedPaths[] = { "1 Newer.hfdkp", "2 Broken.hfdkp", "3 Foreign.hfdkp" };
        for (int step = 0; step < 3; ++step)
        {
            p->changePreset (2);
            SCOPED_TRACE (expectedPaths[step]);
            EXPECT_EQ (p->currentPresetPath, expectedPaths[step]);
            EXPECT_EQ (p->floorModel->getNumModules(), 1);
            // Comparing the pointer shows that the module is the same object, not an equal one
            // built again.
            EXPECT_EQ (p->floorModel->getModule (0), module);
            EXPECT_FLOAT_EQ (p->getParameterValue (3), 0.6f);
            EXPECT_EQ (p->getHistory().getNumEntries(), step + 1) << "the entry records the change of path";
        }
        // The newer file was the first step, so the flag and the version must outlast the two
        // later refusals for other reasons.
        EXPECT_TRUE (p->presetTooNew.load());
        EXPECT_EQ (p->refusedPresetVersion, "1.2");
    }

    TEST_F (PresetNavigation, TheScanAndTheLoaderStayInsideThePresetFolder)
    {
        touch ("A 9/y.hfdkp");
        touch ("b.hfdkp");
        auto foreign = outside.getChildFile ("Outside.hfdkp");
        {
            auto source = makeProcessor();
            // 0.125 differs from the 0.5 of an untouched processor, so opening this file by
            // mistake would show in the volume.
            source->setParameterValue (3, 0.125f);
            ASSERT_TRUE (source->createPatchXml (true)->writeTo (foreign));
        }
        auto link = [] (const juce::File& target, const juce::File& at) {
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
        };
        link (folder, folder.getChildFile ("A 9").getChildFile ("Loop"));  // back to the top
        link (folder.getChildFile ("A 9"), folder.getChildFile ("Alias")); // a second way into A 9
        link (outside, folder.getChildFile ("Away"));                      // out of the folder
        link (foreign, folder.getChildFile ("c.hfdkp"));                   // a file out of the folder

        auto p = makeProcessor();
        // Following the links would add entries such as "A 9/Loop/b.hfdkp", "Alias/y.hfdkp" and
        // "Away/Outside.hfdkp", or never end because of the loop.
        EXPECT_EQ (relativeList (*p), (juce::StringArray { "A 9/y.hfdkp", "b.hfdkp" }));

        // A preset path that leads out of the folder is kept as text but never opened.
        for (const auto& path : { juce::String ("..\\Elsewhere\\Outside.hfdkp"), foreign.getFullPathName(),
                                  juce::String ("Away/Outside.hfdkp"), juce::String ("c.hfdkp") })
        {
            SCOPED_TRACE (path);
            // An empty juce::File is the answer for a refused path, whether it leaves by "..", by
            // an absolute path, through a linked folder or through a linked file.
            EXPECT_EQ (p->getPresetFileInsideFolder (path), juce::File());

            auto q = makeProcessor();
            auto state = q->createPatchXml (false);
            state->setAttribute ("presetPath", path);
            juce::MemoryBlock blob;
            // The path enters as it would from a host's saved session: packed in JUCE's binary
            // form and handed to setStateInformation().
            juce::AudioProcessor::copyXmlToBinary (*state, blob);
            q->setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (q->currentPresetPath, path);
            q->changePreset (0);
            EXPECT_FLOAT_EQ (q->getParameterValue (3), 0.5f);
        }
        EXPECT_EQ (p->getPresetFileInsideFolder ("A 9/y.hfdkp"), folder.getChildFile ("A 9/y.hfdkp"));
        // A file that does not exist yet still resolves, with the backslash taken as a folder
        // separator; only the location decides.
        EXPECT_EQ (p->getPresetFileInsideFolder ("New\\Not yet.hfdkp"), folder.getChildFile ("New/Not yet.hfdkp"));
    }
}
