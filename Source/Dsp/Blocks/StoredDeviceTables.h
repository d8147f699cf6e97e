#pragma once

// Device tables stored in the program itself, so they can never be missing.
// They are computed from device physics by tools/GenerateDeviceTables.cpp and
// committed as source data in Source/Dsp/Blocks/Generated; regenerate with
//   cmake --build build --target regenerate_device_tables
//
//  - "TransistorBOutput.dat", "TransistorCOutput.dat": complete "Output.dat"
//    images (164-byte header, 2049 floats over -9..+9 V) of the VCA
//    compressor's phase-splitter transistor, collector and emitter.
//  - "TABBDOutput.dat": a square "Output.dat" image (513 x 513 floats over
//    -9..+9 V on both axes) of the opto compressor's LED-driver current.
//  - The output transformer's eight core curves (2048 doubles each, one per
//    standard processing rate) with their input scales.

#include <cstddef>

namespace StoredDeviceTables
{
    // The bytes of a stored table file.
    struct Image
    {
        const unsigned char* bytes;
        std::size_t size;
    };

    Image transistorB() noexcept;
    Image transistorC() noexcept;
    Image tabbd() noexcept;

    constexpr int transformerRates = 8;
    constexpr int transformerCurveLength = 2048;
    extern const double transformerCurves[transformerRates][transformerCurveLength];
    extern const double transformerCurveScales[transformerRates];
}
