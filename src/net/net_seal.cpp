/*
 * Seals and opens game datagrams using one key per direction, derived with libsodium's key
 * exchange. keys_make creates a key pair and starts both lane counters at 1. keys_agree derives
 * Send and Receive from the opponent's public key, and it must succeed before seal_message or
 * open_sealed will act. Each datagram has a 10-byte header that is authenticated but not
 * encrypted, and the header's lane and sequence also form the nonce.
 */
#include "net/net_seal.h"

#include <sodium.h>

#include <cstring>

namespace bb {

// The header layout assumes these byte counts, so the build stops if libsodium's sizes differ.
static_assert(SealKeyBytes == crypto_kx_PUBLICKEYBYTES && SealKeyBytes == crypto_kx_SECRETKEYBYTES &&
              SealKeyBytes == crypto_kx_SESSIONKEYBYTES &&
              SealKeyBytes == crypto_aead_chacha20poly1305_ietf_KEYBYTES);
static_assert(SealTagBytes == crypto_aead_chacha20poly1305_ietf_ABYTES);

namespace {

// The 12-byte nonce holds the lane in byte 0 and the sequence in bytes 1 to 8, least significant
// first, with zeros after; lane 1 with sequence 258 gives 1, 2, 1, then zeros.
void make_nonce(uint8_t lane, uint64_t sequence,
                uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES]) {
    std::memset(nonce, 0, crypto_aead_chacha20poly1305_ietf_NPUBBYTES);
    nonce[0] = lane;
    for (int i = 0; i < 8; i++) nonce[1 + i] = static_cast<uint8_t>(sequence >> (8 * i));
}

} // namespace

bool keys_make(SessionKeys& keys) {
    std::memset(&keys, 0, sizeof keys);
    if (sodium_init() < 0) return false;
    crypto_kx_keypair(keys.Public, keys.Secret);
    // Starting at 1 keeps 0 free, so LastOpened 0 can mean nothing opened yet and the first
    // datagram of a lane passes the replay check.
    keys.NextSequence[0] = keys.NextSequence[1] = 1;
    return true;
}

bool keys_agree(SessionKeys& keys, bool host, const uint8_t peer_public[SealKeyBytes]) {
    // The host takes libsodium's server role and the joiner the client role, so one side's Send
    // key equals the other side's Receive key.
    int failed = host ? crypto_kx_server_session_keys(keys.Receive, keys.Send, keys.Public,
                                                      keys.Secret, peer_public)
                      : crypto_kx_client_session_keys(keys.Receive, keys.Send, keys.Public,
                                                      keys.Secret, peer_public);
    keys.Agreed = failed == 0;
    std::memcpy(keys.Peer, peer_public, SealKeyBytes);
    keys.LastOpened[0] = keys.LastOpened[1] = 0;
    return keys.Agreed;
}

int seal_message(SessionKeys& keys, bool reliable, const uint8_t* message, int size, uint8_t* out,
                 int capacity) {
    // Sealing needs room for the header, the message and the 16-byte tag: with capacity 100, at
    // most 74 bytes fit, giving a sealed size of 100.
    if (!keys.Agreed || size < 0 || capacity - SealHeaderBytes - SealTagBytes < size) return 0;
    uint8_t lane = reliable ? 1 : 0;
    uint64_t sequence = keys.NextSequence[lane]++;
    out[0] = NetSealed;
    out[1] = lane;
    for (int i = 0; i < 8; i++) out[2 + i] = static_cast<uint8_t>(sequence >> (8 * i));
    uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    make_nonce(lane, sequence, nonce);
    unsigned long long sealed = 0;
    // The header is passed as additional data, so a changed lane or sequence fails authentication.
    // The header is written into out first, so out must not overlap message.
    crypto_aead_chacha20poly1305_ietf_encrypt(out + SealHeaderBytes, &sealed, message,
                                              static_cast<unsigned long long>(size), out,
                                              SealHeaderBytes, nullptr, nonce, keys.Send);
    return SealHeaderBytes + static_cast<int>(sealed);
}

SealResult open_sealed(SessionKeys& keys, const uint8_t* data, size_t size, uint8_t* message,
                       size_t& message_size) {
    message_size = 0;
    if (!keys.Agreed || size < static_cast<size_t>(SealHeaderBytes + SealTagBytes) ||
        data[0] != NetSealed || data[1] > 1)
        return SealForged;
    uint8_t lane = data[1];
    uint64_t sequence = 0;
    for (int i = 0; i < 8; i++) sequence |= static_cast<uint64_t>(data[2 + i]) << (8 * i);
    uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    make_nonce(lane, sequence, nonce);
    unsigned long long opened = 0;
    // The shortest acceptable datagram is 26 bytes, which holds an empty message.
    if (crypto_aead_chacha20poly1305_ietf_decrypt(
            message, &opened, nullptr, data + SealHeaderBytes, size - SealHeaderBytes, data,
            SealHeaderBytes, nonce, keys.Receive) != 0)
        return SealForged;
    // Checked after the authenticator: a forged sequence moves nothing.
    if (sequence <= keys.LastOpened[lane]) return SealReplayed;
    // Sequences need not be consecutive: after lost unreliable datagrams a later one still opens,
    // and only equal or older ones are refused.
    keys.LastOpened[lane] = sequence;
    message_size = static_cast<size_t>(opened);
    return SealOpened;
}

} // namespace bb
