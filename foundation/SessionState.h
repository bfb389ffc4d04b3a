#pragma once
// Everything console-wide that a session load replaces hangs off one session-state object.
// A load builds a fresh one and swaps it in only when the whole load succeeded.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <deque>
#include <typeindex>
#include <utility>

#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleStore.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionNotices.h"
#include "foundation/SessionServices.h"
#include "foundation/SocketMap.h"

namespace zx {

class tConsole;
class tChannelBanks;

// A part of the session state that a higher library defines and adds through the typed
// registry below (the snapshot store, the run-time module definitions, ...).
struct tSessionPart {
    virtual ~tSessionPart() = default;
};

// The parts of one session state, one per type. Parts are freed in the reverse order of
// their first registration, and a replaced part keeps its place: a part that refers to
// another one registered before it (the session snapshot to the snapshot store) is always
// freed first.
class tSessionParts {
public:
    tSessionParts() = default;
    ~tSessionParts() { Clear(); }
    tSessionParts(const tSessionParts&) = delete;
    tSessionParts& operator=(const tSessionParts&) = delete;

    // Null when the part was never set or was reset.
    template <class T> T* Find() const {
        const tSlot* s = FindSlot(typeid(T));
        return s ? static_cast<T*>(s->Part.get()) : nullptr;
    }
    // The part, created on first use.
    template <class T> T& Get() {
        if (T* p = Find<T>()) return *p;
        // Made before its place is taken: parts it registers itself come before it.
        auto fresh = std::make_unique<T>();
        T& made = *fresh;
        Slot(typeid(T)).Part = std::move(fresh);
        return made;
    }
    // Puts Fresh (null: none) in the part's place and returns the old one.
    template <class T> std::unique_ptr<T> Replace(std::unique_ptr<T> Fresh) {
        tSlot& s = Slot(typeid(T));
        std::unique_ptr<tSessionPart> old = std::move(s.Part);
        s.Part = std::move(Fresh);
        return std::unique_ptr<T>(static_cast<T*>(old.release()));
    }
    // Frees the part (its place is kept).
    template <class T> void Reset() { Replace<T>(nullptr).reset(); }
    // Frees every part, the last registered first.
    void Clear();
    // The places in registration order and the part in each (null when reset).
    size_t Count() const { return FSlots.size(); }
    const tSessionPart* At(size_t Index) const { return FSlots.at(Index).Part.get(); }

private:
    struct tSlot {
        std::type_index Type;
        std::unique_ptr<tSessionPart> Part;
    };
    const tSlot* FindSlot(std::type_index Type) const;
    tSlot& Slot(std::type_index Type);

    std::deque<tSlot> FSlots;   // stable places while parts are made and freed
};

// A plain aggregate (no constructors), so that tests can walk every member of it.
struct tSessionState {
    // Frees the console tree first, while everything it refers to is still there, then the
    // parts, then the members in reverse order.
    ~tSessionState();
    // Frees the console tree; during a load or save a large one goes a channel kind at a
    // time, the windows painting between.
    void FreeConsole();

    // Where the console tree's nodes are allocated while this state runs or is being loaded
    // (first, so that it goes last).
    tConsoleStore Store;
    // The notices about the session's objects (next, so that they outlast everything that
    // announces its going).
    tSessionNotices Notices;

    // ---- The console model the session runs as ----
    uint8_t ConsoleType = 0;        // 0 = no console identified
    uint8_t ConsoleVariant = 0;     // 0 or 1
    // Whether the console has the branded processing: set by a conversion for its destination
    // while the console still runs as the source type; unset, the console type decides.
    std::optional<bool> VantleProcessing;
    // The variant states 2, 3 and 4 of the console model.
    std::array<bool, 3> ConsoleVariantFlags{};
    // Bank placement of the model: the highest row for fixed banks and the positions per bank
    // row; the control-surface sections of the default bank layout.
    int32_t HighestFixedBankRow = 5;
    int32_t BankRowCount = 6;
    int32_t SurfaceSectionCount = 3;
    // The timecode frame rate of the console record, as the timecode settings last applied it.
    int32_t FramesPerSecond = 25;
    int32_t QuarterFramesPerDay = 25 * 4 * 86400;

    // ---- The loaded file ----
    // Full name of the session file.
    std::string SessionFileName;
    // Software version that wrote it and the console type in its header.
    uint16_t SessionFileVersion = 0;
    uint8_t SessionConsoleType = 0;
    // Set when the file is a session (kind 2): only sessions carry locates, mix passes and
    // automation.
    bool SessionFileFlag = false;
    // Titles of the file (at most 255 characters).
    std::string FileTitle;
    std::string SessionTitle;
    // The file the console saved last on the drive of its auto-save file.
    std::string SessionSavedLast;

    // ---- Layout and surface bank settings ----
    // The console layout record and the default row of each of its 8 layouts.
    tConsoleLayoutRec ConsoleLayout;
    std::array<uint8_t, 8> DefaultLayoutRows{};
    // The number of surfaces (layouts in use), each surface's set of free rows (bit r = row
    // r), its six spill bank indexes and its current bank.
    uint8_t nSurfaces = 1;
    std::array<uint8_t, MaxSurfaces> FreeRows{};
    std::array<std::array<int16_t, 6>, MaxSurfaces> SpillBanks{};
    std::array<int16_t, MaxSurfaces> CurrentBank{};
    // The surface layer block of the fader banks.
    std::array<uint8_t, SurfaceLayerBlockSize> SurfaceLayerBlock{};
    // Read when a master group output is chosen; a load starts with it clear.
    bool MasterToLocalOutput = false;

    // ---- I/O devices ----
    // The I/O device list (created when missing) and the second list the console clears.
    std::unique_ptr<tIODeviceList> IODevices;
    std::unique_ptr<tIODeviceList> IODevices2;

    // The console tree (owned); null until a console is created or loaded.
    std::unique_ptr<tConsole> Console;
    // The console record, options record and the console unit's references.
    tConsoleMapGlobals ConsoleMap;
    // The channel banks; null when none exist.
    std::unique_ptr<tChannelBanks> ChannelBanks;

    // Busses of multi-leg outputs, engine-channel markers, stereo input count.
    tChannelAllocation ChannelAllocation;

    // Engine audio-channel pools, module gangs and the references into the module tree.
    tResourcePools Pools;
    // The FX resource map.
    tFXResources FXResources;
    tModuleGangs Gangs;
    tModuleRefs ModuleRefs;

    // Rack table, socket group lists and the HD-SDI list.
    tSocketMapState SocketMap;

    // The monitor sources, speaker sets and monitor toggles of the control room.
    tMonitoring Monitoring;

    // -- add members above this line --

    // The parts higher libraries add (freed after the console tree, before the members above).
    tSessionParts Parts;
    template <class T> T& Part() { return Parts.Get<T>(); }
    template <class T> T* FindPart() const { return Parts.Find<T>(); }
};

// The running session state; while a state that is not running frees its console tree and
// parts, that state (its tree gives back what it took from its own session).
tSessionState& Session();
// The state swapped in, also while another one is being freed (when Session() is that one).
tSessionState& SwappedInSession();
// Puts a fresh state in place (a new empty one when null) and returns the old one.
std::unique_ptr<tSessionState> SwapSession(std::unique_ptr<tSessionState> Fresh);
// A fresh, empty state (used by tests).
void ResetSession();

} // namespace zx
