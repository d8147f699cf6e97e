#pragma once

// The one table that drives the data library: every file the program reads
// from "LookUpTables" and "Cabinets", with what it holds and how it is
// computed. Each row names its file, the kind of file, the device and the
// circuit around it, the input coordinate (the idle input the chain's own
// offsets give, and the range around it), the grid, and the output scale.
// Adding a file means adding a row; the generator, the installation and the
// tests all walk this table.

#include "DataLibrary/Circuits.h"

#include <string>
#include <vector>

namespace DataLibrary
{
    enum class Kind
    {
        curve,     // one-dimensional "Output.dat" layout
        pca2,      // ".meta" + ".dat", two components, state = output 2
        pca2VinVc, // the same file, read as VinVc: state = input - output 2
        pca4,      // PCA4 ".meta" + ".dat", four components, state = output
        cabinet    // a microphone's twelve responses in a cabinet folder
    };

    enum class Device
    {
        triode,     // common-cathode triode stage (cathode or coupling capacitor as state)
        inverter,   // long-tailed-pair phase inverter
        powerHalf,  // one half of a push-pull output pair
        diode,      // diode clipper (static, or with its capacitor as state)
        transistor, // transistor stage (Ebers-Moll)
        speaker     // cabinet, speaker and microphone
    };

    // A grid axis: `steps` intervals of a power-of-two width around the idle
    // value, so the idle value (when it is a multiple of the step) lies
    // exactly on the grid and the readers' float index arithmetic is exact.
    struct Axis
    {
        double min = 0.0, max = 0.0;
        int points = 0;
        double step() const { return (max - min) / (points - 1); }
        double at (int i) const { return min + step() * i; }
    };
    Axis makeAxis (double idle, double below, double above, int steps);

    // Cabinet voicing (see Cabinets.h).
    struct SpeakerVoice
    {
        double resonance = 90.0, resonanceQ = 1.0;  // cone resonance in the box
        double openBack = 0.0;                      // 0 closed .. 1 open back
        double breakUp = 2500.0, breakUpGain = 4.0; // cone break-up peak (Hz, dB)
        double cutoff = 5500.0;                     // top of the cone's range
        double beaming = 1.0;                       // how fast off-axis darkens
        double bass = 0.0;                          // bass cabinet: lower and wider
    };

    struct MicVoice
    {
        double presence = 0.0, presenceFrequency = 5000.0; // dB
        double lowCut = 60.0;                              // Hz
        double highCut = 18000.0;                          // Hz
        double proximity = 6.0;                            // dB of bass at the grille
    };

    struct Row
    {
        std::string id;       // table id or "<cabinet>/<microphone>"
        std::string fileName; // a 1-D file not named "<id>Output.dat" (empty: the usual name)
        Kind kind = Kind::curve;
        Device device = Device::triode;
        bool ampTable = true; // amp (level fitted to the chains) or pedal (circuit volts)

        TriodeStage triode;
        LongTailedPair inverter;
        PowerHalf power;
        DiodeClipper diode;
        TransistorStage transistor;
        SpeakerVoice speaker;
        MicVoice mic;
        std::string cabinet, microphone;

        double idle = 0.0;       // table input at rest (the chain's offsets)
        double inputScale = 1.0; // triode grid volts per unit of table input (a chain factor ahead of the table)
        Axis x, y;               // input and state axes (y unused for curves)
        double scale = 1.0;      // output scale

        // Push-pull rows: the chain's grid bias, bias range and sag limit.
        double gridBias = 0.0, biasRange = 0.0, sagLimit = 0.0;

        // The circuit at rest, solved once when the catalogue is built:
        // the stage's plate and cathode, the inverter's output, the power
        // half's idle grid voltage and current, the transistor's output.
        struct Rest
        {
            double plate = 0.0, cathode = 0.0, output = 0.0, grid = 0.0, current = 0.0, tail = 0.0, emitter = 0.0;
        } rest;
        void solveRest();

        // The files this row writes, in the order the program reads them.
        std::vector<std::string> files() const;
        std::string folder() const; // "LookUpTables" or "Cabinets/<cabinet>"
    };

    const std::vector<Row>& catalogue();
    const Row* findRow (const std::string& id);

    // The cabinet folder names and microphone names.
    std::vector<std::string> cabinetNames();
    std::vector<std::string> microphoneNames();
}
