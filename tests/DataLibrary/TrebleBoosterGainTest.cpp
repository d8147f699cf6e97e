// The treble booster (700) on the transistor curve the library computed,
// against its analog prototype at small signal: the input high-pass
// s / (s + wc), the common-emitter stage with its emitter bypassed (gain
// -gm Rc, gm = alpha Ie / Vt from the bias point solved here by bisection),
// the 19 kHz roll-off and the output network 0.0039 Ra s / (490000 + 390 s).
// So the pedal boosts: at its default Level (the pot passing a tenth) the
// treble comes out some 20 dB up, at every oversampling factor.

#include "DataLibrary/Catalogue.h"
#include "Dsp/Drives/Booster/TrebleBoosterEngine.h"
#include "IndependentSolves.h"
#include "LibraryFiles.h"
#include "support/DrivePedals.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using P = TollwickTrebleBooster::Parameter;
    using namespace DrivePedals;

    // The prototype's gain at hz, Level l and input corner fc.
    double prototypeGain (double hz, double level, double corner)
    {
        const auto* row = DataLibrary::findRow ("TTBR1");
        const auto& t = row->transistor;
        const double ie = IndependentSolves::transistorEmitter (t, row->idle) / t.emitterResistor;
        const double alpha = t.device.betaForward / (t.device.betaForward + 1.0);
        const double stage = alpha * ie / DataLibrary::Transistor::thermalVoltage * t.collectorResistor;
        const std::complex<double> s (0.0, 2.0 * M_PI * hz);
        const double ra = 100000.0 * (std::pow (81.0, level) - 1.0) / 80.0;
        const auto highpass = s / (s + 2.0 * M_PI * corner);
        const auto rolloff = 1.0 / (1.0 + s / (2.0 * M_PI * 19000.0));
        const auto output = 0.0039 * ra * s / (490000.0 + 390.0 * s);
        return std::abs (highpass * stage * rolloff * output);
    }

    TEST (TrebleBoosterGain, SmallSignalsHaveTheBypassedStagesGain)
    {
        const auto common = LibraryFiles::libraries().getParentDirectory().getParentDirectory();
        setenv ("FERROCANTO_COMMON_DATA_DIR", common.getFullPathName().toRawUTF8(), 1);
        const double fs = 48000.0, amplitude = 0.002;
        const int length = 12000, from = 6000;
        for (float level : { 0.5f, 1.0f })
            for (float choice : { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
            {
                auto e = make<TollwickTrebleBooster> ((float) fs, 128, [&] (TollwickTrebleBooster& b) {
                    b.setParameter (P::level, level);
                    b.setParameter (P::oversampling, choice);
                });
                ASSERT_FALSE (e->hasMissingData());
                for (double hz : { 1500.0, 3000.0, 6000.0 })
                {
                    std::vector<float> x ((size_t) length);
                    for (int i = 0; i < length; ++i)
                        x[(size_t) i] = sine (i, hz, fs, amplitude);
                    render (*e, x, 128);
                    std::complex<double> sum = 0.0;
                    for (int i = from; i < length; ++i)
                        sum += (double) x[(size_t) i] * std::polar (1.0, -2.0 * M_PI * hz * i / fs);
                    const double gain = 2.0 * std::abs (sum) / (length - from) / amplitude;
                    const double expected = prototypeGain (hz, level, 500.0);
                    EXPECT_NEAR (20.0 * std::log10 (gain / expected), 0.0, 0.5)
                        << "Level " << level << ", factor choice " << choice << ", " << hz << " Hz: " << gain << " vs " << expected;
                    if (level == 0.5f)
                        EXPECT_GT (20.0 * std::log10 (gain), 15.0) << hz; // a booster
                }
            }
    }
}
