// A stand-in of the H.264 decoder library for the tests. It "decodes" a frame whose payload is
// a list of colours (red, green, blue bytes) into a 32-bit bottom-up Windows bitmap of the
// configured size, cut into as many vertical bands of those colours, left to right. The
// configured size is the video size scaled down to fit the area (never up).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include <cstdint>

namespace {

// Its own record: the shared one's inline functions would resolve to another loaded
// stand-in's copy and mix the two records.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::string& Record() {
    static std::string r;
    return r;
}
int32_t OutW = 0, OutH = 0;

std::string Num(int64_t n) { return std::to_string(n); }

void Logged(const std::string& Line) {
    std::lock_guard guard(Lock());
    Record() += Line + "\n";
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

} // namespace

extern "C" void H264Reset() { Logged("H264Reset"); }
extern "C" void H264Start() { Logged("H264Start"); }
extern "C" void H264SetBacklog(int32_t Backlog) { Logged("H264SetBacklog " + Num(Backlog)); }

extern "C" float H264Configure(int32_t VideoWidth, int32_t VideoHeight, int32_t AreaWidth, int32_t AreaHeight,
                               int32_t* OutWidth, int32_t* OutHeight, int32_t* OutBufferSize) {
    Logged("H264Configure " + Num(VideoWidth) + " " + Num(VideoHeight) + " " + Num(AreaWidth) + " " +
           Num(AreaHeight));
    float scale = 1.0f;
    if (VideoWidth > 0 && VideoHeight > 0)
        scale = std::min({1.0f, float(AreaWidth) / float(VideoWidth), float(AreaHeight) / float(VideoHeight)});
    std::lock_guard guard(Lock());
    OutW = std::max(0, int32_t(float(VideoWidth) * scale));
    OutH = std::max(0, int32_t(float(VideoHeight) * scale));
    *OutWidth = OutW;
    *OutHeight = OutH;
    *OutBufferSize = 54 + OutW * OutH * 4;
    return scale;
}

extern "C" int32_t H264DecodeToBitmap(const uint8_t* PayLoad, int32_t Size, int32_t VideoWidth, int32_t VideoHeight,
                                      uint8_t* Buffer) {
    Logged("H264DecodeToBitmap " + Num(Size) + " " + Num(VideoWidth) + " " + Num(VideoHeight));
    std::lock_guard guard(Lock());
    const int32_t bands = Size / 3;
    if (OutW <= 0 || OutH <= 0 || bands <= 0) return 0;
    const int32_t bytes = 54 + OutW * OutH * 4;
    std::memset(Buffer, 0, 54);
    Buffer[0] = 'B';
    Buffer[1] = 'M';
    Put32(Buffer + 2, uint32_t(bytes));
    Put32(Buffer + 10, 54);
    Put32(Buffer + 14, 40);
    Put32(Buffer + 18, uint32_t(OutW));
    Put32(Buffer + 22, uint32_t(OutH));
    Buffer[26] = 1;
    Buffer[28] = 32;
    Put32(Buffer + 34, uint32_t(OutW * OutH * 4));
    for (int32_t y = 0; y < OutH; ++y)
        for (int32_t x = 0; x < OutW; ++x) {
            const uint8_t* c = PayLoad + 3 * size_t(x * bands / OutW);
            uint8_t* p = Buffer + 54 + 4 * size_t(y * OutW + x);
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = 255;
        }
    return bytes;
}

extern "C" const char* StandInCalls() {
    static std::string copy;
    std::lock_guard guard(Lock());
    copy = Record();
    return copy.c_str();
}
extern "C" void StandInClear() {
    std::lock_guard guard(Lock());
    Record().clear();
}
extern "C" void StandInSetResult(int32_t) {}
