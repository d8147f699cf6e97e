/*
 * Gives the two companding delays their fixed compander capacitances and filter corners, then has
 * each constructor call initialiseEngine last, so that it runs with those values already in the
 * stages.
 */
#include "Dsp/Effects/Delay/BucketBrigadeDelays.h"

BossDD3::BossDD3() : DelayEngineOf ("BossDD3")
{
    compressor.setCapacitance (6.8e-7f);
    expander.setCapacitance (6.8e-7f);
    delayInputHighpass.setCutoff (5.0f);
    outputHighpass.setCutoff (40.0f);
    initialiseEngine();
}

EHXMemoryMan::EHXMemoryMan() : DelayEngineOf ("EHXMemoryMan")
{
    compressor.setCapacitance (1e-06f);
    expander.setCapacitance (1e-06f);
    antiAliasingLowpass.setCutoff (4822.877f);
    feedbackLowpass1.setCutoff (3386.2754f);
    feedbackLowpass2.setCutoff (6700.0f);
    feedbackHighpass1.setCutoff (28.0f);
    feedbackHighpass2.setCutoff (36.0f);
    initialiseEngine();
}
