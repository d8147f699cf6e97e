// Every table lookup fed NaN, +-infinity and huge values stays finite and
// within the range of its table: positions are compared in floating point
// before any index is formed.

#include "Dsp/Blocks/CurveTables.h"
#include "Dsp/Blocks/OpampLimiter.h"
#include "Dsp/Blocks/ParametricNLBlock.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/SelfLoadingTableReaders.h"
#include "Dsp/Blocks/TableReaders.h"
#include "Dsp/Blocks/TransformerSS.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Feeds one list of extreme inputs to each lookup and shaper through a common check. Each test
    // sets up its blocks, wraps one sample's way through them in a Block with the range the output
    // must keep, and hands that to check. The ranges come from the table's own extremes where the
    // test has the table at hand, from weights times peak for the weighted readers, and from fixed
    // limits elsewhere. The list matters because turning NaN, or a value too large for an int,
    // into an index is undefined in C++.
    const double hostile[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e12, -1e12, 1e300, -1e300,
                               std::numeric_limits<double>::denorm_min(), 0.0 };

    // Lets readers with different calls share one check. The functions mostly hold references or
    // pointers to blocks local to a test, so a Block must not outlive them. Both ends of the range
    // are allowed values.
    struct Block
    {
        const char* name;
        std::function<double (double)> process; // one sample through the block
        double low, high;                       // the range its output must stay in
    };

    // The same object takes the whole list in order, so a block that keeps state meets each value
    // after the ones before it. A NaN output fails all three expectations, since comparisons with
    // NaN are false. The last call shows whether such a state has recovered enough to give a
    // finite value again.
    void check (const Block& b)
    {
        SCOPED_TRACE (b.name);
        for (int round = 0; round < 2; ++round) // twice: recurrent states see hostile values too
            for (double x : hostile)
            {
                const double y = b.process (x);
                EXPECT_TRUE (std::isfinite (y)) << x;
                EXPECT_GE (y, b.low) << x;
                EXPECT_LE (y, b.high) << x;
            }
        // And a normal input afterwards gives a normal output.
        EXPECT_TRUE (std::isfinite (b.process (0.25)));
    }

    // Values swing within -3..3 and differ from entry to entry, such as 0 at i = 0 and 2.988 at i
    // = 4. The fixed limits further down rest on this peak of 3.
    std::vector<float> wavyTable (int n)
    {
        std::vector<float> t ((size_t) n);
        for (int i = 0; i < n; ++i)
            t[(size_t) i] = (float) std::sin (0.37 * i) * 3.0f;
        return t;
    }

    // Linear interpolation between two entries cannot leave the span of the table, so its extremes
    // bound a reader's output. The table must not be empty, as both iterators are dereferenced.
    std::pair<double, double> bounds (const std::vector<float>& t)
    {
        const auto mm = std::minmax_element (t.begin(), t.end());
        return { *mm.first, *mm.second };
    }

    TEST (LookupRobustness, CurveTables)
    {
        FLLUT1 fllut1;
        FLLUT2 fllut2;
        FCLUT2 fclut2;
        HBPLUT2 hbplut2;
        TanhLUT tanhTable;
        for (const CurveTable* t : std::initializer_list<const CurveTable*> { &fllut1, &fllut2, &fclut2, &hbplut2, &tanhTable })
        {
            double low = t->entry (0), high = low;
            // Every seventh entry is enough to find the range roughly; the last one is added below
            // because steps of 7 may pass over it, and large inputs can end there.
            for (int i = 0; i < CurveTable::numEntries; i += 7)
            {
                low = std::min (low, t->entry (i));
                high = std::max (high, t->entry (i));
            }
            high = std::max (high, t->entry (CurveTable::lastIndex));
            check ({ "curve table", [t] (double x) { return t->lookup (x); }, low, high });
        }
    }

    TEST (LookupRobustness, LentTableReaders)
    {
        const auto table = wavyTable (64);
        const auto [low, high] = bounds (table);
        Tube1TableReader tube;
        Transistor1TableReader transistor;
        Diode1TableReader diode;
        for (TableReader1D* r : std::initializer_list<TableReader1D*> { &tube, &transistor, &diode })
        {
            r->setGeometry (-4.0f, 4.0f, 64);
            r->setTable (table.data());
            r->update();
            check ({ "1-D reader", [r] (double x) { r->processMono (x); return x; }, low, high });
            // The right channel gets the opposite sign and is the one returned, so +infinity on
            // the left is checked as -infinity on the right.
            check ({ "1-D reader, stereo", [r] (double x) { double l = x, rr = -x; r->processStereo (l, rr); return rr; }, low, high });
        }

        const int nx = 9, ny = 7;
        // Four planes of 9 x 7 = 63 entries, 252 in all. The two-component readers get planes 0
        // and 1 as one set and planes 2 and 3 as the other; the PCA4 reader is handed all of them
        // from the start.
        const auto planes = wavyTable (4 * nx * ny);
        std::vector<float> weights (32, 0.5f), bias (8, 0.125f);
        // Four components of at most 3, each weighted by 0.5, plus the bias: 6 + 0.125 = 6.125,
        // with a little room for rounding. Two components reach only 3.125, so the limit is loose
        // for those readers.
        const double limit = 4 * 0.5 * 3.0 + 0.125 + 1e-6;

        Tube2TableReaderPCA pca;
        Tube2TableReaderPCA_VinVc vinvc;
        for (Tube2TableReaderPCA* r : std::initializer_list<Tube2TableReaderPCA*> { &pca, &vinvc })
        {
            r->setGeometry (-2.0f, 2.0f, nx, -1.0f, 1.0f, ny);
            r->setTables (planes.data(), weights.data(), bias.data(), planes.data() + 2 * nx * ny, weights.data(), bias.data());
            r->update();
            check ({ "2-component reader", [r] (double x) { r->processMono (x); return x; }, -limit, limit });
        }

        Diode2TableReaderPCA4 pca4;
        pca4.setGeometry (-2.0f, 2.0f, nx, -1.0f, 1.0f, ny);
        pca4.setTables (planes.data(), weights.data(), bias.data());
        pca4.update();
        check ({ "PCA4 reader", [&] (double x) { pca4.processMono (x); return x; }, -limit, limit });
    }

    TEST (LookupRobustness, PushPullReaders)
    {
        const auto table = wavyTable (64);
        const auto [low, high] = bounds (table);
        TubePP1SagBias pp1;
        pp1.setGeometry (-4.0f, 4.0f, 64);
        pp1.setTable (table.data());
        pp1.setSampleRate (48000.0f);
        pp1.update();
        pp1.setSagAmount (1.0f);
        // The range is that of a difference between two table values: the largest less the
        // smallest, and the same negated, so close to -6..6 here.
        check ({ "TubePP1SagBias", [&] (double x) { pp1.processMono (x); return x; }, low - high, high - low });

        const int nx = 9, ny = 7;
        const auto planes = wavyTable (2 * nx * ny);
        std::vector<float> weights (16, 0.5f), bias (8, 0.0f);
        TubePP2PCASagBias pp2;
        pp2.setGeometry (-2.0f, 2.0f, nx, -1.0f, 1.0f, ny);
        pp2.setTables (planes.data(), weights.data(), bias.data(), planes.data(), weights.data(), bias.data());
        pp2.setSampleRate (48000.0f);
        pp2.update();
        pp2.setSagAmount (1.0f);
        // Two components of at most 3, weighted by 0.5 and without bias, give 3 for each side; the
        // difference of two sides is then at most 6.
        check ({ "TubePP2PCASagBias", [&] (double x) { pp2.processMono (x); return x; }, -6.0, 6.0 });
    }

    TEST (LookupRobustness, SelfLoadingReaders)
    {
        BossTransistorBTableReader b;
        b.setSampleRate (88200.0f);
        // Here the table is asked for by name and not passed in as data. The name and rate are set
        // first, then update and swapTables run, and only then is the reader checked.
        b.setTableName ("TransistorB", false);
        b.update();
        b.swapTables();
        check ({ "TransistorB", [&] (double x) { b.processMono (x); return x; }, 4.5, 9.0 });

        DODTABBDTableReader tabbd;
        tabbd.setSampleRate (88200.0f);
        tabbd.setTableName ("TABBD", false);
        tabbd.update();
        tabbd.swapTables();
        // The first path drives both coordinates out of range at once with opposite signs. The
        // second holds one at an ordinary 0.1, so that the other axis is tested alone.
        check ({ "TABBD along (x, -x)", [&] (double x) { double y = -x; tabbd.processMono2D (x, y); return x; }, 0.0, 1.7e-3 });
        check ({ "TABBD along (x, 0.1)", [&] (double x) { tabbd.processMono2D (x, 0.1); return x; }, 0.0, 1.7e-3 });
    }

    TEST (LookupRobustness, LimiterShaperAndTransformer)
    {
        OpampLimiter limiter;
        check ({ "OpampLimiter", [&] (double x) { limiter.processMono (x); return x; }, -1.31, 1.31 });
        check ({ "soft limit", [] (double x) { return OpampLimiter::softLimit (x); }, -4.4001, 4.4001 });

        OpampNLBlock opamp;
        opamp.setSampleRate (96000.0f);
        opamp.update();
        check ({ "OpampNLBlock", [&] (double x) { opamp.processMono (x); return x; }, -4.5, 4.5 });

        ParametricNLBlock block;
        block.update();
        // This block works on float buffers, so the input is narrowed first: 1e300 is too large
        // for a float and arrives as infinity, while the smallest double arrives as 0.
        check ({ "ParametricNLBlock", [&] (double x) { float f = (float) x; block.processMono (&f, 1); return (double) f; }, -1.0, 1.0 });

        TransformerSS transformer;
        transformer.setSampleRate (44100.0f);
        transformer.update();
        // Comes to about 34808 and grows with the sample rate, so the 44100 here has to match the
        // rate set above. The 1.31 is the same bound the limiter is held to.
        const double swing = 2.31739506256 * 0.13 * 44100.0 * 2.0 * 1.31;
        check ({ "TransformerSS", [&] (double x) { transformer.processMono (x); return x; }, -swing, swing });
    }
}
