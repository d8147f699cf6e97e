#pragma once

// Members of a list of types, constructed in the order the list gives them.
//
// std::tuple leaves its construction order to the library (ours builds the
// last element first). A tube-table engine's channels must come up in
// channel order, as the circuits' own descriptions list them: each is a
// member here, first before rest, and members of a class are constructed in
// the order they are declared (and destroyed in the reverse order).

#include <cstddef>

template <class... Members>
struct OrderedMembers
{
    static constexpr std::size_t size = 0;

    template <class Call>
    void forEach (Call&&) noexcept
    {
    }
};

template <class First, class... Rest>
struct OrderedMembers<First, Rest...>
{
    static constexpr std::size_t size = 1 + sizeof...(Rest);

    First first;
    OrderedMembers<Rest...> rest;

    template <std::size_t index>
    auto& get() noexcept
    {
        if constexpr (index == 0)
            return first;
        else
            return rest.template get<index - 1>();
    }

    // Visits the members in order.
    template <class Call>
    void forEach (Call&& call)
    {
        call (first);
        rest.forEach (call);
    }
};
