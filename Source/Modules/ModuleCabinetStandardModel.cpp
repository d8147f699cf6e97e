#include "Modules/ModuleCabinetStandardModel.h"

#include <algorithm>
#include <cmath>

namespace
{
using K = ParameterKind;

const ParameterSpec cabinetParameters[ModuleCabinetStandardModel::numCabinetParameters] = {
    { "OnBypass", K::toggle, 0, 1.0f },
    { "StereoOn", K::toggle, 0, 0.0f },
    { "CabOnA", K::toggle, 0, 0.0f },
    { "MicPhaseOnA", K::toggle, 0, 0.0f },
    { "MicAngleA", K::toggle, 0, 0.0f },
    { "MicAxisA", K::continuous, 0, 0.0f },
    { "MicDistanceA", K::continuous, 0, 0.0f },
    { "MicDelayA", K::continuous, 0, 0.0f },
    { "MicPanningA", K::continuous, 0, 0.5f },
    { "MicVolumeA", K::continuous, 0, 0.5f },
    { "CabOnB", K::toggle, 0, 0.0f },
    { "MicPhaseOnB", K::toggle, 0, 0.0f },
    { "MicAngleB", K::toggle, 0, 0.0f },
    { "MicAxisB", K::continuous, 0, 0.0f },
    { "MicDistanceB", K::continuous, 0, 0.0f },
    { "MicDelayB", K::continuous, 0, 0.0f },
    { "MicPanningB", K::continuous, 0, 0.5f },
    { "MicVolumeB", K::continuous, 0, 0.5f },
    { "MicMixAB", K::continuous, 0, 0.5f },
    { "MicVolumeAB", K::continuous, 0, 0.5f },
};

const char* const textNames[ModuleCabinetStandardModel::numCabinetTexts] = { "CabTypeA", "MicTypeA", "CabTypeB", "MicTypeB" };

// MODULESTATE order: each slot's names follow its on switch.
struct StateEntry
{
    bool isText;
    int index;
};
const StateEntry stateOrder[] = {
    { false, 0 }, { false, 1 }, { false, 2 }, { true, 0 }, { true, 1 }, { false, 3 }, { false, 4 }, { false, 5 },
    { false, 6 }, { false, 7 }, { false, 8 }, { false, 9 }, { false, 10 }, { true, 2 }, { true, 3 }, { false, 11 },
    { false, 12 }, { false, 13 }, { false, 14 }, { false, 15 }, { false, 16 }, { false, 17 }, { false, 18 }, { false, 19 },
};

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

ModuleCabinetStandardModel::ModuleCabinetStandardModel()
{
    name = "Cabinet Modeler";
    descriptiveName = "Various cabinet and mic models.";
    format = "Effect";
    category = "Cabinet";
    version = "1.0.0";
    availableInputs = 2;
    availableOutputs = 2;
    count = numCabinetTexts;

    initialiseParameters (cabinetParameters, numCabinetParameters);
    constructing = false;

    allocateBuffers (512, true);
    clearState();
    initialise();
}

ModuleCabinetStandardModel::~ModuleCabinetStandardModel()
{
    stopTimer();
}

//==============================================================================
void ModuleCabinetStandardModel::setSampleRate (float rate)
{
    // The engine set follows with the next build (prepare builds at once).
    DspBase::setSampleRate (rate);
}

void ModuleCabinetStandardModel::clearState()
{
    convolver.clearState();
}

void ModuleCabinetStandardModel::initialise()
{
    // Silent until the next build: responses and spectra zero, hand-over idle.
    const std::lock_guard<std::mutex> lock (buildLock);
    convolver.clear();
}

void ModuleCabinetStandardModel::reset()
{
    clearState();
    initialise();
}

//==============================================================================
void ModuleCabinetStandardModel::setParameter (int index, float value)
{
    if (index < 0 || index >= numCabinetParameters)
        return;
    if (! std::isfinite (value))
        value = cabinetParameters[index].defaultValue;
    value = juce::jlimit (0.0f, 1.0f, value);
    values.set (index, value);

    if (index == onBypass)
    {
        onRequested.store (value > 0.5f, std::memory_order_relaxed);
    }
    else if (index == stereoOn)
    {
        if (getNumInputsUsed() == 1)
        {
            const bool stereo = value > 0.5f;
            stereoActive.store (stereo);
            if (stereo != stereoNotified.load())
            {
                stereoNotified.store (stereo);
                announceArrangement();
            }
        }
        else
        {
            stereoNotified.store (! stereoActive.load());
        }
    }
}

void ModuleCabinetStandardModel::parameterChanged (int index)
{
    if (index == onBypass)
        bypassRequestStamp.fetch_add (1, std::memory_order_release);
    else if (index > onBypass && index < numCabinetParameters)
        requestRebuild();
}

float ModuleCabinetStandardModel::getDefaultValue (int index)
{
    return index >= 0 && index < numCabinetParameters ? cabinetParameters[index].defaultValue : 0.0f;
}

const char* ModuleCabinetStandardModel::getParameterName (int index)
{
    return index >= 0 && index < numCabinetParameters ? cabinetParameters[index].name : "";
}

//==============================================================================
void ModuleCabinetStandardModel::setText (int index, const juce::String& text)
{
    if (index < 0 || index >= numCabinetTexts)
        return;
    const std::lock_guard<std::mutex> lock (textLock);
    texts[index] = text;
}

void ModuleCabinetStandardModel::textChanged (int index)
{
    if (index >= 0 && index < numCabinetTexts)
        requestRebuild();
}

juce::String ModuleCabinetStandardModel::getText (int index)
{
    if (index < 0 || index >= numCabinetTexts)
        return {};
    const std::lock_guard<std::mutex> lock (textLock);
    return texts[index];
}

juce::String ModuleCabinetStandardModel::getTextName (int index)
{
    return index >= 0 && index < numCabinetTexts ? juce::String (textNames[index]) : juce::String();
}

juce::String ModuleCabinetStandardModel::getDefaultText (int)
{
    return {};
}

//==============================================================================
void ModuleCabinetStandardModel::requestRebuild()
{
    if (batchDepth > 0)
    {
        batchWantsRebuild = true;
        return;
    }
    if (isMessageThread())
        update();
    else
        rebuildRequested.store (true, std::memory_order_release); // the timer builds it
}

void ModuleCabinetStandardModel::announceArrangement()
{
    if (constructing)
        return; // nobody can be listening yet
    if (isMessageThread())
        sendActionMessage (arrangeMessage);
    else
        announcePending.store (true, std::memory_order_release);
}

void ModuleCabinetStandardModel::timerCallback()
{
    if (announcePending.exchange (false, std::memory_order_acq_rel))
        sendActionMessage (arrangeMessage);
    if (rebuildRequested.load (std::memory_order_acquire))
        update();
}

void ModuleCabinetStandardModel::update()
{
    const std::lock_guard<std::mutex> lock (buildLock);
    // Cleared before the build reads the values, so a change made during the
    // build asks for another one.
    rebuildRequested.store (false, std::memory_order_release);
    rebuildImpulseResponse();
}

void ModuleCabinetStandardModel::rebuildImpulseResponse()
{
    CabinetImpulseBuilder::Settings s;
    s.stereo = isSwitchOn (stereoOn);
    auto slot = [this] (CabinetImpulseBuilder::Slot& slot, int first, int cabinetText, int microphoneText) {
        slot.on = isSwitchOn (first);
        slot.invert = isSwitchOn (first + 1);
        slot.angleSet1 = isSwitchOn (first + 2);
        slot.axis = getParameter (first + 3);
        slot.distance = getParameter (first + 4);
        slot.delay = getParameter (first + 5);
        slot.panning = getParameter (first + 6);
        slot.volume = getParameter (first + 7);
        slot.cabinet = getText (cabinetText);
        slot.microphone = getText (microphoneText);
    };
    slot (s.a, cabOnA, cabTypeA, micTypeA);
    slot (s.b, cabOnB, cabTypeB, micTypeB);
    s.mixAB = getParameter (micMixAB);
    s.volumeAB = getParameter (micVolumeAB);

    builder.rebuild (s, sampleRate, convolver);
    missingData.store (builder.hasMissingData(), std::memory_order_relaxed);
    rebuildCount.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
void ModuleCabinetStandardModel::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void ModuleCabinetStandardModel::allocateBuffers (int numSamples, bool)
{
    // By capacity: grown whenever more is asked for than is held, never
    // shrunk, whatever the caller's flag says (a smaller prepare followed by
    // a larger one without reallocation must not leave them short).
    const int n = std::max (64, numSamples);
    if (n > bufferCapacity)
    {
        dryLeft.reset (new float[(size_t) n]);
        dryRight.reset (new float[(size_t) n]);
        bufferCapacity = n;
    }
    std::fill (dryLeft.get(), dryLeft.get() + bufferCapacity, 0.0f);
    std::fill (dryRight.get(), dryRight.get() + bufferCapacity, 0.0f);
}

void ModuleCabinetStandardModel::prepare()
{
    settleFade (onRequested.load (std::memory_order_relaxed));
    bypassPerformedStamp = bypassRequestStamp.load (std::memory_order_acquire);
    update();
    startTimer (timerIntervalMs);
}

void ModuleCabinetStandardModel::settleFade (bool on) noexcept
{
    appliedOn = on;
    fadeState = on ? active : bypassed;
    wetGain = on ? 1.0f : 0.0f;
    dryGain = 1.0f - wetGain;
    fadeLength = std::max (1, bypassFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;
}

void ModuleCabinetStandardModel::setNumInputsUsed (int count)
{
    ModuleModel::setNumInputsUsed (count);
    setNumOutputsUsed (count);
}

int ModuleCabinetStandardModel::getNumOutputsUsed() const
{
    if (getNumInputsUsed() == 1 && isSwitchOn (stereoOn))
        return 2;
    return ModuleModel::getNumOutputsUsed();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ModuleCabinetStandardModel::createModuleStateXml()
{
    auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
    for (const auto& entry : stateOrder)
    {
        if (entry.isText)
        {
            auto* t = state->createNewChildElement ("Text");
            t->setAttribute ("property", textNames[entry.index]);
            t->setAttribute ("type", "text");
            t->addTextElement (getText (entry.index));
        }
        else
        {
            const auto& spec = cabinetParameters[entry.index];
            auto* v = state->createNewChildElement ("Value");
            v->setAttribute ("property", spec.name);
            v->setAttribute ("type", spec.kind == ParameterKind::toggle ? "boolean" : "number");
            v->addTextElement (formatParameterValue (spec, getParameter (entry.index)));
        }
    }
    return state;
}

void ModuleCabinetStandardModel::readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener*, bool notify)
{
    // Every value and name read with notify asks for a rebuild: one build at
    // the end serves them all.
    ++batchDepth;
    for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
        if (e->hasTagName ("Value") || e->hasTagName ("Text")) // anything else is skipped
            readCommonModuleStateElement (*e, notify);
    --batchDepth;
    if (batchDepth == 0 && batchWantsRebuild)
    {
        batchWantsRebuild = false;
        requestRebuild();
    }
}

//==============================================================================
void ModuleCabinetStandardModel::performBypassRequest() noexcept
{
    const uint32_t stamp = bypassRequestStamp.load (std::memory_order_acquire);
    if (stamp == bypassPerformedStamp)
        return;
    bypassPerformedStamp = stamp;

    const bool requested = onRequested.load (std::memory_order_relaxed);
    if (requested == appliedOn)
        return;

    fadeLength = std::max (1, bypassFadeLength (sampleRate));
    fadeStep = 1.0f / (float) fadeLength;
    if (requested)
    {
        // A fade-out turned round continues from the gains it reached.
        if (fadeState != fadingOut)
        {
            wetGain = 0.0f;
            dryGain = 1.0f;
        }
        fadeState = fadingIn;
    }
    else
    {
        if (fadeState != fadingIn)
        {
            wetGain = 1.0f;
            dryGain = 0.0f;
        }
        fadeState = fadingOut;
    }
    appliedOn = requested;
}

void ModuleCabinetStandardModel::process (float* left, float* right, int numSamples)
{
    if (numSamples <= 0)
        return;
    juce::ScopedNoDenormals noDenormals;

    if (! isSwitchOn (cabOnA) && ! isSwitchOn (cabOnB))
    {
        // Both slots off: the input passes unchanged. A waiting response is
        // taken over, and a bypass request settles at once (nothing to hear).
        convolver.takeOver();
        if (bypassRequestStamp.load (std::memory_order_acquire) != bypassPerformedStamp)
        {
            bypassPerformedStamp = bypassRequestStamp.load (std::memory_order_acquire);
            const bool on = onRequested.load (std::memory_order_relaxed);
            if (on != appliedOn || fadeState == fadingIn || fadeState == fadingOut)
            {
                settleFade (on);
                if (! on)
                    clearState();
            }
        }
        return;
    }

    const int inputs = getNumInputsUsed();
    if (inputs == 1)
    {
        if (isSwitchOn (stereoOn))
        {
            std::copy (left, left + numSamples, right);
            processStereo (left, right, numSamples);
        }
        else
        {
            processMono (left, numSamples);
            std::copy (left, left + numSamples, right);
        }
    }
    else if (inputs == 2)
    {
        processStereo (left, right, numSamples);
    }
}

void ModuleCabinetStandardModel::processStereo (float* left, float* right, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, bufferCapacity);
        processChunk (left + done, right + done, n);
        done += n;
    }
}

void ModuleCabinetStandardModel::processMono (float* samples, int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, bufferCapacity);
        processChunk (samples + done, nullptr, n);
        done += n;
    }
}

void ModuleCabinetStandardModel::processChunk (float* left, float* right, int n) noexcept
{
    performBypassRequest();

    auto convolve = [&] {
        if (right != nullptr)
            processStereoConvolved (left, right, n);
        else
            processMonoConvolved (left, n);
    };

    switch (fadeState)
    {
        case active:
            convolve();
            return;

        case fadingIn:
        case fadingOut:
        {
            std::copy (left, left + n, dryLeft.get());
            if (right != nullptr)
                std::copy (right, right + n, dryRight.get());
            convolve();
            for (int i = 0; i < n; ++i)
            {
                left[i] = wetGain * left[i] + dryGain * dryLeft[(size_t) i];
                if (right != nullptr)
                    right[i] = wetGain * right[i] + dryGain * dryRight[(size_t) i];

                if (fadeState == fadingIn)
                {
                    if (wetGain < 1.0f)
                    {
                        dryGain -= fadeStep;
                        wetGain += fadeStep;
                    }
                    else
                    {
                        fadeState = active;
                        wetGain = 1.0f;
                        dryGain = 0.0f;
                    }
                }
                else if (fadeState == fadingOut)
                {
                    if (dryGain < 1.0f)
                    {
                        wetGain -= fadeStep;
                        dryGain += fadeStep;
                    }
                    else
                    {
                        fadeState = bypassed;
                        wetGain = 0.0f;
                        dryGain = 1.0f;
                    }
                }
            }
            // Switched off: the convolution starts clean when it is switched on again.
            if (fadeState == bypassed)
                clearState();
            return;
        }

        case bypassed:
        default:
            return;
    }
}

void ModuleCabinetStandardModel::processMonoConvolved (float* samples, int numSamples)
{
    convolver.takeOver();
    float* channels[] = { samples };
    convolver.process (channels, 1, numSamples, (double) outputGain);
}

void ModuleCabinetStandardModel::processStereoConvolved (float* left, float* right, int numSamples)
{
    convolver.takeOver();
    float* channels[] = { left, right };
    convolver.process (channels, 2, numSamples, (double) outputGain);
}
