/*
 * Receives the plug-in picture stream over UDP and turns it into frames on two threads. The reader
 * fills ring slots and queues their indices in a FIFO; the process thread takes them out, and its
 * defragmenter gathers fragments by stream and frame index until a frame is whole, has it decoded
 * and calls the frame-ready procedure. One mutex serialises start and stop, while size and stream
 * index are atomics that window code reads without it. Stopping ends the reader first, then the
 * process thread, and only then frees what they used.
 */
#include "external/FourierVideo.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

#include "external/CorvexH264.h"
#include "external/FourierRemoteLib.h"
#include "foundation/FiFo.h"
#include "foundation/RTControls.h"
#include "platform/Files.h"
#include "platform/Sockets.h"
#include "platform/Streams.h"
#include "platform/Threads.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr int32_t VideoSlotBytes = 2048;
// 110592 bytes, room for about 101 datagrams of VideoDatagramMax while the reader is held up.
constexpr int32_t VideoMinReceiveBuffer = 0x1B000;
constexpr int32_t VideoBacklogDepth = 150;
// One slot is being written and one may be in the process thread's hands: a datagram that
// would need a slot still queued waits for none and is dropped.
constexpr int32_t VideoMaxQueued = VideoRingSlots - 2;

void VideoLog(const std::string& Line) {
    const int32_t level = FourierVideoSettings().LogLevel;
    if (level <= 0) return;
    AppendFileText("Fourier.log", Line + "\n", "");
    if (level >= 2) SendDebugText(Line);
}

// Filled by the reader before its index enters the FIFO, then read by the process thread until it
// retrieves the next index.
struct tVideoSlot {
    int32_t Length = 0;
    uint8_t Data[VideoSlotBytes];
};

// The program's one video state. StartStop covers the socket, the ring, the threads and Started;
// ProcLock covers FrameReady alone, so the process thread can take it while a stop holds StartStop
// and waits for that thread.
struct tVideoState {
    std::mutex StartStop;
    bool Started = false;
    std::unique_ptr<tUdpSocket> Socket;
    std::unique_ptr<tVideoSlot[]> Ring;
    tWordFiFo Fifo{VideoRingSlots};
    tWaitEvent DataEvent;
    std::unique_ptr<tThread> Reader;
    std::unique_ptr<tThread> Processor;
    std::atomic<bool> ShuttingDown{false};
    // Belongs to the process thread between start and stop.
    std::unique_ptr<tVideoDefragmenter> Defragmenter;
    // What the window's input handlers read of it.
    std::atomic<int32_t> Width{-1}, Height{-1}, StreamIndex{0};
    std::mutex ProcLock;
    TFrameReadyProc FrameReady;
    std::atomic<uint64_t> Received{0};
    std::atomic<uint64_t> Dropped{0};
};

tVideoState& VideoState() {
    static tVideoState v;
    return v;
}

tFourierVideoSettings& VideoSettingsValue() {
    static tFourierVideoSettings s;
    return s;
}

// Only raises the buffer: a system default of 110592 bytes or more is left as it is.
void RaiseVideoReceiveBuffer(tUdpSocket& Socket) {
    if (Socket.ReceiveBufferSize() <= VideoMinReceiveBuffer - 1) {
        Socket.SetReceiveBufferSize(VideoMinReceiveBuffer);
        (void)Socket.ReceiveBufferSize();
    }
}

// The FIFO's only producer. The socket and ring pointers are borrowed from the video state, so
// both must outlive this thread; Engine is a copy, so a later change of the settings does not
// reach a running reader.
void VideoReadLoop(tThread& Self, tUdpSocket* Socket, tVideoSlot* Ring, const std::string Engine) {
    tVideoState& v = VideoState();
    int32_t slot = 0;
    uint8_t spare[VideoSlotBytes];
    while (!Self.Terminated()) {
        if (!Socket || !Socket->Active()) {
            Self.Sleep(1);
            continue;
        }
        if (!Socket->WaitReadable(1)) continue;
        // A slot still queued is never written over: without room the datagram is read and dropped.
        const bool room = v.Fifo.Count() <= VideoMaxQueued - 1;
        uint8_t* into = room ? Ring[slot].Data : spare;
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket->ReceiveFrom(into, VideoDatagramMax, from, port);
        // A wait that ended with nothing to read after all is no error and stays out of the log.
        if (n < 0) {
            if (Socket->LastError() != WSAEWOULDBLOCK) VideoLog("Video Stream receive error");
            continue;
        }
        if (n == 0) continue;
        // Counted before the sender and room are checked, so the total includes datagrams of other
        // senders and dropped ones.
        v.Received.fetch_add(1, std::memory_order_relaxed);
        // Only the engine is heard, and a datagram cut to fit is no fragment.
        if (from != Engine || n > VideoDatagramMax) continue;
        if (!room) {
            v.Dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        try {
            // The order matters: length and data are in place before the index is queued, and the
            // index is queued before the event wakes the process thread.
            Ring[slot].Length = n;
            v.Fifo.Store(static_cast<uint16_t>(slot));
            v.DataEvent.Set();
        } catch (const std::exception& e) {
            VideoLog(std::string("Exception = ") + e.what());
        }
        // Reached only after a slot was offered to the FIFO. The skipped datagrams above leave the
        // index alone, so their slot is filled again; after 4095 comes 0.
        slot = slot == VideoRingSlots - 1 ? 0 : slot + 1;
    }
}

// The diagnostic switches of one run of the process thread.
struct tVideoDiagnostics {
    // A null stream means its switch is off. Recording wins when both switches are set.
    std::unique_ptr<TFileStream> Record, Replay;
    std::vector<uint32_t> Tally;
    uint8_t Replayed[VideoSlotBytes];

    // A file that cannot be opened is logged and leaves its stream null, so the run goes on with
    // live datagrams instead of ending the thread.
    explicit tVideoDiagnostics(const tFourierVideoSettings& S) {
        try {
            if (S.RecordDatagrams) Record = std::make_unique<TFileStream>(S.RawFile, fmCreate);
            else if (S.ReplayDatagrams) Replay = std::make_unique<TFileStream>(S.RawFile, fmOpenRead);
            if (S.CreateH264File) TFileStream(S.H264File, fmCreate);
        } catch (const std::exception& e) {
            VideoLog(std::string("Exception = ") + e.what());
        }
        // Indices 0 to 2000, so a depth is its own index; the process loop skips deeper queues by
        // comparing with this size, which is 0 when the tally is off.
        if (S.TallyQueueDepths) Tally.assign(2001, 0);
    }
    // Runs when the process loop returns, so the tally comes out once per run, at the stop.
    ~tVideoDiagnostics() {
        for (size_t depth = 40; depth < Tally.size(); ++depth)
            if (Tally[depth] != 0)
                SendDebugText("Queue count readed " + std::to_string(depth) + " " + std::to_string(Tally[depth]) + " times");
    }
    // The next recorded datagram, from the start again at the end; a length beyond a slot ends the file.
    int32_t Next() {
        // The first pass reads at the current position, the second from the start. If that fails
        // too, as with an empty file, the answer is -1 and the caller skips this turn rather than
        // looping here.
        for (int pass = 0; pass < 2; ++pass) {
            uint8_t len[4];
            int32_t n = -1;
            if (Replay->Read(len, 4) == 4) n = int32_t(uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24);
            if (n >= 0 && n <= VideoSlotBytes && Replay->Read(Replayed, n) == n) return n;
            Replay->Seek(0, TSeekOrigin::soBeginning);
            SendDebugText("Seek back to start of udp file");
        }
        return -1;
    }
};

// The FIFO's only consumer and the only thread that runs the defragmenter between start and stop.
// Exceptions from a datagram are logged and the loop goes on with the next one.
void VideoProcessLoop(tThread& Self, tVideoSlot* Ring) {
    tVideoState& v = VideoState();
    H264SetBacklog(0);
    bool backlogSet = false;
    tVideoDiagnostics diagnostics(VideoSettingsValue());
    while (!Self.Terminated()) {
        uint16_t slot = 0;
        if (v.Fifo.Retrieve(slot)) {
            // Counted after the retrieval, so the datagram in hand is not part of the depth.
            const int32_t depth = v.Fifo.Count();
            // Happens at most once a run: the first depth of 151 or more sets the backlog to -1,
            // and it stays so until the next start sets 0 again.
            if (!backlogSet && depth > VideoBacklogDepth) {
                backlogSet = true;
                H264SetBacklog(-1);
            }
            if (depth >= 40 && size_t(depth) < diagnostics.Tally.size()) ++diagnostics.Tally[size_t(depth)];
            const uint8_t* data = Ring[slot].Data;
            int32_t length = Ring[slot].Length;
            // The length goes out low byte first, as Next reads it back: 1060 is written as 36, 4,
            // 0, 0. While recording, nothing reaches the defragmenter, so no picture appears.
            if (diagnostics.Record) {
                const uint8_t len[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
                diagnostics.Record->Write(len, 4);
                diagnostics.Record->Write(data, length);
                continue;
            }
            if (diagnostics.Replay) {
                // Each datagram received releases one recorded one, so a replay runs at the pace
                // of live traffic and stands still without it.
                length = diagnostics.Next();
                if (length < 0) continue;
                data = diagnostics.Replayed;
            }
            try {
                if (v.Defragmenter) {
                    v.Defragmenter->ProcessUdpMessage(data, length);
                    v.StreamIndex = v.Defragmenter->GetStreamIndex();
                } else {
                    SendDebugText("processor = nil");
                }
            } catch (const std::exception& e) {
                VideoLog(std::string("exception = ") + e.what());
            }
        } else if (!v.ShuttingDown.load()) {
            // The reset comes after the wait and before the next Retrieve. An index stored just
            // before the reset is therefore still found, although its signal is wiped.
            v.DataEvent.WaitFor(10000);
            v.DataEvent.Reset();
        }
    }
}

// The stop comes first: it ends both threads, so the settings are replaced with no reader or
// process thread using them. Taking ProcLock before it could block a process thread that the stop
// waits for.
void ResetVideo() {
    FourierStopVideo();
    VideoSettingsValue() = tFourierVideoSettings{};
    std::lock_guard guard(VideoState().ProcLock);
    VideoState().FrameReady = nullptr;
}

[[maybe_unused]] const bool FourierVideoResetRegistered = RegisterUnitReset("FourierVideo", &ResetVideo);

} // namespace

// ---- Frames under construction ----

tFrameUnderConstruction::tFrameUnderConstruction(int32_t FrameTotalBytes)
    : frameTotalBytes(std::clamp(FrameTotalBytes, 0, FrameTooLargeBytes)) {
    // Rounds up: 2500 bytes give 3523 / 1024 = 3 fragments. The clamp above bounds a size taken
    // from the network, so a frame has at most 489 entries.
    FragmentsExpected = (frameTotalBytes + FragmentPayLoadBytes - 1) / FragmentPayLoadBytes;
    fragments.resize(size_t(FragmentsExpected));
    Received.assign(size_t(FragmentsExpected), false);
}

tFrameUnderConstruction::~tFrameUnderConstruction() { VideoLog("tFrameUnderConstruction.Destroy"); }

void tFrameUnderConstruction::AddFragment(const TFragmentData& Fragment) {
    const int32_t i = Fragment.fragmentIdx;
    if (i < 0 || i >= FragmentsExpected || Received[size_t(i)]) return;
    fragments[size_t(i)] = Fragment;
    // The stated size is bounded to the payload array, since ToFrame copies that many bytes from
    // it. Adding up the bounded sizes keeps TotalPayLoad equal to what is copied.
    fragments[size_t(i)].payLoadSize = std::clamp(Fragment.payLoadSize, 0, FragmentPayLoadBytes);
    Received[size_t(i)] = true;
    TotalPayLoad += fragments[size_t(i)].payLoadSize;
    ++FragmentsReceived;
    VideoLog("inc fragments received to " + std::to_string(FragmentsReceived));
}

// Joins the payloads in index order and fills Frame. A payloadSize of -1 reports failure; on
// stream 0 the size stays as the caller set it.
void tFrameUnderConstruction::ToFrame(int32_t StreamIdx, int32_t /*FrameIdx*/, tVideoFrameBuffers& Buffers,
                                      TFrameData& Frame) {
    Buffers.Assembly.resize(size_t(TotalPayLoad));
    int32_t copied = 0;
    for (const TFragmentData& f : fragments) {
        // Still needed after the clamp in the constructor: 489 full fragments make 500736 bytes,
        // more than the limit.
        if (copied + f.payLoadSize >= FrameTooLargeBytes) {
            SendDebugText("Problem with size of frame. Too large.");
            Frame.payloadSize = -1;
            TotalPayLoad = 0;
            return;
        }
        std::memcpy(Buffers.Assembly.data() + copied, f.payLoad, size_t(f.payLoadSize));
        copied += f.payLoadSize;
    }
    TFrameData& d = *Buffers.Decode;
    // Stream 0 is not decoded here. Its frame repeats the format of the last decoded one and gets
    // type 0, which ProcessUdpMessage does not hand on.
    if (StreamIdx == 0) {
        Frame.avcProfile = d.avcProfile;
        Frame.avcConstraints = d.avcConstraints;
        Frame.avcLevel = d.avcLevel;
        Frame.codedHeight = d.codedHeight;
        Frame.codedWidth = d.codedWidth;
        Frame.frameType = 0;
        d.payloadSize = -1;
    } else {
        const tCorvexFourierRemoteLib& lib = CorvexFourierRemoteLib();
        if (!lib.DecodeFrame) {
            Frame.payloadSize = -1;
            TotalPayLoad = 0;
            return;
        }
        // The decode record is shared by both streams; the values copied below belong to this call
        // only while no other frame is decoded.
        if (lib.DecodeFrame(1, Buffers.Assembly.data(), TotalPayLoad, &d) != 0) {
            Frame.payloadSize = -1;
            return;
        }
        Buffers.StreamIndex = 1;
        Frame.avcProfile = d.avcProfile;
        Frame.avcConstraints = d.avcConstraints;
        Frame.avcLevel = d.avcLevel;
        Frame.codedHeight = d.codedHeight;
        Frame.codedWidth = d.codedWidth;
        // The library's size is used only as far as the payload reaches.
        Frame.payloadSize = std::clamp(d.payloadSize, -1, FramePayLoadBytes);
        if (Frame.payloadSize > 0) std::memcpy(Frame.payLoad, d.payLoad, size_t(Frame.payloadSize));
        // Both results, 5 and 1, are the types ProcessUdpMessage passes to the frame-ready
        // procedure.
        Frame.frameType = d.frameType == 0 ? 5 : 1;
    }
    TotalPayLoad = 0;
}

// ---- Streams ----

tVideoDefragmenterStream::tVideoDefragmenterStream(tVideoFrameBuffers& Buffers) : FBuffers(Buffers) {
    VideoLog("tVideoFragmenterStream.Create");
}

tVideoDefragmenterStream::~tVideoDefragmenterStream() { VideoLog("tVideoFragmenterStream.Destroy"); }

// Adds the fragment to its frame, created on the first fragment seen, whichever index that has.
// Finished points into the shared result buffer, so it holds only until the next frame is
// completed on either stream.
void tVideoDefragmenterStream::ProcessFragment(const TFragmentData& Fragment, const TFrameData*& Finished) {
    Finished = nullptr;
    const int32_t idx = Fragment.frameIdx;
    // A frame no newer than the last one completed comes too late (or again).
    if (AnyComplete && idx <= newestCompleteIdx) return;
    auto it = frames.find(idx);
    if (it == frames.end())
        it = frames.emplace(idx, std::make_unique<tFrameUnderConstruction>(Fragment.frameTotalBytes)).first;
    tFrameUnderConstruction& frame = *it->second;
    frame.AddFragment(Fragment);
    if (frame.FragmentsReceived == frame.FragmentsExpected) {
        // The frame is moved out before its map entry goes, so it lives on for ToFrame.
        std::unique_ptr<tFrameUnderConstruction> done = std::move(it->second);
        frames.erase(it);
        VideoLog(" processfragment. Calling toframe with frameidx of " + std::to_string(idx));
        TFrameData& result = *FBuffers.Result;
        result.payloadSize = 0;
        done->ToFrame(Fragment.streamIdx, idx, FBuffers, result);
        if (result.payloadSize != -1) Finished = &result;
        // Set even when decoding failed, so repeats of that frame's fragments do not build it
        // again.
        AnyComplete = true;
        newestCompleteIdx = idx;
        // What is still missing a fragment of an older frame will never be shown.
        std::erase_if(frames, [idx](const auto& f) { return f.first < idx; });
    }
    if (maxPartialFrameIdx == -1 || maxPartialFrameIdx < idx) maxPartialFrameIdx = idx;
    // Stale frames go in passes of 60 until none is left.
    for (;;) {
        size_t n = 0;
        for (const auto& f : frames) {
            // The map is sorted, so the first frame recent enough ends the pass. With 10 as the
            // highest index, frames below 7 go and 7 to 10 stay.
            if (f.first >= maxPartialFrameIdx - 3 || n == framesToCull.size()) break;
            framesToCull[n++] = f.first;
        }
        for (size_t i = 0; i < n; ++i) frames.erase(framesToCull[i]);
        if (n < framesToCull.size()) break;
    }
}

// ---- Defragmenter ----

tVideoDefragmenter::tVideoDefragmenter(const TUuid& SessionId) : sessionId(SessionId) {}

tVideoDefragmenter::~tVideoDefragmenter() { VideoLog("calling freeand nil on the degrag object"); }

tVideoDefragmenterStream* tVideoDefragmenter::Stream(int32_t Index) const {
    auto it = streams.find(Index);
    return it == streams.end() ? nullptr : it->second.get();
}

void tVideoDefragmenter::ProcessUdpMessage(const uint8_t* Datagram, int32_t Length) {
    // Cleared first, so an early return leaves no frame of an earlier datagram behind.
    finishedFrame = nullptr;
    const tCorvexFourierRemoteLib& lib = CorvexFourierRemoteLib();
    if (!lib.BuildFragment) return;
    *pFrag = TFragmentData{};
    int32_t r = 0;
    try {
        r = lib.BuildFragment(Datagram, Length, pFrag.get());
    } catch (const std::exception& e) {
        VideoLog(std::string("Failed to build Fragment from UDP message") + e.what());
        return;
    }
    // Only streams 0 and 1 are kept, which also bounds the stream map to two entries.
    if (r != 0 || pFrag->streamIdx > 1 || pFrag->streamIdx < 0) return;
    // Both halves of the session identifier must match: another session's stream is not ours.
    if (!(pFrag->SessionID() == sessionId)) return;
    auto& stream = streams[pFrag->streamIdx];
    if (!stream) stream = std::make_unique<tVideoDefragmenterStream>(FBuffers);
    stream->ProcessFragment(*pFrag, finishedFrame);
    // The usual outcome: each datagram that does not complete a frame ends here.
    if (!finishedFrame) {
        VideoLog("FinishedFrame is NIL!!!!!");
        return;
    }
    if (finishedFrame->frameType == 5 || finishedFrame->frameType == 1) {
        VideoHeight = finishedFrame->codedHeight;
        VideoWidth = finishedFrame->codedWidth;
        // Only the running session's defragmenter publishes its size; one built on its own keeps
        // it in its members.
        if (VideoState().Defragmenter.get() == this) {
            VideoState().Height = VideoHeight;
            VideoState().Width = VideoWidth;
            VideoState().StreamIndex = GetStreamIndex();
        }
        TFrameReadyProc proc;
        {
            // The procedure is copied under the lock and called without it, so it may itself call
            // SetFourierFrameReadyProc. A replaced procedure can still get one last frame.
            std::lock_guard guard(VideoState().ProcLock);
            proc = VideoState().FrameReady;
        }
        // Runs on the process thread with a payload that the next completed frame overwrites, so
        // the receiver must copy what it keeps. It must not call FourierStopVideo, which waits for
        // this very thread.
        if (proc) proc(finishedFrame->payLoad, finishedFrame->payloadSize);
    }
}

// ---- Start and stop ----

tFourierVideoSettings& FourierVideoSettings() { return VideoSettingsValue(); }

void SetFourierFrameReadyProc(TFrameReadyProc Proc) {
    std::lock_guard guard(VideoState().ProcLock);
    VideoState().FrameReady = std::move(Proc);
}

// A second call while started changes nothing, not even the session; stop first to change it. All
// that the threads use is set up before they start.
void FourierStartVideo(const TUuid& SessionId) {
    tVideoState& v = VideoState();
    std::lock_guard guard(v.StartStop);
    if (v.Started) return;
    v.Started = true;
    v.Socket = std::make_unique<tUdpSocket>();
    // A failed open is only reported: the video counts as started, and a new attempt needs a stop
    // first.
    if (!v.Socket->Open("", VideoSettingsValue().VideoPort, false))
        SendDebugText("Error opening UDP socket : " + SocketErrorText(v.Socket->LastError()));
    else
        RaiseVideoReceiveBuffer(*v.Socket);
    // About 8 MB, allocated at the first start and kept over later stops.
    if (!v.Ring) v.Ring = std::make_unique<tVideoSlot[]>(VideoRingSlots);
    v.DataEvent.Reset();
    v.ShuttingDown = false;
    v.Received = 0;
    v.Dropped = 0;
    v.Defragmenter = std::make_unique<tVideoDefragmenter>(SessionId);
    v.Width = -1;
    v.Height = -1;
    v.StreamIndex = 0;
    v.Processor = std::make_unique<tThread>();
    tThread* p = v.Processor.get();
    tVideoSlot* ring = v.Ring.get();
    p->Start([p, ring] { VideoProcessLoop(*p, ring); });
    v.Reader = std::make_unique<tThread>();
    tThread* r = v.Reader.get();
    tUdpSocket* socket = v.Socket.get();
    const std::string engine = VideoSettingsValue().EngineAddress;
    r->Start([r, socket, ring, engine] { VideoReadLoop(*r, socket, ring, engine); });
}

// Also fits a video that was not started: each part is checked before it is ended.
void FourierStopVideo() {
    tVideoState& v = VideoState();
    std::lock_guard guard(v.StartStop);
    if (v.Reader) {
        v.Reader->Terminate();
        v.Reader->WaitFor();
        v.Reader.reset();
    }
    // Only after the reader has ended, so nothing is queued again and the next run begins empty.
    v.Fifo.Clear();
    // Set before the event: the process thread, woken from a wait of up to 10 seconds, sees the
    // flag and does not wait again.
    v.ShuttingDown = true;
    v.DataEvent.Set();
    if (v.Processor) {
        v.Processor->Terminate();
        v.Processor->WaitFor();
        v.Processor.reset();
    }
    // The process thread has ended by now; it was using the defragmenter until then.
    v.Defragmenter.reset();
    v.Width = -1;
    v.Height = -1;
    v.StreamIndex = 0;
    if (v.Socket) v.Socket->Close();
    v.Socket.reset();
    v.DataEvent.Reset();
    v.Started = false;
}

bool FourierVideoStarted() {
    std::lock_guard guard(VideoState().StartStop);
    return VideoState().Started;
}

tVideoDimensions FourierVideoDimensions() { return {VideoState().Height.load(), VideoState().Width.load()}; }

int32_t FourierVideoStreamIndex() { return VideoState().StreamIndex.load(); }

// Takes StartStop because start and stop create and free the socket; the call can wait until a
// stop has finished.
uint16_t FourierVideoLocalPort() {
    std::lock_guard guard(VideoState().StartStop);
    return VideoState().Socket && VideoState().Socket->Active() ? VideoState().Socket->LocalPort() : 0;
}

// Both counts survive a stop and go back to 0 at the next start.
uint64_t FourierVideoReceived() { return VideoState().Received.load(); }
uint64_t FourierVideoDropped() { return VideoState().Dropped.load(); }

int32_t FourierVideoReceiveBufferSize() {
    std::lock_guard guard(VideoState().StartStop);
    return VideoState().Socket ? VideoState().Socket->ReceiveBufferSize() : -1;
}

} // namespace zx
