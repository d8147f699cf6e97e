// fdek_render: runs a WAV file through a floor of modules offline and writes
// the result as a WAV file, so that anyone can listen to a module without the
// program or a host. A tool for tests and listening, not a product feature.
//
//   fdek_render <in.wav> <out.wav> --module <id> [--param <Name>=<value> ...]
//               [--text <Name>=<text> ...]
//   fdek_render <in.wav> <out.wav> --patch <file>
//   options: --block <samples> (default 128)
//
// --module places one module of the catalogue with its default settings
// (parameters may be set by name, normalised 0..1; texts such as cabinet
// and microphone names by their key, e.g. --text CabTypeA="4x12"). --patch reads the first
// FLOOR element of a patch file (a main preset, a container preset or a bare
// FLOOR document) as the floor. Mono input is processed in mono, stereo and
// wider input in stereo (the first two channels). The output has the floor's
// output channel count, 32-bit float, at the input's rate and length.

#include "Processor/Floor/FloorModel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
    void usage()
    {
        std::fprintf (stderr,
                      "usage: fdek_render <in.wav> <out.wav> (--module <id> [--param Name=value ...] [--text Name=text ...] | --patch <file>)"
                      " [--block N]\n");
    }

    const juce::XmlElement* findFloor (const juce::XmlElement& e)
    {
        if (e.hasTagName ("FLOOR"))
            return &e;
        for (auto* child : e.getChildIterator())
            if (auto* floor = findFloor (*child))
                return floor;
        return nullptr;
    }

    int render (const juce::StringArray& args)
    {
        if (args.size() < 4)
        {
            usage();
            return 2;
        }

        const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        int moduleId = -1, blockSize = 128;
        juce::File patchFile;
        juce::StringArray params, texts;
        for (int i = 2; i < args.size(); ++i)
        {
            const bool hasValue = i + 1 < args.size();
            if (args[i] == "--module" && hasValue)
                moduleId = args[++i].getIntValue();
            else if (args[i] == "--patch" && hasValue)
                patchFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            else if (args[i] == "--param" && hasValue)
                params.add (args[++i]);
            else if (args[i] == "--text" && hasValue)
                texts.add (args[++i]);
            else if (args[i] == "--block" && hasValue)
                blockSize = juce::jlimit (1, 65536, args[++i].getIntValue());
            else
            {
                usage();
                return 2;
            }
        }
        if ((moduleId < 0) == (patchFile == juce::File()))
        {
            usage();
            return 2;
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
        if (reader == nullptr)
        {
            std::fprintf (stderr, "cannot read %s\n", inFile.getFullPathName().toRawUTF8());
            return 1;
        }
        const int length = (int) reader->lengthInSamples;
        const int inputChannels = juce::jlimit (1, 2, (int) reader->numChannels);
        const float rate = (float) reader->sampleRate;
        juce::AudioBuffer<float> audio (2, juce::jmax (1, length));
        audio.clear();
        reader->read (&audio, 0, length, 0, true, inputChannels > 1);

        FloorModel floor;
        floor.setSampleRate (rate);
        floor.setBlockSize (blockSize, true);
        floor.setTempo (120.0f);

        if (moduleId >= 0)
        {
            if (! ModuleCatalogue::isBuilt (moduleId))
            {
                std::fprintf (stderr, "module %d is not built\n", moduleId);
                return 1;
            }
            ModuleModel* module = floor.addModule (0, moduleId, nullptr);
            for (const auto& p : params)
            {
                const auto name = p.upToFirstOccurrenceOf ("=", false, false);
                const float value = p.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
                bool found = false;
                for (int i = 0; i < module->getNumParameters(); ++i)
                    if (name == module->getParameterName (i))
                    {
                        module->setParameter (i, value);
                        found = true;
                    }
                if (! found)
                {
                    std::fprintf (stderr, "module %d has no parameter %s\n", moduleId, name.toRawUTF8());
                    return 1;
                }
            }
            for (const auto& t : texts)
            {
                const auto key = t.upToFirstOccurrenceOf ("=", false, false);
                auto* textModel = dynamic_cast<TextParameterModel*> (module);
                const int index = textModel != nullptr ? textModel->findTextIndex (key) : -1;
                if (index < 0)
                {
                    std::fprintf (stderr, "module %d has no text %s\n", moduleId, key.toRawUTF8());
                    return 1;
                }
                textModel->setText (index, t.fromFirstOccurrenceOf ("=", false, false));
            }
        }
        else
        {
            const auto document = juce::parseXML (patchFile);
            const juce::XmlElement* floorXml = document != nullptr ? findFloor (*document) : nullptr;
            if (floorXml == nullptr)
            {
                std::fprintf (stderr, "no FLOOR element in %s\n", patchFile.getFullPathName().toRawUTF8());
                return 1;
            }
            floor.readFloorXml (*floorXml, nullptr);
        }

        floor.setNumInputs (inputChannels);
        floor.arrangeChannels();
        floor.prepare();

        {
            juce::ScopedNoDenormals noDenormals;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = juce::jmin (blockSize, length - start);
                floor.process (audio.getWritePointer (0, start), audio.getWritePointer (1, start), n);
            }
        }

        const int outputChannels = juce::jlimit (1, 2, floor.getNumOutputs());
        outFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr ? wav.createWriterFor (stream.get(), rate, (unsigned int) outputChannels, 32, {}, 0)
                              : nullptr);
        if (writer == nullptr)
        {
            std::fprintf (stderr, "cannot write %s\n", outFile.getFullPathName().toRawUTF8());
            return 1;
        }
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, length);

        std::printf ("%d module(s), %d samples at %.0f Hz, %d in / %d out, peak %.4f -> %s\n", floor.getNumModules(),
                     length, (double) rate, inputChannels, outputChannels,
                     (double) juce::jmax (audio.getMagnitude (0, 0, length), audio.getMagnitude (outputChannels - 1, 0, length)),
                     outFile.getFullPathName().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // modules are action broadcasters and timers
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return render (args);
}
