#pragma once

// The knobs many tube-table chains take the same way, written once: each is
// stored (the chain's applyKnobs hands it again on a rebuild) and handed to
// the stage of that name in the chain (Derived, which befriends the group).
//
//   ToneStackKnobs   Low, Mid and High, to the preamp's toneStack
//   PreAmpKnobs      Gain and Master around them, handed to the preamp's
//                    passGain and passMaster (its own stages for them)
//   PushPullKnobs    Bias and Sag, to every push-pull pair the power amp
//                    lists (Derived::pushPullPairs(), a tie of them)
//
// Every stored position starts at 0; a chain that starts elsewhere sets it
// in its constructor.

#include <tuple>

template <class Derived>
class ToneStackKnobs
{
public:
    void setLow (float value) noexcept { self().toneStack.setLow (low = value); }
    void setMid (float value) noexcept { self().toneStack.setMid (mid = value); }
    void setHigh (float value) noexcept { self().toneStack.setHigh (high = value); }

protected:
    void applyToneKnobs() noexcept
    {
        setLow (low);
        setMid (mid);
        setHigh (high);
    }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    float low = 0.0f, mid = 0.0f, high = 0.0f;
};

template <class Derived>
class PreAmpKnobs : public ToneStackKnobs<Derived>
{
public:
    void setGain (float value) noexcept
    {
        gain = value;
        self().passGain (value);
    }
    void setMaster (float value) noexcept
    {
        master = value;
        self().passMaster (value);
    }

    float getStoredGain() const noexcept { return gain; }
    float getStoredMaster() const noexcept { return master; }

protected:
    // Gain, Low, Mid, High, then Master.
    void applyPreAmpKnobs() noexcept
    {
        setGain (gain);
        this->applyToneKnobs();
        setMaster (master);
    }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    float gain = 0.0f, master = 0.0f;
};

template <class Derived>
class PushPullKnobs
{
public:
    void setBias (float value) noexcept
    {
        bias = value;
        std::apply ([value] (auto&... pair) { (pair.setBias (value), ...); }, self().pushPullPairs());
    }
    void setSag (float value) noexcept
    {
        sag = value;
        std::apply ([value] (auto&... pair) { (pair.setSagAmount (value), ...); }, self().pushPullPairs());
    }

    float getStoredBias() const noexcept { return bias; }
    float getStoredSag() const noexcept { return sag; }

protected:
    void applyPushPullKnobs() noexcept
    {
        setBias (bias);
        setSag (sag);
    }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }

    float bias = 0.0f, sag = 0.0f;
};
