#pragma once
// The H.264 decoder library CorvexH264DLL that turns plug-in video frames into bitmaps. Each
// entry is optional: unbound, the calls do nothing and give their neutral results.
#include <cstdint>

namespace zx {

inline constexpr const char* CorvexH264LibraryName = "CorvexH264DLL.dll";

// Start-up: whether the decoder library is in the program folder; when it is, its entries are
// bound.
void CheckCorvexH264Present();
bool CorvexH264Present();

void H264Reset();
void H264Start();
void H264SetBacklog(int32_t Backlog);
// The bitmap's size in bytes (a whole bitmap file, at most BufferSize); 0 when unbound or
// when the decoder fails.
int32_t H264DecodeToBitmap(const uint8_t* PayLoad, int32_t Size, int32_t VideoWidth, int32_t VideoHeight,
                           uint8_t* Buffer, int32_t BufferSize);
// The display scale; 1.0 (and the outs untouched) when unbound.
float H264Configure(int32_t VideoWidth, int32_t VideoHeight, int32_t AreaWidth, int32_t AreaHeight,
                    int32_t& OutWidth, int32_t& OutHeight, int32_t& OutBufferSize);

} // namespace zx
