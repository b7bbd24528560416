/*
 * Turns each connected pad's buttons and stick into the scan codes it holds, and presses or
 * releases them through source_key_down and source_key_up under the pad's own source, so a key
 * also held by the keyboard or the other pad stays down until all let go. Each event updates a
 * slot's State, then update_slot works out the wanted keys in PadContextWanted, holds back keys a
 * context change brought, sends the differences from Held and stores the result. Slots live in
 * Input.PadSlots, and a free slot has Id -1.
 */
#include "input/gamepad.h"

#include "input/input.h"
#include "input/input_devices.h"

namespace bb {

namespace {

// A wrestler's six keys, in the order forward, left, right, start, push with
// both hands, push with one hand.
constexpr uint8_t WrestlerKeys[2][6] = {
    {ScanUp, ScanLeft, ScanRight, ScanDown, ScanBackspace, ScanEnter},
    {ScanW, ScanA, ScanD, ScanS, ScanLeftShift, ScanCtrl},
};

// Duplicates are ignored and codes past MaxPadKeys are dropped; pad_keys adds at most ten distinct
// codes, so none are lost there.
void add_key(PadKeys& keys, uint8_t code) {
    for (int i = 0; i < keys.Count; i++)
        if (keys.Codes[i] == code) return;
    if (keys.Count < MaxPadKeys) keys.Codes[keys.Count++] = code;
}

bool has_key(const PadKeys& keys, uint8_t code) {
    for (int i = 0; i < keys.Count; i++)
        if (keys.Codes[i] == code) return true;
    return false;
}

// The keys of a that b lacks.
PadKeys keys_without(const PadKeys& a, const PadKeys& b) {
    PadKeys out = {0, {}};
    for (int i = 0; i < a.Count; i++)
        if (!has_key(b, a.Codes[i])) add_key(out, a.Codes[i]);
    return out;
}

PadKeys keys_within(const PadKeys& a, const PadKeys& b) {
    PadKeys out = {0, {}};
    for (int i = 0; i < a.Count; i++)
        if (has_key(b, a.Codes[i])) add_key(out, a.Codes[i]);
    return out;
}

bool same_context(PadContext a, PadContext b) {
    return a.ResultScreen == b.ResultScreen && a.TwoPlayers == b.TwoPlayers;
}

// Called with -1, it finds the first free slot.
int slot_of(int32_t id) {
    for (int k = 0; k < PadSlotCount; k++)
        if (Input.PadSlots[k].Id == id) return k;
    return -1;
}

void free_slot(PadSlot& s) {
    // Context starts as the wanted one, so a new pad's first update is not taken for a context
    // change.
    s = PadSlot{-1, {0, 0, 0}, Input.PadContextWanted, {0, {}}, {0, {}}};
}

// Presses and releases what the slot's new keys ask for, releases first.
void update_slot(int k) {
    PadSlot& s = Input.PadSlots[k];
    PadKeys want = pad_keys(s.State, k, Input.PadContextWanted);
    // After a change, keys wanted now but not held before are held back: A held as the bout is
    // decided wanted w[4], and now wants Space, which is withheld.
    if (!same_context(s.Context, Input.PadContextWanted)) {
        s.HeldBack = keys_without(want, s.Held);
        s.Context = Input.PadContextWanted;
    }
    // Held-back keys stay back only while still wanted, so letting go of A clears Space and the
    // next press of A sends it.
    s.HeldBack = keys_within(s.HeldBack, want);
    PadKeys now = keys_without(want, s.HeldBack);
    for (int i = 0; i < s.Held.Count; i++)
        if (!has_key(now, s.Held.Codes[i])) source_key_up(FirstPadSource + k, s.Held.Codes[i]);
    for (int i = 0; i < now.Count; i++)
        if (!has_key(s.Held, now.Codes[i])) source_key_down(FirstPadSource + k, now.Codes[i]);
    s.Held = now;
}

} // namespace

PadKeys pad_keys(const PadState& state, int slot, PadContext context) {
    PadKeys keys = {0, {}};
    // Slot 0, or slot 1 in a one-player game, both use wrestler 0's keys.
    const uint8_t* w = WrestlerKeys[context.TwoPlayers && slot == 1 ? 1 : 0];
    uint32_t b = state.Buttons;
    // StickY grows downward: -20000 is past -13107 and counts as forward, while -10000 does not.
    if ((b & PadUp) || state.StickY < -PadStickDeadZone) add_key(keys, w[0]);
    if ((b & PadLeft) || state.StickX < -PadStickDeadZone) add_key(keys, w[1]);
    if ((b & PadRight) || state.StickX > PadStickDeadZone) add_key(keys, w[2]);
    if (b & (PadX | PadDown)) add_key(keys, w[3]);
    if (b & PadB) add_key(keys, w[5]);
    if (context.ResultScreen) {
        if (b & PadA) add_key(keys, ScanSpace);
        if (b & PadLeftShoulder) add_key(keys, ScanLeft);
        if (b & PadRightShoulder) add_key(keys, ScanRight);
    } else if (b & PadA) {
        add_key(keys, w[4]);
    }
    if (b & PadStart) add_key(keys, ScanEscape);
    if (b & PadBack) add_key(keys, ScanP);
    return keys;
}

void pads_reset() {
    Input.PadContextWanted = {0, 0};
    for (PadSlot& s : Input.PadSlots) free_slot(s);
}

void set_pad_context(PadContext context) {
    Input.PadContextWanted = context;
}

int pad_connect(int32_t id) {
    if (id < 0) return -1;
    int k = slot_of(id);
    // A known id keeps its slot and state.
    if (k >= 0) return k;
    k = slot_of(-1);
    if (k < 0) return -1;
    free_slot(Input.PadSlots[k]);
    Input.PadSlots[k].Id = id;
    return k;
}

void pad_disconnect(int32_t id) {
    int k = id < 0 ? -1 : slot_of(id);
    if (k < 0) return;
    // Zeroing the state before update_slot releases every key the pad held, then the slot is
    // freed.
    Input.PadSlots[k].State = PadState{0, 0, 0};
    update_slot(k);
    free_slot(Input.PadSlots[k]);
}

void pad_button(int32_t id, uint32_t button, bool down) {
    int k = id < 0 ? -1 : slot_of(id);
    if (k < 0) return;
    uint32_t& b = Input.PadSlots[k].State.Buttons;
    b = down ? b | button : b & ~button;
    update_slot(k);
}

void pad_axis(int32_t id, PadAxis axis, int16_t value) {
    int k = id < 0 ? -1 : slot_of(id);
    if (k < 0) return;
    (axis == PadStickX ? Input.PadSlots[k].State.StickX : Input.PadSlots[k].State.StickY) = value;
    update_slot(k);
}

void pads_follow_context() {
    for (int k = 0; k < PadSlotCount; k++)
        if (Input.PadSlots[k].Id >= 0) update_slot(k);
}

} // namespace bb
