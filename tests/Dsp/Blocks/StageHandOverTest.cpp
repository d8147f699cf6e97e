// A control change on one thread reaches the stage's design at the start of a
// block on the audio thread.

#include <gtest/gtest.h>

#include "Dsp/Blocks/CircuitFilterTestSupport.h"
#include "support/ControlThreadRun.h"
#include "support/FileNamespace.h"

#include <atomic>
#include <thread>

namespace FDEK_FILE_NAMESPACE
{
    using namespace CircuitFilterTest;

    // The network of a pot-controlled low pass: corner from 100 Hz to 5 kHz.
    template <int N>
    AnalogDesign potNetwork (double pot)
    {
        return prototypes (N, 100.0 * std::pow (50.0, pot))[0];
    }

    // Stages written the way the amp and pedal stages are.
    template <class Form>
    class PotStage : public Form
    {
    public:
        void setPot (double value)
        {
            pot.set (value);
            this->requestUpdate();
        }

        void update() override
        {
            ++updates;
            const auto d = potNetwork<Form::order> (pot.get());
            this->setCoefficients (d.den.data(), d.num.data());
        }

        int updates = 0;

    private:
        StageControl pot { 0.5 };
    };

    template <class Form>
    std::vector<double> targetOf (const Form& f)
    {
        if constexpr (std::is_base_of_v<SZBase5x, Form>)
            return std::vector<double> (f.getDesignedCoefficients(), f.getDesignedCoefficients() + Form::numCoefficients);
        else
            return std::vector<double> (f.getTargetCoefficients(), f.getTargetCoefficients() + Form::numCoefficients);
    }

    std::vector<double> expectedDesign (int order, double pot, double fs, const std::vector<double>& inUse = {})
    {
        AnalogDesign d;
        switch (order)
        {
            case 2: d = potNetwork<2> (pot); break;
            case 3: d = potNetwork<3> (pot); break;
            default: d = potNetwork<5> (pot); break;
        }
        double a0 = 0.0;
        std::vector<double> c ((size_t) BilinearDesign::numCoefficients (order));
        BilinearDesign::design (d.den.data(), d.num.data(), order, fs, a0, c.data(), inUse.empty() ? nullptr : inUse.data());
        return c;
    }

    // What an owner does at the start of a block, per family.
    void startBlock (PotStage<ModSZBase3y>& s) { s.startCoefficientRamp(); }
    void startBlock (PotStage<SZBase5x>& s) { s.beginBlock(); }
    void startBlock (PotStage<FxSZBase2>& s) { s.processMono (nullptr, 0); }

    template <class Stage>
    void checkRequestReachesBlockStart()
    {
        Stage stage;
        constexpr int order = Stage::order;
        stage.setSampleRate (48000.0f);
        stage.update(); // prepare
        const auto prepared = targetOf (stage);
        EXPECT_EQ (prepared, expectedDesign (order, 0.5, 48000.0));

        stage.setPot (0.9);
        stage.setPot (0.2);
        EXPECT_TRUE (stage.isUpdateRequested());
        EXPECT_EQ (stage.updates, 1) << "nothing is designed where the control changes";
        EXPECT_EQ (targetOf (stage), prepared);

        startBlock (stage);
        EXPECT_FALSE (stage.isUpdateRequested());
        EXPECT_EQ (stage.updates, 2) << "two changes between blocks make one design";
        EXPECT_EQ (targetOf (stage), expectedDesign (order, 0.2, 48000.0, prepared));

        startBlock (stage);
        EXPECT_EQ (stage.updates, 2);
    }

    TEST (StageHandOver, ARequestIsDesignedAtTheNextBlockStart)
    {
        checkRequestReachesBlockStart<PotStage<ModSZBase3y>>();
        checkRequestReachesBlockStart<PotStage<SZBase5x>>();
        checkRequestReachesBlockStart<PotStage<FxSZBase2>>();
    }

    // The time-varying form starts its ramp in the same call that designs.
    TEST (StageHandOver, TheRampStartsWithTheDesign)
    {
        PotStage<ModSZBase3y> stage;
        stage.setSampleRate (44100.0f);
        stage.update();
        stage.startCoefficientRamp();
        double x = 0.0;
        for (int n = 0; n < 3000; ++n)
            stage.processMono (x);
        stage.setPot (0.1);
        stage.startCoefficientRamp();
        EXPECT_TRUE (stage.isRamping());
        EXPECT_EQ (stage.getTransitionCount(), 0);
    }

    // A control hammered from another thread while blocks run: every output is
    // finite and, once the changes stop, the next block designs the last value.
    TEST (StageHandOver, ChangesFromAnotherThreadWhileBlocksRun)
    {
        PotStage<ModSZBase3y> stage;
        stage.setSampleRate (96000.0f);
        stage.update();

        double lastValue = 0.0;
        const bool allFinite = ControlThreadRun::blocksWhileControlsTurn<Noise> (stage, [&] {
            Noise noise;
            for (int i = 0; i < 20000; ++i)
            {
                lastValue = 0.5 + 0.5 * noise.next();
                stage.setPot (lastValue);
                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        });

        EXPECT_TRUE (allFinite);
        EXPECT_GT (stage.updates, 1);
        EXPECT_EQ (targetOf (stage), expectedDesign (3, lastValue, 96000.0));
    }
}
