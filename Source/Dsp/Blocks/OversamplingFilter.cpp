/*
 * Supplies the fixed coefficient tables of the oversampling filters and converts a filter's state
 * between its stereo and mono layouts. The packed kernels that the filter steps run on are built
 * once, during static initialisation, from the parallel sets alone. The direct-form sets do not
 * feed them, so a changed design has to be entered in both tables. Lookups return references to
 * static storage, which callers may keep as pointers. The layout moves copy only the left channel,
 * as mono has no other.
 */
#include "Dsp/Blocks/OversamplingFilter.h"

// Elliptic low-pass sets at the oversampled rate, indexed by the oversampling
// exponent. The values are written so that they read back exactly.
static const OversamplingFilterCoefficients oversamplingFilterSets[4] = {
    // 1x: no filtering (the filters are off), every coefficient 0.
    { { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
      { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } },
    // 2x
    { { 0.0028462845327064832, 0.010886888726810586, 0.03284602624029028, 0.07005326193424206,
        0.12429612759295457, 0.18209711240133666, 0.22858661889107285, 0.24586174381077103 },
      { 1.0, -3.1840752213550263, 8.637634353359518, -15.368514642542806, 23.268983350791885,
        -27.742059171359163, 28.32373566233029, -23.85694698324243, 17.09021028805063, -10.109781367028354,
        4.942072900907159, -1.915983578719957, 0.5657188700588368, -0.11415132552863701,
        0.01224324872765361 } },
    // 4x
    { { 0.00021791096865603215, -0.0011303776982491286, 0.003312494566371748, -0.006495390037302025,
        0.009661145993927195, -0.011523528582026734, 0.012106236912391972, -0.012072258839873609 },
      { 1.0, -9.963639453133228, 47.82777499025539, -145.98118315416983, 315.60553821166127,
        -510.2008881204604, 634.9992887824305, -617.4018375018146, 470.82046995089826, -280.0511622546579,
        127.84371802259118, -43.421073740106515, 10.371309926711554, -1.5594949753264877,
        0.11140404052839488 } },
    // 8x
    { { 2.7041144637563127e-05, -0.00026356116955055626, 0.0012305886506587113, -0.003662500729112032,
        0.007826542436558536, -0.012859889323169725, 0.01699960034655677, -0.01859562647954075 },
      { 1.0, -12.433714309750538, 72.27151281998046, -260.2351045712937, 648.3978577914551,
        -1182.3550704286988, 1626.9986157920805, -1716.110051959284, 1394.0895280822358, -867.8970934340031,
        407.5717985779166, -139.99272241543122, 33.24480021917602, -4.885552597652736,
        0.3351964495031028 } },
};

const OversamplingFilterCoefficients& OversamplingFilter::coefficientsFor (int exponent) noexcept
{
    return oversamplingFilterSets[exponent >= 1 && exponent <= 3 ? exponent : 0];
}

// The sets above in parallel form (OversamplingFilter.h), sections in the
// order of their poles' radius, smallest first; from the poles and residues of
// the tabulated sets, computed in 60-digit arithmetic and rounded once.
static const OversamplingFilterParallelSet parallelSets[4] = {
    // 1x: no filtering, every coefficient 0.
    { 0.0, {} },
    // 2x
    { 0.2324778819756909,
      { { 1.0519314372586777, 0.784477991950315, -0.7151885652737641, 0.15410006613338126 },
        { -2.7952186750168684, -0.5079637204761255, -0.6292605413230061, 0.3039565054352646 },
        { 2.1207494435781746, -0.59614745945025, -0.5106044681287382, 0.5120285455002315 },
        { -0.5327862075814629, 0.816228718435323, -0.4077963924118393, 0.6953028343880515 },
        { -0.21627486757283204, -0.3108104169595005, -0.3379734990620502, 0.8262432023507257 },
        { 0.1575055105168876, -0.029238745848922786, -0.29887617737555355, 0.9128315834258636 },
        { -0.015538238625561382, 0.034838162454058616, -0.28437557778007483, 0.9734545375075851 } } },
    // 4x
    { 0.001956041878036646,
      { { 0.8085724944661647, -0.27096118749546844, -1.3349084731068421, 0.4563287709484495 },
        { -1.658622603456611, 0.8010453300418487, -1.360892024603892, 0.5490421943949084 },
        { 1.1794319682639982, -0.9348963751184208, -1.3979770932581024, 0.6803404283215103 },
        { -0.2710959184560545, 0.499407006178529, -1.4321204720702079, 0.7985364658918614 },
        { -0.1530286835367469, -0.03185304552972359, -1.4585654562160038, 0.8844740198325032 },
        { 0.10308813484048782, -0.08055537980944621, -1.4794107868294348, 0.9419598965363283 },
        { -0.010083523030619001, 0.021929168613586375, -1.4997651470487448, 0.9823784865912893 } } },
    // 8x
    { 8.067252704391435e-05,
      { { 0.4042110049975728, -0.26879258226936875, -1.6681083408636994, 0.6988470363336238 },
        { -0.8489549066204699, 0.6360687363932348, -1.7001188917513186, 0.7478581145297201 },
        { 0.6402738588640277, -0.5901045299470181, -1.7460464902493538, 0.818017199802154 },
        { -0.17407129390348794, 0.24750165645042302, -1.7886291962765595, 0.8826065232870955 },
        { -0.07557905101149302, 0.019419100770088536, -1.8213405911104623, 0.9310550657281185 },
        { 0.0626387029070943, -0.05572933823631719, -1.8448633902767548, 0.9644812422717229 },
        { -0.008571946615650255, 0.012245876871118205, -1.8646074092223897, 0.9892347192658094 } } },
};

// The constant term of each set can be checked against the direct form: it equals b14 / a14, where
// b14 mirrors b0. At 2x that is 0.0028463 / 0.0122432 = 0.23248. Likewise, the product of the
// seven a2 values gives a14.
const OversamplingFilterParallelSet& OversamplingFilter::parallelSetFor (int exponent) noexcept
{
    return parallelSets[exponent >= 1 && exponent <= 3 ? exponent : 0];
}

namespace
{
    // Turns one scalar set into both packed layouts, so stereo and mono run on identical
    // coefficient values. The braces below follow the member order m2, m1, c0, c1, while a table
    // row is ordered c0, c1, a1, a2, hence the indices 3, 2, 0, 1. The negated feedback terms let
    // the recursion use additions only: the first 2x section has a1 = -0.715 and a2 = 0.154,
    // stored as m1 = 0.715 and m2 = -0.154.
    OversamplingFilterKernel makeKernel (const OversamplingFilterParallelSet& set) noexcept
    {
        using Kernel = OversamplingFilterKernel;
        Kernel k {};
        // Seven sections fill four pairs, so the last pair asks for section 7, which the table
        // does not have. Returning 0.0 there keeps the read inside the row array and makes the
        // spare lane add nothing to the output.
        auto section = [&set] (int i, int lane) noexcept { return i < Kernel::numSections ? set.s[i][lane] : 0.0; };
        for (int i = 0; i < Kernel::numSections; ++i)
            k.stereo[i] = { StereoLanes::splat (-section (i, 3)), StereoLanes::splat (-section (i, 2)),
                            StereoLanes::splat (section (i, 0)), StereoLanes::splat (section (i, 1)) };
        for (int p = 0; p < Kernel::numPairs; ++p)
        {
            const int a = 2 * p, b = 2 * p + 1;
            k.mono[p] = { StereoLanes::of (-section (a, 3), -section (b, 3)),
                          StereoLanes::of (-section (a, 2), -section (b, 2)),
                          StereoLanes::of (section (a, 0), section (b, 0)),
                          StereoLanes::of (section (a, 1), section (b, 1)) };
        }
        // Both lanes hold the constant: stereo multiplies the pair by it, mono reads the left lane
        // only.
        k.direct = StereoLanes::splat (set.direct);
        return k;
    }

    // The array index is the exponent, so the order must match that of the parallel sets, which
    // have to be defined above this point.
    const OversamplingFilterKernel kernels[4] = { makeKernel (parallelSets[0]), makeKernel (parallelSets[1]),
                                                  makeKernel (parallelSets[2]), makeKernel (parallelSets[3]) };
}

const OversamplingFilterKernel& OversamplingFilter::kernelFor (int exponent) noexcept
{
    return kernels[exponent >= 1 && exponent <= 3 ? exponent : 0];
}

// Rows are copied index for index because both layouts share the marker of the newest row;
// swapping them here would exchange the one-step and two-step histories. The flush counter also
// runs on unchanged. The right channel's state is not kept, so going to mono and back loses it.
void OversamplingFilter::moveToMonoLayout() noexcept
{
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < Kernel::numPairs; ++p)
        {
            // For the last pair this is 7, one past the final stereo section, so its lane starts
            // at 0.0 instead of being read.
            const int b = 2 * p + 1;
            monoState[r][p] = StereoLanes::of (stereoState[r][2 * p].left(),
                                               b < Kernel::numSections ? stereoState[r][b].left() : 0.0);
        }
    // From here the stereo array is stale; the move back overwrites all of it before it is used
    // again.
    monoLayout = true;
}

// Undoes the pairing: section 5 comes from the right lane of pair 2, section 6 from the left lane
// of pair 3. The right lane of pair 3 is dropped. It may hold a nonzero state, since with zero
// feedback it simply follows the input, but its output coefficients are zero, so nothing audible
// is lost.
void OversamplingFilter::moveToStereoLayout() noexcept
{
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < Kernel::numSections; ++i)
        {
            const StereoLanes pair = monoState[r][i / 2];
            // The zero right lane replaces whatever the right channel held before the mono
            // stretch, so old history cannot sound again.
            stereoState[r][i] = StereoLanes::of (i % 2 == 0 ? pair.left() : pair.right(), 0.0);
        }
    monoLayout = false;
}
