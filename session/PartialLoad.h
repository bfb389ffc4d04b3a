#pragma once
// The partial reload: chosen channel ranges and sections of another session taken into the
// running console, everything else kept. The choice (a set of elements and a range per
// channel type) is console-wide and kept between uses of the partial load form. Main thread
// only.
//
// The file is read whole and checked first; a file that fails any check changes nothing.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

struct tSessionState;
struct tFileHeader;
class tConsoleSnapshot;
class tSnapshotList;

// ---- The choice ----

// Elements 176..255: 176 + t stands for channel type t (t below 25), an element from 201 up
// for the session section with that object ID.
inline constexpr uint8_t FirstPartialLoadElement = 176;
inline constexpr size_t PartialLoadRangeCount = 25;

struct tPartialLoadRange {
    uint16_t First = 0;   // counted from 1 within the channel type
    uint16_t Last = 0;
};

struct tPartialLoadChoice {
    std::bitset<80> Set;
    // Entry t - 1 for channel type t.
    std::array<tPartialLoadRange, PartialLoadRangeCount> Ranges{};

    bool Has(uint16_t Element) const;
    // Elements outside 176..255 are ignored.
    void Include(uint16_t Element, bool In);
    // Whether any element First..Last is in the set.
    bool Meets(uint16_t First, uint16_t Last) const;
    // The range of channel type 1..25.
    tPartialLoadRange& Range(uint8_t ChannelType);
    const tPartialLoadRange& Range(uint8_t ChannelType) const;
    // The set as 10 bytes, byte k holding elements 176 + 8k .. 183 + 8k, lowest bit first.
    std::array<uint8_t, 10> SetBytes() const;

    friend bool operator==(const tPartialLoadChoice&, const tPartialLoadChoice&) = default;
};
tPartialLoadChoice& PartialLoadChoice();
void ResetPartialLoad();

// ---- The reload ----

// Takes the chosen parts of the session file into the running console (the console session
// closed and started again around it) and marks the session modified. The running session's
// file name stays. Returns 0, or the reader's result for a file that failed its checks, which
// changes nothing (the failure's message shown).
int32_t ReloadSessionSections(const std::string& FileName);
// The channel and I/O part, from the file's state as read whole: the rack table, HD-SDI list
// and port names when element 246 is chosen; the settings of every chosen channel within its
// range (and of the local and rack port channels with 246) from the file's session snapshot.
void ImportSessionChannels(tSessionState& File, const tFileHeader& Header, tConsoleSnapshot* SessionSnapshot);
// Socket group lists and the names of the local and rack port groups of the file, a missing
// port group added first.
void ImportConsoleNames(tSessionState& File);

// ---- Adding snapshots of another session ----

// The snapshot section of a session file read into a fresh list (with its own pool, aliases
// and groups) for choosing from; the running session's lists stay as they are. The file is
// read and checked whole first: one that fails any check gives no list (the failure's
// message shown) and the reader's result is returned; 0 otherwise.
int32_t ReadFileSnapshots(const std::string& FileName, std::unique_ptr<tSnapshotList>& Snapshots);
// Moves the chosen snapshots of a file's list (Selected: members of it, in any order) into
// the running list, each after the running snapshots numbered the same or lower, with the
// module snapshots they use moved into the running pool; channels the running console does
// not have are left out (FX channels stay as stored) and a group number beyond the running
// groups becomes 0. Without KeepMacros no added snapshot fires a macro. The file's list is
// freed. Returns how many snapshots were added.
int32_t CopySelectedSnapshots(std::unique_ptr<tSnapshotList> File, const std::vector<const tConsoleSnapshot*>& Selected,
                              bool KeepMacros);

// What the reload asks of the surfaces and the macros.
class tPartialReloadCalls {
public:
    virtual ~tPartialReloadCalls() = default;
    // Every surface section lets go of its channel processing and strips.
    virtual void UnassignSurfaceChannels() { NoteUnregisteredCall("PartialReload.UnassignSurfaceChannels"); }
    // Every macro out of the trigger index and the channels' macro slots.
    virtual void ClearChannelMacros() { NoteUnregisteredCall("PartialReload.ClearChannelMacros"); }
    // Macros fired by snapshots no longer are (the running snapshots stay, the macros came new).
    virtual void ClearSnapshotTriggers() { NoteUnregisteredCall("PartialReload.ClearSnapshotTriggers"); }
};
inline tPartialReloadCalls& PartialReloadCalls() { return tUpward<tPartialReloadCalls>::Get(); }

} // namespace zx
