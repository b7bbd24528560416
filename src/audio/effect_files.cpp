/*
 * Maps an effect number to its embedded bytes and size; effects 0 and 2 share one file, and any
 * other number gives null bytes and size 0.
 */
#include "audio/effect_files.h"

#include "assets/effects.h"

namespace bb {

EffectFile effect_file(int effect) {
    switch (effect) {
    case 0:
    case 2:
        return {EffectWave2Data, EffectWave2Size};
    case 1:
        return {EffectWave1Data, EffectWave1Size};
    case 3:
        return {EffectWave3Data, EffectWave3Size};
    case 4:
        return {EffectWave4Data, EffectWave4Size};
    case 5:
        return {EffectWave5Data, EffectWave5Size};
    case 6:
        return {EffectWave6Data, EffectWave6Size};
    default:
        return {nullptr, 0};
    }
}

} // namespace bb
