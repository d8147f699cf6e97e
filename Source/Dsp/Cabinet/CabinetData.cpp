/*
 * Finds, reads and checks one microphone slot's data file and hands out pointers into the
 * resulting image. load turns the names into a file through fileFor, then asks SharedTables for
 * the image, with read as the function that makes it. The getters return pointers into that image
 * without copying, so they have to be fetched again after another load.
 */
#include "Dsp/Cabinet/CabinetData.h"

#include "Dsp/Blocks/SharedTables.h"
#include "Platform/PlatformFiles.h"
#include "Platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert (CabinetData::headerSize % 4 == 0, "the samples are read in place as floats");
static_assert (CabinetData::fileSize == CabinetData::headerSize + CabinetData::numAngleSets * CabinetData::angleSetBytes,
               "the file is a header and two angle sets");

bool CabinetData::isPlainName (const juce::String& name) { return Platform::isPlainName (name); }

juce::File CabinetData::fileFor (const juce::File& cabinetFolder, const juce::String& cabinetName,
                                 const juce::String& microphoneName)
{
    if (! isPlainName (cabinetName) || ! isPlainName (microphoneName))
        return {};
    return Platform::fileInsideFolder (cabinetName + "/" + microphoneName + ".dat", cabinetFolder);
}

CabinetData::Status CabinetData::load (const juce::File& cabinetFolder, const juce::String& cabinetName,
                                       const juce::String& microphoneName)
{
    // The old share goes first, so each early return below leaves the slot silent.
    image.reset();
    // Only two empty names mean a slot left unused; a single empty one goes on to fileFor and is
    // refused.
    if (cabinetName.isEmpty() && microphoneName.isEmpty())
        return status = Status::none;
    const auto file = fileFor (cabinetFolder, cabinetName, microphoneName);
    if (file == juce::File())
        return status = Status::refused;

    // Used only when no image comes back; read changes it to broken for a bad sample.
    Status failure = Status::missing;
    image = SharedTables::fetch<Image> ("cabinet", { file }, [&file, &failure] { return read (file, failure); });
    return status = image != nullptr ? image->status : failure;
}

std::unique_ptr<CabinetData::Image> CabinetData::read (const juce::File& file, Status& failure)
{
    auto made = std::make_unique<Image>();
    // The empty parentheses zero the array, which is what makes the tail of a short file silent.
    made->floats.reset (new float[(size_t) fileSize / 4]());
    float* floats = made->floats.get();
    const auto read = Platform::readRegularFile (file, floats, (size_t) fileSize);
    if (read < 0)
    {
        failure = Status::missing;
        return nullptr;
    }

    // Samples as little-endian floats. One that is not a finite number
    // within +-maxSample refuses the whole file (a damaged copy must not
    // sound); subnormal ones read as zero.
    float* samples = floats + headerSize / 4;
    // (393368 - 152) / 4 = 98304 samples, which is 12 responses of 8192.
    const int count = (fileSize - headerSize) / 4;
    for (int i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, samples + i, 4);
        // The swap is done on the integer bits, before they are treated as a float.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        float v;
        std::memcpy (&v, &bits, 4);
        // Written as a negated test so that NaN, which fails every comparison, is refused along
        // with infinities and large values.
        if (! (std::abs (v) <= maxSample))
        {
            failure = Status::broken;
            return nullptr;
        }
        samples[i] = std::isnormal (v) ? v : 0.0f;
    }
    made->status = read < fileSize ? Status::shortFile : Status::loaded;
    return made;
}

const float* CabinetData::getImage() const noexcept
{
    return image != nullptr ? image->floats.get() : nullptr;
}

const float* CabinetData::getResponse (int angleSet, int r) const noexcept
{
    // Every response of a slot without a usable file is silence.
    static const float silence[responseLength] = {};
    if (image == nullptr)
        return silence;
    // Indices out of range are moved to the nearest valid one, so the offset below stays inside
    // the image.
    angleSet = juce::jlimit (0, numAngleSets - 1, angleSet);
    r = juce::jlimit (0, responsesPerSet - 1, r);
    // The offset is formed in bytes, then divided into floats: set 1, response 2 is (152 + 196608
    // + 65536) / 4 = 65574.
    return image->floats.get() + (headerSize + angleSet * angleSetBytes + r * responseBytes) / 4;
}

void CabinetData::getAngleSet (int angleSet, const float* responses[responsesPerSet]) const noexcept
{
    for (int r = 0; r < responsesPerSet; ++r)
        responses[r] = getResponse (angleSet, r);
}
