// The editor on a processor holding every built module, a container with
// modules on both lines, a blank and a module this build does not know:
// how long it takes to open and paint, what it costs while idle, and
// pictures of it at 100 % and 200 % for the review.
//
// The opening's CPU time is checked loosely here, in normal builds only (a
// sanitizer build is slow); the figures themselves are printed. The idle
// measurement (10 s each) and the pictures run only when asked for:
//   FDEK_EDITOR_PERF=1       idle cost, still, with moving meters, with the tuner
//   FDEK_REVIEW_SHOTS=<dir>  PNGs of the whole editor

#include "Gui/GuiTestSupport.h"

#include "Gui/Editor/PluginEditor.h"
#include "Processor/Module/ModuleCatalogueInterface.h"
#include "Processor/Plugin/PluginProcessor.h"
#include "support/FileNamespace.h"
#include "support/SanitizerBudget.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace FDEK_FILE_NAMESPACE
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    std::unique_ptr<Processor> fullProcessor()
    {
        std::unique_ptr<Processor> p (static_cast<Processor*> (createPluginFilter()));
        auto* controller = p->floorController.get();
        auto& model = *p->floorModel;
        for (const auto& row : ModuleCatalogue::entries())
            if (ModuleCatalogue::isBuilt (row.id) && row.id != ModuleCatalogue::containerId)
                model.addModule (0, row.id, controller);
        // A container with a module on each line.
        if (model.addModule (0, ModuleCatalogue::containerId, controller) != nullptr && model.getNumFloors() >= 3)
        {
            model.addModule (1, 100, controller);
            model.addModule (2, 102, controller);
        }
        auto unknown = juce::parseXML ("<FILTER columnId=\"0\"><MODULEDESC name=\"Mystery Pedal\" descriptiveName=\"x\" "
                                       "format=\"y\"/><MODULEINOUT numInputsUsed=\"1\" numOutputsUsed=\"1\"/>"
                                       "<MODULESTATE/></FILTER>");
        model.addModuleFromXml (0, *unknown, controller);
        return p;
    }

    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
               + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    TEST (EditorReview, OpensAndPaintsWithEveryModule)
    {
        auto p = fullProcessor();
        p->prepareToPlay (48000.0, 128);
        ASSERT_GT (p->floorModel->getNumModules(), 10);

        // The first opening in a process also decodes the artwork; a host that
        // reopens the window pays only the second figure.
        for (int warm = 0; warm < 1; ++warm)
        {
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            const double cpu0 = threadCpuSeconds();
            std::unique_ptr<juce::AudioProcessorEditor> first (p->createEditorIfNeeded());
            GuiTest::render (*first);
            // The CPU time too: on a busy machine the wall time mostly measures
            // the wait for a core.
            std::cout << "first opening in the process: " << juce::Time::getMillisecondCounterHiRes() - t0 << " ms ("
                      << (threadCpuSeconds() - cpu0) * 1000.0 << " ms CPU)\n";
            p->editorBeingDeleted (first.get());
        }

        // For the sanitizer runs: open, paint and close the full editor again
        // and again on the same processor (one editor at a time).
        if (const char* cycles = std::getenv ("FDEK_EDITOR_CYCLES"))
            for (int i = 0; i < std::atoi (cycles); ++i)
            {
                std::unique_ptr<juce::AudioProcessorEditor> again (p->createEditorIfNeeded());
                ASSERT_NE (again, nullptr);
                GuiTest::render (*again);
                p->editorBeingDeleted (again.get());
            }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const double cpuStart = threadCpuSeconds();
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto image = GuiTest::render (*editor);
        const double openMs = juce::Time::getMillisecondCounterHiRes() - start;
        const double openCpuMs = (threadCpuSeconds() - cpuStart) * 1000.0;
        std::cout << "editor open to first full paint: " << openMs << " ms (" << openCpuMs << " ms CPU) with "
                  << p->floorModel->getNumModules() << " modules on the main line\n";
        RecordProperty ("openMs", (int) openMs);
        RecordProperty ("openCpuMs", (int) openCpuMs);
        // The editor opens and paints on this thread alone, so its CPU time is
        // the work itself; the wall time adds the wait for a core on a busy
        // machine. A sanitizer multiplies the work, so there only the figures
        // are printed.
        if (! SanitizerBudget::thinned)
            EXPECT_LT (openCpuMs, 1500.0);
        EXPECT_TRUE (image.isValid());

        if (const auto target = GuiTest::shotFolder ("FDEK_REVIEW_SHOTS"); target != juce::File())
        {
            // Panels slide into place (100 ms).
            GuiTest::pump (300);
            // Wide enough to show every panel.
            for (float scale : { 1.0f, 2.0f })
            {
                GuiTest::writePng (GuiTest::render (*editor, scale),
                                   target.getChildFile ("editor-" + juce::String ((int) (scale * 100)) + ".png"));
            }
        }

        if (std::getenv ("FDEK_EDITOR_PERF") != nullptr)
        {
            // On screen, widened until the floor fits, then left alone.
            editor->setSize (juce::jmax (editor->getWidth(), 140 * p->floorModel->getNumModules() + 200), editor->getHeight());
            editor->addToDesktop (0);
            editor->setVisible (true);
            auto* ed = dynamic_cast<FerrocantoOneV2PluginAudioProcessorEditor*> (editor.get());
            auto measure = [] (const char* what, const std::function<void()>& eachTick) {
                const double cpu0 = threadCpuSeconds();
                const auto end = juce::Time::getMillisecondCounter() + 10000;
                while (juce::Time::getMillisecondCounter() < end)
                {
                    eachTick();
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                }
                std::cout << "editor idle, " << what << ": " << (threadCpuSeconds() - cpu0) / 10.0 * 100.0
                          << " % of one core (message thread)\n";
            };
            // The test's own dispatch loop polls; its cost alone, for comparison.
            editor->setVisible (false);
            measure ("baseline: the test's loop with the editor hidden", [] {});
            editor->setVisible (true);
            measure ("still", [] {});
            juce::Random random (1);
            measure ("moving meters", [&p, &random] {
                p->inputLevelLeft = random.nextFloat();
                p->inputLevelRight = random.nextFloat();
                p->outputLevelLeft = random.nextFloat();
                p->outputLevelRight = random.nextFloat();
            });
            if (ed != nullptr)
            {
                ed->getTopBar().tunerButton.setToggleState (true, juce::sendNotificationSync);
                measure ("tuner shown", [] {});
            }
            editor->removeFromDesktop();
        }
        p->editorBeingDeleted (editor.get());
    }
}
