#pragma once

// A level pot (a master or volume) whose network does not move with it (its
// denominator holds the pot's whole track, its numerator the wiper's part):
// the pot is then a plain factor, its taper of the position, on the network
// at the pot's top. The position moves to a new setting at most one whole
// travel per `travelSeconds`, as a hand turns a pot, and the factor follows
// it through the taper on every sample: a jump from 0 to 1 rises over the
// whole travel time, slowest where the taper is steep, while a setting moved
// no faster than that (a hand, a host's automation) is followed at once.
//
// Why: the stages behind a master bias themselves from what reaches them
// (a phase inverter's grid conducts on peaks and charges its coupling
// capacitor). A master that jumps to its new value in a few ms drives them
// from rest before their bias has formed, and they play louder than they
// settle for as long as the network takes to charge; over a hand's travel
// the bias follows the level.
//
// A stage of a chain's filter list (StageList.h): the oversampled rate by
// setSampleRate, the request taken at each block start
// (startCoefficientRamp), the first setting after initialise applied at once
// by update (a rebuild hands the knobs in between). The position is a
// StageControl: any thread may set it. At rest the factor is the taper of the
// position exactly, as a network designed at that position would have it.

#include "Dsp/Blocks/Lanes.h"
#include "Dsp/Blocks/StageUpdate.h"

template <float (*Taper) (float) noexcept>
class TaperedLevelGlide
{
public:
    explicit TaperedLevelGlide (float travelSeconds) noexcept : travel (travelSeconds) { }

    void setPosition (float position) noexcept { requested.set (position); }
    float getPosition() const noexcept { return (float) requested.get(); }

    // The position the factor stands on now, and the factor.
    float getGlidingPosition() const noexcept { return position; }
    double getFactor() const noexcept { return factor; }
    bool isGliding() const noexcept { return position != target; }

    void setSampleRate (float rate) noexcept { stepPerSample = rate > 0.0f ? 1.0f / (travel * rate) : 1.0f; }

    void initialise() noexcept { atOnce = true; }

    void update() noexcept
    {
        if (atOnce)
            arriveAt ((float) requested.get());
    }

    void startCoefficientRamp() noexcept
    {
        const float wanted = (float) requested.get();
        if (atOnce)
            arriveAt (wanted);
        else
            target = wanted;
    }

    template <int N>
    void process (Lanes<N> x) noexcept
    {
        if (position != target)
            advance();
        x *= factor;
    }

private:
    void arriveAt (float p) noexcept
    {
        atOnce = false;
        position = target = p;
        factor = (double) Taper (p);
    }

    void advance() noexcept
    {
        const float distance = target - position;
        if (distance > stepPerSample)
            position += stepPerSample;
        else if (distance < -stepPerSample)
            position -= stepPerSample;
        else
            position = target;
        factor = (double) Taper (position);
    }

    float travel;
    StageControl requested { 0.0 };
    float position = 0.0f, target = 0.0f, stepPerSample = 1.0f;
    double factor = 0.0;
    bool atOnce = true;
};
