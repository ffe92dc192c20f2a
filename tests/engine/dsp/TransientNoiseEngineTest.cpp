/*
 * Tests TransientNoiseEngine, a per-voice layer that on each noteOn plays a pitched click and a
 * noise burst, each of which can be switched off. All eight settings go in together through
 * setParameters. Engines are built with a voice index, prepared for a rate, given settings, and
 * rendered with processSample or processBlock. The tests cover the tone-to-frequency curve, click
 * pitch, start and level, burst lengths, how the noise depends on voice, note and note count, DC,
 * 5 ms fades when a layer is switched off, glides during a note, and equality between block and
 * sample rendering.
 */
#include "engine/dsp/TransientNoiseEngine.h"
#include "tests/support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using wrenfield::TransientNoiseEngine;

struct Settings
{
    // Levels are in dB, decays in seconds and tones on 0..1. The enable flags are floats, and 0
    // turns a layer off.
    float transientEnabled = 1.0f, transientLevel = -18.0f, transientDecay = 0.012f, transientTone = 0.55f;
    float noiseEnabled = 1.0f, noiseLevel = -27.0f, noiseDecay = 0.12f, noiseTone = 0.35f;
};

// Settings are taken by value, so a caller can pass an already modified set. Only the noise layer
// is switched off here.
Settings clickOnly (Settings s = {})
{
    s.noiseEnabled = 0.0f;
    return s;
}

Settings noiseOnly (Settings s = {})
{
    s.transientEnabled = 0.0f;
    return s;
}

void apply (TransientNoiseEngine& engine, const Settings& s)
{
    engine.setParameters (s.transientEnabled, s.transientLevel, s.transientDecay, s.transientTone, s.noiseEnabled,
                          s.noiseLevel, s.noiseDecay, s.noiseTone);
}

// voiceIndex feeds the noise sequence, so two engines give the same noise only with equal indices
// and note histories.
TransientNoiseEngine makeEngine (double sampleRate, const Settings& s, int voiceIndex = 0)
{
    TransientNoiseEngine engine (voiceIndex);
    engine.prepare (sampleRate);
    apply (engine, s);
    return engine;
}

std::vector<float> render (TransientNoiseEngine& engine, int numSamples)
{
    std::vector<float> out;
    for (int n = 0; n < numSamples; ++n)
        out.push_back (engine.processSample());
    return out;
}

std::vector<float> playNote (TransientNoiseEngine& engine, int note, int numSamples)
{
    engine.noteOn (note);
    return render (engine, numSamples);
}

TEST (TransientNoiseEngineTest, ToneMapsExponentiallyOntoItsRange)
{
    struct ToneCase
    {
        float tone, minimumHz, maximumHz, expectedHz;
    };
    // The expected values follow minimum x (maximum / minimum)^tone: 650 x (8000 / 650)^0.55 is
    // about 2585 Hz, and 500 x 32^0.35 is about 1682 Hz. NaN counts as tone 0.5, giving sqrt(100 x
    // 400) = 200 Hz, and tone 2 clamps to 1.
    const ToneCase cases[] = {
        { 0.0f, 650.0f, 8000.0f, 650.0f },
        { 1.0f, 650.0f, 8000.0f, 8000.0f },
        { 0.55f, 650.0f, 8000.0f, 2585.0f },
        { 0.35f, 500.0f, 16000.0f, 1682.0f },
        { 0.5f, 500.0f, 7200.0f, 1897.4f },
        { std::numeric_limits<float>::quiet_NaN(), 100.0f, 400.0f, 200.0f }, // middle of the range
        { 2.0f, 100.0f, 400.0f, 400.0f },
        { 0.5f, 0.0f, 4.0f, 2.0f },       // lower end at least 1 Hz
        { 0.5f, 300.0f, 100.0f, 300.0f }, // upper end at least the lower
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tone " << c.tone << " over " << c.minimumHz << ".." << c.maximumHz);
        EXPECT_NEAR (wrenfield::toneToFrequency (c.tone, c.minimumHz, c.maximumHz), c.expectedHz,
                     5.0e-4 * c.expectedHz);
    }
}

TEST (TransientNoiseEngineTest, ClickPitchFollowsToneAndStaysBelowNyquist)
{
    struct ClickCase
    {
        double sampleRate;
        float tone;
        double expectedHz;
    };
    // The highest tones are capped at 0.45 of the rate: 0.45 x 16000 = 7200 Hz and 0.45 x 11025 =
    // 4961.25 Hz, both below the requested 8000 Hz. At 44.1 and 48 kHz the cap lies above 8000 Hz,
    // so the tone alone decides.
    const ClickCase cases[] = {
        { 44100.0, 0.55f, 2585.0 }, { 44100.0, 0.0f, 650.0 },   { 44100.0, 1.0f, 8000.0 }, { 48000.0, 0.55f, 2585.0 },
        { 16000.0, 1.0f, 7200.0 },  { 11025.0, 1.0f, 4961.25 }, { 11025.0, 0.0f, 650.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, tone " << c.tone);
        Settings s = clickOnly();
        s.transientTone = c.tone;
        // A 0.1 s decay keeps the click sounding through the whole 80 ms window that the zero
        // crossings are counted over.
        s.transientDecay = 0.1f;
        auto engine = makeEngine (c.sampleRate, s);
        const auto click = playNote (engine, 60, (int) (0.08 * c.sampleRate));
        EXPECT_NEAR (test::zeroCrossingFrequency (click, c.sampleRate, 0, (int) click.size()), c.expectedHz,
                     2.0e-3 * c.expectedHz);
    }
}

TEST (TransientNoiseEngineTest, ClickStartsOnAZeroCrossingAtItsLevel)
{
    Settings s = clickOnly();
    s.transientTone = 0.0f; // 650 Hz: slow enough that the peak sits near the envelope's top
    s.transientDecay = 0.1f;
    auto engine = makeEngine (44100.0, s);
    const auto click = playNote (engine, 60, 2000);
    // The click begins at exactly zero and then rises, so note start adds no step.
    EXPECT_EQ (click[0], 0.0f);
    EXPECT_GT (click[1], 0.0f);

    float peak = 0.0f;
    for (const float x : click)
        peak = std::max (peak, std::abs (x));
    // 10^-0.9 is about 0.126, and times 0.45 this gives about 0.0567. The peak may reach at most
    // this value and must come within 5 % of it.
    const float gain = std::pow (10.0f, -0.9f) * 0.45f; // -18 dB x 0.45
    EXPECT_LE (peak, gain);
    EXPECT_GT (peak, 0.95f * gain);
}

TEST (TransientNoiseEngineTest, BurstsEndAfterAttackAndDecay)
{
    struct BurstCase
    {
        const char* name;
        double sampleRate;
        Settings settings;
        // The decay part is floor(rate x decay seconds): 0.012 x 44100 = 529.2 gives 529, and 0.12
        // x 44100 gives 5292.
        int silentFrom; // attack + decay - 1: the decay's last step is already silence
    };
    const BurstCase cases[] = {
        { "click", 44100.0, clickOnly(), 11 + 529 - 1 },
        { "noise", 44100.0, noiseOnly(), 22 + 5292 - 1 },
        { "click at 96 kHz", 96000.0, clickOnly(), 24 + 1152 - 1 },
        { "short noise", 48000.0, noiseOnly ({ 1.0f, -18.0f, 0.012f, 0.55f, 1.0f, -27.0f, 0.005f, 0.35f }),
          24 + 240 - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = makeEngine (c.sampleRate, c.settings);
        // The 2000 extra samples catch a burst that restarts. At least one of the 8 samples before
        // silentFrom must be nonzero, so a burst that ends too early also fails.
        const auto out = playNote (engine, 64, c.silentFrom + 2000);
        bool soundsAtTheEnd = false;
        for (int n = c.silentFrom - 8; n < c.silentFrom; ++n)
            soundsAtTheEnd = soundsAtTheEnd || out[(size_t) n] != 0.0f;
        EXPECT_TRUE (soundsAtTheEnd);
        for (size_t n = (size_t) c.silentFrom; n < out.size(); ++n)
            ASSERT_EQ (out[n], 0.0f) << n;
    }
}

TEST (TransientNoiseEngineTest, NoiseIsSeededByVoiceNoteAndNoteCount)
{
    const Settings s = noiseOnly();
    auto voice0 = makeEngine (44100.0, s, 0);
    auto voice1 = makeEngine (44100.0, s, 1);

    const auto first = playNote (voice0, 60, 3000);
    const auto second = playNote (voice0, 60, 3000);
    const auto otherNote = playNote (voice0, 61, 3000);
    EXPECT_NE (first, second); // the same key struck again
    EXPECT_NE (second, otherNote);
    EXPECT_NE (first, playNote (voice1, 60, 3000)); // another voice, same note

    // After a prepare the same voice plays the same sequence the same way; reset keeps the count.
    voice0.prepare (44100.0);
    EXPECT_EQ (playNote (voice0, 60, 3000), first);
    voice0.reset();
    EXPECT_EQ (playNote (voice0, 60, 3000), second);
}

TEST (TransientNoiseEngineTest, NoiseCarriesNoDc)
{
    Settings s = noiseOnly();
    s.noiseLevel = 0.0f;
    s.noiseDecay = 1.5f;
    s.noiseTone = 0.0f; // darkest: most of its energy near the high-pass
    auto engine = makeEngine (44100.0, s);
    double sum = 0.0, sumOfSquares = 0.0;
    // Sixteen notes of one second each give sixteen different noise sequences. Their overall mean
    // must stay below 0.2 % of the RMS.
    for (int note = 40; note < 56; ++note)
    {
        for (const float x : playNote (engine, note, 44100))
        {
            sum += x;
            sumOfSquares += (double) x * x;
        }
    }
    const double count = 16.0 * 44100.0;
    EXPECT_LT (std::abs (sum / count), 2.0e-3 * std::sqrt (sumOfSquares / count));
}

TEST (TransientNoiseEngineTest, SwitchingALayerOffFadesItOver5Ms)
{
    struct SwitchCase
    {
        const char* name;
        Settings before, after;
    };
    Settings longClick = clickOnly();
    longClick.transientDecay = 0.1f;
    Settings longNoise = noiseOnly();
    longNoise.noiseDecay = 1.0f;
    const SwitchCase cases[] = {
        { "click", longClick,
          [&]
          {
              auto s = longClick;
              s.transientEnabled = 0.0f;
              return s;
          }() },
        { "noise", longNoise,
          [&]
          {
              auto s = longNoise;
              s.noiseEnabled = 0.0f;
              return s;
          }() },
    };
    // 44100 x 0.005 = 220.5, which floors to 220.
    constexpr int fadeSamples = 220; // floor(44100 x 0.005)

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto switched = makeEngine (44100.0, c.before);
        auto kept = makeEngine (44100.0, c.before);
        // At 100 samples both layers are still sounding, given their decays of 0.1 s and 1 s, so
        // the fade acts on a running burst.
        playNote (switched, 60, 100);
        playNote (kept, 60, 100);

        apply (switched, c.after);
        const auto fading = render (switched, 400);
        const auto steady = render (kept, 400);
        for (int n = 0; n < fadeSamples; ++n)
        {
            // The switched-off layer is the kept one scaled by 1 - (n + 1) / 220: 219/220 on the
            // first sample and 0 on sample 219, followed by exact silence. The tolerance is mostly
            // relative, so it follows the burst's level.
            const double share = 1.0 - (n + 1.0) / fadeSamples;
            ASSERT_NEAR (fading[(size_t) n], share * steady[(size_t) n],
                         1.0e-6 + 1.0e-5 * std::abs (steady[(size_t) n]))
                << n;
        }
        for (size_t n = fadeSamples; n < fading.size(); ++n)
            ASSERT_EQ (fading[n], 0.0f) << n;
    }
}

TEST (TransientNoiseEngineTest, ChangesBetweenNotesApplyAtOnceAndDuringANoteGlide)
{
    Settings quiet;
    Settings loud;
    loud.transientLevel = -6.0f;
    loud.noiseLevel = -12.0f;
    loud.noiseTone = 0.8f;

    auto engine = makeEngine (44100.0, quiet);
    playNote (engine, 60, 6000);
    apply (engine, loud);
    auto fresh = makeEngine (44100.0, loud);
    fresh.noteOn (60); // keeps the note count in step
    render (fresh, 6000);
    // Settings changed between notes take full effect at the next note. At equal note counts and
    // voice, the two engines must therefore match sample for sample.
    EXPECT_EQ (playNote (engine, 60, 2000), playNote (fresh, 60, 2000));

    // During a note the levels glide: the first samples still sound like the old setting.
    auto gliding = makeEngine (44100.0, quiet);
    auto held = makeEngine (44100.0, quiet);
    playNote (gliding, 60, 50);
    playNote (held, 60, 50);
    apply (gliding, loud);
    const auto glide = render (gliding, 2000);
    const auto before = render (held, 2000);
    const auto rmsOf = [] (const std::vector<float>& x, int begin, int end)
    { return test::rootMeanSquare (std::vector<float> (x.begin() + begin, x.begin() + end)); };
    // Just after the change the level is still close to the old setting, and 1000 samples later it
    // is more than twice the old one, so the levels move gradually rather than at once.
    EXPECT_LT (rmsOf (glide, 0, 20), 1.1 * rmsOf (before, 0, 20));
    EXPECT_GT (rmsOf (glide, 1000, 2000), 2.0 * rmsOf (before, 1000, 2000));
}
} // namespace

namespace
{
// The voice takes the layer a chunk at a time, and the layer skips its work once both bursts have
// ended. Through bursts that end inside a chunk, changes gliding after them and a second note, the
// chunks must be the samples one at a time.
TEST (TransientNoiseEngineTest, BlocksGiveTheSameSamplesAsSingleSamples)
{
    // Both engines use voice 5, so their noise sequences match. {} gives the default Settings.
    auto bySample = makeEngine (48000.0, {}, 5);
    auto byBlock = makeEngine (48000.0, {}, 5);
    Settings changed;
    changed.transientLevel = -3.0f;
    changed.noiseTone = 0.9f;
    changed.noiseEnabled = 0.0f;
    Settings duringBursts;
    duringBursts.transientTone = 0.9f;
    duringBursts.noiseLevel = -6.0f;
    duringBursts.noiseDecay = 0.03f;

    // The note changes at 9000, from 60 to 61, so the second burst differs from the first.
    const auto event = [&] (TransientNoiseEngine& engine, int position)
    {
        if (position == 0 || position == 9000)
            engine.noteOn (60 + position / 9000);
        if (position == 8000) // the bursts have ended; the ramps glide on
            apply (engine, changed);
        if (position == 8300) // mid-glide
            apply (engine, {});
        if (position == 9100) // both bursts sounding
            apply (engine, duringBursts);
    };

    std::vector<float> expected, actual;
    for (int position = 0; position < 12000; ++position)
    {
        event (bySample, position);
        expected.push_back (bySample.processSample());
    }
    // After a first chunk of 5, chunk % 64 + 9 gives sizes from 9 to 72 (14, 23, ... 68, 13, ...),
    // so chunk edges fall at varied offsets within bursts and glides.
    for (int position = 0, chunk = 5; position < 12000; chunk = chunk % 64 + 9)
    {
        event (byBlock, position);
        int n = std::min (chunk, 12000 - position);
        // A chunk is cut at each event. The event then runs at a chunk start, as in the per-sample
        // loop, instead of being skipped because position never equals it.
        for (const int at : { 8000, 8300, 9000, 9100 })
            if (at > position && at < position + n)
                n = at - position;
        std::vector<float> block ((size_t) n);
        byBlock.processBlock (block.data(), n);
        actual.insert (actual.end(), block.begin(), block.end());
        position += n;
    }
    EXPECT_EQ (actual, expected);
}
} // namespace
