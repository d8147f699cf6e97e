#include "Dsp/Amps/Diodrum/DiodrumStages.h"

#include "Dsp/Amps/Stages/StageTapers.h"

namespace DiodrumNetworks
{
    float taper361 (float x) noexcept
    {
        const float power = std::pow (361.0f, x);
        const float above = power - 1.0f;
        return above / 360.0f;
    }

    void toneStackA (const float* positions, double* elements) noexcept
    {
        const double lT = (double) StageTapers::audio81 (positions[0]);
        const double mT = (double) StageTapers::audio16 (positions[1]);
        const double hT = (double) StageTapers::audio81 (positions[2]);
        const double gT = (double) StageTapers::audio16 (positions[3]);
        elements[aHighTop] = 250000.0 * hT;
        elements[aHighBottom] = 250000.0 * (1.0 - hT);
        elements[aLow] = 1.0 + 249999.0 * lT; // the bass pot keeps 1 ohm
        elements[aMid] = 25000.0 * mT;
        elements[aGainTop] = 1000000.0 * gT;
        elements[aGainBottom] = 1000000.0 * (1.0 - gT);
    }

    void presenceMasterA (const float* positions, double* elements) noexcept
    {
        const double vT = (double) taper361 (positions[1]);
        elements[pmPresence] = 250000.0 * (double) positions[0];
        elements[pmMasterTop] = 1000000.0 * vT;
        elements[pmMasterBottom] = 1000000.0 * (1.0 - vT);
    }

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
            elements[low] = 1.0 + lowTotal * lT;
            elements[mid] = 25000.0 * (double) positions[1];
            elements[highTop] = 250000.0 * high;
            elements[highBottom] = 250000.0 * (1.0 - high);
            elements[masterTop] = 1.0 + 999999.0 * vT;
            elements[masterBottom] = 1.0 + 999999.0 * (1.0 - vT);
        }

        // The reversed law of the power amps' presence pots: RP falls from
        // the whole pot at 0 to nothing at 1.
        double presenceResistance (float position, double total) noexcept
        {
            const float power = std::pow (361.0f, 1.0f - position);
            const float above = power - 1.0f;
            const float pT = 1.0f - above / 360.0f;
            return total * (1.0 - (double) pT);
        }
    }

    void toneStackB (const float* positions, double* elements) noexcept
    {
        toneStackCommon (positions, 249999.0, elements);
        elements[presence] = 1.0 + 249999.0 * (double) StageTapers::audio16 (positions[4]);
    }

    void toneStackC (const float* positions, double* elements) noexcept
    {
        toneStackCommon (positions, 999999.0, elements);
        elements[presence] = 100000.0 * (double) positions[4];
    }

    void presence250k (const float* positions, double* elements) noexcept
    {
        elements[presencePart] = presenceResistance (positions[0], 250000.0);
    }

    void presence100k (const float* positions, double* elements) noexcept
    {
        elements[presencePart] = presenceResistance (positions[0], 100000.0);
    }

    // The coefficients of s^k as sums of constant * element products.
    namespace
    {
        constexpr uint32_t constantTerm = CircuitTerms::constantTerm;

        namespace c1ClnToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << aHighTop, RH2 = 1u << aHighBottom, RL = 1u << aLow, RM = 1u << aMid, RG1 = 1u << aGainTop, RG2 = 1u << aGainBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RG1 }, { 1.0, RG2 }
            };
            constexpr CircuitTerm a1[] = {
                { 2.5e-10, RH1 | RH2 }, { 1e-07, RH1 | RL }, { 1.47e-07, RH1 | RM }, { 2.5e-10, RH1 | RG1 }, { 3.7e-10, RH1 | RG2 }, { 2.5e-10, RH2 | RL }, { 2.5e-10, RH2 | RM }, { 2.5e-10, RH2 | RG1 }, { 2.5e-10, RH2 | RG2 }, { 4.7e-08, RL | RM }, { 1.0025e-07, RL | RG1 }, { 1.0037e-07, RL | RG2 }, { 1.4725e-07, RM | RG1 }, { 1.4737e-07, RM | RG2 }, { 1.2e-10, RG1 | RG2 }, { 0.02205, RH1 }, { 0.02205, RL }, { 0.02205, RM }, { 0.02205, RG1 }, { 0.02205, RG2 }
            };
            constexpr CircuitTerm b1[] = {
                { 2.5e-10, RH1 | RG1 }, { 1.0025e-07, RL | RG1 }, { 1.4725e-07, RM | RG1 }
            };
            constexpr CircuitTerm a2[] = {
                { 2.5e-17, RH1 | RH2 | RL }, { 3.675e-17, RH1 | RH2 | RM }, { 3e-20, RH1 | RH2 | RG2 }, { 4.7e-15, RH1 | RL | RM }, { 2.5e-17, RH1 | RL | RG1 }, { 3.7e-17, RH1 | RL | RG2 }, { 3.675e-17, RH1 | RM | RG1 }, { 5.439e-17, RH1 | RM | RG2 }, { 3e-20, RH1 | RG1 | RG2 }, { 1.175e-17, RH2 | RL | RM }, { 2.5e-17, RH2 | RL | RG1 }, { 2.503e-17, RH2 | RL | RG2 }, { 3.675e-17, RH2 | RM | RG1 }, { 3.678e-17, RH2 | RM | RG2 }, { 3e-20, RH2 | RG1 | RG2 }, { 4.71175e-15, RL | RM | RG1 }, { 4.71739e-15, RL | RM | RG2 }, { 1.203e-17, RL | RG1 | RG2 }, { 1.767e-17, RM | RG1 | RG2 }, { 5.5125e-12, RH1 | RH2 }, { 7.05e-10, RH1 | RL }, { 5.5125e-12, RH1 | RG1 }, { 8.1585e-12, RH1 | RG2 }, { 5.5125e-12, RH2 | RL }, { 5.5125e-12, RH2 | RM }, { 5.5125e-12, RH2 | RG1 }, { 5.5125e-12, RH2 | RG2 }, { 7.05e-10, RL | RM }, { 7.105125e-10, RL | RG1 }, { 7.131585e-10, RL | RG2 }, { 5.5125e-12, RM | RG1 }, { 8.1585e-12, RM | RG2 }, { 2.646e-12, RG1 | RG2 }
            };
            constexpr CircuitTerm b2[] = {
                { 2.5e-17, RH1 | RL | RG1 }, { 3.675e-17, RH1 | RM | RG1 }, { 3e-20, RH1 | RG1 | RG2 }, { 2.5e-17, RH2 | RL | RG1 }, { 3.675e-17, RH2 | RM | RG1 }, { 4.71175e-15, RL | RM | RG1 }, { 1.203e-17, RL | RG1 | RG2 }, { 1.767e-17, RM | RG1 | RG2 }, { 5.5125e-12, RH1 | RG1 }, { 5.5125e-12, RL | RG1 }, { 5.5125e-12, RM | RG1 }
            };
            constexpr CircuitTerm a3[] = {
                { 1.175e-24, RH1 | RH2 | RL | RM }, { 3e-27, RH1 | RH2 | RL | RG2 }, { 4.41e-27, RH1 | RH2 | RM | RG2 }, { 1.175e-24, RH1 | RL | RM | RG1 }, { 1.739e-24, RH1 | RL | RM | RG2 }, { 3e-27, RH1 | RL | RG1 | RG2 }, { 4.41e-27, RH1 | RM | RG1 | RG2 }, { 1.175e-24, RH2 | RL | RM | RG1 }, { 1.17641e-24, RH2 | RL | RM | RG2 }, { 3e-27, RH2 | RL | RG1 | RG2 }, { 4.41e-27, RH2 | RM | RG1 | RG2 }, { 5.6541e-25, RL | RM | RG1 | RG2 }, { 1.7625e-19, RH1 | RH2 | RL }, { 6.615e-22, RH1 | RH2 | RG2 }, { 1.7625e-19, RH1 | RL | RG1 }, { 2.6085e-19, RH1 | RL | RG2 }, { 6.615e-22, RH1 | RG1 | RG2 }, { 1.7625e-19, RH2 | RL | RM }, { 1.7625e-19, RH2 | RL | RG1 }, { 1.769115e-19, RH2 | RL | RG2 }, { 6.615e-22, RH2 | RM | RG2 }, { 6.615e-22, RH2 | RG1 | RG2 }, { 1.7625e-19, RL | RM | RG1 }, { 2.6085e-19, RL | RM | RG2 }, { 8.52615e-20, RL | RG1 | RG2 }, { 6.615e-22, RM | RG1 | RG2 }
            };
            constexpr CircuitTerm b3[] = {
                { 1.175e-24, RH1 | RL | RM | RG1 }, { 3e-27, RH1 | RL | RG1 | RG2 }, { 4.41e-27, RH1 | RM | RG1 | RG2 }, { 1.175e-24, RH2 | RL | RM | RG1 }, { 3e-27, RH2 | RL | RG1 | RG2 }, { 4.41e-27, RH2 | RM | RG1 | RG2 }, { 5.6541e-25, RL | RM | RG1 | RG2 }, { 1.7625e-19, RH1 | RL | RG1 }, { 6.615e-22, RH1 | RG1 | RG2 }, { 1.7625e-19, RL | RM | RG1 }, { 6.615e-22, RL | RG1 | RG2 }, { 6.615e-22, RM | RG1 | RG2 }
            };
            constexpr CircuitTerm a4[] = {
                { 1.41e-34, RH1 | RH2 | RL | RM | RG2 }, { 1.41e-34, RH1 | RL | RM | RG1 | RG2 }, { 1.41e-34, RH2 | RL | RM | RG1 | RG2 }, { 2.115e-29, RH1 | RH2 | RL | RG2 }, { 2.115e-29, RH1 | RL | RG1 | RG2 }, { 2.115e-29, RH2 | RL | RM | RG2 }, { 2.115e-29, RH2 | RL | RG1 | RG2 }, { 2.115e-29, RL | RM | RG1 | RG2 }
            };
            constexpr CircuitTerm b4[] = {
                { 1.41e-34, RH1 | RL | RM | RG1 | RG2 }, { 1.41e-34, RH2 | RL | RM | RG1 | RG2 }, { 2.115e-29, RH1 | RL | RG1 | RG2 }, { 2.115e-29, RL | RM | RG1 | RG2 }
            };
        }
        namespace c1PusToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << aHighTop, RH2 = 1u << aHighBottom, RL = 1u << aLow, RM = 1u << aMid, RG1 = 1u << aGainTop, RG2 = 1u << aGainBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RG1 }, { 1.0, RG2 }
            };
            constexpr CircuitTerm a1[] = {
                { 2.25e-09, RH1 | RH2 }, { 1e-07, RH1 | RL }, { 1.47e-07, RH1 | RM }, { 2.25e-09, RH1 | RG1 }, { 2.37e-09, RH1 | RG2 }, { 2.25e-09, RH2 | RL }, { 2.25e-09, RH2 | RM }, { 2.25e-09, RH2 | RG1 }, { 2.25e-09, RH2 | RG2 }, { 4.7e-08, RL | RM }, { 1.0225e-07, RL | RG1 }, { 1.0237e-07, RL | RG2 }, { 1.4925e-07, RM | RG1 }, { 1.4937e-07, RM | RG2 }, { 1.2e-10, RG1 | RG2 }, { 0.02205, RH1 }, { 0.02205, RL }, { 0.02205, RM }, { 0.02205, RG1 }, { 0.02205, RG2 }
            };
            constexpr CircuitTerm b1[] = {
                { 2.25e-09, RH1 | RG1 }, { 1.0225e-07, RL | RG1 }, { 1.4925e-07, RM | RG1 }
            };
            constexpr CircuitTerm a2[] = {
                { 2.25e-16, RH1 | RH2 | RL }, { 3.3075e-16, RH1 | RH2 | RM }, { 2.7e-19, RH1 | RH2 | RG2 }, { 4.7e-15, RH1 | RL | RM }, { 2.25e-16, RH1 | RL | RG1 }, { 2.37e-16, RH1 | RL | RG2 }, { 3.3075e-16, RH1 | RM | RG1 }, { 3.4839e-16, RH1 | RM | RG2 }, { 2.7e-19, RH1 | RG1 | RG2 }, { 1.0575e-16, RH2 | RL | RM }, { 2.25e-16, RH2 | RL | RG1 }, { 2.2527e-16, RH2 | RL | RG2 }, { 3.3075e-16, RH2 | RM | RG1 }, { 3.3102e-16, RH2 | RM | RG2 }, { 2.7e-19, RH2 | RG1 | RG2 }, { 4.80575e-15, RL | RM | RG1 }, { 4.81139e-15, RL | RM | RG2 }, { 1.227e-17, RL | RG1 | RG2 }, { 1.791e-17, RM | RG1 | RG2 }, { 4.96125e-11, RH1 | RH2 }, { 7.05e-10, RH1 | RL }, { 4.96125e-11, RH1 | RG1 }, { 5.22585e-11, RH1 | RG2 }, { 4.96125e-11, RH2 | RL }, { 4.96125e-11, RH2 | RM }, { 4.96125e-11, RH2 | RG1 }, { 4.96125e-11, RH2 | RG2 }, { 7.05e-10, RL | RM }, { 7.546125e-10, RL | RG1 }, { 7.572585e-10, RL | RG2 }, { 4.96125e-11, RM | RG1 }, { 5.22585e-11, RM | RG2 }, { 2.646e-12, RG1 | RG2 }
            };
            constexpr CircuitTerm b2[] = {
                { 2.25e-16, RH1 | RL | RG1 }, { 3.3075e-16, RH1 | RM | RG1 }, { 2.7e-19, RH1 | RG1 | RG2 }, { 2.25e-16, RH2 | RL | RG1 }, { 3.3075e-16, RH2 | RM | RG1 }, { 4.80575e-15, RL | RM | RG1 }, { 1.227e-17, RL | RG1 | RG2 }, { 1.791e-17, RM | RG1 | RG2 }, { 4.96125e-11, RH1 | RG1 }, { 4.96125e-11, RL | RG1 }, { 4.96125e-11, RM | RG1 }
            };
            constexpr CircuitTerm a3[] = {
                { 1.0575e-23, RH1 | RH2 | RL | RM }, { 2.7e-26, RH1 | RH2 | RL | RG2 }, { 3.969e-26, RH1 | RH2 | RM | RG2 }, { 1.0575e-23, RH1 | RL | RM | RG1 }, { 1.1139e-23, RH1 | RL | RM | RG2 }, { 2.7e-26, RH1 | RL | RG1 | RG2 }, { 3.969e-26, RH1 | RM | RG1 | RG2 }, { 1.0575e-23, RH2 | RL | RM | RG1 }, { 1.058769e-23, RH2 | RL | RM | RG2 }, { 2.7e-26, RH2 | RL | RG1 | RG2 }, { 3.969e-26, RH2 | RM | RG1 | RG2 }, { 5.7669e-25, RL | RM | RG1 | RG2 }, { 1.58625e-18, RH1 | RH2 | RL }, { 5.9535e-21, RH1 | RH2 | RG2 }, { 1.58625e-18, RH1 | RL | RG1 }, { 1.67085e-18, RH1 | RL | RG2 }, { 5.9535e-21, RH1 | RG1 | RG2 }, { 1.58625e-18, RH2 | RL | RM }, { 1.58625e-18, RH2 | RL | RG1 }, { 1.5922035e-18, RH2 | RL | RG2 }, { 5.9535e-21, RH2 | RM | RG2 }, { 5.9535e-21, RH2 | RG1 | RG2 }, { 1.58625e-18, RL | RM | RG1 }, { 1.67085e-18, RL | RM | RG2 }, { 9.05535e-20, RL | RG1 | RG2 }, { 5.9535e-21, RM | RG1 | RG2 }
            };
            constexpr CircuitTerm b3[] = {
                { 1.0575e-23, RH1 | RL | RM | RG1 }, { 2.7e-26, RH1 | RL | RG1 | RG2 }, { 3.969e-26, RH1 | RM | RG1 | RG2 }, { 1.0575e-23, RH2 | RL | RM | RG1 }, { 2.7e-26, RH2 | RL | RG1 | RG2 }, { 3.969e-26, RH2 | RM | RG1 | RG2 }, { 5.7669e-25, RL | RM | RG1 | RG2 }, { 1.58625e-18, RH1 | RL | RG1 }, { 5.9535e-21, RH1 | RG1 | RG2 }, { 1.58625e-18, RL | RM | RG1 }, { 5.9535e-21, RL | RG1 | RG2 }, { 5.9535e-21, RM | RG1 | RG2 }
            };
            constexpr CircuitTerm a4[] = {
                { 1.269e-33, RH1 | RH2 | RL | RM | RG2 }, { 1.269e-33, RH1 | RL | RM | RG1 | RG2 }, { 1.269e-33, RH2 | RL | RM | RG1 | RG2 }, { 1.9035e-28, RH1 | RH2 | RL | RG2 }, { 1.9035e-28, RH1 | RL | RG1 | RG2 }, { 1.9035e-28, RH2 | RL | RM | RG2 }, { 1.9035e-28, RH2 | RL | RG1 | RG2 }, { 1.9035e-28, RL | RM | RG1 | RG2 }
            };
            constexpr CircuitTerm b4[] = {
                { 1.269e-33, RH1 | RL | RM | RG1 | RG2 }, { 1.269e-33, RH2 | RL | RM | RG1 | RG2 }, { 1.9035e-28, RH1 | RL | RG1 | RG2 }, { 1.9035e-28, RL | RM | RG1 | RG2 }
            };
        }
        namespace c1ClnPresenceMasterTerms
        {
            constexpr uint32_t RP = 1u << pmPresence, RV1 = 1u << pmMasterTop, RV2 = 1u << pmMasterBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 2e-09, RP }, { 4.925e-08, RV1 }, { 4.925e-08, RV2 }, { 0.01034, constantTerm }
            };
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
            constexpr CircuitTerm a4[] = {
                { 9.913992e-25, RP | RV1 }, { 9.913992e-25, RP | RV2 }
            };
        }
        namespace rawGainTerms
        {
            constexpr uint32_t RG1 = 1u << gainTop, RG2 = 1u << gainBottom;
            constexpr CircuitTerm a0[] = {
                { 1.0, RG1 }, { 1.0, RG2 }, { 4400000.0, constantTerm }
            };
            constexpr CircuitTerm a1[] = {
                { 1e-09, RG1 | RG2 }, { 0.0441804, RG1 }, { 0.0485804, RG2 }, { 97196.88, constantTerm }
            };
            constexpr CircuitTerm b1[] = {
                { 0.044, RG1 }
            };
            constexpr CircuitTerm a2[] = {
                { 4.41804e-11, RG1 | RG2 }, { 7.9376e-06, RG1 }, { 0.00010513448, RG2 }
            };
            constexpr CircuitTerm b2[] = {
                { 4.4e-11, RG1 | RG2 }, { 7.9376e-06, RG1 }
            };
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
            constexpr CircuitTerm a3[] = {
                { 4.7585225952e-14, RG1 | RG2 }
            };
            constexpr CircuitTerm b3[] = {
                { 4.7585225952e-14, RG1 | RG2 }
            };
        }
        namespace c2RawToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << highTop, RH2 = 1u << highBottom, RL = 1u << low, RM = 1u << mid, RV1 = 1u << masterTop, RV2 = 1u << masterBottom, RP = 1u << presence;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RV1 }, { 1.0, RV2 }
            };
            constexpr CircuitTerm a1[] = {
                { 5e-10, RH1 | RH2 }, { 2e-08, RH1 | RL }, { 4e-08, RH1 | RM }, { 3.5e-09, RH1 | RV1 }, { 3.5e-09, RH1 | RV2 }, { 3e-09, RH1 | RP }, { 5e-10, RH2 | RL }, { 5e-10, RH2 | RM }, { 5e-10, RH2 | RV1 }, { 5e-10, RH2 | RV2 }, { 2e-08, RL | RM }, { 2.35e-08, RL | RV1 }, { 2.35e-08, RL | RV2 }, { 3e-09, RL | RP }, { 4.35e-08, RM | RV1 }, { 4.35e-08, RM | RV2 }, { 3e-09, RM | RP }, { 3e-09, RV1 | RP }, { 3e-09, RV2 | RP }, { 0.001979, RH1 }, { 0.001979, RL }, { 0.001979, RM }, { 0.001979, RV1 }, { 0.001979, RV2 }
            };
            constexpr CircuitTerm b1[] = {
                { 5e-10, RH1 | RV1 }, { 2.05e-08, RL | RV1 }, { 4.05e-08, RM | RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 1e-17, RH1 | RH2 | RL }, { 2e-17, RH1 | RH2 | RM }, { 1.5e-18, RH1 | RH2 | RV1 }, { 1.5e-18, RH1 | RH2 | RV2 }, { 1.5e-18, RH1 | RH2 | RP }, { 4e-16, RH1 | RL | RM }, { 7e-17, RH1 | RL | RV1 }, { 7e-17, RH1 | RL | RV2 }, { 6e-17, RH1 | RL | RP }, { 1.4e-16, RH1 | RM | RV1 }, { 1.4e-16, RH1 | RM | RV2 }, { 1.2e-16, RH1 | RM | RP }, { 1.5e-18, RH1 | RV1 | RP }, { 1.5e-18, RH1 | RV2 | RP }, { 1e-17, RH2 | RL | RM }, { 1.15e-17, RH2 | RL | RV1 }, { 1.15e-17, RH2 | RL | RV2 }, { 1.5e-18, RH2 | RL | RP }, { 2.15e-17, RH2 | RM | RV1 }, { 2.15e-17, RH2 | RM | RV2 }, { 1.5e-18, RH2 | RM | RP }, { 1.5e-18, RH2 | RV1 | RP }, { 1.5e-18, RH2 | RV2 | RP }, { 4.7e-16, RL | RM | RV1 }, { 4.7e-16, RL | RM | RV2 }, { 6e-17, RL | RM | RP }, { 6.15e-17, RL | RV1 | RP }, { 6.15e-17, RL | RV2 | RP }, { 1.215e-16, RM | RV1 | RP }, { 1.215e-16, RM | RV2 | RP }, { 9.895e-13, RH1 | RH2 }, { 2.078e-11, RH1 | RL }, { 3.96e-12, RH1 | RM }, { 6.6295e-12, RH1 | RV1 }, { 6.6295e-12, RH1 | RV2 }, { 5.64e-12, RH1 | RP }, { 9.895e-13, RH2 | RL }, { 9.895e-13, RH2 | RM }, { 9.895e-13, RH2 | RV1 }, { 9.895e-13, RH2 | RV2 }, { 2.078e-11, RL | RM }, { 2.74095e-11, RL | RV1 }, { 2.74095e-11, RL | RV2 }, { 5.64e-12, RL | RP }, { 1.05895e-11, RM | RV1 }, { 1.05895e-11, RM | RV2 }, { 5.64e-12, RM | RP }, { 5.64e-12, RV1 | RP }, { 5.64e-12, RV2 | RP }, { 1.8612e-07, RH1 }, { 1.8612e-07, RL }, { 1.8612e-07, RM }, { 1.8612e-07, RV1 }, { 1.8612e-07, RV2 }
            };
            constexpr CircuitTerm b2[] = {
                { 1e-17, RH1 | RL | RV1 }, { 2e-17, RH1 | RM | RV1 }, { 1.5e-18, RH1 | RV1 | RP }, { 1e-17, RH2 | RL | RV1 }, { 2e-17, RH2 | RM | RV1 }, { 4.1e-16, RL | RM | RV1 }, { 6.15e-17, RL | RV1 | RP }, { 1.215e-16, RM | RV1 | RP }, { 9.895e-13, RH1 | RV1 }, { 2.9695e-12, RL | RV1 }, { 4.9495e-12, RM | RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 2e-25, RH1 | RH2 | RL | RM }, { 3e-26, RH1 | RH2 | RL | RV1 }, { 3e-26, RH1 | RH2 | RL | RV2 }, { 3e-26, RH1 | RH2 | RL | RP }, { 6e-26, RH1 | RH2 | RM | RV1 }, { 6e-26, RH1 | RH2 | RM | RV2 }, { 6e-26, RH1 | RH2 | RM | RP }, { 1.4e-24, RH1 | RL | RM | RV1 }, { 1.4e-24, RH1 | RL | RM | RV2 }, { 1.2e-24, RH1 | RL | RM | RP }, { 3e-26, RH1 | RL | RV1 | RP }, { 3e-26, RH1 | RL | RV2 | RP }, { 6e-26, RH1 | RM | RV1 | RP }, { 6e-26, RH1 | RM | RV2 | RP }, { 2.3e-25, RH2 | RL | RM | RV1 }, { 2.3e-25, RH2 | RL | RM | RV2 }, { 3e-26, RH2 | RL | RM | RP }, { 3e-26, RH2 | RL | RV1 | RP }, { 3e-26, RH2 | RL | RV2 | RP }, { 6e-26, RH2 | RM | RV1 | RP }, { 6e-26, RH2 | RM | RV2 | RP }, { 1.23e-24, RL | RM | RV1 | RP }, { 1.23e-24, RL | RM | RV2 | RP }, { 1.039e-20, RH1 | RH2 | RL }, { 1.98e-21, RH1 | RH2 | RM }, { 2.82e-21, RH1 | RH2 | RV1 }, { 2.82e-21, RH1 | RH2 | RV2 }, { 2.82e-21, RH1 | RH2 | RP }, { 3.96e-20, RH1 | RL | RM }, { 6.679e-20, RH1 | RL | RV1 }, { 6.679e-20, RH1 | RL | RV2 }, { 5.64e-20, RH1 | RL | RP }, { 1.98e-21, RH1 | RM | RV1 }, { 1.98e-21, RH1 | RM | RV2 }, { 2.82e-21, RH1 | RV1 | RP }, { 2.82e-21, RH1 | RV2 | RP }, { 1.039e-20, RH2 | RL | RM }, { 1.321e-20, RH2 | RL | RV1 }, { 1.321e-20, RH2 | RL | RV2 }, { 2.82e-21, RH2 | RL | RP }, { 4.8e-21, RH2 | RM | RV1 }, { 4.8e-21, RH2 | RM | RV2 }, { 2.82e-21, RH2 | RM | RP }, { 2.82e-21, RH2 | RV1 | RP }, { 2.82e-21, RH2 | RV2 | RP }, { 1.0639e-19, RL | RM | RV1 }, { 1.0639e-19, RL | RM | RV2 }, { 5.64e-20, RL | RM | RP }, { 5.922e-20, RL | RV1 | RP }, { 5.922e-20, RL | RV2 | RP }, { 2.82e-21, RM | RV1 | RP }, { 2.82e-21, RM | RV2 | RP }, { 9.306e-17, RH1 | RH2 }, { 1.8612e-15, RH1 | RL }, { 9.306e-17, RH1 | RV1 }, { 9.306e-17, RH1 | RV2 }, { 9.306e-17, RH2 | RL }, { 9.306e-17, RH2 | RM }, { 9.306e-17, RH2 | RV1 }, { 9.306e-17, RH2 | RV2 }, { 1.8612e-15, RL | RM }, { 1.95426e-15, RL | RV1 }, { 1.95426e-15, RL | RV2 }, { 9.306e-17, RM | RV1 }, { 9.306e-17, RM | RV2 }
            };
            constexpr CircuitTerm b3[] = {
                { 2e-25, RH1 | RL | RM | RV1 }, { 3e-26, RH1 | RL | RV1 | RP }, { 6e-26, RH1 | RM | RV1 | RP }, { 2e-25, RH2 | RL | RM | RV1 }, { 3e-26, RH2 | RL | RV1 | RP }, { 6e-26, RH2 | RM | RV1 | RP }, { 1.23e-24, RL | RM | RV1 | RP }, { 1.039e-20, RH1 | RL | RV1 }, { 1.98e-21, RH1 | RM | RV1 }, { 2.82e-21, RH1 | RV1 | RP }, { 9.9e-22, RH2 | RL | RV1 }, { 1.98e-21, RH2 | RM | RV1 }, { 4.999e-20, RL | RM | RV1 }, { 2.82e-21, RL | RV1 | RP }, { 2.82e-21, RM | RV1 | RP }, { 9.306e-17, RH1 | RV1 }, { 9.306e-17, RL | RV1 }, { 9.306e-17, RM | RV1 }
            };
            constexpr CircuitTerm a4[] = {
                { 6e-34, RH1 | RH2 | RL | RM | RV1 }, { 6e-34, RH1 | RH2 | RL | RM | RV2 }, { 6e-34, RH1 | RH2 | RL | RM | RP }, { 6e-34, RH1 | RL | RM | RV1 | RP }, { 6e-34, RH1 | RL | RM | RV2 | RP }, { 6e-34, RH2 | RL | RM | RV1 | RP }, { 6e-34, RH2 | RL | RM | RV2 | RP }, { 1.98e-29, RH1 | RH2 | RL | RM }, { 2.82e-29, RH1 | RH2 | RL | RV1 }, { 2.82e-29, RH1 | RH2 | RL | RV2 }, { 2.82e-29, RH1 | RH2 | RL | RP }, { 1.98e-29, RH1 | RL | RM | RV1 }, { 1.98e-29, RH1 | RL | RM | RV2 }, { 2.82e-29, RH1 | RL | RV1 | RP }, { 2.82e-29, RH1 | RL | RV2 | RP }, { 4.8e-29, RH2 | RL | RM | RV1 }, { 4.8e-29, RH2 | RL | RM | RV2 }, { 2.82e-29, RH2 | RL | RM | RP }, { 2.82e-29, RH2 | RL | RV1 | RP }, { 2.82e-29, RH2 | RL | RV2 | RP }, { 2.82e-29, RL | RM | RV1 | RP }, { 2.82e-29, RL | RM | RV2 | RP }, { 9.306e-25, RH1 | RH2 | RL }, { 9.306e-25, RH1 | RL | RV1 }, { 9.306e-25, RH1 | RL | RV2 }, { 9.306e-25, RH2 | RL | RM }, { 9.306e-25, RH2 | RL | RV1 }, { 9.306e-25, RH2 | RL | RV2 }, { 9.306e-25, RL | RM | RV1 }, { 9.306e-25, RL | RM | RV2 }
            };
            constexpr CircuitTerm b4[] = {
                { 6e-34, RH1 | RL | RM | RV1 | RP }, { 6e-34, RH2 | RL | RM | RV1 | RP }, { 1.98e-29, RH1 | RL | RM | RV1 }, { 2.82e-29, RH1 | RL | RV1 | RP }, { 1.98e-29, RH2 | RL | RM | RV1 }, { 2.82e-29, RL | RM | RV1 | RP }, { 9.306e-25, RH1 | RL | RV1 }, { 9.306e-25, RL | RM | RV1 }
            };
        }
        namespace c2VinModToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << highTop, RH2 = 1u << highBottom, RL = 1u << low, RM = 1u << mid, RV1 = 1u << masterTop, RV2 = 1u << masterBottom, RP = 1u << presence;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RV1 }, { 1.0, RV2 }
            };
            constexpr CircuitTerm a1[] = {
                { 5e-10, RH1 | RH2 }, { 2e-08, RH1 | RL }, { 4e-08, RH1 | RM }, { 3.5e-09, RH1 | RV1 }, { 3.5e-09, RH1 | RV2 }, { 5e-10, RH2 | RL }, { 5e-10, RH2 | RM }, { 5e-10, RH2 | RV1 }, { 5e-10, RH2 | RV2 }, { 2e-08, RL | RM }, { 2.35e-08, RL | RV1 }, { 2.35e-08, RL | RV2 }, { 4.35e-08, RM | RV1 }, { 4.35e-08, RM | RV2 }, { 0.001979, RH1 }, { 0.001979, RL }, { 0.001979, RM }, { 0.001979, RV1 }, { 0.001979, RV2 }
            };
            constexpr CircuitTerm b1[] = {
                { 5e-10, RH1 | RV1 }, { 2.05e-08, RL | RV1 }, { 4.05e-08, RM | RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 1e-17, RH1 | RH2 | RL }, { 2e-17, RH1 | RH2 | RM }, { 1.5e-18, RH1 | RH2 | RV1 }, { 1.5e-18, RH1 | RH2 | RV2 }, { 4e-16, RH1 | RL | RM }, { 7e-17, RH1 | RL | RV1 }, { 7e-17, RH1 | RL | RV2 }, { 1.4e-16, RH1 | RM | RV1 }, { 1.4e-16, RH1 | RM | RV2 }, { 1e-17, RH2 | RL | RM }, { 1.15e-17, RH2 | RL | RV1 }, { 1.15e-17, RH2 | RL | RV2 }, { 2.15e-17, RH2 | RM | RV1 }, { 2.15e-17, RH2 | RM | RV2 }, { 4.7e-16, RL | RM | RV1 }, { 4.7e-16, RL | RM | RV2 }, { 9.895e-13, RH1 | RH2 }, { 2.078e-11, RH1 | RL }, { 3.96e-12, RH1 | RM }, { 6.6295e-12, RH1 | RV1 }, { 6.6295e-12, RH1 | RV2 }, { 9.895e-13, RH2 | RL }, { 9.895e-13, RH2 | RM }, { 9.895e-13, RH2 | RV1 }, { 9.895e-13, RH2 | RV2 }, { 2.078e-11, RL | RM }, { 2.74095e-11, RL | RV1 }, { 2.74095e-11, RL | RV2 }, { 1.05895e-11, RM | RV1 }, { 1.05895e-11, RM | RV2 }, { 1.8612e-07, RH1 }, { 1.8612e-07, RL }, { 1.8612e-07, RM }, { 1.8612e-07, RV1 }, { 1.8612e-07, RV2 }
            };
            constexpr CircuitTerm b2[] = {
                { 1e-17, RH1 | RL | RV1 }, { 2e-17, RH1 | RM | RV1 }, { 1e-17, RH2 | RL | RV1 }, { 2e-17, RH2 | RM | RV1 }, { 4.1e-16, RL | RM | RV1 }, { 9.895e-13, RH1 | RV1 }, { 2.9695e-12, RL | RV1 }, { 4.9495e-12, RM | RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 2e-25, RH1 | RH2 | RL | RM }, { 3e-26, RH1 | RH2 | RL | RV1 }, { 3e-26, RH1 | RH2 | RL | RV2 }, { 6e-26, RH1 | RH2 | RM | RV1 }, { 6e-26, RH1 | RH2 | RM | RV2 }, { 1.4e-24, RH1 | RL | RM | RV1 }, { 1.4e-24, RH1 | RL | RM | RV2 }, { 2.3e-25, RH2 | RL | RM | RV1 }, { 2.3e-25, RH2 | RL | RM | RV2 }, { 1.039e-20, RH1 | RH2 | RL }, { 1.98e-21, RH1 | RH2 | RM }, { 2.82e-21, RH1 | RH2 | RV1 }, { 2.82e-21, RH1 | RH2 | RV2 }, { 3.96e-20, RH1 | RL | RM }, { 6.679e-20, RH1 | RL | RV1 }, { 6.679e-20, RH1 | RL | RV2 }, { 1.98e-21, RH1 | RM | RV1 }, { 1.98e-21, RH1 | RM | RV2 }, { 1.039e-20, RH2 | RL | RM }, { 1.321e-20, RH2 | RL | RV1 }, { 1.321e-20, RH2 | RL | RV2 }, { 4.8e-21, RH2 | RM | RV1 }, { 4.8e-21, RH2 | RM | RV2 }, { 1.0639e-19, RL | RM | RV1 }, { 1.0639e-19, RL | RM | RV2 }, { 9.306e-17, RH1 | RH2 }, { 1.8612e-15, RH1 | RL }, { 9.306e-17, RH1 | RV1 }, { 9.306e-17, RH1 | RV2 }, { 9.306e-17, RH2 | RL }, { 9.306e-17, RH2 | RM }, { 9.306e-17, RH2 | RV1 }, { 9.306e-17, RH2 | RV2 }, { 1.8612e-15, RL | RM }, { 1.95426e-15, RL | RV1 }, { 1.95426e-15, RL | RV2 }, { 9.306e-17, RM | RV1 }, { 9.306e-17, RM | RV2 }
            };
            constexpr CircuitTerm b3[] = {
                { 2e-25, RH1 | RL | RM | RV1 }, { 2e-25, RH2 | RL | RM | RV1 }, { 1.039e-20, RH1 | RL | RV1 }, { 1.98e-21, RH1 | RM | RV1 }, { 9.9e-22, RH2 | RL | RV1 }, { 1.98e-21, RH2 | RM | RV1 }, { 4.999e-20, RL | RM | RV1 }, { 9.306e-17, RH1 | RV1 }, { 9.306e-17, RL | RV1 }, { 9.306e-17, RM | RV1 }
            };
            constexpr CircuitTerm a4[] = {
                { 6e-34, RH1 | RH2 | RL | RM | RV1 }, { 6e-34, RH1 | RH2 | RL | RM | RV2 }, { 1.98e-29, RH1 | RH2 | RL | RM }, { 2.82e-29, RH1 | RH2 | RL | RV1 }, { 2.82e-29, RH1 | RH2 | RL | RV2 }, { 1.98e-29, RH1 | RL | RM | RV1 }, { 1.98e-29, RH1 | RL | RM | RV2 }, { 4.8e-29, RH2 | RL | RM | RV1 }, { 4.8e-29, RH2 | RL | RM | RV2 }, { 9.306e-25, RH1 | RH2 | RL }, { 9.306e-25, RH1 | RL | RV1 }, { 9.306e-25, RH1 | RL | RV2 }, { 9.306e-25, RH2 | RL | RM }, { 9.306e-25, RH2 | RL | RV1 }, { 9.306e-25, RH2 | RL | RV2 }, { 9.306e-25, RL | RM | RV1 }, { 9.306e-25, RL | RM | RV2 }
            };
            constexpr CircuitTerm b4[] = {
                { 1.98e-29, RH1 | RL | RM | RV1 }, { 1.98e-29, RH2 | RL | RM | RV1 }, { 9.306e-25, RH1 | RL | RV1 }, { 9.306e-25, RL | RM | RV1 }
            };
        }
        namespace c3RawVinToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << highTop, RH2 = 1u << highBottom, RL = 1u << low, RM = 1u << mid, RV1 = 1u << masterTop, RV2 = 1u << masterBottom, RP = 1u << presence;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RV1 }, { 1.0, RV2 }
            };
            constexpr CircuitTerm a1[] = {
                { 5e-10, RH1 | RH2 }, { 2e-08, RH1 | RL }, { 4e-08, RH1 | RM }, { 3.51e-09, RH1 | RV1 }, { 3.5e-09, RH1 | RV2 }, { 5e-10, RH2 | RL }, { 5e-10, RH2 | RM }, { 5e-10, RH2 | RV1 }, { 5e-10, RH2 | RV2 }, { 2e-08, RL | RM }, { 2.351e-08, RL | RV1 }, { 2.35e-08, RL | RV2 }, { 4.351e-08, RM | RV1 }, { 4.35e-08, RM | RV2 }, { 1e-11, RV1 | RV2 }, { 0.001946, RH1 }, { 0.001946, RL }, { 0.001946, RM }, { 0.001946, RV1 }, { 0.001946, RV2 }
            };
            constexpr CircuitTerm b1[] = {
                { 5e-10, RH1 | RV1 }, { 2.05e-08, RL | RV1 }, { 4.05e-08, RM | RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 1e-17, RH1 | RH2 | RL }, { 2e-17, RH1 | RH2 | RM }, { 1.505e-18, RH1 | RH2 | RV1 }, { 1.5e-18, RH1 | RH2 | RV2 }, { 4e-16, RH1 | RL | RM }, { 7.02e-17, RH1 | RL | RV1 }, { 7e-17, RH1 | RL | RV2 }, { 1.404e-16, RH1 | RM | RV1 }, { 1.4e-16, RH1 | RM | RV2 }, { 3.5e-20, RH1 | RV1 | RV2 }, { 1e-17, RH2 | RL | RM }, { 1.1505e-17, RH2 | RL | RV1 }, { 1.15e-17, RH2 | RL | RV2 }, { 2.1505e-17, RH2 | RM | RV1 }, { 2.15e-17, RH2 | RM | RV2 }, { 5e-21, RH2 | RV1 | RV2 }, { 4.702e-16, RL | RM | RV1 }, { 4.7e-16, RL | RM | RV2 }, { 2.35e-19, RL | RV1 | RV2 }, { 4.35e-19, RM | RV1 | RV2 }, { 9.73e-13, RH1 | RH2 }, { 2.012e-11, RH1 | RL }, { 2.64e-12, RH1 | RM }, { 6.63246e-12, RH1 | RV1 }, { 6.613e-12, RH1 | RV2 }, { 9.73e-13, RH2 | RL }, { 9.73e-13, RH2 | RM }, { 9.73e-13, RH2 | RV1 }, { 9.73e-13, RH2 | RV2 }, { 2.012e-11, RL | RM }, { 2.675246e-11, RL | RV1 }, { 2.6733e-11, RL | RV2 }, { 9.27246e-12, RM | RV1 }, { 9.253e-12, RM | RV2 }, { 1.946e-14, RV1 | RV2 }, { 1.2408e-07, RH1 }, { 1.2408e-07, RL }, { 1.2408e-07, RM }, { 1.2408e-07, RV1 }, { 1.2408e-07, RV2 }
            };
            constexpr CircuitTerm b2[] = {
                { 1e-17, RH1 | RL | RV1 }, { 2e-17, RH1 | RM | RV1 }, { 1e-17, RH2 | RL | RV1 }, { 2e-17, RH2 | RM | RV1 }, { 4.1e-16, RL | RM | RV1 }, { 9.73e-13, RH1 | RV1 }, { 2.293e-12, RL | RV1 }, { 3.613e-12, RM | RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 2e-25, RH1 | RH2 | RL | RM }, { 3.01e-26, RH1 | RH2 | RL | RV1 }, { 3e-26, RH1 | RH2 | RL | RV2 }, { 6.02e-26, RH1 | RH2 | RM | RV1 }, { 6e-26, RH1 | RH2 | RM | RV2 }, { 1.5e-29, RH1 | RH2 | RV1 | RV2 }, { 1.404e-24, RH1 | RL | RM | RV1 }, { 1.4e-24, RH1 | RL | RM | RV2 }, { 7e-28, RH1 | RL | RV1 | RV2 }, { 1.4e-27, RH1 | RM | RV1 | RV2 }, { 2.301e-25, RH2 | RL | RM | RV1 }, { 2.3e-25, RH2 | RL | RM | RV2 }, { 1.15e-28, RH2 | RL | RV1 | RV2 }, { 2.15e-28, RH2 | RM | RV1 | RV2 }, { 4.7e-27, RL | RM | RV1 | RV2 }, { 1.006e-20, RH1 | RH2 | RL }, { 1.32e-21, RH1 | RH2 | RM }, { 2.82973e-21, RH1 | RH2 | RV1 }, { 2.82e-21, RH1 | RH2 | RV2 }, { 2.64e-20, RH1 | RL | RM }, { 6.66612e-20, RH1 | RL | RV1 }, { 6.646e-20, RH1 | RL | RV2 }, { 1.3464e-21, RH1 | RM | RV1 }, { 1.32e-21, RH1 | RM | RV2 }, { 6.613e-23, RH1 | RV1 | RV2 }, { 1.006e-20, RH2 | RL | RM }, { 1.288973e-20, RH2 | RL | RV1 }, { 1.288e-20, RH2 | RL | RV2 }, { 4.14973e-21, RH2 | RM | RV1 }, { 4.14e-21, RH2 | RM | RV2 }, { 9.73e-24, RH2 | RV1 | RV2 }, { 9.30612e-20, RL | RM | RV1 }, { 9.286e-20, RL | RM | RV2 }, { 2.6733e-22, RL | RV1 | RV2 }, { 9.253e-23, RM | RV1 | RV2 }, { 6.204e-17, RH1 | RH2 }, { 1.2408e-15, RH1 | RL }, { 6.32808e-17, RH1 | RV1 }, { 6.204e-17, RH1 | RV2 }, { 6.204e-17, RH2 | RL }, { 6.204e-17, RH2 | RM }, { 6.204e-17, RH2 | RV1 }, { 6.204e-17, RH2 | RV2 }, { 1.2408e-15, RL | RM }, { 1.3040808e-15, RL | RV1 }, { 1.30284e-15, RL | RV2 }, { 6.32808e-17, RM | RV1 }, { 6.204e-17, RM | RV2 }, { 1.2408e-18, RV1 | RV2 }
            };
            constexpr CircuitTerm b3[] = {
                { 2e-25, RH1 | RL | RM | RV1 }, { 2e-25, RH2 | RL | RM | RV1 }, { 1.006e-20, RH1 | RL | RV1 }, { 1.32e-21, RH1 | RM | RV1 }, { 6.6e-22, RH2 | RL | RV1 }, { 1.32e-21, RH2 | RM | RV1 }, { 3.646e-20, RL | RM | RV1 }, { 6.204e-17, RH1 | RV1 }, { 6.204e-17, RL | RV1 }, { 6.204e-17, RM | RV1 }
            };
            constexpr CircuitTerm a4[] = {
                { 6.02e-34, RH1 | RH2 | RL | RM | RV1 }, { 6e-34, RH1 | RH2 | RL | RM | RV2 }, { 3e-37, RH1 | RH2 | RL | RV1 | RV2 }, { 6e-37, RH1 | RH2 | RM | RV1 | RV2 }, { 1.4e-35, RH1 | RL | RM | RV1 | RV2 }, { 2.3e-36, RH2 | RL | RM | RV1 | RV2 }, { 1.32e-29, RH1 | RH2 | RL | RM }, { 2.83006e-29, RH1 | RH2 | RL | RV1 }, { 2.82e-29, RH1 | RH2 | RL | RV2 }, { 1.32e-32, RH1 | RH2 | RM | RV1 }, { 2.82e-32, RH1 | RH2 | RV1 | RV2 }, { 1.3464e-29, RH1 | RL | RM | RV1 }, { 1.32e-29, RH1 | RL | RM | RV2 }, { 6.646e-31, RH1 | RL | RV1 | RV2 }, { 1.32e-32, RH1 | RM | RV1 | RV2 }, { 4.15006e-29, RH2 | RL | RM | RV1 }, { 4.14e-29, RH2 | RL | RM | RV2 }, { 1.288e-31, RH2 | RL | RV1 | RV2 }, { 4.14e-32, RH2 | RM | RV1 | RV2 }, { 9.286e-31, RL | RM | RV1 | RV2 }, { 6.204e-25, RH1 | RH2 | RL }, { 6.204e-28, RH1 | RH2 | RV1 }, { 6.32808e-25, RH1 | RL | RV1 }, { 6.204e-25, RH1 | RL | RV2 }, { 6.204e-28, RH1 | RV1 | RV2 }, { 6.204e-25, RH2 | RL | RM }, { 6.210204e-25, RH2 | RL | RV1 }, { 6.204e-25, RH2 | RL | RV2 }, { 6.204e-28, RH2 | RM | RV1 }, { 6.204e-28, RH2 | RV1 | RV2 }, { 6.32808e-25, RL | RM | RV1 }, { 6.204e-25, RL | RM | RV2 }, { 1.30284e-26, RL | RV1 | RV2 }, { 6.204e-28, RM | RV1 | RV2 }
            };
            constexpr CircuitTerm b4[] = {
                { 1.32e-29, RH1 | RL | RM | RV1 }, { 1.32e-29, RH2 | RL | RM | RV1 }, { 6.204e-25, RH1 | RL | RV1 }, { 6.204e-25, RL | RM | RV1 }
            };
            constexpr CircuitTerm a5[] = {
                { 6e-45, RH1 | RH2 | RL | RM | RV1 | RV2 }, { 1.32e-40, RH1 | RH2 | RL | RM | RV1 }, { 2.82e-40, RH1 | RH2 | RL | RV1 | RV2 }, { 1.32e-40, RH1 | RL | RM | RV1 | RV2 }, { 4.14e-40, RH2 | RL | RM | RV1 | RV2 }, { 6.204e-36, RH1 | RH2 | RL | RV1 }, { 6.204e-36, RH1 | RL | RV1 | RV2 }, { 6.204e-36, RH2 | RL | RM | RV1 }, { 6.204e-36, RH2 | RL | RV1 | RV2 }, { 6.204e-36, RL | RM | RV1 | RV2 }
            };
        }
        namespace c3ModToneStackTerms
        {
            constexpr uint32_t RH1 = 1u << highTop, RH2 = 1u << highBottom, RL = 1u << low, RM = 1u << mid, RV1 = 1u << masterTop, RV2 = 1u << masterBottom, RP = 1u << presence;
            constexpr CircuitTerm a0[] = {
                { 1.0, RH1 }, { 1.0, RL }, { 1.0, RM }, { 1.0, RV1 }, { 1.0, RV2 }
            };
            constexpr CircuitTerm a1[] = {
                { 6.8e-10, RH1 | RH2 }, { 2e-08, RH1 | RL }, { 4e-08, RH1 | RM }, { 3.69e-09, RH1 | RV1 }, { 3.68e-09, RH1 | RV2 }, { 3e-09, RH1 | RP }, { 6.8e-10, RH2 | RL }, { 6.8e-10, RH2 | RM }, { 6.8e-10, RH2 | RV1 }, { 6.8e-10, RH2 | RV2 }, { 2e-08, RL | RM }, { 2.369e-08, RL | RV1 }, { 2.368e-08, RL | RV2 }, { 3e-09, RL | RP }, { 4.369e-08, RM | RV1 }, { 4.368e-08, RM | RV2 }, { 3e-09, RM | RP }, { 1e-11, RV1 | RV2 }, { 3e-09, RV1 | RP }, { 3e-09, RV2 | RP }, { 0.001946, RH1 }, { 0.001946, RL }, { 0.001946, RM }, { 0.001946, RV1 }, { 0.001946, RV2 }
            };
            constexpr CircuitTerm b1[] = {
                { 6.8e-10, RH1 | RV1 }, { 2.068e-08, RL | RV1 }, { 4.068e-08, RM | RV1 }
            };
            constexpr CircuitTerm a2[] = {
                { 1.36e-17, RH1 | RH2 | RL }, { 2.72e-17, RH1 | RH2 | RM }, { 2.0468e-18, RH1 | RH2 | RV1 }, { 2.04e-18, RH1 | RH2 | RV2 }, { 2.04e-18, RH1 | RH2 | RP }, { 4e-16, RH1 | RL | RM }, { 7.38e-17, RH1 | RL | RV1 }, { 7.36e-17, RH1 | RL | RV2 }, { 6e-17, RH1 | RL | RP }, { 1.476e-16, RH1 | RM | RV1 }, { 1.472e-16, RH1 | RM | RV2 }, { 1.2e-16, RH1 | RM | RP }, { 3.68e-20, RH1 | RV1 | RV2 }, { 2.07e-18, RH1 | RV1 | RP }, { 2.04e-18, RH1 | RV2 | RP }, { 1.36e-17, RH2 | RL | RM }, { 1.56468e-17, RH2 | RL | RV1 }, { 1.564e-17, RH2 | RL | RV2 }, { 2.04e-18, RH2 | RL | RP }, { 2.92468e-17, RH2 | RM | RV1 }, { 2.924e-17, RH2 | RM | RV2 }, { 2.04e-18, RH2 | RM | RP }, { 6.8e-21, RH2 | RV1 | RV2 }, { 2.04e-18, RH2 | RV1 | RP }, { 2.04e-18, RH2 | RV2 | RP }, { 4.738e-16, RL | RM | RV1 }, { 4.736e-16, RL | RM | RV2 }, { 6e-17, RL | RM | RP }, { 2.368e-19, RL | RV1 | RV2 }, { 6.207e-17, RL | RV1 | RP }, { 6.204e-17, RL | RV2 | RP }, { 4.368e-19, RM | RV1 | RV2 }, { 1.2207e-16, RM | RV1 | RP }, { 1.2204e-16, RM | RV2 | RP }, { 3e-20, RV1 | RV2 | RP }, { 1.32328e-12, RH1 | RH2 }, { 2.012e-11, RH1 | RL }, { 2.64e-12, RH1 | RM }, { 6.98274e-12, RH1 | RV1 }, { 6.96328e-12, RH1 | RV2 }, { 5.64e-12, RH1 | RP }, { 1.32328e-12, RH2 | RL }, { 1.32328e-12, RH2 | RM }, { 1.32328e-12, RH2 | RV1 }, { 1.32328e-12, RH2 | RV2 }, { 2.012e-11, RL | RM }, { 2.710274e-11, RL | RV1 }, { 2.708328e-11, RL | RV2 }, { 5.64e-12, RL | RP }, { 9.62274e-12, RM | RV1 }, { 9.60328e-12, RM | RV2 }, { 5.64e-12, RM | RP }, { 1.946e-14, RV1 | RV2 }, { 5.64e-12, RV1 | RP }, { 5.64e-12, RV2 | RP }, { 1.2408e-07, RH1 }, { 1.2408e-07, RL }, { 1.2408e-07, RM }, { 1.2408e-07, RV1 }, { 1.2408e-07, RV2 }
            };
            constexpr CircuitTerm b2[] = {
                { 1.36e-17, RH1 | RL | RV1 }, { 2.72e-17, RH1 | RM | RV1 }, { 2.04e-18, RH1 | RV1 | RP }, { 1.36e-17, RH2 | RL | RV1 }, { 2.72e-17, RH2 | RM | RV1 }, { 4.136e-16, RL | RM | RV1 }, { 6.204e-17, RL | RV1 | RP }, { 1.2204e-16, RM | RV1 | RP }, { 1.32328e-12, RH1 | RV1 }, { 2.64328e-12, RL | RV1 }, { 3.96328e-12, RM | RV1 }
            };
            constexpr CircuitTerm a3[] = {
                { 2.72e-25, RH1 | RH2 | RL | RM }, { 4.0936e-26, RH1 | RH2 | RL | RV1 }, { 4.08e-26, RH1 | RH2 | RL | RV2 }, { 4.08e-26, RH1 | RH2 | RL | RP }, { 8.1872e-26, RH1 | RH2 | RM | RV1 }, { 8.16e-26, RH1 | RH2 | RM | RV2 }, { 8.16e-26, RH1 | RH2 | RM | RP }, { 2.04e-29, RH1 | RH2 | RV1 | RV2 }, { 2.04e-29, RH1 | RH2 | RV1 | RP }, { 1.476e-24, RH1 | RL | RM | RV1 }, { 1.472e-24, RH1 | RL | RM | RV2 }, { 1.2e-24, RH1 | RL | RM | RP }, { 7.36e-28, RH1 | RL | RV1 | RV2 }, { 4.14e-26, RH1 | RL | RV1 | RP }, { 4.08e-26, RH1 | RL | RV2 | RP }, { 1.472e-27, RH1 | RM | RV1 | RV2 }, { 8.28e-26, RH1 | RM | RV1 | RP }, { 8.16e-26, RH1 | RM | RV2 | RP }, { 2.04e-29, RH1 | RV1 | RV2 | RP }, { 3.12936e-25, RH2 | RL | RM | RV1 }, { 3.128e-25, RH2 | RL | RM | RV2 }, { 4.08e-26, RH2 | RL | RM | RP }, { 1.564e-28, RH2 | RL | RV1 | RV2 }, { 4.08204e-26, RH2 | RL | RV1 | RP }, { 4.08e-26, RH2 | RL | RV2 | RP }, { 2.924e-28, RH2 | RM | RV1 | RV2 }, { 8.16204e-26, RH2 | RM | RV1 | RP }, { 8.16e-26, RH2 | RM | RV2 | RP }, { 2.04e-29, RH2 | RV1 | RV2 | RP }, { 4.736e-27, RL | RM | RV1 | RV2 }, { 1.2414e-24, RL | RM | RV1 | RP }, { 1.2408e-24, RL | RM | RV2 | RP }, { 6.204e-28, RL | RV1 | RV2 | RP }, { 1.2204e-27, RM | RV1 | RV2 | RP }, { 1.36816e-20, RH1 | RH2 | RL }, { 1.7952e-21, RH1 | RH2 | RM }, { 3.8484328e-21, RH1 | RH2 | RV1 }, { 3.8352e-21, RH1 | RH2 | RV2 }, { 3.8352e-21, RH1 | RH2 | RP }, { 2.64e-20, RH1 | RL | RM }, { 7.02828e-20, RH1 | RL | RV1 }, { 7.00816e-20, RH1 | RL | RV2 }, { 5.64e-20, RH1 | RL | RP }, { 1.8216e-21, RH1 | RM | RV1 }, { 1.7952e-21, RH1 | RM | RV2 }, { 6.96328e-23, RH1 | RV1 | RV2 }, { 3.8916e-21, RH1 | RV1 | RP }, { 3.8352e-21, RH1 | RV2 | RP }, { 1.36816e-20, RH2 | RL | RM }, { 1.75300328e-20, RH2 | RL | RV1 }, { 1.75168e-20, RH2 | RL | RV2 }, { 3.8352e-21, RH2 | RL | RP }, { 5.6436328e-21, RH2 | RM | RV1 }, { 5.6304e-21, RH2 | RM | RV2 }, { 3.8352e-21, RH2 | RM | RP }, { 1.32328e-23, RH2 | RV1 | RV2 }, { 3.8352e-21, RH2 | RV1 | RP }, { 3.8352e-21, RH2 | RV2 | RP }, { 9.66828e-20, RL | RM | RV1 }, { 9.64816e-20, RL | RM | RV2 }, { 5.64e-20, RL | RM | RP }, { 2.708328e-22, RL | RV1 | RV2 }, { 6.02916e-20, RL | RV1 | RP }, { 6.02352e-20, RL | RV2 | RP }, { 9.60328e-23, RM | RV1 | RV2 }, { 3.8916e-21, RM | RV1 | RP }, { 3.8352e-21, RM | RV2 | RP }, { 5.64e-23, RV1 | RV2 | RP }, { 8.43744e-17, RH1 | RH2 }, { 1.2408e-15, RH1 | RL }, { 8.56152e-17, RH1 | RV1 }, { 8.43744e-17, RH1 | RV2 }, { 8.43744e-17, RH2 | RL }, { 8.43744e-17, RH2 | RM }, { 8.43744e-17, RH2 | RV1 }, { 8.43744e-17, RH2 | RV2 }, { 1.2408e-15, RL | RM }, { 1.3264152e-15, RL | RV1 }, { 1.3251744e-15, RL | RV2 }, { 8.56152e-17, RM | RV1 }, { 8.43744e-17, RM | RV2 }, { 1.2408e-18, RV1 | RV2 }
            };
            constexpr CircuitTerm b3[] = {
                { 2.72e-25, RH1 | RL | RM | RV1 }, { 4.08e-26, RH1 | RL | RV1 | RP }, { 8.16e-26, RH1 | RM | RV1 | RP }, { 2.72e-25, RH2 | RL | RM | RV1 }, { 4.08e-26, RH2 | RL | RV1 | RP }, { 8.16e-26, RH2 | RM | RV1 | RP }, { 1.2408e-24, RL | RM | RV1 | RP }, { 1.36816e-20, RH1 | RL | RV1 }, { 1.7952e-21, RH1 | RM | RV1 }, { 3.8352e-21, RH1 | RV1 | RP }, { 8.976e-22, RH2 | RL | RV1 }, { 1.7952e-21, RH2 | RM | RV1 }, { 4.00816e-20, RL | RM | RV1 }, { 3.8352e-21, RL | RV1 | RP }, { 3.8352e-21, RM | RV1 | RP }, { 8.43744e-17, RH1 | RV1 }, { 8.43744e-17, RL | RV1 }, { 8.43744e-17, RM | RV1 }
            };
            constexpr CircuitTerm a4[] = {
                { 8.1872e-34, RH1 | RH2 | RL | RM | RV1 }, { 8.16e-34, RH1 | RH2 | RL | RM | RV2 }, { 8.16e-34, RH1 | RH2 | RL | RM | RP }, { 4.08e-37, RH1 | RH2 | RL | RV1 | RV2 }, { 4.08e-37, RH1 | RH2 | RL | RV1 | RP }, { 8.16e-37, RH1 | RH2 | RM | RV1 | RV2 }, { 8.16e-37, RH1 | RH2 | RM | RV1 | RP }, { 1.472e-35, RH1 | RL | RM | RV1 | RV2 }, { 8.28e-34, RH1 | RL | RM | RV1 | RP }, { 8.16e-34, RH1 | RL | RM | RV2 | RP }, { 4.08e-37, RH1 | RL | RV1 | RV2 | RP }, { 8.16e-37, RH1 | RM | RV1 | RV2 | RP }, { 3.128e-36, RH2 | RL | RM | RV1 | RV2 }, { 8.16408e-34, RH2 | RL | RM | RV1 | RP }, { 8.16e-34, RH2 | RL | RM | RV2 | RP }, { 4.08e-37, RH2 | RL | RV1 | RV2 | RP }, { 8.16e-37, RH2 | RM | RV1 | RV2 | RP }, { 1.2408e-35, RL | RM | RV1 | RV2 | RP }, { 1.7952e-29, RH1 | RH2 | RL | RM }, { 3.8488816e-29, RH1 | RH2 | RL | RV1 }, { 3.8352e-29, RH1 | RH2 | RL | RV2 }, { 3.8352e-29, RH1 | RH2 | RL | RP }, { 1.7952e-32, RH1 | RH2 | RM | RV1 }, { 3.8352e-32, RH1 | RH2 | RV1 | RV2 }, { 3.8352e-32, RH1 | RH2 | RV1 | RP }, { 1.8216e-29, RH1 | RL | RM | RV1 }, { 1.7952e-29, RH1 | RL | RM | RV2 }, { 7.00816e-31, RH1 | RL | RV1 | RV2 }, { 3.8916e-29, RH1 | RL | RV1 | RP }, { 3.8352e-29, RH1 | RL | RV2 | RP }, { 1.7952e-32, RH1 | RM | RV1 | RV2 }, { 3.8352e-32, RH1 | RV1 | RV2 | RP }, { 5.6440816e-29, RH2 | RL | RM | RV1 }, { 5.6304e-29, RH2 | RL | RM | RV2 }, { 3.8352e-29, RH2 | RL | RM | RP }, { 1.75168e-31, RH2 | RL | RV1 | RV2 }, { 3.8390352e-29, RH2 | RL | RV1 | RP }, { 3.8352e-29, RH2 | RL | RV2 | RP }, { 5.6304e-32, RH2 | RM | RV1 | RV2 }, { 3.8352e-32, RH2 | RM | RV1 | RP }, { 3.8352e-32, RH2 | RV1 | RV2 | RP }, { 9.64816e-31, RL | RM | RV1 | RV2 }, { 3.8916e-29, RL | RM | RV1 | RP }, { 3.8352e-29, RL | RM | RV2 | RP }, { 6.02352e-31, RL | RV1 | RV2 | RP }, { 3.8352e-32, RM | RV1 | RV2 | RP }, { 8.43744e-25, RH1 | RH2 | RL }, { 8.43744e-28, RH1 | RH2 | RV1 }, { 8.56152e-25, RH1 | RL | RV1 }, { 8.43744e-25, RH1 | RL | RV2 }, { 8.43744e-28, RH1 | RV1 | RV2 }, { 8.43744e-25, RH2 | RL | RM }, { 8.44587744e-25, RH2 | RL | RV1 }, { 8.43744e-25, RH2 | RL | RV2 }, { 8.43744e-28, RH2 | RM | RV1 }, { 8.43744e-28, RH2 | RV1 | RV2 }, { 8.56152e-25, RL | RM | RV1 }, { 8.43744e-25, RL | RM | RV2 }, { 1.3251744e-26, RL | RV1 | RV2 }, { 8.43744e-28, RM | RV1 | RV2 }
            };
            constexpr CircuitTerm b4[] = {
                { 8.16e-34, RH1 | RL | RM | RV1 | RP }, { 8.16e-34, RH2 | RL | RM | RV1 | RP }, { 1.7952e-29, RH1 | RL | RM | RV1 }, { 3.8352e-29, RH1 | RL | RV1 | RP }, { 1.7952e-29, RH2 | RL | RM | RV1 }, { 3.8352e-29, RL | RM | RV1 | RP }, { 8.43744e-25, RH1 | RL | RV1 }, { 8.43744e-25, RL | RM | RV1 }
            };
            constexpr CircuitTerm a5[] = {
                { 8.16e-45, RH1 | RH2 | RL | RM | RV1 | RV2 }, { 8.16e-45, RH1 | RH2 | RL | RM | RV1 | RP }, { 8.16e-45, RH1 | RL | RM | RV1 | RV2 | RP }, { 8.16e-45, RH2 | RL | RM | RV1 | RV2 | RP }, { 1.7952e-40, RH1 | RH2 | RL | RM | RV1 }, { 3.8352e-40, RH1 | RH2 | RL | RV1 | RV2 }, { 3.8352e-40, RH1 | RH2 | RL | RV1 | RP }, { 1.7952e-40, RH1 | RL | RM | RV1 | RV2 }, { 3.8352e-40, RH1 | RL | RV1 | RV2 | RP }, { 5.6304e-40, RH2 | RL | RM | RV1 | RV2 }, { 3.8352e-40, RH2 | RL | RM | RV1 | RP }, { 3.8352e-40, RH2 | RL | RV1 | RV2 | RP }, { 3.8352e-40, RL | RM | RV1 | RV2 | RP }, { 8.43744e-36, RH1 | RH2 | RL | RV1 }, { 8.43744e-36, RH1 | RL | RV1 | RV2 }, { 8.43744e-36, RH2 | RL | RM | RV1 }, { 8.43744e-36, RH2 | RL | RV1 | RV2 }, { 8.43744e-36, RL | RM | RV1 | RV2 }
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
            constexpr CircuitTerm a2[] = {
                { 1.3464e-09, RP }, { 4.664e-05, constantTerm }
            };
            constexpr CircuitTerm b2[] = {
                { 8.8e-10, RP }, { 4.664e-05, constantTerm }
            };
        }
    }

    const CircuitTermTable<4> c1ClnToneStack {
        { circuitTermRow (c1ClnToneStackTerms::a0), circuitTermRow (c1ClnToneStackTerms::a1), circuitTermRow (c1ClnToneStackTerms::a2), circuitTermRow (c1ClnToneStackTerms::a3), circuitTermRow (c1ClnToneStackTerms::a4) },
        { {}, circuitTermRow (c1ClnToneStackTerms::b1), circuitTermRow (c1ClnToneStackTerms::b2), circuitTermRow (c1ClnToneStackTerms::b3), circuitTermRow (c1ClnToneStackTerms::b4) }
    };

    const CircuitTermTable<4> c1PusToneStack {
        { circuitTermRow (c1PusToneStackTerms::a0), circuitTermRow (c1PusToneStackTerms::a1), circuitTermRow (c1PusToneStackTerms::a2), circuitTermRow (c1PusToneStackTerms::a3), circuitTermRow (c1PusToneStackTerms::a4) },
        { {}, circuitTermRow (c1PusToneStackTerms::b1), circuitTermRow (c1PusToneStackTerms::b2), circuitTermRow (c1PusToneStackTerms::b3), circuitTermRow (c1PusToneStackTerms::b4) }
    };

    const CircuitTermTable<3> c1ClnPresenceMaster {
        { circuitTermRow (c1ClnPresenceMasterTerms::a0), circuitTermRow (c1ClnPresenceMasterTerms::a1), circuitTermRow (c1ClnPresenceMasterTerms::a2), circuitTermRow (c1ClnPresenceMasterTerms::a3) },
        { {}, circuitTermRow (c1ClnPresenceMasterTerms::b1), circuitTermRow (c1ClnPresenceMasterTerms::b2), {} }
    };

    const CircuitTermTable<4> c1PusPresenceMaster {
        { circuitTermRow (c1PusPresenceMasterTerms::a0), circuitTermRow (c1PusPresenceMasterTerms::a1), circuitTermRow (c1PusPresenceMasterTerms::a2), circuitTermRow (c1PusPresenceMasterTerms::a3), circuitTermRow (c1PusPresenceMasterTerms::a4) },
        { {}, circuitTermRow (c1PusPresenceMasterTerms::b1), circuitTermRow (c1PusPresenceMasterTerms::b2), circuitTermRow (c1PusPresenceMasterTerms::b3), {} }
    };

    const CircuitTermTable<3> rawGain {
        { circuitTermRow (rawGainTerms::a0), circuitTermRow (rawGainTerms::a1), circuitTermRow (rawGainTerms::a2), circuitTermRow (rawGainTerms::a3) },
        { {}, circuitTermRow (rawGainTerms::b1), circuitTermRow (rawGainTerms::b2), circuitTermRow (rawGainTerms::b3) }
    };

    const CircuitTermTable<3> vinModGain {
        { circuitTermRow (vinModGainTerms::a0), circuitTermRow (vinModGainTerms::a1), circuitTermRow (vinModGainTerms::a2), circuitTermRow (vinModGainTerms::a3) },
        { {}, circuitTermRow (vinModGainTerms::b1), circuitTermRow (vinModGainTerms::b2), circuitTermRow (vinModGainTerms::b3) }
    };

    const CircuitTermTable<4> c2RawToneStack {
        { circuitTermRow (c2RawToneStackTerms::a0), circuitTermRow (c2RawToneStackTerms::a1), circuitTermRow (c2RawToneStackTerms::a2), circuitTermRow (c2RawToneStackTerms::a3), circuitTermRow (c2RawToneStackTerms::a4) },
        { {}, circuitTermRow (c2RawToneStackTerms::b1), circuitTermRow (c2RawToneStackTerms::b2), circuitTermRow (c2RawToneStackTerms::b3), circuitTermRow (c2RawToneStackTerms::b4) }
    };

    const CircuitTermTable<4> c2VinModToneStack {
        { circuitTermRow (c2VinModToneStackTerms::a0), circuitTermRow (c2VinModToneStackTerms::a1), circuitTermRow (c2VinModToneStackTerms::a2), circuitTermRow (c2VinModToneStackTerms::a3), circuitTermRow (c2VinModToneStackTerms::a4) },
        { {}, circuitTermRow (c2VinModToneStackTerms::b1), circuitTermRow (c2VinModToneStackTerms::b2), circuitTermRow (c2VinModToneStackTerms::b3), circuitTermRow (c2VinModToneStackTerms::b4) }
    };

    const CircuitTermTable<5> c3RawVinToneStack {
        { circuitTermRow (c3RawVinToneStackTerms::a0), circuitTermRow (c3RawVinToneStackTerms::a1), circuitTermRow (c3RawVinToneStackTerms::a2), circuitTermRow (c3RawVinToneStackTerms::a3), circuitTermRow (c3RawVinToneStackTerms::a4), circuitTermRow (c3RawVinToneStackTerms::a5) },
        { {}, circuitTermRow (c3RawVinToneStackTerms::b1), circuitTermRow (c3RawVinToneStackTerms::b2), circuitTermRow (c3RawVinToneStackTerms::b3), circuitTermRow (c3RawVinToneStackTerms::b4), {} }
    };

    const CircuitTermTable<5> c3ModToneStack {
        { circuitTermRow (c3ModToneStackTerms::a0), circuitTermRow (c3ModToneStackTerms::a1), circuitTermRow (c3ModToneStackTerms::a2), circuitTermRow (c3ModToneStackTerms::a3), circuitTermRow (c3ModToneStackTerms::a4), circuitTermRow (c3ModToneStackTerms::a5) },
        { {}, circuitTermRow (c3ModToneStackTerms::b1), circuitTermRow (c3ModToneStackTerms::b2), circuitTermRow (c3ModToneStackTerms::b3), circuitTermRow (c3ModToneStackTerms::b4), {} }
    };

    const CircuitTermTable<2> feedbackPresence {
        { circuitTermRow (feedbackPresenceTerms::a0), circuitTermRow (feedbackPresenceTerms::a1), circuitTermRow (feedbackPresenceTerms::a2) },
        { {}, circuitTermRow (feedbackPresenceTerms::b1), circuitTermRow (feedbackPresenceTerms::b2) }
    };

    const CircuitTermTable<2> modPresence {
        { circuitTermRow (modPresenceTerms::a0), circuitTermRow (modPresenceTerms::a1), circuitTermRow (modPresenceTerms::a2) },
        { {}, circuitTermRow (modPresenceTerms::b1), circuitTermRow (modPresenceTerms::b2) }
    };
}
