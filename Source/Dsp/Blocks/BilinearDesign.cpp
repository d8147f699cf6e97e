#include "Dsp/Blocks/BilinearDesign.h"

#include <algorithm>
#include <complex>
#include <cmath>
#include <limits>

// Design of the cascade (orders 3 and up), step by step:
//
// 1. Each polynomial is split into "units": a pair of complex roots (one
//    quadratic factor), a real root (including exact roots at s = 0, taken
//    from zero low-order coefficients), or a root at infinity for each degree
//    the polynomial falls short of N (the bilinear transform maps it to
//    z = -1). Roots at infinity present in both polynomials cancel and become
//    "trivial" units (a factor of 1 in z^-1).
// 2. Each unit turns into its digital factor in z^-1:
//      real root r:       (K - r) - (K + r) z^-1
//      root at infinity:  1 + z^-1
//      quadratic s^2 + c1 s + c0:
//                         (K^2 + c1 K + c0) + (2 c0 - 2 K^2) z^-1 + (K^2 - c1 K + c0) z^-2
//    with K = 2 fs. The product of the factors, times the polynomial's leading
//    coefficient, is exactly the transformed polynomial.
// 3. Poles fill the sections: each complex pair one biquad, the real poles
//    (sorted along the real axis of z) two by two, and for an odd order the
//    last of them alone in the first-order section. Zeros go to the section
//    whose poles lie nearest in the z plane, the most resonant section first;
//    in a third order, a zero exactly at s = 0 goes to the first-order
//    section (unless the numerator also has one at infinity).
// 4. Each section's denominator is normalised to a0 = 1, its numerator to a
//    largest coefficient of 1; the gain left over, lead(num) / lead(den)
//    times the normalisers, multiplies the first section's numerator. The
//    biquads run in order of rising pole frequency or, given the set in use,
//    in the order that matches its sections best, so that a ramp between two
//    designs moves each section a little.

namespace BilinearDesign
{
    namespace
    {
        using Complex = std::complex<double>;
        constexpr double epsilon = std::numeric_limits<double>::epsilon();
        constexpr double infiniteFrequency = 1.0e300;

        // Stable insertion sort of a few indices (at most maxOrder).
        template <typename Less>
        void sortIndices (int* first, int count, Less less) noexcept
        {
            for (int i = 1; i < count; ++i)
            {
                const int value = first[i];
                int j = i;
                for (; j > 0 && less (value, first[j - 1]); --j)
                    first[j] = first[j - 1];
                first[j] = value;
            }
        }

        bool allFinite (const double* values, int count) noexcept
        {
            for (int i = 0; i < count; ++i)
                if (! std::isfinite (values[i]))
                    return false;
            return true;
        }

        //==========================================================================
        // Factors

        // Value of a real polynomial at x, and a bound of the round-off in it.
        double evaluate (const double* a, int degree, double x, double& noise) noexcept
        {
            double value = a[degree];
            double bound = std::abs (a[degree]);
            const double ax = std::abs (x);
            for (int i = degree - 1; i >= 0; --i)
            {
                value = value * x + a[i];
                bound = bound * ax + std::abs (a[i]);
            }
            noise = 8.0 * epsilon * bound;
            return value;
        }

        // Laguerre's method from 0: converges to a root (usually the smallest) of
        // any polynomial, in one step on a root of full multiplicity. Stops when the
        // value is at its round-off level.
        Complex laguerre (const double* a, int degree, Complex x) noexcept
        {
            const double n = (double) degree;
            for (int iteration = 1; iteration <= 100; ++iteration)
            {
                Complex value = a[degree], first = 0.0, second = 0.0;
                double bound = std::abs (a[degree]);
                const double ax = std::abs (x);
                for (int i = degree - 1; i >= 0; --i)
                {
                    second = second * x + first;
                    first = first * x + value;
                    value = value * x + a[i];
                    bound = bound * ax + std::abs (a[i]);
                }
                if (std::abs (value) <= 2.0 * epsilon * bound)
                    return x;

                const Complex g = first / value;
                const Complex h = g * g - 2.0 * second / value;
                const Complex root = std::sqrt ((n - 1.0) * (n * h - g * g));
                const Complex plus = g + root, minus = g - root;
                const Complex denominator = std::abs (plus) >= std::abs (minus) ? plus : minus;
                const Complex step = std::abs (denominator) > 0.0 ? n / denominator
                                                                  : std::polar (1.0 + ax, (double) iteration);
                const Complex next = x - step;
                if (next == x)
                    return x;
                // An occasional shortened step breaks limit cycles.
                x = (iteration % 10 == 0) ? x - step * (0.25 * (double) (iteration / 10 % 4 + 1)) : next;
            }
            return x;
        }

        //==========================================================================
        // Units and sections

        struct Unit
        {
            bool pair = false;
            double factor[3] = {};  // digital factor in powers of z^-1 (2 entries, 3 for a pair)
            Complex position;       // digital root (the upper one of a pair), for grouping
            double frequency = 0.0; // |s| of the root; roots at infinity and trivial units: infiniteFrequency
            bool atInfinity = false;
            bool used = false;
        };

        // How a root becomes its digital factor: by the bilinear transform
        // (K = 2 fs), or, with a period T > 0, matched (s -> z = e^(s T)).
        struct Mapping
        {
            double K;
            double period = 0.0;
        };

        Unit realUnit (double root, const Mapping& m) noexcept
        {
            Unit u;
            if (m.period > 0.0)
            {
                const double z = std::exp (root * m.period);
                u.factor[0] = 1.0;
                u.factor[1] = -z;
                u.position = Complex (z, 0.0);
            }
            else
            {
                u.factor[0] = m.K - root;
                u.factor[1] = -(m.K + root);
                u.position = Complex ((m.K + root) / (m.K - root), 0.0);
            }
            u.frequency = std::abs (root);
            return u;
        }

        Unit infiniteUnit() noexcept
        {
            Unit u;
            u.factor[0] = 1.0;
            u.factor[1] = 1.0;
            u.position = Complex (-1.0, 0.0);
            u.frequency = infiniteFrequency;
            u.atInfinity = true;
            return u;
        }

        Unit trivialUnit() noexcept
        {
            Unit u;
            u.factor[0] = 1.0;
            u.factor[1] = 0.0;
            u.position = Complex (0.0, 0.0);
            u.frequency = infiniteFrequency;
            return u;
        }

        // s^2 + c1 s + c0, with 'upper' its root in the upper half plane.
        Unit pairUnit (double c1, double c0, Complex upper, const Mapping& m) noexcept
        {
            Unit u;
            u.pair = true;
            if (m.period > 0.0)
            {
                const Complex z = std::exp (upper * m.period);
                u.factor[0] = 1.0;
                u.factor[1] = -2.0 * z.real();
                u.factor[2] = std::norm (z);
                u.position = z;
            }
            else
            {
                const double K = m.K, KK = K * K;
                u.factor[0] = KK + c1 * K + c0;
                u.factor[1] = 2.0 * c0 - 2.0 * KK;
                u.factor[2] = KK - c1 * K + c0;
                u.position = (K + upper) / (K - upper);
            }
            u.frequency = std::abs (upper);
            return u;
        }

        // Splits polynomial p of nominal order N into units. Returns false when a
        // root is not finite. 'zero' reports a polynomial that is identically 0.
        bool makeUnits (const double* p, int order, const Mapping& K, Unit* units, int& count, double& lead, bool& zero) noexcept
        {
            count = 0;
            int high = order;
            while (high >= 0 && p[high] == 0.0)
                --high;
            zero = high < 0;
            if (zero)
            {
                lead = 0.0;
                for (int i = 0; i < order; ++i)
                    units[count++] = trivialUnit();
                return true;
            }

            int low = 0;
            while (p[low] == 0.0)
                ++low;

            lead = p[high];
            for (int i = 0; i < low; ++i)
                units[count++] = realUnit (0.0, K);

            const int degree = high - low;
            if (degree > 0)
            {
                RealFactors factors;
                if (! BilinearDesign::factorise (p + low, degree, factors))
                    return false;
                for (int i = 0; i < factors.numQuadratic; ++i)
                {
                    const double c1 = factors.c1[i], c0 = factors.c0[i];
                    const Complex upper (-0.5 * c1, std::sqrt (std::max (0.0, c0 - 0.25 * c1 * c1)));
                    units[count++] = pairUnit (c1, c0, upper, K);
                }
                for (int i = 0; i < factors.numLinear; ++i)
                    units[count++] = realUnit (factors.roots[i], K);
            }

            for (int i = high; i < order; ++i)
                units[count++] = infiniteUnit();

            return true;
        }

        struct Section
        {
            int pole[2] = { -1, -1 };
            int zero[2] = { -1, -1 };
            bool firstOrder = false;
            double logFrequency = 0.0;
            double closeness = 0.0; // largest |z| of the section's poles
        };

        double distance (const Unit& a, const Unit& b) noexcept { return std::abs (a.position - b.position); }

        // Multiplies gain = mantissa * 2^exponent by value without overflow on the way.
        void scaleGain (double& mantissa, int& exponent, double value, bool divide) noexcept
        {
            int e = 0;
            const double m = std::frexp (value, &e);
            if (divide)
            {
                mantissa /= m;
                exponent -= e;
            }
            else
            {
                mantissa *= m;
                exponent += e;
            }
            mantissa = std::frexp (mantissa, &e);
            exponent += e;
        }

        bool designSections (const double* den, const double* num, int order, const Mapping& K, const double* reference, double* out) noexcept
        {
            Unit poles[maxOrder], zeros[maxOrder];
            int numPoles = 0, numZeros = 0;
            double denLead = 0.0, numLead = 0.0;
            bool denZero = false, numZero = false;

            if (! makeUnits (den, order, K, poles, numPoles, denLead, denZero) || denZero)
                return false;
            if (! makeUnits (num, order, K, zeros, numZeros, numLead, numZero))
                return false;

            // Roots at infinity on both sides cancel.
            for (int i = 0; i < numPoles; ++i)
            {
                if (! poles[i].atInfinity)
                    continue;
                for (int j = 0; j < numZeros; ++j)
                    if (zeros[j].atInfinity)
                    {
                        poles[i] = trivialUnit();
                        zeros[j] = trivialUnit();
                        break;
                    }
            }

            // Poles into sections.
            Section sections[maxOrder];
            int numSections = 0;
            int singles[maxOrder];
            int numSingles = 0;
            for (int i = 0; i < numPoles; ++i)
            {
                if (poles[i].pair)
                {
                    sections[numSections].pole[0] = i;
                    ++numSections;
                }
                else
                    singles[numSingles++] = i;
            }
            sortIndices (singles, numSingles, [&] (int a, int b) { return poles[a].position.real() > poles[b].position.real(); });

            Section firstOrderSection;
            const bool odd = (order % 2) != 0;
            if (odd)
            {
                firstOrderSection.firstOrder = true;
                firstOrderSection.pole[0] = singles[--numSingles];
            }
            for (int i = 0; i + 1 < numSingles; i += 2)
            {
                sections[numSections].pole[0] = singles[i];
                sections[numSections].pole[1] = singles[i + 1];
                ++numSections;
            }
            if (numSections != order / 2)
                return false;
            if (odd)
                sections[numSections++] = firstOrderSection;

            for (int s = 0; s < numSections; ++s)
            {
                auto& section = sections[s];
                double logSum = 0.0;
                int n = 0;
                for (int p : section.pole)
                    if (p >= 0)
                    {
                        logSum += std::log (std::max (poles[p].frequency, 1.0e-300));
                        section.closeness = std::max (section.closeness, std::abs (poles[p].position));
                        ++n;
                    }
                section.logFrequency = logSum / (double) n;
            }

            // A third-order section set whose numerator has a zero exactly at
            // s = 0 (a tone stack's coupling: no pot moves it) and none at
            // infinity gives that zero to the first-order section, the two
            // moving zeros to the biquad. Left to the nearest-zero rule below,
            // the first-order section would take whichever zero lies nearest its
            // pole, and as a knob moves, that choice changes hands between the
            // fixed zero and a moving one: two factorings of one transfer
            // function that share no section, between which a coefficient ramp
            // passes through filters far from either (a treble sweep swelled by
            // several dB at each such point). Kept this way, the sections change
            // as continuously as the roots do, and the moving zeros, which can
            // meet and turn into a complex pair, already share a section.
            // (With a zero at infinity too, a tone-cut network, the nearest-zero
            // rule gives the first-order section the infinite one throughout.)
            bool zeroAtInfinity = false;
            for (int j = 0; j < numZeros; ++j)
                zeroAtInfinity = zeroAtInfinity || zeros[j].atInfinity;
            if (order == 3 && ! zeroAtInfinity)
                for (int s = 0; s < numSections; ++s)
                    if (sections[s].firstOrder)
                        for (int j = 0; j < numZeros; ++j)
                            if (! zeros[j].pair && zeros[j].frequency == 0.0)
                            {
                                sections[s].zero[0] = j;
                                zeros[j].used = true;
                                break;
                            }

            // The other zeros into sections, the section nearest the unit circle first.
            int byCloseness[maxOrder];
            for (int s = 0; s < numSections; ++s)
                byCloseness[s] = s;
            sortIndices (byCloseness, numSections, [&] (int a, int b) { return sections[a].closeness > sections[b].closeness; });

            auto distanceToSection = [&] (const Unit& zero, const Section& section) {
                double d = std::numeric_limits<double>::infinity();
                for (int p : section.pole)
                    if (p >= 0)
                    {
                        d = std::min (d, distance (zero, poles[p]));
                        if (poles[p].pair)
                            d = std::min (d, std::abs (zero.position - std::conj (poles[p].position)));
                    }
                return d;
            };

            int pairsLeft = 0;
            for (int j = 0; j < numZeros; ++j)
                pairsLeft += zeros[j].pair ? 1 : 0;
            int biquadsLeft = order / 2;

            for (int o = 0; o < numSections; ++o)
            {
                auto& section = sections[byCloseness[o]];
                int nearestSingle = -1, secondSingle = -1, nearestPair = -1;
                double nearestSingleDistance = 0.0, nearestPairDistance = 0.0;
                for (int j = 0; j < numZeros; ++j)
                {
                    if (zeros[j].used)
                        continue;
                    const double d = distanceToSection (zeros[j], section);
                    if (zeros[j].pair)
                    {
                        if (nearestPair < 0 || d < nearestPairDistance)
                        {
                            nearestPair = j;
                            nearestPairDistance = d;
                        }
                    }
                    else if (nearestSingle < 0 || d < nearestSingleDistance)
                    {
                        secondSingle = nearestSingle;
                        nearestSingle = j;
                        nearestSingleDistance = d;
                    }
                    else if (secondSingle < 0 || d < distanceToSection (zeros[secondSingle], section))
                        secondSingle = j;
                }

                if (section.firstOrder)
                {
                    if (section.zero[0] >= 0)
                        continue;
                    if (nearestSingle < 0)
                        return false;
                    section.zero[0] = nearestSingle;
                    zeros[nearestSingle].used = true;
                    continue;
                }

                const bool mustTakePair = pairsLeft >= biquadsLeft || secondSingle < 0;
                const bool takePair = nearestPair >= 0 && (mustTakePair || nearestPairDistance <= nearestSingleDistance);
                if (takePair)
                {
                    section.zero[0] = nearestPair;
                    zeros[nearestPair].used = true;
                    --pairsLeft;
                }
                else
                {
                    if (secondSingle < 0)
                        return false;
                    section.zero[0] = nearestSingle;
                    section.zero[1] = secondSingle;
                    zeros[nearestSingle].used = true;
                    zeros[secondSingle].used = true;
                }
                --biquadsLeft;
            }

            // Cascade order: biquads by rising pole frequency, the first-order section last.
            int cascade[maxOrder];
            for (int s = 0; s < numSections; ++s)
                cascade[s] = s;
            sortIndices (cascade, order / 2, [&] (int a, int b) { return sections[a].logFrequency < sections[b].logFrequency; });

            auto product = [] (const Unit* units, const int* index, bool firstOrder, double* result) {
                if (firstOrder)
                {
                    result[0] = units[index[0]].factor[0];
                    result[1] = units[index[0]].factor[1];
                    return;
                }
                const Unit& a = units[index[0]];
                if (a.pair)
                {
                    result[0] = a.factor[0];
                    result[1] = a.factor[1];
                    result[2] = a.factor[2];
                    return;
                }
                const Unit& b = units[index[1]];
                result[0] = a.factor[0] * b.factor[0];
                result[1] = a.factor[0] * b.factor[1] + a.factor[1] * b.factor[0];
                result[2] = a.factor[1] * b.factor[1];
            };

            double gainMantissa = 1.0;
            int gainExponent = 0;
            if (numZero)
                gainMantissa = 0.0;
            else
            {
                scaleGain (gainMantissa, gainExponent, numLead, false);
                scaleGain (gainMantissa, gainExponent, denLead, true);
            }

            double* c = out;
            for (int s = 0; s < numSections; ++s)
            {
                const auto& section = sections[cascade[s]];
                const int length = section.firstOrder ? 2 : 3;
                double a[3] = {}, b[3] = {};
                product (poles, section.pole, section.firstOrder, a);
                product (zeros, section.zero, section.firstOrder, b);

                if (a[0] == 0.0 || ! std::isfinite (a[0]))
                    return false;
                double largest = 0.0;
                for (int k = 0; k < length; ++k)
                    largest = std::max (largest, std::abs (b[k]));
                if (largest == 0.0)
                    return false;

                scaleGain (gainMantissa, gainExponent, largest, false);
                scaleGain (gainMantissa, gainExponent, a[0], true);

                for (int k = 1; k < length; ++k)
                    *c++ = a[k] / a[0];
                for (int k = 0; k < length; ++k)
                    *c++ = b[k] / largest;
            }

            // Against the set in use: the biquads in the order that moves each
            // denominator least, so that a ramp takes every pole pair to its own
            // successor even where the rising-frequency order is a tie or flips
            // (a Butterworth's poles share one frequency).
            const int biquads = order / 2;
            if (reference != nullptr && biquads >= 2)
            {
                int permutation[maxOrder / 2], best[maxOrder / 2];
                for (int i = 0; i < biquads; ++i)
                    permutation[i] = best[i] = i;
                double bestCost = std::numeric_limits<double>::infinity();
                do
                {
                    double cost = 0.0;
                    for (int position = 0; position < biquads; ++position)
                    {
                        const double* section = out + 5 * permutation[position];
                        const double* used = reference + 5 * position;
                        cost += std::abs (section[0] - used[0]) + std::abs (section[1] - used[1]);
                    }
                    if (cost < bestCost)
                    {
                        bestCost = cost;
                        std::copy (permutation, permutation + biquads, best);
                    }
                } while (std::next_permutation (permutation, permutation + biquads));

                double sorted[5 * (maxOrder / 2)];
                for (int position = 0; position < biquads; ++position)
                    std::copy (out + 5 * best[position], out + 5 * best[position] + 5, sorted + 5 * position);
                std::copy (sorted, sorted + 5 * biquads, out);
            }

            const double gain = numZero ? 0.0 : std::ldexp (gainMantissa, gainExponent);
            const int firstLength = (order / 2) > 0 ? 3 : 2;
            const int firstNumeratorOffset = firstLength - 1;
            for (int k = 0; k < firstLength; ++k)
                out[firstNumeratorOffset + k] *= gain;

            return true;
        }
    } // namespace

    double factorial (int n) noexcept
    {
        double f = 1.0;
        for (int i = 2; i <= n; ++i)
            f = f * (double) i;
        return f;
    }

    double bilinearCoefficient (const double* p, int order, int k, double sampleRate) noexcept
    {
        const double K = sampleRate + sampleRate;
        double c = 0.0;
        for (int i = 0; i <= order; ++i)
        {
            double inner = 0.0;
            const int first = std::max (0, i + k - order), last = std::min (i, k);
            for (int j = first; j <= last; ++j)
            {
                const double term = (factorial (i) * factorial (order - i))
                                    / (((factorial (i - j) * factorial (j)) * factorial (k - j)) * factorial (order - i - k + j));
                inner += (j % 2 == 0) ? term : -term;
            }
            c = c + (std::pow (K, (double) i) * p[i]) * inner;
        }
        return c;
    }

    bool factorise (const double* p, int degree, RealFactors& factors) noexcept
    {
        factors = RealFactors();
        if (degree < 1 || degree > maxOrder || ! allFinite (p, degree + 1) || p[0] == 0.0 || p[degree] == 0.0)
            return false;

        // s = 2^e t, with 2^e near the geometric mean of the roots' sizes (an exact
        // scaling); a is the polynomial in t made monic.
        const int e = (int) std::lround (std::log2 (std::abs (p[0] / p[degree])) / (double) degree);
        double a[maxOrder + 1];
        for (int i = 0; i <= degree; ++i)
            a[i] = std::ldexp (p[i] / p[degree], e * (i - degree));
        a[degree] = 1.0;
        if (! allFinite (a, degree + 1))
            return false;

        auto addLinear = [&] (double root) { factors.roots[factors.numLinear++] = std::ldexp (root, e); };
        auto addQuadratic = [&] (double c1, double c0) {
            factors.c1[factors.numQuadratic] = std::ldexp (c1, e);
            factors.c0[factors.numQuadratic] = std::ldexp (c0, 2 * e);
            ++factors.numQuadratic;
        };

        // Deflation: take one root of what is left, divide its factor out and drop
        // the remainder. The remainder is the polynomial's value at the root, at
        // round-off level, so the product of the factors stays within round-off of
        // the polynomial even where clustered roots cannot be found individually.
        int d = degree;
        while (d > 2)
        {
            const Complex root = laguerre (a, d, Complex (0.0, 0.0));

            // A real factor if the polynomial reaches its round-off level on the
            // real axis next to the root (a few Newton steps from its real part).
            double x = root.real(), noise = 0.0;
            double value = evaluate (a, d, x, noise);
            double bestX = x, bestRatio = std::abs (value) / noise;
            for (int step = 0; step < 4 && bestRatio > 1.0; ++step)
            {
                double derivative = 0.0, v = a[d];
                for (int i = d - 1; i >= 0; --i)
                {
                    derivative = derivative * x + v;
                    v = v * x + a[i];
                }
                if (derivative == 0.0)
                    break;
                x -= v / derivative;
                value = evaluate (a, d, x, noise);
                if (std::abs (value) / noise < bestRatio)
                {
                    bestX = x;
                    bestRatio = std::abs (value) / noise;
                }
            }

            // Deflate from the top for roots smaller than the geometric mean of
            // what is left, from the bottom for larger ones, so that rounding
            // errors never grow through the quotient.
            const double middle = std::pow (std::abs (a[0] / a[d]), 1.0 / (double) d);
            double b[maxOrder + 1];
            if (bestRatio <= 1.0 || std::abs (root.imag()) == 0.0)
            {
                // a = (t - x) b
                if (std::abs (bestX) <= middle || bestX == 0.0)
                {
                    b[d - 1] = a[d];
                    for (int i = d - 1; i >= 1; --i)
                        b[i - 1] = a[i] + bestX * b[i];
                }
                else
                {
                    b[0] = -a[0] / bestX;
                    for (int i = 1; i <= d - 1; ++i)
                        b[i] = (b[i - 1] - a[i]) / bestX;
                }
                addLinear (bestX);
                d -= 1;
            }
            else
            {
                // a = (t^2 + c1 t + c0) b
                const double c1 = -2.0 * root.real(), c0 = std::norm (root);
                if (std::abs (root) <= middle)
                {
                    for (int k = d - 2; k >= 0; --k)
                    {
                        double v = a[k + 2];
                        if (k + 1 <= d - 2)
                            v -= c1 * b[k + 1];
                        if (k + 2 <= d - 2)
                            v -= c0 * b[k + 2];
                        b[k] = v;
                    }
                }
                else
                {
                    for (int k = 0; k <= d - 2; ++k)
                    {
                        double v = a[k];
                        if (k >= 1)
                            v -= c1 * b[k - 1];
                        if (k >= 2)
                            v -= b[k - 2];
                        b[k] = v / c0;
                    }
                }
                addQuadratic (c1, c0);
                d -= 2;
            }
            std::copy (b, b + d + 1, a);
            if (! allFinite (a, d + 1))
                return false;
        }

        if (d == 2)
        {
            const double c1 = a[1] / a[2], c0 = a[0] / a[2];
            const double discriminant = c1 * c1 - 4.0 * c0;
            if (discriminant >= 0.0)
            {
                const double first = -0.5 * (c1 + std::copysign (std::sqrt (discriminant), c1));
                addLinear (first);
                addLinear (first != 0.0 ? c0 / first : 0.0);
            }
            else
                addQuadratic (c1, c0);
        }
        else if (d == 1)
            addLinear (-a[0] / a[1]);

        for (int i = 0; i < factors.numLinear; ++i)
            if (! std::isfinite (factors.roots[i]))
                return false;
        for (int i = 0; i < factors.numQuadratic; ++i)
            if (! std::isfinite (factors.c1[i]) || ! std::isfinite (factors.c0[i]))
                return false;
        return true;
    }

    bool design (const double* den, const double* num, int order, double sampleRate, double& a0, double* coefficients,
                 const double* reference) noexcept
    {
        if (order < 1 || order > maxOrder)
            return false;

        const double leading = bilinearCoefficient (den, order, 0, sampleRate);
        if (leading == 0.0 || ! std::isfinite (leading))
            return false;

        double result[numCoefficients (maxOrder)];
        const int count = numCoefficients (order);

        // A numerator that is identically 0 (a pot turned fully down mutes the
        // network) designs silence: every coefficient 0. Transforming it would keep
        // the poles, and a denominator of lower degree than the order puts a pole
        // on z = -1 that no zero cancels, so a ramp towards such a design would
        // leave the state ringing at half the rate forever.
        if (std::all_of (num, num + order + 1, [] (double v) { return v == 0.0; }))
        {
            a0 = leading;
            std::fill (coefficients, coefficients + count, 0.0);
            return true;
        }

        if (order <= 2)
        {
            for (int k = 1; k <= order; ++k)
                result[k - 1] = bilinearCoefficient (den, order, k, sampleRate) / leading;
            for (int k = 0; k <= order; ++k)
                result[order + k] = bilinearCoefficient (num, order, k, sampleRate) / leading;
        }
        else if (! designSections (den, num, order, Mapping { sampleRate + sampleRate }, reference, result))
            return false;

        if (! allFinite (result, count))
            return false;

        a0 = leading;
        std::copy (result, result + count, coefficients);
        return true;
    }

    namespace
    {
        // The roots of p[0] + p[1] s (+ p[2] s^2), p[degree] nonzero, as the
        // digital polynomial 1 + c[1] z^-1 (+ c[2] z^-2) of their images e^(r T).
        // A real quadratic's roots come from the cancellation-free form.
        void matchedFactor (const double* p, int degree, double period, double* c) noexcept
        {
            c[1] = c[2] = 0.0;
            if (degree == 1)
            {
                c[1] = -std::exp (-p[0] / p[1] * period);
                return;
            }
            const double discriminant = p[1] * p[1] - 4.0 * p[2] * p[0];
            if (discriminant >= 0.0)
            {
                const double q = -0.5 * (p[1] + std::copysign (std::sqrt (discriminant), p[1]));
                const double z1 = std::exp (q / p[2] * period), z2 = std::exp (p[0] / q * period);
                c[1] = -(z1 + z2);
                c[2] = z1 * z2;
                return;
            }
            const double re = -0.5 * p[1] / p[2], im = 0.5 * std::sqrt (-discriminant) / std::fabs (p[2]);
            const double radius = std::exp (re * period);
            c[1] = -2.0 * radius * std::cos (im * period);
            c[2] = radius * radius;
        }

        std::complex<double> analogAt (const double* p, int order, double w) noexcept
        {
            std::complex<double> v = 0.0;
            for (int k = order; k >= 0; --k)
                v = v * std::complex<double> (0.0, w) + p[k];
            return v;
        }

        std::complex<double> digitalAt (const double* c, int order, std::complex<double> zInverse) noexcept
        {
            std::complex<double> v = 0.0;
            for (int k = order; k >= 0; --k)
                v = v * zInverse + c[k];
            return v;
        }

        // The response of a coefficient set (the cascade layout) at z^-1.
        std::complex<double> cascadeAt (const double* c, int order, std::complex<double> zInverse) noexcept
        {
            std::complex<double> h = 1.0;
            for (int s = 0; s < order / 2; ++s, c += 5)
                h *= (c[2] + (c[3] + c[4] * zInverse) * zInverse) / (1.0 + (c[0] + c[1] * zInverse) * zInverse);
            if (order % 2 != 0)
                h *= (c[1] + c[2] * zInverse) / (1.0 + c[0] * zInverse);
            return h;
        }

        constexpr double matchedReferenceHz = 1000.0;

        // Where the magnitude-matched designs equal the analog magnitude
        // besides DC: 4 and 18 kHz (0.45 fs and 2/9 of it below 40 kHz),
        // which keeps the error within 0.45 dB up to 20 kHz and 0.03 dB up
        // to 2 kHz on our volume networks.
        constexpr double matchedTopHz = 18000.0, matchedMidRatio = 4.0 / 18.0;

        // Orders 3 and up: the sections of the cascade (grouped as the
        // bilinear design groups them), each root mapped to z = e^(s T), the
        // gain set so that the response equals the analog one at 1 kHz (sign
        // included). Both polynomials have their full degree (the caller
        // checks), so no root lies at infinity.
        bool designMatchedCascade (const double* den, const double* num, int order, double sampleRate, double& a0,
                                   double* coefficients) noexcept
        {
            double result[numCoefficients (maxOrder)];
            if (! designSections (den, num, order, Mapping { sampleRate + sampleRate, 1.0 / sampleRate }, nullptr, result))
                return design (den, num, order, sampleRate, a0, coefficients);
            const double w = 2.0 * 3.141592653589793 * matchedReferenceHz;
            const auto analog = analogAt (num, order, w) / analogAt (den, order, w);
            const auto digital = cascadeAt (result, order, std::exp (std::complex<double> (0.0, -w / sampleRate)));
            if (! (std::abs (digital) > 1e-12 * std::abs (analog)) || ! std::isfinite (std::abs (analog)))
                return design (den, num, order, sampleRate, a0, coefficients);
            const double gain = std::abs (analog) / std::abs (digital) * ((analog * std::conj (digital)).real() < 0.0 ? -1.0 : 1.0);
            for (int k = 2; k <= 4; ++k)
                result[k] *= gain;
            const double leading = bilinearCoefficient (den, order, 0, sampleRate);
            const int count = numCoefficients (order);
            if (! allFinite (result, count) || ! std::isfinite (leading))
                return false;

            a0 = leading;
            std::copy (result, result + count, coefficients);
            return true;
        }
    }

    bool designMatched (const double* den, const double* num, int order, double sampleRate, double& a0,
                        double* coefficients) noexcept
    {
        if (order < 1 || order > maxOrder || den[order] == 0.0 || num[order] == 0.0 || ! allFinite (den, order + 1)
            || ! allFinite (num, order + 1))
            return design (den, num, order, sampleRate, a0, coefficients);
        if (order > 2)
            return designMatchedCascade (den, num, order, sampleRate, a0, coefficients);

        const double period = 1.0 / sampleRate;
        double a[3] = { 1.0, 0.0, 0.0 }, b[3] = { 1.0, 0.0, 0.0 };
        matchedFactor (den, order, period, a);

        // Zeros at s = 0 (low coefficients that vanish) each give 1 - z^-1; the
        // rest of the numerator is mapped as the denominator is.
        int low = 0;
        while (num[low] == 0.0)
            ++low;
        if (order > low)
            matchedFactor (num + low, order - low, period, b);
        for (int k = 0; k < low; ++k)
        {
            for (int i = 2; i >= 1; --i)
                b[i] -= b[i - 1];
        }

        const double w = 2.0 * 3.141592653589793 * 1000.0;
        const auto analog = analogAt (num, order, w) / analogAt (den, order, w);
        const auto zInverse = std::exp (std::complex<double> (0.0, -w * period));
        const auto digital = digitalAt (b, order, zInverse) / digitalAt (a, order, zInverse);
        if (! (std::abs (digital) > 1e-12 * std::abs (analog)) || ! std::isfinite (std::abs (analog)))
            return design (den, num, order, sampleRate, a0, coefficients);
        const double gain = std::abs (analog) / std::abs (digital) * ((analog * std::conj (digital)).real() < 0.0 ? -1.0 : 1.0);

        double result[5];
        for (int k = 1; k <= order; ++k)
            result[k - 1] = a[k];
        for (int k = 0; k <= order; ++k)
            result[order + k] = gain * b[k];
        const double leading = bilinearCoefficient (den, order, 0, sampleRate);
        if (! allFinite (result, numCoefficients (order)) || ! std::isfinite (leading))
            return false;

        a0 = leading;
        std::copy (result, result + numCoefficients (order), coefficients);
        return true;
    }

    namespace
    {
        // The real root r of the image |1 - r z^-1|^2 = (1 - r)^2 (1 + k sin^2 (w / 2))
        // for k > -1: r = k / (k + 2 + 2 sqrt (k + 1)), the one inside the unit circle.
        double rootOfImage (double k) noexcept { return k / (k + 2.0 + 2.0 * std::sqrt (k + 1.0)); }

        // The first-order image g (1 - q z^-1) / (1 - p z^-1) whose squared
        // magnitude, a function u (1 + kq phi) / (1 + kp phi) of phi = sin^2 (w / 2),
        // is `atDc` at DC and `mid`, `top` at phiMid, phiTop: u at DC, then two
        // linear equations in kp and u kq. False when no such image lies
        // inside the unit circle.
        bool fitFirstOrderImage (double atDc, double mid, double phiMid, double top, double phiTop, double& p, double& q,
                                 double& g) noexcept
        {
            const double u = atDc, lhsMid = (u - mid) / phiMid, lhsTop = (u - top) / phiTop;
            const double kp = (lhsMid - lhsTop) / (mid - top);
            const double kq = (mid * kp - lhsMid) / u;
            if (! (std::isfinite (kp) && std::isfinite (kq) && kp > -1.0 && kq > -1.0 && u > 0.0))
                return false;
            p = rootOfImage (kp);
            q = rootOfImage (kq);
            g = std::sqrt (u) * (1.0 - p) / (1.0 - q);
            return std::isfinite (g);
        }

        void matchedMagnitudePoints (double sampleRate, double& midHz, double& topHz) noexcept
        {
            topHz = std::min (matchedTopHz, 0.45 * sampleRate);
            midHz = matchedMidRatio * topHz;
        }

        double phiAt (double hz, double sampleRate) noexcept { return std::pow (std::sin (3.141592653589793 * hz / sampleRate), 2.0); }

        double squaredMagnitudeAt (const double* den, const double* num, int order, double hz) noexcept
        {
            const double w = 2.0 * 3.141592653589793 * hz;
            return std::norm (analogAt (num, order, w) / analogAt (den, order, w));
        }

        // First order without a zero at DC: the whole section is fitted.
        bool designMagnitudeMatchedFirstOrder (const double* den, const double* num, double sampleRate, double* result) noexcept
        {
            double midHz = 0.0, topHz = 0.0, p = 0.0, q = 0.0, g = 0.0;
            matchedMagnitudePoints (sampleRate, midHz, topHz);
            const double atDc = std::pow (num[0] / den[0], 2.0);
            if (! fitFirstOrderImage (atDc, squaredMagnitudeAt (den, num, 1, midHz), phiAt (midHz, sampleRate),
                                      squaredMagnitudeAt (den, num, 1, topHz), phiAt (topHz, sampleRate), p, q, g))
                return false;
            g = std::copysign (g, num[0] / den[0]);
            result[0] = -p;
            result[1] = g;
            result[2] = -g * q;
            return true;
        }

        // Second order with a zero at DC and real poles: the zero stays at
        // z = 1 and the lower pole is matched; the rest is fitted to
        // |H|^2 |1 - p1 z^-1|^2 / |1 - z^-1|^2, whose limit at DC comes from the
        // network's slope b1 / a0 there.
        bool designMagnitudeMatchedSecondOrder (const double* den, const double* num, double sampleRate, double* result) noexcept
        {
            const double period = 1.0 / sampleRate;
            const double root = std::sqrt (den[1] * den[1] - 4.0 * den[0] * den[2]);
            const double p1 = std::exp (-2.0 * den[0] / (den[1] + std::copysign (root, den[1])) * period);
            auto rest = [&] (double hz, double& phi) {
                phi = phiAt (hz, sampleRate);
                return squaredMagnitudeAt (den, num, 2, hz) * ((1.0 - p1) * (1.0 - p1) + 4.0 * p1 * phi) / (4.0 * phi);
            };
            double midHz = 0.0, topHz = 0.0, phiMid = 0.0, phiTop = 0.0, p2 = 0.0, q = 0.0, g = 0.0;
            matchedMagnitudePoints (sampleRate, midHz, topHz);
            const double mid = rest (midHz, phiMid), top = rest (topHz, phiTop);
            const double atDc = std::pow (num[1] / den[0] * sampleRate * (1.0 - p1), 2.0);
            if (! fitFirstOrderImage (atDc, mid, phiMid, top, phiTop, p2, q, g))
                return false;
            g = std::copysign (g, num[1] / den[0]);
            result[0] = -(p1 + p2);
            result[1] = p1 * p2;
            result[2] = g;
            result[3] = -g * (1.0 + q);
            result[4] = g * q;
            return true;
        }
    }

    bool designMagnitudeMatched (const double* den, const double* num, int order, double sampleRate, double& a0,
                                 double* coefficients) noexcept
    {
        const bool finite = order >= 1 && order <= 2 && allFinite (den, order + 1) && allFinite (num, order + 1);
        const bool firstOrder = finite && order == 1 && den[0] != 0.0 && num[0] != 0.0 && den[1] * den[0] > 0.0;
        const bool secondOrder = finite && order == 2 && num[0] == 0.0 && num[1] != 0.0 && num[2] != 0.0
                                 && den[0] != 0.0 && den[1] * den[0] > 0.0 && den[2] * den[0] > 0.0
                                 && den[1] * den[1] >= 4.0 * den[0] * den[2];
        double result[5] = {};
        const bool fitted = firstOrder ? designMagnitudeMatchedFirstOrder (den, num, sampleRate, result)
                                       : secondOrder && designMagnitudeMatchedSecondOrder (den, num, sampleRate, result);
        const int count = numCoefficients (order);
        const double leading = fitted ? bilinearCoefficient (den, order, 0, sampleRate) : 0.0;
        if (! fitted || ! allFinite (result, count) || ! std::isfinite (leading))
            return designMatched (den, num, order, sampleRate, a0, coefficients);

        a0 = leading;
        std::copy (result, result + count, coefficients);
        return true;
    }

} // namespace BilinearDesign
