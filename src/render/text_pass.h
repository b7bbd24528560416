// The queued screen texts, drawn over the finished scene.
#pragma once

namespace bb {

struct TextQueueState;

// Draws the queued texts with the font atlas, alpha-blended, with no depth
// test and no culling. Nothing happens when the queue is empty.
void draw_text_pass(const TextQueueState& queue);

} // namespace bb
