/*
 * Round-trips each network message kind through encode_message and decode_message and checks that
 * the decoder refuses anything else. Refused inputs include every wrong length, single
 * out-of-range bytes, oversized or empty buffers, and ticks past the session range. Messages are
 * zeroed first so whole-struct memcmp comparisons are meaningful. The byte writer and reader are
 * also checked to stop at the buffer's end.
 */
#include "net/net_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace bb;

namespace {

// Zeroing every byte, padding and unused fields included, lets two messages be compared with
// memcmp.
NetMessage blank(NetMessageKind kind) {
    NetMessage m;
    std::memset(&m, 0, sizeof m);
    m.Kind = kind;
    return m;
}

NetMessage inputs_message() {
    NetMessage m = blank(NetInputs);
    InputBlock& in = m.Inputs;
    in.FirstTick = 41;
    in.Count = 3;
    in.Confirmed = 38;
    in.Current = 44;
    in.Stamp = 123456;
    in.EchoStamp = 123000;
    in.EchoHold = 7;
    in.Bits[0] = InputWalk;
    in.Bits[1] = InputWalk | InputPushOne;
    in.Bits[2] = InputSpace;
    return m;
}

// The order is relied on below: index 0 is hello, 2 is refuse, 4 is hash and 5 is bye. Welcome and
// refuse are copies of hello, so they carry the same versions.
std::vector<NetMessage> one_of_each() {
    std::vector<NetMessage> all;
    NetMessage hello = blank(NetHello);
    set_versions(hello.Versions, "0.1.0", 1);
    all.push_back(hello);
    NetMessage welcome = hello;
    welcome.Kind = NetWelcome;
    all.push_back(welcome);
    NetMessage refuse = hello;
    refuse.Kind = NetRefuse;
    refuse.Reason = RefuseBusy;
    all.push_back(refuse);
    all.push_back(inputs_message());
    NetMessage hash = blank(NetHash);
    hash.Tick = 300;
    hash.Hash = 0x0123456789ABCDEFull;
    all.push_back(hash);
    NetMessage bye = blank(NetBye);
    bye.Reason = ByeDesync;
    bye.Tick = 1200;
    all.push_back(bye);
    return all;
}

// The buffer is resized to the length encode_message returns. A refusal to encode therefore shows
// up as an empty vector.
std::vector<uint8_t> encode(const NetMessage& m) {
    std::vector<uint8_t> bytes(MaxPacketBytes);
    bytes.resize(static_cast<size_t>(encode_message(m, bytes.data(), MaxPacketBytes)));
    return bytes;
}

} // namespace

TEST(NetPacketTest, EveryKindReadsBackAsWritten) {
    for (const NetMessage& m : one_of_each()) {
        std::vector<uint8_t> bytes = encode(m);
        ASSERT_FALSE(bytes.empty()) << "kind " << int(m.Kind);
        NetMessage back;
        // back is not cleared first, so the memcmp equality also checks that decoding fills the
        // whole message.
        ASSERT_TRUE(decode_message(bytes.data(), bytes.size(), back)) << "kind " << int(m.Kind);
        EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0) << "kind " << int(m.Kind);
    }
}

TEST(NetPacketTest, EveryShortenedOrLengthenedPacketIsRefused) {
    for (const NetMessage& m : one_of_each()) {
        std::vector<uint8_t> bytes = encode(m);
        NetMessage back;
        // Every prefix, from no bytes up to one short, must be refused.
        for (size_t n = 0; n < bytes.size(); n++)
            EXPECT_FALSE(decode_message(bytes.data(), n, back))
                << "kind " << int(m.Kind) << " cut to " << n;
        // One trailing byte too many must also be refused, so only the exact length decodes.
        bytes.push_back(0);
        EXPECT_FALSE(decode_message(bytes.data(), bytes.size(), back)) << "kind " << int(m.Kind);
    }
}

TEST(NetPacketTest, FieldsOutOfRangeAreRefused) {
    // Each case changes one byte of a valid packet: offset into the bytes.
    struct Case {
        const char* what;
        NetMessage base;
        size_t offset;
        uint8_t value;
    };
    // one_of_each is rebuilt for each pick; only the element's position matters.
    NetMessage hello = one_of_each()[0];
    NetMessage in = inputs_message();
    NetMessage hash = one_of_each()[4];
    NetMessage bye = one_of_each()[5];
    NetMessage refuse = one_of_each()[2];
    const Case cases[] = {
        {"unknown kind", hello, 0, 0},
        {"kind past the last", hello, 0, 7},
        {"bad magic", hello, 1, 'X'},
        {"other protocol", hello, 5, 1},
        {"version length 0", hello, 6, 0},
        {"version longer than the packet", hello, 6, 32},
        {"version length past the limit", hello, 6, 33},
        {"unprintable version", hello, 7, 0x07},
        {"space in the version", hello, 7, ' '},
        {"NUL inside the version", hello, 9, 0},
        {"refuse reason 0", refuse, 1, 0},
        {"first tick 0", in, 1, 0},
        {"count 0", in, 5, 0},
        {"count past the limit", in, 5, MaxInputsPerPacket + 1},
        {"input bit 7", in, 24, 0x80},
        {"confirmed tick past the range", in, 6, 0xFF},
        {"current tick past the range", in, 10, 0xFF},
        {"hash of a tick between hundreds", hash, 1, 0x2D},
        {"bye reason 4", bye, 1, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = encode(c.base);
        ASSERT_LT(c.offset, bytes.size()) << c.what;
        // For the inputs message, some cases change a whole four-byte field rather than one byte.
        // At offset 1 the field is zeroed to make first tick 0. At offsets 6 and 10 all four bytes
        // become 0xFF to push the confirmed and current ticks past the range.
        if (c.base.Kind == NetInputs && c.offset == 1) {
            std::memset(&bytes[1], 0, 4);
        } else if (c.base.Kind == NetInputs && (c.offset == 6 || c.offset == 10)) {
            bytes[c.offset] = bytes[c.offset + 1] = bytes[c.offset + 2] = bytes[c.offset + 3] =
                0xFF;
        } else {
            bytes[c.offset] = c.value;
        }
        NetMessage back;
        EXPECT_FALSE(decode_message(bytes.data(), bytes.size(), back)) << c.what;
    }
}

TEST(NetPacketTest, TheLastTicksOfTheRangeAreKeptAndNoneBeyond) {
    NetMessage m = inputs_message();
    // With Count 3 the block covers FirstTick to FirstTick+2. Here it ends at MaxSessionTick;
    // after the increment it ends one past it.
    m.Inputs.FirstTick = static_cast<uint32_t>(MaxSessionTick - 2);
    EXPECT_GT(encode(m).size(), 0u);
    m.Inputs.FirstTick++;
    EXPECT_EQ(encode(m).size(), 0u) << "never sends what the other side refuses";
}

TEST(NetPacketTest, WriterAndReaderStopAtTheEnd) {
    uint8_t buffer[3];
    // The three-byte buffer fits the first u16. The second needs two bytes with one left, so it
    // sets Overflow and writes nothing, leaving Size at 2.
    ByteWriter w = byte_writer(buffer, 3);
    put_u16(w, 0xBEEF);
    put_u16(w, 0x1234);
    EXPECT_TRUE(w.Overflow);
    EXPECT_EQ(w.Size, 2);
    ByteReader r = byte_reader(buffer, 3);
    EXPECT_EQ(get_u16(r), 0xBEEF);
    // A u32 needs four bytes with only one left, so the read returns 0 and marks the reader
    // failed.
    EXPECT_EQ(get_u32(r), 0u);
    EXPECT_TRUE(r.Failed);
    // After a failure, even a read that would fit returns 0.
    EXPECT_EQ(get_u8(r), 0u) << "a failed reader reads nothing more";
}

TEST(NetPacketTest, OversizedAndEmptyPacketsAreRefusedUnread) {
    // One byte over MaxPacketBytes is refused, even though it starts with a kind byte. The same
    // buffer with length 0 is also refused.
    std::vector<uint8_t> big(MaxPacketBytes + 1, NetHash);
    NetMessage back;
    EXPECT_FALSE(decode_message(big.data(), big.size(), back));
    EXPECT_FALSE(decode_message(big.data(), 0, back));
}
