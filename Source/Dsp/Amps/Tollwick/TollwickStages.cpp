/*
 * Turns knob positions into pot resistances in ohms and holds each network's s-domain transfer
 * function as polynomial terms in those resistances. A law function fills a small elements array
 * from the positions, and a term table says which constants multiply which elements for each power
 * of s. The link between the two is the enum order: bit i of a term's mask stands for elements[i].
 * A table therefore gives the right coefficients only with the law that fills the same slots. The
 * tables are plain constant data, so a knob move changes the elements and never the terms.
 */
#include "Dsp/Amps/Tollwick/TollwickStages.h"

#include "Dsp/Amps/Stages/StageTapers.h"

namespace TollwickNetworks
{
    namespace
    {
        // The mask of a term with no resistance in it: the constant is added as it stands,
        // whatever the knobs do.
        constexpr uint32_t constantTerm = CircuitTerms::constantTerm;
        // Each mask is one shifted by the element's enum value, so reordering an enum moves the
        // mask and the law's slot together. The three groups reuse the same bits: RA, RL1 and RT
        // are all 1, RB, RL2 and RV all 2. A mask from the wrong group compiles and picks a wrong
        // element.
        constexpr uint32_t RA = 1u << volumeTop, RB = 1u << volumeBottom;
        constexpr uint32_t RL1 = 1u << lowPart, RL2 = 1u << lowRest, RT1 = 1u << highPart, RT2 = 1u << highRest;
        constexpr uint32_t RT = 1u << toneCut, RV = 1u << master;

        // v of the 81:1 audio taper splits a pot of `total` ohms at its wiper.
        void splitAudioPot (float position, double total, double& top, double& bottom) noexcept
        {
            // The two parts always add up to the whole pot. With total = 500000 and v = 0.25 the
            // top is 375000 and the bottom 125000; at v = 0 the bottom is 0 and the wiper sits on
            // the lower end.
            const double v = (double) StageTapers::audio81 (position);
            top = total * (1.0 - v);
            bottom = total * v;
        }
    }

    // Reads one position and fills both slots of the two-element array; the volume tables of A and
    // C are written for this total.
    void volume500k (const float* positions, double* elements) noexcept
    {
        splitAudioPot (positions[0], 500000.0, elements[volumeTop], elements[volumeBottom]);
    }

    // Same slots as volume500k with twice the resistance, for B's two volume tables. Swapping the
    // laws would compile but shift every corner and gain.
    void volume1M (const float* positions, double* elements) noexcept
    {
        splitAudioPot (positions[0], 1000000.0, elements[volumeTop], elements[volumeBottom]);
    }

    // Bass on the audio taper (RL1 = 1 MΩ v; A's single RL is RL1), treble linear.
    void toneStack (const float* positions, double* elements) noexcept
    {
        // The part named lowPart goes in as the bottom, so it grows with the knob, and lowRest as
        // the top. Exchanging the two arguments would reverse the bass control.
        splitAudioPot (positions[0], 1000000.0, elements[lowRest], elements[lowPart]);
        const double treble = (double) positions[1];
        // The treble parts also share a fixed 1 MΩ: a position of 0.25 gives 250000 here and
        // 750000 for the rest. Some tables below rely on that constant sum.
        elements[highPart] = 1000000.0 * treble;
        elements[highRest] = 1000000.0 * (1.0 - treble);
    }

    // Tone cut linear (turned up, it shorts its 220 kΩ), master on the audio taper.
    void toneCutMaster (const float* positions, double* elements) noexcept
    {
        // Runs backwards: position 0 leaves the full 220000 ohms, 0.25 leaves 165000 and 1 leaves
        // 0.
        elements[toneCut] = 220000.0 * (1.0 - (double) positions[0]);
        // Only the part that grows with v is stored. None of the tone-cut tables has a term for
        // the rest of the master pot, so the array needs just two slots.
        elements[master] = 500000.0 * (double) StageTapers::audio81 (positions[1]);
    }

    // The coefficients of s^k as sums of constant * element products.
    namespace c2NormalVolumeTerms
    {
        // Reads as RB + 470000: 970000 with the pot fully up, 470000 at 0. The constant keeps the
        // denominator's lowest coefficient away from zero when RB is 0.
        constexpr CircuitTerm a0[] = { { 1, RB }, { 470000, constantTerm } };
        constexpr CircuitTerm a1[] = { { 4.712e-8, RA | RB }, { 0.0221464, RA }, { 0.0376396, RB }, { 7308.312, constantTerm } };
        // Both numerator rows carry a minus sign, which is the inversion of this network; dropping
        // it on one row alone would change the response and not just the polarity.
        constexpr CircuitTerm b1[] = { { -0.03854, RB } };
        // Both terms contain RB, so this row vanishes at volume 0 and the denominator falls to
        // first order. Fully up (RA = 0, RB = 500000) it is 0.43738 against -0.763092 in b2, a
        // top-end gain of about -1.74.
        constexpr CircuitTerm a2[] = { { 2.6508e-12, RA | RB }, { 8.74764e-7, RB } };
        constexpr CircuitTerm b2[] = { { -4.6248e-12, RA | RB }, { -1.526184e-6, RB } };
    }
    namespace c2BoostVolumeTerms
    {
        constexpr CircuitTerm a0[] = { { 1, constantTerm } };
        constexpr CircuitTerm a1[] = { { 6e-10, RA }, { 4.8e-10, RB } };
        constexpr CircuitTerm b1[] = { { 4.7e-10, RB } };
        // The product RA RB is zero at either end of the pot. Fully up, the network is then first
        // order: a1 is 2.4e-4 and b1 2.35e-4, a high-pass near 663 Hz with a gain of about 0.98.
        constexpr CircuitTerm a2[] = { { 5.76e-20, RA | RB } };
        constexpr CircuitTerm b2[] = { { 5.64e-20, RA | RB } };
    }
    namespace c2ToneStackTerms
    {
        constexpr CircuitTerm a0[] = { { 1, constantTerm } };
        // RT1 and RT2 have equal constants here and in the other denominator rows, and their sum
        // is fixed, so treble does not move the poles: the pair adds 5.6e-5 at any treble setting.
        // An edit to one of the two constants would break this. No term uses RL2, though the law
        // fills it.
        constexpr CircuitTerm a1[] = { { 2.2056e-8, RL1 }, { 5.6e-11, RT1 }, { 5.6e-11, RT2 }, { 0.00484056, constantTerm } };
        constexpr CircuitTerm b1[] = { { 2.2056e-8, RL1 }, { 5.6e-11, RT1 }, { 0.00044056, constantTerm } };
        constexpr CircuitTerm a2[] = { { 1.232e-18, RL1 | RT1 }, { 1.232e-18, RL1 | RT2 }, { 5.349872e-11, RL1 }, { 2.7104e-13, RT1 }, { 2.7104e-13, RT2 }, { 2.464e-9, constantTerm } };
        // Treble acts through the numerator, where RT1 weighs eleven times RT2: with bass at 0 the
        // pair gives 2.464e-8 at treble 0 and 2.7104e-7 at treble 1.
        constexpr CircuitTerm b2[] = { { 1.232e-18, RL1 | RT1 }, { 1.232e-18, RL1 | RT2 }, { 5.09872e-12, RL1 }, { 2.7104e-13, RT1 }, { 2.464e-14, RT2 }, { 2.464e-9, constantTerm } };
        // Every term here and in b3 contains RL1, so with the bass at 0 both cubic rows vanish and
        // the stack becomes second order.
        constexpr CircuitTerm a3[] = { { 2.98144e-21, RL1 | RT1 }, { 2.98144e-21, RL1 | RT2 }, { 2.7104e-17, RL1 } };
        constexpr CircuitTerm b3[] = { { 2.98144e-21, RL1 | RT1 }, { 2.7104e-22, RL1 | RT2 }, { 2.7104e-17, RL1 } };
    }
    namespace c2ToneCutMasterTerms
    {
        constexpr CircuitTerm a0[] = { { 1, RV }, { 180327, constantTerm } };
        constexpr CircuitTerm a1[] = { { 4.7e-9, RT | RV }, { 0.0008475369, RT }, { 0.0299319369, RV }, { 1992.9199059, constantTerm } };
        constexpr CircuitTerm b1[] = { { 0.0180327, RV } };
        constexpr CircuitTerm a2[] = { { 1.3647578e-10, RT | RV }, { 9.32688932343e-6, RT }, { 9.03902701343e-6, RV }, { 0.0856410611343, constantTerm } };
        // The one s^2 numerator term needs RT. With the tone cut fully up RT is 0, this row and a3
        // vanish, and what remains is a band-pass: b1 s over a quadratic.
        constexpr CircuitTerm b2[] = { { 8.475369e-11, RT | RV } };
        constexpr CircuitTerm a3[] = { { 4.20432343e-16, RT | RV }, { 3.98342343e-12, RT } };
    }
    namespace leNormalVolumeTerms
    {
        constexpr CircuitTerm a0[] = { { 1, RB }, { 440000, constantTerm } };
        // The equal RA and RB constants give 20680 at any position; the product term adds to it
        // only between the ends. Fully up, b1 is 10340, so the gain settles at 0.5 above a corner
        // near 11 Hz.
        constexpr CircuitTerm a1[] = { { 4.7e-8, RA | RB }, { 0.02068, RA }, { 0.02068, RB } };
        constexpr CircuitTerm b1[] = { { 0.01034, RB } };
    }
    namespace leBoostVolumeTerms
    {
        constexpr CircuitTerm a0[] = { { 1, constantTerm } };
        constexpr CircuitTerm a1[] = { { 6.6e-10, RA }, { 5.6e-10, RB } };
        constexpr CircuitTerm b1[] = { { 5.6e-10, RB } };
        // Equal to b2, so between the pot's ends the gain tends to 1 at high frequencies.
        constexpr CircuitTerm a2[] = { { 5.6e-20, RA | RB } };
        constexpr CircuitTerm b2[] = { { 5.6e-20, RA | RB } };
    }
    namespace leToneStackTerms
    {
        // Unlike the stacks of A and C, RT1 stands here without a matching RT2, so treble moves
        // the poles as well as the zeros. The row is not scaled to 1: with both knobs at 0 it is
        // 4.544e11, and only the ratio to the b rows matters.
        constexpr CircuitTerm a0[] = { { 1, RL1 | RL2 }, { 1, RL2 | RT1 }, { 10000, RL1 }, { 450000, RL2 }, { 10000, RT1 }, { 4.4e9, constantTerm } };
        // Terms with both RL1 and RL2 drop out at either end of the bass pot and peak at v = 0.5,
        // where the product is 2.5e11 and the 0.01432464 term alone gives about 3.58e9.
        constexpr CircuitTerm a1[] = { { 2.2e-8, RL1 | RL2 | RT1 }, { 5.6e-11, RL1 | RL2 | RT2 }, { 5.6e-11, RL2 | RT1 | RT2 }, { 0.01432464, RL1 | RL2 }, { 0.00022, RL1 | RT1 }, { 5.6e-7, RL1 | RT2 }, { 0.00486464, RL2 | RT1 }, { 2.52e-5, RL2 | RT2 }, { 5.6e-7, RT1 | RT2 }, { 141.0464, RL1 }, { 2173.8464, RL2 }, { 44.2464, RT1 }, { 0.2464, RT2 }, { 1.936e7, constantTerm } };
        // No constant term, yet the stack does not go silent: RL1 and RL2 add up to 1 MΩ, so one
        // of them is always above zero.
        constexpr CircuitTerm b1[] = { { 0.00485232, RL1 | RL2 }, { 1.232e-5, RL2 | RT1 }, { 48.5232, RL1 }, { 96.9232, RL2 }, { 0.1232, RT1 } };
        constexpr CircuitTerm a2[] = { { 1.232e-18, RL1 | RL2 | RT1 | RT2 }, { 5.378208e-11, RL1 | RL2 | RT1 }, { 8.008e-13, RL1 | RL2 | RT2 }, { 1.232e-14, RL1 | RT1 | RT2 }, { 2.7104e-13, RL2 | RT1 | RT2 }, { 2.40234368e-5, RL1 | RL2 }, { 4.894208e-7, RL1 | RT1 }, { 7.8848e-9, RL1 | RT2 }, { 1.192576e-7, RL2 | RT1 }, { 1.217216e-7, RL2 | RT2 }, { 2.464e-9, RT1 | RT2 }, { 0.21404416, RL1 }, { 0.00108416, RL2 }, { 0.00108416, RT1 }, { 0.00108416, RT2 } };
        constexpr CircuitTerm b2[] = { { 2.7104e-13, RL1 | RL2 | RT1 }, { 2.7104e-13, RL1 | RL2 | RT2 }, { 1.1217184e-6, RL1 | RL2 }, { 2.7104e-9, RL1 | RT1 }, { 2.7104e-9, RL1 | RT2 }, { 5.96288e-8, RL2 | RT1 }, { 5.4208e-9, RL2 | RT2 }, { 0.00054208, RL1 }, { 0.00054208, RL2 }, { 0.00054208, RT1 } };
        constexpr CircuitTerm a3[] = { { 2.98144e-21, RL1 | RL2 | RT1 | RT2 }, { 1.3118336e-15, RL1 | RL2 | RT1 }, { 1.3389376e-15, RL1 | RL2 | RT2 }, { 2.7104e-17, RL1 | RT1 | RT2 }, { 1.192576e-11, RL1 | RL2 }, { 1.192576e-11, RL1 | RT1 }, { 1.192576e-11, RL1 | RT2 } };
        constexpr CircuitTerm b3[] = { { 6.559168e-16, RL1 | RL2 | RT1 }, { 5.96288e-17, RL1 | RL2 | RT2 }, { 5.96288e-12, RL1 | RL2 }, { 5.96288e-12, RL1 | RT1 } };
    }
    namespace leToneCutMasterTerms
    {
        constexpr CircuitTerm a0[] = { { 1, RV }, { 220000, constantTerm } };
        constexpr CircuitTerm a1[] = { { 4.7e-9, RT | RV }, { 0.001034, RT }, { 0.0330387, RV }, { 2201.034, constantTerm } };
        constexpr CircuitTerm b1[] = { { 0.022, RV } };
        constexpr CircuitTerm a2[] = { { 1.5042209e-10, RT | RV }, { 1.03448598e-5, RT }, { 1.04482598e-5, RV } };
        constexpr CircuitTerm b2[] = { { 1.034e-10, RT | RV } };
        // As in A, this row needs RT, so a fully turned-up tone cut lowers the order to two.
        constexpr CircuitTerm a3[] = { { 4.8598e-16, RT | RV } };
    }
    namespace rvNormalVolumeTerms
    {
        // The rows share a large common scale that cancels between numerator and denominator, so
        // rescaling one row means rescaling all of them. Fully up this is 4.6997e12.
        constexpr CircuitTerm a0[] = { { 3990000, RB }, { 2.7047e12, constantTerm } };
        constexpr CircuitTerm a1[] = { { 0.18753, RA | RB }, { 127120.9, RA }, { 127143.67, RB }, { 14114100, constantTerm } };
        constexpr CircuitTerm b1[] = { { 4859.8, RB } };
        constexpr CircuitTerm a2[] = { { 1.07019e-6, RA | RB }, { 0.6633627, RA }, { 0.6633627, RB } };
        constexpr CircuitTerm b2[] = { { 0.1603734, RB } };
    }
    namespace rvBoostVolumeTerms
    {
        constexpr CircuitTerm a0[] = { { 1, constantTerm } };
        constexpr CircuitTerm a1[] = { { 6e-10, RA }, { 5e-10, RB } };
        constexpr CircuitTerm b1[] = { { 5e-10, RB } };
        constexpr CircuitTerm a2[] = { { 5e-20, RA | RB } };
        constexpr CircuitTerm b2[] = { { 5e-20, RA | RB } };
    }
    namespace rvToneStackTerms
    {
        // The 10000 keeps this above zero when the bass is fully up and RL2 is 0; with the bass at
        // 0 it is 1010000.
        constexpr CircuitTerm a0[] = { { 1, RL2 }, { 10000, constantTerm } };
        // RT1 and RT2 again come in equal pairs through the a rows, so treble leaves C's poles
        // alone too.
        constexpr CircuitTerm a1[] = { { 2.205e-8, RL1 | RL2 }, { 5e-11, RL2 | RT1 }, { 5e-11, RL2 | RT2 }, { 0.0002205, RL1 }, { 0.0048405, RL2 }, { 5e-7, RT1 }, { 5e-7, RT2 }, { 44, constantTerm } };
        constexpr CircuitTerm b1[] = { { 2.205e-8, RL1 | RL2 }, { 5e-11, RL2 | RT1 }, { 0.0002205, RL1 }, { 0.0004405, RL2 }, { 5e-7, RT1 } };
        constexpr CircuitTerm a2[] = { { 1.1e-18, RL1 | RL2 | RT1 }, { 1.1e-18, RL1 | RL2 | RT2 }, { 5.3471e-11, RL1 | RL2 }, { 1.1e-14, RL1 | RT1 }, { 1.1e-14, RL1 | RT2 }, { 2.42e-13, RL2 | RT1 }, { 2.42e-13, RL2 | RT2 }, { 4.862e-7, RL1 }, { 2.2e-9, RL2 }, { 2.2e-9, RT1 }, { 2.2e-9, RT2 } };
        constexpr CircuitTerm b2[] = { { 1.1e-18, RL1 | RL2 | RT1 }, { 1.1e-18, RL1 | RL2 | RT2 }, { 5.071e-12, RL1 | RL2 }, { 1.1e-14, RL1 | RT1 }, { 1.1e-14, RL1 | RT2 }, { 2.42e-13, RL2 | RT1 }, { 2.2e-14, RL2 | RT2 }, { 2.2e-9, RL1 }, { 2.2e-9, RL2 }, { 2.2e-9, RT1 } };
        constexpr CircuitTerm a3[] = { { 2.662e-21, RL1 | RL2 | RT1 }, { 2.662e-21, RL1 | RL2 | RT2 }, { 2.42e-17, RL1 | RL2 }, { 2.42e-17, RL1 | RT1 }, { 2.42e-17, RL1 | RT2 } };
        constexpr CircuitTerm b3[] = { { 2.662e-21, RL1 | RL2 | RT1 }, { 2.42e-22, RL1 | RL2 | RT2 }, { 2.42e-17, RL1 | RL2 }, { 2.42e-17, RL1 | RT1 } };
    }
    namespace rvToneCutMasterTerms
    {
        constexpr CircuitTerm a0[] = { { 1, RV }, { 220000, constantTerm } };
        constexpr CircuitTerm a1[] = { { 4.7e-9, RT | RV }, { 0.001034, RT }, { 0.033034, RV }, { 2200, constantTerm } };
        constexpr CircuitTerm b1[] = { { 0.022, RV } };
        // The highest row of this network: it has no cubic part, which is why its table and stage
        // are second order while A's and B's are third.
        constexpr CircuitTerm a2[] = { { 1.504e-10, RT | RV }, { 1.034e-5, RT }, { 1.034e-5, RV } };
        constexpr CircuitTerm b2[] = { { 1.034e-10, RT | RV } };
    }

    // The first group holds the denominator and the second the numerator, each from s^0 upwards,
    // so a row's place is its power of s. The empty first numerator row means no b0: the network
    // blocks DC. The header's extern declaration gives this const object external linkage; without
    // it other translation units could not link to it.
    const CircuitTermTable<2> c2NormalVolume {
        { circuitTermRow (c2NormalVolumeTerms::a0), circuitTermRow (c2NormalVolumeTerms::a1), circuitTermRow (c2NormalVolumeTerms::a2) },
        { {}, circuitTermRow (c2NormalVolumeTerms::b1), circuitTermRow (c2NormalVolumeTerms::b2) }
    };

    const CircuitTermTable<2> c2BoostVolume {
        { circuitTermRow (c2BoostVolumeTerms::a0), circuitTermRow (c2BoostVolumeTerms::a1), circuitTermRow (c2BoostVolumeTerms::a2) },
        { {}, circuitTermRow (c2BoostVolumeTerms::b1), circuitTermRow (c2BoostVolumeTerms::b2) }
    };

    const CircuitTermTable<3> c2ToneStack {
        { circuitTermRow (c2ToneStackTerms::a0), circuitTermRow (c2ToneStackTerms::a1), circuitTermRow (c2ToneStackTerms::a2), circuitTermRow (c2ToneStackTerms::a3) },
        { {}, circuitTermRow (c2ToneStackTerms::b1), circuitTermRow (c2ToneStackTerms::b2), circuitTermRow (c2ToneStackTerms::b3) }
    };

    // The empty last row is b3: the numerator stops at s^2 under a cubic denominator, so the
    // response falls at the top.
    const CircuitTermTable<3> c2ToneCutMaster {
        { circuitTermRow (c2ToneCutMasterTerms::a0), circuitTermRow (c2ToneCutMasterTerms::a1), circuitTermRow (c2ToneCutMasterTerms::a2), circuitTermRow (c2ToneCutMasterTerms::a3) },
        { {}, circuitTermRow (c2ToneCutMasterTerms::b1), circuitTermRow (c2ToneCutMasterTerms::b2), {} }
    };

    // The table's order must equal the order of the stage's base class, as the stage template's
    // parameter type demands; this one pairs with a first-order base.
    const CircuitTermTable<1> leNormalVolume {
        { circuitTermRow (leNormalVolumeTerms::a0), circuitTermRow (leNormalVolumeTerms::a1) },
        { {}, circuitTermRow (leNormalVolumeTerms::b1) }
    };

    const CircuitTermTable<2> leBoostVolume {
        { circuitTermRow (leBoostVolumeTerms::a0), circuitTermRow (leBoostVolumeTerms::a1), circuitTermRow (leBoostVolumeTerms::a2) },
        { {}, circuitTermRow (leBoostVolumeTerms::b1), circuitTermRow (leBoostVolumeTerms::b2) }
    };

    const CircuitTermTable<3> leToneStack {
        { circuitTermRow (leToneStackTerms::a0), circuitTermRow (leToneStackTerms::a1), circuitTermRow (leToneStackTerms::a2), circuitTermRow (leToneStackTerms::a3) },
        { {}, circuitTermRow (leToneStackTerms::b1), circuitTermRow (leToneStackTerms::b2), circuitTermRow (leToneStackTerms::b3) }
    };

    const CircuitTermTable<3> leToneCutMaster {
        { circuitTermRow (leToneCutMasterTerms::a0), circuitTermRow (leToneCutMasterTerms::a1), circuitTermRow (leToneCutMasterTerms::a2), circuitTermRow (leToneCutMasterTerms::a3) },
        { {}, circuitTermRow (leToneCutMasterTerms::b1), circuitTermRow (leToneCutMasterTerms::b2), {} }
    };

    const CircuitTermTable<2> rvNormalVolume {
        { circuitTermRow (rvNormalVolumeTerms::a0), circuitTermRow (rvNormalVolumeTerms::a1), circuitTermRow (rvNormalVolumeTerms::a2) },
        { {}, circuitTermRow (rvNormalVolumeTerms::b1), circuitTermRow (rvNormalVolumeTerms::b2) }
    };

    const CircuitTermTable<2> rvBoostVolume {
        { circuitTermRow (rvBoostVolumeTerms::a0), circuitTermRow (rvBoostVolumeTerms::a1), circuitTermRow (rvBoostVolumeTerms::a2) },
        { {}, circuitTermRow (rvBoostVolumeTerms::b1), circuitTermRow (rvBoostVolumeTerms::b2) }
    };

    const CircuitTermTable<3> rvToneStack {
        { circuitTermRow (rvToneStackTerms::a0), circuitTermRow (rvToneStackTerms::a1), circuitTermRow (rvToneStackTerms::a2), circuitTermRow (rvToneStackTerms::a3) },
        { {}, circuitTermRow (rvToneStackTerms::b1), circuitTermRow (rvToneStackTerms::b2), circuitTermRow (rvToneStackTerms::b3) }
    };

    // Raising this to third order would mean changing the header's extern declaration and the
    // stage's base class along with it.
    const CircuitTermTable<2> rvToneCutMaster {
        { circuitTermRow (rvToneCutMasterTerms::a0), circuitTermRow (rvToneCutMasterTerms::a1), circuitTermRow (rvToneCutMasterTerms::a2) },
        { {}, circuitTermRow (rvToneCutMasterTerms::b1), circuitTermRow (rvToneCutMasterTerms::b2) }
    };

}
