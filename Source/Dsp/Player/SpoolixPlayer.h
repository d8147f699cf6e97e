#pragma once

// The Spoolix player (module id 2104): adds an audio file to the signal (any file
// JUCE's basic formats read, converted to the module's rate) and records
// the signal after its output level into a two-channel 16-bit WAV file.
//
// The audio thread never waits on a disk or a lock:
// - Playback: a helper thread ("audio file playback") owns the file reader
//   and the rate converter, carries out the transport commands the message
//   thread queues for it, and keeps a lock-free stereo FIFO filled. A seek,
//   stop or new file marks the FIFO's running total from which frames are
//   valid; the audio thread skips anything older, so no reset races it.
// - Recording: the audio thread pushes each block into a second lock-free
//   FIFO (about 2.7 s at 48 kHz); a helper thread ("audio file recording")
//   drains it into the WAV writer. A block that does not fit is dropped
//   whole and counted (getDroppedBlocks). Start and stop are acknowledged by
//   the audio thread at a block start, so a recording holds whole blocks.
// Recordings are never lost: stopRecording, destruction, a rate change and
// program exit all finish the file with a valid header; startRecording
// never deletes or overwrites an existing file.
//
// Paths from presets go through Platform::fileFromStoredPath: relative or
// malformed texts and anything but a regular file are refused without being
// opened, and the text is kept. "RecordedAudioFilePath" is a name only: the
// module never opens, writes or deletes it. "OnBypass" is stored only.

#include "Dsp/Blocks/StereoFrameFifo.h"
#include "Dsp/Base/ModuleModel.h"
#include "Dsp/Base/ParameterRow.h"
#include "Dsp/Base/SmoothVolume.h"
#include "Dsp/Cabinet/LockedTextTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class SpoolixPlayer;

// The player's parameters, in stored order: the on switch (stored only:
// nothing reads it) and the output level (0..2 x, which its row hands to
// the output ramp where it is stored).
namespace SpoolixRows
{
    using K = ParameterKind;
    using Row = ParameterRow<SpoolixPlayer>;

    // The output ramp's target (SpoolixPlayer.cpp).
    void setOutputLevel (SpoolixPlayer& player, float value);

    inline constexpr std::array rows {
        Row { { "OnBypass", K::continuous, 0, 0.0f, -1, "On" } },
        Row { { "OutputLevel", K::continuous, 0, 0.5f, -1, "LEVEL" }, setOutputLevel },
    };
    inline constexpr auto parameters = ParameterRows::specsOf (rows);
}

class SpoolixPlayer : public TableModuleModel
    , public LockedTextTable
{
public:
    // The index constants, from the rows.
    static constexpr int onBypass = ParameterRows::at (SpoolixRows::rows, "OnBypass");
    static constexpr int outputLevel = ParameterRows::at (SpoolixRows::rows, "OutputLevel");
    static constexpr int numSpoolixParameters = (int) SpoolixRows::rows.size();
    enum Text
    {
        audioFilePath,
        recordedAudioFilePath,
        numSpoolixTexts
    };

    static constexpr int playbackFifoFrames = 32768;
    static constexpr int recordFifoFrames = 131072;
    static constexpr int playbackChunk = 1024;

    SpoolixPlayer();
    ~SpoolixPlayer() override;

    // DspBase
    void setSampleRate (float rate) override;
    void clearState() override { }
    void initialise() override { outputVolume.initialise(); } // the next update jumps to the level
    void update() override;

    // FxBase
    void setParameter (int index, float value) override;
    void parameterChanged (int) override { }
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void prepare() override;

    // ModuleModel (the module adds the state and its two outputs).
    void process (float* left, float* right, int numSamples) override;

    // The texts (LockedTextTable); a new AudioFilePath loads its file.
    void setText (int index, const juce::String& text) override;
    void textChanged (int) override { }
    juce::String getDefaultText (int) override { return {}; }

    // Transport (message thread).
    bool loadAudioFile (const juce::String& storedPath);
    void setRecordedFile (const juce::String& storedPath) { setText (recordedAudioFilePath, storedPath); }
    void play();
    void stop();
    void stopAndRewind();
    void rewind();
    void setPlayPosition (double seconds);
    double getPlayPosition() const;
    double getLengthInSeconds() const;
    void setLooping (bool shouldLoop);
    bool isLooping() const noexcept { return looping.load(); }
    bool isLoaded() const noexcept { return loaded.load(); }
    bool isPlaying() const noexcept { return playing.load(); }

    // Recording (message thread). startRecording refuses a target that exists.
    bool startRecording (const juce::File& target);
    void stopRecording();
    bool isRecording() const noexcept { return recordState.load() != idle; }
    juce::File getRecordingTarget() const;
    int getDroppedBlocks() const noexcept { return droppedBlocks.load(); }

    // Tests: holds both helper threads still while set; current frames ready
    // to play (0 while a command waits for the playback thread).
    void stallHelpersForTests (bool stall) noexcept { helpersStalled.store (stall); }
    int64_t getPlaybackFramesReady();

private:
    enum RecordState
    {
        idle,
        starting, // asked; the audio thread starts at its next block
        recording,
        stopping, // asked; the audio thread stops at its next block
        stopped   // no more pushes; the writer finishes the file
    };

    void processPiece (float* left, float* right, int numSamples) noexcept;
    void playbackLoop();
    void recordingLoop();
    void producePlayback();
    void drainRecording (bool finish);
    void finishRecording (bool audioRunning);
    void queueResync (double seconds);
    double heardPosition() const;

    friend void SpoolixRows::setOutputLevel (SpoolixPlayer&, float);

    juce::AudioFormatManager formats;
    SmoothVolumeFx outputVolume;
    int capacity = 0;
    std::unique_ptr<float[]> scratchLeft, scratchRight;

    // Playback: commands under controlLock (message and playback threads only).
    std::mutex controlLock;
    std::condition_variable controlWake;
    std::atomic<bool> quit { false };
    bool commandPending = false;
    bool sourcePending = false;
    std::unique_ptr<juce::AudioFormatReaderSource> pendingSource;
    double pendingFileRate = 0.0;
    double seekSeconds = -1.0;
    bool loopRequested = false;
    double outputRate = 44100.0;

    // Playback thread only.
    std::unique_ptr<juce::AudioFormatReaderSource> source;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioBuffer<float> chunk { 2, playbackChunk };
    double sourceRate = 0.0;
    double preparedRate = 0.0;

    StereoFrameFifo playFifo;
    std::atomic<int64_t> playValidFrom { 0 }; // running total from which played frames are current
    std::atomic<double> epochSeconds { 0.0 }; // file position of that frame
    std::atomic<double> playRate { 44100.0 };
    std::atomic<bool> playing { false }, loaded { false }, looping { false };
    std::atomic<double> lengthSeconds { 0.0 };

    // Recording.
    std::mutex writerLock; // message and recording threads only
    std::condition_variable recordWake;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::File recordingTarget;
    StereoFrameFifo recordFifo;
    std::atomic<int> recordState { idle };
    std::atomic<int64_t> recordFrom { 0 }; // running total at which this recording begins
    std::atomic<int> droppedBlocks { 0 };
    juce::AudioBuffer<float> drainBuffer { 2, 4096 };
    float recordingRate = 0.0f;

    std::atomic<bool> helpersStalled { false };
    std::thread playbackThread, recordingThread;
};
