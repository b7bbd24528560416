#include "audio/audio_state.h"

namespace bb {

AudioState Audio;

} // namespace bb
