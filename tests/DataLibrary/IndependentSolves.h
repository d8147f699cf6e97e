#pragma once

// The library's circuits solved again, independently of the generator: plain
// bisection on each circuit equation as written from the schematic (device
// laws from Devices.h, the physics the tables stand for). Slow but simple;
// the tests use it at a few points per table.

#include "DataLibrary/Catalogue.h"

#include <algorithm>
#include <cmath>

namespace IndependentSolves
{
    using namespace DataLibrary;

    // Root of an increasing function on [lo, hi] by bisection.
    template <typename F>
    double bisect (F&& f, double lo, double hi, int iterations = 64)
    {
        for (int i = 0; i < iterations; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (f (mid) > 0.0 ? hi : lo) = mid;
        }
        return 0.5 * (lo + hi);
    }

    // Grid-cathode voltage with grid current through a series resistance r
    // from an open-circuit drive d: v + r Ig (v) = d.
    inline double gridVoltage (double d, double r, double kg = gridCurrentCoefficient)
    {
        if (d <= 0.0)
            return d;
        return bisect ([&] (double v) { return v + r * gridCurrent (v, kg) - d; }, 0.0, d);
    }

    // Triode stage: grid drive u, cathode at vFixed + rK (Ip + Ig); returns
    // the plate voltage and the cathode voltage.
    struct TriodeResult
    {
        double plate, cathode;
    };

    inline TriodeResult triode (const TriodeStage& s, double u, double vFixed, double rK)
    {
        const auto tube = Triode::fromIndex (s.tube);
        TriodeResult result {};
        auto f = [&] (double ip) {
            const double vgk = gridVoltage (u - vFixed - rK * ip, s.gridStopper + rK);
            const double vk = vFixed + rK * (ip + gridCurrent (vgk));
            const double vp = s.supply - s.plateLoad * ip;
            result = { vp, vk };
            return ip - tube.plateCurrent (vgk, vp - vk);
        };
        const double ip = bisect (f, 0.0, s.supply / s.plateLoad);
        f (ip);
        return result;
    }

    inline TriodeResult triodeRest (const TriodeStage& s) { return triode (s, 0.0, 0.0, s.cathodeResistor); }

    inline double triodeStatic (const TriodeStage& s, double u)
    {
        return s.cathodeCapacitor > 0.0 ? triode (s, u, triodeRest (s).cathode, 0.0).plate
                                        : triode (s, u, 0.0, s.cathodeResistor).plate;
    }

    // One trapezoidal step of the cathode capacitor from history h:
    // Ck (Vk' - Vk) / T = (iC' + iC) / 2 written as Vk' - T/(2Ck) iC' = h.
    inline TriodeResult triodeCathodeStep (const TriodeStage& s, double u, double h, double period, double& nextH)
    {
        const double a = period / (2.0 * s.cathodeCapacitor);
        // Vk' = h + a (Ik - Vk'/Rk)  ->  Vk' = (h + a Ik) / (1 + a/Rk)
        const auto r = triode (s, u, h / (1.0 + a / s.cathodeResistor), a / (1.0 + a / s.cathodeResistor));
        nextH = 2.0 * r.cathode - h;
        return r;
    }

    // Backward-Euler step of a grid coupling capacitor (state Vc), the
    // grid node loaded by the grid leak and the grid's conduction.
    template <typename GridCurrent>
    double couplingStep (double u, double vc, double period, double c, double gridLeak, GridCurrent&& ig)
    {
        auto f = [&] (double v) { return c * (v - vc) / period - (u - v) / gridLeak - ig (u - v); };
        return bisect (f, std::fmin (vc, u) - 1.0, std::fmax (vc, u) + 1.0, 80);
    }

    // Long-tailed pair: differential output at drive u of the first grid.
    inline double pairTail (const LongTailedPair& p, double vg1, double& ip1, double& ip2)
    {
        const auto tube = Triode::fromIndex (p.tube);
        auto plate = [&] (double vgk, double vk, double load) {
            if (vk >= p.supply)
                return 0.0;
            return bisect ([&] (double ip) { return ip - tube.plateCurrent (vgk, p.supply - load * ip - vk); }, 0.0,
                           (p.supply - vk) / load);
        };
        auto f = [&] (double total) {
            const double vk = (p.biasResistor + p.tailResistor) * total;
            ip1 = plate (vg1 - p.biasResistor * total, vk, p.plateLoad1);
            ip2 = plate (-p.biasResistor * total, vk, p.plateLoad2);
            return total - ip1 - ip2;
        };
        const double total = bisect (f, 0.0, p.supply / (p.biasResistor + p.tailResistor));
        f (total);
        return total;
    }

    inline double pairOutput (const LongTailedPair& p, double u)
    {
        double ip1, ip2;
        const double lift = p.biasResistor * pairTail (p, 0.0, ip1, ip2);
        pairTail (p, lift + gridVoltage (u - lift, p.gridStopper), ip1, ip2);
        return 0.5 * (p.plateLoad1 * ip1 - p.plateLoad2 * ip2);
    }

    // Power half on its load line.
    inline double powerCurrent (const PowerHalf& h, double vg)
    {
        const auto tube = Pentode::fromIndex (h.tube);
        return bisect ([&] (double ip) { return ip - tube.plateCurrent (vg, h.screen, h.supply - h.load * ip); }, 0.0,
                       h.supply / h.load);
    }

    inline double powerIdleGrid (const PowerHalf& h)
    {
        return bisect ([&] (double vg) { return powerCurrent (h, vg) - h.idleCurrent; }, -300.0, 50.0, 80);
    }

    // Diode clipper: (x - y) / R = iD (y), and its backward-Euler step.
    inline double diodeStatic (const DiodeClipper& d, double x)
    {
        return bisect ([&] (double y) { return d.current (y) - (x - y) / d.resistance; }, -std::fabs (x) - 1.0,
                       std::fabs (x) + 1.0, 100);
    }

    inline double diodeStep (const DiodeClipper& d, double x, double previous, double period)
    {
        auto f = [&] (double y) { return d.capacitance * (y - previous) / period - (x - y) / d.resistance + d.current (y); };
        const double reach = std::fmax (std::fabs (x), std::fabs (previous)) + 1.0;
        return bisect (f, -reach, reach, 100);
    }

    // Transistor stage: the emitter voltage through the emitter resistor,
    // and the collector's at an emitter voltage (common emitter).
    inline double transistorEmitter (const TransistorStage& t, double base)
    {
        const double lo = std::fmin (base, 0.0) - 1.0, hi = std::fmax (base, 0.0) + 1.0;
        const bool follower = t.collectorResistor <= 0.0;
        auto collector = [&] (double ve) {
            return bisect ([&] (double v) { return t.device.currents (base - ve, base - v).collector - (t.supply - v) / t.collectorResistor; },
                           std::fmin (ve, 0.0) - 1.0, t.supply + 1.0, 100);
        };
        return bisect ([&] (double ve) {
            const double vc = follower ? t.supply : collector (ve);
            return ve / t.emitterResistor - t.device.currents (base - ve, base - vc).emitter;
        },
                       lo, hi, 100);
    }
    inline double transistorCollector (const TransistorStage& t, double base, double ve)
    {
        return bisect ([&] (double v) { return t.device.currents (base - ve, base - v).collector - (t.supply - v) / t.collectorResistor; },
                       std::fmin (ve, 0.0) - 1.0, t.supply + 1.0, 100);
    }

    // Transistor stage biased at `idle`: emitter (follower) or collector
    // (common emitter); with the emitter bypassed, the emitter stays at its
    // rest voltage.
    inline double transistorOutput (const TransistorStage& t, double idle, double base)
    {
        if (t.collectorResistor <= 0.0)
            return transistorEmitter (t, base);
        const double ve = transistorEmitter (t, t.emitterCapacitor > 0.0 ? idle : base);
        return transistorCollector (t, base, ve);
    }

    // ------------------------------------------------------------ by row
    inline double curve (const Row& row, double x)
    {
        const double u = (x - row.idle) * row.inputScale;
        switch (row.device)
        {
            case Device::triode:
                return (triodeStatic (row.triode, u) - triodeRest (row.triode).plate) * row.scale;
            case Device::inverter:
                return (pairOutput (row.inverter, u) - pairOutput (row.inverter, 0.0)) * row.scale;
            case Device::powerHalf:
            {
                const double vg = powerIdleGrid (row.power);
                return row.power.load * (powerCurrent (row.power, vg + u) - powerCurrent (row.power, vg)) * row.scale;
            }
            case Device::diode:
                return diodeStatic (row.diode, x) * row.scale;
            case Device::transistor:
                return (transistorOutput (row.transistor, row.idle, x) - transistorOutput (row.transistor, row.idle, row.idle))
                       * row.scale;
            case Device::speaker:
                break;
        }
        return 0.0;
    }

    // Both outputs of one step of a recurrent row at input x and state s.
    inline void step (const Row& row, double period, double x, double s, double out[2])
    {
        const double u = (x - row.idle) * row.inputScale;
        if (row.kind == Kind::pca4)
        {
            out[0] = out[1] = diodeStep (row.diode, x, s, period) * row.scale;
            return;
        }
        if (row.device == Device::triode)
        {
            const auto rest = triodeRest (row.triode);
            if (row.kind == Kind::pca2)
            {
                double next = 0.0;
                const auto r = triodeCathodeStep (row.triode, u, rest.cathode + s, period, next);
                out[0] = (r.plate - rest.plate) * row.scale;
                out[1] = next - rest.cathode;
                return;
            }
            const auto& t = row.triode;
            const double v = couplingStep (u, s, period, t.couplingCapacitor, t.gridLeak, [&] (double node) { return gridCurrent (gridVoltage (node - rest.cathode, t.gridStopper)); });
            out[0] = (triode (t, u - v, rest.cathode, 0.0).plate - rest.plate) * row.scale;
            out[1] = x - v;
            return;
        }
        if (row.device == Device::inverter)
        {
            const auto& p = row.inverter;
            double ip1, ip2;
            const double lift = p.biasResistor * pairTail (p, 0.0, ip1, ip2);
            const double v = couplingStep (u, s, period, p.couplingCapacitor, p.gridLeak, [&] (double node) { return gridCurrent (gridVoltage (node - lift, p.gridStopper)); });
            out[0] = (pairOutput (p, u - v) - pairOutput (p, 0.0)) * row.scale;
            out[1] = x - v;
            return;
        }
        // Power half: Cc dVc/dt = Ig - Vc / Rg, grid at idle + u - Vc.
        const auto& h = row.power;
        const double idle = powerIdleGrid (h);
        auto f = [&] (double v) {
            const double pin = gridVoltage (idle + u - v, h.driveResistance, PowerHalf::gridCoefficient);
            return h.couplingCapacitor * (v - s) / period - gridCurrent (pin, PowerHalf::gridCoefficient) + v / h.gridLeak;
        };
        const double v = bisect (f, std::fmin (s, 0.0) - 1.0, std::max ({ s, 0.0, idle + u }) + 1.0, 80);
        const double pin = gridVoltage (idle + u - v, h.driveResistance, PowerHalf::gridCoefficient);
        out[0] = h.load * (powerCurrent (h, pin) - powerCurrent (h, idle)) * row.scale;
        out[1] = v;
    }
}
