// The transport's host against raw ENet clients on the loopback address:
// what anyone who can reach the port may send it.
#include "platform/net_transport.h"

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <string>
#include <vector>

using namespace bb;

namespace {

struct RawClient {
    ENetHost* Host = nullptr;
    ENetPeer* Peer = nullptr;
    bool Connected = false;
};

// A client bound to a loopback address of its own (127.0.0.x), connecting
// to the transport's host.
RawClient raw_connect(uint16_t port, const char* from = "127.0.0.1") {
    RawClient c;
    ENetAddress bind;
    enet_address_set_host(&bind, from);
    bind.port = 0;
    c.Host = enet_host_create(&bind, 1, 2, 0, 0);
    if (!c.Host) return c;
    c.Host->checksum = enet_crc32;
    ENetAddress to;
    enet_address_set_host(&to, "127.0.0.1");
    to.port = port;
    c.Peer = enet_host_connect(c.Host, &to, 2, 0);
    return c;
}

void raw_service(RawClient& c) {
    ENetEvent e;
    while (enet_host_service(c.Host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) c.Connected = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) c.Connected = false;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
}

void raw_close(RawClient& c) {
    if (c.Host) enet_host_destroy(c.Host);
    c.Host = nullptr;
}

struct TransportHost : ::testing::Test {
    uint16_t Port = 0;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(net_open_host(Port, error)) << error;
    }
    void TearDown() override { net_close(0); }
    // Polls the host and the client until the client is connected; the
    // host's connection event in connected.
    bool connect(RawClient& c, NetEvent& connected) {
        bool host_saw = false;
        for (int i = 0; i < 2000 && !(c.Connected && host_saw); i++) {
            raw_service(c);
            NetEvent e;
            while (net_poll(e, 1))
                if (e.Kind == NetEventConnected) {
                    connected = e;
                    host_saw = true;
                }
        }
        return c.Connected && host_saw;
    }
};

} // namespace

TEST_F(TransportHost, AnEmptyPacketArrivesAsAnEmptyPacket) {
    RawClient c = raw_connect(Port);
    ASSERT_NE(c.Peer, nullptr);
    NetEvent joined;
    ASSERT_TRUE(connect(c, joined));
    for (bool reliable : {true, false}) {
        ENetPacket* empty = enet_packet_create(nullptr, 0, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(c.Peer, reliable ? 1 : 0, empty);
        enet_host_flush(c.Host);
        bool got = false;
        for (int i = 0; i < 2000 && !got; i++) {
            NetEvent e;
            while (!got && net_poll(e, 1)) {
                if (e.Kind != NetEventReceived) continue;
                got = true;
                EXPECT_EQ(e.Peer, joined.Peer);
                EXPECT_EQ(e.Size, 0u);
                EXPECT_FALSE(e.Oversized);
            }
            raw_service(c);
        }
        EXPECT_TRUE(got) << (reliable ? "reliable" : "unreliable");
    }
    raw_close(c);
}

// A hundred attempts that never complete, from one address or from fifty:
// the source's limit refuses all but a couple, or with most slots taken they
// expire within the short limit; a real joiner from elsewhere gets in
// meanwhile.
TEST_F(TransportHost, HalfOpenAttemptsLockNobodyOut) {
    for (int sources : {1, 50}) {
        SCOPED_TRACE(std::to_string(sources) + " sources");
        net_close(0);
        Port = 0;
        std::string error;
        ASSERT_TRUE(net_open_host(Port, error)) << error;
        std::vector<RawClient> flood;
        for (int i = 0; i < 100; i++) {
            std::string from = "127.0.0." + std::to_string(2 + i % sources);
            flood.push_back(raw_connect(Port, from.c_str()));
            ASSERT_NE(flood.back().Peer, nullptr);
            enet_host_flush(flood.back().Host); // the request goes; nothing answers it
        }
        NetEvent e;
        for (int i = 0; i < 20; i++) net_poll(e, 1);
        RawClient joiner = raw_connect(Port);
        NetEvent joined;
        EXPECT_TRUE(connect(joiner, joined)) << "the real joiner was locked out";
        int64_t held = 100 - net_refused_attempts();
        EXPECT_EQ(held, sources * HalfOpenPerSource);
        if (sources > 1) {
            // Most slots taken: the held attempts go within the short limit
            // (polled until they did).
            for (int i = 0; i < 5000 && net_expired_attempts() < held; i++) {
                net_poll(e, 1);
                raw_service(joiner);
            }
            EXPECT_EQ(net_expired_attempts(), held);
        }
        EXPECT_TRUE(joiner.Connected) << "a joiner that got in stays in";
        for (RawClient& c : flood) raw_close(c);
        raw_close(joiner);
    }
}
