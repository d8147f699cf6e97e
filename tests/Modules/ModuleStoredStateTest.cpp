// Stored states: for every module the catalogue builds, a main preset
// (tests/fixtures/state/presets/<id>-<name>.hfdkp) and a host state
// (tests/fixtures/state/host/<id>-<name>.fdekstate, the bytes
// getStateInformation gave) written by the build that first had the module:
// the module at the other setting of the golden renders (the container with
// an amp on each line, crossing over). They are never rewritten: every later
// build must load each one, sound as its stored fingerprint says (the
// golden renders' tolerance) and write it back byte for byte.
//
// A module without its files fails with the command that writes them:
//
//   FDEK_WRITE_STATE_FIXTURES=1 build/tests/fdek_tests_modules --gtest_filter='*StoredStates*'
//
// which writes only files that do not exist yet. A file whose module left
// the catalogue is still loaded and written back (as a placeholder).

#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleFxNotAvailableModel.h"
#include "Processor/Patch/XmlGuard.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/WavBytes.h"
#include "support/CatalogueModules.h"
#include "support/GoldenFingerprint.h"
#include "support/SanitizerBudget.h"
#include "support/TestSources.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CatalogueModules;
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    enum class Kind
    {
        preset,
        host
    };

    struct Param
    {
        std::string stem; // "<id>-<name>"
        ModuleId id;      // -1: a stored file whose module this build does not build
        Kind kind;
    };

    void PrintTo (const Param& p, std::ostream* os) { *os << p.stem << (p.kind == Kind::preset ? " preset" : " host state"); }

    juce::File folder (Kind kind)
    {
        return TestSources::fixtures().getChildFile (kind == Kind::preset ? "state/presets" : "state/host");
    }

    const char* extension (Kind kind) { return kind == Kind::preset ? ".hfdkp" : ".fdekstate"; }

    juce::File fixtureFile (const Param& p) { return folder (p.kind).getChildFile (p.stem + extension (p.kind)); }

    // Under a sanitizer each stored patch is read from one of its two files,
    // the preset and the host state taking turns down the list.
    std::vector<Param> params()
    {
        std::vector<Param> out;
        for (Kind kind : { Kind::preset, Kind::host })
        {
            std::set<std::string> stems;
            int index = 0;
            const auto add = [&] (const std::string& stem, ModuleId id) {
                if (SanitizerBudget::plays (index++, kind == Kind::preset ? 0 : 1))
                    out.push_back ({ stem, id, kind });
            };
            for (ModuleId id : built())
            {
                const auto stem = std::to_string (id) + "-" + slug (id);
                stems.insert (stem);
                add (stem, id);
            }
            for (const auto& f : folder (kind).findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension (kind)))
            {
                const auto stem = f.getFileNameWithoutExtension().toStdString();
                if (stems.insert (stem).second)
                    add (stem, -1);
            }
        }
        return out;
    }

    std::unique_ptr<Processor> makeProcessor()
    {
        return std::unique_ptr<Processor> (static_cast<Processor*> (createPluginFilter()));
    }

    // The patch a fixture holds: the module at the other setting, with a
    // macro and a live scene; a container gets the first and the last other
    // built module on its two lines and crosses over.
    // A stored state is read back in later runs, whose sandbox folders differ:
    // texts naming a file of this run's sandbox become unit-impulse slots.
    void keepNoSandboxPaths (ModuleModel& m)
    {
        if (auto* texts = dynamic_cast<TextParameterModel*> (&m))
            for (int t = 0; t < texts->getNumTexts(); ++t)
                if (texts->getText (t) == WavBytes::testResponseFile().getFullPathName())
                    texts->setText (t, "dry signal");
    }

    void buildPatch (Processor& p, ModuleId id)
    {
        auto* controller = p.floorController.get();
        auto* m = p.floorModel->addModule (0, id, controller);
        ASSERT_NE (m, nullptr);
        CatalogueModules::useTestData (*m);
        keepNoSandboxPaths (*m);
        applyOtherSetting (*m);
        m->setMacroIndex (m->getNumParameters() - 1, 3);
        m->setLiveSwitch (1, true);
        if (auto* container = dynamic_cast<ModuleContainerModel*> (m))
        {
            container->setParameter (ModuleContainerModel::typeParam, 1.0f);
            std::vector<ModuleId> others;
            for (ModuleId other : built())
                if (! createModule (other)->isContainer())
                    others.push_back (other);
            ASSERT_FALSE (others.empty());
            for (int line : { 1, 2 })
            {
                auto* inner = p.floorModel->addModule (line, line == 1 ? others.front() : others.back(), controller);
                ASSERT_NE (inner, nullptr);
                CatalogueModules::useTestData (*inner);
                applyOtherSetting (*inner);
            }
        }
        p.setText (3, "Stored state");
    }

    juce::MemoryBlock written (Processor& p, Kind kind)
    {
        juce::MemoryBlock block;
        if (kind == Kind::host)
        {
            p.getStateInformation (block);
            return block;
        }
        auto temp = juce::File::createTempFile ("hfdkp");
        EXPECT_TRUE (p.createPatchXml (true)->writeTo (temp));
        temp.loadFileAsData (block);
        temp.deleteFile();
        return block;
    }

    bool load (Processor& p, const Param& param)
    {
        const auto f = fixtureFile (param);
        if (param.kind == Kind::host)
        {
            juce::MemoryBlock block;
            if (! f.loadFileAsData (block))
                return false;
            p.setStateInformation (block.getData(), (int) block.getSize());
            return true;
        }
        auto root = XmlGuard::parseFile (f, XmlGuard::patchLimits);
        if (root == nullptr || p.checkPatchXml (root.get()) != Processor::PatchCheck::loadable)
            return false;
        p.loadPatchXml (root.get(), true);
        return true;
    }

    Stereo renderProcessor (Processor& p)
    {
        p.setPlayConfigDetails (2, 2, rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        Stereo out;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < GoldenFingerprint::length; start += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, guitarSignal (start + i, rate, c));
            p.processBlock (buffer, midi);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }
        return out;
    }

    class StoredStates : public ::testing::TestWithParam<Param>
    {
    };

    TEST_P (StoredStates, LoadSoundAndWriteBackTheSame)
    {
        const auto& param = GetParam();
        const auto f = fixtureFile (param);

        if (! f.existsAsFile() && param.id >= 0 && TestSources::rewriteRequested ("FDEK_WRITE_STATE_FIXTURES"))
        {
            auto source = makeProcessor();
            buildPatch (*source, param.id);
            const auto block = written (*source, param.kind);
            ASSERT_TRUE (f.getParentDirectory().createDirectory());
            ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize())) << f.getFullPathName();
        }
        ASSERT_TRUE (f.existsAsFile()) << "no stored state for " << moduleNameForId (param.id) << ": " << f.getFullPathName()
                                       << "\nWrite it (only missing files are written) with\n"
                                       << "  FDEK_WRITE_STATE_FIXTURES=1 build/tests/fdek_tests_modules --gtest_filter='*StoredStates*'\n"
                                       << "and commit it with its fingerprint (FDEK_REWRITE_GOLDEN=1, see the README).";

        juce::MemoryBlock stored;
        ASSERT_TRUE (f.loadFileAsData (stored));

        auto p = makeProcessor();
        ASSERT_TRUE (load (*p, param)) << "refused: " << f.getFullPathName();
        ASSERT_GE (p->floorModel->getNumModules(), 1);
        EXPECT_EQ (written (*p, param.kind), stored) << f.getFileName() << " is not written back byte for byte";

        // A module of this build (not the placeholder) is on: it must sound.
        bool sounding = false;
        for (int i = 0; i < p->floorModel->getNumModules(); ++i)
            sounding = sounding || dynamic_cast<ModuleFxNotAvailableModel*> (p->floorModel->getModule (i)) == nullptr;

        const auto out = renderProcessor (*p);
        double energy = 0.0;
        for (const auto* channel : { &out.left, &out.right })
            for (float v : *channel)
            {
                ASSERT_TRUE (std::isfinite (v)) << "not finite";
                energy += (double) v * v;
            }
        if (sounding)
        {
            // Stored settings that are silent by design, to the last bit: the
            // kill switch "on" (muting), the stereo panner's source "off".
            if (param.id == 2102 || param.id == 2101)
                EXPECT_EQ (energy, 0.0) << "a module set to silence lets signal through";
            else
                EXPECT_GT (std::sqrt (energy / (2.0 * GoldenFingerprint::length)), 1.0e-3) << "silent"; // -60 dBFS
            // Preset and host state hold the same patch: one fingerprint for both.
            GoldenFingerprint::check ("state-" + param.stem, juce::String (param.stem) + " (stored state)",
                                      juce::String (param.stem) + " stored state through the processor, stereo, 48000 Hz, blocks of 128",
                                      GoldenFingerprint::compute (out, 2));
        }

        // Written back after playing: still the same.
        EXPECT_EQ (written (*p, param.kind), stored) << f.getFileName() << " changed by playing";
    }

    INSTANTIATE_TEST_SUITE_P (Fixtures, StoredStates, ::testing::ValuesIn (params()),
                              [] (const ::testing::TestParamInfo<Param>& info) {
                                  auto name = (info.param.kind == Kind::preset ? "preset_" : "host_") + info.param.stem;
                                  for (auto& c : name)
                                      if (! std::isalnum ((unsigned char) c))
                                          c = '_';
                                  return name;
                              });
}
