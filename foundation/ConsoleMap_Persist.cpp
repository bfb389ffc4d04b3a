/*
 * Writes the console section of a session to a stream and rebuilds a console from it. The section
 * holds the input socket groups, the output socket groups and then the console's groups, and
 * reading must keep that order. The loading constructor hands over to LoadSection, which resets
 * shared tables, reads the groups through LoadItem, repairs their order and then upgrades older
 * data according to the file version. Socket groups, racks and the console record live outside the
 * console object, so a load changes them too.
 */
#include "foundation/ConsoleMap.h"

#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/Exceptions.h"

namespace zx {

// ConsoleMap_Console.cpp
void SetupModuleResponseTables();
void ForgetFailedConsole(const tConsole* C);

namespace {

bool IsNodalType(uint8_t Type) { return Type >= 20 && Type <= 23; }

// Renumbers the plug-in rack's channels and socket groups for the doubled channel count.
void ConvertWavesPort(tConsole& C, uint8_t Port, tSocketGroupList& Groups, int32_t nChannels) {
    tGroup* g = C.FindGroup(Port);
    if (!g) return;
    for (int32_t k = 0; k < g->Count(); ++k) {
        tShortString<31>& title = g->Items(k)->DataRec.Title;
        // Two neighbouring items used to share one number: item 5 was titled "Waves 3" (5 / 2 + 1)
        // and becomes "Waves 6". A title that is neither empty nor the old default stays.
        if (title.empty() || title.str() == "Waves " + std::to_string(k / 2 + 1)) title = "Waves " + std::to_string(k + 1);
    }
    int32_t i = FindSocketGroupOfPort(Groups, Port);
    for (int32_t j = 0; i < Groups.Count() && ((Groups.Objects(i) >> 8) & 0xFF) == Port; ++i, ++j) {
        const std::string old = Groups.Strings(i);
        // For the second entry of the port (j = 1) the old default is "Waves 9-16" and the new one
        // "Waves 17-32".
        const std::string oldDefault = "Waves " + std::to_string(8 * j + 1) + "-" + std::to_string(8 * j + 8);
        if (old.empty() || old == oldDefault)
            Groups.SetString(i, "Waves " + std::to_string(16 * j + 1) + "-" + std::to_string(16 * j + 16));
    }
    // The count is read before the channel is added, so a group of 64 continues with low ID byte
    // 64. A group that is large enough already is left alone.
    while (g->Count() < nChannels)
        g->Add(std::make_unique<tChannel>(g, 1, 0, static_cast<uint16_t>(Port * 256 + g->Count())));
}

// The cast keeps eight bits: 15 becomes 240, but 16 would wrap to 0.
uint8_t Times16(uint8_t v) { return static_cast<uint8_t>(v << 4); }

} // namespace

// ---- the "Console" section ----

void tConsole::Store(tPXStream& S) const {
    InputSocketGroups().SaveToStream(S);
    OutputSocketGroups().SaveToStream(S);
    tPXListBase::Store(S);
}

void tConsole::StoreItem(tPXStream& S, const tGroup& Item) const {
    S.WriteObjectID(IsNodalType(Item.ID) ? NodalProcessorsObjectID : GroupObjectID);
    Item.Store(S);
}

std::unique_ptr<tGroup> tConsole::LoadItem(tPXStream& S) {
    const uint16_t id = S.ReadObjectID();
    std::unique_ptr<tGroup> g;
    if (id == GroupObjectID)
        g = std::make_unique<tGroup>(S);
    else if (id == NodalProcessorsObjectID)
        g = std::make_unique<tNodalProcessors>(S);
    else
        throw EInOutError("Invalid " + Description.str() + " object: " + std::to_string(id) + " read instead of " +
                              std::to_string(GroupObjectID) + " or " + std::to_string(NodalProcessorsObjectID),
                          1202);
    g->Parent = this;
    if (g->ID == ctTalkbackInput) CallBuildTBTrimModule();
    return g;
}

// When a constructor throws, the object's own destructor does not run, so the groups read so far
// and the shared references to this console are dropped here before the exception goes on.
tConsole::tConsole(tPXStream& S) : tConsoleListOf<tGroup>(nullptr, 0, "") {
    try {
        LoadSection(S);
    } catch (...) {
        // A console that failed to load is gone: nothing may refer to it.
        Clear();
        ForgetFailedConsole(this);
        throw;
    }
}

void tConsole::LoadSection(tPXStream& S) {
    const uint16_t V = S.Context.FileVersion;
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    // The recovery store is the program's, not the session's: a load that may yet fail leaves
    // its numbering alone (the session start clears it).
    cg.Console = this;

    // From version 42 on the socket groups come first in the stream. Older streams start with the
    // group list, so the socket groups are built instead of read.
    if (V >= 42) {
        InputSocketGroups().Clear();
        OutputSocketGroups().Clear();
        InputSocketGroups().LoadFromStream(S);
        OutputSocketGroups().LoadFromStream(S);
    } else {
        BuildSocketGroups(false);
    }

    IOCalls().ClearCopyAudioPresets();
    for (int32_t e = 1; e <= 2 * RackCardSlots; ++e) Rack(0).Card(e).Flags &= static_cast<uint8_t>(~1u);
    for (int32_t r = 1; r < RackCount; ++r) {
        if (!IsStageRack(r) || Rack(r).StreamCode != AVBStreamCode) continue;
        const tRackRec& rack = Rack(r);
        // On the audio master a shared rack in mode 1 goes to 2, elsewhere one in mode 2 goes to
        // 1, and mode 0 stays as it is.
        if (rack.Card(1).Flags & 1) {
            // A rack shared by two consoles: the audio master takes the racks marked for it.
            if (rack.ConnectMode == 1 && IOServices().AudioMaster)
                SetRackConnectState(r, 2);
            else if (rack.ConnectMode == 2 && !IOServices().AudioMaster)
                SetRackConnectState(r, 1);
        } else {
            SetRackConnectState(r, 2);
        }
    }

    ChannelAllocation().ResetAudioMarkers();
    ChannelAllocation().ResetBussTable();
    ConsoleMapGlobals().BussesGroup = nullptr;
    SetSoloEngineBuss();
    SetupModuleResponseTables();
    Session().SurfaceLayerBlock.fill(0);

    NominalAutoMode = 1;
    ChildModes.fill(0);
    Parent = nullptr;
    Load(S);
    Description = "ConsoleList";

    RepairGroupOrder();

    if (V < 709) {
        if (tGroup* g = FindGroup(0)) FreeItem(g);
        if (tGroup* g = FindGroup(ctSoftChannels)) FreeItem(g);
    }
    const uint8_t type = Session().ConsoleType;
    // Console types 21 and 23 to 27 keep the nodal processors group; type 22 is outside the set
    // and loses it.
    if (!(type == 21 || (type >= 23 && type <= 27)) && cg.NodalProcessors) FreeItem(cg.NodalProcessors);

    if (V < 750) Convert_WavesSockets();

    // This step may run only once per value: a brightness of 12 becomes 192, and a second pass
    // would turn 192 into 0.
    if (V < 918) {
        tConsoleRec& rec = cg.ConsoleRec;
        rec.BridgeLightBrightness = Times16(rec.BridgeLightBrightness);
        rec.BridgeScreenBrightness = Times16(rec.BridgeScreenBrightness);
        rec.TouchScreenBrightness = Times16(rec.TouchScreenBrightness);
        cg.ConsoleOptions.BankSwitchScreenBrightness = Times16(cg.ConsoleOptions.BankSwitchScreenBrightness);
    }
}

void tConsole::RepairGroupOrder() {
    // A missing "FX" group goes in before "Solo"; "Graphic EQ" must stand directly before
    // "FX". A session that lacks the groups these steps need is refused by name.
    if (!FindGroup(ctFX)) {
        const tGroup* solo = FindGroup(ctSolo);
        if (!solo) throw EInOutError("Damaged session: the console has neither an \"FX\" nor a \"Solo\" group", 1202);
        Insert(IndexOf(solo), std::make_unique<tGroup>(this, "", std::vector<uint16_t>{}, 0, ctFX));
    }
    const int32_t fx = IndexOf(FindGroup(ctFX));
    const tGroup* geq = FindGroup(ctGraphicEQs);
    if (!geq) {
        if (fx == 0) return;   // nothing to move
        throw EInOutError("Damaged session: the console has no \"Graphic EQ\" group", 1202);
    }
    const int32_t g = IndexOf(geq);
    // Taking out an entry ahead of "FX" shifts "FX" down by one. With g = 2 and fx = 5 the target
    // is therefore 4; with g = 7 and fx = 5 it is 5, which pushes "FX" to 6.
    if (g != fx - 1) Move(g, g < fx ? fx - 1 : fx);
}

void tConsole::Convert_WavesSockets() {
    const int32_t r = FirstRackOfSearchKind();
    if (r < 0) return;
    tRackRec& rack = Rack(r);
    for (int32_t e = 1; e <= 2 * RackCardSlots; ++e) rack.Card(e).CardType = 28;
    const int32_t n = RackSocketGroupSize(r);
    ConvertWavesPort(*this, InputPortOfRack(r), InputSocketGroups(), n);
    ConvertWavesPort(*this, OutputPortOfRack(r), OutputSocketGroups(), n);
}

} // namespace zx
