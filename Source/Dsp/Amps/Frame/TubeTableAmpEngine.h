#pragma once

// TubeTableAmpEngine: the tube-table amps (their channels a preamp and a
// power-amp chain reading device tables, TubeTableChannel.h) on the channel
// amps' engine (ChannelAmpEngine: knobs, channel crossfade, the on/off fade,
// the oversampling rebuild behind silence, long blocks in pieces).
//
// An amp is a description, not code: its parameter table (the knobs'
// targets numbering the knobs the channel routes), its channels (chain
// classes, knob routes and table loans: TubeTableChannelDescription), its
// table files in load order, and the order its state is written in.
//
// What the tables add:
//   loading      in the constructor, all or nothing (DeviceTableSet: every
//                table shared with the engines that read the same files,
//                freed with the last of them); the tables are lent only
//                when every file loaded. Without them every block is
//                silence, on or off, and nothing runs a chain: prepare and
//                update do nothing, no timer starts.
//   warm-up      a channel is warmed up (0.35 s of silence through both
//                chains) before it is heard, never on the audio thread: by
//                prepare, by the rebuild (the timer, behind silence), and by
//                the timer for a channel change. A channel request (from a
//                panel, a host, MIDI, a macro or a scene, on any thread)
//                waits at the block start while the timer restarts and warms
//                the incoming channel; the sounding one plays on, and the
//                crossfade starts at the first block boundary after it is
//                ready. After a fade to bypass has cleared the chains, the
//                timer (running from prepare on, polling) warms the sounding
//                channel up again; a block meeting that warm-up passes its
//                input as it is.
//   update       asks for the rebuild behind silence: every knob group is
//                designed afresh for the target channel, which is warmed up.

#include "Dsp/Amps/Frame/ChannelAmpEngine.h"
#include "Dsp/Amps/Frame/OrderedMembers.h"
#include "Dsp/Amps/Frame/TubeTableChannel.h"
#include "Dsp/Blocks/DeviceTableSet.h"

#include <atomic>

class TubeTableAmpEngine : public ChannelAmpEngine
{
public:
    // The engine's own identity: its parameters, channels, tables and state order.
    struct Description
    {
        const char* dspName;
        Layout layout;
        const DeviceTableFile* files;
        int numFiles;
        const int* writeOrder; // parameter indices in the order the state lists them
    };

    ~TubeTableAmpEngine() override;

    bool areTablesLoaded() const noexcept override { return tablesLoaded; }
    int getNumTablesLoaded() const noexcept { return tables.getNumLoaded(); }

    // FxModuleBase / FxBase / DspBase
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;
    void prepare() override;
    void update() override;
    void clearState() override;

    // juce::Timer: the frame's rebuild, then channel preparations and warm-ups.
    void timerCallback() override;

    std::unique_ptr<juce::XmlElement> createModuleStateXml() override;

    TubeTableChannelCore* getChannel (int channel) const noexcept
    {
        return static_cast<TubeTableChannelCore*> (getCore (channel));
    }

protected:
    explicit TubeTableAmpEngine (const Description& engineDescription);

    // The derived constructor, once its channels exist: attaches them, reads
    // the tables and, when all loaded, lends them channel by channel.
    void attachChannels (TubeTableChannelCore* const* channels);

private:
    bool bringIntoPlay (int channel) override;
    void rebuild() override;

    enum Preparation
    {
        idle,
        wanted, // the audio thread asks the timer for the channel
        ready   // restarted and warmed up by the timer
    };

    const Description description;
    DeviceTableSet tables;
    bool tablesLoaded = false;
    std::atomic<bool> processed { false };
    // Warm-ups asked for (one per clear) and the count the timer has served:
    // a clear that comes while a warm-up runs asks for another.
    std::atomic<uint32_t> warmUpsAsked { 0 }, warmUpsServed { 0 };
    bool isWarmUpPending() const noexcept
    {
        return warmUpsAsked.load (std::memory_order_acquire) != warmUpsServed.load (std::memory_order_acquire);
    }
    std::atomic<int> preparation[maxChannels] {};
    // Keeps the timer's preparations and a prepare on another thread apart.
    std::atomic<bool> timerWorkBusy { false };
};

// An engine that owns its channels, constructed in channel order.
template <class... Channels>
class TubeTableAmpEngineWith : public TubeTableAmpEngine
{
public:
    ~TubeTableAmpEngineWith() override { stopTimer(); }

    template <int channel>
    auto& channelOf() noexcept
    {
        return channels.template get<(std::size_t) channel>();
    }

protected:
    explicit TubeTableAmpEngineWith (const Description& engineDescription)
        : TubeTableAmpEngine (engineDescription)
    {
        TubeTableChannelCore* all[sizeof...(Channels)] = {};
        int next = 0;
        channels.forEach ([&all, &next] (TubeTableChannelCore& channel) { all[next++] = &channel; });
        attachChannels (all);
    }

private:
    OrderedMembers<Channels...> channels;
};

// A model's engine class: its description and its channels, nothing more of
// its own: every tube-table amp is one of these.
template <const TubeTableAmpEngine::Description& description, class... Channels>
class TubeTableAmp : public TubeTableAmpEngineWith<Channels...>
{
public:
    TubeTableAmp() : TubeTableAmpEngineWith<Channels...> (description) { }
};
