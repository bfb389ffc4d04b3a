#pragma once
// What the main form keeps with the loaded session, shared by the form's load and its save.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/SessionState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

class TMainForm;

// The session snapshot as the session state holds it.
struct tSessionSnapshotPart : tSessionPart {
    std::unique_ptr<tConsoleSnapshot> Snapshot;
};

// The bytes of the file the loaded session was read from, and its kind: a save converts a
// fresh copy read from them, so that the loaded session stays as it is until the save
// succeeded. None when the load gave their pages back as it read them: the file is read again.
struct tSessionSourcePart : tSessionPart {
    std::vector<uint8_t> Bytes;
    uint8_t FileKind = 0;
};

// A snapshot of the whole running console becomes the session snapshot.
void TakeSessionSnapshot();

// No session is left: the window shows none and offers nothing to save.
void ShowNoSession(TMainForm& Form);

// Runs on the thread that frees a replaced session's snapshots beside a load, before it frees
// them (tests hold it there); returns the one before.
std::function<void()> SetFreedBesideHook(std::function<void()> Hook);

} // namespace zx
