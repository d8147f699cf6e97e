// The cabinet data files and the impulse-response builder, on synthetic
// cabinet files written by the tests.

#include "Dsp/Cabinet/CabinetImpulseBuilder.h"
#include "Platform/PlatformPaths.h"
#include "support/CabinetFiles.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cstring>

#include <chrono>
#include <cmath>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    using Status = CabinetData::Status;
    constexpr int L = CabinetImpulse::length;

    // Random responses, one array per grid position.
    struct Grid
    {
        explicit Grid (unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            for (auto& r : data)
            {
                r.resize (L);
                for (auto& v : r)
                    v = unit (random);
            }
            for (int k = 0; k < 6; ++k)
                pointers[k] = data[(size_t) k].data();
        }
        std::vector<float> data[6];
        const float* pointers[6];
    };

    std::vector<double> build (const Grid& g, float axis, float distance, float delay = 0.0f, bool invert = false)
    {
        std::vector<double> out (L);
        CabinetImpulse::buildMicImpulse (out.data(), axis, distance, delay, invert, g.pointers);
        return out;
    }

    juce::File scratchFolder()
    {
        auto f = Platform::commonApplicationDataDirectory().getChildFile ("cabinet-scratch"); // the sandbox
        f.createDirectory();
        return f;
    }

    // Sample i of a file written by CabinetFiles::write with marker (s, r, i):
    // exact in single precision and within the samples a response may hold.
    float marker (int s, int r, int i) { return ((float) (1 + s * 6 + r) + (float) (i % 7) * 0.125f) / 16.0f; }

    //==============================================================================
    // The grid: corners, the middle column taken exactly at axis 0.5, and points
    // in between against the bilinear weights of axis column and distance row.
    TEST (CabinetImpulseBuilder, MicPositionAcrossTheGrid)
    {
        const Grid g (1u);
        struct Case
        {
            float axis, distance;
            double weight[6]; // of R0..R5
        };
        const Case cases[] = {
            { 0.0f, 0.0f, { 1, 0, 0, 0, 0, 0 } },
            { 1.0f, 0.0f, { 0, 0, 1, 0, 0, 0 } },
            { 0.0f, 1.0f, { 0, 0, 0, 1, 0, 0 } },
            { 0.5f, 1.0f, { 0, 0, 0, 0, 1, 0 } },
            { 1.0f, 1.0f, { 0, 0, 0, 0, 0, 1 } },
            { 0.5f, 0.0f, { 0, 1, 0, 0, 0, 0 } },
            { 0.25f, 0.5f, { 0.25, 0.25, 0, 0.25, 0.25, 0 } },
            { 0.75f, 0.25f, { 0, 0.375, 0.375, 0, 0.125, 0.125 } },
            { 0.125f, 0.75f, { 0.1875, 0.0625, 0, 0.5625, 0.1875, 0 } },
        };
        for (const auto& c : cases)
        {
            const auto out = build (g, c.axis, c.distance);
            const bool corner = std::count (std::begin (c.weight), std::end (c.weight), 1.0) == 1;
            for (int i = 0; i < L; ++i)
            {
                double expected = 0.0;
                for (int r = 0; r < 6; ++r)
                    expected += c.weight[r] * (double) g.data[r][(size_t) i];
                if (corner)
                    ASSERT_EQ (out[(size_t) i], expected) << "axis " << c.axis << " distance " << c.distance << " at " << i;
                else
                    ASSERT_NEAR (out[(size_t) i], expected, 1e-6) << "axis " << c.axis << " distance " << c.distance << " at " << i;
            }
        }
    }

    TEST (CabinetImpulseBuilder, PolarityNegatesEverySample)
    {
        const Grid g (2u);
        const auto plain = build (g, 0.3f, 0.6f, 0.2f);
        const auto inverted = build (g, 0.3f, 0.6f, 0.2f, true);
        for (int i = 0; i < L; ++i)
            ASSERT_EQ (inverted[(size_t) i], -plain[(size_t) i]);
    }

    // Whole-sample delays shift exactly; values outside 0..1 (from a preset) stay
    // within 0..96 samples.
    TEST (CabinetImpulseBuilder, WholeSampleDelays)
    {
        const Grid g (3u);
        const auto s = build (g, 0.0f, 0.0f);
        struct Case
        {
            float delay;
            int shift;
        };
        for (const auto& c : { Case { 1.0f, 96 }, Case { 0.5f, 48 }, Case { 0.0f, 0 }, Case { 85.4f, 96 }, Case { -3.0f, 0 },
                               Case { std::nanf (""), 0 } })
        {
            const auto out = build (g, 0.0f, 0.0f, c.delay);
            for (int k = 0; k < L; ++k)
                ASSERT_EQ (out[(size_t) k], k < c.shift ? 0.0 : s[(size_t) (k - c.shift)]) << "delay " << c.delay << " at " << k;
        }
    }

    // A fractional delay lies between its neighbouring whole shifts, nearer the
    // nearer one, and more delay never moves the response earlier.
    TEST (CabinetImpulseBuilder, FractionalDelays)
    {
        // A smooth bump, the same in every grid position.
        std::vector<float> bump (L);
        for (int i = 0; i < L; ++i)
            bump[(size_t) i] = (float) std::exp (-0.5 * std::pow ((i - 400.0) / 12.0, 2.0));
        const float* grid[6] = { bump.data(), bump.data(), bump.data(), bump.data(), bump.data(), bump.data() };
        auto built = [&] (float delay) {
            std::vector<double> out (L);
            CabinetImpulse::buildMicImpulse (out.data(), 0.0f, 0.0f, delay, false, grid);
            return out;
        };
        auto distance = [] (const std::vector<double>& a, const std::vector<double>& b) {
            double d = 0.0;
            for (size_t i = 0; i < a.size(); ++i)
                d += (a[i] - b[i]) * (a[i] - b[i]);
            return d;
        };
        const auto at10 = built (10.0f / 96.0f), at11 = built (11.0f / 96.0f), at1025 = built (10.25f / 96.0f);
        EXPECT_LT (distance (at1025, at10), distance (at1025, at11));
        EXPECT_GT (distance (at1025, at10), 0.0);

        auto centroid = [] (const std::vector<double>& v) {
            double sum = 0.0, weighted = 0.0;
            for (size_t i = 0; i < v.size(); ++i)
            {
                sum += v[i] * v[i];
                weighted += (double) i * v[i] * v[i];
            }
            return weighted / sum;
        };
        double previous = -1.0;
        for (int step = 0; step <= 384; ++step)
        {
            const double c = centroid (built ((float) step / 384.0f));
            EXPECT_GE (c, previous - 1e-9) << "step " << step;
            previous = c;
        }
        EXPECT_NEAR (previous, 496.0, 1e-6);
    }

    //==============================================================================
    TEST (CabinetImpulseBuilder, StereoAndMonoMix)
    {
        std::vector<double> a (L), b (L), left (L), right (L);
        for (int i = 0; i < L; ++i)
        {
            a[(size_t) i] = std::sin (0.01 * i);
            b[(size_t) i] = std::cos (0.03 * i);
        }
        struct Case
        {
            bool stereo, onA, onB;
            float panA, volA, panB, volB, mixAB, volAB;
            double leftA, leftB, rightA, rightB; // expected weights
        };
        const Case cases[] = {
            { true, true, false, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25, 0, 0.25, 0 },
            { true, true, false, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5, 0, 0, 0 },
            { true, false, true, 0.5f, 0.5f, 1.0f, 0.8f, 0.5f, 0.5f, 0, 0, 0, 0.8 },
            { true, true, true, 0.25f, 1.0f, 0.75f, 0.5f, 0.5f, 0.5f, 0.75, 0.125, 0.25, 0.375 },
            { true, false, false, 0.25f, 1.0f, 0.75f, 0.5f, 0.5f, 0.5f, 0.75, 0.125, 0.25, 0.375 },
            { false, true, true, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.25, 0.25, 0.25, 0.25 },
            { false, true, false, 0.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.5, 0, 0.5, 0 },
            { false, false, true, 0.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0, 0.5, 0, 0.5 },
            { false, false, false, 0.0f, 1.0f, 1.0f, 1.0f, 0.75f, 1.0f, 0.25, 0.75, 0.25, 0.75 },
        };
        for (const auto& c : cases)
        {
            CabinetImpulseBuilder::Settings s;
            s.stereo = c.stereo;
            s.a.on = c.onA;
            s.b.on = c.onB;
            s.a.panning = c.panA;
            s.a.volume = c.volA;
            s.b.panning = c.panB;
            s.b.volume = c.volB;
            s.mixAB = c.mixAB;
            s.volumeAB = c.volAB;
            CabinetImpulseBuilder::mix (s, a.data(), b.data(), left.data(), right.data());
            for (int i = 0; i < L; ++i)
            {
                ASSERT_NEAR (left[(size_t) i], c.leftA * a[(size_t) i] + c.leftB * b[(size_t) i], 1e-7); // gains in single precision
                ASSERT_NEAR (right[(size_t) i], c.rightA * a[(size_t) i] + c.rightB * b[(size_t) i], 1e-7);
            }
        }
    }

    //==============================================================================
    // 96 kHz uses the response as it is. Every other rate converts it band-
    // limited: a unit impulse (the DI box) stays flat within 0.05 dB up to
    // 16 kHz, where four-point interpolation after a filter designed for the
    // target rate left notches and peaks of up to 50 dB; the gain (the sum of
    // the response) is kept; the converted response ends where the 96 kHz data
    // and the kernel end.
    TEST (CabinetImpulseBuilder, RateConversion)
    {
        std::vector<double> x (L);
        for (int i = 0; i < L; ++i)
            x[(size_t) i] = std::sin (2.0 * 3.141592653589793 * 1000.0 * i / 96000.0) * std::exp (-i / 3000.0);
        {
            std::vector<double> y (L);
            CabinetImpulse::convertFrom96k (x.data(), y.data(), 96000.0f);
            EXPECT_EQ (y, x);
        }

        std::vector<double> impulse (L, 0.0);
        impulse[0] = 1.0;
        for (float rate : { 44100.0f, 48000.0f, 88200.0f, 128000.0f, 192000.0f })
        {
            SCOPED_TRACE (rate);
            std::vector<double> y (L);
            CabinetImpulse::convertFrom96k (impulse.data(), y.data(), rate);
            double sum = 0.0;
            for (double v : y)
                sum += v;
            EXPECT_NEAR (sum, 1.0, 1e-3);
            for (double f = 20.0; f <= 16000.0; f *= 1.07)
            {
                double re = 0.0, im = 0.0;
                for (int i = 0; i < 400; ++i) // the kernel is far shorter
                {
                    re += y[(size_t) i] * std::cos (2.0 * 3.141592653589793 * f * i / rate);
                    im -= y[(size_t) i] * std::sin (2.0 * 3.141592653589793 * f * i / rate);
                }
                ASSERT_NEAR (10.0 * std::log10 (re * re + im * im), 0.0, 0.05) << f << " Hz";
            }
        }

        std::vector<double> ones (L, 1.0), y (L);
        CabinetImpulse::convertFrom96k (ones.data(), y.data(), 44100.0f);
        const int span = (int) std::ceil (8192.0 * 44100.0 / 96000.0);
        for (int i = span + 40; i < L; ++i)
            ASSERT_EQ (y[(size_t) i], 0.0) << i;
        EXPECT_NEAR (y[(size_t) span / 2], 96000.0 / 44100.0, 1e-3); // a constant keeps its level times e
    }

    //==============================================================================
    // The data files: reading, short files, refused names and special files.
    TEST (CabinetData, FileCases)
    {
        const auto folder = scratchFolder().getChildFile ("Cabinets");
        folder.deleteRecursively();
        const auto file = CabinetData::fileFor (folder, "Cab", "Mic");

        CabinetData data;
        EXPECT_EQ (data.load (folder, "", ""), Status::none);
        EXPECT_EQ (data.load (folder, "Cab", "Mic"), Status::missing);
        EXPECT_EQ (data.getResponse (0, 0)[0], 0.0f);

        // A wrong header with the right size loads.
        CabinetFiles::write (file, marker, CabinetData::fileSize, '\xff');
        EXPECT_EQ (data.load (folder, "Cab", "Mic"), Status::loaded);
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 6; ++r)
                for (int i : { 0, 1, 4095, 8191 })
                    ASSERT_EQ (data.getResponse (s, r)[i], marker (s, r, i));

        // A short file after a long one: only response 0 of set 0, zeros after it.
        CabinetFiles::write (
            file, [] (int s, int r, int i) { return -marker (s, r, i); }, 152 + 32768);
        EXPECT_EQ (data.load (folder, "Cab", "Mic"), Status::shortFile);
        EXPECT_EQ (data.getResponse (0, 0)[8191], -marker (0, 0, 8191));
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 6; ++r)
                if (s + r > 0)
                    for (int i = 0; i < 8192; i += 13)
                        ASSERT_EQ (data.getResponse (s, r)[i], 0.0f) << s << " " << r << " " << i;

        // A damaged sample refuses the whole file: the slot is silent, never
        // loud. Subnormal samples read as zero; samples up to the limit load.
        struct Damaged
        {
            const char* what;
            float sample; // written at response 5 of set 1, sample 3
            Status expected;
        };
        const float flipped = [] {
            // The case seen in the field: one exponent bit flipped in a sample of 0.064.
            float v = 0.064f;
            uint32_t bits;
            std::memcpy (&bits, &v, 4);
            bits ^= 1u << 30;
            std::memcpy (&v, &bits, 4);
            return v;
        }();
        for (const auto& c : { Damaged { "not a number", std::nanf (""), Status::broken },
                               Damaged { "infinity", INFINITY, Status::broken },
                               Damaged { "minus infinity", -INFINITY, Status::broken },
                               Damaged { "largest float", 3.4e38f, Status::broken },
                               Damaged { "exponent bit flipped", flipped, Status::broken },
                               Damaged { "just over the limit", -16.0001f, Status::broken },
                               Damaged { "at the limit", -16.0f, Status::loaded },
                               Damaged { "a unit impulse", 1.0f, Status::loaded },
                               Damaged { "subnormal", 1e-40f, Status::loaded } })
        {
            SCOPED_TRACE (c.what);
            CabinetFiles::write (file, [&c] (int s, int r, int i) { return s == 1 && r == 5 && i == 3 ? c.sample : 0.5f; });
            EXPECT_EQ (data.load (folder, "Cab", "Mic"), c.expected);
            const float expected = c.expected == Status::broken ? 0.0f : 0.5f;
            EXPECT_EQ (data.getResponse (0, 0)[0], expected) << "the rest of a refused file is not used either";
            EXPECT_EQ (data.getResponse (1, 5)[2], expected);
            EXPECT_EQ (data.getResponse (1, 5)[3], c.expected == Status::broken || c.sample == 1e-40f ? 0.0f : c.sample);
        }

        // Names that could reach outside the cabinet folder are refused before
        // any file is touched: a file at each such place would otherwise load.
        CabinetFiles::write (folder.getChildFile ("Mic.dat"), marker);
        CabinetFiles::write (folder.getParentDirectory().getChildFile ("Mic.dat"), marker);
        struct Refused
        {
            const char* cabinet;
            const char* microphone;
        };
        for (const auto& c : { Refused { "Cab/../", "Mic" }, Refused { "..", "Mic" }, Refused { ".", "Mic" },
                               Refused { "Cab", "../Cab/Mic" }, Refused { "Cab", "" }, Refused { "", "Mic" },
                               Refused { "Cab\\..\\x", "Mic" }, Refused { "C:", "Mic" }, Refused { "/tmp", "Mic" },
                               Refused { "Cab", "Mic\n" }, Refused { "Cab", "..Mic" }, Refused { "~", "secret" },
                               Refused { "Cab", "~" }, Refused { "~", "~" }, Refused { "~nosuchuser", "Mic" },
                               Refused { "Away", "Mic" }, Refused { "Cab", "Away" } })
        {
            // A link to the folder above, and one to a file there: names that
            // are plain but lead out of the library once links are resolved.
            folder.getParentDirectory().createSymbolicLink (folder.getChildFile ("Away"), true);
            folder.getParentDirectory().getChildFile ("Mic.dat").createSymbolicLink (folder.getChildFile ("Cab/Away.dat"), true);
            EXPECT_EQ (CabinetData::fileFor (folder, c.cabinet, c.microphone), juce::File())
                << c.cabinet << " | " << c.microphone;
            EXPECT_EQ (data.load (folder, c.cabinet, c.microphone), Status::refused) << c.cabinet << " | " << c.microphone;
            EXPECT_EQ (data.getResponse (0, 0)[0], 0.0f);
        }
        EXPECT_EQ (CabinetData::fileFor (folder, "Cab", "Mic~2"), folder.getChildFile ("Cab/Mic~2.dat"));
        EXPECT_FALSE (CabinetData::isPlainName (juce::String::fromUTF8 ("A\x01")));
        EXPECT_TRUE (CabinetData::isPlainName ("4x12 Vintage (B) #2"));

        // A FIFO named like a microphone file is not opened for reading.
        const auto fifo = CabinetData::fileFor (folder, "Cab", "Pipe");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ (data.load (folder, "Cab", "Pipe"), Status::missing);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1));
        // A folder named like one, too.
        CabinetData::fileFor (folder, "Cab", "Dir").createDirectory();
        EXPECT_EQ (data.load (folder, "Cab", "Dir"), Status::missing);

        folder.deleteRecursively();
    }

    //==============================================================================
    // The whole rebuild on the library: loads when names change only, the slots
    // independent, the pair installed into the convolver.
    TEST (CabinetImpulseBuilder, RebuildReadsTheLibrary)
    {
        const auto cabinets = Platform::cabinetFolder();
        CabinetFiles::write (cabinets.getChildFile ("Builder A").getChildFile ("Mic 1.dat"), marker);
        CabinetFiles::write (cabinets.getChildFile ("Builder A").getChildFile ("Mic 2.dat"),
                             [] (int s, int r, int i) { return 2.0f * marker (s, r, i); });

        ZeroLatencyConvolver conv (2);
        CabinetImpulseBuilder builder;
        CabinetImpulseBuilder::Settings s;
        s.stereo = true;
        s.a.on = true;
        s.a.cabinet = "Builder A";
        s.a.microphone = "Mic 1";
        s.a.panning = 0.0f;
        s.a.volume = 1.0f;
        s.b.cabinet = "Builder A";
        s.b.microphone = "Missing Mic";

        builder.rebuild (s, 96000.0f, conv);
        EXPECT_EQ (builder.getFileLoads(), 2);
        EXPECT_EQ (builder.getSlotStatus (0), Status::loaded);
        EXPECT_EQ (builder.getSlotStatus (1), Status::missing);
        EXPECT_TRUE (builder.hasMissingData());
        ASSERT_TRUE (conv.takeOver());
        EXPECT_TRUE (conv.isHighSetActive());
        for (int i : { 0, 1, 100, 8191 })
        {
            EXPECT_EQ (conv.getActiveImpulse (0)[i], (double) marker (0, 0, i)) << i;
            EXPECT_EQ (conv.getActiveImpulse (1)[i], 0.0) << i;
            EXPECT_EQ (builder.getMicImpulse (1)[i], 0.0);
        }

        // Other parameters rebuild without reading a file.
        s.a.angleSet1 = true;
        s.a.axis = 1.0f;
        s.a.distance = 1.0f;
        builder.rebuild (s, 48000.0f, conv);
        EXPECT_EQ (builder.getFileLoads(), 2);
        ASSERT_TRUE (conv.takeOver());
        EXPECT_FALSE (conv.isHighSetActive());
        EXPECT_EQ (builder.getMicImpulse (0)[5], (double) marker (1, 5, 5));

        // A new microphone name in slot B reads that file only, and A is unchanged.
        s.b.microphone = "Mic 2";
        builder.rebuild (s, 48000.0f, conv);
        EXPECT_EQ (builder.getFileLoads(), 3);
        EXPECT_FALSE (builder.hasMissingData());
        EXPECT_EQ (builder.getMicImpulse (1)[7], 2.0 * (double) marker (0, 0, 7));
        EXPECT_EQ (builder.getMicImpulse (0)[5], (double) marker (1, 5, 5));

        // Empty names are no error: the slot is silent by choice.
        s.b.cabinet = s.b.microphone = "";
        builder.rebuild (s, 48000.0f, conv);
        EXPECT_EQ (builder.getSlotStatus (1), Status::none);
        EXPECT_FALSE (builder.hasMissingData());

        cabinets.getChildFile ("Builder A").deleteRecursively();
    }
}
