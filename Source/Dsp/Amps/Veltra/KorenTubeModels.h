#pragma once

// Analytic tube curves of the Veltra chains: Koren's triode and pentode
// plate-current equations with fixed tube constants, giving the relative
// change of the plate current from its rest value for a grid offset x,
//
//     (I(x) - I(0)) / I(0)        (0 at x = 0, towards -1 at cut-off)
//
//   triode   E1 = Vp/kp ln (1 + exp (kp (1/mu + (x + 0.5) / sqrt (kvb + Vp^2))))
//            I  = 2 E1^ex / kg1          (the grid sits 0.5 V above x)
//   pentode  E1 = Vg2/kp ln (1 + exp (kp (1/mu + x / Vg2)))
//            I  = 2 E1^ex / kg1 atan (Vp / kvb)
//
// (no current while E1 < 0). configure picks a tube and its voltages and
// computes everything that does not depend on x. As the constant factors of
// I cancel in the ratio, normalisedCurrent evaluates it as
//     (E1 (x) / E1 (0))^ex - 1 = exp (ex (ln E1 (x) - ln E1 (0))) - 1
// which costs two exponentials and two logarithms, about a third less than
// the power it replaces, to the same accuracy. The softplus ln (1 + exp (z)) is evaluated in a
// form that neither overflows for large z nor loses the small values for very
// negative z.
//
// Past cut-off the evaluation is known without it: once the softplus term z
// lies below cutOffTerm = ln s0 - 40 / ex, ln s <= z (to a few ulps), so the
// power (s / s0)^ex is below e^-40 = 4.2e-18, less than half the spacing of
// doubles next to -1, and exp (...) - 1 rounds to exactly -1. The shapers of
// the high-gain chains spend most samples there; returning -1 at once gives
// the same bits as the full evaluation (the tests sweep it).
//
// The chains build both models with their defaults (triode index 0 at
// 350 x 0.62 V, pentode type 1 at 260 V plate and screen) and never
// reconfigure them.

#include <cmath>
#include <iterator>

namespace KorenDetail
{
    // One tube's constants in the plate-current law.
    struct TubeConstants
    {
        double mu, ex, kg1, kp, kvb;
    };

    // ln (1 + exp (z)) for any z.
    inline double softplus (double z) noexcept
    {
        return z > 0.0 ? z + std::log1p (std::exp (-z)) : std::log1p (std::exp (z));
    }

    // k E1^ex / kg1 with k = 2 for E1 >= 0, else no current.
    inline double plateCurrent (double e1, double ex, double kg1) noexcept
    {
        return e1 >= 0.0 ? std::pow (e1, ex) / kg1 * 2.0 : 0.0;
    }

    // (I - I0) / I0 = (s / s0)^ex - 1 for the softplus values s and s0 of the
    // offset and the operating point (the factors in front of them cancel);
    // -1 once s has no current left.
    inline double relativeCurrent (double s, double logRest, double ex) noexcept
    {
        return s > 0.0 ? std::exp (ex * (std::log (s) - logRest)) - 1.0 : -1.0;
    }

    // The softplus term below which relativeCurrent is exactly -1 (see above).
    inline double cutOffTerm (double logRest, double ex) noexcept { return logRest - 40.0 / ex; }

    // relativeCurrent (softplus (z), ...) with the cut-off known at once.
    inline double relativeCurrentOfTerm (double z, double cutOff, double logRest, double ex) noexcept
    {
        return z < cutOff ? -1.0 : relativeCurrent (softplus (z), logRest, ex);
    }
}

// What both models share: a tube's constants, the rest point and the cut-off
// that configure derives from them, and the laws around each model's own
// softplus term (Model::softplusTerm).
template <class Model>
struct KorenTube
{
    using Constants = KorenDetail::TubeConstants;

    int typeCode = 1;
    double kp = 0, mu = 0, ex = 0, kvb = 0, kg1 = 0;
    double inverseMu = 0, restCurrent = 0;
    double logRestSoftplus = 0; // ln of the softplus at x = 0
    double cutOffTerm = 0;      // the softplus term below which the current is cut off

    double softplus (double x) const noexcept { return KorenDetail::softplus (model().softplusTerm (x)); }

    // (I (x) - I (0)) / I (0).
    double normalisedCurrent (double x) const noexcept
    {
        return KorenDetail::relativeCurrentOfTerm (model().softplusTerm (x), cutOffTerm, logRestSoftplus, ex);
    }

protected:
    void load (const Constants& c) noexcept
    {
        mu = c.mu;
        ex = c.ex;
        kg1 = c.kg1;
        kp = c.kp;
        kvb = c.kvb;
    }

    // Completes next (its tube and voltages set) and takes it, returning its
    // rest current; a next with no rest current is refused: this model keeps
    // its state and 0 is returned.
    double take (Model next) noexcept
    {
        next.inverseMu = 1.0 / next.mu;
        next.completeDesign();
        next.restCurrent = next.current (0.0);
        next.logRestSoftplus = std::log (next.softplus (0.0));
        if (! (next.restCurrent > 0.0 && std::isfinite (next.restCurrent) && std::isfinite (next.logRestSoftplus)))
            return 0.0;
        next.cutOffTerm = KorenDetail::cutOffTerm (next.logRestSoftplus, next.ex);
        model() = next;
        return restCurrent;
    }

private:
    Model& model() noexcept { return static_cast<Model&> (*this); }
    const Model& model() const noexcept { return static_cast<const Model&> (*this); }
};

// The tubes' constants, by model.
namespace KorenTubes
{
    inline constexpr KorenDetail::TubeConstants triodes[] = {
        { 100.2, 1.443, 1694.3, 746.0, 153.0 },
        { 21.5, 1.3, 1180.0, 84.0, 300.0 },
        { 28.0, 1.3, 330.0, 320.0, 300.0 },
    };
    inline constexpr KorenDetail::TubeConstants pentodes[] = {
        { 8.7, 1.35, 1460.0, 48.0, 12.0 },
        { 11.0, 1.35, 650.0, 60.0, 24.0 },
        { 8.8, 1.35, 730.0, 32.0, 16.0 },
    };
}

struct TriodeModel : KorenTube<TriodeModel>
{
    static constexpr auto& tubes = KorenTubes::triodes;
    static constexpr int numTubes = (int) std::size (tubes);
    static constexpr float defaultPlateKnob = 0.62f;
    static constexpr double plateScale = 350.0;

    double plateVoltage = 217.00000166893005;
    double plateOverKp = 0, gridScale = 0;

    TriodeModel() noexcept { configure (0.0f, defaultPlateKnob); }

    // Tube index floor (2 typeKnob) (0 below 0.5, 1 from 0.5, 2 at 1; an index
    // outside 0..2 keeps the previous constants), plate voltage plateKnob x
    // 350 V. Returns the rest current. Arguments that leave no rest current
    // (a plate voltage of 0 or below, or not a number) are refused: the model
    // keeps its state and 0 is returned.
    double configure (float typeKnob, float plateKnob) noexcept
    {
        TriodeModel next = *this;
        const float doubled = std::floor (typeKnob + typeKnob);
        const int index = doubled >= -1.0f && doubled <= (float) numTubes ? (int) doubled : -1;
        next.typeCode = index + 1;
        next.plateVoltage = (double) plateKnob * plateScale;
        if (index >= 0 && index < numTubes)
            next.load (tubes[index]);
        return take (next);
    }

    double softplusTerm (double x) const noexcept { return kp * (inverseMu + (x + 0.5) / gridScale); }

    // The plate current for a grid offset x.
    double current (double x) const noexcept { return KorenDetail::plateCurrent (plateOverKp * softplus (x), ex, kg1); }

private:
    friend KorenTube<TriodeModel>;

    void completeDesign() noexcept
    {
        plateOverKp = plateVoltage / kp;
        gridScale = std::sqrt (kvb + plateVoltage * plateVoltage);
    }
};

struct PentodeModel : KorenTube<PentodeModel>
{
    static constexpr auto& tubes = KorenTubes::pentodes;
    static constexpr int numTubes = (int) std::size (tubes);
    static constexpr double voltageScale = 260.0;

    double plateVoltage = 260.0, screenVoltage = 260.0;
    double screenOverKp = 0, plateFactor = 0;

    PentodeModel() noexcept { configure (1, 1.0f, 1.0f); }

    // Tube type 1..3 (another type keeps the previous constants), plate and
    // screen voltages the knobs x 260 V. Returns the rest current. Arguments
    // that leave no rest current (a screen or plate voltage of 0 or below, or
    // not a number) are refused: the model keeps its state and 0 is returned.
    double configure (int type, float plateKnob, float screenKnob) noexcept
    {
        PentodeModel next = *this;
        next.typeCode = type;
        next.plateVoltage = (double) plateKnob * voltageScale;
        next.screenVoltage = (double) screenKnob * voltageScale;
        if (type >= 1 && type <= numTubes)
            next.load (tubes[type - 1]);
        return take (next);
    }

    double softplusTerm (double x) const noexcept { return kp * (inverseMu + x / screenVoltage); }

    double current (double x) const noexcept
    {
        return KorenDetail::plateCurrent (screenOverKp * softplus (x), ex, kg1) * plateFactor;
    }

private:
    friend KorenTube<PentodeModel>;

    void completeDesign() noexcept
    {
        screenOverKp = screenVoltage / kp;
        plateFactor = std::atan (plateVoltage / kvb);
    }
};
