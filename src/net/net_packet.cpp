/*
 * Encodes and decodes the session's network messages as little-endian bytes. ByteWriter and
 * ByteReader carry a sticky failure flag, so a whole message is written or read without checks
 * between fields and judged once at the end. encode_message checks a message's fields before
 * writing, and decode_message checks them again after reading, through the same fields_valid. A
 * packet must also be read to its last byte with nothing left over.
 */
#include "net/net_packet.h"

#include <cstring>

namespace bb {

ByteWriter byte_writer(uint8_t* data, int capacity) {
    return ByteWriter{data, capacity, 0, false};
}

// Byte i of v goes out as v >> 8i, so 0x1234 through put_u16 gives 0x34 then 0x12. A value that
// does not fit is not written in part: Size stays where it was, and Overflow stays set for every
// later put.
static void put_bytes(ByteWriter& w, uint64_t v, int n) {
    if (w.Overflow || w.Capacity - w.Size < n) {
        w.Overflow = true;
        return;
    }
    for (int i = 0; i < n; i++) w.Data[w.Size++] = static_cast<uint8_t>(v >> (8 * i));
}

void put_u8(ByteWriter& w, uint8_t v) {
    put_bytes(w, v, 1);
}
void put_u16(ByteWriter& w, uint16_t v) {
    put_bytes(w, v, 2);
}
void put_u32(ByteWriter& w, uint32_t v) {
    put_bytes(w, v, 4);
}
void put_u64(ByteWriter& w, uint64_t v) {
    put_bytes(w, v, 8);
}

ByteReader byte_reader(const uint8_t* data, size_t size) {
    return ByteReader{data, size, 0, false};
}

// Comparing Size - At with n cannot wrap, as At never passes Size. Once Failed is set, every get
// returns 0, so a truncated packet yields zeros that the final Failed check rejects.
static uint64_t get_bytes(ByteReader& r, size_t n) {
    if (r.Failed || r.Size - r.At < n) {
        r.Failed = true;
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; i++) v |= static_cast<uint64_t>(r.Data[r.At++]) << (8 * i);
    return v;
}

uint8_t get_u8(ByteReader& r) {
    return static_cast<uint8_t>(get_bytes(r, 1));
}
uint16_t get_u16(ByteReader& r) {
    return static_cast<uint16_t>(get_bytes(r, 2));
}
uint32_t get_u32(ByteReader& r) {
    return static_cast<uint32_t>(get_bytes(r, 4));
}
uint64_t get_u64(ByteReader& r) {
    return get_bytes(r, 8);
}

bool valid_game_version(const char* text) {
    // strnlen stops at MaxVersionLength + 1, so a longer or unterminated string is seen as too
    // long without reading further. Only printable non-space ASCII passes; with a signed char,
    // bytes above 0x7F are negative and fail the first test.
    size_t n = strnlen(text, MaxVersionLength + 1);
    if (n == 0 || n > static_cast<size_t>(MaxVersionLength)) return false;
    for (size_t i = 0; i < n; i++)
        if (text[i] < 0x21 || text[i] > 0x7E) return false;
    return true;
}

void set_versions(NetVersions& versions, const char* game, int32_t simulation) {
    // Zeroing first leaves every byte past the copied text zero, whatever the length of game.
    std::memset(versions.Game, 0, sizeof versions.Game);
    std::strncpy(versions.Game, game, MaxVersionLength);
    versions.Simulation = simulation;
}

namespace {

bool tick_in_range(int64_t tick) {
    return tick >= 1 && tick <= MaxSessionTick;
}

bool inputs_valid(const InputBlock& in) {
    if (in.Count < 1 || in.Count > MaxInputsPerPacket) return false;
    // The last tick is summed in 64 bits: FirstTick 10 with Count 3 covers ticks 10 to 12, and
    // both ends must lie in 1..MaxSessionTick.
    if (!tick_in_range(in.FirstTick) || !tick_in_range(int64_t(in.FirstTick) + in.Count - 1))
        return false;
    if (in.Confirmed > MaxSessionTick || in.Current > MaxSessionTick) return false;
    for (int i = 0; i < in.Count; i++)
        if (in.Bits[i] & ~InputAllBits) return false;
    return true;
}

bool fields_valid(const NetMessage& m) {
    switch (m.Kind) {
    case NetHello:
    case NetWelcome:
        return valid_game_version(m.Versions.Game);
    case NetRefuse:
        return (m.Reason == RefuseVersion || m.Reason == RefuseBusy) &&
               valid_game_version(m.Versions.Game);
    case NetInputs:
        return inputs_valid(m.Inputs);
    case NetHash:
        // Hash messages are accepted only for ticks that are multiples of HashInterval.
        return tick_in_range(m.Tick) && m.Tick % HashInterval == 0;
    case NetBye:
        return (m.Reason == ByeQuit || m.Reason == ByeFinished || m.Reason == ByeDesync) &&
               m.Tick <= MaxSessionTick;
    }
    return false;
}

void put_versions(ByteWriter& w, const NetVersions& v) {
    put_u32(w, NetMagic);
    put_u8(w, NetProtocol);
    // The length goes out as one byte and is bounded by MaxVersionLength, the same range
    // get_versions accepts.
    size_t n = strnlen(v.Game, MaxVersionLength);
    put_u8(w, static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; i++) put_u8(w, static_cast<uint8_t>(v.Game[i]));
    put_u32(w, static_cast<uint32_t>(v.Simulation));
}

bool get_versions(ByteReader& r, NetVersions& v) {
    if (get_u32(r) != NetMagic || get_u8(r) != NetProtocol) return false;
    uint8_t n = get_u8(r);
    if (n < 1 || n > MaxVersionLength) return false;
    std::memset(v.Game, 0, sizeof v.Game);
    // Every one of the n bytes must be printable: a NUL inside would hide
    // the bytes after it.
    for (int i = 0; i < n; i++) {
        uint8_t c = get_u8(r);
        if (c < 0x21 || c > 0x7E) return false;
        v.Game[i] = static_cast<char>(c);
    }
    v.Simulation = static_cast<int32_t>(get_u32(r));
    return !r.Failed;
}

} // namespace

int encode_message(const NetMessage& m, uint8_t* out, int capacity) {
    // A message that would fail decode_message's field checks is never written; a result of 0
    // bytes means there is nothing to send.
    if (!fields_valid(m)) return 0;
    ByteWriter w = byte_writer(out, capacity);
    put_u8(w, m.Kind);
    switch (m.Kind) {
    case NetHello:
    case NetWelcome:
        put_versions(w, m.Versions);
        for (uint8_t b : m.Key) put_u8(w, b);
        break;
    case NetRefuse:
        put_u8(w, m.Reason);
        put_versions(w, m.Versions);
        break;
    case NetInputs: {
        const InputBlock& in = m.Inputs;
        // An inputs message is 24 bytes plus one per tick, the kind byte included, so Count 3
        // gives 27.
        put_u32(w, in.FirstTick);
        put_u8(w, in.Count);
        put_u32(w, in.Confirmed);
        put_u32(w, in.Current);
        put_u32(w, in.Stamp);
        put_u32(w, in.EchoStamp);
        put_u16(w, in.EchoHold);
        for (int i = 0; i < in.Count; i++) put_u8(w, in.Bits[i]);
        break;
    }
    case NetHash:
        put_u32(w, m.Tick);
        put_u64(w, m.Hash);
        break;
    case NetBye:
        put_u8(w, m.Reason);
        put_u32(w, m.Tick);
        break;
    }
    // Capacity bounds the buffer and MaxPacketBytes bounds the packet; exceeding either gives 0
    // rather than a cut-off message.
    return w.Overflow || w.Size > MaxPacketBytes ? 0 : w.Size;
}

bool decode_message(const uint8_t* data, size_t size, NetMessage& m) {
    if (size < 1 || size > static_cast<size_t>(MaxPacketBytes)) return false;
    // Clearing m leaves every field the kind does not carry at zero.
    std::memset(&m, 0, sizeof m);
    ByteReader r = byte_reader(data, size);
    uint8_t kind = get_u8(r);
    switch (kind) {
    case NetHello:
    case NetWelcome:
        if (!get_versions(r, m.Versions)) return false;
        for (uint8_t& b : m.Key) b = get_u8(r);
        break;
    case NetRefuse:
        m.Reason = get_u8(r);
        if (!get_versions(r, m.Versions)) return false;
        break;
    case NetInputs: {
        InputBlock& in = m.Inputs;
        in.FirstTick = get_u32(r);
        in.Count = get_u8(r);
        in.Confirmed = get_u32(r);
        in.Current = get_u32(r);
        in.Stamp = get_u32(r);
        in.EchoStamp = get_u32(r);
        in.EchoHold = get_u16(r);
        // The count is checked before it says how many bytes to read.
        if (r.Failed || in.Count < 1 || in.Count > MaxInputsPerPacket) return false;
        for (int i = 0; i < in.Count; i++) in.Bits[i] = get_u8(r);
        break;
    }
    case NetHash:
        m.Tick = get_u32(r);
        m.Hash = get_u64(r);
        break;
    case NetBye:
        m.Reason = get_u8(r);
        m.Tick = get_u32(r);
        break;
    default:
        return false;
    }
    // Kind is set only for kinds the switch knows; unknown kinds have already returned false.
    m.Kind = static_cast<NetMessageKind>(kind);
    // r.At == size rejects packets with bytes left after the last field.
    return !r.Failed && r.At == size && fields_valid(m);
}

} // namespace bb
