// The transport on ENet. ENet's own checksum option is on (CRC-32 over the
// whole datagram, seeded with the connection's id); the intercept below
// makes the same check first, so that a failed datagram is counted as well
// as dropped, and nothing of it reaches ENet's parser.
#include "platform/net_transport.h"

#include "platform/platform_state.h"

#include <enet/enet.h>

#include <cstring>

namespace bb {

namespace {

static_assert(TransportReceiveBytes == MaxPacketBytes);

constexpr size_t Channels = 2;
// ENet refuses larger packets before allocating them, and a peer may not
// keep more than this waiting for delivery.
constexpr size_t TransportPacketLimit = 1024;
constexpr size_t TransportWaitingLimit = 64 * 1024;

int half_open_from(const ENetHost* host, enet_uint32 address);

// The check ENet makes on a datagram, made here first. The checksum field
// follows the header; it was computed with the connection's id in its place
// (0 for a datagram to no connection yet).
int ENET_CALLBACK intercept_datagram(ENetHost* host, ENetEvent*) {
    const size_t length = host->receivedDataLength;
    if (length < 2 + sizeof(enet_uint32) || length > ENET_PROTOCOL_MAXIMUM_MTU) {
        Platform.CorruptDatagrams++;
        return 1;
    }
    uint8_t copy[ENET_PROTOCOL_MAXIMUM_MTU];
    std::memcpy(copy, host->receivedData, length);
    enet_uint16 word;
    std::memcpy(&word, copy, 2);
    enet_uint16 peer_id = ENET_NET_TO_HOST_16(word);
    size_t header = peer_id & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    peer_id &= ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (length < header + sizeof(enet_uint32) ||
        (peer_id != ENET_PROTOCOL_MAXIMUM_PEER_ID && peer_id >= host->peerCount)) {
        Platform.CorruptDatagrams++;
        return 1;
    }
    enet_uint32 sent,
        seed = peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID ? 0 : host->peers[peer_id].connectID;
    std::memcpy(&sent, copy + header, sizeof sent);
    std::memcpy(copy + header, &seed, sizeof seed);
    ENetBuffer buffer = {copy, length};
    if (enet_crc32(&buffer, 1) != sent) {
        Platform.CorruptDatagrams++;
        return 1;
    }
    size_t command = header + sizeof(enet_uint32);
    if (Platform.NetListening && peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID && length > command &&
        (copy[command] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT &&
        half_open_from(host, host->receivedAddress.host) >= HalfOpenPerSource) {
        Platform.RefusedAttempts++;
        return 1;
    }
    return 0;
}

// Attempts from the address not yet through (a repeat of one among them
// is known to ENet and changes nothing).
bool half_open(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

int half_open_from(const ENetHost* host, enet_uint32 address) {
    int n = 0;
    for (size_t i = 0; i < host->peerCount; i++)
        n += half_open(host->peers[i]) && host->peers[i].address.host == address;
    return n;
}

// Resets the attempts older than the limit; a slot's age is counted from
// when it was first seen holding its attempt.
void expire_half_open() {
    ENetHost* host = Platform.NetHost;
    if (!Platform.NetListening || !host) return;
    enet_uint32 now = enet_time_get();
    size_t taken = 0;
    for (size_t i = 0; i < host->peerCount; i++)
        taken += host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    uint32_t limit = taken * 4 > host->peerCount * 3 ? HalfOpenLimitMs : HalfOpenPatientMs;
    for (size_t i = 0; i < host->peerCount && i < static_cast<size_t>(TransportHostSlots); i++) {
        ENetPeer& peer = host->peers[i];
        HalfOpenSlot& slot = Platform.HalfOpen[i];
        if (!half_open(peer)) {
            slot.ConnectId = 0;
            continue;
        }
        if (slot.ConnectId != peer.connectID) {
            slot = HalfOpenSlot{peer.connectID, now};
        } else if (now - slot.SinceMs > limit) {
            enet_peer_reset(&peer);
            slot.ConnectId = 0;
            Platform.ExpiredAttempts++;
        }
    }
}

bool start(std::string& error) {
    if (!Platform.NetInitialised) {
        if (enet_initialize() != 0) {
            error = "the network library could not start";
            return false;
        }
        Platform.NetInitialised = true;
    }
    Platform.CorruptDatagrams = 0;
    Platform.RefusedAttempts = Platform.ExpiredAttempts = 0;
    for (HalfOpenSlot& slot : Platform.HalfOpen) slot = HalfOpenSlot{0, 0};
    return true;
}

void set_up_host(ENetHost* host) {
    host->checksum = enet_crc32;
    host->intercept = intercept_datagram;
    host->maximumPacketSize = TransportPacketLimit;
    host->maximumWaitingData = TransportWaitingLimit;
}

int slot_of(const ENetPeer* peer) {
    return static_cast<int>(peer - Platform.NetHost->peers);
}

} // namespace

bool net_open_host(uint16_t& port, std::string& error) {
    if (!start(error)) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    Platform.NetHost = enet_host_create(&address, TransportHostSlots, Channels, 0, 0);
    if (!Platform.NetHost) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
        return false;
    }
    set_up_host(Platform.NetHost);
    Platform.NetListening = true;
    ENetAddress bound;
    if (enet_socket_get_address(Platform.NetHost->socket, &bound) == 0) port = bound.port;
    return true;
}

bool net_open_join(const std::string& host, uint16_t port, std::string& error) {
    if (!start(error)) return false;
    ENetAddress address;
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        error = "cannot find the host '" + host + "'";
        return false;
    }
    address.port = port;
    Platform.NetListening = false;
    Platform.NetHost = enet_host_create(nullptr, 1, Channels, 0, 0);
    if (!Platform.NetHost) {
        error = "cannot open a UDP socket";
        return false;
    }
    set_up_host(Platform.NetHost);
    ENetPeer* peer = enet_host_connect(Platform.NetHost, &address, Channels, 0);
    if (!peer) {
        error = "cannot start connecting to " + host;
        enet_host_destroy(Platform.NetHost);
        Platform.NetHost = nullptr;
        return false;
    }
    // The session watches for silence itself; ENet gives up much later.
    enet_peer_timeout(peer, 0, TransportTimeoutMs, TransportTimeoutMs);
    return true;
}

bool net_poll(NetEvent& event, uint32_t wait_ms) {
    if (Platform.PendingPacket) {
        enet_packet_destroy(Platform.PendingPacket);
        Platform.PendingPacket = nullptr;
    }
    if (!Platform.NetHost) return false;
    ENetEvent e;
    for (;;) {
        int got = enet_host_service(Platform.NetHost, &e, wait_ms);
        expire_half_open();
        if (got <= 0) return false;
        event = NetEvent{NetEventConnected, slot_of(e.peer), nullptr, 0, false};
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_timeout(e.peer, 0, TransportTimeoutMs, TransportTimeoutMs);
            return true;
        case ENET_EVENT_TYPE_DISCONNECT:
            event.Kind = NetEventDisconnected;
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            event.Kind = NetEventReceived;
            event.Size = e.packet->dataLength;
            if (e.packet->dataLength > static_cast<size_t>(MaxPacketBytes)) {
                event.Oversized = true;
            } else {
                // An empty packet has no data at all (a null pointer).
                if (e.packet->dataLength > 0)
                    std::memcpy(Platform.Received, e.packet->data, e.packet->dataLength);
                event.Data = Platform.Received;
            }
            Platform.PendingPacket = e.packet;
            return true;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        wait_ms = 0;
    }
}

void net_send(int peer, const uint8_t* data, size_t size, bool reliable) {
    if (!Platform.NetHost || peer < 0 || static_cast<size_t>(peer) >= Platform.NetHost->peerCount) return;
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    if (enet_peer_send(&Platform.NetHost->peers[peer], reliable ? 1 : 0, packet) != 0)
        enet_packet_destroy(packet);
}

void net_let_go(int peer) {
    if (!Platform.NetHost || peer < 0 || static_cast<size_t>(peer) >= Platform.NetHost->peerCount) return;
    enet_peer_disconnect_later(&Platform.NetHost->peers[peer], 0);
}

void net_flush() {
    if (Platform.NetHost) enet_host_flush(Platform.NetHost);
}

void net_close(uint32_t linger_ms) {
    if (!Platform.NetHost) return;
    if (Platform.PendingPacket) {
        enet_packet_destroy(Platform.PendingPacket);
        Platform.PendingPacket = nullptr;
    }
    bool connected = false;
    for (size_t i = 0; i < Platform.NetHost->peerCount; i++)
        if (Platform.NetHost->peers[i].state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect_later(&Platform.NetHost->peers[i], 0);
            connected = true;
        }
    // The goodbyes and what was queued before them go out; the peers' answers
    // are awaited a short while.
    ENetEvent e;
    for (uint32_t waited = 0; connected && waited < linger_ms; waited += 10) {
        int got = enet_host_service(Platform.NetHost, &e, 10);
        if (got > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        connected = false;
        for (size_t i = 0; i < Platform.NetHost->peerCount; i++)
            connected |= Platform.NetHost->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    }
    enet_host_flush(Platform.NetHost);
    enet_host_destroy(Platform.NetHost);
    Platform.NetHost = nullptr;
}

int64_t net_corrupt_datagrams() {
    return Platform.CorruptDatagrams;
}

int64_t net_refused_attempts() {
    return Platform.RefusedAttempts;
}

int64_t net_expired_attempts() {
    return Platform.ExpiredAttempts;
}

} // namespace bb
