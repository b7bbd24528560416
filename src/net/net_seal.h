// The session key and the sealed datagrams of a session. The handshake
// carries each side's public key (libsodium's key exchange); from them each
// side derives a key for what it sends and one for what it receives. Every
// game message after the handshake goes sealed:
//   NetSealed u8, lane u8 (0 unreliable, 1 reliable), sequence u64,
//   the message encrypted, a 16-byte authenticator
// (ChaCha20-Poly1305, the nonce made of the lane and the sequence). A lane's
// sequence only rises: ENet delivers each channel in order, so a datagram
// at or below the last one opened is a replay.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bb {

constexpr int SealKeyBytes = 32;
constexpr int SealHeaderBytes = 10;
constexpr int SealTagBytes = 16;
constexpr uint8_t NetSealed = 7; // a message kind of its own

struct SessionKeys {
    uint8_t Public[SealKeyBytes], Secret[SealKeyBytes];
    uint8_t Send[SealKeyBytes], Receive[SealKeyBytes];
    uint8_t Peer[SealKeyBytes]; // the opponent's public key, once agreed
    bool Agreed;
    uint64_t NextSequence[2]; // by lane
    uint64_t LastOpened[2];   // 0: none yet
};

// A fresh key pair; nothing agreed. False when the library cannot start.
bool keys_make(SessionKeys& keys);
// The keys of both directions from the opponent's public key; false when the
// key is unusable.
bool keys_agree(SessionKeys& keys, bool host, const uint8_t peer_public[SealKeyBytes]);
// Seals size bytes of message; the sealed size, or 0 when it does not fit.
int seal_message(SessionKeys& keys, bool reliable, const uint8_t* message, int size, uint8_t* out,
                 int capacity);

enum SealResult { SealOpened, SealForged, SealReplayed };
// Opens a sealed datagram into message (at least size bytes), its length in
// message_size. Only an opened one moves the lane's sequence on.
SealResult open_sealed(SessionKeys& keys, const uint8_t* data, size_t size, uint8_t* message,
                       size_t& message_size);

} // namespace bb
