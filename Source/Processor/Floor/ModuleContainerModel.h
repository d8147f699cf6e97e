#pragma once

// The container module: two lines of modules combined in one of three ways.
//
//   serial     input volume, line 0, line 1, output volume
//   parallel   both lines fed the same input, then mixed (ParallelMix 0 = only
//              line 0, 1 = only line 1), output volume
//   crossover  as parallel, line 0's output high-passed and line 1's output
//              low-passed by 4th-order Linkwitz-Riley filters at 80..8000 Hz,
//              and the mix doubled, so at mix 0.5 the two bands sum flat
//
// On/off crossfades with the dry input over 4.5 ms; after a fade-out the
// container's filters and every module of its lines are cleared. While a
// container preset loads (`setLoading`) every block is silent.
//
// Threading: parameters, volumes, the mix target, the type, the on/off switch
// and the crossover frequency are atomics that any thread may write; what they
// drive (the fade, the mix ramp, the filter coefficients) is owned by the audio
// thread, which picks changes up at the start of its next block. Operations that
// would otherwise touch that state from the message thread (parameterChanged,
// update, applyAllParameters) post a request that the next block carries out;
// prepare carries it out at once. The lines are told the block size and sample
// rate like the main floor, so their modules are sized before they process.
// A change of "Type" off the message thread sends its message asynchronously.

#include "Processor/Floor/FloorModel.h"
#include "Processor/Floor/LinkwitzRiley4th.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Base/SmoothVolume.h"
#include "Dsp/Base/TextParameterModel.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

class ModuleContainerModel;

// The container's parameters, in stored order. Each row hands its stored
// value (0..1) where it is stored to the container's own setter: on above
// 0.5, the type's step, the volumes as gains 0..2, the crossover frequency
// and the mix as they are, the side bar above 0.5.
namespace ContainerRows
{
    using K = ParameterKind;
    using Row = ParameterRow<ModuleContainerModel>;

    // What the rows drive (ModuleContainerModel.cpp).
    void setOn (ModuleContainerModel& container, float value);
    void setType (ModuleContainerModel& container, float value);
    void setInputVolume (ModuleContainerModel& container, float value);
    void setCrossoverFrequency (ModuleContainerModel& container, float value);
    void setOutputVolume (ModuleContainerModel& container, float value);
    void setParallelMix (ModuleContainerModel& container, float value);
    void setShowSideBar (ModuleContainerModel& container, float value);

    inline constexpr std::array rows {
        Row { { "OnBypass", K::toggle, 0, 1.0f, -1, "On" }, setOn },
        Row { { "Type", K::choice, 2, 0.0f, -1, "Type", nullptr, "Serial, Parallel, Crossover" }, setType },
        Row { { "InputVolume", K::continuous, 0, 0.5f, -1, "Input" }, setInputVolume },
        Row { { "CrossoverFrequency", K::continuous, 0, 0.5f, -1, "Crossover" }, setCrossoverFrequency },
        Row { { "OutputVolume", K::continuous, 0, 0.5f, -1, "Output" }, setOutputVolume },
        Row { { "ParallelMix", K::continuous, 0, 0.5f, -1, "Mix" }, setParallelMix },
        Row { { "ShowSideBarOn", K::toggle, 0, 0.0f, -1, "Side Bar" }, setShowSideBar },
    };
    inline constexpr auto parameters = ParameterRows::specsOf (rows);
}

class ModuleContainerModel : public ModuleModel
    , public TextParameterModel
    , private juce::Timer
{
public:
    enum Type
    {
        serial = 0,
        parallel = 1,
        crossover = 2
    };
    // The index constants, from the rows.
    static constexpr int onBypassParam = ParameterRows::at (ContainerRows::rows, "OnBypass");
    static constexpr int typeParam = ParameterRows::at (ContainerRows::rows, "Type");
    static constexpr int inputVolumeParam = ParameterRows::at (ContainerRows::rows, "InputVolume");
    static constexpr int crossoverFrequencyParam = ParameterRows::at (ContainerRows::rows, "CrossoverFrequency");
    static constexpr int outputVolumeParam = ParameterRows::at (ContainerRows::rows, "OutputVolume");
    static constexpr int parallelMixParam = ParameterRows::at (ContainerRows::rows, "ParallelMix");
    static constexpr int showSideBarParam = ParameterRows::at (ContainerRows::rows, "ShowSideBarOn");
    static constexpr int numContainerParameters = (int) ContainerRows::rows.size();

    static constexpr const char* arrangeMessage = "ModuleViewController arrangeModelInputsOutputs";
    static constexpr const char* defaultFilePath = "Init.hfdkcntr";

    ModuleContainerModel();
    ~ModuleContainerModel() override;

    // DspBase / FxBase
    void setSampleRate (float rate) override;
    void clearState() override;
    void initialise() override;
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float*, int) override { }
    void setParameter (int index, float value) override;
    void parameterChanged (int index) override;
    float getDefaultValue (int index) override;
    const char* getParameterName (int index) override;
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void setTempo (float beatsPerMinute) override;
    void prepare() override;

    // ModuleModel
    bool isContainer() const override { return true; }
    std::unique_ptr<juce::XmlElement> createModuleStateXml() override;
    void readModuleStateXml (const juce::XmlElement* firstChild, juce::ActionListener* listener, bool notify) override;
    void process (float* left, float* right, int numSamples) override;

    // Own operations
    virtual ContainerFloorModel* getLine (int index) const;
    virtual int getNumLines() const { return 2; }
    virtual void setOn (bool on) { onState.store (on); }
    virtual bool isOn() const { return onState.load(); }
    virtual void setType (int newType);
    virtual int getType() const { return type.load(); }
    virtual void setInputVolume (float gain) { inputVolume.setTargetGain (gain); }
    virtual float getInputVolume() const { return inputVolume.getTargetGain(); }
    virtual void setCrossoverFrequency (float x);
    virtual float getCrossoverFrequency() const { return crossoverFrequency.load(); }
    virtual void setOutputVolume (float gain) { outputVolume.setTargetGain (gain); }
    virtual float getOutputVolume() const { return outputVolume.getTargetGain(); }
    virtual void setParallelMix (float mix) { mixTarget.store (mix); }
    virtual float getParallelMix() const { return mixTarget.load(); }
    virtual void setShowSideBar (bool show) { showSideBar.store (show); }
    virtual bool isShowSideBar() const { return showSideBar.load(); }
    virtual void startBypassFade();
    virtual void startMixRamp();
    virtual void applyAllParameters();

    void setLoading (bool isLoading);
    bool isLoading() const noexcept { return loading.load(); }
    void resetToDefaults();

    // TextParameterModel
    void setText (int index, const juce::String& text) override;
    void textChanged (int index) override;
    juce::String getText (int index) override;
    juce::String getTextName (int index) override;
    juce::String getDefaultText (int index) override;

    // For tests and panels: the audio thread's fade state.
    int getBypassState() const noexcept { return bypassState; }
    float getMixCurrent() const noexcept { return mixCurrent; }

private:
    enum Request
    {
        putStateRequest = 1, // on/off state without a fade, from requestedBaseOn
        fadeRequest = 2,     // startBypassFade
        partsRequest = 4     // update volumes and filters
    };

    void timerCallback() override;
    void post (int requests) noexcept { pending.fetch_or (requests); }
    void carryOutRequests() noexcept;
    void putOnOffStateWithoutFade (bool on) noexcept;
    void updateFilters() noexcept;
    void advanceMix() noexcept;
    void mixLines (float* left, float* right, int numSamples, float scale) noexcept;

    // The container's own blocks (the volumes and the crossover's two bands),
    // which take a rate, a state clear and a fresh start together.
    template <typename Call>
    void forEachPart (Call call)
    {
        call (inputVolume);
        call (highBand);
        call (lowBand);
        call (outputVolume);
    }

    juce::CriticalSection lock;
    std::atomic<bool> loading { false };
    std::unique_ptr<ContainerFloorModel> lines[2];
    juce::String filePath { defaultFilePath };
    std::atomic<bool> onState { true };
    std::atomic<int> type { serial };
    std::atomic<float> crossoverFrequency { 872.0f };
    std::atomic<float> mixTarget { 0.5f };
    std::atomic<bool> showSideBar { false };
    std::atomic<bool> arrangePending { false };
    std::atomic<int> pending { 0 };
    std::atomic<bool> requestedBaseOn { true };

    // Audio-thread state (also set by prepare, while nothing processes).
    SmoothVolumeFx inputVolume;
    LinkwitzRiley4th highBand;
    LinkwitzRiley4th lowBand;
    SmoothVolumeFx outputVolume;
    float appliedFrequency = -1.0f;
    bool lastOn = true;
    float mixCurrent = 0.0f;
    float mixStep = 0.0f;
    float mixRampTarget = 0.0f;
    float lastMix = -1.0f;
    int mixCount = 0;
    bool mixFirstRamp = true;
    int mixRampLength = 2048;
    int bypassState = 2;
    int fadeLength = 2048;
    int fadePosition = 0;
    float fadeStep = 1.0f / 2048.0f;
    float wetGain = 1.0f;
    float dryGain = 0.0f;
    std::vector<float> line1Left, line1Right, dryLeft, dryRight;

    JUCE_DECLARE_NON_COPYABLE (ModuleContainerModel)
};
