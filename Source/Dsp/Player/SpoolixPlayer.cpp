/*
 * Mixes an audio file into a stereo signal and records the result, with two helper threads keeping
 * disk work out of process. Control calls leave a new source, a seek or a loop flag under
 * controlLock; playbackLoop takes them up, resamples the file and fills playFifo. processPiece
 * empties that FIFO, mixes, applies the volume and pushes the output to recordFifo, which
 * drainRecording writes to disk. A seek moves playValidFrom, the FIFO position where current
 * frames begin, and the audio thread skips to it. A recording takes recordState from idle through
 * starting, recording, stopping and stopped back to idle.
 */
#include "Dsp/Player/SpoolixPlayer.h"

#include "Platform/PlatformPaths.h"
#include "Platform/RegularFileInputStream.h"

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    const char* const textNames[SpoolixPlayer::numSpoolixTexts] = { "AudioFilePath", "RecordedAudioFilePath" };

    // Linux allows 15 characters and a terminator, and refuses a longer name. "audio file play"
    // uses all 15.
    void nameThread (std::thread& t, const char* name)
    {
        pthread_setname_np (t.native_handle(), name);
    }

    // A damaged float file may hold NaN, infinity or samples of 1e38: they
    // play as silence and at most +-maxFileSample (24 dB over full scale), so
    // the next module receives a signal it can process.
    constexpr float maxFileSample = 16.0f;
    constexpr unsigned int maxFileChannels = 64;

    void boundSamples (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Finiteness is tested before the clamp, because NaN fails every comparison and would
            // pass through it. Infinity also becomes 0, not 16.
            const float v = samples[i];
            samples[i] = std::isfinite (v) ? juce::jlimit (-maxFileSample, maxFileSample, v) : 0.0f;
        }
    }

    // An absolute stored path naming a regular file, or nothing.
    juce::File usableFile (const juce::String& storedPath)
    {
        const auto file = Platform::fileFromStoredPath (storedPath);
        return file != juce::File() && Platform::isRegularFile (file) ? file : juce::File();
    }
} // namespace

SpoolixPlayer::SpoolixPlayer() : LockedTextTable (textNames, numSpoolixTexts)
{
    name = "Spoolix";
    initialiseParameters (SpoolixRows::parameters.data(), numSpoolixParameters);
    formats.registerBasicFormats();

    SpoolixRows::setOutputLevel (*this, getParameter (outputLevel));
    outputVolume.update(); // the first ramp jumps to the target

    playFifo.allocate (playbackFifoFrames);
    recordFifo.allocate (recordFifoFrames);
    allocateBuffers (512, true);

    // The threads start last: their loops use the FIFOs and the state set up above as soon as they
    // run.
    playbackThread = std::thread ([this] { playbackLoop(); });
    nameThread (playbackThread, "audio file play");
    recordingThread = std::thread ([this] { recordingLoop(); });
    nameThread (recordingThread, "audio file rec");
}

SpoolixPlayer::~SpoolixPlayer()
{
    // Nothing processes any more: the recording is finished at once.
    finishRecording (false);
    {
        // quit is set under the lock, so playbackLoop cannot test it, miss the change and then go
        // to sleep past the notification.
        const std::lock_guard<std::mutex> lock (controlLock);
        quit = true;
    }
    controlWake.notify_all();
    {
        // Taken and dropped on purpose. recordingLoop tests quit under writerLock, so after this
        // it has either seen quit or is already waiting and gets the notification.
        const std::lock_guard<std::mutex> lock (writerLock);
    }
    recordWake.notify_all();
    playbackThread.join();
    recordingThread.join();
}

//==============================================================================
void SpoolixPlayer::setSampleRate (float rate)
{
    // A recording holds one rate: a change finishes it (the floor changes the
    // rate only while nothing processes).
    if (rate != sampleRate && isRecording())
        finishRecording (false);
    TableModuleModel::setSampleRate (rate);
}

void SpoolixRows::setOutputLevel (SpoolixPlayer& player, float value)
{
    // The factor of 2 puts unity gain at a value of 0.5; a value of 1 gives 2, about +6 dB.
    player.outputVolume.setTargetGain (2.0f * value); // the next block ramps to it
}

void SpoolixPlayer::setParameter (int index, float value)
{
    const float stored = storeParameter (index, value);
    if (index >= 0 && index < numSpoolixParameters)
        ParameterRows::store (SpoolixRows::rows[(std::size_t) index], *this, stored);
}

void SpoolixPlayer::setBlockSize (int numSamples, bool reallocate)
{
    blockSize = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void SpoolixPlayer::allocateBuffers (int numSamples, bool reallocate)
{
    // Out of the audio path only: longer blocks are processed in pieces.
    if (reallocate || numSamples > capacity)
    {
        // At least 1, because process advances by up to capacity frames a turn and would never
        // finish with 0.
        capacity = juce::jmax (1, numSamples);
        scratchLeft.reset (new float[(size_t) capacity]());
        scratchRight.reset (new float[(size_t) capacity]());
    }
}

void SpoolixPlayer::prepare()
{
    update();
}

void SpoolixPlayer::update()
{
    SpoolixRows::setOutputLevel (*this, getParameter (outputLevel));
    outputVolume.update();
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        outputRate = sampleRate > 0.0f ? (double) sampleRate : 44100.0;
        // Taken before playRate changes below, since the frames played so far were counted at the
        // old rate. heardPosition reads only atomics, so calling it with controlLock held cannot
        // deadlock.
        seekSeconds = heardPosition(); // the converter restarts at the new rate
        commandPending = true;
    }
    playRate.store (sampleRate > 0.0f ? (double) sampleRate : 44100.0);
    controlWake.notify_all();
}

//==============================================================================
void SpoolixPlayer::setText (int index, const juce::String& text)
{
    LockedTextTable::setText (index, text);
    if (index == audioFilePath)
        loadAudioFile (text);
}

//==============================================================================
bool SpoolixPlayer::loadAudioFile (const juce::String& storedPath)
{
    // The base version is named explicitly: this class's own setText would call loadAudioFile
    // again without end. The path is stored even if the file turns out unusable.
    LockedTextTable::setText (audioFilePath, storedPath);
    std::unique_ptr<juce::AudioFormatReaderSource> newSource;
    double rate = 0.0, length = 0.0;
    const auto file = usableFile (storedPath);
    if (file != juce::File())
        if (auto stream = Platform::RegularFileInputStream::open (file))
            if (auto* reader = formats.createReaderFor (std::move (stream)))
                // A file that gives no frames (its data before its format,
                // say) or absurd channels is not a file to play.
                if (reader->sampleRate > 0.0 && reader->numChannels > 0 && reader->numChannels <= maxFileChannels
                    && reader->lengthInSamples > 0)
                {
                    rate = reader->sampleRate;
                    length = (double) reader->lengthInSamples / rate;
                    // The true hands the reader to the source, which deletes it; a rejected reader
                    // is deleted in the other branch.
                    newSource = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
                }
                else
                    delete reader;

    // Taken now, because the move below empties newSource.
    const bool ok = newSource != nullptr;
    // Declared outside the locked block, so a source that was never taken up is destroyed, and its
    // file closed, after controlLock is released.
    std::unique_ptr<juce::AudioFormatReaderSource> old;
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        old = std::move (pendingSource); // one that was never taken up
        pendingSource = std::move (newSource);
        pendingFileRate = rate;
        // Set even when the load failed: playbackLoop then takes up a null source, and the
        // previous file stops being the one that plays.
        sourcePending = true;
        seekSeconds = 0.0;
        commandPending = true;
    }
    lengthSeconds.store (length);
    loaded.store (ok);
    controlWake.notify_all();
    return ok;
}

void SpoolixPlayer::play()
{
    // No command is queued for this. playbackLoop reads the flag on its next pass, once its short
    // wait runs out.
    playing.store (true);
    controlWake.notify_all();
}

void SpoolixPlayer::stop()
{
    playing.store (false);
    queueResync (heardPosition()); // a later play continues from what was heard
}

void SpoolixPlayer::stopAndRewind()
{
    playing.store (false);
    queueResync (0.0);
}

void SpoolixPlayer::rewind()
{
    queueResync (0.0);
}

void SpoolixPlayer::setPlayPosition (double seconds)
{
    // Negative and non-finite positions become 0. A negative seekSeconds means that no seek is
    // waiting, so one must not get through from here.
    queueResync (juce::jmax (0.0, std::isfinite (seconds) ? seconds : 0.0));
}

// Holds one position, not a list: of several seeks made before playbackLoop's next pass, the last
// one wins.
void SpoolixPlayer::queueResync (double seconds)
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        seekSeconds = seconds;
        commandPending = true;
    }
    controlWake.notify_all();
}

void SpoolixPlayer::setLooping (bool shouldLoop)
{
    // Two copies of the flag: heardPosition reads this one without a lock, while playbackLoop
    // applies loopRequested to the source, which that thread alone handles.
    looping.store (shouldLoop);
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        loopRequested = shouldLoop;
        commandPending = true;
    }
    controlWake.notify_all();
}

// Works from the frames the audio thread has taken, not those decoded ahead. With an epoch of 5 s,
// playValidFrom at 100000, 196000 frames read and a rate of 48000, 96000 frames make 2 s, so the
// result is 7 s, or 1 s in a looping file of 6 s.
double SpoolixPlayer::heardPosition() const
{
    const double length = lengthSeconds.load();
    if (! loaded.load() || length <= 0.0)
        return 0.0;
    // Negative just after a seek, until the audio thread has skipped the stale frames; the
    // position then rests at the epoch.
    const int64_t played = playFifo.totalRead() - playValidFrom.load();
    double seconds = epochSeconds.load() + (double) juce::jmax<int64_t> (0, played) / playRate.load();
    if (looping.load())
        seconds = std::fmod (seconds, length);
    return juce::jlimit (0.0, length, seconds);
}

int64_t SpoolixPlayer::getPlaybackFramesReady()
{
    {
        const std::lock_guard<std::mutex> lock (controlLock);
        // A waiting command may be about to make the queued frames stale, so none of them count as
        // ready.
        if (commandPending)
            return 0;
    }
    // The reader may still be short of the valid mark: with 5000 written, 1000 read and a mark at
    // 4000, only 1000 frames are ready.
    return playFifo.totalWritten() - std::max (playFifo.totalRead(), playValidFrom.load());
}

double SpoolixPlayer::getPlayPosition() const
{
    return heardPosition();
}

double SpoolixPlayer::getLengthInSeconds() const
{
    return loaded.load() ? lengthSeconds.load() : 0.0;
}

//==============================================================================
void SpoolixPlayer::playbackLoop()
{
    for (;;)
    {
        std::unique_ptr<juce::AudioFormatReaderSource> retired;
        {
            std::unique_lock<std::mutex> lock (controlLock);
            // The timeout matters: the audio thread never notifies when it empties the FIFO, so
            // this regular waking is what refills it.
            controlWake.wait_for (lock, std::chrono::milliseconds (5), [this] { return quit || commandPending; });
            if (quit)
                return;
            // While helpersStalled is set the command stays pending and is taken up on a later
            // pass.
            if (commandPending && ! helpersStalled.load())
            {
                commandPending = false;
                if (sourcePending)
                {
                    sourcePending = false;
                    // Goes before the source it reads from: the resampler holds a plain pointer
                    // and does not own the source.
                    resampler.reset();
                    retired = std::move (source);
                    source = std::move (pendingSource);
                    sourceRate = pendingFileRate;
                    // Differs from any rate update sets, so the new source gets a new resampler
                    // below.
                    preparedRate = 0.0;
                }
                if (source != nullptr)
                {
                    source->setLooping (loopRequested);
                    if (preparedRate != outputRate)
                    {
                        resampler = std::make_unique<juce::ResamplingAudioSource> (source.get(), false, 2);
                        // File frames consumed per output frame: a 44100 Hz file at 48000 Hz gives
                        // 0.91875.
                        resampler->setResamplingRatio (sourceRate / outputRate);
                        resampler->prepareToPlay (playbackChunk, outputRate);
                        preparedRate = outputRate;
                    }
                }
                if (seekSeconds >= 0.0)
                {
                    // Everything queued so far is stale: the audio thread skips it.
                    if (source != nullptr)
                    {
                        // Counted in the file's own frames: 2 s into a 44100 Hz file is frame
                        // 88200 at any output rate. The flush then drops what the resampler had
                        // buffered from the old place.
                        source->setNextReadPosition ((juce::int64) (seekSeconds * sourceRate));
                        resampler->flushBuffers();
                    }
                    // Stored before the mark: heardPosition loads playValidFrom first, so a reader
                    // that sees the new mark also sees the new epoch.
                    epochSeconds.store (seekSeconds);
                    playValidFrom.store (playFifo.totalWritten(), std::memory_order_release);
                    seekSeconds = -1.0;
                }
            }
        }
        retired.reset(); // outside the lock: closing a file may take a while
        if (! helpersStalled.load())
            producePlayback();
    }
}

// Runs on the playback thread without controlLock while it decodes, so a control call does not
// wait for the disk.
void SpoolixPlayer::producePlayback()
{
    if (source == nullptr || resampler == nullptr || ! playing.load())
        return;
    // Until the FIFO is full, or a command waits.
    for (int n = 0; n < 64 && playFifo.freeSpace() >= playbackChunk; ++n)
    {
        // At the end of a file that does not loop, nothing more is queued; the audio thread plays
        // out what is left.
        if (! source->isLooping() && source->getNextReadPosition() >= source->getTotalLength())
            return;
        juce::AudioSourceChannelInfo info (&chunk, 0, playbackChunk);
        resampler->getNextAudioBlock (info);
        const float* right = chunk.getNumChannels() > 1 ? chunk.getReadPointer (1) : chunk.getReadPointer (0);
        // A mono file plays its one channel on both sides. The pointers stay good below because
        // boundSamples works in place.
        if (source->getAudioFormatReader()->numChannels == 1)
            right = chunk.getReadPointer (0);
        for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
            boundSamples (chunk.getWritePointer (ch), playbackChunk);
        playFifo.push (chunk.getReadPointer (0), right, playbackChunk);
        {
            // Looked at after each chunk, so a seek or a new file does not wait for up to 64
            // chunks of audio it would make stale.
            const std::lock_guard<std::mutex> lock (controlLock);
            if (commandPending)
                return;
        }
    }
}

//==============================================================================
bool SpoolixPlayer::startRecording (const juce::File& target)
{
    // Closes the previous recording first, so its frames go to its own file before writer is
    // replaced.
    stopRecording();
    if (sampleRate <= 0.0f || target == juce::File())
        return false;

    // Created here and only here: an existing file is never replaced.
    const auto path = target.getFullPathName();
    // O_EXCL makes the test and the creation one step: if the name exists by now, the call fails
    // and the file there is untouched.
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close (fd);

    auto stream = std::make_unique<juce::FileOutputStream> (target, 32768);
    if (! stream->openedOk())
    {
        target.deleteFile(); // the empty file just made
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> newWriter (
        wav.createWriterFor (stream.get(), (double) sampleRate, 2, 16, {}, 0));
    // A failed createWriterFor leaves the stream with its caller, so it is closed here before the
    // file is deleted.
    if (newWriter == nullptr)
    {
        stream.reset();
        target.deleteFile();
        return false;
    }
    stream.release(); // the writer owns it

    const std::lock_guard<std::mutex> lock (writerLock);
    writer = std::move (newWriter);
    recordingTarget = target;
    recordingRate = sampleRate;
    droppedBlocks.store (0);
    // Stored last: once the audio thread sees starting it may begin to push, and by then the
    // writer is in place.
    recordState.store (starting, std::memory_order_release);
    return true;
}

void SpoolixPlayer::stopRecording()
{
    finishRecording (true);
}

// Ends a recording from whichever state it is in and writes the rest on the calling thread, so the
// file is closed on return. With audioRunning it gives processPiece about 250 ms to answer, then
// sets stopped itself. Each change is a compare-and-exchange, because the audio thread may move
// the state at the same moment; with no recording, none of them applies.
void SpoolixPlayer::finishRecording (bool audioRunning)
{
    int expected = recording;
    if (recordState.compare_exchange_strong (expected, stopping))
    {
        // The audio thread stops at its next block; one that does not come
        // (nothing processes) is not waited for long.
        for (int wait = 0; audioRunning && wait < 250 && recordState.load() == stopping; ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        expected = stopping;
        recordState.compare_exchange_strong (expected, stopped);
    }
    expected = starting;
    recordState.compare_exchange_strong (expected, stopped); // never began: an empty recording

    if (recordState.load() == stopped)
        drainRecording (true);
}

juce::File SpoolixPlayer::getRecordingTarget() const
{
    auto* self = const_cast<SpoolixPlayer*> (this);
    const std::lock_guard<std::mutex> lock (self->writerLock);
    return recordingTarget;
}

void SpoolixPlayer::recordingLoop()
{
    for (;;)
    {
        {
            // The lock ends with this block because drainRecording takes writerLock itself;
            // holding it across that call would deadlock.
            std::unique_lock<std::mutex> lock (writerLock);
            recordWake.wait_for (lock, std::chrono::milliseconds (10), [this] { return quit.load(); });
        }
        if (quit)
            return;
        if (! helpersStalled.load())
            drainRecording (false);
    }
}

void SpoolixPlayer::drainRecording (bool finish)
{
    // Both the recording thread and a caller of finishRecording can get here; the lock leaves
    // recordFifo one consumer at a time.
    const std::lock_guard<std::mutex> lock (writerLock);
    // The audio thread stores recordFrom before it sets recording, so this acquire load, on seeing
    // that state, also sees the matching start. In starting that value is not set yet, so nothing
    // is drained.
    const int state = recordState.load (std::memory_order_acquire);
    if (writer == nullptr || state == starting || state == idle)
        return;
    // Frames pushed before this recording began (left by an earlier one).
    const int64_t from = recordFrom.load (std::memory_order_acquire);
    if (recordFifo.totalRead() < from)
        recordFifo.skip (from - recordFifo.totalRead());

    for (;;)
    {
        const int got = recordFifo.pop (drainBuffer.getWritePointer (0), drainBuffer.getWritePointer (1),
                                        drainBuffer.getNumSamples());
        if (got <= 0)
            break;
        writer->writeFromFloatArrays (drainBuffer.getArrayOfReadPointers(), 2, got);
    }
    if (finish)
    {
        writer.reset(); // writes the header and closes the file
        // Only after the writer has gone, so idle means that the file is closed.
        recordState.store (idle, std::memory_order_release);
    }
}

//==============================================================================
void SpoolixPlayer::process (float* left, float* right, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;
    for (int done = 0; done < numSamples;)
    {
        // With a capacity of 512, a block of 1200 frames runs as 512, 512 and 176.
        const int n = juce::jmin (capacity, numSamples - done);
        processPiece (left + done, right + done, n);
        done += n;
    }
}

void SpoolixPlayer::processPiece (float* left, float* right, int numSamples) noexcept
{
    // Recording start and stop take effect here, at a block start.
    int state = recordState.load (std::memory_order_acquire);
    if (state == starting)
    {
        recordFrom.store (recordFifo.totalWritten(), std::memory_order_release);
        // On failure finishRecording was faster, and state then holds the value it set, so this
        // block is not recorded.
        if (recordState.compare_exchange_strong (state, recording, std::memory_order_acq_rel))
            state = recording;
    }
    else if (state == stopping)
    {
        // The block that sees stopping is not pushed any more; stopped tells finishRecording that
        // the FIFO holds everything.
        if (recordState.compare_exchange_strong (state, stopped, std::memory_order_acq_rel))
            state = stopped;
    }

    // Playback: skip what a seek made stale, then take what is ready.
    const int64_t validFrom = playValidFrom.load (std::memory_order_acquire);
    if (playFifo.totalRead() < validFrom)
        playFifo.skip (validFrom - playFifo.totalRead());
    int got = 0;
    if (playing.load (std::memory_order_relaxed) && loaded.load (std::memory_order_relaxed))
        got = playFifo.pop (scratchLeft.get(), scratchRight.get(), numSamples);
    // The helper may be late, so whatever it did not deliver plays as silence. Those gaps are not
    // counted as read, so the position does not run ahead.
    std::fill (scratchLeft.get() + got, scratchLeft.get() + numSamples, 0.0f);
    std::fill (scratchRight.get() + got, scratchRight.get() + numSamples, 0.0f);

    // Copied before the file is mixed in; afterwards the file's left channel would land on the
    // right as well.
    if (getNumInputsUsed() == 1)
        std::copy (left, left + numSamples, right);
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] += scratchLeft[(size_t) i];
        right[i] += scratchRight[(size_t) i];
    }
    outputVolume.processStereo (left, right, numSamples);

    // Pushed after the volume, so the recording holds what the module puts out. A full FIFO is
    // counted and not waited for, which keeps the audio thread from blocking on the disk.
    if (state == recording && ! recordFifo.push (left, right, numSamples))
        droppedBlocks.fetch_add (1, std::memory_order_relaxed);
}
