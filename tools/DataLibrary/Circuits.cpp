/*
 * Finds the operating point of tube, diode and transistor circuits by reducing each to one unknown
 * whose residual changes sign inside a bracket, which solveBracketed then closes in on. The device
 * laws supply the currents, and gridVoltageBehind folds grid current into the grid voltage, so no
 * second unknown is needed for it. The recurrent forms replace the capacitor by its one-step
 * equivalent and take the old state as an argument. Nothing is kept between calls, so the caller
 * carries capacitor voltages and history terms from step to step.
 */
#include "DataLibrary/Circuits.h"

#include "DataLibrary/Solve.h"

#include <algorithm>

namespace DataLibrary
{
    // ----------------------------------------------------------------- triode
    TriodeStage::Point TriodeStage::solve (double u, double vFixed, double rEffective, double guessCurrent) const
    {
        const auto device = Triode::fromIndex (tube);
        Point p {};
        // The plate current balances the tube law against the plate load and
        // the cathode it lifts; the residual falls as the current rises.
        auto residual = [&] (double ip) {
            // Grid current flows through the cathode resistance as well as the stopper. d
            // therefore holds only the drop caused by plate current, and the two resistances are
            // added as the source resistance behind the grid.
            const double d = u - vFixed - rEffective * ip;
            const double vgk = gridVoltageBehind (d, gridStopper + rEffective);
            const double ig = gridCurrent (vgk);
            const double vk = vFixed + rEffective * (ip + ig);
            const double vpk = supply - plateLoad * ip - vk;
            p = { ip, ig, vk, supply - plateLoad * ip };
            return device.plateCurrent (vgk, vpk) - ip;
        };
        // Supply / plateLoad is the current that drops the whole supply across the load, 3 mA for
        // 300 V and 100k. The tube law gives 0 there, so with a cathode at or above ground the
        // residual is negative at this end and not negative at 0.
        const double ip = solveBracketed (residual, 0.0, supply / plateLoad, 1e-13, guessCurrent);
        // The residual fills p as a side effect, and the last trial of the root finder need not be
        // the root it returns. This call leaves p at the returned current.
        residual (ip);
        return p;
    }

    TriodeStage::Point TriodeStage::solveStatic (double u) const
    {
        // rest() solves through the full cathode resistor, then its voltage is held fixed with
        // zero effective resistance.
        if (cathodeCapacitor > 0.0)
            return solve (u, rest().cathode, 0.0);
        return solve (u, 0.0, cathodeResistor);
    }

    TriodeStage::Point TriodeStage::stepCathode (double u, double history, double period, double& nextHistory,
                                                 double guessCurrent) const
    {
        // Trapezoidal companion of Ck parallel to Rk: Vk - a iC = h with
        // a = T / (2 Ck) and iC = Ik - Vk / Rk, so Vk = (h + a Ik) / (1 + a / Rk).
        const double a = period / (2.0 * cathodeCapacitor);
        // Dividing by d splits the companion into a fixed voltage h / d and a resistance a / d,
        // the two forms solve() accepts. For 60 uF and a period of 1/48000 s, a is about 0.174
        // ohm, so the cathode hardly moves within one step. The capacitance must not be 0 here.
        const double d = 1.0 + a / cathodeResistor;
        const auto p = solve (u, history / d, a / d, guessCurrent);
        // The next history is Vk + a iC, and a iC equals Vk - h, which gives 2 Vk - h. At rest iC
        // is 0, so h equals Vk and stays there; the rest cathode voltage is thus the settled
        // starting value.
        nextHistory = 2.0 * p.cathode - history;
        return p;
    }

    double TriodeStage::stepCoupling (double u, double vc, double period, double restCathode, double guess) const
    {
        const double vk = restCathode;
        // Capacitance over period acts as a conductance. For 10 nF at 1/48000 s it is 4.8e-4 S
        // against 1e-6 S for the leak, so a 1 V step on an empty capacitor adds only about 2 mV if
        // the grid draws no current.
        const double c = couplingCapacitor / period;
        auto residual = [&] (double v) {
            const double node = u - v;
            const double ig = gridCurrent (gridVoltageBehind (node - vk, gridStopper));
            return c * (v - vc) - node / gridLeak - ig;
        };
        // At v = u the leak current is zero and, with the cathode not below ground, so is the grid
        // current; at v = vc the capacitor term vanishes. The residual has opposite signs at these
        // ends, so one step cannot carry the capacitor past u.
        return solveBracketed (residual, std::min (vc, u), std::max (vc, u), 1e-14, guess);
    }

    // ------------------------------------------------------- phase inverter
    double LongTailedPair::solveTail (double vg1, double& ip1, double& ip2) const
    {
        const auto device = Triode::fromIndex (tube);
        // Solves one plate for a given cathode voltage. A cathode at or above the supply leaves no
        // plate voltage and would turn the bracket around, hence the early zero.
        auto plate = [&] (double vgk, double vk, double load) {
            if (vk >= supply)
                return 0.0;
            auto residual = [&] (double ip) { return device.plateCurrent (vgk, supply - load * ip - vk) - ip; };
            return solveBracketed (residual, 0.0, (supply - vk) / load, 1e-13);
        };
        auto residual = [&] (double total) {
            const double vk = (biasResistor + tailResistor) * total;
            // Grid voltages are measured from the top of the tail resistor, and the cathodes sit
            // biasResistor * total above it. The second grid has no drive, so only that lift
            // remains.
            ip1 = plate (vg1 - biasResistor * total, vk, plateLoad1);
            ip2 = plate (-biasResistor * total, vk, plateLoad2);
            return ip1 + ip2 - total;
        };
        const double total = solveBracketed (residual, 0.0, supply / (biasResistor + tailResistor), 1e-13);
        // Sets ip1 and ip2 for the returned total, since the last trial may have left them at
        // another one.
        residual (total);
        return total;
    }

    double LongTailedPair::restTailCurrent() const
    {
        double ip1, ip2;
        return solveTail (0.0, ip1, ip2);
    }

    double LongTailedPair::output (double u, double restTail) const
    {
        // Grid current of the driven triode through its stopper, with the
        // cathode lifted by the rest tail current.
        const double lift = biasResistor * restTail;
        // gridVoltageBehind returns a voltage relative to the cathode; adding the lift back refers
        // it to the top of the tail, as solveTail expects. Without grid current, pin is simply u.
        const double pin = lift + gridVoltageBehind (u - lift, gridStopper);
        double ip1, ip2;
        solveTail (pin, ip1, ip2);
        return 0.5 * (plateLoad1 * ip1 - plateLoad2 * ip2);
    }

    double LongTailedPair::stepCoupling (double u, double vc, double period, double restTail, double& gridDrive,
                                         double guess) const
    {
        const double lift = biasResistor * restTail;
        const double c = couplingCapacitor / period;
        auto residual = [&] (double v) {
            const double node = u - v;
            const double ig = gridCurrent (gridVoltageBehind (node - lift, gridStopper));
            return c * (v - vc) - node / gridLeak - ig;
        };
        const double v = solveBracketed (residual, std::min (vc, u), std::max (vc, u), 1e-14, guess);
        // The drive is taken ahead of the stopper, because output() applies the stopper drop
        // itself.
        gridDrive = u - v;
        return v;
    }

    // ------------------------------------------------------ power tube half
    double PowerHalf::plateCurrent (double vg, double guess) const
    {
        const auto device = Pentode::fromIndex (tube);
        auto residual = [&] (double ip) { return device.plateCurrent (vg, screen, supply - load * ip) - ip; };
        return solveBracketed (residual, 0.0, supply / load, 1e-13, guess);
    }

    double PowerHalf::idleGrid() const
    {
        // Each trial grid voltage runs a complete load-line solve. Plate current rises with grid
        // voltage, so there is one crossing, provided idleCurrent is reachable between -300 V and
        // 50 V.
        return solveBracketed ([&] (double vg) { return plateCurrent (vg) - idleCurrent; }, -300.0, 50.0, 1e-13);
    }

    double PowerHalf::stepCoupling (double u, double vc, double period, double vIdle, double& gridPin, double guess) const
    {
        const double c = couplingCapacitor / period;
        auto residual = [&] (double v) {
            const double node = vIdle + u - v;
            const double pin = gridVoltageBehind (node, driveResistance, gridCoefficient);
            return c * (v - vc) - gridCurrent (pin, gridCoefficient) + v / gridLeak;
        };
        // The upper end includes vIdle + u because the node is then at or below 0 and grid current
        // stops. With vIdle = -40, u = 60 and vc = 0, the bracket is 0 to 20 V.
        const double lo = std::min (vc, 0.0), hi = std::max ({ vc, 0.0, vIdle + u });
        const double v = solveBracketed (residual, lo, hi, 1e-14, guess);
        gridPin = gridVoltageBehind (vIdle + u - v, driveResistance, gridCoefficient);
        return v;
    }

    // ----------------------------------------------------- diode clippers
    double DiodeClipper::current (double y) const
    {
        // Diodes in series share the voltage equally, so the count multiplies the exponential's
        // voltage scale. The cap at 700 keeps expm1 finite for large trial voltages.
        const double nvt = diode.emission * Diode::thermalVoltage;
        return diode.saturationCurrent * (std::expm1 (std::fmin (y / (forwardCount * nvt), 700.0)) - std::expm1 (std::fmin (-y / (reverseCount * nvt), 700.0)));
    }

    double DiodeClipper::solveStatic (double x) const
    {
        auto residual = [&] (double y) { return current (y) - (x - y) / resistance; };
        return solveBracketed (residual, std::min (0.0, x), std::max (0.0, x), 1e-13);
    }

    double DiodeClipper::stepBackwardEuler (double x, double previous, double period, double guess) const
    {
        const double c = capacitance / period;
        auto residual = [&] (double y) { return c * (y - previous) - (x - y) / resistance + current (y); };
        // The stored voltage may lie outside the span from 0 to x after the input drops, so
        // previous widens the bracket.
        return solveBracketed (residual, std::min ({ 0.0, x, previous }), std::max ({ 0.0, x, previous }), 1e-13, guess);
    }

    // -------------------------------------------------------- transistors
    TransistorStage::Point TransistorStage::solve (double base) const
    {
        const double lo = std::min (base, 0.0) - 1.0, hi = std::max (base, 0.0) + 1.0;
        // A collector resistor of 0 would be a divisor in solveAtEmitter, so the follower ties its
        // collector to the supply and solves for the emitter alone.
        if (collectorResistor <= 0.0)
        {
            auto residual = [&] (double ve) { return ve / emitterResistor - device.currents (base - ve, base - supply).emitter; };
            return { solveBracketed (residual, lo, hi, 1e-13), supply };
        }
        auto residual = [&] (double ve) {
            // The collector is solved afresh for each trial emitter voltage, which lets the outer
            // residual include saturation.
            const double vc = solveAtEmitter (base, ve).collector;
            return device.currents (base - ve, base - vc).emitter - ve / emitterResistor;
        };
        return solveAtEmitter (base, solveBracketed (residual, lo, hi, 1e-13));
    }

    TransistorStage::Point TransistorStage::solveAtEmitter (double base, double emitter) const
    {
        auto residual = [&] (double v) {
            return device.currents (base - emitter, base - v).collector - (supply - v) / collectorResistor;
        };
        // The bracket reaches from below the emitter, for saturation, to just above the supply,
        // for a stage that is cut off. This path needs a collector resistor above 0.
        return { emitter, solveBracketed (residual, std::min (emitter, 0.0) - 1.0, supply + 1.0, 1e-13) };
    }
}
