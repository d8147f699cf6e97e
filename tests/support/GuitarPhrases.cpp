#include "support/GuitarPhrases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace GuitarPhrases
{
    namespace
    {
        constexpr double pi = 3.141592653589793;

        // One pick stroke or fretting of a string.
        struct Pluck
        {
            double time;          // seconds after the lead-in
            int string;           // 0 (low E) .. 5 (high E)
            double frequency;     // Hz
            double level;         // of the pick's burst
            double brightness;    // the burst's low-pass corner over the note's frequency (a softer pick is darker)
            double ring;          // seconds for the note to fall 60 dB while held
            double stop = 0.0;    // seconds after the onset the fretting hand mutes it; 0 lets it ring
            bool hammer = false;  // fretted by the other hand: the ringing string changes pitch
            double vibrato = 0.0; // depth as a frequency ratio, from a quarter second on
        };

        // The same numbers on every machine (the standard library's
        // distributions are not).
        struct Noise
        {
            std::uint32_t state;
            double next()
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                return state / 2147483648.0 - 1.0;
            }
        };

        // A plucked string: a loop one period long, closed through a loss
        // that sets the decay and a two-point average (the string's losses
        // rising with frequency), read at a fractional delay so the pitch
        // can glide (vibrato, hammer-ons).
        class PluckedString
        {
        public:
            explicit PluckedString (double rate) : rate (rate), line ((size_t) (rate / 60.0) + 4, 0.0) { }

            void start (const Pluck& p, std::uint32_t seed)
            {
                // A new fret stops what the string played at another pitch.
                if (! p.hammer && std::fabs (p.frequency - frequency) > 0.01 * p.frequency)
                    for (auto& s : line)
                        s *= 0.1;
                frequency = p.frequency;
                loss = std::pow (10.0, -3.0 / (p.ring * frequency));
                onset = now;
                stopAt = p.stop > 0.0 ? now + p.stop : -1.0;
                vibrato = p.vibrato;

                // The burst: a period of noise through the pick's low-pass
                // (its corner a few harmonics up), combed at the pick's place
                // (an eighth of the string from the bridge); a hammer-on adds
                // a soft thump only.
                const int period = (int) std::lround (rate / frequency);
                const int place = std::max (1, period / 8);
                Noise noise { seed * 2654435761u + 1u };
                const double a = std::exp (-2.0 * pi * p.brightness * frequency / rate);
                std::vector<double> picked ((size_t) period);
                double y = 0.0;
                for (auto& s : picked)
                    s = y = (1.0 - a) * noise.next() + a * y;
                burst.assign ((size_t) period, 0.0);
                const double level = p.hammer ? 0.25 * p.level : p.level;
                for (int k = 0; k < period; ++k)
                    burst[(size_t) k] = level * (picked[(size_t) k] - (k >= place ? picked[(size_t) (k - place)] : 0.0));
                burstAt = 0;
            }

            double next()
            {
                const double t = now - onset;
                double ratio = 1.0;
                if (vibrato > 0.0 && t > 0.25)
                    ratio += vibrato * std::min (1.0, (t - 0.25) / 0.3) * std::sin (2.0 * pi * 5.5 * (t - 0.25));
                if (stopAt >= 0.0 && now >= stopAt)
                {
                    // The fretting hand lifts: the rest dies within a tenth of a second.
                    loss = std::min (loss, std::pow (10.0, -3.0 / (0.1 * frequency)));
                    stopAt = -1.0;
                }

                double excitation = 0.0;
                if (burstAt < burst.size())
                    excitation = burst[burstAt++];

                const double delay = frequency > 0.0 ? rate / (frequency * ratio) - 0.5 : 1.0;
                const double v = loss * 0.5 * (read (delay) + read (delay + 1.0)) + excitation;
                line[write] = v;
                write = (write + 1) % line.size();
                now += 1.0 / rate;
                return v;
            }

        private:
            double read (double delay) const
            {
                const double d = std::clamp (delay, 1.0, (double) line.size() - 2.0);
                const int whole = (int) d;
                const double part = d - whole;
                const size_t n = line.size();
                const double a = line[(write + n - (size_t) whole) % n];
                const double b = line[(write + n - (size_t) whole - 1) % n];
                return a + part * (b - a);
            }

            double rate;
            std::vector<double> line;
            size_t write = 0;
            std::vector<double> burst;
            size_t burstAt = 0;
            double frequency = 0.0, loss = 0.0, vibrato = 0.0;
            double now = 0.0, onset = 0.0, stopAt = -1.0;
        };

        // Plays the plucks on six strings, through a pickup (a resonance
        // at 2.6 kHz, the string's lows below 70 Hz cut), then scales the
        // whole to peak at peakDb.
        std::vector<float> play (std::vector<Pluck> plucks, double length, double rate)
        {
            std::stable_sort (plucks.begin(), plucks.end(), [] (const Pluck& a, const Pluck& b) { return a.time < b.time; });
            std::vector<PluckedString> strings (6, PluckedString (rate));

            // The pickup's low-pass: a biquad of Q 1.2 at 2.6 kHz.
            const double w = 2.0 * pi * 2600.0 / rate, alpha = std::sin (w) / (2.0 * 1.2), c = std::cos (w);
            const double a0 = 1.0 + alpha;
            const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, b2 = b0;
            const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
            const double highPass = std::exp (-2.0 * pi * 70.0 / rate);

            const int total = (int) std::lround ((leadIn + length) * rate);
            std::vector<double> out ((size_t) total, 0.0);
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0, hpIn = 0.0, hpOut = 0.0;
            size_t next = 0;
            for (int n = (int) std::lround (leadIn * rate); n < total; ++n)
            {
                const double t = n / rate - leadIn;
                for (; next < plucks.size() && plucks[next].time <= t; ++next)
                    strings[(size_t) plucks[next].string].start (plucks[next], (std::uint32_t) next + 1u);
                double x = 0.0;
                for (auto& s : strings)
                    x += s.next();
                const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                hpOut = highPass * (hpOut + y - hpIn);
                hpIn = y;
                out[(size_t) n] = hpOut;
            }

            double peak = 0.0;
            for (double v : out)
                peak = std::max (peak, std::fabs (v));
            const double scale = peak > 0.0 ? std::pow (10.0, peakDb / 20.0) / peak : 0.0;
            std::vector<float> samples (out.size());
            for (size_t i = 0; i < out.size(); ++i)
                samples[i] = (float) (out[i] * scale);
            return samples;
        }

        // Open-position fingerings, low string first; 0 leaves a string out.
        struct Chord
        {
            double strings[6];
        };
        constexpr Chord chordE { { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 } };
        constexpr Chord chordA { { 0.0, 110.00, 164.81, 220.00, 277.18, 329.63 } };
        constexpr Chord chordG { { 98.00, 123.47, 146.83, 196.00, 246.94, 392.00 } };
        constexpr Chord chordC { { 0.0, 130.81, 164.81, 196.00, 261.63, 329.63 } };
        constexpr Chord chordD { { 0.0, 0.0, 146.83, 220.00, 293.66, 369.99 } };
        constexpr Chord chordAm { { 0.0, 110.00, 164.81, 220.00, 261.63, 329.63 } };

        // A down strum sweeps every string of the chord low to high, 7 ms
        // apart; an up strum the top four high to low, quicker and lighter.
        void strum (std::vector<Pluck>& plucks, const Chord& chord, double time, bool down, double level)
        {
            int order = 0;
            for (int k = 0; k < 6; ++k)
            {
                const int string = down ? k : 5 - k;
                if (chord.strings[string] <= 0.0 || (! down && string < 2))
                    continue;
                // Each string a little louder or softer, as a pick meets them.
                const double accent = 1.0 + 0.08 * std::sin (1.7 * string + 3.1 * time);
                plucks.push_back ({ time + (down ? 0.007 : 0.005) * order++, string, chord.strings[string],
                                    level * accent * (down ? 1.0 : 0.7), down ? 2.0 : 2.5, 4.0 - 0.4 * string });
            }
        }
    }

    std::vector<float> pluckedArpeggios (double rate)
    {
        // Fingerpicked: the thumb on the chord's root and the string above
        // it, the fingers on the top three, every string left ringing.
        std::vector<Pluck> plucks;
        const double eighth = 0.22;
        const Chord* bars[] = { &chordAm, &chordC, &chordG, &chordE };
        const int fingers[] = { 3, 4, 5, 4, 3, 4, 5, 4 };
        for (int b = 0; b < 4; ++b)
        {
            const auto& chord = *bars[b];
            int root = 0;
            while (chord.strings[root] <= 0.0)
                ++root;
            for (int e = 0; e < 8; ++e)
            {
                const double at = (8 * b + e) * eighth;
                const bool thumb = e == 0 || e == 4;
                const int string = thumb ? (e == 0 ? root : root + 1) : fingers[e];
                plucks.push_back ({ at, string, chord.strings[string], thumb ? 1.0 : 0.7, thumb ? 1.5 : 2.0, 4.0 - 0.4 * string });
            }
        }
        return play (std::move (plucks), 32.0 * eighth + 1.5, rate);
    }

    std::vector<float> strummedChords (double rate)
    {
        std::vector<Pluck> plucks;
        const double beat = 0.6;
        // Down, down, up, up, down over two beats, as a rhythm part goes.
        auto bar = [&] (const Chord& chord, double at) {
            strum (plucks, chord, at, true, 1.0);
            strum (plucks, chord, at + beat, true, 0.8);
            strum (plucks, chord, at + 1.5 * beat, false, 0.8);
            strum (plucks, chord, at + 2.5 * beat, false, 0.8);
            strum (plucks, chord, at + 3.0 * beat, true, 0.9);
        };
        bar (chordE, 0.0);
        // A walk up on the A string into the next chord.
        for (int i = 0; i < 3; ++i)
            plucks.push_back ({ 4.0 * beat + 0.5 * beat * i, 1, 110.0 * std::pow (2.0, (2 * i) / 12.0), 0.9, 1.5, 3.0, 0.28 });
        bar (chordA, 5.5 * beat);
        // A melody on the top strings over the let-ring.
        const double melody[][3] = { { 9.5, 5, 329.63 }, { 10.0, 4, 293.66 }, { 10.5, 4, 246.94 }, { 11.0, 3, 220.00 } };
        for (const auto& m : melody)
            plucks.push_back ({ m[0] * beat, (int) m[1], m[2], 0.9, 2.5, 2.5 });
        strum (plucks, chordG, 12.0 * beat, true, 1.0);
        strum (plucks, chordG, 12.5 * beat, false, 0.8);
        strum (plucks, chordC, 13.0 * beat, true, 0.9);
        strum (plucks, chordC, 13.5 * beat, false, 0.8);
        strum (plucks, chordD, 14.0 * beat, true, 1.0);
        return play (std::move (plucks), 14.0 * beat + 1.6, rate);
    }

    std::vector<float> singleNoteLine (double rate)
    {
        // A lead line in A minor: (start in eighths, frequency, eighths
        // held, how it is played). Picked notes are muted as the next one
        // starts; hammer-ons glide from the note before; the long notes sing
        // with vibrato.
        enum Play
        {
            picked,
            hammered,
            sung,
            muted
        };
        struct Note
        {
            double start;
            double frequency;
            double held;
            Play play;
        };
        const Note line[] = {
            { 0, 220.00, 1, picked },
            { 1, 261.63, 1, picked },
            { 2, 293.66, 1, hammered },
            { 3, 329.63, 1, picked },
            { 4, 392.00, 3, sung },
            { 7, 329.63, 1, picked },
            { 8, 293.66, 1, picked },
            { 9, 329.63, 1, hammered },
            { 10, 220.00, 4, sung },
            { 14, 110.00, 0.5, muted },
            { 14.5, 110.00, 0.5, muted },
            { 15, 110.00, 0.5, muted },
            { 15.5, 130.81, 0.5, muted },
            { 16, 146.83, 1, picked },
            { 17, 164.81, 1, hammered },
            { 18, 196.00, 1, picked },
            { 19, 220.00, 1, picked },
            { 20, 440.00, 6, sung },
        };
        const double eighth = 0.28;
        std::vector<Pluck> plucks;
        for (const auto& n : line)
        {
            Pluck p { n.start * eighth, 3, n.frequency, 1.0, 2.5, 3.0, n.held * eighth };
            if (n.play == hammered)
                p.hammer = true;
            if (n.play == sung)
            {
                p.vibrato = 0.006;
                p.stop = 0.0;
            }
            if (n.play == muted)
            {
                // The palm on the strings: a darker, shorter note.
                p.brightness = 1.0;
                p.ring = 0.25;
                p.level = 0.8;
            }
            plucks.push_back (p);
        }
        return play (std::move (plucks), 26.0 * eighth + 0.8, rate);
    }
}
