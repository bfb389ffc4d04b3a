#pragma once
// The macro store: macro records with their commands and trigger conditions, the session's
// macro list (section 248), the trigger index and the list operations that create, copy,
// move and delete macros.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

using TColor = uint32_t;

class tChannel;
class tController;
struct tMacroData;
struct tMacroListChange;

inline constexpr uint16_t MacrosListObjectID = 248;

// ---- Variable-size records whose first word is their own size ----

// The bytes of one command record. In memory it is never shorter than the record's full
// form (MinSize); a file may store it shorter, down to its fixed fields (HeaderSize), and
// keeps that stored size for writing.
class tCommandBlock {
public:
    tCommandBlock(uint16_t MinSize, uint16_t StoredSize);

    // Reads a record at the stream's position: the 2-byte size, then the rest. A stored size
    // below HeaderSize raises a damaged-file error that names What.
    static std::vector<uint8_t> ReadBlock(tPXStream& S, uint16_t HeaderSize, uint16_t MinSize, const char* What);
    // The same from bytes a peer sent: nothing when they are too few for the size word, for
    // HeaderSize or for the size they state.
    static std::optional<std::vector<uint8_t>> ReceivedBlock(std::span<const uint8_t> Bytes, uint16_t HeaderSize,
                                                             uint16_t MinSize);

    // The stored size (the record's Size word).
    uint16_t Size() const { return U16(0); }
    // The bytes held, at least MinSize.
    size_t Capacity() const { return FBlock.size(); }
    const uint8_t* Bytes() const { return FBlock.data(); }
    // Writes the record whole: Size bytes.
    void Store(tPXStream& S) const;
    // Sum of the Size bytes, unsigned.
    uint32_t ByteSum() const;

    // Every command record starts alike: the size, the command group and the controller.
    uint16_t CommandGroup() const { return U16(2); }
    void SetCommandGroup(uint16_t v) { SetU16(2, v); }
    tControlID ControlID() const { return ControlIDAt(4); }
    void SetControlID(const tControlID& v) { SetControlIDAt(4, v); }

protected:
    explicit tCommandBlock(std::vector<uint8_t> Block) : FBlock(std::move(Block)) {}
    uint8_t U8(size_t At) const { return FBlock[At]; }
    uint16_t U16(size_t At) const { return tPXStream::FromLE<uint16_t>(FBlock.data() + At); }
    int32_t I32(size_t At) const { return tPXStream::FromLE<int32_t>(FBlock.data() + At); }
    float F32(size_t At) const { return tPXStream::FromLE<float>(FBlock.data() + At); }
    void SetU8(size_t At, uint8_t v) { FBlock[At] = v; }
    void SetU16(size_t At, uint16_t v) { tPXStream::ToLE(v, FBlock.data() + At); }
    void SetI32(size_t At, int32_t v) { tPXStream::ToLE(v, FBlock.data() + At); }
    void SetF32(size_t At, float v) { tPXStream::ToLE(v, FBlock.data() + At); }
    tControlID ControlIDAt(size_t At) const;
    void SetControlIDAt(size_t At, const tControlID& ID);
    // A length byte and characters up to the end of the record (never past Size or the bytes
    // held).
    std::string TextAt(size_t At) const;
    void SetTextAt(size_t At, const std::string& Text);

    std::vector<uint8_t> FBlock;
};

// A command over a range of channels (encoders and channel macros): after the controller,
// the channel count and the sub-type range.
class tChannelCommandBlock : public tCommandBlock {
public:
    using tCommandBlock::tCommandBlock;
    uint16_t ChannelCount() const { return U16(9); }
    void SetChannelCount(uint16_t v) { SetU16(9, v); }
    uint16_t MinSubType() const { return U16(11); }
    void SetMinSubType(uint16_t v) { SetU16(11, v); }
    uint16_t MaxSubType() const { return U16(13); }
    void SetMaxSubType(uint16_t v) { SetU16(13, v); }
};

// A record list read from the stream, named for its damaged-file messages.
template <class L> std::unique_ptr<L> LoadRecordList(tPXStream& S, const std::string& Description) {
    auto list = std::make_unique<L>(0, Description);
    list->tPXListBase::Load(S);
    return list;
}

// Puts a copy of From (a fresh record when there is none) after AfterIndex, kept within the
// list; returns it.
template <class Rec, class L> Rec* InsertRecordCopy(L& List, int32_t AfterIndex, const Rec* From) {
    auto rec = From ? std::make_unique<Rec>(*From) : std::make_unique<Rec>();
    Rec* p = rec.get();
    List.Insert(std::clamp(AfterIndex, 0, List.Count()), std::move(rec));
    return p;
}

// The version conversions that commands of sessions before 900 and 967 need (controller
// commands only); Value points at the command's 4 value bytes.
void UpgradeCommandValue(uint16_t Version, uint16_t& CommandGroup, tControlID& ID, uint8_t* Value);

// ---- Records ----

// The value kinds of a command.
inline constexpr uint8_t mdtInteger = 0;
inline constexpr uint8_t mdtFloat = 1;
inline constexpr uint8_t mdtChannelID = 2;
inline constexpr uint8_t mdtString = 4;

// One command of a macro: a controller setting on channels (CommandGroup 1..24) or a console
// command of the command list. 20 bytes when made; a text value makes it longer.
class tMacroCommandRec : public tCommandBlock {
public:
    static constexpr uint16_t HeaderSize = 14;
    static constexpr uint16_t MinSize = 20;

    // A zero-filled record of Size bytes (at least 20).
    explicit tMacroCommandRec(uint16_t aSize = MinSize) : tCommandBlock(MinSize, aSize) {}
    static std::unique_ptr<tMacroCommandRec> Read(tPXStream& S);
    // A record received as bytes: null when its size is below the header or beyond the bytes.
    static std::unique_ptr<tMacroCommandRec> FromReceived(std::span<const uint8_t> Bytes);

    int32_t Index() const { return I32(9); }
    void SetIndex(int32_t v) { SetI32(9, v); }
    uint8_t DataType() const { return U8(13); }
    void SetDataType(uint8_t v) { SetU8(13, v); }
    int32_t IntValue() const { return I32(14); }
    void SetIntValue(int32_t v) { SetI32(14, v); }
    float FloatValue() const { return F32(14); }
    void SetFloatValue(float v) { SetF32(14, v); }
    // DataType 2: the channel ID in the low half of the value.
    uint16_t ChannelIDValue() const { return U16(14); }
    // DataType 4: the text held up to the end of the record.
    std::string StringValue() const { return TextAt(14); }
    // Sets the text; the record grows to hold it (at most 31 characters).
    void SetStringValue(const std::string& v);

private:
    explicit tMacroCommandRec(std::vector<uint8_t> Block) : tCommandBlock(std::move(Block)) {}
};

// One condition of a conditional macro (14 bytes).
struct tMacroTriggerRec {
    static constexpr uint16_t StoredSize = 14;
    tControlID ControlID;
    float ConditionalValue = 0;
    uint8_t AssignedType = 0;     // 20 rises above, 40 falls below, 60 on, 80 off
    bool Condition = false;       // run-time latch
    bool Met = false;

    uint16_t ChannelID() const { return ControlID.IDhi(); }
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tMacroTriggerRec FromBytes(const uint8_t* b);
    // A condition received as bytes: none when its size is below 14 or beyond the bytes.
    static std::optional<tMacroTriggerRec> FromReceived(std::span<const uint8_t> Bytes);
    // Reads one condition: its size, then the rest (a longer stored record's tail is skipped).
    static std::unique_ptr<tMacroTriggerRec> Read(tPXStream& S);
};

class tMacroCommandList : public tPXList<tMacroCommandRec> {
public:
    explicit tMacroCommandList(int aCapacity = 4, const std::string& aDescription = "Macro CommandList")
        : tPXList(aCapacity, aDescription) {}
    static std::unique_ptr<tMacroCommandList> Load(tPXStream& S);

    // A record of max(20, CommandRec's size) bytes, a copy of CommandRec (or zeros), inserted
    // at AfterIndex (clamped to the count).
    tMacroCommandRec* CreateItem(int32_t AfterIndex, const tMacroCommandRec* CommandRec);
    std::unique_ptr<tMacroCommandRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tMacroCommandRec& Item) const override;
    int32_t GetHashTotal() const;
    // Executes command Index as a macro recall (change source 0).
    void Recall(int32_t Index) const;
    // Command anIndex as a line of the macro file: four empty columns, the command group, the
    // controller bytes from channel type to parameter, the index, the data type and the value
    // (none for a data type without one). Empty outside the list.
    std::string GetCommandCSV(int32_t anIndex) const;
};

class tTriggerList : public tPXList<tMacroTriggerRec> {
public:
    explicit tTriggerList(int aCapacity = 8, const std::string& aDescription = "Macro TriggerList")
        : tPXList(aCapacity, aDescription) {}
    static std::unique_ptr<tTriggerList> Load(tPXStream& S);

    tMacroTriggerRec* CreateItem(int32_t AfterIndex, const tMacroTriggerRec* TriggerRec);
    std::unique_ptr<tMacroTriggerRec> LoadItem(tPXStream& S) override;
    // Exactly 14 bytes, Size 14.
    void StoreItem(tPXStream& S, const tMacroTriggerRec& Item) const override;
};

// Trigger types of a macro.
inline constexpr uint8_t matNone = 0;
inline constexpr uint8_t matGPIOn = 1, matGPIOff = 2;
inline constexpr uint8_t matSmartKeyOn = 3, matSmartKeyOff = 4;
inline constexpr uint8_t matFKey = 5, matBank = 6;
inline constexpr uint8_t matPrevNext = 7, matAudioMaster = 8;
inline constexpr uint8_t matOSCOn = 9, matOSCOff = 10;
inline constexpr uint8_t matSnapshots = 81;
inline constexpr bool IsSmartKey(uint8_t Type) { return Type == matSmartKeyOn || Type == matSmartKeyOff; }
inline constexpr bool IsOSCButton(uint8_t Type) { return Type == matOSCOn || Type == matOSCOff; }
// The macro keys of one smart-key bank.
inline constexpr int32_t SmartKeysPerBank = 10;
// The conditional kinds (also the kinds of a condition).
bool IsConditionalType(uint8_t AssignedType);

// One macro; the first five fields (40 bytes) are stored.
struct tMacroRec : tListItem {
    static constexpr size_t StoredSize = 40;
    uint16_t ID = 0;
    tShortString<31> Name;
    uint8_t AssignedType = 0;
    uint8_t AssignedIndex = 0;
    TColor Colour = 0;
    std::unique_ptr<tMacroCommandList> CommandList;
    std::unique_ptr<tTriggerList> TriggerList;

    std::array<uint8_t, StoredSize> ToBytes() const;
    void FromBytes(const uint8_t* b);
};
using pMacroRec = tMacroRec*;

// Condition kinds.
inline constexpr uint8_t mtkRises = 20, mtkFalls = 40, mtkSwitchedOn = 60, mtkSwitchedOff = 80;

// Key of the trigger index: the watched controller and the condition kind.
struct tMacroTriggerKey {
    uint32_t ControlID = 0;    // Parameter, Module, Band, Channel
    uint8_t ChannelType = 0;
    uint8_t AssignedType = 0;
    auto operator<=>(const tMacroTriggerKey&) const = default;
    static tMacroTriggerKey Of(const tMacroTriggerRec& Trigger);
};

class tMacrosList : public tPXList<tMacroRec> {
public:
    tMacrosList();
    // Reads section 248 after its object ID.
    static std::unique_ptr<tMacrosList> Load(tPXStream& S);
    ~tMacrosList() override;

    uint16_t ReservedForTransport = 0;   // smart-key banks 0..15
    std::bitset<256> ButtonStates;
    std::bitset<64> GPIStates;
    std::bitset<256> ExtButtonStates;
    int32_t SmartKeyBank = 0;
    int32_t RecallIndex = -1;

    void Store(tPXStream& S) const override;
    std::unique_ptr<tMacroRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tMacroRec& Item) const override;
    void FreeItem(tMacroRec* Item) override;

    pMacroRec CreateItem(int32_t AfterIndex);
    pMacroRec DuplicateItem(int32_t Index);
    void DeleteMacro(int32_t Index);
    void MoveMacro(int32_t FromIndex, int32_t ToIndex);
    // Null outside the list.
    pMacroRec Macro(int32_t Index) const;
    pMacroRec FindAssignedMacro(uint8_t aType, uint8_t anIndex) const;
    // What triggers the macro, as the editors show it ("M3-4 on", "GPI 2 off", "Bank Drums",
    // ...); empty for none; at most 31 characters.
    std::string GetAssignedString(const tMacroRec* aMacro) const;
    // Drops every condition whose channel the console no longer has.
    void ConvertTriggerListToPointers();
    // Kept for their callers; they do nothing.
    void ConvertChannelListToIDs() {}
    void MuteMacroTriggered(pMacroRec) {}
    void FaderMacroTriggered(pMacroRec, int32_t, int32_t) {}
    // Takes the conditions of macro anIndex (every macro for -1) out of the trigger index and
    // clears the channels' fader and mute slots that hold it.
    void ClearChannelMacros(int32_t anIndex);
    int32_t GetHashTotal() const;

    // ---- The macro file (comma-separated, lines ended by CR LF) ----
    // The macro's line: its list position, its name with "," as "_", its trigger type and index.
    std::string GetMacroCSV(const tMacroRec* aMacro) const;
    // Writes the header, then every macro's line followed by its command lines. Raises
    // EInOutError (with the system's error number) when the file cannot be written; an existing
    // file is then untouched.
    void ExportCSV(const std::string& aFilename) const;
    // Appends the macros of a macro file to the list (new IDs, the default colour, no
    // conditions). Raises EInOutError when the file cannot be read; nothing is added then.
    void ImportCSV(const std::string& aFilename);
    // The same over the file's bytes; returns how many macros were added.
    int32_t ImportCSVText(const std::string& Text);

    // ---- Firing ----
    // Fires macro Index (nothing outside the list): its commands unless FromNetwork (a session
    // load ends them), then its trigger's state and lamps.
    void Fire(int32_t Index, bool FromNetwork);
    // A trigger event: fires the macros assigned to type and index, paired by the state sets.
    void FireButton(uint8_t aType, uint8_t anIndex);
    // The master section's keys.
    void MacroButtonPress(int32_t ButtonIndex, bool IsPressed);
    void BankButtonPress(int32_t BankIndex, bool IsPressed);
    void AssignButtonPress(bool IsPressed);
    // A controller changed (a user's change: previous 0; a meter: its level before): fires the
    // conditional macros whose conditions it meets.
    void ProcessMacroTriggers(tController& aController, float aValue, float aPreviousMeterValue);

    // ---- Lamps and LCDs of the smart keys and the bridge's buttons ----
    void TallySmartKeys();
    void TallyMacroButtons();
    void TallyButton(int32_t Index);
    void ToggleTallyButton(int32_t ButtonID, bool IsOn, TColor aColour);
    void TallyOSCMacros();
    void TallyExtButton(int32_t Index);

    // ---- Conditions ----
    struct TTriggerExists {
        bool Found = false;
        pMacroRec Macro = nullptr;   // the last macro in list order with a matching condition
    };
    TTriggerExists ContainsTrigger(const tControlID& ControlID, uint8_t AssignedType, float ConditionalValue) const;
    // Two conditions of the macro, both with a kind, watch the same switch or mute.
    bool ContainsSameAssignedTrigger(const tMacroRec* aMacro) const;
    // A condition on the channel, in no list.
    static std::unique_ptr<tMacroTriggerRec> CreateMacroTrigger(const tChannel& aChannel);
    void SetMacroTrigger(int32_t anIndex, int32_t triggerIndex, bool Assigned, const tMacroTriggerRec& aMacroTriggerRec);
    // Every snapshot that fires macro anIndex fires none.
    void ClearSnapshotMacro(int32_t anIndex);

private:
    // The session's macro state when this list is the session's, else null.
    tMacroData* SessionData() const;
    bool FDestroying = false;
    // Sessions 501..1899 kept fader and mute macros as indexes in the channel records.
    void SetChannelMacros();
};

// ---- The session's macro state ----

struct tMacroData : tSessionPart {
    tMacroData();
    ~tMacroData() override;
    std::unique_ptr<tMacrosList> MacrosList;
    // Null until created.
    std::unique_ptr<std::map<tMacroTriggerKey, pMacroRec>> MacroTriggerIndex;
    // The snapshot prev (0) and next (1) macros.
    std::array<pMacroRec, 2> PrevNextMacros{};
    // The macro list changed (see MacroListChanged).
    tListenerList<const tMacroListChange&> ListChanged{"Macros.MacroListChanged"};
    // The recorder's snapshot-marker option changed (see MurrenMarkersChanged).
    tListenerList<> MurrenMarkersChanged{"Macros.MurrenMarkersChanged"};
};

tMacroData& MacroData();

// Program-wide macro settings: they belong to the console, not to a session, and a session
// load leaves them as they are.
struct tMacroGlobals {
    // The GPI macro mode "ON only"; off at start.
    bool IgnoreGPIoff = false;
};
tMacroGlobals& MacroGlobals();
// The session's macro list.
tMacrosList& MacrosList();
// Puts a list in place of the session's (the old one is freed).
void ReplaceMacrosList(std::unique_ptr<tMacrosList> List);

void CreateMacroTriggerIndex();
void AddToMacroTriggerList(pMacroRec aMacro, const tMacroTriggerRec& aMacroTrigger);
void RemoveFromMacroTriggerList(pMacroRec aMacro);
void RemoveTriggerFromList(const tMacroTriggerRec& aMacroTrigger);

// Section 248: the object ID check, the list and the trigger conversions.
void LoadMacrosSection(tPXStream& S);
void StoreMacrosSection(tPXStream& S);

// Executes one macro command. Source 1..15 is marked on the controllers it changes (0 a macro
// recall, 3 an external-control message, 8 the remote-control interface). Nothing happens while
// the engine link waits for a reply.
void ExecuteMacroCommand(const tMacroCommandRec& Command, int32_t Source);
// The changed controller to the command bridge when it holds an enabled command for it (from
// the change processing: FromExternal for a change marked as an external-control message).
void SendControllerToBridge(tController& Controller, bool FromExternal);
// A bridge-only command (Index below 0) on the channel: its controller, or with Parameter and
// Module 0 every controller of channel (Channel, ChannelType), offered to the bridge.
void OfferChannelToBridge(tChannel& Channel, const tMacroCommandRec& Command);
// The names of the channel's output sockets joined by "; ", at most 255 characters.
std::string ChannelOutputSocketNames(const tChannel& Channel);
// The bridge hears the processed changes marked for it (called from the program's wiring).
void ListenForBridgeChanges();
// The factor of a band's level for modules 7 and 27 (band 0 0.8, band 1 1.25, others 1).
float MacroBandFactor(uint8_t Band);

// A session (411, 419) or preset (431, 432) file named by a command, as a console path in the
// internal drive's projects folder, handed to the main window (419 only when the console lock
// allows it); a path that leaves the projects folder is refused.
void RequestMacroFileLoad(uint16_t ID, uint16_t SubID, const std::string& Name);
// Snapshot commands (1800) that run whatever the console lock says.
bool SnapshotCommandUnlocked(uint16_t SubID);

// The snapshots fire macros by list position: sets the macro a snapshot fires.
void SetSnapshotMacroIndex(int32_t SnapshotIndex, int32_t MacroIndex, bool ToNetwork);

} // namespace zx

namespace zx {

// The owners of sections 248, 253 and 254 (called from the program's wiring).
void RegisterMacroSectionOwners();
// The list services of the channel records' macro, encoder and channel macro references and
// the macro calls of the lower libraries (called from the program's wiring).
void RegisterMacroServices();

} // namespace zx
