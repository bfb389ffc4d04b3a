// A stand-in of the plug-in rack host's remote-control library for the tests: it records
// what it is asked and answers the result the test sets.
#include <string>

#include "tests/standins/StandInLog.h"

using standin::Note;
using standin::Num;
using standin::Text;

namespace {

// Writes a record as {first, second, "text"}: two little-endian signed 32-bit numbers at offsets 0
// and 4, then text from offset 8 up to its zero byte. The caller must pass a non-null pointer to a
// record whose text is terminated, as no length is checked.
std::string Record(const uint8_t* r) {
    // The bytes are joined unsigned, so a high byte of 0x80 or more shifts without signed
    // overflow; FF FF FF FF reads as -1. Reading bytewise also lets the record lie at any
    // alignment.
    const auto word = [r](int at) {
        return static_cast<int32_t>(static_cast<uint32_t>(r[at]) | static_cast<uint32_t>(r[at + 1]) << 8 |
                                    static_cast<uint32_t>(r[at + 2]) << 16 | static_cast<uint32_t>(r[at + 3]) << 24);
    };
    return std::string("{").append(Num(word(0))).append(", ").append(Num(word(4))).append(", ")
        .append(Text(reinterpret_cast<const char*>(r + 8))).append("}");
}

} // namespace

// A null Name is logged as null without quotes, which keeps it distinct from an empty one, logged
// as "".
extern "C" int32_t RMRSaveSession(int32_t H, const char* Name) { return Note("RMRSaveSession " + Num(H) + " " + Text(Name)); }
extern "C" int32_t RMRNewSession(int32_t H, const char* Name) { return Note("RMRNewSession " + Num(H) + " " + Text(Name)); }
extern "C" int32_t RMRTurnAudioON(int32_t H) { return Note("RMRTurnAudioON " + Num(H)); }
extern "C" int32_t RMRTurnAudioOFF(int32_t H) { return Note("RMRTurnAudioOFF " + Num(H)); }
extern "C" int32_t RMRSetOperationMode(int32_t H, int32_t Mode) {
    return Note("RMRSetOperationMode " + Num(H) + " " + Num(Mode));
}
extern "C" int32_t RMRStoreSnapshotAs(int32_t H, const uint8_t* R) { return Note("RMRStoreSnapshotAs " + Num(H) + " " + Record(R)); }
extern "C" int32_t RMRRecallSnapshot(int32_t H, int32_t I) { return Note("RMRRecallSnapshot " + Num(H) + " " + Num(I)); }
extern "C" int32_t RMRSetSnapshotName(int32_t H, const uint8_t* R) { return Note("RMRSetSnapshotName " + Num(H) + " " + Record(R)); }
extern "C" int32_t RMRInsertSnapshot(int32_t H, int32_t I, const char* Name) {
    return Note("RMRInsertSnapshot " + Num(H) + " " + Num(I) + " " + Text(Name));
}
extern "C" int32_t RMRDuplicateSnapshot(int32_t H, int32_t I) { return Note("RMRDuplicateSnapshot " + Num(H) + " " + Num(I)); }
// With H 1 and indexes 4, 5 and 7 the line is RMRDeleteSnapshot 1 3 [4,5,7]. An N of 0 or less
// reads no index and logs [].
extern "C" int32_t RMRDeleteSnapshot(int32_t H, int32_t N, const int32_t* Indexes) {
    std::string list;
    for (int32_t i = 0; i < N; ++i) list.append(i ? "," : "").append(Num(Indexes[i]));
    return Note("RMRDeleteSnapshot " + Num(H) + " " + Num(N) + " [" + list + "]");
}
extern "C" int32_t RMRMoveSnapshot(int32_t H, int32_t F, int32_t T) {
    return Note("RMRMoveSnapshot " + Num(H) + " " + Num(F) + " " + Num(T));
}
extern "C" int32_t RMRHighlightSnapshot(int32_t H, int32_t I) { return Note("RMRHighlightSnapshot " + Num(H) + " " + Num(I)); }
extern "C" int32_t RMRShowRack(int32_t H, int32_t Rack) { return Note("RMRShowRack " + Num(H) + " " + Num(Rack)); }

// Clearing through these entries empties only the record; a result set by the test stays in force
// until it sets another.
STANDIN_TEST_ENTRIES
