#pragma once

// Transfer-function coefficients written as sums of terms: each term is a
// constant times a product of distinct element values (the resistances of the
// pot parts of a network), e.g. 3.02621e-24 LA LB HA. The networks whose
// nodal solution is too large to write as a formula are kept this way: one
// table of terms per coefficient a0..aN and b0..bN.
//
// Elements are named by bits of a mask (bit i = element i of the stage's
// element array), so a table reads like the polynomial it stands for:
//     { 1.48984e-15, LA | LB }
// A term is evaluated as constant * e[first] * e[next] ..., elements in bit
// order, and the terms of a row are summed from first to last, in double
// precision. No allocation, no branch on the data: cheap enough for any thread.

#include <array>
#include <cstddef>
#include <cstdint>

struct CircuitTerm
{
    double constant;
    uint32_t elements; // bit mask of the elements the constant multiplies
};

struct CircuitTermRow
{
    const CircuitTerm* terms = nullptr;
    int numTerms = 0; // 0: the coefficient is 0
};

template <int Size>
constexpr CircuitTermRow circuitTermRow (const CircuitTerm (&terms)[Size]) noexcept
{
    return { terms, Size };
}

// The same for terms made at compile time (e.g. one network's terms with
// another stack's constants).
template <size_t Size>
constexpr CircuitTermRow circuitTermRow (const std::array<CircuitTerm, Size>& terms) noexcept
{
    return { terms.data(), (int) Size };
}

// A polynomial ratio of order N in the table form.
template <int N>
struct CircuitTermTable
{
    static constexpr int order = N;
    CircuitTermRow den[N + 1];
    CircuitTermRow num[N + 1];
};

namespace CircuitTerms
{
    constexpr uint32_t constantTerm = 0;

    inline double evaluate (const CircuitTermRow& row, const double* elements) noexcept
    {
        double sum = 0.0;
        for (int t = 0; t < row.numTerms; ++t)
        {
            const CircuitTerm& term = row.terms[t];
            double product = term.constant;
            for (uint32_t mask = term.elements, bit = 0; mask != 0; mask >>= 1, ++bit)
                if ((mask & 1u) != 0)
                    product *= elements[bit];
            sum += product;
        }
        return sum;
    }

    // den and num: N + 1 doubles each, ascending powers of s.
    template <int N>
    void evaluate (const CircuitTermTable<N>& table, const double* elements, double* den, double* num) noexcept
    {
        for (int k = 0; k <= N; ++k)
        {
            den[k] = evaluate (table.den[k], elements);
            num[k] = evaluate (table.num[k], elements);
        }
    }
}
