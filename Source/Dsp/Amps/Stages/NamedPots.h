#pragma once

// The knob setters and getters of a stage whose pots are numbered positions
// (CircuitTermStage, PotNetworkStage), written once: NamedPots<Stage, Pot...>
// names the stage's positions 0, 1, ... in the order listed (lowPosition,
// ...), and gives each listed pot its setter and getter (setLow / getLow,
// ...). A pot that is not
// listed has neither, so a chain can still ask whether a stage has it.

#include <type_traits>

enum class Pot
{
    gain,
    low,
    mid,
    high,
    presence,
    master
};

namespace PotList
{
    // P's place in Pots..., or -1 where P is not listed.
    template <Pot P, Pot... Pots>
    constexpr int indexOf() noexcept
    {
        constexpr Pot pots[] = { Pots... };
        for (int i = 0; i < (int) sizeof...(Pots); ++i)
            if (pots[i] == P)
                return i;
        return -1;
    }
}

template <class Stage, Pot... Pots>
class NamedPots : public Stage
{
    template <Pot P>
    static constexpr int indexOf() noexcept
    {
        return PotList::indexOf<P, Pots...>();
    }

    template <Pot P>
    using Listed = std::enable_if_t<(indexOf<P>() >= 0), int>;

public:
    // Each pot's position number, as the element laws index the positions
    // they are given (-1 for a pot that is not listed).
    static constexpr int gainPosition = PotList::indexOf<Pot::gain, Pots...>();
    static constexpr int lowPosition = PotList::indexOf<Pot::low, Pots...>();
    static constexpr int midPosition = PotList::indexOf<Pot::mid, Pots...>();
    static constexpr int highPosition = PotList::indexOf<Pot::high, Pots...>();
    static constexpr int presencePosition = PotList::indexOf<Pot::presence, Pots...>();
    static constexpr int masterPosition = PotList::indexOf<Pot::master, Pots...>();

    template <Pot P = Pot::gain, Listed<P> = 0>
    void setGain (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::gain, Listed<P> = 0>
    float getGain() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

    template <Pot P = Pot::low, Listed<P> = 0>
    void setLow (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::low, Listed<P> = 0>
    float getLow() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

    template <Pot P = Pot::mid, Listed<P> = 0>
    void setMid (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::mid, Listed<P> = 0>
    float getMid() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

    template <Pot P = Pot::high, Listed<P> = 0>
    void setHigh (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::high, Listed<P> = 0>
    float getHigh() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

    template <Pot P = Pot::presence, Listed<P> = 0>
    void setPresence (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::presence, Listed<P> = 0>
    float getPresence() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

    template <Pot P = Pot::master, Listed<P> = 0>
    void setMaster (float position) noexcept
    {
        this->setPosition (indexOf<P>(), position);
    }
    template <Pot P = Pot::master, Listed<P> = 0>
    float getMaster() const noexcept
    {
        return this->getPosition (indexOf<P>());
    }

protected:
    using Stage::Stage;
};
