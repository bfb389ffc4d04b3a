// Copied audio and the copy-audio presets: the copy operation, the presets with their stored
// form (section 229), the socket-group upkeep and the commands of section 2012.
#include "io/CopyAudio.h"

#include <algorithm>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// Output socket groups are those above the internal outputs' type.
bool IsOutputSocketGroup(uint8_t GroupID) { return GroupID > ctInternalSocketOutputs; }

// A route word carries the channel ID in its upper 16 bits, so 0x0A030000 yields 0x0A03 and a
// cleared route yields 0. The unsigned cast keeps the shift free of sign extension.
uint16_t RouteChannel(const tController* C) {
    return static_cast<uint16_t>(static_cast<uint32_t>(ControllerRoute(C)) >> 16);
}

// Bits is a whole route word with the channel ID already in the upper half; 0 clears the route. A
// null control is skipped.
void SetRoute(tController* C, uint32_t Bits) {
    if (C) C->DirectInput(TransportState().Timecode.load(), BitsSingle(static_cast<int32_t>(Bits)));
}

// ID 0 stands for "no socket" in routes and records, so it gives null without a search, as does a
// missing console.
tChannel* FindChannel(uint16_t ID) {
    tConsole* c = Console();
    return c && ID != 0 ? c->FindChannelID(ID) : nullptr;
}

// The socket module is expected as the channel's first item. An empty channel, or one that starts
// with another module type, gives null, so an output's ID passed here counts as no input.
tInputSocketModule* InputSocketOf(const tChannel* Channel) {
    return Channel && Channel->Count() > 0 ? dynamic_cast<tInputSocketModule*>(Channel->Items(0)) : nullptr;
}

tOutputSocketModule* OutputSocketOf(const tChannel* Channel) {
    return Channel && Channel->Count() > 0 ? dynamic_cast<tOutputSocketModule*>(Channel->Items(0)) : nullptr;
}

int32_t OutputSocketCount(const tConsole& C) {
    int32_t n = 0;
    for (const tGroup* g : C)
        if (IsOutputSocketGroup(g->ID)) n += g->Count();
    return n;
}

// Broadcasts a command only when it was given here. One carried out with Local false stops at this
// point, which keeps it from being sent round again.
void CopyAudioPassOn(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (Local) LinkCalls().NetBroadcastCommand(CopyAudioPresetCommandSection, SubID, Index, Value);
}

} // namespace

// ==== Records ====

void tCopyAudioPresetRec::ToBytes(uint8_t* out) const {
    // Needs 8 bytes at out: output ID in 0-1, input ID in 2-3, both low byte first, the flag in 4
    // and zeros in 5-7. Output 0x5003 is stored as 03 50.
    tPXStream::ToLE<uint16_t>(OutputSocketID, out);
    tPXStream::ToLE<uint16_t>(InputSocketID, out + 2);
    out[4] = ListenSource ? 1 : 0;
    out[5] = out[6] = out[7] = 0;
}

tCopyAudioPresetRec tCopyAudioPresetRec::FromBytes(const uint8_t* in) {
    tCopyAudioPresetRec r;
    r.OutputSocketID = tPXStream::FromLE<uint16_t>(in);
    r.InputSocketID = tPXStream::FromLE<uint16_t>(in + 2);
    // Any nonzero byte counts as set; bytes 5 to 7 are not read.
    r.ListenSource = in[4] != 0;
    return r;
}

// ==== The copy ====

void CopyChannelAudio(uint16_t Mode, uint16_t OutputSocketID, uint16_t InputSocketID, bool Local) {
    // A copy can be held in two places: the input's own CopyToRouteControl, which has room for one
    // output, or the output's CopiedToByControl, which lets further outputs share that input. The
    // branches below choose between them. An unknown output ends the call before anything changes
    // or is broadcast.
    tChannel* out = FindChannel(OutputSocketID);
    if (!out) return;
    tOutputSocketModule* M = OutputSocketOf(out);
    if (!M) return;
    // An output that has a source route of its own, or is not usable, takes no copy. D and E are
    // then 0, so the same branches write cleared routes instead of new ones.
    const bool possible = ControllerRoute(M->SourceRouteControl) == 0 && SocketUsable(OutputSocketID);
    const uint32_t D = possible ? static_cast<uint32_t>(OutputSocketID) << 16 : 0;
    const uint32_t E = possible ? static_cast<uint32_t>(InputSocketID) << 16 : 0;

    // Another input that copies into this output with its own copy route lets it go.
    if (possible && M->CopiedToBy != 0 && M->CopiedToBy != InputSocketID)
        if (tInputSocketModule* other = InputSocketOf(FindChannel(M->CopiedToBy)))
            if (RouteChannel(other->CopyToRouteControl) == OutputSocketID) SetRoute(other->CopyToRouteControl, 0);

    // Input 0, or an ID that is no input socket, means "clear". The step above has by then
    // released an input whose own route led here, so both ways of holding the copy are covered.
    tInputSocketModule* in = InputSocketOf(FindChannel(InputSocketID));
    if (!in) {
        SetRoute(M->CopiedToByControl, 0);
    } else if (Mode == caCopyAsListenSource && D != 0) {
        // The old destination must be read before the route is overwritten; afterwards it could no
        // longer be found and would lose the input.
        const uint32_t F = static_cast<uint32_t>(ControllerRoute(in->CopyToRouteControl));
        SetRoute(in->CopyToRouteControl, D);
        // The previous destination keeps carrying the input.
        if (F != 0)
            if (tOutputSocketModule* before = OutputSocketOf(FindChannel(static_cast<uint16_t>(F >> 16))))
                SetRoute(before->CopiedToByControl, E);
    } else if (ControllerRoute(in->CopyToRouteControl) != 0) {
        // The input's own route is taken, so this copy is held on the output's side and the
        // earlier destination stays as it is.
        SetRoute(M->CopiedToByControl, E);
    } else {
        // The first copy of an input uses the input's own route.
        SetRoute(in->CopyToRouteControl, D);
    }
    // Sent with the IDs as asked, not with D and E, so a receiver decides for itself whether the
    // copy is possible.
    if (Local) LinkCalls().NetBroadcastCommand(CopyAudioCommandSection, Mode, OutputSocketID, InputSocketID);
}

void ReceiveCopyChannelAudio(uint16_t Mode, int32_t OutputSocketID, int32_t InputSocketID) {
    if (Mode != caCopy && Mode != caCopyAsListenSource) return;
    // The range is checked before the casts, as 0x10001 would otherwise shrink to socket 1. The
    // output must be a real ID, while input 0 is allowed because it clears the copy.
    if (OutputSocketID < 1 || OutputSocketID > 0xFFFF || InputSocketID < 0 || InputSocketID > 0xFFFF) return;
    CopyChannelAudio(Mode, static_cast<uint16_t>(OutputSocketID), static_cast<uint16_t>(InputSocketID), false);
}

// ==== Preset ====

std::unique_ptr<tCopyAudioPreset> tCopyAudioPreset::Create() {
    // The new preset is a snapshot of the present copies; without a console it stays empty.
    auto p = std::make_unique<tCopyAudioPreset>();
    p->Update();
    return p;
}

// Records one output: the input comes from the output's CopiedToByControl, and ListenSource is set
// when that input's own copy route points back to this output. An output without a copy is
// recorded too, with input 0, so that a recall clears it.
void tCopyAudioPreset::AddSocket(const tChannel& aSocket) {
    tCopyAudioPresetRec r;
    r.OutputSocketID = aSocket.DataRec.ID;
    r.InputSocketID = RouteChannel(OutputSocketOf(&aSocket) ? OutputSocketOf(&aSocket)->CopiedToByControl : nullptr);
    if (const tInputSocketModule* in = InputSocketOf(FindChannel(r.InputSocketID)))
        r.ListenSource = RouteChannel(in->CopyToRouteControl) == r.OutputSocketID;
    SocketData.push_back(r);
}

void tCopyAudioPreset::Update() {
    // Cleared before the console is looked up, so with no console the preset ends up empty. Name
    // and TimeStored are left alone.
    SocketData.clear();
    const tConsole* c = Console();
    if (!c) return;
    SocketData.reserve(static_cast<size_t>(OutputSocketCount(*c)));
    for (const tGroup* g : *c)
        if (IsOutputSocketGroup(g->ID))
            for (const tChannel* ch : *g) AddSocket(*ch);
}

void tCopyAudioPreset::Recall() const {
    // A copy may free another: the records are taken first.
    const std::vector<tCopyAudioPresetRec> records = SocketData;
    // Outputs without a record keep their present copy, and records whose output no longer exists
    // are passed over by CopyChannelAudio.
    for (const tCopyAudioPresetRec& r : records) {
        // Local is false because the recall command is broadcast as a whole; sending each copy as
        // well would repeat the work at the receiver.
        CopyChannelAudio(caCopy, r.OutputSocketID, r.InputSocketID, false);
        // The plain copy may have landed on the output's side because the input's own route was
        // taken. Say one input feeds 0x5001 and then 0x5002, with the flag on the second: the
        // first copy takes the input's route, the second goes to 0x5002's control, and this call
        // moves the input's route to 0x5002 and hands 0x5001 an output-side copy.
        if (r.ListenSource) CopyChannelAudio(caCopyAsListenSource, r.OutputSocketID, r.InputSocketID, false);
    }
}

// Appends records without looking for existing ones, so a group should be added only when the
// preset does not hold it yet.
void tCopyAudioPreset::AddSockets(uint8_t aGroupID) {
    const tConsole* c = Console();
    const tGroup* g = c ? c->FindGroup(aGroupID) : nullptr;
    if (!g) return;
    SocketData.reserve(SocketData.size() + static_cast<size_t>(g->Count()));
    for (const tChannel* ch : *g) AddSocket(*ch);
}

// The upper byte of a socket ID is its group, so 0x0A03 belongs to group 10. The records stay,
// with input 0, and a later recall clears those outputs.
void tCopyAudioPreset::RemoveInputSockets(uint8_t aGroupID) {
    for (tCopyAudioPresetRec& r : SocketData)
        if ((r.InputSocketID >> 8) == aGroupID) {
            r.InputSocketID = 0;
            r.ListenSource = false;
        }
}

// Without its output a record has nothing to act on, so it is dropped whole, unlike a record that
// merely loses its input.
void tCopyAudioPreset::RemoveOutputSockets(uint8_t aGroupID) {
    std::erase_if(SocketData, [aGroupID](const tCopyAudioPresetRec& r) { return (r.OutputSocketID >> 8) == aGroupID; });
}

// The order is name, then a block with the time at 0 and the record count at 8, then the records
// back to back. Load reads the same order, so both must change together.
void tCopyAudioPreset::Store(tPXStream& S) const {
    S.StrWrite(Name.str());
    uint8_t b[RecordSize];
    tPXStream::ToLE<double>(TimeStored, b);
    tPXStream::ToLE<int32_t>(nSockets(), b + 8);
    S.WriteLen(b, RecordSize);
    std::vector<uint8_t> data(SocketData.size() * tCopyAudioPresetRec::StoredSize);
    for (size_t i = 0; i < SocketData.size(); ++i) SocketData[i].ToBytes(data.data() + i * tCopyAudioPresetRec::StoredSize);
    S.WriteBytes(data.data(), data.size());
}

std::unique_ptr<tCopyAudioPreset> tCopyAudioPreset::Load(tPXStream& S) {
    auto p = std::make_unique<tCopyAudioPreset>();
    p->Name = S.StrRead();
    uint8_t b[RecordSize] = {};
    S.ReadLen(b, RecordSize);
    p->TimeStored = tPXStream::FromLE<double>(b);
    // Taken after the fixed block, so a failure reports the place where the records should start.
    const int64_t at = S.Position();
    // The count comes from the stream and may be negative or far too large. It is widened to 64
    // bits before the multiplication below, so the product cannot wrap and slip past the check.
    const int32_t n = tPXStream::FromLE<int32_t>(b + 8);
    // The stored count sizes nothing until the data is known to hold it.
    if (n < 0 || static_cast<uint64_t>(n) * tCopyAudioPresetRec::StoredSize > S.Remaining())
        RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    std::vector<uint8_t> data(static_cast<size_t>(n) * tCopyAudioPresetRec::StoredSize);
    S.ReadBytes(data.data(), data.size());
    p->SocketData.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        p->SocketData.push_back(tCopyAudioPresetRec::FromBytes(data.data() + static_cast<size_t>(i) * tCopyAudioPresetRec::StoredSize));
    return p;
}

// ==== List ====

tCopyAudioPresetsList::tCopyAudioPresetsList() : tPXList<tCopyAudioPreset>(32, "CopyAudioPresetsList") {}

std::unique_ptr<tCopyAudioPresetsList> tCopyAudioPresetsList::Load(tPXStream& S) {
    auto list = std::make_unique<tCopyAudioPresetsList>();
    // The qualified name is needed: a plain Load would find this static function again instead of
    // the base's list reading.
    list->tPXListBase::Load(S);
    uint8_t b[4] = {};
    S.ReadLen(b, 4);
    list->LastRecalledIndex = tPXStream::FromLE<int32_t>(b);
    return list;
}

// The index follows the items, as Load expects.
void tCopyAudioPresetsList::Store(tPXStream& S) const {
    tPXListBase::Store(S);
    uint8_t b[4];
    tPXStream::ToLE<int32_t>(LastRecalledIndex, b);
    S.WriteLen(b, 4);
}

// The object ID is checked ahead of the preset's own data; StoreItem writes it at the same place.
std::unique_ptr<tCopyAudioPreset> tCopyAudioPresetsList::LoadItem(tPXStream& S) {
    S.CheckObjectID(CopyAudioPresetObjectID, Description.str());
    return tCopyAudioPreset::Load(S);
}

void tCopyAudioPresetsList::StoreItem(tPXStream& S, const tCopyAudioPreset& Item) const {
    S.WriteObjectID(CopyAudioPresetObjectID);
    Item.Store(S);
}

// With no presets left an old index would point at nothing, so it returns to -1, the value for
// "none recalled".
void tCopyAudioPresetsList::Clear() {
    tPXList<tCopyAudioPreset>::Clear();
    LastRecalledIndex = -1;
}

tCopyAudioPreset* tCopyAudioPresetsList::CreatePreset() {
    tCopyAudioPreset* p = Items(Add(tCopyAudioPreset::Create()));
    // A new preset matches the routes it was just taken from, so it counts as the last recalled
    // one.
    LastRecalledIndex = Count() - 1;
    return p;
}

// Gives null for an index outside the list. The commands rely on this, since their index may be as
// high as 999 whatever the list holds.
tCopyAudioPreset* tCopyAudioPresetsList::Preset(int32_t anIndex) const {
    return anIndex >= 0 && anIndex < Count() ? Items(anIndex) : nullptr;
}

void tCopyAudioPresetsList::AddSockets(uint8_t aGroupID) {
    // Records are kept per output socket, so groups below this type add nothing.
    if (aGroupID < ctLocalSocketOutputs) return;
    for (tCopyAudioPreset* p : *this) p->AddSockets(aGroupID);
}

void tCopyAudioPresetsList::RemoveSockets(uint8_t aGroupID) {
    for (tCopyAudioPreset* p : *this) {
        // Groups from 77 up lose their records; those up to 76 are only blanked as inputs in the
        // records that name them.
        if (aGroupID > 76) p->RemoveOutputSockets(aGroupID);
        else p->RemoveInputSockets(aGroupID);
    }
}

// ==== The running list ====

tCopyAudioPresetsList& CopyAudioPresetsList() { return Session().Part<tCopyAudioPresetsList>(); }

tCopyAudioPresetsList* FindCopyAudioPresetsList() { return Session().FindPart<tCopyAudioPresetsList>(); }

std::unique_ptr<tCopyAudioPresetsList> ReplaceCopyAudioPresetsList(std::unique_ptr<tCopyAudioPresetsList> Fresh) {
    // Null puts an empty list in place, so the session is not left without one.
    if (!Fresh) Fresh = std::make_unique<tCopyAudioPresetsList>();
    return Session().Parts.Replace<tCopyAudioPresetsList>(std::move(Fresh));
}

std::unique_ptr<tCopyAudioPresetsList> CopyOf(const tCopyAudioPresetsList& List) {
    // The copy is made by storing and loading, so it carries exactly what Store writes. The
    // position must go back to 0 or Load would start behind the data.
    tPXStream S;
    List.Store(S);
    S.SetPosition(0);
    return tCopyAudioPresetsList::Load(S);
}

// ==== Commands ====

void RecallCopyAudioPresetCommand(int32_t Index, bool Local) {
    tCopyAudioPresetsList& L = CopyAudioPresetsList();
    const tCopyAudioPreset* p = L.Preset(Index);
    // An unknown index leaves the session unmarked and is not passed on.
    if (!p) return;
    p->Recall();
    L.LastRecalledIndex = Index;
    SetSessionModified(true);
    CopyAudioPassOn(200, Index, 0, Local);
}

void NewCopyAudioPresetCommand(bool Local) {
    CopyAudioPresetsList().CreatePreset();
    SetSessionModified(true);
    // No socket data is sent: the command handler at the other end takes the snapshot from its own
    // console.
    CopyAudioPassOn(201, 0, 0, Local);
}

void UpdateCopyAudioPresetCommand(int32_t Index, bool Local) {
    tCopyAudioPresetsList& L = CopyAudioPresetsList();
    if (tCopyAudioPreset* p = L.Preset(Index)) {
        p->Update();
        // After the update the preset equals the present routes, just as if it had been recalled.
        L.LastRecalledIndex = Index;
    }
    SetSessionModified(true);
    CopyAudioPassOn(204, Index, 0, Local);
}

void RenameCopyAudioPresetCommand(int32_t Index, const std::string& Text, bool Local) {
    tCopyAudioPreset* p = CopyAudioPresetsList().Preset(Index);
    if (!p) return;
    p->Name = Text;
    SetSessionModified(true);
    // The name needs the text form of the broadcast, which CopyAudioPassOn does not offer.
    if (Local) LinkCalls().NetBroadcastCommandText(CopyAudioPresetCommandSection, 206, Index, Text);
}

void ClearAllCopiedAudioCommand() {
    const tConsole* c = Console();
    if (!c) return;
    // The IDs are gathered first, so no route changes while the groups are being walked.
    std::vector<uint16_t> outputs;
    for (const tGroup* g : *c)
        if (IsOutputSocketGroup(g->ID))
            for (const tChannel* ch : *g) outputs.push_back(ch->DataRec.ID);
    // Input 0 clears each output, whichever side holds its copy.
    for (uint16_t id : outputs) CopyChannelAudio(caCopy, id, 0, false);
}

void DeleteCopyAudioPresetCommand(int32_t Index, bool Local) {
    tCopyAudioPresetsList& L = CopyAudioPresetsList();
    tCopyAudioPreset* p = L.Preset(Index);
    if (!p) return;
    // p is gone after this call; only Index may be used below.
    L.FreeItem(p);
    // Later presets move down by one, so the index has to follow: with 5 last recalled, deleting 2
    // makes it 4, deleting 5 makes it -1 and deleting 7 leaves it at 5.
    if (L.LastRecalledIndex == Index) L.LastRecalledIndex = -1;
    else if (L.LastRecalledIndex > Index) --L.LastRecalledIndex;
    SetSessionModified(true);
    CopyAudioPassOn(209, Index, 0, Local);
}

void RegisterCopyAudioPresetCommands() {
    // The list has to exist before the reference to it is taken.
    EnsureCommandList();
    tCommandList& L = CommandList();
    constexpr uint16_t S = CopyAudioPresetCommandSection;
    // The closing 0 and 999 bound the index, not the number of presets; an index past the end is
    // caught by Preset.
    L.CreateItem(S, 200, "Recall Copy Audio Preset", 208,
                 [](tCommandList*, uint16_t, int32_t Index, int32_t, bool Local) { RecallCopyAudioPresetCommand(Index, Local); },
                 0, 999);
    L.CreateItem(S, 201, "New Copy Audio Preset", 208,
                 [](tCommandList*, uint16_t, int32_t, int32_t, bool Local) { NewCopyAudioPresetCommand(Local); }, 0, 0);
    L.CreateItem(S, 204, "Update Copy Audio Preset", 208,
                 [](tCommandList*, uint16_t, int32_t Index, int32_t, bool Local) { UpdateCopyAudioPresetCommand(Index, Local); },
                 0, 999);
    // The new name comes as the command's text.
    pCommandRec rename = L.CreateHiddenTextItem(S, 206, "Rename Copy Audio Preset", 208,
                                                [](tCommandList*, uint16_t, int32_t Index, const std::string& Text,
                                                   bool Local) { RenameCopyAudioPresetCommand(Index, Text, Local); });
    // The text item is created without a range, so the same index limits as for the other preset
    // commands are set here.
    rename->MinValue = 0;
    rename->MaxValue = 999;
    L.CreateItem(S, 208, "Clear All Copied Audio", 0,
                 [](tCommandList*, uint16_t, int32_t, int32_t, bool) { ClearAllCopiedAudioCommand(); }, 0, 0);
    L.CreateItem(S, 209, "Delete Copy Audio Preset", 0,
                 [](tCommandList*, uint16_t, int32_t Index, int32_t, bool Local) { DeleteCopyAudioPresetCommand(Index, Local); },
                 0, 999);
}

} // namespace zx
