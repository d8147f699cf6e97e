#pragma once

// A core's knob table: one row per knob, naming what the knob drives in that
// core. The frame (ChainFrame.h) walks it, so a knob is one row:
//
//   updateKnob (k)  the stored knob k changed while playing: each row of k
//                   runs its update (its apply when it has none)
//   applyKnobs()    a rebuild: each distinct apply runs once, in row order
//
// apply hands the stored value(s) to the stage's targets and nothing more;
// update also starts what makes the change heard (a smoother's ramp, a
// redesign at the next block start). Knobs that share one stage design name
// the same functions, so the stage takes all its stored values at once.
//
//   static constexpr auto knobTable()
//   {
//       using C = MyCore;
//       return std::array {
//           KnobRow<C, MyKnob> { MyKnob::gain, &C::applyGain, &C::updateGain },
//           KnobRow<C, MyKnob> { MyKnob::low, &C::applyTone },
//           KnobRow<C, MyKnob> { MyKnob::high, &C::applyTone },
//       };
//   }
//
// A knob enum is scoped and ends with `count`; every knob below it needs a
// row (checked when the core is built).

#include <cstddef>
#include <type_traits>

template <class Core, class Knob>
struct KnobRow
{
    static_assert (std::is_enum_v<Knob>, "knobs are named by a scoped enum");

    Knob knob;
    void (Core::*apply)();            // the stored value(s) to the stage's targets
    void (Core::*update)() = nullptr; // while playing; null: apply alone
};

// The engine's number of a core's knob (ParameterSpec::target).
template <class Knob, std::enable_if_t<std::is_enum_v<Knob>, int> = 0>
constexpr int knobNumber (Knob knob) noexcept
{
    return static_cast<int> (knob);
}

namespace KnobTable
{
    template <class Core, class Rows>
    void update (Core& core, const Rows& rows, int knob)
    {
        for (const auto& row : rows)
            if (knobNumber (row.knob) == knob)
                (core.*(row.update != nullptr ? row.update : row.apply))();
    }

    template <class Core, class Rows>
    void applyAll (Core& core, const Rows& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            bool seen = false;
            for (size_t j = 0; j < i && ! seen; ++j)
                seen = rows[j].apply == rows[i].apply;
            if (! seen)
                (core.*rows[i].apply)();
        }
    }

    // Under GCC's undefined-behaviour checks a member-pointer comparison is
    // not a constant expression; the normal builds keep the full check.
    template <class Row>
    constexpr bool hasApply ([[maybe_unused]] const Row& row)
    {
#if defined(FDEK_SANITIZED_BUILD)
        return true;
#else
        return row.apply != nullptr;
#endif
    }

    // Every knob of the enum has a row, and every row an apply.
    template <class Rows>
    constexpr bool coversEveryKnob (const Rows& rows)
    {
        using Knob = decltype (rows[0].knob);
        for (int k = 0; k < knobNumber (Knob::count); ++k)
        {
            bool found = false;
            for (const auto& row : rows)
                found = found || (knobNumber (row.knob) == k && hasApply (row));
            if (! found)
                return false;
        }
        return true;
    }
}
