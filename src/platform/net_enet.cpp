// The transport on ENet. ENet's own checksum option is on (CRC-32 over the
// whole datagram, seeded with the connection's id); the intercept below
// makes the same check first, so that a failed datagram is counted as well
// as dropped, and nothing of it reaches ENet's parser.
#include "platform/net_transport.h"

#include <enet/enet.h>

#include <cstring>

namespace bb {

namespace {

// What the transport keeps: ENet, once started, its host, and the last event's packet.
struct EnetState {
    ENetHost* Host = nullptr;
    bool Initialised = false;
    int64_t CorruptDatagrams = 0;
    uint8_t Received[MaxPacketBytes];
    ENetPacket* Pending = nullptr; // the packet of the last event, destroyed at the next poll
};
EnetState Enet;

constexpr size_t Channels = 2;
// ENet refuses larger packets before allocating them, and a peer may not
// keep more than this waiting for delivery.
constexpr size_t TransportPacketLimit = 1024;
constexpr size_t TransportWaitingLimit = 64 * 1024;

// The check ENet makes on a datagram, made here first. The checksum field
// follows the header; it was computed with the connection's id in its place
// (0 for a datagram to no connection yet).
int ENET_CALLBACK intercept_datagram(ENetHost* host, ENetEvent*) {
    const size_t length = host->receivedDataLength;
    if (length < 2 + sizeof(enet_uint32) || length > ENET_PROTOCOL_MAXIMUM_MTU) {
        Enet.CorruptDatagrams++;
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
        Enet.CorruptDatagrams++;
        return 1;
    }
    enet_uint32 sent,
        seed = peer_id == ENET_PROTOCOL_MAXIMUM_PEER_ID ? 0 : host->peers[peer_id].connectID;
    std::memcpy(&sent, copy + header, sizeof sent);
    std::memcpy(copy + header, &seed, sizeof seed);
    ENetBuffer buffer = {copy, length};
    if (enet_crc32(&buffer, 1) != sent) {
        Enet.CorruptDatagrams++;
        return 1;
    }
    return 0;
}

bool start(std::string& error) {
    if (!Enet.Initialised) {
        if (enet_initialize() != 0) {
            error = "the network library could not start";
            return false;
        }
        Enet.Initialised = true;
    }
    Enet.CorruptDatagrams = 0;
    return true;
}

void set_up_host(ENetHost* host) {
    host->checksum = enet_crc32;
    host->intercept = intercept_datagram;
    host->maximumPacketSize = TransportPacketLimit;
    host->maximumWaitingData = TransportWaitingLimit;
}

int slot_of(const ENetPeer* peer) {
    return static_cast<int>(peer - Enet.Host->peers);
}

} // namespace

bool net_open_host(uint16_t& port, std::string& error) {
    if (!start(error)) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    Enet.Host = enet_host_create(&address, 2, Channels, 0, 0);
    if (!Enet.Host) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
        return false;
    }
    set_up_host(Enet.Host);
    ENetAddress bound;
    if (enet_socket_get_address(Enet.Host->socket, &bound) == 0) port = bound.port;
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
    Enet.Host = enet_host_create(nullptr, 1, Channels, 0, 0);
    if (!Enet.Host) {
        error = "cannot open a UDP socket";
        return false;
    }
    set_up_host(Enet.Host);
    ENetPeer* peer = enet_host_connect(Enet.Host, &address, Channels, 0);
    if (!peer) {
        error = "cannot start connecting to " + host;
        enet_host_destroy(Enet.Host);
        Enet.Host = nullptr;
        return false;
    }
    // The session watches for silence itself; ENet gives up a little later.
    enet_peer_timeout(peer, 0, 5000, 6000);
    return true;
}

bool net_poll(NetEvent& event, uint32_t wait_ms) {
    if (Enet.Pending) {
        enet_packet_destroy(Enet.Pending);
        Enet.Pending = nullptr;
    }
    if (!Enet.Host) return false;
    ENetEvent e;
    for (;;) {
        int got = enet_host_service(Enet.Host, &e, wait_ms);
        if (got <= 0) return false;
        event = NetEvent{NetEventConnected, slot_of(e.peer), nullptr, 0, false};
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_timeout(e.peer, 0, 5000, 6000);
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
                std::memcpy(Enet.Received, e.packet->data, e.packet->dataLength);
                event.Data = Enet.Received;
            }
            Enet.Pending = e.packet;
            return true;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        wait_ms = 0;
    }
}

void net_send(int peer, const uint8_t* data, size_t size, bool reliable) {
    if (!Enet.Host || peer < 0 || static_cast<size_t>(peer) >= Enet.Host->peerCount) return;
    ENetPacket* packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    if (enet_peer_send(&Enet.Host->peers[peer], reliable ? 1 : 0, packet) != 0)
        enet_packet_destroy(packet);
}

void net_let_go(int peer) {
    if (!Enet.Host || peer < 0 || static_cast<size_t>(peer) >= Enet.Host->peerCount) return;
    enet_peer_disconnect_later(&Enet.Host->peers[peer], 0);
}

void net_flush() {
    if (Enet.Host) enet_host_flush(Enet.Host);
}

void net_close(uint32_t linger_ms) {
    if (!Enet.Host) return;
    if (Enet.Pending) {
        enet_packet_destroy(Enet.Pending);
        Enet.Pending = nullptr;
    }
    bool connected = false;
    for (size_t i = 0; i < Enet.Host->peerCount; i++)
        if (Enet.Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_disconnect_later(&Enet.Host->peers[i], 0);
            connected = true;
        }
    // The goodbyes and what was queued before them go out; the peers' answers
    // are awaited a short while.
    ENetEvent e;
    for (uint32_t waited = 0; connected && waited < linger_ms; waited += 10) {
        int got = enet_host_service(Enet.Host, &e, 10);
        if (got > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        connected = false;
        for (size_t i = 0; i < Enet.Host->peerCount; i++)
            connected |= Enet.Host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
    }
    enet_host_flush(Enet.Host);
    enet_host_destroy(Enet.Host);
    Enet.Host = nullptr;
}

int64_t net_corrupt_datagrams() {
    return Enet.CorruptDatagrams;
}

} // namespace bb
