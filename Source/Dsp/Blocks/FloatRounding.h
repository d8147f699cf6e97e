#pragma once

// A double rounded to single precision and widened again: where a circuit
// model keeps a value in single precision (a filter's output, a shaper's
// result), this is that rounding.
//
// Not the plain (double) (float) cast: GCC 12's straight-line vectoriser
// packs two neighbouring round trips into one pair and then drops the
// narrowing and widening as if they cancelled. Whether that happens depends
// on what the compiler inlines around the pair, so the samples moved with
// unrelated code. On x86-64 the two conversions are written out (with the
// register cleared first, as the compiler does, so that the narrowing does
// not wait on the register's old contents); the vectoriser cannot look
// inside them.
inline double roundToFloat (double x) noexcept
{
#if defined(__GNUC__) && defined(__x86_64__)
    double y;
    __asm__("xorps %0, %0\n\t"
            "cvtsd2ss %1, %0\n\t"
            "cvtss2sd %0, %0"
            : "=&x"(y)
            : "x"(x));
    return y;
#else
    return (double) (float) x;
#endif
}
