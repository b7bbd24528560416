/*
 * Holds the settings window's list labels and the rules that map between its selected lines, a
 * SettingsRecord and the live renderer and audio state. add_enumerated_mode fills a
 * DisplayModeList. initial_settings_choices turns a saved record into starting lines, and
 * record_from_choices turns lines back into a record. apply_settings_record and opponent_level
 * read a record to configure the run. Detail, sound and opponent indices out of range are replaced
 * by DefaultSettingsRecord's before they index a table.
 */
#include "settings/settings.h"

#include "audio/audio_state.h"
#include "render/renderer.h"
#include "wrestler/wrestler.h"

#include <cstdio>

namespace bb {

const char* const DetailLabels[DetailCount] = {"No Shadow", "2  Lights", "4  Lights", "12 Lights"};
const char* const SoundLabels[2] = {"SOUND OFF", "SOUND ON"};
const char* const WindowedModeLabel = "WINDOWED MODE ***";
// From the weakest to the strongest.
const char* const OpponentLabels[OpponentCount] = {"EASY OPPONENT", "CLASSIC OPPONENT",
                                                   "HARD OPPONENT"};
// Indexed by OpponentIndex, in the same order as OpponentLabels.
static const int32_t OpponentLineLevels[OpponentCount] = {LevelEasy, LevelClassic, LevelHard};

// The light count for each detail line; detail 0 also turns shadows off in apply_settings_record.
static const int32_t DetailLightCounts[DetailCount] = {1, 2, 4, 12};

bool add_enumerated_mode(DisplayModeList& list, int32_t width, int32_t height, int32_t colour_bits,
                         int32_t refresh_rate) {
    // Other colour depths are skipped but reported as accepted, so the enumeration goes on.
    if (colour_bits != 24 && colour_bits != 32) return true;
    const DisplayMode* last = list.Count ? &list.Modes[list.Count - 1] : nullptr;
    // Only a repeat of the size just added is dropped, so refresh-rate variants in a row collapse
    // to the first; on an empty list a 0x0 mode is dropped, since 0 and 0 mean a window.
    if (last ? last->Width == width && last->Height == height : width == 0 && height == 0)
        return true;
    if (list.Count >= MaxDisplayModes) return false;
    // 24-bit formats are stored as 32 bits per pixel.
    list.Modes[list.Count++] = {width, height, 32, refresh_rate};
    return true;
}

void format_display_mode(const DisplayMode& mode, char* out, int size) {
    std::snprintf(out, static_cast<size_t>(size), "%dx%d %dbpp", mode.Width, mode.Height,
                  mode.BitsPerPixel);
}

SettingsChoices initial_settings_choices(const DisplayModeList& modes,
                                         const SettingsRecord* saved) {
    const SettingsRecord& r = saved ? *saved : DefaultSettingsRecord;
    SettingsChoices c = {modes.Count, r.DetailIndex, r.SoundIndex, r.OpponentIndex};
    // A saved window selects the windowed line. Otherwise a mode of the same size selects its
    // line, the last match winning, and with no match ModeLine stays modes.Count, the last line.
    if (saved && saved->Width == 0 && saved->Height == 0) {
        c.ModeLine = 0;
    } else if (saved) {
        for (int i = 0; i < modes.Count; i++)
            if (modes.Modes[i].Width == saved->Width && modes.Modes[i].Height == saved->Height)
                c.ModeLine = i + 1;
    }
    // Indices from a saved record are checked again here, since a record can carry any numbers.
    if (c.DetailLine < 0 || c.DetailLine >= DetailCount)
        c.DetailLine = DefaultSettingsRecord.DetailIndex;
    if (c.SoundLine < 0 || c.SoundLine > 1) c.SoundLine = DefaultSettingsRecord.SoundIndex;
    if (c.OpponentLine < 0 || c.OpponentLine >= OpponentCount)
        c.OpponentLine = DefaultSettingsRecord.OpponentIndex;
    return c;
}

SettingsRecord record_from_choices(const DisplayModeList& modes, const SettingsChoices& c) {
    SettingsRecord r = DefaultSettingsRecord;
    // ModeLine 0, or any line past the list, gives a window: all four display fields are zero.
    if (c.ModeLine <= 0 || c.ModeLine > modes.Count) {
        r.Width = r.Height = r.BitsPerPixel = r.RefreshRate = 0;
    } else {
        const DisplayMode& m = modes.Modes[c.ModeLine - 1];
        r.Width = m.Width;
        r.Height = m.Height;
        r.BitsPerPixel = m.BitsPerPixel;
        r.RefreshRate = m.RefreshRate;
    }
    if (c.DetailLine >= 0 && c.DetailLine < DetailCount) r.DetailIndex = c.DetailLine;
    if (c.SoundLine == 0 || c.SoundLine == 1) r.SoundIndex = c.SoundLine;
    if (c.OpponentLine >= 0 && c.OpponentLine < OpponentCount) r.OpponentIndex = c.OpponentLine;
    return r;
}

void apply_settings_record(const SettingsRecord& r) {
    // A zero or negative width or height means windowed, and the display size is then recorded as
    // zero.
    Renderer.Windowed = r.Width <= 0 || r.Height <= 0 ? 1 : 0;
    Renderer.DisplayWidth = Renderer.Windowed ? 0 : r.Width;
    Renderer.DisplayHeight = Renderer.Windowed ? 0 : r.Height;
    int detail = r.DetailIndex >= 0 && r.DetailIndex < DetailCount
                     ? r.DetailIndex
                     : DefaultSettingsRecord.DetailIndex;
    Renderer.LightCount = DetailLightCounts[detail];
    Renderer.ShadowsOn = detail != 0 ? 1 : 0;
    Audio.SoundOn = r.SoundIndex != 0 ? 1 : 0;
}

int32_t opponent_level(const SettingsRecord& r) {
    int line = r.OpponentIndex >= 0 && r.OpponentIndex < OpponentCount
                   ? r.OpponentIndex
                   : DefaultSettingsRecord.OpponentIndex;
    return OpponentLineLevels[line];
}

} // namespace bb
