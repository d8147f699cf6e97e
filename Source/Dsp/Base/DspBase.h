#pragma once

// The root of every piece of signal processing in Ferrocanto Deck.
//
//   DspBase      sample rate, name, reset/clear/initialise/update protocol
//   FxModuleBase in-place blocks of float samples (one or two channels)
//   ModuleBase   in-place single double samples (or a left/right pair)
//   FxBase       normalised parameter array, block size, tempo
//   CommonBase   smallest root for per-sample double-precision blocks
//
// ModuleModel (the base of every floor module) lives in ModuleModel.h.
//
// Parameter values cross threads (panels and host automation write, the audio
// thread reads), so they are held as relaxed atomics: single floats with no
// lock, each module picking a change up with its next block.

#include <atomic>
#include <cstdint>
#include <memory>

class DspBase
{
public:
    DspBase() = default;
    explicit DspBase (const char* constantName) noexcept : name (constantName) { }
    virtual ~DspBase() = default;

    DspBase (const DspBase&) = delete;
    DspBase& operator= (const DspBase&) = delete;

    virtual void setSampleRate (float rate) { sampleRate = rate; }
    virtual float getSampleRate() const { return sampleRate; }
    virtual const char* getName() const { return name != nullptr ? name : ""; }
    virtual void reset()
    {
        clearState();
        initialise();
    }
    virtual void clearState() { }
    virtual void clear() { clearState(); }
    virtual void initialise() { }
    virtual void update() { }

protected:
    float sampleRate = 44100.0f;
    const char* name = nullptr;
};

class FxModuleBase : public DspBase
{
public:
    FxModuleBase() noexcept : DspBase ("FxModuleBase") { }

    virtual void processStereo (float* left, float* right, int numSamples) = 0;
    virtual void processMono (float* samples, int numSamples) = 0;
};

class ModuleBase : public DspBase
{
public:
    ModuleBase() noexcept : DspBase ("ModuleBase") { }

    virtual void processStereo (double& left, double& right) = 0;
    virtual void processMono (double& sample) = 0;
};

// A fixed-size array of values readable and writable from any thread without
// a lock (relaxed atomics). Out-of-range indices read as T{} and are not written.
template <typename T>
class AtomicArray
{
public:
    void allocate (int count, T initial = T {})
    {
        size = count > 0 ? count : 0;
        data.reset (size > 0 ? new std::atomic<T>[(size_t) size] : nullptr);
        for (int i = 0; i < size; ++i)
            data[(size_t) i].store (initial, std::memory_order_relaxed);
    }

    bool empty() const noexcept { return data == nullptr; }
    int getSize() const noexcept { return size; }
    bool contains (int index) const noexcept { return index >= 0 && index < size; }

    T get (int index) const noexcept
    {
        return contains (index) ? data[(size_t) index].load (std::memory_order_relaxed) : T {};
    }

    void set (int index, T value) noexcept
    {
        if (contains (index))
            data[(size_t) index].store (value, std::memory_order_relaxed);
    }

private:
    std::unique_ptr<std::atomic<T>[]> data;
    int size = 0;
};

using ParameterValues = AtomicArray<float>;

class FxBase : public FxModuleBase
{
public:
    FxBase() = default;

    virtual void setParameter (int index, float value) = 0;
    virtual void parameterChanged (int index) = 0;
    virtual float getDefaultValue (int index) = 0;
    virtual float getParameter (int index) const { return values.get (index); }
    virtual const ParameterValues& getParameters() const { return values; }
    virtual const char* getParameterName (int index) = 0;
    virtual int getNumParameters() const { return numParameters; }
    virtual void setBlockSize (int numSamples, bool reallocate) = 0;
    virtual int getBlockSize() const { return blockSize; }
    virtual void allocateBuffers (int numSamples, bool reallocate) = 0;
    virtual void setTempo (float beatsPerMinute) { tempo.store (beatsPerMinute, std::memory_order_relaxed); }
    virtual float getTempo() const { return tempo.load (std::memory_order_relaxed); }
    virtual void prepare() = 0;

protected:
    ParameterValues values;
    int numParameters = 0;
    int blockSize = 0;
    std::atomic<float> tempo { 120.0f };
    float lastTempo = -1.0f;
};

class CommonBase
{
public:
    CommonBase() = default;
    virtual ~CommonBase() = default;

    virtual void setSampleRate (float rate) { sampleRate = rate; }
    virtual void reset() { }
    virtual void processStereoSample (double& left, double& right) = 0;
    virtual void processSample (double& sample) = 0;

protected:
    float sampleRate = 44100.0f;
};
