#include "DataLibrary/Catalogue.h"

#include <cmath>

namespace DataLibrary
{
    Axis makeAxis (double idle, double below, double above, int steps)
    {
        // The smallest power-of-two step whose grid covers both sides.
        double step = std::ldexp (1.0, (int) std::floor (std::log2 ((below + above) / steps)));
        for (;;)
        {
            const int under = (int) std::ceil (below / step - 1e-9);
            if (under <= steps && (steps - under) * step >= above - 1e-9)
                return { idle - under * step, idle + (steps - under) * step, steps + 1 };
            step *= 2.0;
        }
    }

    std::vector<std::string> Row::files() const
    {
        switch (kind)
        {
            case Kind::curve:
                return { fileName.empty() ? id + "Output.dat" : fileName };
            case Kind::pca2:
            case Kind::pca2VinVc:
            case Kind::pca4:
                return { id + ".meta", id + ".dat" };
            case Kind::cabinet:
                return { microphone + ".dat" };
        }
        return {};
    }

    void Row::solveRest()
    {
        switch (device)
        {
            case Device::triode:
            {
                const auto p = triode.rest();
                rest.plate = p.plate;
                rest.cathode = p.cathode;
                break;
            }
            case Device::inverter:
                rest.tail = inverter.restTailCurrent();
                rest.output = inverter.output (0.0, rest.tail);
                break;
            case Device::powerHalf:
                rest.grid = power.idleGrid();
                rest.current = power.plateCurrent (rest.grid);
                break;
            case Device::transistor:
            {
                const auto p = transistor.solve (idle);
                rest.emitter = p.emitter;
                rest.output = transistor.collectorResistor > 0.0 ? p.collector : p.emitter;
                break;
            }
            case Device::diode:
            case Device::speaker:
                break;
        }
    }

    std::string Row::folder() const
    {
        return kind == Kind::cabinet ? "Cabinets/" + cabinet : "LookUpTables";
    }

    namespace
    {
        // -------------------------------------------------- grid sizes
        constexpr int curveSteps = 4096; // 4097 points
        constexpr int pcaSteps = 256;    // 257 x points
        constexpr int stateSteps = 64;   // 65 state points

        // -------------------------------------------------- triode stages
        // The stages of our amps, by job. Triode constants: index 0 the
        // high-mu preamp triode, 1 the low-mu driver, 2 the medium-mu one.
        TriodeStage inputStage() // first stage: the program's valve stage as it is
        {
            return {};
        }
        TriodeStage brightInputStage() // small cathode capacitor: bass left unbypassed
        {
            TriodeStage s;
            s.cathodeResistor = 2700.0;
            s.cathodeCapacitor = 0.68e-6;
            s.gridStopper = 34e3;
            return s;
        }
        TriodeStage hotStage() // later gain stage, hot bias, large grid stopper
        {
            TriodeStage s;
            s.supply = 320.0;
            s.cathodeResistor = 820.0;
            s.cathodeCapacitor = 2.2e-6;
            s.gridStopper = 470e3;
            return s;
        }
        TriodeStage coldStage() // cold clipper: 10k cathode, clips early on the bottom
        {
            TriodeStage s;
            s.cathodeResistor = 10e3;
            s.cathodeCapacitor = 1e-6;
            s.gridStopper = 470e3;
            return s;
        }
        TriodeStage unbypassed (TriodeStage s)
        {
            s.cathodeCapacitor = 0.0;
            return s;
        }
        TriodeStage recoveryStage() // medium-mu recovery / driver stage
        {
            TriodeStage s;
            s.tube = 2;
            s.plateLoad = 47e3;
            s.cathodeResistor = 1000.0;
            s.cathodeCapacitor = 10e-6;
            s.gridStopper = 10e3;
            return s;
        }
        TriodeStage driverStage() // low-mu driver ahead of the inverter
        {
            TriodeStage s;
            s.tube = 1;
            s.supply = 330.0;
            s.plateLoad = 33e3;
            s.cathodeResistor = 1200.0;
            s.cathodeCapacitor = 4.7e-6;
            s.gridStopper = 10e3;
            return s;
        }

        // ---------------------------------------------------- row builders
        Row triodeCurve (const std::string& id, TriodeStage stage, double idle, double below, double above,
                         double scale = -1.0)
        {
            Row r;
            r.id = id;
            r.kind = Kind::curve;
            r.triode = stage;
            r.idle = idle;
            r.x = makeAxis (idle, below, above, curveSteps);
            r.scale = scale;
            return r;
        }

        // The cathode state runs from a cut-off tube (Vk = 0) to several
        // times its rest voltage under grid current.
        Row triodeRecurrent (const std::string& id, TriodeStage stage, double idle, double below, double above,
                             double scale = -1.0)
        {
            Row r;
            r.id = id;
            r.kind = Kind::pca2;
            r.triode = stage;
            r.idle = idle;
            r.x = makeAxis (idle, below, above, pcaSteps);
            const double vk = stage.rest().cathode;
            r.y = makeAxis (0.0, vk + 0.25, 3.0 * vk + 1.0, stateSteps);
            r.scale = scale;
            return r;
        }

        // The coupling capacitor follows slow input swings both ways and
        // charges further on positive peaks through grid current.
        Row triodeCoupled (const std::string& id, TriodeStage stage, double idle, double below, double above,
                           double scale = -1.0)
        {
            Row r = triodeRecurrent (id, stage, idle, below, above, scale);
            r.kind = Kind::pca2VinVc;
            r.y = makeAxis (0.0, 0.6 * below, 1.1 * above, stateSteps);
            return r;
        }

        // A 2-D stage whose small-signal distortion matters: its operating
        // point sits where the surface bends hardest (a cold clipper near
        // cut-off, a coupled stage behind it). The surface between grid
        // points is bilinear, so a small swing around a grid point straddles
        // a corner whose distortion is the same at every level: a floor that
        // hides the circuit's own harmonics (they fall with the swing). Four
        // times the input points shrink the corners' error sixteen-fold. The
        // idle input stays on the grid, so silence still reads exactly 0.
        Row finelyGridded (Row r)
        {
            r.x = makeAxis (r.idle, r.idle - r.x.min, r.x.max - r.idle, 4 * pcaSteps);
            return r;
        }

        Row inverterCurve (const std::string& id, double scale = 1.0)
        {
            Row r;
            r.id = id;
            r.kind = Kind::curve;
            r.device = Device::inverter;
            r.x = makeAxis (0.0, 60.0, 40.0, curveSteps);
            r.scale = scale;
            return r;
        }

        Row inverterCoupled (const std::string& id, double scale = 1.0)
        {
            Row r = inverterCurve (id, scale);
            r.kind = Kind::pca2VinVc;
            r.x = makeAxis (0.0, 60.0, 40.0, pcaSteps);
            r.y = makeAxis (0.0, 36.0, 44.0, stateSteps);
            return r;
        }

        // Power halves: the chain puts the idle at its grid bias, moves it by
        // the Bias knob (+- range/2), lifts it by up to the sag limit, and the
        // signal swings around that by up to the drive's peak.
        constexpr double drivePeak = 80.0;

        // The level rule: the chains' make-up gains are fixed, so the power
        // table's output scale is chosen so that make-up x scale is the same
        // for every family (referenceMakeup): full drive then reaches the same
        // output level in every amp, and the chains' own ratios between their
        // channels stay as designed.
        constexpr double referenceMakeup = 0.001;

        Row powerCurve (const std::string& id, int tube, double gridBias, double biasRange, double sagLimit,
                        double makeup)
        {
            Row r;
            r.id = id;
            r.kind = Kind::curve;
            r.device = Device::powerHalf;
            r.power.tube = tube;
            r.idle = gridBias;
            r.gridBias = gridBias;
            r.biasRange = biasRange;
            r.sagLimit = sagLimit;
            r.x = makeAxis (gridBias, biasRange / 2 + drivePeak, biasRange / 2 + sagLimit + drivePeak, curveSteps);
            r.scale = referenceMakeup / makeup;
            return r;
        }

        Row powerCoupled (const std::string& id, int tube, double gridBias, double biasRange, double sagLimit,
                          double makeup)
        {
            Row r = powerCurve (id, tube, gridBias, biasRange, sagLimit, makeup);
            r.kind = Kind::pca2;
            r.x = makeAxis (gridBias, biasRange / 2 + drivePeak, biasRange / 2 + sagLimit + drivePeak, pcaSteps);
            r.y = makeAxis (0.0, 4.0, 60.0, stateSteps);
            return r;
        }

        const Diode silicon { 2.52e-9, 1.752 };
        const Diode germanium { 2e-7, 1.3 };
        const Diode lightEmitting { 1e-18, 1.9 };

        Row diodeCurve (const std::string& id, Diode d, int forward, int reverse, double resistance, double reach,
                        bool amp = false)
        {
            Row r;
            r.id = id;
            r.kind = Kind::curve;
            r.device = Device::diode;
            r.ampTable = amp;
            r.diode.diode = d;
            r.diode.forwardCount = forward;
            r.diode.reverseCount = reverse;
            r.diode.resistance = resistance;
            r.x = makeAxis (0.0, reach, reach, curveSteps);
            return r;
        }

        // PCA4: x over +-4.5 (the op-amp limit holds the drive below 4.4) in
        // steps of 1/32; the state (the previous output) over the diode
        // voltages the drive can reach.
        Row diodeRecurrent (const std::string& id, Diode d, int forward, int reverse, double resistance,
                            double capacitance)
        {
            Row r = diodeCurve (id, d, forward, reverse, resistance, 4.5);
            r.kind = Kind::pca4;
            r.diode.capacitance = capacitance;
            r.x = { -4.5, 4.5, 289 };
            const double reach = std::fmax (r.diode.solveStatic (4.6), -r.diode.solveStatic (-4.6)) * 1.15;
            const double step = 1.0 / 64.0;
            const int half = (int) std::ceil (reach / step);
            r.y = { -half * step, half * step, 2 * half + 1 };
            return r;
        }

        Row transistorCurve (const std::string& id, TransistorStage stage, double idle, double below, double above,
                             double scale)
        {
            Row r;
            r.id = id;
            r.kind = Kind::curve;
            r.device = Device::transistor;
            r.ampTable = false;
            r.transistor = stage;
            r.idle = idle;
            r.x = makeAxis (idle, below, above, curveSteps);
            r.scale = scale;
            return r;
        }

        // Germanium treble booster: base bias 1.5146 V, 10k collector, 3.9k
        // emitter bypassed by 47 uF (the stage's gain is gm Rc, some 40 dB
        // at its 0.33 mA, not Rc / Re). Bass distortion: emitter follower
        // from 9 V at 4.7 V bias.
        TransistorStage boosterTransistor()
        {
            TransistorStage t;
            t.device = { 7.7e-8, 90.0, 5.0 };
            t.emitterCapacitor = 47e-6;
            return t;
        }
        TransistorStage followerTransistor()
        {
            TransistorStage t;
            t.collectorResistor = 0.0;
            t.emitterResistor = 10e3;
            return t;
        }

        // -------------------------------------------------------- cabinets
        struct CabinetSpec
        {
            const char* name;
            SpeakerVoice voice;
        };

        // resonance, Q, open back, break-up Hz, break-up dB, cutoff, beaming, bass
        const CabinetSpec cabinets[] = {
            { "1 x 8 - Cloth Grill", { 130.0, 0.9, 1.0, 3200.0, 3.0, 6500.0, 0.6, 0.0 } },
            { "1x12 - German (Bass)", { 75.0, 0.8, 0.0, 1800.0, 2.0, 4500.0, 1.0, 1.0 } },
            { "1x12 - Hot-Rodded", { 95.0, 1.1, 0.7, 2600.0, 5.0, 5800.0, 1.0, 0.0 } },
            { "1x12 - Red Tolex", { 100.0, 1.0, 0.8, 2400.0, 4.0, 5400.0, 1.0, 0.0 } },
            { "2x12 - AC Tone", { 95.0, 1.0, 1.0, 3000.0, 6.0, 6200.0, 0.9, 0.0 } },
            { "2x12 - Black Tolex", { 90.0, 1.0, 0.8, 2600.0, 4.0, 5600.0, 1.0, 0.0 } },
            { "2x12 - Black Twin", { 85.0, 0.9, 1.0, 2800.0, 3.5, 6000.0, 1.0, 0.0 } },
            { "2x12 - Combo Fifty", { 90.0, 1.1, 0.6, 2200.0, 4.5, 5200.0, 1.1, 0.0 } },
            { "2x12 - Dual Rocker", { 85.0, 1.2, 0.0, 2300.0, 5.0, 5000.0, 1.1, 0.0 } },
            { "2x12 - Full Range", { 80.0, 0.8, 0.5, 3500.0, 2.5, 7500.0, 0.8, 0.0 } },
            { "2x12 - Hybrid", { 88.0, 1.1, 0.3, 2500.0, 4.5, 5500.0, 1.0, 0.0 } },
            { "2x12 - Metal Rocker", { 82.0, 1.3, 0.0, 2100.0, 6.0, 4900.0, 1.2, 0.0 } },
            { "2x12 - NT Tone", { 92.0, 1.0, 0.9, 3300.0, 5.0, 6500.0, 0.9, 0.0 } },
            { "2x12 - Oversized Fifty", { 80.0, 1.0, 0.4, 2200.0, 4.0, 5100.0, 1.1, 0.0 } },
            { "4x10 - California (Bass)", { 70.0, 0.9, 0.0, 2200.0, 2.5, 5000.0, 0.9, 1.0 } },
            { "4x10 - Tweed Bass", { 90.0, 0.8, 1.0, 2700.0, 3.0, 5600.0, 0.9, 0.0 } },
            { "4x12 - Classic British", { 80.0, 1.2, 0.0, 2000.0, 5.0, 4800.0, 1.2, 0.0 } },
            { "4x12 - Closed Back", { 78.0, 1.3, 0.0, 2200.0, 5.0, 5000.0, 1.2, 0.0 } },
            { "4x12 - Half Back", { 82.0, 1.0, 0.5, 2300.0, 4.5, 5100.0, 1.1, 0.0 } },
            { "4x12 - Heavy Duty", { 75.0, 1.4, 0.0, 2100.0, 5.5, 4700.0, 1.3, 0.0 } },
            { "4x12 - Heavy Fifty", { 76.0, 1.3, 0.0, 2400.0, 6.0, 5000.0, 1.2, 0.0 } },
            { "4x12 - Lead British", { 80.0, 1.25, 0.0, 2500.0, 6.5, 5200.0, 1.2, 0.0 } },
            { "4x12 - Metal US", { 72.0, 1.4, 0.0, 2300.0, 6.0, 5000.0, 1.3, 0.0 } },
            { "4x12 - Modern US", { 74.0, 1.3, 0.0, 2600.0, 5.0, 5300.0, 1.2, 0.0 } },
            { "4x12 - Reissue British", { 80.0, 1.2, 0.0, 2200.0, 5.5, 5000.0, 1.2, 0.0 } },
            { "4x12 - Standard British", { 78.0, 1.2, 0.0, 2100.0, 5.0, 4900.0, 1.2, 0.0 } },
            { "4x12 - Vintage British", { 85.0, 1.1, 0.0, 1900.0, 4.0, 4600.0, 1.1, 0.0 } },
            { "8x10 - Classic USA (Bass)", { 60.0, 0.9, 0.0, 2000.0, 2.0, 4800.0, 0.9, 1.0 } },
            { "DI Box", {} },
        };

        struct MicSpec
        {
            const char* name;
            MicVoice voice;
        };

        // presence dB, presence Hz, low cut, high cut, proximity dB
        const MicSpec microphones[] = {
            { "Dynamic 57", { 5.0, 5500.0, 60.0, 15000.0, 6.0 } },
            { "Condenser", { 2.0, 11000.0, 25.0, 20000.0, 3.0 } },
            { "Ribbon", { -2.0, 4000.0, 30.0, 9000.0, 9.0 } },
        };

        std::vector<Row> build()
        {
            std::vector<Row> rows;
            auto add = [&] (Row r) {
                r.solveRest();
                rows.push_back (std::move (r));
            };

            // First stages see the guitar (up to a few volts after the
            // chains' input factors); later stages see tens of volts.
            constexpr double firstBelow = 10.0, firstAbove = 6.0;
            constexpr double laterBelow = 40.0, laterAbove = 30.0;

            // ---------------------------------------------- Brandole
            // Power make-ups (geometric mean of the family's channels).
            add (triodeRecurrent ("BRD0T1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeCurve ("BRD0T2", unbypassed (hotStage()), 0.0, laterBelow, laterAbove));
            add (inverterCurve ("BRD0TI"));
            add (powerCurve ("BRD0TP", 1, 0.0, 80.0, 50.0, 0.000893));
            add (triodeRecurrent ("BRD1T1", brightInputStage(), 0.0, firstBelow, firstAbove));
            add (triodeCurve ("BRD1T2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("BRD1T3", unbypassed (coldStage()), 0.0, laterBelow, laterAbove));
            add (inverterCurve ("BRD1TI"));
            add (powerCurve ("BRD1TP", 1, 0.0, 80.0, 50.0, 0.00162));
            add (triodeRecurrent ("BRD2T1", inputStage(), 0.0, firstBelow, firstAbove));
            add (diodeCurve ("BRD2D1", silicon, 1, 1, 10e3, 32.0, true));
            add (triodeCurve ("BRD2T2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("BRD2T3", unbypassed (coldStage()), 0.0, laterBelow, laterAbove, -5.6));
            add (inverterCurve ("BRD2TI"));
            add (powerCurve ("BRD2TP", 1, 0.0, 80.0, 50.0, 0.00177));

            // ---------------------------------------------- Pistrel
            // The chains read Tube2 at x - 1 and, in the vibrato channel,
            // Tube3 at 23.2558139535 x - 33 of Tube2's output x. Tube2 gives
            // volts, as every stage that feeds the phase inverter does (the
            // normal channel ends there); Tube3 is drawn over the chain's
            // coordinate, its grid seeing the swing divided back by the
            // factor, so its axis is that much wider.
            constexpr double vibratoFactor = 23.2558139535;
            add (triodeRecurrent ("PST01T1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("PST01T2", inputStage(), -1.0, laterBelow, laterAbove));
            {
                Row tube3 = triodeRecurrent ("PST01T3", hotStage(), -33.0, laterBelow * vibratoFactor,
                                             laterAbove * vibratoFactor);
                tube3.inputScale = 1.0 / vibratoFactor;
                add (tube3);
            }
            add (inverterCoupled ("PST01TI"));
            add (powerCurve ("PST01TP", 0, -40.0, 30.0, 50.0, 0.0022));
            add (triodeRecurrent ("PST2T1", brightInputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("PST2T2", inputStage(), 0.0, laterBelow, laterAbove));
            add (triodeCoupled ("PST2T3", hotStage(), 0.0, laterBelow, laterAbove));
            add (inverterCoupled ("PST2TI"));
            add (powerCurve ("PST2TP", 0, -45.0, 30.0, 50.0, 0.0013));

            // ---------------------------------------------- Glaivor
            // Power make-ups tuned so that every channel at its defaults
            // sits near the channel-stage amps' median (the level test).
            add (triodeCurve ("GLV00TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("GLV00TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (inverterCoupled ("GLV00TPI"));
            add (powerCurve ("GLV00TPA", 1, -4.0, 20.0, 50.0, 0.000725));
            add (triodeRecurrent ("GLV01TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("GLV01TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (inverterCoupled ("GLV01TPI"));
            for (const char* prefix : { "GLV10", "GLV11" })
            {
                const std::string p (prefix);
                add (triodeRecurrent (p + "TP1", inputStage(), 0.0, firstBelow, firstAbove));
                add (triodeRecurrent (p + "TP2", hotStage(), 0.0, laterBelow, laterAbove));
                add (finelyGridded (triodeRecurrent (p + "TP3", coldStage(), 0.0, laterBelow, laterAbove)));
                add (inverterCoupled (p + "TPI"));
                add (powerCurve (p + "TPA", 1, -4.0, 20.0, 50.0, p == "GLV10" ? 0.00082 : 0.00056));
            }
            for (const char* prefix : { "GLV20", "GLV21" })
            {
                const std::string p (prefix);
                add (triodeRecurrent (p + "TP1", inputStage(), 0.0, firstBelow, firstAbove));
                add (triodeRecurrent (p + "TP2", hotStage(), 0.0, laterBelow, laterAbove));
                add (finelyGridded (triodeRecurrent (p + "TP3", coldStage(), 0.0, laterBelow, laterAbove)));
                add (finelyGridded (triodeCoupled (p + "TP4", hotStage(), 0.0, laterBelow, laterAbove)));
                add (inverterCoupled (p + "TPI"));
                add (powerCurve (p + "TPA", 1, -4.0, 20.0, 50.0, p == "GLV20" ? 0.00206 : 0.00113));
            }

            // ---------------------------------------------- Tollwick
            // Output pairs with a coupling-capacitor state. The chains' only
            // level is the transformer's output gain (0.00182, 0.0012,
            // 0.00158), but at their defaults these amps drive their output
            // pair far less than the other families do, so taking those
            // gains as make-ups left them 8-13 dB under the level rule. The
            // make-ups are tuned, as Glaivor's are, so that each amp at its
            // defaults sits near the channel-stage amps' median.
            const double tollwickBias[] = { -7.5, -11.0, -11.0 }, tollwickSag[] = { 262.0, 360.0, 370.0 };
            const double tollwickGain[] = { 0.000455, 0.00048, 0.000451 };
            for (int m = 0; m < 3; ++m)
            {
                const std::string p = "TWK" + std::to_string (m) + "0";
                add (triodeRecurrent (p + "TP1", brightInputStage(), 0.0, firstBelow, firstAbove));
                add (triodeRecurrent (p + "TP2", inputStage(), 0.0, laterBelow, laterAbove));
                add (inverterCoupled (p + "TPI"));
                Row power = powerCoupled (p + "TPA", 2, tollwickBias[m], 20.0, tollwickSag[m], tollwickGain[m]);
                power.power.supply = 330.0;
                power.power.screen = 320.0;
                power.power.load = 900.0;
                add (power);
            }

            // ---------------------------------------------- Diodrum
            // The driver (Tube5) feeds the phase inverter through the output
            // network (MBDROutputStage), which the chain holds as its
            // circuit's shape at 1/569.6 of the circuit's level: its gain
            // rises from 0.57/569.6 in the mid band to b2/a2 = 1/569.6 where
            // its capacitors pass everything. A passive network of that shape
            // (a divider whose series resistor a treble capacitor bridges)
            // reaches at most 1 there: 1 less what the driver's own plate
            // resistance takes against the divider, a few k against hundreds
            // of k, under 1 %. The driver table carries the factor, so the
            // inverter sees the plate swing through the physical network:
            // 0.57 in the mid band, 1 at the top. (A factor of 1000, the
            // driver read in millivolts, made the network a gain of 1.76 at
            // the top, which no passive network has: the inverter saw 4.9 dB
            // too much and the clean channel clipped its power amp at
            // -20 dBFS, 22 % THD.)
            // The power make-up is tuned, as Glaivor's and Tollwick's are, so
            // that the channels sit around the channel-stage amps' median; A's
            // clean channel reads every table its louder channels read and
            // sits under the window at its defaults (the level test says why).
            constexpr double outputNetworkTop = 3.201669375e-10 / 1.823804244375e-7; // b2 / a2
            constexpr double driverThroughOutputNetwork = -1.0 / outputNetworkTop;
            add (triodeRecurrent ("DDR00TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("DDR00TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("DDR00TP3", unbypassed (coldStage()), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("DDR00TP5", driverStage(), 0.0, laterBelow, laterAbove,
                                  driverThroughOutputNetwork));
            add (inverterCoupled ("DDR00TPI"));
            add (powerCurve ("DDR00TPA", 2, -54.0, 10.0, 50.0, 0.049));
            add (triodeRecurrent ("DDR10TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("DDR10TP3", unbypassed (coldStage()), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("DDR10TP4", recoveryStage(), 0.0, laterBelow, laterAbove));

            // ---------------------------------------------- Tressa
            // The stages, from the networks around them. Every 1-D stage
            // after the second triode sits behind a divider: -28 to -36 dB
            // (A's post-Tube2 networks, B Ch3's x0.0587, C Ch3's x0.2 with
            // its post-Tube2 network), -21 to -29 dB (the post-Tube4 and
            // post-Tube5 networks), -10 to -33 dB in C Ch1 and Ch2. A divider
            // that deep sets how hard the next gain stage is hit; it does not
            // feed a stage that loses level again. Drawn as unbypassed cold
            // stages (gain 7.8) the cascades lost 10-18 dB per divider and
            // stage, the lead channels hardly clipped and every channel sat
            // 25-60 dB under the amps' level. So:
            //  - TP3, TP5: the cold 10k stage with its cathode bypassed (gain
            //    37). Biased near cut-off, each still clips first on its cold
            //    side, but the cascade keeps its gain, as a lead channel's
            //    does; the 1-D form holds the cathode at rest, as a large
            //    bypass capacitor does.
            //  - TP6: the last preamp stage feeds the tone stack through a
            //    -28 dB network; a high-mu stage on 100k (gain 58, +-85 V),
            //    not the medium-mu recovery stage (gain 24).
            //  - TP7 (long chain): it follows the master, which takes the tone
            //    stack's output down 40 dB at mid position, and feeds the
            //    phase inverter: the make-up stage, high-mu on 100k with a
            //    bypassed cathode (gain 58), not a low-mu driver (14).
            // B's three-tube channels keep their 2-D cold third stage (its
            // 1 uF bypass is flat above 16 Hz); the first stages and the hot
            // 2-D stages keep their jobs.
            //
            // What follows the power table in a Tressa chain is more than its
            // block make-up: the pairs in parallel add, and the output
            // transformer scales (0.035 long chain, 0.05 short). The level rule
            // counts all of it, as Tollwick's rows count their transformer.
            constexpr double tressaBCh2Scale = -2.5, tressaCCh2Scale = -0.7;
            auto tressaPowerGain = [] (int pairs, double transformerGain, double makeUp) {
                return pairs * transformerGain * makeUp;
            };
            auto tressaPower = [&] (const std::string& p, double bias, double range, double sag) {
                add (triodeCurve (p + "TP7", inputStage(), 0.0, laterBelow, laterAbove));
                add (inverterCurve (p + "TPI"));
                add (powerCurve (p + "TPA", 0, bias, range, sag, tressaPowerGain (2, 0.035, 0.045)));
            };
            add (triodeRecurrent ("Tressa00TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("Tressa00TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa00TP3", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("Tressa00TP4", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa00TP5", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa00TP6", inputStage(), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("Tressa01TP2", coldStage(), 0.0, laterBelow, laterAbove));
            tressaPower ("Tressa00", -40.97, 12.0, 5.0);
            add (triodeRecurrent ("Tressa10TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("Tressa10TP2", hotStage(), 0.0, laterBelow, laterAbove));
            // B's channel 2 is the louder of the two channels on these
            // tables; its third stage's output scale brings it to the level
            // of the other amps (channel 1 follows, under the window: see
            // the level rule).
            add (triodeRecurrent ("Tressa10TP3", coldStage(), 0.0, laterBelow, laterAbove, tressaBCh2Scale));
            add (triodeRecurrent ("Tressa11TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa11TP3", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("Tressa11TP4", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa11TP5", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa11TP6", inputStage(), 0.0, laterBelow, laterAbove));
            tressaPower ("Tressa10", -40.97, 12.0, 5.0);
            add (triodeRecurrent ("Tressa20TP1", inputStage(), 0.0, firstBelow, firstAbove));
            add (triodeRecurrent ("Tressa20TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa20TP3", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa20TP4", hotStage(), 0.0, laterBelow, laterAbove));
            // Channel 2's own last stage: its scale trims that channel alone.
            add (triodeCurve ("Tressa20TP5", coldStage(), 0.0, laterBelow, laterAbove, tressaCCh2Scale));
            add (triodeRecurrent ("Tressa21TP1", inputStage(), 0.0, firstBelow, firstAbove));
            {
                // The one curve whose file is not "<id>Output.dat".
                Row zener = diodeCurve ("Tressa21ZP1", silicon, 2, 2, 22e3, 32.0, true);
                zener.fileName = "Tressa21ZP1.dat";
                add (zener);
            }
            add (triodeRecurrent ("Tressa21TP2", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa21TP3", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeRecurrent ("Tressa21TP4", hotStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa21TP5", coldStage(), 0.0, laterBelow, laterAbove));
            add (triodeCurve ("Tressa21TP6", inputStage(), 0.0, laterBelow, laterAbove));
            {
                // Mark III's power amp: one pair, its own bias.
                add (inverterCurve ("Tressa20TPI"));
                add (powerCurve ("Tressa20TPA", 0, -51.52, 20.0, 9.0, tressaPowerGain (1, 0.05, 0.038)));
            }

            // ------------------------------------------- drive pedals
            // One-dimensional clippers: a series resistor into the diodes,
            // ranges well beyond the op-amp limit (the cubic reader holds at
            // its second-last point).
            add (diodeCurve ("BDRD1", silicon, 1, 1, 10e3, 8.0));
            add (diodeCurve ("CDSD1", silicon, 2, 1, 4.7e3, 8.0));
            add (diodeCurve ("MDSD1", silicon, 1, 1, 2.2e3, 8.0));
            add (diodeCurve ("PDSD1", silicon, 1, 1, 1e3, 8.0));
            add (diodeCurve ("ZFZD1", germanium, 1, 1, 10e3, 8.0));
            add (diodeCurve ("GRDD1", silicon, 1, 1, 4.7e3, 32.0));
            add (diodeCurve ("BTHD1", lightEmitting, 1, 1, 4.7e3, 8.0));
            // Recurrent clippers: the capacitor across the diodes sets how
            // fast they follow; kind A (feedback diodes) uses the same law.
            add (diodeRecurrent ("BODD1", silicon, 1, 1, 10e3, 2.2e-9));
            add (diodeRecurrent ("MODD1", silicon, 1, 1, 10e3, 1e-9));
            add (diodeRecurrent ("MDRD1", silicon, 2, 2, 10e3, 1e-9));
            add (diodeRecurrent ("PDRD1", silicon, 1, 1, 10e3, 1e-9));
            add (diodeRecurrent ("HDSD1", silicon, 1, 1, 2.2e3, 10e-9));
            add (diodeRecurrent ("LDSD1", silicon, 1, 2, 10e3, 1e-9));
            add (diodeRecurrent ("BFZD1", silicon, 1, 1, 10e3, 1e-9));
            add (diodeRecurrent ("TFZD1", silicon, 1, 1, 15e3, 1e-9));
            add (diodeRecurrent ("SFZD1", germanium, 1, 1, 10e3, 2.2e-9));
            add (diodeRecurrent ("VFZD1", silicon, 1, 1, 4.7e3, 4.7e-9));
            // Transistors at the engines' bias offsets (4.7 V and 1.5146 V).
            add (transistorCurve ("GRDT1", followerTransistor(), 4.7, 8.0, 8.0, 1.0));
            add (transistorCurve ("TTBR1", boosterTransistor(), 1.5146, 1.0, 1.0, -1.0));
            // The valve bass preamp's two stages keep their own (inverting) volts.
            {
                Row first = triodeRecurrent ("BGTT1", inputStage(), 0.0, firstBelow, firstAbove, 1.0);
                Row second = triodeRecurrent ("BGTT2", inputStage(), 0.0, laterBelow, laterAbove, 1.0);
                first.ampTable = second.ampTable = false;
                add (first);
                add (second);
            }

            // ----------------------------------------------- cabinets
            for (const auto& cabinet : cabinets)
                for (const auto& mic : microphones)
                {
                    Row r;
                    r.kind = Kind::cabinet;
                    r.device = Device::speaker;
                    r.ampTable = false;
                    r.cabinet = cabinet.name;
                    r.microphone = mic.name;
                    r.id = r.cabinet + "/" + r.microphone;
                    r.speaker = cabinet.voice;
                    r.mic = mic.voice;
                    add (r);
                }
            return rows;
        }
    }

    const std::vector<Row>& catalogue()
    {
        static const std::vector<Row> rows = build();
        return rows;
    }

    const Row* findRow (const std::string& id)
    {
        for (const auto& r : catalogue())
            if (r.id == id)
                return &r;
        return nullptr;
    }

    std::vector<std::string> cabinetNames()
    {
        std::vector<std::string> names;
        for (const auto& c : cabinets)
            names.push_back (c.name);
        return names;
    }

    std::vector<std::string> microphoneNames()
    {
        std::vector<std::string> names;
        for (const auto& m : microphones)
            names.push_back (m.name);
        return names;
    }
}
