#pragma once

// The nine Lattora channel cores: three shapes (LattoraChannelCore.h) filled
// in with each amp's networks and constants.
//
//   Lattora I (AZ):    Clean     tone stack x12.5, full double precision
//                      Lead      input high-pass 1250 Hz, tanh stage 10 kHz
//                      LeadBoost input high-pass 950 Hz, tanh stage 15 kHz,
//                                its own tone stack
//   Lattora II (CRV):  Clean     tone stack x12.5; brought back into play it
//                                glides from its previous gains (no initialise)
//                      Lead      CRVGain x1.625, CRVAfg1, tanh 5.5 kHz, CRVAfg2
//                                x3.125, tanh 22 kHz, triode u = (0.20135 x -
//                                0.125 fb) 12.5, x2.25
//                      LeadBoost the same with its own tone stack
//   Lattora III (KRK): Clean     tone stack x7.5
//                      Lead      KRKGain x0.5, KRKAfg1, tanh 10 kHz, KRKAfg2,
//                                tanh 22 kHz, triode u = (0.25 x - 0.25 fb)
//                                3.125, x5
//                      LeadBoost the same with its own tone stack and the
//                                triode feedback low-passed at 1 kHz

#include "Dsp/Amps/Lattora/LattoraChannelCore.h"
#include "Dsp/Amps/Lattora/LattoraStages.h"

namespace LattoraCoreConfigs
{
    // { blockName, drive, roundToFloat, reinitialiseKeepsRamps }
    inline constexpr LattoraCleanRow azClean { "AZAmpCleanV2", 12.5, false, false };
    inline constexpr LattoraCleanRow crvClean { "FxModuleBase", 12.5, true, true };
    inline constexpr LattoraCleanRow krkClean { "FxModuleBase", 7.5, true, false };

    struct AZLead
    {
        static constexpr double inputHighpassHz = 1250.0;
        static constexpr double tanhHz = 10000.0;
    };
    struct AZLeadBoost
    {
        static constexpr double inputHighpassHz = 950.0;
        static constexpr double tanhHz = 15000.0;
    };

    struct CRVLeadShape
    {
        static constexpr double firstDrive = 1.625, firstTanhHz = 5500.0;
        static constexpr double secondDrive = 3.125, secondTanhHz = 22000.0;
        static constexpr double triodeInputWeight = 0.20135, triodeFeedbackWeight = 0.125, triodeDrive = 12.5;
        static constexpr double feedbackHz = 62.5, outputGain = 2.25;
    };
    struct CRVLead : CRVLeadShape
    {
        static constexpr const char* blockName = "CRVAmpLeadV2";
    };
    struct CRVLeadBoost : CRVLeadShape
    {
        static constexpr const char* blockName = "CRVAmpLeadBoostV2";
    };

    struct KRKLead
    {
        static constexpr const char* blockName = "FxModuleBase";
        static constexpr double firstDrive = 0.5, firstTanhHz = 10000.0;
        static constexpr double secondDrive = 1.0, secondTanhHz = 22000.0; // no gain between filter and curve
        static constexpr double triodeInputWeight = 0.25, triodeFeedbackWeight = 0.25, triodeDrive = 3.125;
        static constexpr double feedbackHz = 62.5, outputGain = 5.0;
    };
    struct KRKLeadBoost : KRKLead
    {
        static constexpr double feedbackHz = 1000.0;
    };
}

class AZAmpCleanV2 final : public LattoraCleanCore<AZCleanLeadTS, LattoraCoreConfigs::azClean>
{ };
class AZAmpLeadV2 final : public LattoraAZLeadCore<AZCleanLeadTS, LattoraCoreConfigs::AZLead>
{ };
class AZAmpLeadBoostV2 final : public LattoraAZLeadCore<AZLeadBoostTS, LattoraCoreConfigs::AZLeadBoost>
{ };

class CRVAmpCleanV2 final : public LattoraCleanCore<CRVCleanLeadTS, LattoraCoreConfigs::crvClean>
{ };
class CRVAmpLeadV2 final
    : public LattoraTwinLeadCore<CRVGain, CRVAfg1, CRVAfg2, CRVCleanLeadTS, LattoraCoreConfigs::CRVLead>
{ };
class CRVAmpLeadBoostV2 final
    : public LattoraTwinLeadCore<CRVGain, CRVAfg1, CRVAfg2, CRVLeadBoostTS, LattoraCoreConfigs::CRVLeadBoost>
{ };

class KRKAmpCleanV2 final : public LattoraCleanCore<KRKCleanTS, LattoraCoreConfigs::krkClean>
{ };
class KRKAmpLeadV2 final
    : public LattoraTwinLeadCore<KRKGain, KRKAfg1, KRKAfg2, KRKLeadTS, LattoraCoreConfigs::KRKLead>
{ };
class KRKAmpLeadBoostV2 final
    : public LattoraTwinLeadCore<KRKGain, KRKAfg1, KRKAfg2, KRKLeadBoostTS, LattoraCoreConfigs::KRKLeadBoost>
{ };

// Every core of the family, for the build-once declarations of ChainFrame.h:
// compiled in Modules/ModuleAmpLattoraModels.cpp.
#define FDEK_LATTORA_CORES(X) \
    X (AZAmpCleanV2)          \
    X (AZAmpLeadV2)           \
    X (AZAmpLeadBoostV2)      \
    X (CRVAmpCleanV2)         \
    X (CRVAmpLeadV2)          \
    X (CRVAmpLeadBoostV2)     \
    X (KRKAmpCleanV2)         \
    X (KRKAmpLeadV2)          \
    X (KRKAmpLeadBoostV2)
FDEK_LATTORA_CORES (FDEK_CHANNEL_CORE_EXTERN)
