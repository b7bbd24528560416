/*
 * Plays up to 120 overlapping copies of each of seven PCM effects: the main thread chooses slots
 * and queues commands, and the audio callback turns them into resampled voices. play_sound_effect
 * picks a free slot, takes a duplicate buffer if it needs one, bumps the slot's generation and
 * pushes a play command; stop_slot pushes a stop carrying the same generation. mix_effect_voices
 * drains the queue before mixing and reports a play's end through SlotFinished. The main thread
 * therefore judges a slot free by comparing generations, never by reading voices. After
 * sound_effects_reset, EffectsReady is 0, so every trigger returns -1 until it is set.
 */
#include "audio/sound_effects.h"

#include "audio/effect_wave.h"
#include "audio/mixer.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace bb {

SoundEffectsState SoundEffects;

namespace {

enum CommandKind : uint8_t { CommandPlay, CommandStop };
constexpr uint32_t QueueSize = EffectQueueSize;

bool queue_push(const EffectCommand& c) {
    const uint32_t head = SoundEffects.QueueHead.load(std::memory_order_relaxed);
    // Indices run freely and wrap as uint32_t, so head - tail is the number queued even across
    // overflow. At 1,024 queued the command is refused rather than overwriting one the callback
    // has not read; the acquire pairs with the callback's release of the tail.
    if (head - SoundEffects.QueueTail.load(std::memory_order_acquire) >= QueueSize) return false;
    SoundEffects.Queue[head % QueueSize] = c;
    // Release publishes the command's contents before the callback can see the new head.
    SoundEffects.QueueHead.store(head + 1, std::memory_order_release);
    return true;
}

bool slot_playing(int e, int i) {
    const SoundEffect& fx = SoundEffects.Effects[e];
    const uint32_t g = fx.SlotGeneration[i];
    // A slot plays only while its latest generation is neither cut by stop_slot nor reported
    // finished by the callback; generation 0 means nothing was ever started there.
    return fx.SlotHeld[i] && g != 0 && fx.SlotStopped[i] != g &&
           SoundEffects.SlotFinished[e][i].load(std::memory_order_acquire) != g;
}

void stop_slot(int e, int i) {
    SoundEffect& fx = SoundEffects.Effects[e];
    if (!slot_playing(e, i)) return;
    // Marked on the main thread at once, so the slot counts as free before the callback applies
    // the stop.
    fx.SlotStopped[i] = fx.SlotGeneration[i];
    // The stop carries the generation, so it cannot cut a later play started in the same slot.
    queue_push({CommandStop, uint8_t(e), uint8_t(i), fx.SlotGeneration[i], 0, 0, 0.0f});
}

// A new copy of slot 0 in slot i; when the ring of duplicates is full the
// oldest is given up first. False when there is nothing to give up.
// NOTE: a copy costs nothing but its slot here, so only a full ring refuses
// one, and seven effects of 119 duplicates never fill 1,024.
bool duplicate_into(int e, int i) {
    SoundEffectsState& s = SoundEffects;
    // Eviction runs before the slot 0 check: while 1,024 duplicates are held, the oldest is
    // stopped and its buffer released until an entry is free.
    while (s.DuplicateCount >= DuplicateRingSize) {
        const int oldest = s.DuplicateRing[s.DuplicateRead];
        s.DuplicateRead = (s.DuplicateRead + 1) % DuplicateRingSize;
        s.DuplicateCount--;
        stop_slot(oldest / EffectSlotCount, oldest % EffectSlotCount);
        s.Effects[oldest / EffectSlotCount].SlotHeld[oldest % EffectSlotCount] = 0;
    }
    if (i == 0) return false; // slot 0 is the effect itself, never a duplicate
    s.Effects[e].SlotHeld[i] = 1;
    // Appended at the ring's end, so DuplicateRing[DuplicateRead] stays the oldest.
    s.DuplicateRing[(s.DuplicateRead + s.DuplicateCount) % DuplicateRingSize] =
        int16_t(e * EffectSlotCount + i);
    s.DuplicateCount++;
    return true;
}

void apply_command(const EffectCommand& c) {
    EffectVoice& v = SoundEffects.Voices[c.Effect][c.Slot];
    if (c.Kind == CommandPlay) {
        // A play replacing a running voice in the same slot leaves the count unchanged.
        if (!v.Active) SoundEffects.VoicesPlaying.fetch_add(1, std::memory_order_relaxed);
        v = {c.Generation, 1, 0, c.Step, c.End, c.Gain};
    } else if (v.Active && v.Generation == c.Generation) {
        v.Active = 0;
        SoundEffects.VoicesPlaying.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace

int effect_attenuation(float volume) {
    // Written as !(v > 0) so that NaN also lands here.
    if (!(volume > 0.0f)) return AttenuationSilent;
    // In single precision, as the game computes it: log10 of 0.1f is then -1.
    const float a = std::trunc(2000.0f * std::log10(volume));
    if (a > 0.0f) return 0;
    if (a < AttenuationSilent) return AttenuationSilent;
    return static_cast<int>(a);
}

int effect_playback_rate(int rate, float factor) {
    // Example: rate 22050 with factor 2 gives 44100; factor 0 gives 0, raised to 100; infinity is
    // clamped to 200000.
    if (std::isnan(factor)) return rate;
    const double r = std::trunc(double(rate) * double(factor));
    if (r < PlaybackRateMin) return PlaybackRateMin;
    if (r > PlaybackRateMax) return PlaybackRateMax;
    return static_cast<int>(r);
}

bool sound_effect_load(int effect, const int16_t* pcm, int sample_count, int rate) {
    if (effect < 0 || effect >= EffectCount || !pcm || sample_count <= 0 ||
        sample_count > EffectMaxSamples || rate < 1000 || rate > 192000)
        return false;
    std::memcpy(SoundEffects.Pcm[effect], pcm, sizeof(int16_t) * size_t(sample_count));
    // The guard zero lets the interpolation read p[1] at the last sample.
    SoundEffects.Pcm[effect][sample_count] = 0;
    SoundEffect& fx = SoundEffects.Effects[effect];
    fx.Rate = rate;
    fx.SampleCount = sample_count;
    // Slot 0 is the effect's own buffer; every other slot needs duplicate_into.
    fx.SlotHeld[0] = 1;
    return true;
}

void sound_effects_reset() {
    SoundEffectsState& s = SoundEffects;
    std::memset(s.Effects, 0, sizeof s.Effects);
    s.EffectsReady = 0;
    std::memset(s.VoiceSlots, 0, sizeof s.VoiceSlots);
    std::memset(s.DuplicateRing, 0, sizeof s.DuplicateRing);
    s.DuplicateRead = s.DuplicateCount = 0;
    for (auto& effect : SoundEffects.SlotFinished)
        for (auto& f : effect) f.store(0, std::memory_order_relaxed);
    std::memset(SoundEffects.Voices, 0, sizeof SoundEffects.Voices);
    SoundEffects.VoicesPlaying.store(0);
    SoundEffects.QueueHead.store(0);
    SoundEffects.QueueTail.store(0);
}

void stop_sound_effects() {
    for (int e = 0; e < EffectCount; e++)
        for (int i = 0; i < EffectSlotCount; i++) stop_slot(e, i);
}

int play_sound_effect(int effect, float frequency, float volume, int voice_id) {
    SoundEffects.RecentTriggers[SoundEffects.TriggerCount % RecentSoundTriggerCount] =
        SoundTrigger{effect, frequency, volume, voice_id};
    SoundEffects.TriggerCount++;

    SoundEffectsState& s = SoundEffects;
    if (voice_id < 0 || voice_id >= VoiceIdCount) voice_id = 0;
    // The named voice's previous sound is cut even when this trigger then returns -1.
    if (voice_id != 0 && s.VoiceSlots[voice_id] != 0) {
        const int named = s.VoiceSlots[voice_id] - 1;
        stop_slot(named / EffectSlotCount, named % EffectSlotCount);
    }
    if (!s.EffectsReady || effect < 0 || effect >= EffectCount) return -1;
    SoundEffect& fx = s.Effects[effect];
    const int attenuation = effect_attenuation(volume);
    if (fx.Rate == 0 || attenuation <= AttenuationSilent) return -1;

    int i = 0;
    while (i < EffectSlotCount && slot_playing(effect, i)) i++;
    // With all 120 slots busy, slot 0 is reused, and its new generation makes the callback
    // overwrite that voice.
    if (i == EffectSlotCount) i = 0;
    while (!fx.SlotHeld[i])
        if (!duplicate_into(effect, i)) return -1;

    const int rate = effect_playback_rate(fx.Rate, frequency);
    // Each play gets a fresh generation, which stale stops and old SlotFinished values no longer
    // match.
    const uint32_t generation = fx.SlotGeneration[i] + 1;
    fx.SlotGeneration[i] = generation;
    // Step is 32.32, the effect's rate over the output rate: 22050 Hz into 44100 gives 2^31, half
    // a sample per frame. End is the sample count in the same format, and the gain undoes the
    // attenuation: 10^(-602/2000) is about 0.5.
    const EffectCommand play{CommandPlay,
                             uint8_t(effect),
                             uint8_t(i),
                             generation,
                             (uint64_t(rate) << 32) / OutputRate,
                             uint64_t(fx.SampleCount) << 32,
                             static_cast<float>(std::pow(10.0, attenuation / 2000.0))};
    if (!queue_push(play)) {
        // A full queue: the callback has not run for a thousand triggers.
        fx.SlotStopped[i] = generation;
        return -1;
    }
    if (voice_id != 0) s.VoiceSlots[voice_id] = effect * EffectSlotCount + i + 1;
    return i;
}

void mix_effect_voices(float* frames, int count) {
    const uint32_t head = SoundEffects.QueueHead.load(std::memory_order_acquire);
    uint32_t tail = SoundEffects.QueueTail.load(std::memory_order_relaxed);
    // Commands are applied before mixing, so plays queued up to this callback sound in this block.
    for (; tail != head; tail++) apply_command(SoundEffects.Queue[tail % QueueSize]);
    // Release hands the drained entries back to the producer.
    SoundEffects.QueueTail.store(tail, std::memory_order_release);
    if (SoundEffects.VoicesPlaying.load(std::memory_order_relaxed) == 0) return;

    const float FractionScale = 1.0f / 4294967296.0f;
    for (int e = 0; e < EffectCount; e++) {
        const int16_t* data = SoundEffects.Pcm[e];
        for (int i = 0; i < EffectSlotCount; i++) {
            EffectVoice& v = SoundEffects.Voices[e][i];
            if (!v.Active) continue;
            // Frames until the position passes the last sample.
            const uint64_t left =
                v.Position >= v.End ? 0 : (v.End - v.Position + v.Step - 1) / v.Step;
            const int n = left < uint64_t(count) ? int(left) : count;
            uint64_t pos = v.Position;
            float* out = frames;
            for (int k = 0; k < n; k++, out += 2) {
                const int16_t* p = data + (pos >> 32);
                const float f = float(uint32_t(pos)) * FractionScale;
                // Linear interpolation on the 32-bit fraction; the mono result is added to both
                // channels, not written over them.
                const float x = (float(p[0]) + f * float(p[1] - p[0])) * v.Gain;
                out[0] += x;
                out[1] += x;
                pos += v.Step;
            }
            v.Position = pos;
            if (n < count) {
                v.Active = 0;
                SoundEffects.VoicesPlaying.fetch_sub(1, std::memory_order_relaxed);
                // Release lets slot_playing on the main thread see the slot free.
                SoundEffects.SlotFinished[e][i].store(v.Generation, std::memory_order_release);
            }
        }
    }
}

int effect_voices_playing() {
    return SoundEffects.VoicesPlaying.load(std::memory_order_relaxed);
}

} // namespace bb
