// The stand-in remote library's video side: how it reads the datagrams the tests send and
// makes frames of what they carry.
//
// A datagram, all integers little-endian:
//   0..15   session identifier: hi (8 bytes), then lo (8 bytes)
//   16..17  stream index (unsigned 16-bit; 0 metadata, 1 pictures)
//   18..21  frame index (signed 32-bit)
//   22..23  fragment index (unsigned 16-bit)
//   24..27  the frame's total bytes (signed 32-bit)
//   28..29  payload size (unsigned 16-bit), as the sender claims it
//   30..    payload: the bytes that follow, at most 1024 of them are taken
// A datagram shorter than 30 bytes is no fragment (result 1). The claimed payload size is
// passed on as it stands, like a library that trusts its peer.
//
// A picture frame, put together from its fragments' payloads:
//   0..3   coded width (signed 32-bit)
//   4..7   coded height (signed 32-bit)
//   8      0 for a key frame, 1 for another
//   9..    the picture's stream, handed on as the frame's payload
// Fewer than 9 bytes, or a width or height at or below 0, fail (result 2). Every frame has
// profile 66, constraints 0 and level 31.
#include <cstdint>
#include <cstring>

namespace {

int32_t Le32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
uint16_t Le16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }

#pragma pack(push, 1)
struct tFragment {
    int32_t fragmentIdx, frameIdx, frameTotalBytes, streamIdx, payLoadSize;
    uint8_t sessionID[16];
    uint8_t payLoad[1024];
};
struct tFrame {
    int32_t avcProfile, avcConstraints, avcLevel, frameType, codedHeight, codedWidth, payloadSize;
    uint8_t payLoad[500001];
};
#pragma pack(pop)

} // namespace

extern "C" int32_t BuildFragment(const uint8_t* Datagram, int32_t Length, void* Fragment) {
    if (!Datagram || !Fragment || Length < 30) return 1;
    tFragment f{};
    std::memcpy(f.sessionID, Datagram, 16);
    f.streamIdx = Le16(Datagram + 16);
    f.frameIdx = Le32(Datagram + 18);
    f.fragmentIdx = Le16(Datagram + 22);
    f.frameTotalBytes = Le32(Datagram + 24);
    f.payLoadSize = Le16(Datagram + 28);
    int32_t have = Length - 30;
    if (have > 1024) have = 1024;
    std::memcpy(f.payLoad, Datagram + 30, size_t(have));
    std::memcpy(Fragment, &f, sizeof f);
    return 0;
}

extern "C" int32_t DecodeFrame(int32_t /*One*/, const uint8_t* Payload, int32_t Length, void* Frame) {
    if (!Payload || !Frame || Length < 9) return 2;
    const int32_t w = Le32(Payload), h = Le32(Payload + 4);
    if (w <= 0 || h <= 0) return 2;
    tFrame* f = static_cast<tFrame*>(Frame);
    f->avcProfile = 66;
    f->avcConstraints = 0;
    f->avcLevel = 31;
    f->codedWidth = w;
    f->codedHeight = h;
    f->frameType = Payload[8] == 0 ? 0 : 1;
    int32_t n = Length - 9;
    if (n > 500001) n = 500001;
    f->payloadSize = n;
    std::memcpy(f->payLoad, Payload + 9, size_t(n));
    return 0;
}
