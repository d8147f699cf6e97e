/*
 * Runs audio through two lines of modules, in series or side by side, and crossfades the result
 * with the dry input when the container is switched. Setters leave their values in atomics, and
 * some callers also post request bits; process collects both through carryOutRequests before it
 * touches a sample, so the fade, mix and filter state changes on the processing thread. prepare
 * collects them in the same way from its own caller and must not overlap a block. The state XML
 * holds the texts, the values and then both lines.
 */
#include "Processor/Floor/ModuleContainerModel.h"

#include <cmath>

namespace
{
    constexpr const char* filePathKey = "FilePath";
} // namespace

ModuleContainerModel::ModuleContainerModel()
{
    setIdentity (ModuleCatalogue::rowOf (ModuleCatalogue::containerId));
    format = "Container";
    availableInputs = 2;
    availableOutputs = 2;
    count = 1;

    lines[0] = std::make_unique<ContainerFloorModel>();
    lines[1] = std::make_unique<ContainerFloorModel>();
    startTimer (100); // hands "arrangeModelInputsOutputs" over from other threads
    highBand.setLowpass (false);
    lowBand.setLowpass (true);

    ModuleContainerModel::clearState();
    ModuleContainerModel::initialise();
    initialiseParameters (ContainerRows::parameters.data(), numContainerParameters);
    // Starts level with the switch, so that startBypassFade sees no change to fade.
    lastOn = isOn();
}

ModuleContainerModel::~ModuleContainerModel()
{
    // The callback uses members of this object, so it must be stopped before they are destroyed.
    stopTimer();
}

//==============================================================================
void ModuleContainerModel::setSampleRate (float rate)
{
    ModuleModel::setSampleRate (rate);
    forEachPart ([rate] (auto& part) { part.setSampleRate (rate); });
    mixRampLength = RateBands::rampLength (rate);
    // The coefficients depend on the rate as well as the frequency. No real frequency is negative,
    // so the next updateFilters recomputes them even if the frequency is unchanged.
    appliedFrequency = -1.0f;
    for (auto& line : lines)
        line->setSampleRate (rate);
}

void ModuleContainerModel::clearState()
{
    // Reaches the container's own volumes and filters but not the modules in its lines, which
    // process clears separately after a fade-out.
    forEachPart ([] (auto& part) { part.clearState(); });
}

void ModuleContainerModel::initialise()
{
    forEachPart ([] (auto& part) { part.initialise(); });
    appliedFrequency = -1.0f;
    // Matches no mix in 0..1, so the next mixed block calls startMixRamp, which then jumps to the
    // target because of mixFirstRamp.
    lastMix = -1.0f;
    mixCount = 0;
    mixCurrent = 0.0f;
    mixStep = 0.0f;
    mixFirstRamp = true;
    post (partsRequest); // the volumes start again from their targets
}

void ModuleContainerModel::update()
{
    // Stored before the request is posted, so that a block which sees the bit also finds the
    // value. The state is put first, so the fade request then finds nothing to do unless the
    // switch has moved in between.
    requestedBaseOn.store (isOn());
    post (putStateRequest | fadeRequest | partsRequest);
    for (auto& line : lines)
        line->update();
}

void ModuleContainerModel::applyAllParameters()
{
    // Taken before the rows store their values, so it is the switch's old position. If it was on
    // and the stored value is off, the next block puts the state to on and the fade request then
    // fades it out.
    requestedBaseOn.store (isOn());
    for (int i = 0; i < numContainerParameters; ++i)
        ParameterRows::store (ContainerRows::rows[(std::size_t) i], *this, values.get (i));
    post (putStateRequest | fadeRequest | partsRequest);
}

void ModuleContainerModel::prepare()
{
    applyAllParameters();
    // Carried out here rather than left for the next block, so nothing may be processing
    // meanwhile.
    carryOutRequests();
    for (auto& line : lines)
        line->prepare();
}

void ModuleContainerModel::setTempo (float beatsPerMinute)
{
    ModuleModel::setTempo (beatsPerMinute);
    for (auto& line : lines)
        line->setTempo (beatsPerMinute);
}

void ModuleContainerModel::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
    // Unlike a plain module's scratch space, the lines are told too, so that
    // their modules are sized before a block of this length reaches them.
    for (auto& line : lines)
        line->setBlockSize (numSamples, reallocate);
}

void ModuleContainerModel::allocateBuffers (int numSamples, bool reallocate)
{
    const auto n = (size_t) juce::jmax (0, numSamples);
    for (auto* buffer : { &line1Left, &line1Right, &dryLeft, &dryRight })
    {
        // Without reallocation the size stays as it is and only the part both lengths share is
        // zeroed: a buffer of 512 asked for 1024 clears its 512 samples.
        if (reallocate)
            buffer->assign (n, 0.0f);
        else
            std::fill (buffer->begin(), buffer->begin() + (std::ptrdiff_t) juce::jmin (n, buffer->size()), 0.0f);
    }
}

//==============================================================================
void ModuleContainerModel::setParameter (int index, float value)
{
    if (index < 0 || index >= numContainerParameters)
        return;
    const auto& row = ContainerRows::rows[(std::size_t) index];
    // Replaced before the clamp, since a NaN compares false with both limits and would pass
    // through it.
    if (! std::isfinite (value))
        value = row.spec.defaultValue;
    value = juce::jlimit (0.0f, 1.0f, value);
    values.set (index, value);
    setMarked();
    ParameterRows::store (row, *this, value);
}

void ContainerRows::setOn (ModuleContainerModel& c, float value)
{
    c.setOn (value > 0.5f);
}

void ContainerRows::setType (ModuleContainerModel& c, float value)
{
    // The three types lie at 0, 0.5 and 1, so 0.5 gives 1, parallel.
    c.setType (ModuleXml::roundHalfEven ((double) value * 2.0));
}

void ContainerRows::setInputVolume (ModuleContainerModel& c, float value)
{
    // The default value 0.5 is unity gain.
    c.setInputVolume (2.0f * value);
}

void ContainerRows::setCrossoverFrequency (ModuleContainerModel& c, float value)
{
    c.setCrossoverFrequency (value);
}

void ContainerRows::setOutputVolume (ModuleContainerModel& c, float value)
{
    c.setOutputVolume (2.0f * value);
}

void ContainerRows::setParallelMix (ModuleContainerModel& c, float value)
{
    c.setParallelMix (value);
}

void ContainerRows::setShowSideBar (ModuleContainerModel& c, float value)
{
    c.setShowSideBar (value > 0.5f);
}

void ModuleContainerModel::parameterChanged (int index)
{
    // The crossover frequency is picked up by the next block on its own.
    if (index == onBypassParam)
        post (fadeRequest);
}

float ModuleContainerModel::getDefaultValue (int index)
{
    return index >= 0 && index < numContainerParameters ? ContainerRows::parameters[(std::size_t) index].defaultValue : 0.0f;
}

const char* ModuleContainerModel::getParameterName (int index)
{
    return index >= 0 && index < numContainerParameters ? ContainerRows::parameters[(std::size_t) index].name : "";
}

void ModuleContainerModel::setType (int newType)
{
    newType = juce::jlimit ((int) serial, (int) crossover, newType);
    // The exchange stores the new type and yields the old one, so setting the same type again
    // sends no message.
    if (type.exchange (newType) == newType)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        sendActionMessage (arrangeMessage);
    else
        arrangePending.store (true); // the audio or host thread neither locks nor allocates: the timer sends it
}

void ModuleContainerModel::timerCallback()
{
    // Reads and clears the flag in one step: several changes between two ticks send one message,
    // and a change made after this is kept for the next tick.
    if (arrangePending.exchange (false))
        sendActionMessage (arrangeMessage);
}

void ModuleContainerModel::setCrossoverFrequency (float x)
{
    // An exponential curve with its ends at 80 and 8000 Hz. At x = 0.5, 81^0.5 - 1 = 8, times
    // 0.0125 is 0.1, times 7920 is 792, plus 80 gives 872 Hz, the member's starting value.
    const float f = (std::pow (81.0f, x) - 1.0f) * 0.0125f * 7920.0f + 80.0f;
    crossoverFrequency.store (f);
}

ContainerFloorModel* ModuleContainerModel::getLine (int index) const
{
    return index == 0 || index == 1 ? lines[index].get() : nullptr;
}

void ModuleContainerModel::setLoading (bool isLoadingNow)
{
    const juce::ScopedLock sl (lock);
    loading.store (isLoadingNow);
}

void ModuleContainerModel::resetToDefaults()
{
    for (int i = 0; i < numContainerParameters; ++i)
        setParameter (i, ContainerRows::parameters[(std::size_t) i].defaultValue);
    setText (0, defaultFilePath);
    // A container cleared while switched off comes back on: fade it in, or its
    // lines would stay unprocessed while it shows as on.
    parameterChanged (onBypassParam);
}

//==============================================================================
void ModuleContainerModel::setText (int index, const juce::String& text)
{
    if (index == 0)
        filePath = text;
}

void ModuleContainerModel::textChanged (int)
{
    update();
}

juce::String ModuleContainerModel::getText (int index)
{
    return index == 0 ? filePath : juce::String();
}

juce::String ModuleContainerModel::getTextName (int index)
{
    return index == 0 ? juce::String (filePathKey) : juce::String();
}

juce::String ModuleContainerModel::getDefaultText (int index)
{
    return index == 0 ? juce::String (defaultFilePath) : juce::String();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ModuleContainerModel::createModuleStateXml()
{
    // The file path first, then the values, then the two lines.
    auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
    appendTextsXml (*state);
    appendParameterValuesXml (*state);
    // The parent element takes ownership of the child, hence the release.
    state->addChildElement (lines[0]->createFloorXml (0).release());
    state->addChildElement (lines[1]->createFloorXml (1).release());
    return state;
}

void ModuleContainerModel::readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener* listener,
                                               bool notify)
{
    // Both lines are one load (a container preset read alone included).
    const FloorModel::LoadScope load;
    for (auto* e = firstChild; e != nullptr; e = e->getNextElement())
    {
        if (e->hasTagName ("FLOOR"))
        {
            const auto first = ModuleXml::attributeAt (*e, 0);
            // The line is chosen by the text of the first attribute, which must be lineId with "0"
            // or "1"; another FLOOR is skipped and leaves both lines as they are.
            if (e->getNumAttributes() > 0 && e->getAttributeName (0) == "lineId" && (first == "0" || first == "1"))
                lines[first == "0" ? 0 : 1]->readFloorXml (*e, listener);
            continue;
        }
        readCommonModuleStateElement (*e, notify);
    }
}

//==============================================================================
void ModuleContainerModel::putOnOffStateWithoutFade (bool on) noexcept
{
    lastOn = on;
    // The states are 0 off, 1 fading in, 2 on and 3 fading out; the wet and dry gains must agree
    // with them.
    bypassState = on ? 2 : 0;
    wetGain = on ? 1.0f : 0.0f;
    dryGain = on ? 0.0f : 1.0f;
    fadeLength = RateBands::rampLength (sampleRate);
    fadeStep = 1.0f / (float) fadeLength;
    fadePosition = 0;
}

void ModuleContainerModel::startBypassFade()
{
    const bool on = isOn();
    // lastOn is the position already acted on, so repeated requests do not restart a fade.
    if (lastOn == on)
        return;

    // At 44100 Hz this is 198 samples. At least one is kept so that the division below holds.
    fadeLength = juce::jmax (1, (int) (sampleRate * 0.0045f));
    fadeStep = 1.0f / (float) fadeLength;
    fadePosition = 0;
    if (on)
    {
        bypassState = 1;
        wetGain = 0.0f;
        dryGain = 1.0f;
    }
    else
    {
        bypassState = 3;
        wetGain = 1.0f;
        dryGain = 0.0f;
    }
    lastOn = on;
}

void ModuleContainerModel::updateFilters() noexcept
{
    const float f = crossoverFrequency.load();
    if (f == appliedFrequency)
        return;
    highBand.setFrequency (f);
    lowBand.setFrequency (f);
    highBand.update();
    lowBand.update();
    appliedFrequency = f;
}

void ModuleContainerModel::carryOutRequests() noexcept
{
    // Takes all the bits at once; a request posted after this waits for the next call. The order
    // below matters, because the fade is judged against the state just put.
    const int requests = pending.exchange (0);
    if ((requests & putStateRequest) != 0)
        putOnOffStateWithoutFade (requestedBaseOn.load());
    if ((requests & fadeRequest) != 0)
        startBypassFade();
    if ((requests & partsRequest) != 0)
    {
        inputVolume.update();
        outputVolume.update();
    }
    // Checked whatever the bits say, which is why a new crossover frequency needs no request.
    updateFilters();
}

void ModuleContainerModel::startMixRamp()
{
    const float target = mixTarget.load();
    mixRampTarget = target;
    if (mixFirstRamp)
    {
        // The first ramp has no earlier mix to come from, so it starts at its target and the step
        // below becomes 0.
        mixCurrent = target;
        mixFirstRamp = false;
    }
    mixCount = 0;
    // A ramp begun while another is running starts from the mix reached so far and takes the full
    // length again: from 0.5 to 1 over 2048 samples the step is 0.5 / 2048.
    mixStep = (target - mixCurrent) / (float) mixRampLength;
}

void ModuleContainerModel::advanceMix() noexcept
{
    if (mixCount < mixRampLength)
    {
        ++mixCount;
        mixCurrent += mixStep;
        // Lands exactly on the target, dropping the rounding error of the added steps. The count
        // then stays at the length and the mix holds still.
        if (mixCount == mixRampLength)
            mixCurrent = mixRampTarget;
    }
}

void ModuleContainerModel::mixLines (float* left, float* right, int numSamples, float scale) noexcept
{
    if (! (lastMix == mixTarget.load()))
    {
        startMixRamp();
        // Remembers the target the ramp really took, not a fresh read, so a mix written in the
        // meantime is noticed at the next call.
        lastMix = mixRampTarget;
    }

    const float* otherLeft = line1Left.data();
    const float* otherRight = line1Right.data();
    for (int i = 0; i < numSamples; ++i)
    {
        advanceMix();
        const float keep = 1.0f - mixCurrent;
        left[i] = (mixCurrent * otherLeft[i] + keep * left[i]) * scale;
        right[i] = (mixCurrent * otherRight[i] + keep * right[i]) * scale;
    }
}

//==============================================================================
void ModuleContainerModel::processStereo (float* left, float* right, int numSamples)
{
    // Read once, so that a type set by another thread cannot change the routing halfway through
    // the block.
    const int kind = juce::jlimit ((int) serial, (int) crossover, type.load());

    if (kind == serial)
    {
        inputVolume.processStereo (left, right, numSamples);
        lines[0]->process (left, right, numSamples);
        lines[1]->process (left, right, numSamples);
        outputVolume.processStereo (left, right, numSamples);
        return;
    }

    // Parallel and crossover need the copy buffers; a longer block than they
    // hold is taken in chunks.
    const int capacity = (int) line1Left.size();
    // A capacity of 0 would keep the loop below from advancing.
    if (capacity <= 0)
        return;

    for (int start = 0; start < numSamples; start += capacity)
    {
        // With a capacity of 512, a block of 1200 is taken as 512, 512 and 176.
        const int n = juce::jmin (capacity, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        inputVolume.processStereo (l, r, n);
        std::copy (l, l + n, line1Left.data());
        std::copy (r, r + n, line1Right.data());
        lines[0]->process (l, r, n);
        lines[1]->process (line1Left.data(), line1Right.data(), n);

        const int outputs0 = lines[0]->getNumOutputs();
        const int outputs1 = lines[1]->getNumOutputs();
        // When one line has a single output and the other does not, its left channel is copied to
        // the right, so that the mix hears it on both sides.
        if (outputs0 != outputs1)
        {
            if (outputs0 == 1)
                std::copy (l, l + n, r);
            if (outputs1 == 1)
                std::copy (line1Left.data(), line1Left.data() + n, line1Right.data());
        }

        if (kind == crossover)
        {
            highBand.processStereo (l, r, n);
            lowBand.processStereo (line1Left.data(), line1Right.data(), n);
        }

        mixLines (l, r, n, kind == crossover ? 2.0f : 1.0f);
        outputVolume.processStereo (l, r, n);
    }
}

void ModuleContainerModel::process (float* left, float* right, int numSamples)
{
    if (numSamples <= 0)
        return;

    // The container's own sums (the crossover filters, the mix, the volumes,
    // the on/off fade) run outside its modules' engines, which flush
    // denormals only for themselves: without this, a crossover band decaying
    // inside a long block hands subnormal numbers on whenever the caller's
    // thread has flush-to-zero off.
    juce::ScopedNoDenormals noDenormals;

    // Returns before the requests are collected, so they stay pending until the first block after
    // loading.
    if (loading.load())
    {
        juce::FloatVectorOperations::clear (left, numSamples);
        juce::FloatVectorOperations::clear (right, numSamples);
        return;
    }

    // Done before the dry copy is taken, so the dry side of a fade carries the left input on both
    // channels too.
    if (getNumInputsUsed() == 1)
        std::copy (left, left + numSamples, right);

    // Checked against the buffers themselves: a block size stored without
    // reallocation must not let a block run past them.
    if (numSamples > blockSize || numSamples > (int) dryLeft.size())
        setBlockSize (numSamples, true);

    // Comes before the switch, so a fade asked for since the last block begins with this block's
    // first sample.
    carryOutRequests();

    switch (bypassState)
    {
        case 2:
            processStereo (left, right, numSamples);
            break;

        case 1:
        case 3:
        {
            // processStereo works in place, so the input must be saved for the dry side first.
            std::copy (left, left + numSamples, dryLeft.data());
            std::copy (right, right + numSamples, dryRight.data());
            processStereo (left, right, numSamples);

            // Noted before the loop, which sets bypassState to 0 when the fade ends.
            const bool fadingOut = bypassState == 3;
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = dryGain * dryLeft[(size_t) i] + wetGain * left[i];
                right[i] = dryGain * dryRight[(size_t) i] + wetGain * right[i];

                if (bypassState == 1 || bypassState == 3)
                {
                    // The gains move after they are used, so a fade-in's first sample is wholly
                    // dry. At the last step they are set to exactly 0 and 1, and the rest of the
                    // block plays with those.
                    if (++fadePosition >= fadeLength)
                    {
                        const bool in = bypassState == 1;
                        wetGain = in ? 1.0f : 0.0f;
                        dryGain = in ? 0.0f : 1.0f;
                        bypassState = in ? 2 : 0;
                    }
                    else if (bypassState == 1)
                    {
                        dryGain -= fadeStep;
                        wetGain += fadeStep;
                    }
                    else
                    {
                        wetGain -= fadeStep;
                        dryGain += fadeStep;
                    }
                }
            }

            // Otherwise old filter history and module tails would sound when the container is
            // switched on again.
            if (fadingOut && bypassState == 0)
            {
                clearState();
                for (auto& line : lines)
                    line->clear();
            }
            break;
        }

        case 0:
        // While off, the lines are not run and the input passes on unchanged, apart from the copy
        // to the right channel above.
        default:
            break;
    }
}
