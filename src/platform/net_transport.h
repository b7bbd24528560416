// The network transport of a session: ENet over UDP, one host and one
// joiner. Channel 0 carries unreliable packets (inputs, hashes, repeated
// greetings and goodbyes), channel 1 reliable ones in order (the first
// greeting and goodbye). Every datagram carries
// a CRC-32; one that fails it (changed or cut short on the way) is dropped
// before ENet reads it, and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bb {

// Longest packet read; anything longer is dropped unread.
constexpr int MaxPacketBytes = 256;
constexpr uint32_t HalfOpenLimitMs = 1500;
constexpr uint32_t HalfOpenPatientMs = 10000;
// ENet gives a connection up when one of its reliable packets (its own pings
// among them) goes unanswered this long. Over a lossy link its resends back
// off to many seconds apart, so any shorter limit ends sessions now and then
// (seen at 20 s with 30% loss): the session, which hears every authentic
// datagram, decides instead, by its silence and greeting limits.
constexpr uint32_t TransportTimeoutMs = 3600 * 1000;
constexpr int HalfOpenPerSource = 2;

enum NetEventKind {
    NetEventConnected,    // Peer is connected (to the host: a joiner came)
    NetEventReceived,     // Data, Size from Peer; Oversized when longer than MaxPacketBytes
    NetEventDisconnected, // Peer left, timed out or could not be reached
};

struct NetEvent {
    NetEventKind Kind;
    int Peer;            // the peer's slot
    const uint8_t* Data; // valid until the next net_poll
    size_t Size;
    bool Oversized; // Data is null: the packet was too long to read
};

// Listens on port (every address; 0 for any free port) for a joiner, with
// room for more connections to be told the host is busy. A source may have
// at most HalfOpenPerSource attempts not yet through at once; an attempt
// is dropped after HalfOpenPatientMs (a handshake over a bad link can take
// seconds), or after HalfOpenLimitMs while most slots are taken: a few
// datagrams, or many from many sources, cannot lock joiners out. port
// becomes the port listened on.
bool net_open_host(uint16_t& port, std::string& error);
// Starts connecting to host:port; the result comes as an event.
bool net_open_join(const std::string& host, uint16_t port, std::string& error);
// The next event, waiting at most wait_ms for one; false when none came.
bool net_poll(NetEvent& event, uint32_t wait_ms);
void net_send(int peer, const uint8_t* data, size_t size, bool reliable);
// Lets the peer go once the reliable packets queued for it are through.
void net_let_go(int peer);
void net_flush();
// Lets every peer go, waiting up to linger_ms for the goodbyes, and closes.
void net_close(uint32_t linger_ms);
// Datagrams refused by the check since the transport opened.
int64_t net_corrupt_datagrams();
// Connection attempts refused (over a source's limit) and dropped (never
// completed) since the host opened.
int64_t net_refused_attempts();
int64_t net_expired_attempts();

} // namespace bb
