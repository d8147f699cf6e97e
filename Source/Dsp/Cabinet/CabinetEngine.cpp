/*
 * Turns the panel's and host's settings into a cabinet response and runs the audio through it. A
 * changed row or text ends in requestRebuild; the build then copies the current values into a
 * Settings, has the builder compute the responses and leaves them waiting in the convolver. The
 * audio side meets the build only there, by taking a waiting response over at the start of a
 * block. Builds from update, the timer and prepareBody share buildLock, while work asked for on
 * other threads waits in atomics until timerCallback collects it.
 */
#include "Dsp/Cabinet/CabinetEngine.h"

#include <algorithm>

namespace
{
    // In the order of the enum Text, whose values index this table.
    const char* const textNames[CabinetEngine::numCabinetTexts] = { "CabTypeA", "MicTypeA", "CabTypeB", "MicTypeB" };

    const ModuleEngine::Table cabinetTable { CabinetRows::parameters.data(), CabinetEngine::numCabinetParameters,
                                             CabinetEngine::onBypass, -1 };
} // namespace

CabinetEngine::CabinetEngine()
    : ModuleEngine ("Cabinet Modeler", cabinetTable), LockedTextTable (textNames, numCabinetTexts)
{
    // constructing is still true here, so an announcement raised during the set-up is dropped;
    // clearing it has to stay the last step.
    initialiseEngine();
    constructing = false;
}

CabinetEngine::~CabinetEngine()
{
    // Stopped here, while the members still exist: a tick during their destruction would reach the
    // convolver, the builder and the lock.
    stopTimer();
}

//==============================================================================
void CabinetEngine::clearState()
{
    convolver.clearState();
}

void CabinetEngine::initialise()
{
    // Silent until the next build: responses and spectra zero, hand-over idle.
    const std::lock_guard<std::mutex> lock (buildLock);
    convolver.clear();
}

//==============================================================================
void CabinetRows::rebuild (CabinetEngine& cabinet)
{
    cabinet.requestRebuild();
}

void CabinetRows::setStereo (CabinetEngine& cabinet, float value)
{
    cabinet.applyStereoOption (value > 0.5f);
}

void CabinetEngine::applyParameter (int index, float value)
{
    // The test for negatives comes before the cast, which would turn -1 into a huge index.
    if (index >= 0 && index < numCabinetParameters)
        ParameterRows::store (CabinetRows::rows[(std::size_t) index], *this, value);
}

void CabinetEngine::applyStereoOption (bool stereo)
{
    if (getNumInputsUsed() == 1)
    {
        stereoActive.store (stereo);
        // Announces only a change. The marker starts as true, so a first "off" with a mono input
        // is announced, and a second "off" is not.
        if (stereo != stereoNotified.load())
        {
            stereoNotified.store (stereo);
            announceArrangement();
        }
    }
    else
    {
        stereoNotified.store (! stereoActive.load());
    }
}

void CabinetEngine::parameterChanged (int index)
{
    // The frame stamps the request (the on/off fade is carried out at block
    // start); a row that shapes the response asks for a new one, built off
    // the audio thread.
    ModuleEngine::parameterChanged (index);
    // The design is null for the power switch, so toggling it costs no build.
    if (index >= 0 && index < numCabinetParameters)
        if (const auto design = CabinetRows::rows[(std::size_t) index].design)
            design (*this);
}

//==============================================================================
void CabinetEngine::textChanged (int index)
{
    // The build that follows reads files only for a slot whose names differ from those it loaded
    // last.
    if (inTable (index))
        requestRebuild();
}

juce::String CabinetEngine::getDefaultText (int)
{
    return {};
}

//==============================================================================
bool CabinetEngine::areTablesLoaded() const noexcept
{
    // The flag is a cheap atomic read from the last build, so it is asked first; counting the
    // folders below goes to the disk. A slot with nothing chosen does not raise the flag.
    if (hasMissingData())
        return false;
    const auto library = getDataFolder();
    return library.isDirectory() && library.getNumberOfChildFiles (juce::File::findDirectories) > 0;
}

//==============================================================================
void CabinetEngine::requestRebuild()
{
    // Parameter designs, text changes and the end of a readState batch all come through here. A
    // request that cannot run at once stays waiting until timerCallback sees it.
    rebuilds.request ([this] { update(); });
}

void CabinetEngine::announceArrangement()
{
    if (constructing)
        return; // nobody can be listening yet
    // Off the message thread only the flag is raised, so several announcements between two ticks
    // become one message. The release store pairs with the exchange in timerCallback.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendActionMessage (arrangeMessage);
    else
        announcePending.store (true, std::memory_order_release);
}

void CabinetEngine::timerCallback()
{
    ModuleEngine::timerCallback();
    // The exchange clears the flag before sending, so an announcement raised during the send is
    // kept for the next tick.
    if (announcePending.exchange (false, std::memory_order_acq_rel))
        sendActionMessage (arrangeMessage);
    if (rebuilds.isWaiting())
        update();
}

void CabinetEngine::update()
{
    const std::lock_guard<std::mutex> lock (buildLock);
    // Marked before the settings are read: a value stored later may have missed this build, so its
    // request must not count as served.
    rebuilds.buildStarts();
    rebuildImpulseResponse();
}

// The caller must hold buildLock, since the builder's buffers and loaded names are shared by all
// builds.
void CabinetEngine::rebuildImpulseResponse()
{
    CabinetImpulseBuilder::Settings s;
    s.stereo = isSwitchOn (stereoOn);
    // Slot B's rows repeat slot A's: a slot's are A's moved by its on switch.
    auto slot = [this] (CabinetImpulseBuilder::Slot& slot, int on, int cabinetText, int microphoneText) {
        // For slot A the shift is 0. For slot B it is 10 - 2 = 8, so micAxisA (5) becomes 13,
        // which is micAxisB. The static_assert on the rows' order guards this.
        const int shift = on - cabOnA;
        slot.on = isSwitchOn (on);
        slot.invert = isSwitchOn (micPhaseOnA + shift);
        slot.angleSet1 = isSwitchOn (micAngleA + shift);
        slot.axis = getParameter (micAxisA + shift);
        slot.distance = getParameter (micDistanceA + shift);
        slot.delay = getParameter (micDelayA + shift);
        slot.panning = getParameter (micPanningA + shift);
        slot.volume = getParameter (micVolumeA + shift);
        slot.cabinet = getText (cabinetText);
        slot.microphone = getText (microphoneText);
    };
    slot (s.a, cabOnA, cabTypeA, micTypeA);
    slot (s.b, cabOnB, cabTypeB, micTypeB);
    s.mixAB = getParameter (micMixAB);
    s.volumeAB = getParameter (micVolumeAB);

    builder.rebuild (s, sampleRate, convolver);
    // Read after the build, so the flag describes the files of the names just used.
    missingData.store (builder.hasMissingData(), std::memory_order_relaxed);
    rebuildCount.fetch_add (1, std::memory_order_relaxed);
}

void CabinetEngine::readState (const std::function<void()>& read)
{
    rebuilds.batch (read, [this] { requestRebuild(); });
}

//==============================================================================
void CabinetEngine::prepareBody()
{
    // A full build for the rate (the engine set follows it), playing from the
    // first block: taken over here, under the build's lock, a build that the
    // timer starts meanwhile cannot leave the first blocks on a silent response.
    const std::lock_guard<std::mutex> lock (buildLock);
    // Repeats the steps of update instead of calling it: buildLock is not recursive, and the
    // take-over must happen before it is released.
    rebuilds.buildStarts();
    rebuildImpulseResponse();
    convolver.takeOverNow();
}

void CabinetEngine::setNumInputsUsed (int count)
{
    ModuleModel::setNumInputsUsed (count);
    // Outputs follow inputs here; the second output of a mono input is not stored but worked out
    // in getNumOutputsUsed, so it follows the switch by itself.
    setNumOutputsUsed (count);
}

int CabinetEngine::getNumOutputsUsed() const
{
    if (getNumInputsUsed() == 1 && isSwitchOn (stereoOn))
        return 2;
    return ModuleModel::getNumOutputsUsed();
}

//==============================================================================
void CabinetEngine::process (float* left, float* right, int numSamples)
{
    if (numSamples <= 0)
        return;
    juce::ScopedNoDenormals noDenormals;

    if (! isSwitchOn (cabOnA) && ! isSwitchOn (cabOnB))
    {
        // Both slots off: the input passes unchanged; a waiting response is
        // taken over. An on/off request waits for the next processed block.
        convolver.takeOver();
        return;
    }

    const int inputs = getNumInputsUsed();
    if (inputs == 1)
    {
        if (isSwitchOn (stereoOn))
        {
            // The copy comes first because processing is in place: both sides must start from the
            // dry input, each to meet its own response.
            std::copy (left, left + numSamples, right);
            processStereo (left, right, numSamples);
        }
        else
        {
            // Here the copy comes last, so that right carries the processed signal. Right must
            // therefore be writable even for a mono input.
            processMono (left, numSamples);
            std::copy (left, left + numSamples, right);
        }
    }
    else if (inputs == 2)
    {
        processStereo (left, right, numSamples);
    }
}

void CabinetEngine::processBody (float* left, float* right, int numSamples)
{
    // A null right pointer is what marks a mono run.
    if (right != nullptr)
        processStereoConvolved (left, right, numSamples);
    else
        processMonoConvolved (left, numSamples);
}

void CabinetEngine::processMonoConvolved (float* samples, int numSamples)
{
    convolver.takeOver();
    // One channel is enough: with stereo off the builder writes the same mix to both sides, so the
    // first response holds all of it.
    float* channels[] = { samples };
    convolver.process (channels, 1, numSamples, (double) outputGain);
}

void CabinetEngine::processStereoConvolved (float* left, float* right, int numSamples)
{
    convolver.takeOver();
    float* channels[] = { left, right };
    convolver.process (channels, 2, numSamples, (double) outputGain);
}
