#pragma once
// What a channel uses of its neighbours: the module factory, the group-to-group audio source
// of a group output, the insert-rack and branded-processing allocators, the console-wide
// lists its record refers to, presets and the forms showing it; and the console-wide state
// of the channels (busses of multi-leg outputs, engine-channel markers).
// The higher subsystems register their implementations through tUpward (foundation/Upward.h);
// while none is registered a hook does its documented default and the log says so once.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "foundation/Upward.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;
class tGroup;
class tModule;
class tMonitorMatrix;

// ---- Module factory ----

class tModuleFactory {
public:
    virtual ~tModuleFactory() = default;
    // The module types of a channel type in module order, one byte each.
    virtual std::string ChannelModuleTypes(uint8_t ChannelType) = 0;
    // The module of the control ID for Channel (the caller appends it).
    virtual std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID) = 0;
};
// Empty while no factory is registered.
std::string ChannelModuleTypes(uint8_t ChannelType);
// Null while no factory is registered.
std::unique_ptr<tModule> CreateModule(tChannel& Channel, const tControlID& ID);

// ---- Audio sources: a multi-leg signal with one feed matrix per leg ----

inline constexpr int32_t FeedMatrixNodeCount = 24;
using tMatrixNodes = std::array<float, FeedMatrixNodeCount>;

class tFeedMatrix {
public:
    tFeedMatrix(uint8_t aDefaultMode, uint8_t aDefaultSignal);
    // Reads the matrix behind its object ID.
    explicit tFeedMatrix(tPXStream& S);
    void Store(tPXStream& S) const;

    int32_t SignalID = 0;          // route of the signal feeding this leg
    uint8_t DefaultMode = 0;       // stereo mode of the owning source
    uint8_t DefaultSignal = 0;     // this leg's index in its source
    uint8_t SocketSwitches = 0;    // kept as stored
    tMatrixNodes Nodes{};          // linear gains by node index
    uint8_t AssignedInput = 0;     // monitor matrix input while connected; never stored

    static constexpr uint16_t NodeRecordSize = FeedMatrixNodeCount * 4;
    // The node of destination leg DestSignal of a destination of mode DestMode.
    static uint8_t NodeIndex(uint8_t DestMode, uint8_t DestSignal);
    float GetNodeGain(uint8_t DestMode, uint8_t DestSignal) const;
    void SetNodeGain(uint8_t DestMode, uint8_t DestSignal, float aGain);
    // On: the node's normal default, or the fallback gain of this source mode towards
    // DestMode where that default is 0 (never the solo table). Off: 0.
    void SwitchNode(uint8_t DestMode, uint8_t DestSignal, bool isOn);
    // The gain a node switched on takes where its normal default is 0, by the source's mode
    // and the destination mode.
    static float FallbackGain(uint8_t SourceMode, uint8_t DestMode);
    // The default of one node from the solo or the normal table.
    float DefaultNodeGain(uint8_t DestMode, uint8_t DestSignal, bool ForSolo) const;
    // Every node from this leg's row of the solo or the normal default table.
    void SetDefaults(bool ForSolo = false);
};

class tAudioSource : public tPXList<tFeedMatrix> {
public:
    explicit tAudioSource(uint8_t aStereoMode);
    // Reads a source whose object ID the caller has checked.
    explicit tAudioSource(tPXStream& S);
    // A source freed while connected leaves the monitor matrix first.
    ~tAudioSource() override;

    tShortString<15> Name;
    uint8_t StereoMode = 1;
    uint8_t AssignedButton = 0;
    // The monitor matrix the source is connected to (not owned); null when none. Never stored.
    tMonitorMatrix* ConnectedMatrix = nullptr;

    // Null outside 0 .. count - 1.
    tFeedMatrix* GetFeedMatrix(int32_t anIndex) const;
    // The node gains of every leg the two sources both have; routes and defaults stay.
    void CopyNodesFrom(const tAudioSource& aSource);
    // Each leg's signal from the channel: its legs one after the other on a bus (aux, group
    // or solo channel), else along the channel's socket chain.
    void SetSourceRoutes(const tChannel& SourceChannel);
    // Leg 0 is fed by an aux, group or buss channel.
    bool IsBuss() const;

    void Store(tPXStream& S) const override;
    std::unique_ptr<tFeedMatrix> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tFeedMatrix& Item) const override;
    std::string ClassName() const override { return "tAudioSource"; }
};

inline constexpr uint16_t AudioSourceObjectID = 231;
inline constexpr uint16_t FeedMatrixObjectID = 230;

// ---- Forms showing a channel ----

// What the console tree asks of a form that shows a channel (the channel's ChannelForms).
class tChannelView {
public:
    virtual ~tChannelView() = default;
    // Closes the form; a closing form takes itself out of its channel's form list.
    virtual void CloseForm() = 0;
    // A form standing in a control's tally list comes to the front when the control changes.
    virtual void BringToFront() {}
    // Redraws the section label from the channel's Section.
    virtual void SetSectionLabel() {}
    // Redraws the form after its channel joined or left a multi-channel.
    virtual void SwitchMulti() {}
    // Shows the two processing-active states.
    virtual void UpdateProcessingActiveSwitches(bool StandardActive, bool BrandedActive) {
        (void)StandardActive;
        (void)BrandedActive;
    }
};

// ---- Insert racks and branded processing ----

// A row of the insert-rack type table; the branded model lists show their models in rows alike.
struct tCargoRackTypeRec {
    int32_t Index = 0;   // the controller value that selects the type
    tShortString<32> Name;
    tShortString<40> Description;
};

class tCargoRackServices {
public:
    virtual ~tCargoRackServices() = default;
    // The display name of an insert-rack type (its entry of the rack type table).
    virtual std::string RackTypeName(uint8_t RackType) = 0;
    // The rack type table in its order; allocators without one give none.
    virtual std::span<const tCargoRackTypeRec> RackTypes() { return {}; }
    // The first engine channel reserved for the channel, -1 when none.
    virtual int32_t ObtainEngineChannels(tChannel& Channel, bool Stereo, uint8_t RackType) = 0;
    virtual void AssignEngineChannel(tChannel& Channel, int32_t EngineChannel) = 0;
    // Frees the channel's engine channels and sets its nAudioChannel (and a stereo
    // partner's) to -1.
    virtual void UnAssignEngineChannels(tChannel& Channel) = 0;
};
// Unregistered: empty name; no engine channel (-1); nothing assigned; unassigning only
// clears the channel's own nAudioChannel.
std::string CargoRackTypeName(uint8_t RackType);
// Unregistered: no rows.
std::span<const tCargoRackTypeRec> CargoRackTypeTable();
int32_t CargoRackObtainEngineChannels(tChannel& Channel, bool Stereo, uint8_t RackType);
void CargoRackAssignEngineChannel(tChannel& Channel, int32_t EngineChannel);
void CargoRackUnAssignEngineChannels(tChannel& Channel);

class tVantleServices {
public:
    virtual ~tVantleServices() = default;
    // A recovery load gives the channel its stored branded-processing channel back.
    virtual void AssignChannel(tChannel& Channel, int32_t VantleChannel, int32_t Width) = 0;
    // The pool's limit and its available count both become n.
    virtual void SetChannelsAvailable(int32_t n) = 0;
};
// Whether the console offers the branded processing (console types 21 and 23 to 27, or what a
// running conversion set for its destination).
bool VantleProcessingEnabled();
// Unregistered: nothing happens (the log says so once).
void VantleAssignChannel(tChannel& Channel, int32_t VantleChannel, int32_t Width);
void VantleSetChannelsAvailable(int32_t n);

// ---- Console-wide lists the channel record refers to ----

enum class tRefList : uint8_t { Presets, Players, Macros, Encoders, ChannelMacros };

// An item of one of those lists, as the channel record sees it.
class tListItem {
public:
    virtual ~tListItem() = default;
};

// A record field referring to an item of a list: the item itself, or, after a load and
// until the owning list resolves it, the value read from the file.
struct tItemRef {
    tListItem* Item = nullptr;        // not owned
    std::optional<int32_t> Stored;    // set while unresolved
    bool IsNull() const { return Item == nullptr && !Stored; }
};

class tListServices {
public:
    virtual ~tListServices() = default;
    // Whether the list exists at all.
    virtual bool Exists(tRefList List) = 0;
    virtual int32_t Count(tRefList List) = 0;
    // Null outside the list.
    virtual tListItem* Item(tRefList List, int32_t Index) = 0;
    // -1 when the item is not in the list.
    virtual int32_t IndexOf(tRefList List, const tListItem* Item) = 0;
};
// Registered as tUpward<tListServices> for every list; unregistered, no list exists. The
// services of one list alone, asked before those, are registered in the list's own slot.
template <tRefList List> using tListServicesOf = tUpward<tListServices, List>;
bool RefListExists(tRefList List);
int32_t RefListCount(tRefList List);
tListItem* RefListItem(tRefList List, int32_t Index);
int32_t RefListIndexOf(tRefList List, const tListItem* Item);

// ---- Presets: a channel's module settings taken and recalled onto another channel ----

class tChannelPreset {
public:
    virtual ~tChannelPreset() = default;
    // Changes the value the preset holds for one controller (nothing when it holds none).
    virtual void SetControllerValue(uint8_t Module, uint8_t Band, uint8_t Parameter, float Value) = 0;
    // Recalls the preset onto Target for the module types in Scope.
    virtual void Recall(tChannel& Target, const std::bitset<256>& Scope) = 0;
};
class tPresetServices {
public:
    virtual ~tPresetServices() = default;
    virtual std::unique_ptr<tChannelPreset> TakePreset(tChannel& Channel) = 0;
};
// Null while no preset service is registered.
std::unique_ptr<tChannelPreset> TakeChannelPreset(tChannel& Channel);

// ---- Console-wide channel state (part of the session state) ----

// Busses of multi-leg aux and group outputs, engine-channel markers and counts.
struct tChannelAllocation {
    tChannelAllocation();
    ~tChannelAllocation();
    tChannelAllocation(const tChannelAllocation&) = delete;
    tChannelAllocation& operator=(const tChannelAllocation&) = delete;

    // First buss index per output channel number: row 0 aux outputs, row 1 group outputs;
    // 255 = none.
    std::array<std::array<uint8_t, 256>, 2> BussIndexTable{};
    std::bitset<256> AllocatedBusses;
    // A "Busses" group a channel load had to make because none was loaded before it (the
    // console's reference, ConsoleMapGlobals().BussesGroup, then points at it).
    std::unique_ptr<tGroup> OwnedBussGroup;
    // Engine-channel search start of aux outputs, -1 = not computed yet.
    int32_t AuxEngineStart = -1;
    // Engine channel of the first matrix output, -1 = none yet.
    int32_t FirstMatrixEngineChannel = -1;
    int32_t StereoInputCount = 0;
    // Set when a socket channel added a socket group entry while no console existed: the
    // console re-files all socket groups after loading.
    bool SocketGroupsChanged = false;
    // Set when a restructure seeded the table from the running console: the next console
    // build keeps it, so that kept busses keep their buss channels.
    bool BussTableSeeded = false;

    // Table all 255 and busses 0..7 reserved.
    void ResetBussTable();
    // The engine-channel markers back to -1.
    void ResetAudioMarkers();
    // Row of the buss index table for an output type (5 or 6); null for other types.
    std::array<uint8_t, 256>* BussRow(uint8_t ChannelType);
};

tChannelAllocation& ChannelAllocation();

// The first index of a run of n free busses within 0..255, added to the allocated set;
// -1 with "Buss Allocation Failure" shown when there is none.
int32_t AllocateBusses(int32_t n);

} // namespace zx
