#pragma once
// A channel: one strip of the console, its stored record and its modules.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ConsoleList.h"
#include "foundation/Module.h"
#include "foundation/RelativeChanges.h"
#include "platform/ShortString.h"

namespace zx {

class tConsole;
class tGroup;
class tController;
struct tSessionState;

// A floating meter position: two signed 16-bit values; y = 0 means not placed yet. Commands
// carry it as one 32-bit value, x in the low half and y in the high half.
struct tMeterPosition {
    int16_t x = 0, y = 0;

    static tMeterPosition FromValue(int32_t Value) {
        const auto v = static_cast<uint32_t>(Value);
        return {static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>(v >> 16)};
    }
    int32_t Value() const {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                    static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    }
    bool operator==(const tMeterPosition&) const = default;
};

// FloatingMeterView: the size in bits 0..1 (0 master size), and the screen the meter is open
// on; a view without a screen bit is closed.
inline constexpr uint8_t fmvSizeBits = 0x03;
inline constexpr uint8_t fmvSmall = 0x01;
inline constexpr uint8_t fmvFull = 0x02;
inline constexpr uint8_t fmvMasterScreen = 0x40;
inline constexpr uint8_t fmvOverviewScreen = 0x80;
inline constexpr uint8_t fmvScreenBits = fmvMasterScreen | fmvOverviewScreen;

// The stored values of the record's references (list indexes), in record order.
struct tChannelRecRefs {
    int32_t Preset = -1;
    int32_t CurrentPlayer = 0;
    int32_t FaderUpMacro = -1, FaderDownMacro = -1, MuteOnMacro = -1, MuteOffMacro = -1;
    std::array<int32_t, 4> EncoderMacros{};
    std::array<int32_t, 4> ButtonMacros{};
};

// The channel's identity and static settings; the first 121 bytes are stored (120 before
// session version 2211).
struct tChannelRec {
    static constexpr size_t StoredSize = 121;
    static constexpr size_t StoredSizeBefore2211 = 120;
    using tBytes = std::array<uint8_t, StoredSize>;

    uint16_t ID = 0;                     // channel type × 256 + channel number
    uint16_t nLogicalChannel = 0;        // 1-based display number
    tShortString<31> Title;
    uint8_t AutomationView = 0;
    uint8_t StereoMode = 0;              // number of legs, 1..8
    tItemRef Preset;
    uint16_t BridgeMeterID = 0;
    uint8_t SnapshotView = 0;
    std::array<uint8_t, 5> SecureModules{};   // set of module types 0..39
    uint16_t BussID = 0;
    uint8_t OnTopIndex = 0;
    uint8_t FloatingMeterView = 0;
    tMeterPosition FloatingMeterPosition;
    uint8_t ExternalControllers = 0;
    uint8_t ModuleSubType = 0;           // insert racks: bit 7 stereo, bits 0..6 rack type
    tItemRef CurrentPlayer;
    tItemRef FaderUpMacro, FaderDownMacro, MuteOnMacro, MuteOffMacro;
    int16_t EngineChannel = 0;           // -1 = none
    int16_t VantleChannel = 0;           // -1 = none
    uint8_t Section = 0;
    uint8_t filler = 0;
    uint16_t MultiMemberVantleViews = 0;
    std::array<tItemRef, 4> EncoderMacros;
    std::array<tItemRef, 4> ButtonMacros;
    bool GroupAuxSendEnabled = false;

    // In memory only, rebuilt from modules and controllers.
    uint16_t MultiChannelID = 0;
    int32_t MultiChannelIndex = 0;
    int32_t SocketGroupIndex = 0;
    int32_t InputRoute = 0, AltInputRoute = 0, KeyRoute = 0;   // route words
    std::bitset<256> BussRoutes;
    std::bitset<48> ControlGroups;
    uint32_t ChannelSets = 0;
    uint8_t GangMember = 0;
    uint8_t MultiLinked = 0;
    uint8_t DefaultRippleCount = 0;
    std::bitset<256> SnapshotSafe;       // members 240.. are the safe kinds
    uint32_t MultiModulesOnTop = 0;

    bool SecureModule(uint8_t ModuleType) const;
    void SetSecureModule(uint8_t ModuleType, bool On);

    // The stored bytes, with the references given as their stored values.
    tBytes ToBytes(const tChannelRecRefs& Refs) const;
    // Takes the stored bytes; the references become unresolved stored values.
    void FromBytes(const tBytes& b);
};

// The route controllers of a channel that a console-wide reroute looks at (input route
// bands 0/1, gate and branded gate key routes, insert return route bands 0/1). Found once
// per module structure: good while the channel's module list and the controller lists of
// the modules they were looked up among keep the stamps noted here.
struct tChannelRoutes {
    uint64_t Stamp = 0;   // the channel's module list; 0 before the first look-up
    struct tModuleSeen {
        const tModule* Module;
        uint64_t Stamp;   // its controllers
        uint16_t Key;     // its type and band
    };
    std::vector<tModuleSeen> Modules;   // the route modules, in list order
    std::array<tController*, 2> InputRoute{};
    tModule* Gate = nullptr;
    tController* GateKeyRoute = nullptr;
    tModule* BrandedGate = nullptr;
    tController* BrandedGateKeyRoute = nullptr;
    std::array<tController*, 2> InsertReturnRoute{};
    std::array<tController*, 2> InsertSendRoute{};
};

// The forms showing a channel (not owned).
using tChannelFormList = tPXList<tChannelView, tChannelView*>;

// Many controller look-ups in a row that go to the same module (a snapshot's values recalled
// into a channel): the module is read in list order as far as the questions need, once, and
// each key read keeps the first controller it was met on. A snapshot's values come in the
// order of the controllers they were taken from, so most questions are answered by the next
// controller; the answer is always the module's own search's (the first controller of a band
// and parameter in list order).
class tControllerSearch {
public:
    tControllerSearch() = default;
    // The table may lie in the search's own room: a copy would point into the original's.
    tControllerSearch(const tControllerSearch&) = delete;
    tControllerSearch& operator=(const tControllerSearch&) = delete;

    tController* In(const tModule& Module, uint8_t Band, uint8_t Parameter);

private:
    friend class tChannel;
    // The module the channel's FindModule gave for a type and band (Key), at one stamp of the
    // channel's module list: most values in a row go to the same module.
    const tChannel* FChannel = nullptr;
    uint64_t FChannelStamp = 0;
    uint16_t FModuleKey = 0;
    tModule* FFoundModule = nullptr;
    // Where the channel's module index holds FFoundModule (npos: not found through it): the
    // next band's module is mostly the next entry.
    size_t FFoundAt = static_cast<size_t>(-1);

    void StartOn(const tModule& Module, uint64_t Stamp);
    // The slot of Key in the keys read, or the empty slot where it would go.
    size_t SlotOf(uint16_t Key) const {
        size_t at = (static_cast<uint32_t>(Key) * 0x9E3779B1u) >> FShift;
        while (FTable[at] != 0 && (FTable[at] >> 16) != Key) at = (at + 1) & FMask;
        return at;
    }

    const tModule* FModule = nullptr;
    uint64_t FStamp = 0;
    int FRead = 0;   // the controllers before this one have their keys in the table
    // Open addressing: key << 16 | (index + 1) of the first controller of each key read; 0 empty.
    uint32_t* FTable = nullptr;
    uint32_t FMask = 0;
    int FShift = 0;
    std::array<uint32_t, 64> FSmall;   // the table of a module of up to 32 controllers
    std::vector<uint32_t> FLarge;
};

class tChannel : public tConsoleListOf<tModule> {
public:
    // A new channel of aParent (which appends it afterwards).
    tChannel(tGroup* aParent, uint8_t aStereoMode, uint16_t aBussID, uint16_t aChannelID);
    // Reads the channel item behind its object ID; the parent is set by the console later.
    explicit tChannel(tPXStream& S);
    ~tChannel() override;

    tChannelRec DataRec;
    std::unique_ptr<tAudioSource> BussToBussMatrix;
    uint8_t AutomationValid = 0;         // set of automation kinds 0..7
    int32_t AutoChannel = -1;
    tModule* FaderModule = nullptr;      // these six refer into the module list
    tModule* OutputModule = nullptr;
    tModule* AutoModule = nullptr;
    tController* LabelControl = nullptr;
    tController* LabelColourControl = nullptr;
    tController* StatusControl = nullptr;
    tController* UndoControl = nullptr;
    // The four controller references above, for clearing those of controllers being freed.
    std::array<tController**, 4> ControllerRefs() {
        return {&UndoControl, &LabelColourControl, &StatusControl, &LabelControl};
    }
    int32_t nAudioChannel = -1;
    uint8_t RouteGroupScrollPos = 0;
    uint8_t RouteSignalScrollPos = 0;
    uint8_t GangEndFlag = 0;
    uint8_t DynamicsLink = 0;
    bool Selected = false;
    std::unique_ptr<tChannelFormList> ChannelForms;
    float SnapshotGroupFaderOffset = 0;
    std::unique_ptr<tRelativeChangesList> RelativeChangesList;
    bool NodalSoloActive = false;
    // Output socket routes (32-bit route words).
    std::unique_ptr<tIntegerList> OutputSockets;
    // Kept by the console-wide reroute (ConsoleRouting).
    mutable tChannelRoutes Routes;

    tGroup* Group() const;

    // Writes the channel item (the group writes its object ID first).
    void Store(tPXStream& S) const override;

    void SetAudioChannel();
    // Files the channel in its socket group list; a new entry makes the console re-file
    // every channel (or, before a console exists, leaves that to the console).
    void SetSocketGroup();
    // Files the channel only; true when it had to insert a new entry.
    bool FileSocketGroup();
    void CreateModules();
    // Adds a matrix send for every matrix output of the console record beyond the ones the
    // channel has, where CreateModules puts them: a channel whose console gained matrix outputs
    // then holds the modules a load of the console makes.
    void AddMatrixSendModules();
    void CreateBussChannels(bool CopySettings);
    std::string GetDefaultChannelName() const;
    void ChildModeChanged(uint8_t OldMode, uint8_t NewMode) override;

    // Lookups.
    tModule* FindModule(uint8_t ModuleType, uint8_t Band) const;
    tModule* FindFirstModule(uint8_t ModuleType) const;
    tController* FindController(const tControlID& ID) const;
    // The controller (Module, Band, Parameter) of this channel.
    tController* FindController(uint8_t Module, uint8_t Band, uint8_t Parameter) const;
    // The same, searching the modules through Search.
    tController* FindController(uint8_t Module, uint8_t Band, uint8_t Parameter, tControllerSearch& Search) const;
    uint8_t ChannelGroup() const;
    uint8_t MainChannelGroup() const;
    uint16_t ChannelNumber() const;
    uint8_t CargoRackType() const { return DataRec.ModuleSubType & 0x7F; }
    // Whether the channel belongs to the running session state (a channel of a state that
    // was swapped out gives nothing back to the running one).
    bool OfRunningSession() const;
    // Whether the channel belongs to the state swapped in: the engine channels its racks hold
    // are given back only by that one's channels, also while a replaced state frees its own.
    bool OfSwappedInSession() const;

    std::string ClassName() const override { return "tChannel"; }

private:
    struct tSoloEngineRange {
        int32_t Start = 0, Count = 0;
    };
    // The engine busses of a solo channel.
    tSoloEngineRange SoloEngineRange() const;
    // Engine channels the channel holds from nAudioChannel on (released by the destructor).
    int32_t HeldEngineChannels() const;
    void InitCommon();
    void ReleaseAudioChannel();
    void SetModuleCapacity();
    // A controller whose band differs from its module's: the modules of the type by band
    // from 0 up to the first missing band.
    tController* FindInBandOrder(uint8_t Module, uint8_t Band, uint8_t Parameter, tControllerSearch* Search) const;
    // FindModule; At (when given) is set to the module's place in the index, or npos when
    // the index did not answer.
    tModule* FindModuleAt(uint8_t ModuleType, uint8_t Band, size_t* At) const;

    // The session state whose pools and counts this channel uses; a channel of a state
    // that is no longer the running one gives nothing back on destruction.
    tSessionState* FSession = nullptr;

    // FindModule's index: the first module of each type and band, sorted by both; made on
    // the second look-up at one stamp of the module list (a channel being built is walked).
    struct tModuleKey {
        uint16_t Key;
        tModule* Module;
    };
    mutable std::vector<tModuleKey> FModuleIndex;
    mutable uint64_t FModuleIndexStamp = 0;
    mutable uint64_t FModuleWalkStamp = 0;
};

// While a channel makes its aux sends (tChannel::CreateModules): the aux outputs of the console
// it looks them up in, by the low byte of their channel ID, each the one that console's
// FindChannelID finds. A send finds its aux here instead of walking the aux group. Null at any
// other time.
struct tAuxOutputsBeingSent {
    const tConsole* Console = nullptr;
    std::array<tChannel*, 256> ByID{};
};
const tAuxOutputsBeingSent* AuxOutputsBeingSent();

// The engine's buss (output) count of a console type and bus mode.
int32_t BusModeBussCount(uint8_t ConsoleType, uint8_t BusMode);
// The engine input channels that have buss routing, for a console type and bus mode.
int32_t BusModeInputCount(uint8_t ConsoleType, uint8_t BusMode);

} // namespace zx
