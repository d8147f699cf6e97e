// The audio road: what the processor does with each block.
//
//   MIDI -> on/off crossfade around: input channel mode -> tuner feed ->
//   input gain -> tempo -> (a copy for the input meters) -> floor -> mono
//   end -> output gain -> limiter -> clip test -> input and output meters ->
//   clip light
//
// Everything runs in place on the block's first two channels, on the audio
// thread, without allocation except when a block is larger than any seen
// before. Samples that are not finite (from the host or from a module) are
// replaced by silence, so no NaN or infinity reaches the state of a filter,
// the limiter or the host.

#include "Processor/Plugin/PluginProcessor.h"
#include "Processor/Plugin/AudioScrub.h"
#include "Processor/Plugin/PeakMeters.h"

#include <cmath>
#include <cstring>

namespace
{
    // A settled gain of exactly 1 changes no sample that reaches its pass:
    // x * 1 is x for every finite x but a subnormal one (a zero of its sign
    // under the flush mode), and the scrubs in front of both passes leave no
    // subnormal. So the multiply is skipped there. The target is noticed
    // first, as the full call would, so a new gain starts its ramp in this
    // block as before.
    void applyGain (SmoothVolumeFx& gain, float* left, float* right, int n, bool skipAtUnity) noexcept
    {
        if (skipAtUnity)
        {
            gain.processStereo (left, right, 0);
            if (! gain.isRamping() && gain.getCurrentGain() == 1.0f)
                return;
        }
        gain.processStereo (left, right, n);
    }
} // namespace

void FerrocantoOneV2PluginAudioProcessor::applyLimiterSwitch() noexcept
{
    const bool wanted = limiterOn.load();
    if (wanted != limiterAppliedOn)
    {
        limiterAppliedOn = wanted;
        outputLimiter.setOn (wanted ? 1.0f : 0.0f);
        outputLimiter.startRamp();
    }
}

void FerrocantoOneV2PluginAudioProcessor::growBuffers (int numSamples)
{
    // A block larger than any announced: grow on the audio thread, drop nothing.
    blockSize = numSamples;
    maxBlockSize = juce::jmax (maxBlockSize, numSamples);
    floorModel->setBlockSize (numSamples, true);
    if ((int) monoScratch.size() < numSamples)
        monoScratch.assign ((size_t) numSamples, 0.0f);
    if ((int) dryBufferLeft.size() < numSamples)
    {
        dryBufferLeft.assign ((size_t) numSamples, 0.0f);
        dryBufferRight.assign ((size_t) numSamples, 0.0f);
    }
    if ((int) meterInputLeft.size() < numSamples)
    {
        meterInputLeft.assign ((size_t) numSamples, 0.0f);
        meterInputRight.assign ((size_t) numSamples, 0.0f);
    }
}

void FerrocantoOneV2PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    for (int ch = 0; ch < numChannels; ++ch)
        AudioScrub::scrubInput (buffer.getWritePointer (ch), n);

    if (! isPrepared)
        return;

    if (isSuspended())
    {
        buffer.clear();
        return;
    }

    // Output channels without an input carry no signal.
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();
    for (int ch = numInputs; ch < juce::jmin (numOutputs, numChannels); ++ch)
        buffer.clear (ch, 0, n);

    // Live-switch lock-out; a concurrent restart to 0 wins over this count.
    {
        int counter = liveSwitchLockoutCounter.load();
        if (counter < liveSwitchLockoutLength.load())
            liveSwitchLockoutCounter.compare_exchange_strong (counter, counter + n);
    }

    // The mapper's lock is only taken where there is something for it to do:
    // a message to map, or a learn whose window counts the block's samples.
    // With neither, its pass over the block changes nothing.
    if (! midi.isEmpty() || midiMapper.isLearnRunning())
        handleMidi (midi, n);
    applyLimiterSwitch();

    const bool target = onOffTarget.load();
    if (target != lastOnOff)
    {
        // Reversed mid-fade, the fade continues from the gains it reached.
        bypassFade.state = target ? BypassFadeState::fadingIn : BypassFadeState::fadingOut;
        lastOnOff = target;
    }
    if (bypassFade.state == BypassFadeState::bypassed || numChannels == 0 || n == 0)
        return;

    if (n > blockSize)
        growBuffers (n);

    float* left = buffer.getWritePointer (0);
    float* right = nullptr;
    if ((numInputs > 1 || numOutputs > 1) && numChannels > 1)
    {
        right = buffer.getWritePointer (1);
    }
    else
    {
        right = monoScratch.data();
        std::memcpy (right, left, sizeof (float) * (size_t) n);
    }
    const bool stereoInput = numInputs > 1 && numChannels > 1;

    if (bypassFade.state == BypassFadeState::active)
    {
        processAudio (left, right, n, stereoInput);
        return;
    }

    // Fading in or out: the processed block is mixed with the dry one.
    std::memcpy (dryBufferLeft.data(), left, sizeof (float) * (size_t) n);
    std::memcpy (dryBufferRight.data(), right, sizeof (float) * (size_t) n);
    processAudio (left, right, n, stereoInput);
    bypassFade.mix (left, right, dryBufferLeft.data(), dryBufferRight.data(), n);
}

void FerrocantoOneV2PluginAudioProcessor::processAudio (float* left, float* right, int n, bool stereoInput)
{
    const int mode = inputChannelMode.load();

    // 1. Input stage.
    if (mode == inputRight)
    {
        if (stereoInput)
            std::memcpy (left, right, sizeof (float) * (size_t) n);
        else
            std::memset (left, 0, sizeof (float) * (size_t) n);
    }
    else if (mode == inputSum && stereoInput)
    {
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
    }

    // 2. Tuner feed: before the input gain. A muted tuner silences the block here.
    if (mode == inputStereo)
        tuner->processStereo (left, right, n);
    else
        tuner->processMono (left, n);

    // 3. Input gain.
    applyGain (inputGainSmoother, left, right, n, AudioScrub::inputScrubLeavesNoSubnormals);

    // 4. Tempo: manual, or from the host's play head; sent once per change.
    if (! bpmSyncOn.load())
    {
        const float tempo = manualTempo.load();
        if (currentTempo != tempo)
        {
            floorModel->setTempo (tempo);
            currentTempo = tempo;
        }
    }
    else if (auto* playHead = getPlayHead())
    {
        // A host that gives no tempo (or a meaningless one) keeps the last.
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm) && *bpm > 0.0)
                    positionTempo = *bpm;

        const float tempo = (float) positionTempo;
        if (tempo != currentTempo)
        {
            floorModel->setTempo (tempo);
            hostTempo.store (tempo);
            currentTempo = tempo;
        }
    }

    // 5. Input meters: the block as the floor gets it, measured with the
    // output meters after the floor (step 12). Modes 0 to 2 measure the left
    // input into both input levels, so only the stereo mode keeps the right.
    const bool stereoMode = mode == inputStereo;
    std::memcpy (meterInputLeft.data(), left, sizeof (float) * (size_t) n);
    if (stereoMode)
        std::memcpy (meterInputRight.data(), right, sizeof (float) * (size_t) n);

    // 6. The floor's input count follows the mode.
    if (mode != lastInputChannelMode)
    {
        lastInputChannelMode = mode;
        arrangeFloorChannels (mode);
    }

    // 7. The floor.
    floorModel->process (left, right, n);
    AudioScrub::scrubFloorOutput (left, n);
    AudioScrub::scrubFloorOutput (right, n);

    // 8. Mono end.
    if (floorModel->getNumInputs() == 1 && floorModel->getNumOutputs() == 1)
        std::memcpy (right, left, sizeof (float) * (size_t) n);

    // 9. Output gain.
    applyGain (outputGainSmoother, left, right, n, true);

    // 10. Limiter (returns at once while inactive).
    outputLimiter.processStereo (left, right, n);

    // 11. Clip detection: a magnitude above 1.0 (exactly 1.0 is not a clip),
    // and 12. the input and output meters, the four side by side, in one
    // pass (the meters give the clip test of each source).
    {
        const float* const sources[PeakMeters::numMeters] = { meterInputLeft.data(),
                                                              stereoMode ? meterInputRight.data() : meterInputLeft.data(),
                                                              left, right };
        float levels[PeakMeters::numMeters] = { inputLevelLeft.load(), stereoMode ? inputLevelRight.load() : inputLevelLeft.load(),
                                                outputLevelLeft.load(), outputLevelRight.load() };
        const unsigned aboveOne = PeakMeters::run (sources, levels, n, meterDecay);
        if ((aboveOne & 0b1100u) != 0)
            secondsSinceClip = 0.0f;
        // The editor's timer reads each level on its own, with nothing to
        // order it against: relaxed stores, plain moves, where the default
        // order made each a locked exchange (about 20 cycles a block each).
        inputLevelLeft.store (levels[0], std::memory_order_relaxed);
        inputLevelRight.store (levels[1], std::memory_order_relaxed);
        outputLevelLeft.store (levels[2], std::memory_order_relaxed);
        outputLevelRight.store (levels[3], std::memory_order_relaxed);
    }

    // 13. Clip light: held 3 s of prepared blocks, only while the limiter is off.
    if (! limiterOn.load() && secondsSinceClip < 3.0f)
    {
        secondsSinceClip += blockDuration;
        clipIndicator.store (true, std::memory_order_relaxed);
    }
    else
    {
        clipIndicator.store (false, std::memory_order_relaxed);
    }
}
