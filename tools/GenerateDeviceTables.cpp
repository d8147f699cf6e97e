// Generates the device tables stored in the program, from device physics:
//
//   TransistorBOutput.dat, TransistorCOutput.dat  the phase splitter of the VCA
//       compressor's rectifier: one NPN transistor (Ebers-Moll) with equal
//       10 kOhm collector and emitter resistors from 9 V; the input voltage
//       drives the base. B is the collector (inverted output), C the emitter
//       (in-phase output). 2049 points over -9..+9 V.
//   TABBDOutput.dat  the LED driver of the opto compressor's side chain: two
//       NPN transistors whose bases take the two drive voltages, emitters to
//       ground, collectors joined and fed from 9 V through a red LED and a
//       4.3 kOhm resistor. The value is the LED current. 513 x 513 points over
//       -9..+9 V on both axes (entry i*513 + j for x index i, y index j).
//   Output transformer curves  a one-state model of the core, eight curves of
//       2048 points, one per standard processing rate (see writeTransformer).
//
// All transistors share one device: Is = 54.2 fA, forward beta 300, reverse
// beta 11.9, thermal voltage 25 mV.
//
// Usage: fdek_generate_device_tables <output folder>
// The project regenerates Source/Dsp/Blocks/Generated with
//   cmake --build build --target regenerate_device_tables
// The output is deterministic; the files are committed.

#include "DataLibrary/Devices.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // ---------------------------------------------------------------- devices
    constexpr double Vt = 0.025;
    constexpr double Is = 5.42e-14;
    constexpr double betaF = 300.0;
    constexpr double betaR = 11.9;
    constexpr double supply = 9.0;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "fdek_generate_device_tables: %s\n", what);
        std::exit (1);
    }

    double safeExp (double v) { return std::exp (v > 700.0 ? 700.0 : v); }

    // The data library's Ebers-Moll transport model (one device model for
    // every transistor table): collector and emitter currents of an NPN from
    // its base-emitter and base-collector voltages.
    const DataLibrary::Transistor device { Is, betaF, betaR };
    static_assert (DataLibrary::Transistor::thermalVoltage == Vt, "one thermal voltage for both generators");

    DataLibrary::Transistor::Currents npn (double vbe, double vbc) { return device.currents (vbe, vbc); }

    // ------------------------------------------------------- phase splitter
    // Node voltages (emitter ve, collector vc) for base voltage x, solved by
    // damped Newton from a starting point.
    void solvePhaseSplitter (double x, double& ve, double& vc)
    {
        constexpr double R = 10000.0;
        for (int iteration = 0; iteration < 500; ++iteration)
        {
            const double ebe = safeExp ((x - ve) / Vt), ebc = safeExp ((x - vc) / Vt);
            const auto i = npn (x - ve, x - vc);
            const double f1 = i.emitter - ve / R;
            const double f2 = i.collector - (supply - vc) / R;
            // Derivatives with respect to ve and vc.
            const double a11 = -Is * ebe / Vt * (1.0 + 1.0 / betaF) - 1.0 / R;
            const double a12 = Is * ebc / Vt;
            const double a21 = -Is * ebe / Vt;
            const double a22 = Is * ebc / Vt * (1.0 + 1.0 / betaR) + 1.0 / R;
            const double det = a11 * a22 - a12 * a21;
            double d1 = (f1 * a22 - a12 * f2) / det;
            double d2 = (a11 * f2 - a21 * f1) / det;
            const double largest = std::fmax (std::fabs (d1), std::fabs (d2));
            if (largest > 0.1)
            {
                d1 *= 0.1 / largest;
                d2 *= 0.1 / largest;
            }
            ve -= d1;
            vc -= d2;
            if (largest < 1e-13)
                return;
        }
        fail ("phase splitter did not converge");
    }

    // --------------------------------------------------------- LED driver
    constexpr double ledResistor = 4300.0;
    constexpr double ledEmission = 2.0;
    constexpr double ledCurrentMax = 1.633785e-3; // both transistors fully on

    double transistorPairCurrent (double x, double y, double vc)
    {
        return npn (x, x - vc).collector + npn (y, y - vc).collector;
    }

    // The collector node for a given LED current and LED saturation current.
    double collectorVoltage (double current, double ledIs)
    {
        return supply - current * ledResistor - ledEmission * Vt * std::log1p (current / ledIs);
    }

    // LED current for drive voltages x and y: bisection on the logarithm of
    // the current, where the transistors' collector current equals it.
    double ledCurrent (double x, double y, double ledIs)
    {
        double lo = std::log (1e-22), hi = std::log (supply / ledResistor);
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            const double current = std::exp (mid);
            if (transistorPairCurrent (x, y, collectorVoltage (current, ledIs)) > current)
                lo = mid;
            else
                hi = mid;
        }
        return std::exp (0.5 * (lo + hi));
    }

    // The LED's saturation current that makes the fully driven pair pass
    // ledCurrentMax: the saturated collector voltage first, then the LED.
    double ledSaturationCurrent()
    {
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 200; ++i)
        {
            const double vc = 0.5 * (lo + hi);
            if (transistorPairCurrent (supply, supply, vc) > ledCurrentMax)
                hi = vc;
            else
                lo = vc;
        }
        const double vc = 0.5 * (lo + hi);
        const double ledVoltage = supply - vc - ledCurrentMax * ledResistor;
        return ledCurrentMax / std::expm1 (ledVoltage / (ledEmission * Vt));
    }

    // ------------------------------------------------------------- output
    std::string floatLiteral (float v)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.9g", (double) v);
        std::string s (text);
        if (s.find_first_of (".e") == std::string::npos)
            s += ".0";
        return s + "f";
    }

    std::string doubleLiteral (double v)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.17g", v);
        std::string s (text);
        if (s.find_first_of (".e") == std::string::npos)
            s += ".0";
        return s;
    }

    void putInt (std::vector<unsigned char>& bytes, int offset, std::int32_t v)
    {
        std::uint32_t u;
        std::memcpy (&u, &v, 4);
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (offset + i)] = (unsigned char) ((u >> (8 * i)) & 0xff);
    }

    void putFloat (std::vector<unsigned char>& bytes, int offset, float v)
    {
        std::int32_t bits;
        std::memcpy (&bits, &v, 4);
        putInt (bytes, offset, bits);
    }

    std::vector<unsigned char> outputHeader (const char* name, int points, int count, float min, float max)
    {
        std::vector<unsigned char> h (164, 0);
        std::memcpy (h.data(), name, std::strlen (name));
        putInt (h, 128, 1);
        putFloat (h, 132, 0.0f);
        putInt (h, 136, points);
        putInt (h, 140, 1);
        putInt (h, 144, count);
        putFloat (h, 148, min);
        putFloat (h, 152, max);
        return h;
    }

    struct Writer
    {
        explicit Writer (const std::string& path) : file (std::fopen (path.c_str(), "w"))
        {
            if (file == nullptr)
                fail (("cannot write " + path).c_str());
        }
        ~Writer() { std::fclose (file); }

        void print (const std::string& s) { std::fputs (s.c_str(), file); }

        template <typename T, typename Format>
        void list (const std::vector<T>& values, int perLine, Format&& format)
        {
            for (size_t i = 0; i < values.size(); ++i)
            {
                print ((i % (size_t) perLine == 0 ? "        " : " ") + format (values[i]) + ",");
                if (i % (size_t) perLine == (size_t) perLine - 1 || i + 1 == values.size())
                    print ("\n");
            }
        }

        FILE* file;
    };

    const char* banner =
        "// Generated by tools/GenerateDeviceTables.cpp; do not edit. Regenerate with\n"
        "//   cmake --build build --target regenerate_device_tables\n\n";

    void writeOutputImage (Writer& w, const char* typeName, const char* objectName, const char* accessor,
                           const std::vector<unsigned char>& header, const std::vector<float>& values)
    {
        w.print ("namespace\n{\n    const " + std::string (typeName) + " " + objectName + " = {\n    {\n");
        std::vector<int> headerInts (header.begin(), header.end());
        w.list (headerInts, 16, [] (int b) { return std::to_string (b); });
        w.print ("    },\n    {\n");
        w.list (values, 6, floatLiteral);
        w.print ("    } };\n}\n\n");
        w.print ("StoredDeviceTables::Image StoredDeviceTables::" + std::string (accessor) + "() noexcept\n{\n"
                                                                                             "    return { reinterpret_cast<const unsigned char*> (&"
                 + objectName + "), sizeof ("
                 + objectName + ") };\n}\n\n");
    }

    void writeTransistorTables (const std::string& folder)
    {
        constexpr int n = 2049;
        std::vector<float> b ((size_t) n), c ((size_t) n);
        double ve = 0.0, vc = supply;
        for (int i = 0; i < n; ++i)
        {
            const double x = -9.0 + 18.0 * i / (n - 1);
            solvePhaseSplitter (x, ve, vc);
            b[(size_t) i] = (float) vc;
            c[(size_t) i] = (float) ve;
        }

        Writer w (folder + "/StoredTransistorTables.cpp");
        w.print (banner);
        w.print ("// Phase-splitter transistor: collector (B) and emitter (C) voltage over the\n"
                 "// base voltage -9..+9 V, as complete \"Output.dat\" images.\n\n"
                 "#include \"Dsp/Blocks/StoredDeviceTables.h\"\n\n"
                 "namespace\n{\n"
                 "    struct TransistorTableImage\n    {\n"
                 "        unsigned char header[164];\n        float values[2049];\n    };\n"
                 "    static_assert (sizeof (TransistorTableImage) == 8360, \"an Output.dat image of 2049 points\");\n"
                 "}\n\n");
        writeOutputImage (w, "TransistorTableImage", "transistorBImage", "transistorB",
                          outputHeader ("TransistorBOutput.dat", n, n, -9.0f, 9.0f), b);
        writeOutputImage (w, "TransistorTableImage", "transistorCImage", "transistorC",
                          outputHeader ("TransistorCOutput.dat", n, n, -9.0f, 9.0f), c);
    }

    void writeTabbdTable (const std::string& folder)
    {
        constexpr int n = 513;
        const double ledIs = ledSaturationCurrent();
        std::vector<float> values ((size_t) n * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
            {
                const double x = -9.0 + 18.0 * i / (n - 1), y = -9.0 + 18.0 * j / (n - 1);
                const float v = (float) ledCurrent (x, y, ledIs);
                values[(size_t) (i * n + j)] = v; // symmetric in its two inputs
                values[(size_t) (j * n + i)] = v;
            }

        Writer w (folder + "/StoredTabbdTable.cpp");
        w.print (banner);
        w.print ("// LED current of the two-transistor LED driver over two drive voltages\n"
                 "// -9..+9 V, as a complete square \"Output.dat\" image.\n\n"
                 "#include \"Dsp/Blocks/StoredDeviceTables.h\"\n\n"
                 "namespace\n{\n"
                 "    struct TabbdTableImage\n    {\n"
                 "        unsigned char header[164];\n        float values[263169];\n    };\n"
                 "    static_assert (sizeof (TabbdTableImage) == 1052840, \"an Output.dat image of 513 x 513 points\");\n"
                 "}\n\n");
        writeOutputImage (w, "TabbdTableImage", "tabbdImage", "tabbd",
                          outputHeader ("TABBDOutput.dat", n, n * n, -9.0f, 9.0f), values);
    }

    // ------------------------------------------------------- transformer
    // The core's flux is the state. A magnetising branch with a linear region
    // and a power-law saturation, i(phi) = phi/L + k*phi^p, behind the source
    // resistance R: d(phi)/dt = v - R*i(phi). Backward Euler at rate fs:
    //   phi' + (R/fs) * i(phi') = phi + v/fs.
    // In the transformer's normalisation the argument is u = A*phi + (B1+B2)*x
    // with A = 2.004166666666667*fs, so curve(u) = phi' solving
    //   phi' + (g*phi' + a*phi'^p)/fs = u/A,   g = R/L, a = R*k.
    // g sets the small-signal leak (A * slope = 1/(1 + g/fs), a corner near
    // 3.2 Hz at every rate); a and p set where the core saturates. Per rate
    // they are fitted so that the curve passes through three reference points:
    // the entries 1024 (small-signal slope), 1535 and 2047 (saturation).
    struct TransformerRate
    {
        double rate, scale, reference1024, reference1535, reference2047;
    };

    const TransformerRate transformerRates[8] = {
        { 44100.0, 132863.0, 0.0007340374378, 0.7504669584, 1.3053697212856485 },
        { 48000.0, 144392.0, 0.0007329435506, 0.7493867303, 1.3056380056336656 },
        { 88200.0, 263207.0, 0.0007272427053, 0.7437492533, 1.307139663987328 },
        { 96000.0, 286256.0, 0.0007266777024, 0.7431896332, 1.3072970692185264 },
        { 176400.0, 523816.0, 0.0007237350398, 0.7402726088, 1.3081468971401637 },
        { 192000.0, 569909.0, 0.0007234485997, 0.7399885081, 1.3082330424667084 },
        { 352800.0, 1045000.0, 0.0007219574211, 0.7385086948, 1.3086881445414191 },
        { 384000.0, 1137182.0, 0.0007218128513, 0.7383651982, 1.308733336900381 },
    };

    constexpr double stateCoefficient = 2.004166666666667;
    constexpr int curveLength = 2048;

    double curveArgument (double scale, int i) { return -scale + i * 2.0 * scale / (curveLength - 1); }

    struct Core
    {
        double g, a, p, rate;

        double drop (double phi) const { return (g * phi + a * std::pow (phi, p)) / rate; }

        // phi >= 0 with phi + drop(phi) = target (monotone, by bisection).
        double solve (double target) const
        {
            double lo = 0.0, hi = target;
            for (int i = 0; i < 200; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                if (mid + drop (mid) > target)
                    hi = mid;
                else
                    lo = mid;
            }
            return 0.5 * (lo + hi);
        }
    };

    Core fitCore (const TransformerRate& r)
    {
        const double A = stateCoefficient * r.rate;
        // Required R*i(phi) at the three reference points.
        auto need = [&] (int index, double phi) { return (curveArgument (r.scale, index) / A - phi) * r.rate; };
        const double n1 = need (1024, r.reference1024), n2 = need (1535, r.reference1535), n3 = need (2047, r.reference2047);
        Core core { n1 / r.reference1024, 0.0, 1.0, r.rate };
        for (int iteration = 0; iteration < 20; ++iteration)
        {
            const double m2 = n2 - core.g * r.reference1535, m3 = n3 - core.g * r.reference2047;
            core.p = std::log (m3 / m2) / std::log (r.reference2047 / r.reference1535);
            core.a = m2 / std::pow (r.reference1535, core.p);
            core.g = (n1 - core.a * std::pow (r.reference1024, core.p)) / r.reference1024;
        }
        return core;
    }

    void writeTransformer (const std::string& folder)
    {
        Writer w (folder + "/TransformerCurves.cpp");
        w.print (banner);
        w.print ("// Output-transformer core curves, one per standard processing rate\n"
                 "// (44.1, 48, 88.2, 96, 176.4, 192, 352.8, 384 kHz): the new flux for the\n"
                 "// argument u over -scale..+scale, entry i at u = -scale + i*2*scale/2047.\n\n"
                 "#include \"Dsp/Blocks/StoredDeviceTables.h\"\n\n");
        std::string scales = "const double StoredDeviceTables::transformerCurveScales[8] = {";
        for (const auto& r : transformerRates)
            scales += " " + doubleLiteral (r.scale) + ",";
        w.print (scales + " };\n\n");
        w.print ("const double StoredDeviceTables::transformerCurves[8][2048] = {\n");
        for (const auto& r : transformerRates)
        {
            const auto core = fitCore (r);
            const double A = stateCoefficient * r.rate;
            std::vector<double> curve ((size_t) curveLength);
            for (int i = curveLength / 2; i < curveLength; ++i)
            {
                const double phi = core.solve (curveArgument (r.scale, i) / A);
                curve[(size_t) i] = phi;
                curve[(size_t) (curveLength - 1 - i)] = -phi; // odd
            }
            char comment[200];
            std::snprintf (comment, sizeof (comment), "    // %.0f Hz: R/L = %.6f, saturation %.6g * phi^%.6f\n    {\n",
                           r.rate, core.g, core.a, core.p);
            w.print (comment);
            w.list (curve, 4, doubleLiteral);
            w.print ("    },\n");
        }
        w.print ("};\n");
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: fdek_generate_device_tables <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    writeTransistorTables (folder);
    writeTabbdTable (folder);
    writeTransformer (folder);
    return 0;
}
