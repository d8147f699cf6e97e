/*
 * Turns a command line into a rendered WAV file: run parses the arguments, loads the input, builds
 * a floor from a module id or a patch document, plays the samples through it block by block in
 * place, and writes the same buffer out. The parsing and reading steps return false with a message
 * in a shared error string, which run turns into an exit code. Options carries the request to the
 * later steps, and InputAudio holds the samples from reading to writing. The RIFF walk has to come
 * before the sample reader, and the floor needs its modules and channels before prepare and
 * process.
 */
#include "RenderTool.h"

#include "Processor/Floor/FloorModel.h"
#include "Processor/Floor/ModuleContainerModel.h"
#include "Processor/Module/ModuleCatalogue.h"
#include "Dsp/Base/TextParameterModel.h"
#include "Processor/Patch/XmlGuard.h"
#include "Processor/Plugin/AudioScrub.h"
#include "Platform/RegularFileInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace RenderTool
{
    namespace
    {
        //==========================================================================
        // Values on the command line: the whole text must be the number.

        bool parseNumber (const juce::String& text, double& value)
        {
            // strtod leaves end at the first character it cannot use, so comparing it with the end
            // of the string refuses trailing text: "0.5x" stops after "0.5" and fails. isfinite
            // turns away "inf" and "nan", which strtod itself accepts. The value may be
            // overwritten even when the result is false.
            const std::string s = text.trim().toStdString();
            if (s.empty())
                return false;
            // strtod sets errno on a range error but does not reset it on success, so a value left
            // by an earlier call would refuse a good number.
            errno = 0;
            char* end = nullptr;
            value = std::strtod (s.c_str(), &end);
            return errno == 0 && end == s.c_str() + s.size() && std::isfinite (value);
        }

        // Base 10 is fixed, so "0x10" stops after the 0 and is refused, as "12.5" is at the point.
        // Both bounds are inclusive, and a number too large for long long is caught by errno,
        // since strtoll then returns a clamped value.
        bool parseWholeNumber (const juce::String& text, long long lowest, long long highest, long long& value)
        {
            const std::string s = text.trim().toStdString();
            if (s.empty())
                return false;
            errno = 0;
            char* end = nullptr;
            value = std::strtoll (s.c_str(), &end, 10);
            return errno == 0 && end == s.c_str() + s.size() && value >= lowest && value <= highest;
        }

        // "Name=value" with a non-empty name.
        bool splitAssignment (const juce::String& text, juce::String& name, juce::String& value)
        {
            // The split is at the first equals sign, so the value may hold more of them:
            // "CabTypeA=A=B" gives the name "CabTypeA" and the value "A=B". Only the name is
            // trimmed. An empty value passes here: the number parsers refuse it later, while
            // --text takes it as an empty text.
            if (! text.containsChar ('='))
                return false;
            name = text.upToFirstOccurrenceOf ("=", false, false).trim();
            value = text.fromFirstOccurrenceOf ("=", false, false);
            return name.isNotEmpty();
        }

        // A normalised value, or false.
        bool parseUnit (const juce::String& text, float& value)
        {
            // The range is tested on the double before it is narrowed, and the caller's value is
            // left as it was on refusal.
            double v = 0.0;
            if (! parseNumber (text, v) || v < 0.0 || v > 1.0)
                return false;
            value = (float) v;
            return true;
        }

        // A time in seconds, 0 or later.
        bool parseSeconds (const juce::String& text, double& seconds)
        {
            return parseNumber (text, seconds) && seconds >= 0.0;
        }

        // "<from>-<to>" of times: the dash that is not an exponent's sign.
        bool splitSpan (const juce::String& text, juce::String& first, juce::String& second)
        {
            // The search starts at index 1, so a leading minus stays with the first part and the
            // time check refuses it later. "0.5-2.5" splits at index 3. In "1e-3-2" the dash at
            // index 2 follows an e and is passed over, and the one at index 4 splits it into
            // "1e-3" and "2".
            for (int i = 1; i < text.length(); ++i)
                if (text[i] == '-' && text[i - 1] != 'e' && text[i - 1] != 'E')
                {
                    first = text.substring (0, i);
                    second = text.substring (i + 1);
                    return true;
                }
            return false;
        }

        // --set <Name>=<value>@<seconds>
        bool parseSet (const juce::String& v, ParameterMove& move, juce::String& error)
        {
            juce::String name, rest;
            const auto form = "--set " + v + ": expected <Name>=<value>@<seconds>, e.g. Level=0.2@1.5";
            if (! splitAssignment (v, name, rest) || ! rest.containsChar ('@'))
            {
                error = form;
                return false;
            }
            move.name = name;
            // A failure from here on concerns one half only, so the message names the value or the
            // time and not the whole form. The move may be partly filled by then, and the caller
            // drops it.
            if (! parseUnit (rest.upToLastOccurrenceOf ("@", false, false), move.from))
            {
                error = "--set " + v + ": the value must be a number from 0 to 1 (normalised)";
                return false;
            }
            if (! parseSeconds (rest.fromLastOccurrenceOf ("@", false, false), move.start))
            {
                error = "--set " + v + ": the time must be a number of seconds, 0 or more";
                return false;
            }
            move.to = move.from;
            move.end = move.start;
            return true;
        }

        // --move <Name>=<from>:<to>@<start>-<end>
        bool parseMove (const juce::String& v, ParameterMove& move, juce::String& error)
        {
            juce::String name, rest, start, end;
            const auto form = "--move " + v + ": expected <Name>=<from>:<to>@<start>-<end>, e.g. Gain=0:1@0.5-2.5";
            if (! splitAssignment (v, name, rest) || ! rest.containsChar ('@'))
            {
                error = form;
                return false;
            }
            const auto values = rest.upToLastOccurrenceOf ("@", false, false);
            const auto span = rest.fromLastOccurrenceOf ("@", false, false);
            if (! values.containsChar (':') || ! splitSpan (span, start, end))
            {
                error = form;
                return false;
            }
            move.name = name;
            if (! parseUnit (values.upToFirstOccurrenceOf (":", false, false), move.from)
                || ! parseUnit (values.fromFirstOccurrenceOf (":", false, false), move.to))
            {
                error = "--move " + v + ": the values must be numbers from 0 to 1 (normalised)";
                return false;
            }
            // Equal times are accepted and act as a jump to the second value. The order test comes
            // last because both times must have been parsed before they can be compared.
            if (! parseSeconds (start, move.start) || ! parseSeconds (end, move.end) || move.end < move.start)
            {
                error = "--move " + v + ": the times must be seconds, 0 or more, the end not before the start";
                return false;
            }
            return true;
        }

        // --set and --move: one more move, in the order given.
        template <bool (*parse) (const juce::String&, ParameterMove&, juce::String&)>
        bool addMove (const juce::String& v, const juce::File&, Options& o, juce::String& error)
        {
            // The parser fills a local move that is appended only when complete, so a refused
            // argument leaves the list untouched. Taking the parser as a template argument makes
            // each instance a plain function, which is what the apply pointer in OptionRow can
            // hold.
            ParameterMove move;
            if (! parse (v, move, error))
                return false;
            o.moves.push_back (move);
            return true;
        }

        //==========================================================================
        // The option table: one row per option; every option takes one value.

        struct OptionRow
        {
            const char* flag;
            const char* valueForm; // for messages
            bool (*apply) (const juce::String& value, const juce::File& workingDirectory, Options&, juce::String& error);
        };

        // parseArguments looks flags up here, so a new option needs a row and no change to the
        // loop. The lambdas must stay without captures to convert to function pointers. A repeated
        // --module, --patch or --block replaces the earlier value, while the other options add to
        // a list.
        const OptionRow optionTable[] = {
            { "--module", "<id>",
              [] (const juce::String& v, const juce::File&, Options& o, juce::String& error) {
                  long long id = 0;
                  // Zero is the lowest id accepted because a negative moduleId stands for no
                  // --module in parseArguments and run. The upper bound of 1 << 30 keeps the cast
                  // to int below exact.
                  if (! parseWholeNumber (v, 0, 1 << 30, id))
                  {
                      error = "--module " + v + ": a module id is a whole number (e.g. 100)";
                      return false;
                  }
                  o.moduleId = (int) id;
                  return true;
              } },
            { "--patch", "<file>",
              [] (const juce::String& v, const juce::File& cwd, Options& o, juce::String& error) {
                  // An empty name has to be caught here, since getChildFile would resolve it to
                  // the working directory itself. An absolute path is taken as it is.
                  if (v.isEmpty())
                  {
                      error = "--patch needs a file name";
                      return false;
                  }
                  o.patch = cwd.getChildFile (v);
                  return true;
              } },
            { "--param", "<Name>=<value>",
              [] (const juce::String& v, const juce::File&, Options& o, juce::String& error) {
                  juce::String name, valueText;
                  double value = 0.0;
                  if (! splitAssignment (v, name, valueText))
                  {
                      error = "--param " + v + ": expected <Name>=<value>, e.g. Gain=0.5";
                      return false;
                  }
                  if (! parseNumber (valueText, value) || value < 0.0 || value > 1.0)
                  {
                      error = "--param " + v + ": the value must be a number from 0 to 1 (normalised)";
                      return false;
                  }
                  // Entries are kept in order and repeats are not merged: with Gain=0.2 and then
                  // Gain=0.7, applyParameters sets both in turn and 0.7 remains.
                  o.parameters.emplace_back (name, (float) value);
                  return true;
              } },
            { "--text", "<Name>=<text>",
              [] (const juce::String& v, const juce::File&, Options& o, juce::String& error) {
                  juce::String name, text;
                  if (! splitAssignment (v, name, text))
                  {
                      error = "--text " + v + ": expected <Name>=<text>, e.g. CabTypeA=DI Box";
                      return false;
                  }
                  o.texts.emplace_back (name, text);
                  return true;
              } },
            { "--set", "<Name>=<value>@<seconds>", &addMove<parseSet> },
            { "--move", "<Name>=<from>:<to>@<start>-<end>", &addMove<parseMove> },
            { "--block", "<samples>",
              [] (const juce::String& v, const juce::File&, Options& o, juce::String& error) {
                  long long n = 0;
                  if (! parseWholeNumber (v, 1, 65536, n))
                  {
                      error = "--block " + v + ": the block size is a whole number from 1 to 65536";
                      return false;
                  }
                  o.blockSize = (int) n;
                  return true;
              } },
        };

        //==========================================================================
        // The RIFF layout, walked before JUCE's reader sees the file: JUCE sizes
        // some metadata buffers from the chunk headers, so a chunk that claims
        // more than the file holds is refused here. Only the data chunk may be
        // cut short (a recording that stopped early); its present bytes bound
        // what is read.

        struct WavLayout
        {
            // The negative start values are markers: dataStart below 0 means no data chunk was
            // met, and channels below 0 means no fmt chunk has been read yet. Zero would not serve
            // for channels, because a file can store it.
            std::int64_t dataStart = -1;
            std::int64_t dataBytesPresent = 0;
            int channels = -1; // from the fmt chunk, as stored (unsigned 16 bits)
            int format = 0;    // the format tag (for an extensible file, its subformat's)
            int bits = 0;
            std::uint32_t rate = 0;
            std::int64_t dataBytesClaimed = 0;

            // JUCE's WAV reader has no 64-bit float form: such files are read here.
            bool holdsDoubles() const noexcept { return format == 3 && bits == 64; }
        };

        // The id was read as a little-endian integer, so its lowest byte is the first character
        // and the shift runs upwards from 0 to 24. Bytes outside printable ASCII become question
        // marks, which keeps control characters from a damaged file out of the terminal.
        juce::String chunkName (std::uint32_t id)
        {
            juce::String s;
            for (int i = 0; i < 4; ++i)
            {
                const auto c = (char) ((id >> (8 * i)) & 0xff);
                s << (c >= 32 && c < 127 ? juce::String::charToString (c) : juce::String ("?"));
            }
            return "'" + s + "'";
        }

        // Steps from chunk header to chunk header without loading the bodies. It moves the
        // stream's position freely, so a caller that reads from the same stream afterwards must
        // set the position itself, as readDoubleFrames does.
        bool walkRiff (juce::InputStream& in, WavLayout& layout, juce::String& error)
        {
            const std::int64_t fileSize = in.getTotalLength();
            const auto riff = (std::uint32_t) in.readInt();
            const auto riffLength = (std::uint32_t) in.readInt();
            const auto wave = (std::uint32_t) in.readInt();
            const bool isRF64 = riff == (std::uint32_t) juce::ByteOrder::littleEndianInt ("RF64");
            // The length is checked after the three reads, which is harmless because JUCE's
            // readInt gives 0 when the stream runs out.
            if (fileSize < 12 || (riff != (std::uint32_t) juce::ByteOrder::littleEndianInt ("RIFF") && ! isRF64)
                || wave != (std::uint32_t) juce::ByteOrder::littleEndianInt ("WAVE"))
            {
                error = "not a WAV file";
                return false;
            }

            // The 32-bit length leaves out the first 8 bytes of the file, hence the addition, made
            // in 64 bits so that a length near the top of the range cannot wrap. Bytes after the
            // RIFF form are not looked at. For RF64 that field does not hold the real size, so the
            // file's own size is the bound.
            std::int64_t end = isRF64 ? fileSize : juce::jmin (fileSize, (std::int64_t) riffLength + 8);
            std::int64_t rf64DataLength = -1;
            std::int64_t position = 12;
            while (position + 8 <= end)
            {
                in.setPosition (position);
                const auto id = (std::uint32_t) in.readInt();
                const auto length = (std::uint32_t) in.readInt();
                const std::int64_t bodyStart = position + 8;
                // The loop condition leaves room for the 8 header bytes within the file, so this
                // cannot be negative. It is measured against the file and not against the RIFF
                // form, because it answers how many bytes can really be read.
                const std::int64_t remaining = fileSize - bodyStart;

                if (id == (std::uint32_t) juce::ByteOrder::littleEndianInt ("fmt ") && length >= 16
                    && layout.channels < 0)
                {
                    layout.format = (int) (std::uint16_t) in.readShort();
                    layout.channels = (int) (std::uint16_t) in.readShort();
                    layout.rate = (std::uint32_t) in.readInt();
                    in.skipNextBytes (6); // byte rate, block align
                    layout.bits = (int) (std::uint16_t) in.readShort();
                    // In the extensible form the tag only says that the real format is in the
                    // subformat, whose first two bytes hold the ordinary tag. 16 bytes have been
                    // read and 8 are skipped, which puts the read at byte 24 of the chunk, where
                    // the subformat starts.
                    if (layout.format == 0xfffe && length >= 40)
                    {
                        in.skipNextBytes (8); // extension size, valid bits, channel mask
                        layout.format = (int) (std::uint16_t) in.readShort();
                    }
                }
                if (id == (std::uint32_t) juce::ByteOrder::littleEndianInt ("data"))
                {
                    // JUCE's reader takes the format as it meets it: data before
                    // it would read as no samples at all.
                    if (layout.channels < 0)
                    {
                        error = "the data chunk comes before the fmt chunk (a WAV file this tool does not read)";
                        return false;
                    }
                    // In an RF64 file a data length of all ones means that the real one is in the
                    // ds64 chunk. That works only if ds64 has already been walked; otherwise the
                    // 32-bit value is taken as the claim and cut to what the file holds.
                    const std::int64_t claimed = isRF64 && length == 0xffffffffu && rf64DataLength >= 0
                                                     ? rf64DataLength
                                                     : (std::int64_t) length;
                    layout.dataStart = bodyStart;
                    layout.dataBytesClaimed = claimed;
                    // Both lengths are kept, because readWav compares them to warn about a
                    // recording that was cut short. With 1000 bytes claimed and 600 left in the
                    // file, 600 are present and the walk ends here.
                    layout.dataBytesPresent = juce::jmin (claimed, remaining);
                    if (claimed > remaining)
                        break; // cut short: nothing follows
                }
                else if ((std::int64_t) length > remaining)
                {
                    error = "the " + chunkName (id) + " chunk claims " + juce::String ((juce::int64) length)
                            + " bytes but only " + juce::String ((juce::int64) remaining) + " remain in the file";
                    return false;
                }
                else if (isRF64 && id == (std::uint32_t) juce::ByteOrder::littleEndianInt ("ds64") && length >= 28)
                {
                    // The size is read only to move past it: the data length is the second 8-byte
                    // field of the chunk.
                    in.readInt64(); // the RIFF size
                    rf64DataLength = in.readInt64();
                }

                const std::int64_t skip = id == (std::uint32_t) juce::ByteOrder::littleEndianInt ("data")
                                              ? layout.dataBytesPresent
                                              : (std::int64_t) length;
                // RIFF chunks start on even offsets, so an odd body is followed by one pad byte: a
                // body of 5 bytes moves the position by 6. Each turn moves on by at least the 8
                // header bytes, so the loop ends even when every length is zero.
                position = bodyStart + skip + (skip & 1);
            }

            if (layout.dataStart < 0)
            {
                error = "the WAV file has no data chunk";
                return false;
            }
            if (layout.channels < 0)
            {
                error = "the WAV file has no fmt chunk";
                return false;
            }
            return true;
        }

        // 64-bit float frames of a data chunk into the first two channels of input.
        bool readDoubleFrames (juce::InputStream& in, std::int64_t dataStart, int fileChannels, InputAudio& input)
        {
            // The walk has left the stream elsewhere, so it goes back to the first frame. The
            // caller has set input.length to no more than the whole frames present and has sized
            // the buffer for it.
            if (! in.setPosition (dataStart))
                return false;
            for (int frame = 0; frame < input.length; ++frame)
                for (int ch = 0; ch < fileChannels; ++ch)
                {
                    // Every channel is read, also those that are dropped, because the samples are
                    // interleaved: skipping the read for channel 3 would put the next frame out of
                    // step.
                    const double v = in.readDouble();
                    // The limit of 3.0e38 lies just below the largest float, about 3.4e38, so a
                    // huge but finite double does not turn into infinity in the cast. NaN and
                    // infinities become silence.
                    if (ch < input.channels)
                        input.audio.setSample (ch, frame, std::isfinite (v) ? (float) juce::jlimit (-3.0e38, 3.0e38, v) : 0.0f);
                }
            return true;
        }

        // Why a patch file gives no floor, in the order the reader meets it.
        juce::String patchRefusal (const juce::File& file, const juce::XmlElement* document)
        {
            // Called only once loading has failed. A null document says nothing about the cause,
            // so the file is looked at again, and what is neither missing nor too large must have
            // failed in parsing. A bare FLOOR root does not get this far, since findFloor accepts
            // the root itself.
            if (document == nullptr)
            {
                if (! file.existsAsFile())
                    return "no such file";
                if (file.getSize() > (juce::int64) XmlGuard::patchLimits.maxBytes)
                    return "larger than a patch can be (" + juce::String ((juce::int64) XmlGuard::patchLimits.maxBytes)
                           + " bytes at most)";
                return "not a well-formed XML document this program reads (or nested deeper than "
                       + juce::String (XmlGuard::patchLimits.maxDepth) + " levels, or more than "
                       + juce::String (XmlGuard::patchLimits.maxElements) + " elements)";
            }
            if (! document->hasTagName ("halvexPatch") && ! document->hasTagName ("FILTER"))
                return "not a patch (its root element is <" + document->getTagName() + ">)";
            return "the document holds no FLOOR element";
        }

        const juce::XmlElement* findFloor (const juce::XmlElement& e)
        {
            // The element is tested before its children, so an outer floor is found before the
            // FLOOR elements of containers nested in it. The first match in document order wins,
            // and the result points into the caller's document, which must outlive it.
            if (e.hasTagName ("FLOOR"))
                return &e;
            for (auto* child : e.getChildIterator())
                if (auto* floor = findFloor (*child))
                    return floor;
            return nullptr;
        }

        // The index of the parameter with that key name; -1 with a message
        // listing the module's parameters when it has none of that name.
        int parameterIndex (ModuleModel& module, int moduleId, const juce::String& name, juce::String& error)
        {
            // The match is exact, including case. The error string is written only when nothing
            // matches, so a successful lookup leaves it alone.
            for (int i = 0; i < module.getNumParameters(); ++i)
                if (name == module.getParameterName (i))
                    return i;
            juce::StringArray names;
            for (int i = 0; i < module.getNumParameters(); ++i)
                names.add (module.getParameterName (i));
            error = "module " + juce::String (moduleId) + " has no parameter " + name + "; its parameters: "
                    + names.joinIntoString (", ");
            return -1;
        }

        bool applyParameters (ModuleModel& module, int moduleId, const Options& options, juce::String& error)
        {
            // Stops at the first unknown name, with the settings before it already made. That does
            // no harm in run, which calls this on a scratch module and gives up on failure.
            for (const auto& [name, value] : options.parameters)
            {
                const int index = parameterIndex (module, moduleId, name, error);
                if (index < 0)
                    return false;
                module.setParameter (index, value);
            }
            // Moves are only checked here and not applied, so that a misspelt name is refused
            // before anything is rendered. The values are written later, by the block loop in run.
            for (const auto& move : options.moves)
                if (parameterIndex (module, moduleId, move.name, error) < 0)
                    return false;
            for (const auto& [key, text] : options.texts)
            {
                // Not every module has texts: the cast gives null for one without, and the index
                // then stays at -1. The loop that lists the names tests the pointer again for the
                // same reason, which leaves the list empty and selects the "it has no texts"
                // message.
                auto* texts = dynamic_cast<TextParameterModel*> (&module);
                const int index = texts != nullptr ? texts->findTextIndex (key) : -1;
                if (index < 0)
                {
                    juce::StringArray names;
                    for (int i = 0; texts != nullptr && i < texts->getNumTexts(); ++i)
                        names.add (texts->getTextName (i));
                    error = "module " + juce::String (moduleId) + " has no text " + key
                            + (names.isEmpty() ? juce::String ("; it has no texts") : "; its texts: " + names.joinIntoString (", "));
                    return false;
                }
                texts->setText (index, text);
            }
            return true;
        }

        // The floor's modules in chain order, "<column> <name>", each
        // container's lines below it, indented.
        void describeFloor (const FloorModel& floor, const juce::String& indent, juce::StringArray& lines)
        {
            static const char* const typeNames[] = { "serial", "parallel", "crossover" };
            for (int column = 0; column < floor.getNumModules(); ++column)
            {
                auto* module = floor.getModule (column);
                auto* container = dynamic_cast<ModuleContainerModel*> (module);
                juce::String line = indent + juce::String (column) + " " + module->getName();
                // The type is clamped to the three names, so a value outside 0 to 2 shows the
                // nearest one and does not read past the array.
                if (container != nullptr)
                    line << " (" << typeNames[juce::jlimit (0, 2, container->getType())] << ")";
                lines.add (line);
                if (container != nullptr)
                    for (int l = 0; l < container->getNumLines(); ++l)
                    {
                        const auto* inner = container->getLine (l);
                        lines.add (indent + "  line " + juce::String (l) + ":"
                                   + (inner->getNumModules() == 0 ? juce::String (" empty") : juce::String()));
                        // Calls itself for each line, so containers inside containers are listed
                        // too. With the two spaces that run passes, line headings get four spaces
                        // and the modules on them six.
                        describeFloor (*inner, indent + "    ", lines);
                    }
            }
        }

        // The moves in the order given, each with its module parameter, written
        // at block starts.
        struct MoveRun
        {
            // Points into Options::moves, so that vector must not change or go away while the
            // render runs. The index belongs to the module placed on the floor, and done is set
            // once the final value has been written.
            const ParameterMove* move;
            int index;
            bool done = false;
        };

        bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int channels, int length,
                       double rate)
        {
            // Only a regular file is replaced. Anything else the player names
            // (/dev/null, a link to a terminal) is written in place: deleting
            // it, as root, would take a system file away from every program.
            if (! file.exists() || Platform::isRegularFile (file))
                file.deleteFile();
            // JUCE opens an existing file for output at its end, so without the deletion above a
            // second render to the same name would be appended to the first.
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            if (! stream->openedOk())
                return false;
            juce::WavAudioFormat wav;
            // At 32 bits JUCE's WAV writer stores floats, so peaks above 1.0 are kept and not
            // clipped. The stream is passed as a bare pointer and released only after a writer
            // exists: when none is made, the unique_ptr still frees it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
            if (writer == nullptr)
                return false;
            stream.release(); // the writer owns it now
            return writer->writeFromAudioSampleBuffer (audio, 0, length);
        }
    }

    //==============================================================================
    float ParameterMove::valueAt (double t) const noexcept
    {
        // The second test also keeps the division below from a zero duration. The caller must not
        // ask before start, where the line would run on past from. For 0 to 1 between 0.5 and 2.5
        // seconds, t = 1.0 gives 0.5 / 2.0 = 0.25.
        if (t >= end || end <= start)
            return to;
        return from + (to - from) * (float) ((t - start) / (end - start));
    }

    const char* usageText() noexcept
    {
        return "usage: fdek_render <in.wav> <out.wav> (--module <id> [--param <Name>=<value> ...] [--text <Name>=<text> ...]"
               " [--set <Name>=<value>@<seconds> ...] [--move <Name>=<from>:<to>@<start>-<end> ...] | --patch <file>)"
               " [--block <samples>]; --help for more";
    }

    const char* helpText() noexcept
    {
        // This text and the usage line are written by hand and not made from optionTable, so a
        // change to an option has to be repeated in both.
        return "fdek_render <in.wav> <out.wav> (--module <id> [options] | --patch <file>) [--block <samples>]\n"
               "\n"
               "Runs a WAV file through a floor of modules offline and writes the result (32-bit float,\n"
               "the input's rate and length, the floor's output channel count). Mono input plays in mono,\n"
               "stereo and wider input in stereo (its first two channels).\n"
               "\n"
               "  --module <id>            one module of the catalogue, at its default settings\n"
               "  --param <Name>=<value>   a setting of that module from the first sample (normalised 0..1)\n"
               "  --text <Name>=<text>     a text setting of that module (e.g. CabTypeA=<cabinet>)\n"
               "  --set <Name>=<value>@<seconds>\n"
               "                           the knob jumps to the value at that time and stays there\n"
               "  --move <Name>=<from>:<to>@<start>-<end>\n"
               "                           the knob moves linearly from <from> at <start> seconds to <to>\n"
               "                           at <end> seconds, written at each block start\n"
               "  --patch <file>           a main preset (its floor), a container preset (\".hfdkcntr\": the\n"
               "                           container with both lines, as the only module of the floor) or a\n"
               "                           bare FLOOR document\n"
               "  --block <samples>        the block size (default 128)\n"
               "  --help                   this text\n"
               "\n"
               "Name is the parameter's key name, as presets store it; values are normalised (0 to 1).\n"
               "--set and --move may be given many times and apply in the order given; each value is\n"
               "written at a block start as a panel writes it (setParameter, then parameterChanged), from\n"
               "the first block that starts at or after its time. The modules loaded are listed on stderr.\n"
               "\n"
               "Exit codes: 0 rendered, 2 a malformed command line, an unknown module or parameter\n"
               "(the message lists the module's parameters), 1 a file that cannot be read or written.\n";
    }

    bool parseArguments (const juce::StringArray& args, const juce::File& workingDirectory, Options& options,
                         juce::String& error)
    {
        // Looked for before anything else and at any position, so a request for help works without
        // file names and beside arguments that would be refused.
        if (args.contains ("--help") || args.contains ("-h"))
        {
            options.help = true;
            return true;
        }
        if (args.size() < 2 || args[0].startsWith ("--") || args[1].startsWith ("--"))
        {
            error = "an input and an output file come first";
            return false;
        }
        options.input = workingDirectory.getChildFile (args[0]);
        options.output = workingDirectory.getChildFile (args[1]);

        for (int i = 2; i < args.size(); ++i)
        {
            const OptionRow* row = nullptr;
            for (const auto& r : optionTable)
                if (args[i] == r.flag)
                    row = &r;
            if (row == nullptr)
            {
                error = "unknown argument " + args[i];
                return false;
            }
            if (i + 1 >= args.size())
            {
                error = juce::String (row->flag) + " needs a value " + row->valueForm;
                return false;
            }
            // The increment takes the value along with its flag. A value is not checked for
            // leading dashes here, so "--param --text" hands "--text" to the --param parser, which
            // refuses it for want of an equals sign.
            if (! row->apply (args[++i], workingDirectory, options, error))
                return false;
        }

        // Each side is true when its option was not given, so they are equal when both are missing
        // or both are present, and one test covers the two mistakes.
        if ((options.moduleId < 0) == (options.patch == juce::File()))
        {
            error = "give either --module or --patch";
            return false;
        }
        if (options.moduleId < 0 && (! options.parameters.empty() || ! options.texts.empty() || ! options.moves.empty()))
        {
            error = "--param, --text, --set and --move apply to --module only";
            return false;
        }
        return true;
    }

    bool readWav (const juce::File& file, InputAudio& input, juce::String& error)
    {
        const auto name = file.getFullPathName();
        juce::FileInputStream in (file);
        if (! in.openedOk())
        {
            error = "cannot open " + name;
            return false;
        }

        WavLayout layout;
        if (! walkRiff (in, layout, error))
        {
            error = name + ": " + error;
            return false;
        }

        // What the samples are: from JUCE's reader, or for 64-bit float files
        // from the fmt chunk itself.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader;
        const bool doubles = layout.holdsDoubles();
        if (! doubles)
        {
            // The reader gets a stream of its own, because it takes ownership and the one above is
            // a local object. The true flag has the stream deleted if no reader can be made.
            reader.reset (wav.createReaderFor (new juce::FileInputStream (file), true));
            if (reader == nullptr)
            {
                error = name + ": not a WAV file this tool reads";
                return false;
            }
        }
        const int numChannels = doubles ? layout.channels : (int) reader->numChannels;
        const auto bits = doubles ? 64u : reader->bitsPerSample;
        const double sampleRate = doubles ? (double) layout.rate : reader->sampleRate;
        // Floating point is accepted from the reader at 32 bits only, and whole numbers at 8, 16,
        // 24 or 32. The check on these and on the channel count also makes sure that bytesPerFrame
        // below is not zero when it is divided by.
        const bool knownFormat = doubles || (reader->usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32));
        if (numChannels < 1 || numChannels > 64 || ! knownFormat)
        {
            error = name + ": unsupported sample format (" + juce::String (layout.channels) + " channels, "
                    + juce::String ((int) bits) + " bits)";
            return false;
        }
        // Written as the negation of the accepted range, so that a rate that is not a number fails
        // as well: comparisons with NaN are false.
        if (! (sampleRate >= 1000.0 && sampleRate <= 768000.0))
        {
            error = name + ": unsupported sample rate " + juce::String (sampleRate);
            return false;
        }

        // Whole frames only: 16-bit stereo has 2 * 16 / 8 = 4 bytes a frame, so 10 bytes present
        // make 2 frames and the odd 2 bytes are dropped. The smaller of the claimed and present
        // counts is what gets read.
        const std::int64_t bytesPerFrame = (std::int64_t) numChannels * (std::int64_t) bits / 8;
        const std::int64_t present = layout.dataBytesPresent / bytesPerFrame;
        const std::int64_t claimed = doubles ? layout.dataBytesClaimed / bytesPerFrame : reader->lengthInSamples;
        const std::int64_t frames = juce::jmin (claimed, present);
        if (claimed > present)
            input.warnings.add (name + ": the header claims " + juce::String ((juce::int64) claimed)
                                + " sample frames but the file holds " + juce::String ((juce::int64) present)
                                + "; reading those");
        // Tested before the count is narrowed to int and before the buffer is allocated, so the
        // size of the file alone cannot decide how much memory is taken.
        if (frames > maxFrames)
        {
            error = name + ": " + juce::String ((juce::int64) frames) + " sample frames is more than this tool renders (at most "
                    + juce::String ((juce::int64) maxFrames) + ")";
            return false;
        }

        input.length = (int) frames;
        input.channels = juce::jlimit (1, 2, numChannels);
        input.sampleRate = sampleRate;
        // There are two channels even for mono input, because the floor's process takes a left and
        // a right pointer. At least one sample is allocated so that a file without frames still
        // gives a buffer, while input.length stays 0.
        input.audio.setSize (2, juce::jmax (1, input.length));
        input.audio.clear();
        if (doubles ? ! readDoubleFrames (in, layout.dataStart, numChannels, input)
                    : ! reader->read (&input.audio, 0, input.length, 0, true, input.channels > 1))
        {
            error = name + ": the samples cannot be read";
            return false;
        }
        for (int ch = 0; ch < input.channels; ++ch)
            AudioScrub::scrubInput (input.audio.getWritePointer (ch), input.length);
        return true;
    }

    Outcome run (const juce::StringArray& args, const juce::File& workingDirectory)
    {
        Outcome outcome;
        // Works on the one outcome by reference and returns a copy of it, so warnings collected
        // before the failure reach the player together with the message.
        auto fail = [&outcome] (int code, const juce::String& message) {
            outcome.exitCode = code;
            outcome.message = message;
            return outcome;
        };

        Options options;
        juce::String error;
        if (! parseArguments (args, workingDirectory, options, error))
            return fail (usageExit, error + "\n" + usageText());
        if (options.help)
        {
            outcome.message = juce::String (helpText()).trimEnd();
            return outcome;
        }

        InputAudio input;
        const bool read = readWav (options.input, input, error);
        // Copied before the result is tested: a file may first be found cut short and then be
        // refused, and the warning should still be shown.
        outcome.warnings = input.warnings;
        if (! read)
            return fail (failureExit, error);

        FloorModel floor;
        floor.setSampleRate ((float) input.sampleRate);
        floor.setBlockSize (options.blockSize, true);
        floor.setTempo (120.0f);

        if (options.moduleId >= 0)
        {
            if (! ModuleCatalogue::isBuilt (options.moduleId))
                return fail (usageExit, "module " + juce::String (options.moduleId) + " is not built");
            // The settings are made on a scratch copy and placed with it as a
            // stored state, so the module is prepared with them and the render
            // starts at them instead of gliding in from the defaults.
            FloorModel scratch;
            scratch.setSampleRate ((float) input.sampleRate);
            scratch.setBlockSize (options.blockSize, true);
            ModuleModel* draft = scratch.addModule (0, options.moduleId, nullptr);
            if (draft == nullptr)
                return fail (failureExit, "module " + juce::String (options.moduleId) + " cannot be placed");
            if (! applyParameters (*draft, options.moduleId, options, error))
                return fail (usageExit, error);
            // The draft belongs to the scratch floor and goes with it at the end of this block.
            // What reaches the real floor is the XML state, and the placed module is built from
            // that.
            const auto state = draft->createFilterXml();
            if (state == nullptr || floor.insertModuleFromXml (0, 0, options.moduleId, *state, nullptr) == nullptr)
                return fail (failureExit, "module " + juce::String (options.moduleId) + " cannot be placed");
        }
        else
        {
            const auto document = XmlGuard::parseFile (options.patch, XmlGuard::patchLimits);
            // A container preset is the container's own FILTER element: it
            // plays as the container, the only module of the floor, with both
            // its lines (the FLOOR elements inside it are those lines).
            const bool moduleState = document != nullptr && document->hasTagName ("FILTER");
            // findFloor must not see a container preset: it would return the FLOOR of one of the
            // lines inside, and that line would play without its container.
            const juce::XmlElement* floorXml = document != nullptr && ! moduleState ? findFloor (*document) : nullptr;
            if (floorXml == nullptr && ! moduleState)
                return fail (failureExit, options.patch.getFullPathName() + ": " + patchRefusal (options.patch, document.get()));
            // The results are dropped on purpose. Taking the counts before the load clears what is
            // already there, so the warnings below speak of this patch alone.
            FloorModel::takeModulesKeptAside();
            FloorModel::takeEntriesSkipped();
            if (moduleState)
            {
                FloorModel::LoadScope load;
                floor.addModuleFromXml (0, *document, nullptr);
            }
            else
                floor.readFloorXml (*floorXml, nullptr);
            if (const int kept = FloorModel::takeModulesKeptAside())
                outcome.warnings.add (juce::String (kept) + " modules past the limit of "
                                      + juce::String (FloorModel::maxModulesPerLoad)
                                      + " per load are kept, silent, as placeholders");
            if (const int skipped = FloorModel::takeEntriesSkipped())
                outcome.warnings.add (juce::String (skipped) + " entries that name no module are skipped");
        }

        // The order matters: the channels are arranged from the input count and the modules
        // already placed, and prepare comes after that and before the first process call.
        floor.setNumInputs (input.channels);
        floor.arrangeChannels();
        floor.prepare();

        describeFloor (floor, "  ", outcome.loaded);

        // The names were checked on the draft, which has the same module id, so the lookup finds
        // them again here. With --patch the list stays empty, since parseArguments refuses moves
        // there.
        std::vector<MoveRun> moves;
        if (auto* module = floor.getModule (0); module != nullptr && options.moduleId >= 0)
            for (const auto& move : options.moves)
                moves.push_back ({ &move, parameterIndex (*module, options.moduleId, move.name, error) });

        auto& audio = input.audio;
        const int length = input.length;
        {
            juce::ScopedNoDenormals noDenormals;
            for (int start = 0; start < length; start += options.blockSize)
            {
                // Time is taken at the block's first sample, so a change waits for the next block
                // start. With blocks of 128 at 48000 Hz, 1.5 seconds is sample 72000, halfway
                // through a block, and the value is written at sample 72064. Where two moves of
                // one parameter overlap, the later one in the list is written last and holds. A
                // move that ends within a block goes straight to its final value at the next
                // start.
                const double t = start / input.sampleRate;
                for (auto& m : moves)
                    if (! m.done && t >= m.move->start)
                    {
                        auto* module = floor.getModule (0);
                        module->setParameter (m.index, m.move->valueAt (t));
                        module->parameterChanged (m.index);
                        m.done = t >= m.move->end;
                    }
                // The last block may be shorter: 1000 samples in blocks of 128 make seven full
                // ones and one of 104. The floor has to accept fewer samples than the block size
                // it was set to.
                const int n = juce::jmin (options.blockSize, length - start);
                floor.process (audio.getWritePointer (0, start), audio.getWritePointer (1, start), n);
            }
        }
        // The same scrub as the processor after its floor.
        AudioScrub::replaceNonFinite (audio.getWritePointer (0), length);
        AudioScrub::replaceNonFinite (audio.getWritePointer (1), length);

        // Clamped to the two channels the buffer has, so writeWav is not asked for one that does
        // not exist.
        const int outputChannels = juce::jlimit (1, 2, floor.getNumOutputs());
        if (! writeWav (options.output, audio, outputChannels, length, input.sampleRate))
            return fail (failureExit, "cannot write " + options.output.getFullPathName());

        // The last output channel is 0 for mono and 1 for stereo, so mono measures the same
        // channel twice and no separate case is needed. An empty render reports a peak of 0.
        const float peak = length > 0 ? juce::jmax (audio.getMagnitude (0, 0, length),
                                                    audio.getMagnitude (outputChannels - 1, 0, length))
                                      : 0.0f;
        int onAllLines = 0;
        // The second count takes in the modules on the lines of containers. The message shows it
        // only when it differs from the count of the floor itself.
        floor.forEachModuleOnAllLines ([&onAllLines] (ModuleModel&) { ++onAllLines; });
        outcome.message = juce::String (floor.getNumModules()) + " module(s)"
                          + (onAllLines != floor.getNumModules() ? " (" + juce::String (onAllLines) + " with their lines)" : juce::String())
                          + ", " + juce::String (length) + " samples at "
                          + juce::String (input.sampleRate, 0) + " Hz, " + juce::String (input.channels) + " in / "
                          + juce::String (outputChannels) + " out, peak " + juce::String (peak, 4) + " -> "
                          + options.output.getFullPathName();
        return outcome;
    }
}
