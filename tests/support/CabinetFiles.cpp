/*
 * Builds cabinet response files in memory from a sample function and saves them, so that tests
 * have library data to load. write lays out and stores the bytes, syntheticSample supplies a
 * decaying cosine, and installTestCabinet joins the two to put one cabinet into the library
 * folder.
 */
#include "support/CabinetFiles.h"

#include "Platform/PlatformPaths.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace CabinetFiles
{
    void write (const juce::File& file, const Samples& samples, int bytes, char headerByte)
    {
        std::vector<char> image (393368, 0);
        std::memset (image.data(), headerByte, 152);
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 6; ++r)
                for (int i = 0; i < 8192; ++i)
                {
                    const float v = samples (s, r, i);
                    uint32_t bits;
                    std::memcpy (&bits, &v, 4);
                    bits = juce::ByteOrder::swapIfBigEndian (bits);
                    // Sets lie 6 * 32768 = 196608 bytes apart, so the last sample ends at 152 + 2
                    // * 196608 = 393368, the image's size.
                    std::memcpy (image.data() + 152 + s * 196608 + r * 32768 + i * 4, &bits, 4);
                }
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so an old one has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // A smaller count cuts the file short, even inside the header.
        out.write (image.data(), (size_t) juce::jlimit (0, (int) image.size(), bytes));
    }

    float syntheticSample (int s, int r, int i)
    {
        const double t = (double) i;
        return (float) (0.6 * std::exp (-t / (250.0 + 40.0 * r)) * std::cos (0.07 * t * (1.0 + 0.2 * r) + 0.5 * s)
                        * (i < 6000 ? 1.0 : 0.0));
    }

    void installTestCabinet()
    {
        const auto file = Platform::cabinetFolder().getChildFile (testCabinet).getChildFile (juce::String (testMicrophone) + ".dat");
        write (file, syntheticSample);
        // Dated an hour back, as an installed library is: images are shared
        // between users only once their files have settled (SharedTables.h).
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    }
} // namespace CabinetFiles
