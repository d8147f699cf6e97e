#pragma once

// A gain that glides in a straight line to a new target over a ramp of a
// fixed number of samples (the rate band's, RateBands.h), restarted from the
// gain reached when the target moves again. The gain advances before it is
// applied, so the first sample of a ramp already carries one step, and the
// ramp's last step lands exactly on the target (no rounding drift). Plain
// fields: only the thread that holds the stage it belongs to touches it.

class GainGlide
{
public:
    // A new length ends a ramp under way where it stands.
    void setLength (int samples) noexcept
    {
        length = samples > 1 ? samples : 1;
        position = length;
    }

    // Stands at `gain`, no ramp under way.
    void standAt (float gain) noexcept
    {
        current = target = gain;
        position = length;
        step = 0.0f;
    }

    // Glides from the gain reached to `gain` (a target it already has
    // changes nothing).
    void glideTo (float gain) noexcept
    {
        if (gain == target)
            return;
        target = gain;
        position = 0;
        step = (target - current) / (float) length;
    }

    // One sample: the gain to apply to it.
    float next() noexcept
    {
        if (position < length)
        {
            current += step;
            if (++position == length)
                current = target;
        }
        return current;
    }

    bool isGliding() const noexcept { return position < length; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getLength() const noexcept { return length; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int position = 0, length = 1024;
};
