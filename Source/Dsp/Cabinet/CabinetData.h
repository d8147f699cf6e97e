#pragma once

// One microphone slot's cabinet data: the image of one data file of the
// library, twelve measured impulse responses of one microphone in front of
// one cabinet, read in place by the impulse-response builder.
//
// Library layout: <cabinet folder>/<cabinet name>/<microphone name>.dat.
// File layout (393,368 bytes, little-endian): a 152-byte header the program
// never reads, then two angle sets of six responses of 8192 float samples at
// 96 kHz. Response r of set s starts at byte 152 + s 196,608 + r 32,768; the
// six form a grid of two distances by three axis positions, distance-major
// (r = 3 distance + axis, axis 0, 0.5, 1).
//
// The names come from presets, so they are checked before any file is
// touched: each must be a plain file-name component (no separator, drive,
// "." or "..", leading "~", control character, and not empty), and the file
// they name must lie inside the cabinet folder once links are resolved (a
// link in the library cannot lead out of it). Only a regular file is
// read, at most one image's worth, into an image zeroed first, so a short
// file leaves zeros (not the previous microphone) in its tail. A damaged file
// must not sound: one sample that is not a finite number within +-maxSample
// refuses the whole file (the slot is silent, as for a missing one);
// subnormal samples read as zero.
//
// The image is read-only once read and shared by every slot in the process
// that reads the same file (SharedTables.h), so two cabinets with the same
// microphone hold one copy; the slot holds its share until it loads another
// file or is destroyed (message thread). A slot without a usable file reads
// silence.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

class CabinetData
{
public:
    static constexpr int fileSize = 393368;
    static constexpr int headerSize = 152;
    static constexpr int responseLength = 8192;
    static constexpr int responsesPerSet = 6;
    static constexpr int numAngleSets = 2;
    static constexpr int responseBytes = responseLength * 4;
    static constexpr int angleSetBytes = responsesPerSet * responseBytes;

    // The largest sample magnitude a response may hold. The library's
    // responses peak at 1.0 (the DI box's unit impulse); 16 leaves 24 dB of
    // room and refuses an exponent bit flipped high.
    static constexpr float maxSample = 16.0f;

    enum class Status
    {
        none,      // no names given: the slot is silent by choice
        loaded,    // the whole image was read
        shortFile, // the file ended early: the rest is zero
        missing,   // no such regular file, or it could not be read
        refused,   // a name that is not a plain file name, or leads outside the folder
        broken     // a sample that is not a finite number within +-maxSample: nothing is used
    };

    // Drops the image, then reads the slot's file. Message thread.
    Status load (const juce::File& cabinetFolder, const juce::String& cabinetName, const juce::String& microphoneName);

    // Response r (0..5) of angle set s (0..1), 8192 samples.
    const float* getResponse (int angleSet, int r) const noexcept;

    // The six responses of an angle set, in grid order.
    void getAngleSet (int angleSet, const float* responses[responsesPerSet]) const noexcept;

    Status getStatus() const noexcept { return status; }

    // True for a name that can only name a file inside its folder.
    static bool isPlainName (const juce::String& name);

    // The data file for a pair of names; {} when a name is not plain or the
    // file would lie outside the cabinet folder.
    static juce::File fileFor (const juce::File& cabinetFolder, const juce::String& cabinetName,
                               const juce::String& microphoneName);

    // The image this slot reads (shared), null when it reads silence.
    const float* getImage() const noexcept;

private:
    struct Image
    {
        std::unique_ptr<float[]> floats; // fileSize bytes as floats (the header is 38 of them)
        Status status = Status::loaded;  // loaded or shortFile

        std::size_t bytes() const noexcept { return (std::size_t) fileSize; }
    };

    // Reads an image from file; null (and why in `failure`) when the file
    // is missing or broken.
    static std::unique_ptr<Image> read (const juce::File& file, Status& failure);

    std::shared_ptr<const Image> image;
    Status status = Status::none;
};
