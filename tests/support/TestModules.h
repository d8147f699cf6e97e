/*
 * Gives tests a module that keeps the base class's parameter handling and notes several of the
 * calls it gets as strings. The constructor fills in the tables and then empties the list, so a
 * test reads what happened after construction. The audio is a plain gain that differs by side in
 * stereo, so the output tells which path ran.
 */
#pragma once

// Small modules used by tests only: a table-described module with one
// parameter of each kind and two texts, which records the calls it receives.

#include "Dsp/Base/ModuleModel.h"

#include <string>
#include <vector>

class TestTableModule : public TableModuleModel
    , public TextParameterTable
{
public:
    static constexpr ParameterSpec specs[] = {
        { "Gain", ParameterKind::continuous, 0, 0.5f },
        { "Mode", ParameterKind::choice, 2, 0.5f }, // three steps
        { "Bright", ParameterKind::toggle, 0, 0.0f },
        { "Channel", ParameterKind::choice, 3, 0.0f }, // four steps
    };
    static constexpr TextParameterTable::Entry texts[] = {
        { "FilePath", "Init.file" },
        { "CabType", "" },
    };

    explicit TestTableModule (const char* moduleName = "Test Module")
        : TextParameterTable (texts, 2)
    {
        name = moduleName;
        descriptiveName = "A module for tests";
        category = "Test";
        initialiseParameters (specs, 4);
        // Virtual calls made while this body runs already reach the overrides below, so entries
        // left by the setup are dropped here.
        calls.clear();
    }

    void setParameter (int index, float value) override
    {
        // The base runs first, so whatever it records through the overrides stands before this
        // call's own "set" entry.
        TableModuleModel::setParameter (index, value);
        calls.push_back ("set" + std::to_string (index));
    }
    void parameterChanged (int index) override { calls.push_back ("changed" + std::to_string (index)); }
    void setBlockSize (int n, bool reallocate) override
    {
        blockSize = n;
        allocateBuffers (n, reallocate);
    }
    void allocateBuffers (int, bool) override { }
    void prepare() override { }
    void clearState() override { calls.push_back ("clearState"); }
    void initialise() override { calls.push_back ("initialise"); }
    void processMono (float* samples, int n) override
    {
        for (int i = 0; i < n; ++i)
            samples[i] *= 2.0f;
    }
    void processStereo (float* l, float* r, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] *= 2.0f;
            // A different factor from the left makes swapped sides show: 1.0 on both gives 2.0 and
            // 3.0.
            r[i] *= 3.0f;
        }
    }

    std::vector<std::string> calls;
};
