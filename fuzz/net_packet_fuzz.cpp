// libFuzzer target: any bytes as a packet from a network peer. A packet the
// decoder takes must be exactly what the encoder writes for the message it
// read, and every field must be in its range; anything else is refused.
#include "net/net_packet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace bb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetMessage m;
    if (!decode_message(data, size, m)) return 0;
    uint8_t again[MaxPacketBytes];
    int n = encode_message(m, again, MaxPacketBytes);
    if (n <= 0 || static_cast<size_t>(n) != size || std::memcmp(again, data, size) != 0)
        __builtin_trap();
    if (m.Kind == NetInputs &&
        (m.Inputs.Count < 1 || m.Inputs.Count > MaxInputsPerPacket || m.Inputs.FirstTick < 1))
        __builtin_trap();
    if ((m.Kind == NetHello || m.Kind == NetWelcome || m.Kind == NetRefuse) &&
        !valid_game_version(m.Versions.Game))
        __builtin_trap();
    return 0;
}
