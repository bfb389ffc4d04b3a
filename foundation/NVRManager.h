#pragma once
// The crash-recovery store: the controllers changed since the session was loaded or saved,
// written behind a 24-byte check record to one of two files in the program folder, taken in
// turn, so that a crash during a write always leaves the other one whole. One store exists
// for the whole program: a session load does not replace it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"

namespace zx {

class tController;

// The head of a recovery file (24 bytes).
struct tNVRCheckRec {
    // The length byte 7 and "Corvex ", kept as stored: all 8 bytes are compared.
    std::array<uint8_t, 8> Signature{};
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0;
    // 1..32767; 0 means no recovery.
    uint16_t SequenceID = 0;
    uint16_t CurrentSnapshotIndex = 0;

    static constexpr size_t StoredSize = 24;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tNVRCheckRec FromBytes(const uint8_t* b);
};

// One changed controller (12 bytes): its control ID and output value.
struct tNVRControllerRec {
    tControlID ControlID;
    float Value = 0;

    static constexpr size_t StoredSize = 12;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tNVRControllerRec FromBytes(const uint8_t* b);
};

inline constexpr const char* RecoveryFileA = "_recoveryA.dat";
inline constexpr const char* RecoveryFileB = "_recoveryB.dat";
inline constexpr size_t NVRGrowth = 65536;

class tNVRManager {
public:
    tNVRManager();

    // The console is online, so the store keeps snapshot indexes.
    bool Detected = false;
    // A valid recovery was found at detection; also set while stored values are replayed.
    bool Recovery = false;
    // The record of the next write (and of the recovery found).
    tNVRCheckRec CheckRecord;
    bool ChangedSinceWrite = false;
    // Number of controller records in use.
    uint32_t NextNVRAddress = 0;
    std::vector<tNVRControllerRec> ControllersChanged;
    // The current file's full name; empty before the first alternation.
    std::string RecoveryFilename;

    // Finds the recovery at start-up.
    void Detect();
    void Start() { NextNVRAddress = 0; }
    // Removes both recovery files.
    void Stop();
    // Forgets all records (the files are left as they are).
    void ClearRecovery();
    void UpdateSnapshotIndex(int32_t Index);
    void RecoverSnapshotIndex(int32_t& Index) const { Index = CheckRecord.CurrentSnapshotIndex; }
    void AddController(tController& Controller);
    void UpdateController(tController& Controller);
    // Writes the next recovery file (only when something changed since the last write).
    void StoreControllers();
    // Applies the current recovery file to the console.
    void RecoverControllers();

    // Helpers of the operations above, open to tests.
    void Alternate();
    tNVRCheckRec ReadCheckRecord() const;
    bool ValidCheckRecord(const tNVRCheckRec& Rec) const;
    bool MatchesEngineHost(const tNVRCheckRec& Rec) const;
    void Stamp(tNVRCheckRec& Rec) const;
    // A fresh check record: signature, no time, then stamped (sequence 1).
    tNVRCheckRec FreshCheckRecord() const;
};

// The program's recovery store.
tNVRManager& NVRManager();
// A fresh store (used by tests).
void ResetNVRManager();

} // namespace zx
