/*
 * Designs the resting cascade of a chain glide filter and moves the running states between cascade
 * and chain. A new design goes both to the glide and into a cascade set kept for later. If the
 * glide takes it at once, the filter settles here on the form that suits it; otherwise the
 * hand-overs wait for the start and the end of the ramp.
 */
#include "Dsp/Blocks/ModSZChain.h"

#include "Dsp/Blocks/IntegratorChainOrders.h"
#include "Dsp/Blocks/StateHandOver.h"

// The chain glide filter's work once per knob change or glide, built here
// once per order (ModSZChain.h says why it is not inline).

namespace
{
    template <int N>
    StateHandOver::ZeroInputMap<N> cascadeMap (const double* c) noexcept
    {
        return StateHandOver::zeroInputMap<N> ([c] (double* s, double u) {
            return BilinearKernels::transposedDirectFormII<N> (c, s, u);
        });
    }

    // Runs on the state array passed in, so the map is built for the glide's present coefficients.
    template <int N, class Glide>
    StateHandOver::ZeroInputMap<N> chainMap (const Glide& glide) noexcept
    {
        return StateHandOver::zeroInputMap<N> ([&glide] (double* s, double u) { return glide.runOn (s, u); });
    }
}

template <int N, bool Guard>
void ChainGlideFilter<N, Guard>::setSampleRate (float newRate) noexcept
{
    // Setting the same rate again leaves a running glide alone.
    if (newRate != rate)
        glide.applyNextAtOnce();
    rate = newRate;
    glide.setSampleRate (newRate);
}

template <int N, bool Guard>
void ChainGlideFilter<N, Guard>::setCoefficients (const double* den, const double* num, bool matchedAtRest) noexcept
{
    double a0 = 1.0, design[numCascadeCoefficients];
    const bool matched = matchedAtRest && RateBands::bandIndex (rate) <= 1;
    if (! (matched ? BilinearDesign::designMatched (den, num, N, (double) rate, a0, design)
                   : BilinearDesign::design (den, num, N, (double) rate, a0, design)))
        return;
    // Members are written only after both designs succeed, so a rejected one leaves the old target
    // cascade in place.
    if (! glide.setCoefficients (den, num))
        return;
    std::copy (std::begin (design), std::end (design), targetCascade);
    // For N = 2 this tests num[0] to num[2]; one non-zero value is enough to rest on the cascade.
    targetSilent = std::all_of (num, num + N + 1, [] (double v) { return v == 0.0; });
    if (! glide.isRamping() && ! glide.isDesignPending())
    {
        // Applied at once, or the design at rest again.
        if (targetSilent)
        {
            if (! onChain)
                handToChain();
        }
        else if (onChain)
            handToCascade();
        else
            std::copy (std::begin (design), std::end (design), cascade);
    }
}

template <int N, bool Guard>
void ChainGlideFilter<N, Guard>::handToChain() noexcept
{
    // One map serves both channels, as they share coefficients.
    StateHandOver::Map<N> map;
    map.build (cascadeMap<N> (cascade), chainMap<N> (glide));
    map.apply (left, glide.leftState());
    map.apply (right, glide.rightState());
    onChain = true;
}

template <int N, bool Guard>
void ChainGlideFilter<N, Guard>::handToCascade() noexcept
{
    // Must come before the map is built, which reads cascade as the destination's coefficients.
    std::copy (std::begin (targetCascade), std::end (targetCascade), cascade);
    StateHandOver::Map<N> map;
    map.build (chainMap<N> (glide), cascadeMap<N> (cascade));
    map.apply (glide.leftState(), left);
    map.apply (glide.rightState(), right);
    onChain = false;
}

// Every order of the integrator chain, guarded and not.
#define FDEK_CHAIN_GLIDE_FILTER_ORDER(N)       \
    template class ChainGlideFilter<N, false>; \
    template class ChainGlideFilter<N, true>;
// The members are defined in this source file, so an order absent from the list would fail to
// link.
FDEK_INTEGRATOR_CHAIN_ORDERS (FDEK_CHAIN_GLIDE_FILTER_ORDER)
#undef FDEK_CHAIN_GLIDE_FILTER_ORDER
