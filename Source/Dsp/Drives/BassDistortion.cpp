/*
 * Prepares and runs a bass distortion circuit whose filters, diode table, transistor table, tone
 * stack and volume stage form one oversampled chain. The base rate comes in through setSampleRate,
 * and prepareFilters then moves the filters to the oversampled rate, clears the states and calls
 * update. Each block begins with beginBlock, after which the oversampling base passes the samples
 * through chain in mono or stereo, using the same stage objects for both.
 */
#include "Dsp/Drives/BassDistortion.h"
#include "Dsp/Drives/WarmUpGate.h"

GKDDAllStages::GKDDAllStages()
{
    name = "FxModuleBase";
    // Both loads run before their results are combined; joining the calls with && would skip the
    // transistor table whenever the diode table failed.
    const bool diodesLoaded = diodes.load (diodeTableId);
    const bool transistorLoaded = transistor.load (transistorTableId);
    loaded = diodesLoaded && transistorLoaded;
    GKDDAllStages::clearState();
    GKDDAllStages::initialise();
}

void GKDDAllStages::setKnob (int knob, float value) noexcept
{
    namespace N = BassDistortionNetworks;
    // WholeCircuit has already subtracted the index of the first drive parameter, so these are the
    // circuit's own knob numbers; a number outside the five is ignored.
    switch (knob)
    {
        case gain: gainStage.setKnob (N::Gain::gain, value); break;
        case low: toneStack.setKnob (N::ToneStack::low, value); break;
        case mid: toneStack.setKnob (N::ToneStack::mid, value); break;
        case high: toneStack.setKnob (N::ToneStack::high, value); break;
        case volume: volumeStage.setKnob (N::Volume::volume, value); break;
        default: break;
    }
}

// The filters hold the base rate only until prepareFilters replaces it with the oversampled one,
// so that call has to come after this one.
void GKDDAllStages::setSampleRate (float rate)
{
    FxModuleBase::setSampleRate (rate);
    input.setSampleRate (rate);
    gainStage.setSampleRate (rate);
    postGain.setSampleRate (rate);
    diodes.reader.setSampleRate (rate);
    postDiode.setSampleRate (rate);
    transistor.reader.setSampleRate (rate);
    rolloff.setSampleRate (rate);
    toneStack.setSampleRate (rate);
    volumeStage.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);
    peak.setSampleRate (rate);
    setBaseSampleRate (rate);
}

void GKDDAllStages::clearState()
{
    input.clearState();
    gainStage.clearState();
    postGain.clearState();
    diodes.reader.clearState();
    postDiode.clearState();
    transistor.reader.clearState();
    rolloff.clearState();
    toneStack.clearState();
    volumeStage.clearState();
    dcBlocker.clearState();
    peak.clearState();
    OversamplingBase2::clearState();
}

void GKDDAllStages::initialise()
{
    input.initialise();
    gainStage.initialise();
    postGain.initialise();
    diodes.reader.initialise();
    postDiode.initialise();
    transistor.reader.initialise();
    rolloff.initialise();
    toneStack.initialise();
    volumeStage.initialise();
    dcBlocker.initialise();
    peak.initialise();
    OversamplingBase2::initialise();
}

void GKDDAllStages::update()
{
    // The fixed peak and corner settings go in ahead of the update calls, so that those work from
    // them.
    peak.configure (BiquadFilter::peaking, peakHz, peakQ, peakDb);
    rolloff.setCutoff (rolloffHz);
    dcBlocker.setCutoff (dcBlockerHz);
    input.update();
    gainStage.update();
    postGain.update();
    diodes.reader.update();
    postDiode.update();
    transistor.reader.update();
    rolloff.update();
    toneStack.update();
    volumeStage.update();
    dcBlocker.update();
    peak.update();
}

void GKDDAllStages::prepareFilters()
{
    // Must precede getOversampledRate, which reads the result: a 48 kHz base at 4x gives the
    // filters 192 kHz.
    updateRate();
    const float rate = getOversampledRate();
    input.setSampleRate (rate);
    gainStage.setSampleRate (rate);
    postGain.setSampleRate (rate);
    postDiode.setSampleRate (rate);
    rolloff.setSampleRate (rate);
    toneStack.setSampleRate (rate);
    volumeStage.setSampleRate (rate);
    dcBlocker.setSampleRate (rate);
    peak.setSampleRate (rate);
    // The table readers keep the base rate from setSampleRate and take the oversampling as an
    // exponent instead.
    diodes.reader.setOversampling (getRequestedExponent());
    transistor.reader.setOversampling (getRequestedExponent());
    OversamplingBase2::prepareFilters();
    // State gathered at the old rate must not run on into the new one.
    clearState();
    update();
}

void GKDDAllStages::beginBlock() noexcept
{
    // Only the stages with knobs need work at a block start; the others have no setting that moves
    // between blocks.
    gainStage.beginBlock();
    toneStack.beginBlock();
    volumeStage.beginBlock();
}

void GKDDAllStages::warmUp (int numSamples) noexcept
{
    WarmUpGate::runOnSilence (*this, numSamples);
}

void GKDDAllStages::processMono (float* samples, int numSamples)
{
    beginBlock();
    processOversampledMono (samples, numSamples, [this] (double& s) noexcept { chain (Lanes<1>::of (s)); });
}

void GKDDAllStages::processStereo (float* left, float* right, int numSamples)
{
    beginBlock();
    // Left and right go through the chain together as two lanes of one call.
    processOversampledStereo (left, right, numSamples,
                              [this] (double& l, double& r) noexcept { chain (Lanes<2>::of (l, r)); });
}
