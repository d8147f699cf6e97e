#include "Processor/Plugin/PluginProcessor.h"

#include "Platform/PlatformDisplay.h"

#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Blocks/RateBands.h"
#include "Platform/PlatformPaths.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

//==============================================================================
// The 30 host parameters, in index order.

namespace
{
    // Set while setParameterValue tells the host through a parameter object on
    // this thread, so that the object's echo is not applied a second time.
    thread_local bool settingParameterValue = false;

    enum class HostKind
    {
        toggle,
        choice,
        real,
        integer
    };

    // A whole-number parameter that hosts see as stepped. JUCE's integer
    // parameter keeps whole numbers inside but tells a host it is continuous,
    // so the host would keep (and show) an off-grid value such as 0.25 until
    // a save and reload turned it into the whole number actually applied.
    class SteppedIntParameter final : public juce::AudioParameterInt
    {
    public:
        using juce::AudioParameterInt::AudioParameterInt;
        bool isDiscrete() const override { return true; }
    };
}

namespace
{
    int roundEven (float value) noexcept { return ModuleXml::roundHalfEven ((double) value); }
}

// One row per host parameter, for both directions: what its object is (kind,
// range, default) and what it drives. `apply` takes a normalised value on the
// parameter's step (from the editor, the MIDI mapping, a patch or a host);
// `applied` gives what is applied now, in the parameter's own units, which a
// host's value is compared against so that an echo changes nothing.
struct FerrocantoOneV2PluginAudioProcessor::HostParameterInfo
{
    using Processor = FerrocantoOneV2PluginAudioProcessor;

    const char* id;
    const char* name;
    HostKind kind;
    float minimum, maximum, interval; // real and integer kinds
    float defaultValue;               // in the parameter's own units
    void (*apply) (Processor&, int index, float value);
    float (*applied) (const Processor&, int index);

    // A value in the parameter's own units -> normalised, on its step.
    float normalise (float v) const noexcept
    {
        switch (kind)
        {
            case HostKind::toggle: return v >= 0.5f ? 1.0f : 0.0f;
            case HostKind::choice:
            case HostKind::integer: return clamp01 ((float) roundEven (v) / maximum);
            case HostKind::real: break;
        }
        return clamp01 ((v - minimum) / (maximum - minimum));
    }

    // Whether a value in own units differs from the applied one (both own units).
    bool changes (float v, float current) const noexcept
    {
        switch (kind)
        {
            case HostKind::toggle: return (v >= 0.5f) != (current >= 0.5f);
            case HostKind::choice:
            case HostKind::integer: return roundEven (v) != roundEven (current);
            case HostKind::real: break;
        }
        return v != current;
    }
};

const FerrocantoOneV2PluginAudioProcessor::HostParameterInfo& FerrocantoOneV2PluginAudioProcessor::info (int index)
{
    using P = FerrocantoOneV2PluginAudioProcessor;
    constexpr float macroStep = 1.0f / 127.0f;

    auto onOff = [] (P& p, int, float v) {
        p.onOffTarget.store (v > 0.5f);
        p.hostParameterCache.onOff.store (v > 0.5f);
    };
    auto onOffApplied = [] (const P& p, int) { return p.hostParameterCache.onOff.load() ? 1.0f : 0.0f; };

    auto inputChannel = [] (P& p, int, float v) {
        const int mode = roundEven (3.0f * v);
        p.inputChannelMode.store (mode);
        p.hostParameterCache.inputChannelMode.store (mode);
    };
    auto inputChannelApplied = [] (const P& p, int) { return (float) p.hostParameterCache.inputChannelMode.load(); };

    auto volume = [] (P& p, int index, float v) {
        const float gain = 2.0f * v;
        const bool input = index == inputVolumeIndex;
        (input ? p.inputGain : p.outputGain).store (gain);
        (input ? p.hostParameterCache.inputGain : p.hostParameterCache.outputGain).store (gain);
        (input ? p.inputGainSmoother : p.outputGainSmoother).setTargetGain (gain);
    };
    auto volumeApplied = [] (const P& p, int index) {
        const auto& cache = p.hostParameterCache;
        return 0.5f * (index == inputVolumeIndex ? cache.inputGain : cache.outputGain).load();
    };

    // The limiter itself is switched between blocks on the audio thread.
    auto limiter = [] (P& p, int, float v) {
        p.limiterOn.store (v > 0.5f);
        p.hostParameterCache.limiterOn.store (v > 0.5f);
        p.setLimiterLatency (v > 0.5f);
    };
    auto limiterApplied = [] (const P& p, int) { return p.hostParameterCache.limiterOn.load() ? 1.0f : 0.0f; };

    auto bpmSync = [] (P& p, int, float v) {
        p.bpmSyncOn.store (v > 0.5f);
        p.hostParameterCache.bpmSyncOn.store (v > 0.5f);
    };
    auto bpmSyncApplied = [] (const P& p, int) { return p.hostParameterCache.bpmSyncOn.load() ? 1.0f : 0.0f; };

    auto bpm = [] (P& p, int, float v) {
        p.manualTempo.store (460.0f * v + 20.0f);
        p.hostParameterCache.tempo.store (460.0f * v + 20.0f);
    };
    auto bpmApplied = [] (const P& p, int) { return p.hostParameterCache.tempo.load(); };

    auto switchType = [] (P& p, int, float v) {
        p.macroSwitchType.store (roundEven (2.0f * v));
        p.hostParameterCache.macroSwitchType.store (roundEven (2.0f * v));
    };
    auto switchTypeApplied = [] (const P& p, int) { return (float) p.hostParameterCache.macroSwitchType.load(); };

    auto liveSwitch = [] (P& p, int, float v) {
        if (p.liveSwitchLockoutCounter.load() < p.liveSwitchLockoutLength.load())
            return;
        const int scene = roundEven (7.0f * v);
        if (scene == p.liveSwitchScene.load())
            return;
        const int type = roundEven (2.0f * p.hostParameterValues[macroSwitchTypeIndex].load());
        if ((type == 0 || type == 2) && p.floorController != nullptr)
            p.floorController->applyLiveSwitch (scene);
        p.liveSwitchScene.store (scene);
        p.hostParameterCache.liveSwitchScene.store (scene);
        p.liveSwitchLockoutCounter.store (0);
    };
    auto liveSwitchApplied = [] (const P& p, int) { return (float) p.hostParameterCache.liveSwitchScene.load(); };

    // Macro toggles 1..8 drive macros 1..8; a toggle acts when it turns.
    auto macroToggle = [] (P& p, int index, float value) {
        const auto k = (size_t) (index - firstMacroToggleIndex);
        const bool on = p.hostParameterValues[(size_t) index].load() > 0.5f;
        if (p.appliedMacroToggles[k].load() == on)
            return;
        if (p.floorController != nullptr)
            p.floorController->applyMacro ((int) k + 1, value);
        p.appliedMacroToggles[k].store (on);
        p.hostParameterCache.macroToggles[k].store (on);
    };
    auto macroToggleApplied = [] (const P& p, int index) {
        return p.hostParameterCache.macroToggles[(size_t) (index - firstMacroToggleIndex)].load() ? 1.0f : 0.0f;
    };

    // Macro parameters 1..12 drive macros 9..20.
    auto macroParameter = [] (P& p, int index, float value) {
        const auto m = (size_t) (index - firstMacroParameterIndex);
        const float v = p.hostParameterValues[(size_t) index].load();
        if (p.appliedMacroValues[m].load() == v)
            return;
        if (p.floorController != nullptr)
            p.floorController->applyMacro ((int) m + 1 + numMacroToggles, value);
        p.appliedMacroValues[m].store (v);
        p.hostParameterCache.macroValues[m].store (v);
    };
    auto macroParameterApplied = [] (const P& p, int index) {
        return p.hostParameterCache.macroValues[(size_t) (index - firstMacroParameterIndex)].load();
    };

    // The numbered rows are written out once: macro toggle k is "FDek_0110kk"
    // ("MacroTogglek"), macro parameter k "FDek_0120kk" ("MacroParameterk").
    // Their texts live here, beside the table that points at them.
    struct NumberedTexts
    {
        char id[12];
        char name[20];
    };
    static std::array<NumberedTexts, numMacroToggles + numMacroParameters> numbered {};

    static const auto table = [&] {
        std::array<HostParameterInfo, numHostParameters> rows { {
            { "FDek_000000", "OnBypass", HostKind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, onOff, onOffApplied },
            { "FDek_000100", "InputChannel", HostKind::choice, 0.0f, 3.0f, 1.0f, 0.0f, inputChannel, inputChannelApplied },
            { "FDek_000110", "InputVolume", HostKind::real, 0.0f, 1.0f, 0.00001f, 0.5f, volume, volumeApplied },
            { "FDek_000300", "OutputVolume", HostKind::real, 0.0f, 1.0f, 0.00001f, 0.5f, volume, volumeApplied },
            { "FDek_000310", "LimiterOn", HostKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, limiter, limiterApplied },
            { "FDek_000500", "BPMSyncOn", HostKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, bpmSync, bpmSyncApplied },
            { "FDek_000510", "BPM", HostKind::real, 20.0f, 480.0f, 0.0f, 120.0f, bpm, bpmApplied },
            { "FDek_010000", "MacroSwitchType", HostKind::integer, 0.0f, 2.0f, 1.0f, 0.0f, switchType, switchTypeApplied },
            { "FDek_010100", "LiveSwitchController", HostKind::integer, 0.0f, 7.0f, 1.0f, 0.0f, liveSwitch, liveSwitchApplied },
        } };
        static_assert (firstMacroParameterIndex == firstMacroToggleIndex + numMacroToggles
                           && dummyParameterIndex == firstMacroParameterIndex + numMacroParameters,
                       "the numbered rows stand together, before the last");
        for (int k = 0; k < numMacroToggles + numMacroParameters; ++k)
        {
            const bool toggle = k < numMacroToggles;
            const int number = toggle ? k + 1 : k + 1 - numMacroToggles;
            auto& text = numbered[(size_t) k];
            std::snprintf (text.id, sizeof (text.id), "FDek_01%d0%02d", toggle ? 1 : 2, number);
            std::snprintf (text.name, sizeof (text.name), "%s%d", toggle ? "MacroToggle" : "MacroParameter", number);
            rows[(size_t) (firstMacroToggleIndex + k)] =
                toggle ? HostParameterInfo { text.id, text.name, HostKind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, macroToggle, macroToggleApplied }
                       : HostParameterInfo { text.id, text.name, HostKind::real, 0.0f, 1.0f, macroStep, 0.0f, macroParameter, macroParameterApplied };
        }
        rows[dummyParameterIndex] = { "FDek_999999", "DummyParameter", HostKind::real, 0.0f, 1.0f, 0.0f, 0.0f, nullptr, nullptr };
        return rows;
    }();
    return table[(size_t) index];
}

juce::String FerrocantoOneV2PluginAudioProcessor::getHostParameterId (int index)
{
    return juce::isPositiveAndBelow (index, numHostParameters) ? juce::String (info (index).id) : juce::String();
}

juce::String FerrocantoOneV2PluginAudioProcessor::getHostParameterName (int index)
{
    return juce::isPositiveAndBelow (index, numHostParameters) ? juce::String (info (index).name) : juce::String();
}

float FerrocantoOneV2PluginAudioProcessor::getHostParameterDefault (int index)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return 0.0f;
    if (index == bpmIndex)
        return 100.0f / 460.0f; // 120 BPM
    const auto& row = info (index);
    return (row.defaultValue - row.minimum) / (row.maximum - row.minimum);
}

float FerrocantoOneV2PluginAudioProcessor::clamp01 (float value) noexcept
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

//==============================================================================
// Construction and destruction.

FerrocantoOneV2PluginAudioProcessor::FerrocantoOneV2PluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The smoothers and the limiter (inactive, window 22, ramp 220) are members.
    count = numProcessorTexts;

    for (int i = 0; i < numHostParameters; ++i)
    {
        hostParameterValues[(size_t) i].store (getHostParameterDefault (i));
        reportedParameterValues[(size_t) i].store (-1.0f);
    }
    for (auto& t : hostParameterCache.macroToggles)
        t.store (false);
    for (auto& v : hostParameterCache.macroValues)
        v.store (0.0f);
    for (auto& t : appliedMacroToggles)
        t.store (false);
    for (auto& v : appliedMacroValues)
        v.store (0.0f);

    // The host parameters, in index order; the processor listens to 0..28.
    for (int i = 0; i < numHostParameters; ++i)
    {
        const auto& row = info (i);
        const juce::ParameterID id { row.id, 1 };
        std::unique_ptr<juce::RangedAudioParameter> parameter;
        switch (row.kind)
        {
            case HostKind::toggle:
                parameter = std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
                break;
            case HostKind::choice:
                parameter = std::make_unique<juce::AudioParameterChoice> (
                    id, row.name, juce::StringArray { "Input L", "Input R", "Sum L+R", "Stereo" }, (int) row.defaultValue);
                break;
            case HostKind::integer:
                parameter = std::make_unique<SteppedIntParameter> (id, row.name, (int) row.minimum, (int) row.maximum,
                                                                   (int) row.defaultValue);
                break;
            case HostKind::real:
                parameter = std::make_unique<juce::AudioParameterFloat> (
                    id, row.name, juce::NormalisableRange<float> (row.minimum, row.maximum, row.interval), row.defaultValue);
                break;
        }
        hostParameters[(size_t) i] = parameter.get();
        addParameter (parameter.release());
    }
    for (int i = 0; i < dummyParameterIndex; ++i)
        hostParameters[(size_t) i]->addListener (this);
    history.setNotificationCallback ([this] (float counter) { notifyHostOfHistoryStep (counter); });

    inputChannelMode.store (0);
    maxBlockSize = 0;

    resetToInitPatch();

    parametersChanged.store (false);
    lastInputChannelMode = -1;
    currentTempo = 10.0f; // differs from every valid tempo: the first block sends the real one

    floorController = std::make_unique<FloorController>();
    floorModel = std::make_unique<FloorModel>();
    floorModel->setFloorId (0);
    floorController->setModel (floorModel.get());

    tuner = std::make_unique<ModuleTunerModel>();

    blockSize = 512;

    startTimer (250);
    withMidiMapper (&MidiMapper::resetMidiMappings);

    isPrepared = false;
    liveSwitchLockoutLength.store (600);
    liveSwitchLockoutCounter.store (600);
    hostTempo.store (120.0f);

    mainPresetFolder = Platform::mainPresetFolder();
    selectPreset (initPresetPath);
}

FerrocantoOneV2PluginAudioProcessor::~FerrocantoOneV2PluginAudioProcessor()
{
    stopTimer();
    for (int i = 0; i < dummyParameterIndex; ++i)
        hostParameters[(size_t) i]->removeListener (this);
    floorController.reset();
    floorModel.reset();
    tuner.reset();
    restoredState.reset();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new FerrocantoOneV2PluginAudioProcessor();
    // A plug-in wrapper's message thread has just opened an X connection
    // that nothing needs until an editor opens (Platform/PlatformDisplay.h).
    if (FerrocantoOneV2PluginAudioProcessor::isPluginWrapper (processor->wrapperType))
        Platform::releaseDisplayUntilAnEditorOpens();
    return processor;
}

bool FerrocantoOneV2PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // 1 in 1 out, 1 in 2 out, 2 in 2 out.
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in == juce::AudioChannelSet::mono())
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    return in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo();
}

//==============================================================================
// Host parameters.

float FerrocantoOneV2PluginAudioProcessor::getParameterValue (int index) const
{
    return juce::isPositiveAndBelow (index, numHostParameters) ? hostParameterValues[(size_t) index].load() : 0.0f;
}

void FerrocantoOneV2PluginAudioProcessor::report (int index, float value) noexcept
{
    auto& reported = reportedParameterValues[(size_t) index];
    if (reported.load() != value)
    {
        reported.store (value);
        parametersChanged.store (true);
    }
}

void FerrocantoOneV2PluginAudioProcessor::setLimiterLatency (bool on)
{
    setLatencySamples (on ? limiterLatency.load() : 0);
}

void FerrocantoOneV2PluginAudioProcessor::setParameterValue (int index, float value)
{
    if (std::isnan (value))
        return; // a NaN carries no value: the parameter keeps the one it has
    value = clamp01 (value);

    if (juce::isPositiveAndBelow (index, numHostParameters))
    {
        const auto& row = info (index);
        float normalised = value;
        switch (row.kind)
        {
            case HostKind::toggle: normalised = value > 0.5f ? 1.0f : 0.0f; break;
            case HostKind::choice:
            case HostKind::integer: normalised = (float) roundEven (row.maximum * value) / row.maximum; break;
            case HostKind::real: break;
        }
        // A real parameter's object may hold the value snapped to its grid: it
        // tells the host, and the exact value is applied once, below.
        const juce::ScopedValueSetter<bool> settingValue (settingParameterValue, row.kind == HostKind::real);
        hostParameters[(size_t) index]->setValueNotifyingHost (normalised);
    }
    applyParameter (index, value);
}

void FerrocantoOneV2PluginAudioProcessor::applyParameter (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, numHostParameters) || std::isnan (value))
        return;

    value = clamp01 (value);
    // A stepped parameter holds the step it applies, so that what the
    // editor, the host and a saved patch read back is that step.
    const auto& row = info (index);
    if (row.kind == HostKind::choice || row.kind == HostKind::integer)
        value = (float) roundEven (row.maximum * value) / row.maximum;
    else if (row.kind == HostKind::toggle)
        value = value > 0.5f ? 1.0f : 0.0f;
    hostParameterValues[(size_t) index].store (value);
    if (index == dummyParameterIndex)
        return;

    report (index, value);
    row.apply (*this, index, value);
}

void FerrocantoOneV2PluginAudioProcessor::parameterValueChanged (int index, float newValue)
{
    if (! juce::isPositiveAndBelow (index, dummyParameterIndex) || settingParameterValue)
        return;

    // The parameter object's current value, normalised. A host that sends NaN
    // or a value outside 0..1 gets the object repaired (silently, without an
    // echo) to the last valid value or the clamped one. The value passed is
    // checked too: some parameter kinds turn a NaN into a valid-looking step.
    auto* parameter = hostParameters[(size_t) index];
    float normalised = parameter->getValue();
    if (std::isnan (normalised) || std::isnan (newValue))
    {
        parameter->setValue (hostParameterValues[(size_t) index].load());
        return;
    }
    if (normalised < 0.0f || normalised > 1.0f)
    {
        normalised = clamp01 (normalised);
        parameter->setValue (normalised);
    }
    const float v = parameter->convertFrom0to1 (normalised); // in the parameter's own units

    // A host that sent an off-grid value for a stepped parameter is told the
    // step applied (from the timer: the wrapper ignores a report made while it
    // is still delivering the host's value).
    if (info (index).kind == HostKind::integer && std::abs (newValue - normalised) > 1.0e-6f)
        offGridSteps.fetch_or (1u << index);

    const auto& row = info (index);
    if (row.changes (v, row.applied (*this, index)))
        applyParameter (index, row.normalise (v));
}

//==============================================================================
// Text parameters.

namespace
{
    // The texts come in three numbered groups, in index order: the names of
    // the live-switch scenes, of the macro toggles and of the macro
    // parameters. A text's key is its group's word and its number from 1.
    struct TextGroup
    {
        const char* key;
        int count;
    };
    constexpr TextGroup textGroups[] = { { "LiveSwitchName", 8 },
                                         { "MacroToggleName", FerrocantoOneV2PluginAudioProcessor::numMacroToggles },
                                         { "MacroParameterName", FerrocantoOneV2PluginAudioProcessor::numMacroParameters } };
    static_assert (8 + FerrocantoOneV2PluginAudioProcessor::numMacroToggles
                           + FerrocantoOneV2PluginAudioProcessor::numMacroParameters
                       == FerrocantoOneV2PluginAudioProcessor::numProcessorTexts,
                   "every text is in one group");

    // The group of a valid text index, and the text's number in it (from 1).
    std::pair<int, int> textGroupOf (int index)
    {
        int group = 0;
        while (index >= textGroups[group].count)
            index -= textGroups[group++].count;
        return { group, index + 1 };
    }

    // The scenes are lettered from "A", the macros numbered from "1"; the
    // first two macro parameters are named as the expression pedals.
    juce::String textDefault (int index)
    {
        const auto [group, number] = textGroupOf (index);
        if (group == 0)
            return juce::String::charToString ((juce::juce_wchar) ('A' + number - 1));
        if (group == 2 && number <= 2)
            return "Exp. " + juce::String (number);
        return juce::String (number);
    }
}

void FerrocantoOneV2PluginAudioProcessor::setText (int index, const juce::String& text)
{
    if (juce::isPositiveAndBelow (index, numProcessorTexts))
    {
        texts[(size_t) index] = text;
        textChanged (index);
    }
}

juce::String FerrocantoOneV2PluginAudioProcessor::getText (int index)
{
    return juce::isPositiveAndBelow (index, numProcessorTexts) ? texts[(size_t) index] : juce::String();
}

juce::String FerrocantoOneV2PluginAudioProcessor::getTextName (int index)
{
    if (! juce::isPositiveAndBelow (index, numProcessorTexts))
        return {};
    const auto [group, number] = textGroupOf (index);
    return textGroups[group].key + juce::String (number);
}

juce::String FerrocantoOneV2PluginAudioProcessor::getDefaultText (int index)
{
    return juce::isPositiveAndBelow (index, numProcessorTexts) ? textDefault (index) : juce::String();
}

//==============================================================================
// prepareToPlay.

void FerrocantoOneV2PluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const float fs = (std::isfinite (sampleRate) && sampleRate > 0.0) ? (float) sampleRate : 44100.0f;
    const int n = juce::jmax (1, samplesPerBlock);

    // 1. Block size; the buffers only ever grow.
    blockSize = n;
    const bool grown = n > maxBlockSize;
    if (grown)
        maxBlockSize = n;

    // 2. The crossfade starts settled.
    lastOnOff = onOffTarget.load();
    bypassFade.setAtRest (lastOnOff);

    // 3. Dry buffers.
    if (grown || (int) dryBufferLeft.size() < n)
    {
        dryBufferLeft.assign ((size_t) n, 0.0f);
        dryBufferRight.assign ((size_t) n, 0.0f);
    }
    std::fill (dryBufferLeft.begin(), dryBufferLeft.end(), 0.0f);
    std::fill (dryBufferRight.begin(), dryBufferRight.end(), 0.0f);

    // 4. A fade of 1024, 2048, 4096 or 8192 samples by rate band.
    bypassFade.setLength (RateBands::rampLength (fs));

    // 5. Meters: the level halves in half a second.
    meterDecay = std::pow (0.5f, 1.0f / (fs * 0.5f));
    inputLevelLeft.store (0.0f);
    inputLevelRight.store (0.0f);
    outputLevelLeft.store (0.0f);
    outputLevelRight.store (0.0f);

    // 6. Gain smoothers jump to their targets.
    inputGainSmoother.setSampleRate (fs);
    inputGainSmoother.setTargetGain (inputGain.load());
    inputGainSmoother.jumpToTarget();
    outputGainSmoother.setSampleRate (fs);
    outputGainSmoother.setTargetGain (outputGain.load());
    outputGainSmoother.jumpToTarget();

    // 7. Clip light.
    secondsSinceClip = 3.0f;
    clipIndicator.store (false);
    blockDuration = (float) n / fs;

    // 8. Tuner.
    tuner->setSampleRate (fs);
    tuner->setBlockSize (n, grown);
    tuner->prepare();

    // 9. Output limiter, settled.
    const bool limiting = limiterOn.load();
    outputLimiter.setSampleRate (fs);
    outputLimiter.reset();
    outputLimiter.setOn (limiting ? 1.0f : 0.0f);
    outputLimiter.jumpToTarget();
    limiterAppliedOn = limiting;
    limiterLatency.store (outputLimiter.getLatency());
    setLimiterLatency (limiting);

    // 10. Tempo.
    currentTempo = bpmSyncOn.load() ? hostTempo.load() : manualTempo.load();
    hostParameterCache.tempo.store (manualTempo.load());

    // 11. Reported values and the typed cache follow the applied state, silently.
    for (int i = 0; i < numHostParameters; ++i)
        reportedParameterValues[(size_t) i].store (hostParameterValues[(size_t) i].load());
    auto& cache = hostParameterCache;
    cache.onOff.store (onOffTarget.load());
    cache.inputChannelMode.store (inputChannelMode.load());
    cache.inputGain.store (inputGain.load());
    cache.outputGain.store (outputGain.load());
    cache.limiterOn.store (limiting);
    cache.bpmSyncOn.store (bpmSyncOn.load());
    cache.macroSwitchType.store (macroSwitchType.load());
    const int scene = roundEven (7.0f * hostParameterValues[liveSwitchControllerIndex].load());
    liveSwitchScene.store (scene);
    cache.liveSwitchScene.store (scene);
    for (int k = 0; k < numMacroToggles; ++k)
    {
        const bool on = hostParameterValues[(size_t) (firstMacroToggleIndex + k)].load() > 0.5f;
        appliedMacroToggles[(size_t) k].store (on);
        cache.macroToggles[(size_t) k].store (on);
    }
    for (int m = 0; m < numMacroParameters; ++m)
    {
        const float v = hostParameterValues[(size_t) (firstMacroParameterIndex + m)].load();
        appliedMacroValues[(size_t) m].store (v);
        cache.macroValues[(size_t) m].store (v);
    }

    // 12. The floor.
    floorModel->reset();
    floorModel->setBlockSize (n, grown);
    floorModel->setTempo (currentTempo);
    floorModel->setSampleRate (fs);
    floorModel->prepare();

    // 13. Mono scratch, and the meters' copy of the floor's input.
    if (grown || (int) monoScratch.size() < n)
        monoScratch.assign ((size_t) n, 0.0f);
    std::fill (monoScratch.begin(), monoScratch.end(), 0.0f);
    if (grown || (int) meterInputLeft.size() < n)
    {
        meterInputLeft.assign ((size_t) n, 0.0f);
        meterInputRight.assign ((size_t) n, 0.0f);
    }

    // 14. The floor's channel use.
    arrangeFloorChannels (inputChannelMode.load());

    // 15. No live-switch lock-out after a prepare.
    const int lockout = (int) std::ceil (fs * 0.35f);
    liveSwitchLockoutLength.store (lockout);
    liveSwitchLockoutCounter.store (lockout);

    // 16. MIDI learn: a window of three seconds of samples; a learn in
    // progress ends silently.
    withMidiMapper (&MidiMapper::prepare, fs);

    // 17.
    isPrepared = true;
}

void FerrocantoOneV2PluginAudioProcessor::arrangeFloorChannels (int mode)
{
    const int inputsUsed = juce::jmin (getTotalNumInputChannels(), mode == inputStereo ? 2 : 1);
    const int outputs = juce::jmin (getTotalNumOutputChannels(), 2);
    floorModel->setNumInputs (juce::jmax (1, juce::jmin (inputsUsed, outputs)));
    floorModel->arrangeChannels();
}
