#pragma once

// The orders the integrator chain and its glide filter are built for
// (IntegratorChain.cpp, ModSZChain.cpp): X (N) for N = 1 .. maxOrder.
#include "Dsp/Blocks/IntegratorChain.h"

#define FDEK_INTEGRATOR_CHAIN_ORDERS(X) X (1) X (2) X (3) X (4) X (5) X (6)
static_assert (IntegratorChain::maxOrder == 6, "FDEK_INTEGRATOR_CHAIN_ORDERS lists every order up to maxOrder");
