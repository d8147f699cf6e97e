#include "Gui/Controls/HalvexArtwork.h"

#include "ArtworkData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace
{
    std::atomic<int> unknownNames { 0 };

    const char* findResource (const juce::String& fileName, int& size)
    {
        for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
            if (fileName == ArtworkData::originalFilenames[i])
                return ArtworkData::getNamedResource (ArtworkData::namedResourceList[i], size);
        size = 0;
        return nullptr;
    }

    // Decoded straight from the embedded bytes (not through ImageCache,
    // whose singleton and timer belong to the message thread), so the
    // background decoder and the message thread can share the table.
    juce::Image decode (const juce::String& fileName)
    {
        int size = 0;
        const char* data = findResource (fileName, size);
        if (data == nullptr || size == 0)
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    struct Registry
    {
        std::mutex lock;                                     // guards byName (the decoder thread adds to it)
        std::map<juce::String, juce::Image> byName;          // keeps every fetched picture alive
        std::map<const juce::ImagePixelData*, juce::String> names; // 1x pixels -> table name (message thread)
        std::thread decoder;

        ~Registry()
        {
            if (decoder.joinable())
                decoder.join();
        }

        // The first picture stored under a name wins, so the message thread
        // and the decoder never hand out two different copies of one name.
        juce::Image store (const juce::String& fileName, const juce::Image& image)
        {
            const std::lock_guard<std::mutex> hold (lock);
            return byName.emplace (fileName, image).first->second;
        }

        juce::Image find (const juce::String& fileName)
        {
            const std::lock_guard<std::mutex> hold (lock);
            auto found = byName.find (fileName);
            return found == byName.end() ? juce::Image() : found->second;
        }
    };

    Registry& registry()
    {
        static Registry instance;
        return instance;
    }

    juce::Image load (const juce::String& fileName)
    {
        auto& reg = registry();
        if (auto image = reg.find (fileName); image.isValid())
            return image;

        // Not decoded yet (or the decoder has not reached it): decode here.
        auto image = decode (fileName);
        return image.isValid() ? reg.store (fileName, image) : image;
    }

    std::atomic<bool> aheadStarted { false };
    std::atomic<bool> decoderDone { false };
    std::atomic<bool> typefacesDone { false };
}

void HalvexArtwork::prepareAhead()
{
    if (aheadStarted.exchange (true))
        return;

    // The 1x pictures, on a thread of their own: PNG decoding touches no
    // shared JUCE state. The 2x companions wait for a scaled display.
    registry().decoder = std::thread ([]
    {
        for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
        {
            const juce::String file (ArtworkData::originalFilenames[i]);
            if (file.endsWith (".png") && ! file.endsWith ("_2x.png") && ! registry().find (file).isValid())
                if (auto image = decode (file); image.isValid())
                    registry().store (file, image);
        }
        decoderDone = true;
    });

    // Creating the typefaces makes JUCE scan the system's font folders
    // once (a few hundred ms on Linux). That list is not thread-safe, so
    // it is built on the message thread, but as soon as the thread is idle
    // rather than inside the first editor opening.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([]
        {
            getTypeface (false);
            // The display connection too (libraries loaded, screens read),
            // which the first window would otherwise wait for.
            juce::Desktop::getInstance().getDisplays();
            typefacesDone = true;
        });
}

bool HalvexArtwork::isPreparedAhead() noexcept
{
    return decoderDone.load() && typefacesDone.load();
}

juce::Image HalvexArtwork::get (const juce::String& name)
{
    auto image = load (name + ".png");
    if (! image.isValid())
    {
        ++unknownNames;
        return {};
    }
    registry().names[image.getPixelData()] = name;
    return image;
}

juce::Image HalvexArtwork::getCompanion (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    auto& names = registry().names;
    auto found = names.find (image.getPixelData());
    return found == names.end() ? juce::Image() : load (found->second + "_2x.png");
}

void HalvexArtwork::drawFrame (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                               juce::Rectangle<int> destination)
{
    if (! image.isValid() || source.isEmpty() || destination.isEmpty())
        return;

    if (g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f)
    {
        auto companion = getCompanion (image);
        if (companion.getWidth() == image.getWidth() * 2 && companion.getHeight() == image.getHeight() * 2)
        {
            g.drawImage (companion, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                         source.getX() * 2, source.getY() * 2, source.getWidth() * 2, source.getHeight() * 2);
            return;
        }
    }
    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

juce::Typeface::Ptr HalvexArtwork::getTypeface (bool bold)
{
    static juce::Typeface::Ptr faces[2] = {
        juce::Typeface::createSystemTypefaceFor (ArtworkData::LiberationSansRegular_ttf, (size_t) ArtworkData::LiberationSansRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor (ArtworkData::LiberationSansBold_ttf, (size_t) ArtworkData::LiberationSansBold_ttfSize),
    };
    return faces[bold ? 1 : 0];
}

int HalvexArtwork::getUnknownNameCount() noexcept
{
    return unknownNames.load();
}

juce::StringArray HalvexArtwork::getEmbeddedNames()
{
    juce::StringArray names;
    for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
    {
        const juce::String file (ArtworkData::originalFilenames[i]);
        if (file.endsWith (".png"))
            names.add (file.dropLastCharacters (4));
    }
    return names;
}

juce::Image HalvexArtwork::getEmbedded (const juce::String& fileName)
{
    return load (fileName);
}

size_t HalvexArtwork::getEmbeddedSize()
{
    size_t total = 0;
    for (int i = 0; i < ArtworkData::namedResourceListSize; ++i)
    {
        int size = 0;
        ArtworkData::getNamedResource (ArtworkData::namedResourceList[i], size);
        total += (size_t) size;
    }
    return total;
}
