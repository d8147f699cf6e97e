/*
 * Turns knob positions into resistances and holds the polynomials that turn those resistances into
 * the filters of the three amps' knob networks. It works in two halves that meet at an element
 * index: the law functions write one resistance in ohms per pot part into elements, and the term
 * tables name the same part by the bit of that index. A row of terms sums to one coefficient of
 * s^k, the a rows forming the denominator and the b rows the numerator. The element order is
 * therefore shared state between the halves, and neither can be reordered alone.
 */
#include "Dsp/Amps/Diodrum/DiodrumStages.h"

#include "Dsp/Amps/Diodrum/DiodrumToneStackTerms.h"
#include "Dsp/Amps/Stages/StageTapers.h"

namespace DiodrumNetworks
{
    // One law serves several pots: Master in presenceMasterA and toneStackCommon, Gain in gainB,
    // and the Master glide that DiodrumAPreamp runs outside its network. Changing the ratio here
    // moves all of them together.
    float taper361 (float x) noexcept
    {
        return StageTapers::divided (361.0f, 360.0f, x);
    }

    // Reads four positions in the order low, mid, high, gain, and fills six elements. The tapers
    // bend the positions first, so the ohms below are linear in the tapered fraction and not in
    // the knob.
    void toneStackA (const float* positions, double* elements) noexcept
    {
        const double lT = (double) StageTapers::audio81 (positions[0]);
        const double mT = (double) StageTapers::audio16 (positions[1]);
        const double hT = (double) StageTapers::audio81 (positions[2]);
        const double gT = (double) StageTapers::audio16 (positions[3]);
        // The two parts of a divided pot add up to its whole track at any setting: hT = 0.1 gives
        // 25000 above the wiper and 225000 below it.
        elements[aHighTop] = 250000.0 * hT;
        elements[aHighBottom] = 250000.0 * (1.0 - hT);
        elements[aLow] = 1.0 + 249999.0 * lT; // the bass pot keeps 1 ohm
        elements[aMid] = 25000.0 * mT;
        elements[aGainTop] = 1000000.0 * gT;
        elements[aGainBottom] = 1000000.0 * (1.0 - gT);
    }

    // Positions are presence, then master. DiodrumAPreamp sets this master to 1 once and applies
    // the moving Master as a factor after the network, using the same taper361.
    void presenceMasterA (const float* positions, double* elements) noexcept
    {
        const double vT = (double) taper361 (positions[1]);
        // Presence is linear and reaches 0 ohm, where every term holding RP drops out of the rows
        // below.
        elements[pmPresence] = 250000.0 * (double) positions[0];
        elements[pmMasterTop] = 1000000.0 * vT;
        elements[pmMasterBottom] = 1000000.0 * (1.0 - vT);
    }

    // A two-part divider of 250 kilohms in total; gT = 0.2 gives 50000 over 200000.
    void gainB (const float* positions, double* elements) noexcept
    {
        const double gT = (double) taper361 (positions[0]);
        elements[gainTop] = 250000.0 * gT;
        elements[gainBottom] = 250000.0 * (1.0 - gT);
    }

    namespace
    {
        // High and Mid linear, Master on the 361:1 law with 1 ohm left at each end.
        void toneStackCommon (const float* positions, double lowTotal, double* elements) noexcept
        {
            const double lT = (double) StageTapers::audio81 (positions[0]);
            const double high = (double) positions[2];
            const double vT = (double) taper361 (positions[3]);
            // lowTotal is the pot's track less the 1 ohm that stays: 249999 makes the range 1 to
            // 250000, and 999999 makes it 1 to 1000000.
            elements[low] = 1.0 + lowTotal * lT;
            elements[mid] = 25000.0 * (double) positions[1];
            elements[highTop] = 250000.0 * high;
            elements[highBottom] = 250000.0 * (1.0 - high);
            // With an ohm kept in both parts they add up to 1000001 at any setting: vT = 0 gives 1
            // over 1000000. Neither part can become zero, so no term is lost at the ends of the
            // travel.
            elements[masterTop] = 1.0 + 999999.0 * vT;
            elements[masterBottom] = 1.0 + 999999.0 * (1.0 - vT);
        }

        // The reversed law of the power amps' presence pots: RP falls from
        // the whole pot at 0 to nothing at 1.
        double presenceResistance (float position, double total) noexcept
        {
            return StageTapers::reversedPart (361.0f, 360.0f, position, total);
        }
    }

    // The shared law fills six elements and this adds the seventh, so positions must hold five
    // entries: low, mid, high, master, presence.
    void toneStackB (const float* positions, double* elements) noexcept
    {
        toneStackCommon (positions, 249999.0, elements);
        elements[presence] = 1.0 + 249999.0 * (double) StageTapers::audio16 (positions[4]);
    }

    void toneStackC (const float* positions, double* elements) noexcept
    {
        toneStackCommon (positions, 999999.0, elements);
        // Unlike the presence part of toneStackB, this one is linear and has no residual ohm, so
        // it is exactly 0 at position 0.
        elements[presence] = 100000.0 * (double) positions[4];
    }

    // A single element, and it runs against the knob: position 0 gives the full 250000 ohms and
    // position 1 gives none, whereas the presence parts of the tone stacks grow with the knob.
    void presence250k (const float* positions, double* elements) noexcept
    {
        elements[presencePart] = presenceResistance (positions[0], 250000.0);
    }

    void presence100k (const float* positions, double* elements) noexcept
    {
        elements[presencePart] = presenceResistance (positions[0], 100000.0);
    }

    // The other knob networks' coefficients of s^k as sums of constant *
    // element products, kept by hand.
    namespace
    {
        constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

        namespace c1ClnPresenceMasterTerms
        {
            // Each name is a mask with the bit of its element index set. Joining masks with |
            // multiplies the elements, while separate entries in a row are added.
            constexpr uint32_t RP = 1u << pmPresence, RV1 = 1u << pmMasterTop, RV2 = 1u << pmMasterBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, constantTerm }
            };
            // At RP = 0, RV1 = 1000000 and RV2 = 0 this sums to 0.04925 + 0.01034 = 0.05959. RV1
            // and RV2 carry equal constants throughout the denominator, so only their fixed sum
            // counts and Master does not move the poles.
            constexpr CircuitTerm a1[] = {
                { 2e-09, RP }, { 4.925e-08, RV1 }, { 4.925e-08, RV2 }, { 0.01034, constantTerm }
            };
            // Every numerator term holds RV1 exactly once, which makes Master a plain gain on this
            // network. DiodrumAPreamp relies on that when it applies Master outside; a term
            // without RV1, or unequal RV1 and RV2 constants in an a row, would break the match.
            constexpr CircuitTerm b1[] = {
                { 4.7e-08, RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 9.45e-17, RP | RV1 }, { 9.45e-17, RP | RV2 }, { 2.068e-11, RP }, { 2.3265e-11, RV1 }, { 2.3265e-11, RV2 }
            };
            constexpr CircuitTerm b2[] = {
                { 9.4e-17, RP | RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 5.17e-21, RP | RV1 }, { 5.17e-21, RP | RV2 }
            };
        }
        namespace c1PusPresenceMasterTerms
        {
            constexpr uint32_t RP = 1u << pmPresence, RV1 = 1u << pmMasterTop, RV2 = 1u << pmMasterBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 2e-09, RP }, { 4.925e-08, RV1 }, { 4.925e-08, RV2 }, { 0.02593601, constantTerm }
            };
            // The same split holds here as in the other presence and master network: RV1 once in
            // each numerator term, equal RV1 and RV2 constants in the denominator.
            constexpr CircuitTerm b1[] = {
                { 4.7e-08, RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 9.45e-17, RP | RV1 }, { 9.45e-17, RP | RV2 }, { 5.187202e-11, RP }, { 6.23984925e-11, RV1 }, { 6.23984925e-11, RV2 }, { 1.9827984e-06, constantTerm }
            };
            constexpr CircuitTerm b2[] = {
                { 9.4e-17, RP | RV1 }, { 4.04247e-12, RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 2.1052945e-20, RP | RV1 }, { 2.1052945e-20, RP | RV2 }, { 3.9655968e-15, RP }, { 4.4612964e-15, RV1 }, { 4.4612964e-15, RV2 }
            };
            constexpr CircuitTerm b3[] = {
                { 8.08494e-21, RP | RV1 }
            };
            // Both terms hold RP, so at Presence 0 this coefficient is zero and the network falls
            // from fourth to third order.
            constexpr CircuitTerm a4[] = {
                { 9.913992e-25, RP | RV1 }, { 9.913992e-25, RP | RV2 }
            };
        }
        namespace rawGainTerms
        {
            constexpr uint32_t RG1 = 1u << gainTop, RG2 = 1u << gainBottom;
            // The pot's parts always add up to 250000, so this is 4650000 whatever the Gain
            // setting.
            constexpr CircuitTerm a0[] = {
                { 1.0, RG1 }, { 1.0, RG2 }, { 4400000.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 1e-09, RG1 | RG2 }, { 0.0441804, RG1 }, { 0.0485804, RG2 }, { 97196.88, constantTerm }
            };
            // Each numerator term of this network holds RG1, so the output goes to zero as the
            // upper part does.
            constexpr CircuitTerm b1[] = {
                { 0.044, RG1 }
            };
            constexpr CircuitTerm a2[] = {
                { 4.41804e-11, RG1 | RG2 }, { 7.9376e-06, RG1 }, { 0.00010513448, RG2 }
            };
            constexpr CircuitTerm b2[] = {
                { 4.4e-11, RG1 | RG2 }, { 7.9376e-06, RG1 }
            };
            // The product vanishes at both ends of the pot and is largest in the middle: 125000 by
            // 125000 gives about 1.24e-4. The b3 constant is identical, so the gain tends to 1 at
            // the highest frequencies while both parts are above zero.
            constexpr CircuitTerm a3[] = {
                { 7.9376e-15, RG1 | RG2 }
            };
            constexpr CircuitTerm b3[] = {
                { 7.9376e-15, RG1 | RG2 }
            };
        }
        namespace vinModGainTerms
        {
            constexpr uint32_t RG1 = 1u << gainTop, RG2 = 1u << gainBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, RG1 }, { 1.0, RG2 }, { 2719444.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 1e-09, RG1 | RG2 }, { 0.045081482408, RG1 }, { 0.047800926408, RG2 }, { 25234.7972976, constantTerm }
            };
            constexpr CircuitTerm b1[] = {
                { 0.044, RG1 }
            };
            constexpr CircuitTerm a2[] = {
                { 4.5081482408e-11, RG1 | RG2 }, { 4.7585225952e-05, RG1 }, { 7.28200232496e-05, RG2 }
            };
            constexpr CircuitTerm b2[] = {
                { 4.4e-11, RG1 | RG2 }, { 4.7585225952e-05, RG1 }
            };
            // Equal to b3 as in the raw network, so the two constants have to change together to
            // keep the unity gain at the top.
            constexpr CircuitTerm a3[] = {
                { 4.7585225952e-14, RG1 | RG2 }
            };
            constexpr CircuitTerm b3[] = {
                { 4.7585225952e-14, RG1 | RG2 }
            };
        }
        namespace feedbackPresenceTerms
        {
            constexpr uint32_t RP = 1u << presencePart;
            constexpr CircuitTerm a0[] = {
                { 1.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 1e-07, RP }, { 0.005339456, constantTerm }
            };
            constexpr CircuitTerm b1[] = {
                { 0.000319728, constantTerm }
            };
            constexpr CircuitTerm a2[] = {
                { 5.019728e-10, RP }, { 1.5027216e-06, constantTerm }
            };
            // The only RP term of the numerator sets the gain at the highest frequencies: about
            // 0.063 with RP at 250000, and zero with RP at 0, where the numerator drops to first
            // order.
            constexpr CircuitTerm b2[] = {
                { 3.19728e-11, RP }
            };
        }
        namespace modPresenceTerms
        {
            constexpr uint32_t RP = 1u << presencePart;
            constexpr CircuitTerm a0[] = {
                { 1.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 8.8e-09, RP }, { 0.1534664, constantTerm }
            };
            constexpr CircuitTerm b1[] = {
                { 0.1, constantTerm }
            };
            // The constant parts of a2 and b2 match, so RP = 0 gives unity gain at the highest
            // frequencies; RP = 100000 gives 1.3464e-4 / 1.8128e-4, about 0.74. Turning Presence
            // up lowers RP and so lifts the top.
            constexpr CircuitTerm a2[] = {
                { 1.3464e-09, RP }, { 4.664e-05, constantTerm }
            };
            constexpr CircuitTerm b2[] = {
                { 8.8e-10, RP }, { 4.664e-05, constantTerm }
            };
        }
    }

    // The template argument is the highest power of s, so each side has one row more than that.
    // The empty braces stand for absent powers and keep later rows at their index; the empty first
    // b row means the network passes no DC.
    const CircuitTermTable<3> c1ClnPresenceMaster {
        { circuitTermRow (c1ClnPresenceMasterTerms::a0), circuitTermRow (c1ClnPresenceMasterTerms::a1), circuitTermRow (c1ClnPresenceMasterTerms::a2), circuitTermRow (c1ClnPresenceMasterTerms::a3) },
        { {}, circuitTermRow (c1ClnPresenceMasterTerms::b1), circuitTermRow (c1ClnPresenceMasterTerms::b2), {} }
    };

    const CircuitTermTable<4> c1PusPresenceMaster {
        { circuitTermRow (c1PusPresenceMasterTerms::a0), circuitTermRow (c1PusPresenceMasterTerms::a1), circuitTermRow (c1PusPresenceMasterTerms::a2), circuitTermRow (c1PusPresenceMasterTerms::a3), circuitTermRow (c1PusPresenceMasterTerms::a4) },
        { {}, circuitTermRow (c1PusPresenceMasterTerms::b1), circuitTermRow (c1PusPresenceMasterTerms::b2), circuitTermRow (c1PusPresenceMasterTerms::b3), {} }
    };

    // No padding is needed at the end here, since numerator and denominator both reach s^3.
    const CircuitTermTable<3> rawGain {
        { circuitTermRow (rawGainTerms::a0), circuitTermRow (rawGainTerms::a1), circuitTermRow (rawGainTerms::a2), circuitTermRow (rawGainTerms::a3) },
        { {}, circuitTermRow (rawGainTerms::b1), circuitTermRow (rawGainTerms::b2), circuitTermRow (rawGainTerms::b3) }
    };

    const CircuitTermTable<3> vinModGain {
        { circuitTermRow (vinModGainTerms::a0), circuitTermRow (vinModGainTerms::a1), circuitTermRow (vinModGainTerms::a2), circuitTermRow (vinModGainTerms::a3) },
        { {}, circuitTermRow (vinModGainTerms::b1), circuitTermRow (vinModGainTerms::b2), circuitTermRow (vinModGainTerms::b3) }
    };

    const CircuitTermTable<2> feedbackPresence {
        { circuitTermRow (feedbackPresenceTerms::a0), circuitTermRow (feedbackPresenceTerms::a1), circuitTermRow (feedbackPresenceTerms::a2) },
        { {}, circuitTermRow (feedbackPresenceTerms::b1), circuitTermRow (feedbackPresenceTerms::b2) }
    };

    const CircuitTermTable<2> modPresence {
        { circuitTermRow (modPresenceTerms::a0), circuitTermRow (modPresenceTerms::a1), circuitTermRow (modPresenceTerms::a2) },
        { {}, circuitTermRow (modPresenceTerms::b1), circuitTermRow (modPresenceTerms::b2) }
    };

    // The tone stacks, expanded from their networks by
    // tools/CircuitTerms/expand_diodrum_tone_stacks.py. The generator names
    // the pot parts by bit; those bits must be the element laws' order.
    namespace
    {
        namespace gainParts = DiodrumToneStackTerms::gainToneStack;
        namespace masterParts = DiodrumToneStackTerms::masterToneStack;
        // A mismatch would still compile and run, with resistances multiplied into the wrong
        // terms, so the build stops here instead. The numElements check also catches a part added
        // or removed on one side only.
        static_assert (gainParts::RH1 == 1u << aHighTop && gainParts::RH2 == 1u << aHighBottom && gainParts::RL == 1u << aLow
                       && gainParts::RM == 1u << aMid && gainParts::RG1 == 1u << aGainTop && gainParts::RG2 == 1u << aGainBottom
                       && gainParts::numElements == aGainBottom + 1);
        // Seven parts here against six above: the Master pair takes the place of the Gain pair,
        // and presence comes last.
        static_assert (masterParts::RH1 == 1u << highTop && masterParts::RH2 == 1u << highBottom && masterParts::RL == 1u << low
                       && masterParts::RM == 1u << mid && masterParts::RV1 == 1u << masterTop && masterParts::RV2 == 1u << masterBottom
                       && masterParts::RP == 1u << presence && masterParts::numElements == presence + 1);
    }

    const CircuitTermTable<4> c1ClnToneStack = DiodrumToneStackTerms::c1ClnToneStack;
    const CircuitTermTable<4> c1PusToneStack = DiodrumToneStackTerms::c1PusToneStack;
    const CircuitTermTable<4> c2RawToneStack = DiodrumToneStackTerms::c2RawToneStack;
    const CircuitTermTable<4> c2VinModToneStack = DiodrumToneStackTerms::c2VinModToneStack;
    // The two C stacks reach s^5, one power more than the A and B stacks.
    const CircuitTermTable<5> c3RawVinToneStack = DiodrumToneStackTerms::c3RawVinToneStack;
    const CircuitTermTable<5> c3ModToneStack = DiodrumToneStackTerms::c3ModToneStack;
}
