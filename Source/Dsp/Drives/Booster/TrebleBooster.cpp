/*
 * Prepares and runs a treble booster circuit in which a high-pass, one device table, a roll-off
 * and an output stage are oversampled together. As prepareFilters sets the final rates, clears the
 * states and calls update, it belongs after setSampleRate and before audio. The high-pass corner
 * can change between blocks: beginBlock compares it with the one in force and takes it up before
 * any sample is processed.
 */
#include "Dsp/Drives/Booster/TrebleBooster.h"
#include "Dsp/Drives/Frame/WarmUpGate.h"

DallasRangemaster::DallasRangemaster()
{
    name = "FxModuleBase";
    loaded = table.load (tableId);
    DallasRangemaster::clearState();
    DallasRangemaster::initialise();
}

void DallasRangemaster::setSampleRate (float rate)
{
    FxModuleBase::setSampleRate (rate);
    highpass.setSampleRate (rate);
    table.reader.setSampleRate (rate);
    rolloff.setSampleRate (rate);
    output.setSampleRate (rate);
    setBaseSampleRate (rate);
}

void DallasRangemaster::clearState()
{
    highpass.clearState();
    table.reader.clearState();
    rolloff.clearState();
    output.clearState();
    OversamplingBase2::clearState();
}

void DallasRangemaster::initialise()
{
    highpass.initialise();
    table.reader.initialise();
    rolloff.initialise();
    output.initialise();
    OversamplingBase2::initialise();
}

void DallasRangemaster::update()
{
    // Recording the corner here keeps the next beginBlock from setting the same high-pass again.
    cornerInForce = corner;
    highpass.setCutoff (cornerInForce);
    highpass.update();
    rolloff.setCutoff (rolloffHz);
    rolloff.update();
    table.reader.update();
    output.update();
}

void DallasRangemaster::prepareFilters()
{
    updateRate();
    const float rate = getOversampledRate();
    highpass.setSampleRate (rate);
    rolloff.setSampleRate (rate);
    output.setSampleRate (rate);
    // The reader gets the exponent rather than the oversampled rate, and keeps its base rate from
    // setSampleRate.
    table.reader.setOversampling (getRequestedExponent());
    OversamplingBase2::prepareFilters();
    clearState();
    update();
}

void DallasRangemaster::beginBlock() noexcept
{
    // An exact comparison is enough, since cornerInForce is a plain copy of corner; an unchanged
    // corner costs no filter update.
    if (corner != cornerInForce)
    {
        cornerInForce = corner;
        highpass.setCutoff (corner);
        highpass.update();
    }
    output.beginBlock();
}

void DallasRangemaster::warmUp (int numSamples) noexcept
{
    WarmUpGate::runOnSilence (*this, numSamples);
}

void DallasRangemaster::processMono (float* samples, int numSamples)
{
    beginBlock();
    processOversampledMono (samples, numSamples, [this] (double& s) noexcept { chain (Lanes<1>::of (s)); });
}

void DallasRangemaster::processStereo (float* left, float* right, int numSamples)
{
    beginBlock();
    processOversampledStereo (left, right, numSamples,
                              [this] (double& l, double& r) noexcept { chain (Lanes<2>::of (l, r)); });
}
