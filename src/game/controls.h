// Every control of the game, as the F1 overlay and --help show them: one
// text, so the two never disagree. Short lines: the overlay fits a window of
// 640 by 360.
#pragma once

namespace bb {

constexpr const char* ControlsText =
    "                   Player 1      Player 2\n"
    "Start (crouch)     Down          S\n"
    "Walk forward       Up            W\n"
    "Turn               Left, Right   A, D\n"
    "Push, both hands   Backspace     left Shift\n"
    "Push, one hand     Enter         left Ctrl\n"
    "Hold a key as long as the wrestler should keep at it.\n"
    "A bout begins when both wrestlers have a hand down.\n"
    "\n"
    "Pause              P\n"
    "Menu, quit         Escape\n"
    "Fast, slow motion  9, 8 held\n"
    "Result screen      Space: next bout, R: replay,\n"
    "                   Left, Right: turn the camera\n"
    "Menu               click a sign to throw a cube\n"
    "Pads               X start, A B push, d-pad walk\n"
    "                   and turn, Back pause, Start menu\n"
    "These controls     F1";

} // namespace bb
