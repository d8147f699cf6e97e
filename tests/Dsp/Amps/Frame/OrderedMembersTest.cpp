// The tube-table engines build their channels in channel order: the holder
// constructs its members first to last and destroys them last to first, and
// every engine's channels come up, and are attached, in that order.

#include "Dsp/Amps/Brandole/BrandoleEngines.h"
#include "Dsp/Amps/Diodrum/DiodrumEngines.h"
#include "Dsp/Amps/Glaivor/GlaivorEngines.h"
#include "Dsp/Amps/Frame/OrderedMembers.h"
#include "Dsp/Amps/Tressa/TressaEngines.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace FDEK_FILE_NAMESPACE
{
    std::string events;

    template <char name>
    struct Recorder
    {
        Recorder() { events += std::string ("+") + name; }
        ~Recorder() { events += std::string ("-") + name; }
        char id = name;
    };

    // Channels are constructed in declaration order, so an engine whose
    // channels lie at rising addresses built them in channel order; the
    // engine's channel list holds them in that order too.
    template <class Engine, std::size_t... channel>
    void expectChannelOrder (std::index_sequence<channel...>)
    {
        auto engine = std::make_unique<Engine>();
        const void* addresses[] = { &engine->template channelOf<(int) channel>()... };
        const TubeTableChannelCore* attached[] = { &engine->template channelOf<(int) channel>()... };
        for (size_t i = 0; i < sizeof...(channel); ++i)
        {
            EXPECT_EQ (engine->getChannel ((int) i), attached[i]) << "channel " << i;
            if (i > 0)
                EXPECT_LT (addresses[i - 1], addresses[i]) << "channel " << i;
        }
    }

    TEST (OrderedMembers, ConstructsFirstToLastAndDestroysLastToFirst)
    {
        events.clear();
        {
            OrderedMembers<Recorder<'a'>, Recorder<'b'>, Recorder<'c'>> members;
            EXPECT_EQ (events, "+a+b+c");
            EXPECT_EQ (members.get<0>().id, 'a');
            EXPECT_EQ (members.get<2>().id, 'c');
            std::string visited;
            members.forEach ([&visited] (auto& m) { visited += m.id; });
            EXPECT_EQ (visited, "abc");
            EXPECT_EQ ((OrderedMembers<Recorder<'a'>, Recorder<'b'>, Recorder<'c'>>::size), 3u);
        }
        EXPECT_EQ (events, "+a+b+c-c-b-a");
    }

    TEST (OrderedMembers, TubeTableEnginesBuildTheirChannelsInChannelOrder)
    {
        expectChannelOrder<JTM45> (std::make_index_sequence<2>());
        expectChannelOrder<ORAD140> (std::make_index_sequence<2>());
        expectChannelOrder<ORTV> (std::make_index_sequence<2>());
        expectChannelOrder<ORRV> (std::make_index_sequence<2>());
        expectChannelOrder<Mark2Amp> (std::make_index_sequence<3>());
        expectChannelOrder<MBDRC2> (std::make_index_sequence<3>());
    }
}
