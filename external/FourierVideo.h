#pragma once
// The plug-in video stream of a transform.engine teleporter session: datagrams from the
// engine go through a ring and a FIFO to a process thread, which puts their fragments back
// into frames per stream, has the remote library make decodable frames of them and hands
// each picture frame to the frame-ready procedure.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "external/TransformData.h"

namespace zx {

inline constexpr int32_t FragmentPayLoadBytes = 1024;
inline constexpr int32_t FramePayLoadBytes = 500001;
// The most a frame may carry: its fragments' payloads stop short of this.
inline constexpr int32_t FrameTooLargeBytes = 500000;

#pragma pack(push, 1)
// One datagram as the remote library's BuildFragment fills it.
struct TFragmentData {
    int32_t fragmentIdx = 0;
    int32_t frameIdx = 0;
    int32_t frameTotalBytes = 0;
    int32_t streamIdx = 0;
    int32_t payLoadSize = 0;
    uint8_t sessionID[TUuid::StoredSize] = {};
    uint8_t payLoad[FragmentPayLoadBytes] = {};

    TUuid SessionID() const { return TUuid::FromBytes(sessionID); }
};

// A whole frame; payloadSize -1 marks no frame.
struct TFrameData {
    int32_t avcProfile = 0;
    int32_t avcConstraints = 0;
    int32_t avcLevel = 0;
    int32_t frameType = 0;
    int32_t codedHeight = 0;
    int32_t codedWidth = 0;
    int32_t payloadSize = 0;
    uint8_t payLoad[FramePayLoadBytes] = {};
};
#pragma pack(pop)
static_assert(sizeof(TFragmentData) == 1060);
static_assert(sizeof(TFrameData) == 500029);

struct tVideoDimensions {
    int32_t Height = -1;
    int32_t Width = -1;
};

// What the stream's frames share: the library's decode record, the assembly buffer, the
// finished frame and the index of the last decoded stream.
struct tVideoFrameBuffers {
    std::unique_ptr<TFrameData> Decode = std::make_unique<TFrameData>();
    std::vector<uint8_t> Assembly;
    std::unique_ptr<TFrameData> Result = std::make_unique<TFrameData>();
    int32_t StreamIndex = 0;
};

class tFrameUnderConstruction {
public:
    explicit tFrameUnderConstruction(int32_t FrameTotalBytes);
    ~tFrameUnderConstruction();
    // Stores a fragment whose index lies in the frame; a repeat of one already stored counts once.
    void AddFragment(const TFragmentData& Fragment);
    void ToFrame(int32_t StreamIdx, int32_t FrameIdx, tVideoFrameBuffers& Buffers, TFrameData& Frame);

    int32_t TotalPayLoad = 0;
    int32_t frameTotalBytes = 0;
    std::vector<TFragmentData> fragments;
    std::vector<bool> Received;
    int32_t FragmentsExpected = 0;
    int32_t FragmentsReceived = 0;
};

class tVideoDefragmenterStream {
public:
    explicit tVideoDefragmenterStream(tVideoFrameBuffers& Buffers);
    ~tVideoDefragmenterStream();
    // Finished is the finished frame or null.
    void ProcessFragment(const TFragmentData& Fragment, const TFrameData*& Finished);
    size_t PartialFrames() const { return frames.size(); }

    std::array<int32_t, 60> framesToCull{};
    int32_t maxPartialFrameIdx = 0;
    // The newest frame completed; older ones are late and go.
    int32_t newestCompleteIdx = -1;
    bool AnyComplete = false;
    std::map<int32_t, std::unique_ptr<tFrameUnderConstruction>> frames;

private:
    tVideoFrameBuffers& FBuffers;
};

class tVideoDefragmenter {
public:
    explicit tVideoDefragmenter(const TUuid& SessionId);
    ~tVideoDefragmenter();
    void ProcessUdpMessage(const uint8_t* Datagram, int32_t Length);
    tVideoDimensions GetVideoDimensions() const { return {VideoHeight, VideoWidth}; }
    int32_t GetStreamIndex() const { return FBuffers.StreamIndex; }
    tVideoDefragmenterStream* Stream(int32_t Index) const;

    const TFrameData* finishedFrame = nullptr;
    TUuid sessionId;
    std::map<int32_t, std::unique_ptr<tVideoDefragmenterStream>> streams;
    std::unique_ptr<TFragmentData> pFrag = std::make_unique<TFragmentData>();
    int32_t VideoHeight = -1;
    int32_t VideoWidth = -1;

private:
    tVideoFrameBuffers FBuffers;
};

// Payload and size of a picture frame, called on the process thread.
using TFrameReadyProc = std::function<void(const uint8_t* PayLoad, int32_t Size)>;

struct tFourierVideoSettings {
    // Datagrams come only from this address (the engine's).
    std::string EngineAddress;
    // The local port of the video socket: the one the engine is asked to stream to.
    uint16_t VideoPort = 54544;
    // Above 0 events go to "Fourier.log"; at 2 also as debug text.
    int32_t LogLevel = 0;
    // Diagnostics, all off: record each datagram (4-byte length, then its bytes) instead of
    // processing it; process the recorded ones in place of those received, from the start again
    // at the end; create the H.264 file; tally the FIFO's depths (40 to 2000) seen.
    bool RecordDatagrams = false, ReplayDatagrams = false, CreateH264File = false, TallyQueueDepths = false;
    std::string RawFile = "D:\\temp\\UDP.RAW";
    std::string H264File = "D:\\temp\\UDP.264";
};
tFourierVideoSettings& FourierVideoSettings();

void SetFourierFrameReadyProc(TFrameReadyProc Proc);
void FourierStartVideo(const TUuid& SessionId);
void FourierStopVideo();
bool FourierVideoStarted();
// The running stream's picture size and last decoded stream; unknown (-1) without one.
tVideoDimensions FourierVideoDimensions();
int32_t FourierVideoStreamIndex();
// The local port of the open video socket (0 when none).
uint16_t FourierVideoLocalPort();
// Datagrams taken off the socket since the start, and those dropped for want of a free slot.
uint64_t FourierVideoReceived();
uint64_t FourierVideoDropped();
int32_t FourierVideoReceiveBufferSize();

inline constexpr int32_t VideoRingSlots = 4096;
inline constexpr int32_t VideoDatagramMax = 1088;

} // namespace zx
