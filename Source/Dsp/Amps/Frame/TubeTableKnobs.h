#pragma once

// The knobs many tube-table chains take the same way, written once: each is
// handed to the stage of that name in the chain (Derived, which befriends
// the group). The stage holds the position; the chain keeps no copy (a
// rebuild hands every knob again from the module's store, TubeTableChannel.h).
//
//   ToneStackKnobs   Low, Mid and High, to the preamp's toneStack
//   PreAmpKnobs      Gain and Master around them, handed to the preamp's
//                    passGain and passMaster (its own stages for them)
//   PushPullKnobs    Bias and Sag, to every push-pull pair the power amp
//                    lists (Derived::pushPullPairs(), a tie of them)

#include <tuple>

template <class Derived>
class ToneStackKnobs
{
public:
    void setLow (float value) noexcept { self().toneStack.setLow (value); }
    void setMid (float value) noexcept { self().toneStack.setMid (value); }
    void setHigh (float value) noexcept { self().toneStack.setHigh (value); }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

template <class Derived>
class PreAmpKnobs : public ToneStackKnobs<Derived>
{
public:
    void setGain (float value) noexcept { self().passGain (value); }
    void setMaster (float value) noexcept { self().passMaster (value); }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

template <class Derived>
class PushPullKnobs
{
public:
    void setBias (float value) noexcept
    {
        std::apply ([value] (auto&... pair) { (pair.setBias (value), ...); }, self().pushPullPairs());
    }
    void setSag (float value) noexcept
    {
        std::apply ([value] (auto&... pair) { (pair.setSagAmount (value), ...); }, self().pushPullPairs());
    }

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};
