/*
 * Loads the H.264 decoder library when its file is in the program folder and forwards calls to it.
 * CheckCorvexH264Present fills one process-wide record with the library and its entry pointers,
 * and the wrappers test their pointer in that record before calling through it. Until that check
 * has run, or when the library or an entry is missing, they give their neutral results. The
 * pointers lead into the loaded library, so record and library are replaced together.
 */
#include "external/CorvexH264.h"

#include <exception>
#include <memory>

#include "platform/Files.h"
#include "platform/SharedLibraries.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

using tH264Void = void();
using tH264Backlog = void(int32_t);
using tH264Decode = int32_t(const uint8_t*, int32_t, int32_t, int32_t, uint8_t*);
using tH264Configure = float(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*);

struct tH264Decoder {
    bool Present = false;
    std::unique_ptr<TSharedLibrary> Library;
    tH264Void* Reset = nullptr;
    tH264Void* Start = nullptr;
    tH264Backlog* SetBacklog = nullptr;
    tH264Decode* Decode = nullptr;
    tH264Configure* Configure = nullptr;
};

tH264Decoder& H264Decoder() {
    static tH264Decoder d;
    return d;
}

void ResetH264Decoder() { H264Decoder() = tH264Decoder{}; }

[[maybe_unused]] const bool CorvexH264ResetRegistered = RegisterUnitReset("CorvexH264", &ResetH264Decoder);

} // namespace

void CheckCorvexH264Present() {
    tH264Decoder& d = H264Decoder();
    // Starting from an empty record keeps pointers of an earlier load from surviving a repeated
    // check.
    d = tH264Decoder{};
    const std::string file = SharedLibraryFileName(CorvexH264LibraryName);
    // Present tells only that the file exists: if opening it fails below, it stays true while the
    // entries stay null.
    d.Present = FileExists(file);
    if (!d.Present) return;
    d.Library = TSharedLibrary::Open(file);
    if (!d.Library) return;
    d.Reset = d.Library->Bind<tH264Void>("H264Reset");
    d.Start = d.Library->Bind<tH264Void>("H264Start");
    d.SetBacklog = d.Library->Bind<tH264Backlog>("H264SetBacklog");
    d.Decode = d.Library->Bind<tH264Decode>("H264DecodeToBitmap");
    d.Configure = d.Library->Bind<tH264Configure>("H264Configure");
}

bool CorvexH264Present() { return H264Decoder().Present; }

void H264Reset() {
    if (H264Decoder().Reset) H264Decoder().Reset();
}

void H264Start() {
    if (H264Decoder().Start) H264Decoder().Start();
}

void H264SetBacklog(int32_t Backlog) {
    if (H264Decoder().SetBacklog) H264Decoder().SetBacklog(Backlog);
}

int32_t H264DecodeToBitmap(const uint8_t* PayLoad, int32_t Size, int32_t VideoWidth, int32_t VideoHeight,
                           uint8_t* Buffer, int32_t BufferSize) {
    // Without an entry, a target buffer or payload bytes nothing is decoded, and 0 stands for no
    // bitmap.
    if (!H264Decoder().Decode || !Buffer || Size <= 0) return 0;
    try {
        const int32_t n = H264Decoder().Decode(PayLoad, Size, VideoWidth, VideoHeight, Buffer);
        // A size beyond the buffer would be read past its end.
        return n > 0 && n <= BufferSize ? n : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

float H264Configure(int32_t VideoWidth, int32_t VideoHeight, int32_t AreaWidth, int32_t AreaHeight,
                    int32_t& OutWidth, int32_t& OutHeight, int32_t& OutBufferSize) {
    // The out values keep what the caller put in them here, so they need a sensible value before
    // the call.
    if (!H264Decoder().Configure) return 1.0f;
    try {
        return H264Decoder().Configure(VideoWidth, VideoHeight, AreaWidth, AreaHeight, &OutWidth, &OutHeight,
                                   &OutBufferSize);
    } catch (const std::exception&) {
        return 1.0f;
    }
}

} // namespace zx
