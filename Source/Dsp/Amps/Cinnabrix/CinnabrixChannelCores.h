#pragma once

// The six Cinnabrix channel cores: four shapes (CinnabrixChannelCore.h)
// filled in with each amp's constants.
//
//   Cinnabrix A (MV):    Clean  high-pass 50 Hz, MVCleanGainTS, x0.25, tanh
//                               15 kHz, high-pass 20 Hz, x4, MVMasterPresence,
//                               triode u = (x - 0.3 fb) 5, fb low-pass 380 Hz,
//                               x1.25
//                        Lead   MVLeadGain, triode u = (1.585 x - fb) 20 on
//                               FCLUT2, fb low-pass 60 Hz, x5, high-pass
//                               250 Hz, tanh 10 kHz, MVLeadTS, x4,
//                               MVMasterPresence, triode u = x - 0.5 fb, fb
//                               low-pass 600 Hz, x2
//   Cinnabrix B (BKVG):  Clean  x0.0003, tanh 22.05 kHz, triode u = 0.175
//                               P (6 (x - 0.2 fb)) with the presence network P
//                               inside, x-1.6
//                        Lead   x0.05, tanh 10 kHz, triode u = x - 0.2 fb, then
//                               the presence network, x-0.1
//                        (both: BKVGGain, BKVGTS ahead, couplings and triode
//                        feedback at 20 Hz, the linear master last)
//   Cinnabrix C (JC):    Clean  JCInput, JCGain, JCTSPresenceMaster, x0.038,
//                               tanh 22 kHz, triode u = (x - 0.7 fb) 5, fb
//                               low-pass 500 Hz, x0.75
//                        Lead   two high-passes 130 Hz, JCInput, JCGain, x0.25,
//                               tanh 10 kHz, JCTSPresenceMaster, x0.014, tanh
//                               7.56 kHz, triode u = (x - 0.5 fb) 5, fb
//                               low-pass 50 Hz, x1.2
//
// Every core keeps the block name "FxModuleBase".

#include "Dsp/Amps/Cinnabrix/CinnabrixChannelCore.h"

namespace CinnabrixCoreConfigs
{
    struct MVClean
    {
        static constexpr double inputHighpassHz = 50.0;
        static constexpr double tanhDrive = 0.25, tanhHz = 15000.0, couplingHz = 20.0;
        static constexpr double presenceDrive = 4.0;
        static constexpr double triodeFeedbackWeight = 0.3, triodeDrive = 5.0, feedbackHz = 380.0, outputHz = 20.0;
        static constexpr double outputGain = 1.25;
    };

    struct MVLead
    {
        static constexpr double firstInputWeight = 1.585, firstFeedbackWeight = 1.0, firstDrive = 20.0;
        static constexpr double firstFeedbackHz = 60.0, firstOutputGain = 5.0, couplingHz = 250.0;
        static constexpr double tanhHz = 10000.0;
        static constexpr double presenceDrive = 4.0;
        static constexpr double lastFeedbackWeight = 0.5, lastDrive = 1.0, lastFeedbackHz = 600.0, outputHz = 20.0;
        static constexpr double outputGain = 2.0;
    };

    struct BKVGClean
    {
        static constexpr double tanhDrive = 0.0003, tanhHz = 22050.0;
        static constexpr bool presenceInsideTriode = true;
        static constexpr double triodeDrive = 6.0, curveDrive = 0.175;
        static constexpr double outputGain = -1.6;
    };

    struct BKVGLead
    {
        static constexpr double tanhDrive = 0.05, tanhHz = 10000.0;
        static constexpr bool presenceInsideTriode = false;
        static constexpr double triodeDrive = 1.0, curveDrive = 1.0;
        static constexpr double outputGain = -0.1;
    };

    struct JCClean
    {
        static constexpr bool lead = false;
        static constexpr double inputHighpassHz = 130.0, firstDrive = 1.0, firstTanhHz = 10000.0; // unused
        static constexpr double drive = 0.038, tanhHz = 22000.0;
        static constexpr double triodeFeedbackWeight = 0.7, feedbackHz = 500.0, outputGain = 0.75;
    };

    struct JCLead
    {
        static constexpr bool lead = true;
        static constexpr double inputHighpassHz = 130.0, firstDrive = 0.25, firstTanhHz = 10000.0;
        static constexpr double drive = 0.014, tanhHz = 7560.0;
        static constexpr double triodeFeedbackWeight = 0.5, feedbackHz = 50.0, outputGain = 1.2;
    };
}

class MVAmpCleanV2 final : public CinnabrixMVCleanCore<CinnabrixCoreConfigs::MVClean>
{ };
class MVAmpLeadV2 final : public CinnabrixMVLeadCore<CinnabrixCoreConfigs::MVLead>
{ };

class BKVGAmpCleanV2 final : public CinnabrixBKVGCore<CinnabrixCoreConfigs::BKVGClean>
{ };
class BKVGAmpLeadV2 final : public CinnabrixBKVGCore<CinnabrixCoreConfigs::BKVGLead>
{ };

class JCAmpCleanV2 final : public CinnabrixJCCore<CinnabrixCoreConfigs::JCClean>
{ };
class JCAmpLeadV2 final : public CinnabrixJCCore<CinnabrixCoreConfigs::JCLead>
{ };

// Every core of the family, for the build-once declarations of ChainFrame.h:
// compiled in Modules/ModuleAmpCinnabrixModels.cpp.
#define FDEK_CINNABRIX_CORES(X) \
    X (MVAmpCleanV2)            \
    X (MVAmpLeadV2)             \
    X (BKVGAmpCleanV2)          \
    X (BKVGAmpLeadV2)           \
    X (JCAmpCleanV2)            \
    X (JCAmpLeadV2)
FDEK_CINNABRIX_CORES (FDEK_CHANNEL_CORE_EXTERN)
