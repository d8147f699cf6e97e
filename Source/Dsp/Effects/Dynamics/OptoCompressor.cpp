/*
 * Runs a feedback compressor whose gain stage is controlled by a light-dependent resistance. Each
 * step filters the input with the resistance found on the step before, clamps the result, and uses
 * it both as audio and as the rectifier's drive for the next resistance. The rectifier goes from
 * high-pass through a table lookup and a resistance law to attack and release smoothing and a
 * low-pass. Compression changes glide while running but snap in prepareBody.
 */
#include "Dsp/Effects/Dynamics/OptoCompressor.h"
#include "Dsp/Blocks/RateBands.h"

#include <algorithm>
#include <cmath>

void DODGainStageMK3::setSampleRate (float r) noexcept
{
    K = (double) (r + r);
    length = RateBands::rampLength (r);
}

void DODGainStageMK3::setCompression (float knob) noexcept { target = taper (1.0f - knob) * 500000.0f + 22000.0f; }

// The glide moves the resistor by the same factor each step. The stage's
// treble gain goes roughly as 1 / R (1 + 1.5 MOhm / R with the cell dark), so
// the gain the knob sets changes at an even pace in dB, which the cell's loop
// can follow. A glide even in ohms would leave most of the change in dB to
// its last few milliseconds, faster than the cell brightens: a knob written
// at once then kicked the level up by over 3 dB. Before any resistor is set
// (after initialise) there is nothing to glide from: the knob applies at once.
void DODGainStageMK3::startGlide() noexcept
{
    if (! (gainResistor > 0.0f))
    {
        snapGlide();
        return;
    }
    counter = 0;
    glide = (double) gainResistor;
    // After length steps the factors multiply up to target / glide: from 22000 to 88000 ohms the
    // halfway point is 44000, the geometric middle. Starting from the current resistor lets a
    // change in mid-glide go on without a jump.
    ratio = std::pow ((double) target / glide, 1.0 / (double) length);
}

void DODGainStageMK3::snapGlide() noexcept
{
    counter = length;
    gainResistor = target;
    glide = (double) target;
    ratio = 1.0;
}

void DODGainStageMK3::processSample (double& u, double r3) noexcept
{
    if (counter < length)
    {
        ++counter;
        glide *= ratio;
        // The last step writes the target itself, so rounding in the repeated products leaves no
        // residue.
        gainResistor = counter >= length ? target : (float) glide;
    }
    const double rg = (double) gainResistor;
    const double h = r3 * 5e-8 * rg + 0.15 * rg;
    const double l = (0.15 * r3 + h) * K;
    const double X = r3 + 3000000.0;
    // A first-order shelf by the bilinear transform, K being twice the rate. Gain is 1 at DC and 1
    // + 0.15 r3 / h at the top: with rg = 22000, r3 = 3 MOhm gives h = 6600 and a gain near 69,
    // while r3 = 3000 gives about 1.14. A falling cell resistance therefore lowers the level.
    const double y = ((l + X) * u + (X - l) * previousInput - (X - K * h) * previousOutput) / (K * h + X) - 1e-20;
    previousInput = u;
    previousOutput = y + 1e-20;
    u = y;
}

//==============================================================================
void DODRectifierLDR::setSampleRate (float r)
{
    rate = r;
    table.setSampleRate (r);
    table.setTableName ("TABBD", false);
    table.setOversampling (0);
    table.update();
    table.swapTables();
    inputHighpass.setSampleRate (r);
    outputLowpass.setSampleRate (r);
}

// The remaining distance shrinks to 0.368, about 1/e, after ms milliseconds. The rate must be set
// before this is used.
double DODRectifierLDR::coefficient (double ms, double r) noexcept { return std::exp (std::log (0.368) / (ms * r / 1000.0)); }

void DODRectifierLDR::initialise() noexcept
{
    release = coefficient (800.0, rate);
    inputHighpass.initialise();
    outputLowpass.initialise();
}

void DODRectifierLDR::update() noexcept
{
    inputHighpass.setCutoff (15.0f);
    inputHighpass.update();
    outputLowpass.setCutoff (100.0f);
    outputLowpass.update();
    attack = coefficient (3.5, rate);
    updateRelease();
}

// The knob spans 100 to 1500 ms; its middle gives the 800 ms that initialise starts with.
void DODRectifierLDR::updateRelease() noexcept { release = coefficient ((double) releaseKnob * 1400.0 + 100.0, rate); }

void DODRectifierLDR::clearState() noexcept
{
    resistanceLeft = resistanceRight = darkResistance;
    inputHighpass.clearState();
    outputLowpass.clearState();
}

double DODRectifierLDR::ldrLaw (double i) noexcept
{
    // The two fits meet here at about 97.1 kOhm. The second cannot serve smaller currents: its
    // denominator reaches zero near 0.000153.
    if (i < 0.00019818)
        return 999837.280601 * std::exp (-11766.7068506 * i);
    return 0.111140925425 / (1.0 - 1.00000387486 * std::exp (-0.025328226669 * i));
}

double DODRectifierLDR::ledCurrent (double u) noexcept
{
    double x = u;
    table.processMono2D (x, -u);
    return x;
}

double DODRectifierLDR::smooth (double r, double& previous) const noexcept
{
    const double c = r > previous ? release : attack; // darkening is slow, brightening fast
    const double s = (previous - r) * c + r;
    // The state is stored before the output low-pass, so the choice between attack and release
    // compares unfiltered resistances.
    previous = s;
    return s;
}

double DODRectifierLDR::processSample (double u) noexcept
{
    inputHighpass.highpassMono (u);
    double r = smooth (ldrLaw (ledCurrent (u)), resistanceLeft);
    outputLowpass.lowpassMono (r);
    return r;
}

void DODRectifierLDR::processSampleStereo (double& left, double& right) noexcept
{
    // Must come before the copies and the negated arguments below, which all need the filtered
    // samples.
    inputHighpass.highpassStereo (left, right);
    double l = left, r = right;
    table.processStereo2D (l, r, -left, -right);
    l = smooth (ldrLaw (l), resistanceLeft);
    r = smooth (ldrLaw (r), resistanceRight);
    outputLowpass.lowpassStereo (l, r);
    left = l;
    right = r;
}

//==============================================================================
DODCompressor::DODCompressor() : CompressorEngine ("DODCompressor")
{
    setSampleRate (sampleRate);
    initialiseEngine();
}

void DODCompressor::updateCompression() noexcept
{
    for (auto* s : { &stageLeft, &stageRight })
    {
        s->setCompression (getParameter (compressor));
        s->startGlide();
    }
}

void DODCompressor::updateRelease() noexcept
{
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.updateRelease();
}

void DODCompressor::prepareBody()
{
    for (auto* s : { &stageLeft, &stageRight })
    {
        // Snapping means the first block after a prepare already runs at the knob's resistor.
        // updateCompression glides instead, as audio may be running.
        s->setCompression (getParameter (compressor));
        s->snapGlide();
    }
    rectifier.setRelease (getParameter (releaseTime));
    rectifier.update();
    prepareOutput (outputHighpass, 31.830988f);
}

void DODCompressor::processBody (float* left, float* right, int numSamples)
{
    runBlock (
        left, right, numSamples, 0.8f,
        [this] (double u) {
            // Using the previous step's resistance breaks the feedback loop's circularity, so no
            // equation has to be solved within a step.
            stageLeft.processSample (u, 3.0 * ldrLeft);
            u = std::clamp (u, -5.0, 5.0);
            ldrLeft = rectifier.processSample (u);
            outputHighpass.processMono (u);
            return u;
        },
        [this] (double& l, double& r, bool link) {
            stageLeft.processSample (l, 3.0 * ldrLeft);
            stageRight.processSample (r, 3.0 * ldrRight);
            l = std::clamp (l, -5.0, 5.0);
            r = std::clamp (r, -5.0, 5.0);
            // The rectifier overwrites its arguments with resistances, so it works on copies and l
            // and r stay audio.
            double nl = l, nr = r;
            rectifier.processSampleStereo (nl, nr);
            // The smaller resistance means less gain, so the channel that needs more reduction
            // sets both. The rectifier's own smoothing states stay separate.
            if (link)
                nl = nr = std::min (nl, nr);
            ldrLeft = nl;
            ldrRight = nr;
            outputHighpass.processStereo (l, r);
        });
}
