#include "render/renderer.h"

namespace bb {

RendererState Renderer;

} // namespace bb
