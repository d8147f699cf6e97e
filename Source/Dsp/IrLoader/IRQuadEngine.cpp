#include "Dsp/IrLoader/IRQuadEngine.h"

#include "Dsp/Base/RateBands.h"

#include <algorithm>

namespace
{
    using M = IRQuadEngine;

    const char* const textNames[IRQuad::numSlots] = { "IR1Path", "IR2Path", "IR3Path", "IR4Path" };

    const ModuleEngine::Table irQuadTable { IRQuadRows::parameters.data(), M::numIRQuadParameters, M::onBypass, -1 };
    const EffectEngine::Frame irQuadFrame { EffectEngine::Dispatch::stereoOption, M::stereoOn, { -1, -1 } };

    constexpr unsigned allSlots = (1u << IRQuad::numSlots) - 1;
} // namespace

IRQuadEngine::IRQuadEngine()
    : EffectEngine ("IRQuad", irQuadTable, irQuadFrame), LockedTextTable (textNames, IRQuad::numSlots)
{
    LockedTextTable::setText (0, IRQuad::drySignalText);
    for (int s = 1; s < IRQuad::numSlots; ++s)
        LockedTextTable::setText (s, IRQuad::emptyText);

    initialiseEngine();
}

IRQuadEngine::~IRQuadEngine()
{
    stopTimer();
}

//==============================================================================
void IRQuadEngine::setSampleRate (float rate)
{
    ModuleEngine::setSampleRate (rate);
    outputVolume.setSampleRate (rate);
    convolver.setCrossfadeLength (RateBands::rampLength (rate));
}

void IRQuadEngine::clearState()
{
    convolver.clearState();
}

void IRQuadEngine::initialise()
{
    // Silent until the next build; that build reads every slot again.
    const std::lock_guard<std::mutex> lock (buildLock);
    convolver.clear();
    builder.clearAll();
    pendingReloads.fetch_or (allSlots);
    outputVolume.initialise();
}

int IRQuadEngine::getSlotDelay (int slot) const noexcept
{
    const float value = getParameter (slotBase (slot & 3) + slotDelay);
    return isLowRate() ? stepOf (value, 400) - 200 : stepOf (value, 800) - 400;
}

//==============================================================================
void IRQuadRows::reshape (IRQuadEngine& engine)
{
    engine.requestRebuild (0);
}

void IRQuadRows::setOutputLevel (IRQuadEngine& engine, float value)
{
    engine.outputVolume.setTargetGain (value); // ramped from the next block on
}

void IRQuadEngine::applyEffectParameter (int index, float value)
{
    // The frame runs the stereo rule for "StereoOn".
    if (index >= 0 && index < numIRQuadParameters)
        ParameterRows::store (IRQuadRows::rows[(std::size_t) index], *this, value);
}

void IRQuadEngine::parameterChanged (int index)
{
    // The frame stamps an on/off request (carried out at block start); a row
    // that shapes the response asks for a new one.
    ModuleEngine::parameterChanged (index);
    if (index >= 0 && index < numIRQuadParameters)
        if (const auto design = IRQuadRows::rows[(std::size_t) index].design)
            design (*this);
}

//==============================================================================
void IRQuadEngine::textChanged (int index)
{
    if (index >= 0 && index < IRQuad::numSlots)
        requestRebuild (1u << index);
}

juce::String IRQuadEngine::getDefaultText (int)
{
    return {};
}

//==============================================================================
void IRQuadEngine::requestRebuild (unsigned reloadSlots)
{
    pendingReloads.fetch_or (reloadSlots, std::memory_order_acq_rel);
    rebuilds.request ([this] { build(); });
}

void IRQuadEngine::timerCallback()
{
    EffectEngine::timerCallback();
    if (rebuilds.isWaiting())
        build();
}

void IRQuadEngine::update()
{
    pendingReloads.fetch_or (allSlots, std::memory_order_acq_rel);
    build();
}

void IRQuadEngine::build (bool takeOverNow)
{
    const std::lock_guard<std::mutex> lock (buildLock);
    rebuilds.buildStarts();
    const unsigned reload = pendingReloads.exchange (0, std::memory_order_acq_rel);

    const bool lowRate = isLowRate();
    const int length = IRQuad::maxLength (lowRate);
    const bool stereo = isSwitchOn (stereoOn);
    bool isOn[IRQuad::numSlots];
    for (int s = 0; s < IRQuad::numSlots; ++s)
    {
        const auto text = getText (s);
        if ((reload >> s) & 1)
            builder.loadSlotFile (s, text, (double) getSampleRate());

        const int base = slotBase (s);
        IRQuadImpulseBuilder::Shape shape;
        shape.on = isOn[s] = isSwitchOn (base + slotOn);
        shape.delay = getSlotDelay (s);
        shape.polarity = isSwitchOn (base + slotPhaseOn) ? -1.0 : 1.0;
        shape.level = getParameter (base + slotLevel);
        shape.pan = getParameter (base + slotPan);
        builder.buildSlotImpulse (s, stereo, shape, text, length);
    }
    builder.buildCombined (stepOf (getParameter (irType), IRQuad::numRoutings - 1), stereo, isOn, length);
    builder.install (convolver, ! lowRate);
    if (takeOverNow)
        convolver.takeOverNow();
    rebuildCount.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
void IRQuadEngine::prepareBody()
{
    // The output gain starts again at its target (a reset left it at 0), and
    // a full build for the rate (the response length and engine set follow
    // it), playing from the first block: taken over here, under the build's
    // lock, a build that the timer starts meanwhile cannot leave the first
    // blocks on a silent response.
    IRQuadRows::setOutputLevel (*this, getParameter (outputLevel));
    outputVolume.initialise();
    outputVolume.update();
    pendingReloads.fetch_or (allSlots, std::memory_order_acq_rel);
    build (true);
}

void IRQuadEngine::readState (const juce::XmlElement* firstChild, bool notify,
                              const std::function<void (const juce::XmlElement*, bool)>& readValues)
{
    // Every value and path read with notify asks for a build: one build at
    // the end serves them all.
    rebuilds.batch (
        [&] {
            readValues (firstChild, notify);
            for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
                if (e->hasTagName ("Text"))
                    readCommonModuleStateElement (*e, notify);
        },
        [this] { requestRebuild (0); });
}

//==============================================================================
void IRQuadEngine::processBody (float* left, float* right, int numSamples)
{
    convolver.takeOver();
    if (right != nullptr)
    {
        float* channels[] = { left, right };
        convolver.process (channels, 2, numSamples, 1.0);
        outputVolume.processStereo (left, right, numSamples);
    }
    else
    {
        float* channels[] = { left };
        convolver.process (channels, 1, numSamples, 1.0);
        outputVolume.processMono (left, numSamples);
    }
}
