// The menu: a physics scene of signs hanging on chains from a gallows. A
// click throws a cube at the signs; the first sign that breaks is the choice.
#pragma once

#include <cstdint>

namespace bb {


extern const char* const MenuTitle;
extern const char* const MenuMotto;
extern const char* const MenuCredit;
extern const char* const DocumentationText;

// Builds the scene of MenuPage and enters the menu.
struct World;
struct InputStateRecord;

// Builds the scene of MenuPage and enters the menu; a pending click is dropped.
void build_menu(World& world, InputStateRecord& input);
void menu_tick(World& world, InputStateRecord& input, uint8_t draw);
// A click throws a cube, unless one was thrown within 60 ticks.
bool click_may_throw(World& world);

} // namespace bb
