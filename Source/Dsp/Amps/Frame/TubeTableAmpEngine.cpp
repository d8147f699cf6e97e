#include "Dsp/Amps/Frame/TubeTableAmpEngine.h"

#include <algorithm>
#include <thread>

TubeTableAmpEngine::TubeTableAmpEngine (const Description& engineDescription)
    : ChannelAmpEngine (engineDescription.dspName, engineDescription.layout),
      description (engineDescription)
{
}

TubeTableAmpEngine::~TubeTableAmpEngine()
{
    stopTimer();
}

void TubeTableAmpEngine::attachChannels (TubeTableChannelCore* const* channels)
{
    ChannelCore* cores[maxChannels] {};
    for (int c = 0; c < description.layout.numChannels; ++c)
    {
        channels[c]->readKnobsFrom (values);
        cores[c] = channels[c];
    }
    attachCores (cores);
    // The defaults to every channel's stages, as a stored value reaches them.
    for (int c = 0; c < description.layout.numChannels; ++c)
        channels[c]->setEveryKnob();

    tablesLoaded = tables.load (description.files, description.numFiles);
    if (tablesLoaded)
        for (int c = 0; c < description.layout.numChannels; ++c)
            channels[c]->lendTables (tables);
}

//==============================================================================
void TubeTableAmpEngine::processStereo (float* left, float* right, int numSamples)
{
    if (! tablesLoaded)
    {
        std::fill (left, left + std::max (0, numSamples), 0.0f);
        std::fill (right, right + std::max (0, numSamples), 0.0f);
        return;
    }
    processed.store (true, std::memory_order_relaxed);
    if (isWarmUpPending() && ! isSilentReached()
        && getFadeState() != BypassFadeState::silent)
        return; // cold chains, see processMono
    ChannelAmpEngine::processStereo (left, right, numSamples);
}

void TubeTableAmpEngine::processMono (float* samples, int numSamples)
{
    if (! tablesLoaded)
    {
        std::fill (samples, samples + std::max (0, numSamples), 0.0f);
        return;
    }
    processed.store (true, std::memory_order_relaxed);
    // Cleared chains sit off their operating points: run from there, the first
    // blocks would thump (the tubes' and coupling networks' settling, a large
    // step through the power amp). Until the timer has warmed the sounding
    // channel again a block leaves its input as it is and performs no request,
    // so a switch-on that comes before the warm-up fades in once it is done.
    // A rebuild holding the engine silent keeps its silence.
    if (isWarmUpPending() && ! isSilentReached()
        && getFadeState() != BypassFadeState::silent)
        return;
    ChannelAmpEngine::processMono (samples, numSamples);
}

void TubeTableAmpEngine::prepare()
{
    if (! tablesLoaded)
        return;
    while (timerWorkBusy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();
    for (auto& p : preparation)
        p.store (idle, std::memory_order_relaxed);
    ChannelAmpEngine::prepare(); // every channel restarted and warmed up
    warmUpsServed.store (warmUpsAsked.load (std::memory_order_acquire), std::memory_order_release);
    timerWorkBusy.store (false, std::memory_order_release);
}

void TubeTableAmpEngine::update()
{
    // The rebuild behind silence redesigns and warms up the target channel.
    if (tablesLoaded)
        parameterChanged (description.layout.oversamplingParameter);
}

void TubeTableAmpEngine::clearState()
{
    // Only the channels the audio thread runs are cleared here. Another one
    // is restarted and warmed up before it is heard: one made ready earlier
    // must be made ready again (cleared, it would come in cold), and one the
    // timer may be preparing right now is left to it.
    const int sounding = getChannelSounding(), target = getChannelTarget();
    for (int c = 0; c < description.layout.numChannels; ++c)
    {
        if (c == sounding || c == target)
        {
            if (auto* core = getCore (c))
                core->clearState();
            continue;
        }
        int wasReady = ready;
        preparation[c].compare_exchange_strong (wasReady, idle, std::memory_order_acq_rel);
    }
    // Once audio has run (a fade to bypass ends here), the timer warms the
    // sounding channel up again; until then no block runs the chains.
    if (processed.load (std::memory_order_relaxed))
        warmUpsAsked.fetch_add (1, std::memory_order_acq_rel);
}

void TubeTableAmpEngine::rebuild()
{
    // A channel made ready for the old factor would come in with it.
    for (auto& p : preparation)
        p.store (idle, std::memory_order_relaxed);
    ChannelAmpEngine::rebuild();
}

//==============================================================================
bool TubeTableAmpEngine::bringIntoPlay (int channel)
{
    auto* incoming = getChannel (channel);
    if (incoming == nullptr)
        return true;

    auto& state = preparation[channel];
    const int now = state.load (std::memory_order_acquire);
    if (now == ready)
    {
        state.store (idle, std::memory_order_relaxed);
        // Knob moves made since the timer prepared it.
        incoming->takeEveryKnob();
        return true;
    }
    if (now == idle)
        state.store (wanted, std::memory_order_release); // the timer restarts it from the store
    return false;
}

void TubeTableAmpEngine::requestKnob (int parameter)
{
    // The other channels take the store when they are next restarted or
    // brought into play.
    if (auto* target = getChannel (getChannelTarget()))
        target->takeKnob (parameter);
}

void TubeTableAmpEngine::handStoredKnobs (ChannelCore&) const noexcept
{
    // Nothing to hand: a channel's restart reads the store itself.
}

void TubeTableAmpEngine::retakeKnobs (int channel)
{
    if (auto* core = getChannel (channel))
        core->takeEveryKnob();
}

void TubeTableAmpEngine::timerCallback()
{
    ChannelAmpEngine::timerCallback();
    if (! tablesLoaded || timerWorkBusy.exchange (true, std::memory_order_acquire))
        return;

    for (int c = 0; c < description.layout.numChannels; ++c)
        if (preparation[c].load (std::memory_order_acquire) == wanted)
        {
            getChannel (c)->reinitialise();
            preparation[c].store (ready, std::memory_order_release);
        }

    const uint32_t asked = warmUpsAsked.load (std::memory_order_acquire);
    if (asked != warmUpsServed.load (std::memory_order_relaxed))
    {
        auto* sounding = getChannel (getChannelSounding());
        if (sounding == nullptr || sounding->tryWarmUp())
            warmUpsServed.store (asked, std::memory_order_release);
    }
    timerWorkBusy.store (false, std::memory_order_release);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TubeTableAmpEngine::createModuleStateXml()
{
    if (description.writeOrder == nullptr)
        return ChannelAmpEngine::createModuleStateXml();

    auto state = std::make_unique<juce::XmlElement> ("MODULESTATE");
    for (int position = 0; position < getNumParameters(); ++position)
    {
        const int index = description.writeOrder[position];
        const auto* spec = getParameterSpec (index);
        if (spec == nullptr)
            continue;
        auto* v = state->createNewChildElement ("Value");
        v->setAttribute ("property", juce::String::fromUTF8 (spec->name));
        v->setAttribute ("type", spec->kind == ParameterKind::toggle ? "boolean" : "number");
        v->addTextElement (formatParameterValue (*spec, getParameter (index)));
    }
    appendTextsXml (*state);
    return state;
}
