// The messages two peers of a network session exchange, and their byte form.
// Nothing a peer sends is trusted: a packet is read by a bounds-checked reader
// and refused whole when any field is out of its range, when it is longer or
// shorter than its kind allows, or when bytes are left over.
//
// Byte form (little-endian), the kind first:
//   Hello, Welcome  magic u32 'BRBX', protocol u8, game version (u8 length
//                   1..32, printable ASCII), simulation version i32, the
//                   sender's public key (32 bytes)
//   Refuse          reason u8, then the refuser's versions as in Hello
//   Inputs          first tick u32, count u8 (1..MaxInputsPerPacket), the
//                   sender's confirmed tick u32, its current tick u32, its
//                   clock stamp u32, the last stamp it heard u32, how long it
//                   held that stamp u16 (ms), then count input bytes
//   Hash            tick u32 (a multiple of HashInterval), world hash u64
//   Bye             reason u8, tick u32
// After the handshake Inputs, Hash and Bye travel sealed (net_seal.h).
#pragma once

#include "platform/net_transport.h"

#include <cstddef>
#include <cstdint>

namespace bb {

constexpr uint16_t DefaultNetPort = 28600;
// Recent ticks of input an Inputs packet carries.
constexpr int MaxInputsPerPacket = 32;
constexpr int MaxVersionLength = 32;
// Ticks of a session are 1..MaxSessionTick (about 124 days at 100 a second).
constexpr int64_t MaxSessionTick = int64_t(1) << 30;
// The confirmed worlds are compared every this many ticks.
constexpr int64_t HashInterval = 100;
constexpr uint32_t NetMagic = 0x58425242; // "BRBX" in the byte order sent
constexpr uint8_t NetProtocol = 2;
constexpr int NetKeyBytes = 32;

// One player's input of one tick: the held commands of their wrestler and
// the space bar (going on from the result screen).
enum : uint8_t {
    InputWalk = 1,
    InputLeft = 2,
    InputRight = 4,
    InputStart = 8,
    InputPushBoth = 16,
    InputPushOne = 32,
    InputSpace = 64,
    InputAllBits = 127,
};

// A bounds-checked writer into a fixed buffer: past the end it writes nothing
// and sets Overflow.
struct ByteWriter {
    uint8_t* Data;
    int Capacity;
    int Size;
    bool Overflow;
};
ByteWriter byte_writer(uint8_t* data, int capacity);
void put_u8(ByteWriter& w, uint8_t v);
void put_u16(ByteWriter& w, uint16_t v);
void put_u32(ByteWriter& w, uint32_t v);
void put_u64(ByteWriter& w, uint64_t v);

// A bounds-checked reader: past the end it reads zeros and sets Failed.
struct ByteReader {
    const uint8_t* Data;
    size_t Size;
    size_t At;
    bool Failed;
};
ByteReader byte_reader(const uint8_t* data, size_t size);
uint8_t get_u8(ByteReader& r);
uint16_t get_u16(ByteReader& r);
uint32_t get_u32(ByteReader& r);
uint64_t get_u64(ByteReader& r);

enum NetMessageKind : uint8_t {
    NetHello = 1,   // joiner to host: its versions
    NetWelcome = 2, // host to joiner: versions match, the bout starts
    NetRefuse = 3,  // host to joiner: refused, with the host's versions
    NetInputs = 4,  // either way, every frame, unreliable
    NetHash = 5,    // the hash of a confirmed world
    NetBye = 6,     // the session ends
};

enum NetRefuseReason : uint8_t {
    RefuseVersion = 1, // another game or simulation version
    RefuseBusy = 2,    // the host already has an opponent
};

enum NetByeReason : uint8_t {
    ByeQuit = 1,     // the player pressed Escape
    ByeFinished = 2, // the agreed last tick is reached (a tick limit, the game over)
    ByeDesync = 3,   // the worlds differ at Tick
};

struct NetVersions {
    char Game[MaxVersionLength + 1]; // NUL-terminated, 1..32 printable characters
    int32_t Simulation;
};

struct InputBlock {
    uint32_t FirstTick; // tick of Bits[0], at least 1
    uint8_t Count;      // 1..MaxInputsPerPacket
    uint32_t Confirmed; // the sender has every input of the receiver up to here
    uint32_t Current;   // the tick the sender has simulated to
    uint32_t Stamp;     // the sender's clock, ms, echoed back for the round trip
    uint32_t EchoStamp; // the last Stamp the sender heard from the receiver (0: none)
    uint16_t EchoHold;  // ms between hearing EchoStamp and sending this
    uint8_t Bits[MaxInputsPerPacket];
};

struct NetMessage {
    NetMessageKind Kind;
    uint8_t Reason;       // Refuse, Bye
    NetVersions Versions; // Hello, Welcome, Refuse
    uint8_t Key[NetKeyBytes]; // Hello, Welcome: the sender's public key
    InputBlock Inputs;    // Inputs
    uint32_t Tick;        // Hash, Bye
    uint64_t Hash;        // Hash
};

// Writes the message; its size in bytes, or 0 when a field is out of range
// (what the decoder would refuse is never sent).
int encode_message(const NetMessage& message, uint8_t* out, int capacity);
// Reads one packet; false when it is malformed in any way.
bool decode_message(const uint8_t* data, size_t size, NetMessage& message);

// True for 1..32 printable ASCII characters.
bool valid_game_version(const char* text);
// Fills versions; the text is cut to MaxVersionLength.
void set_versions(NetVersions& versions, const char* game, int32_t simulation);

} // namespace bb
