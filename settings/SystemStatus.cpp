/*
 * Keeps one shared table of health levels for this console and answers queries about it and its
 * network peers. Reports enter through SetLocalSystemStatus, either from outside or from
 * UpdateLocalSystemStatus, which polls the links. RawSystemStatus reads them back, or reads a
 * peer's bytes, and SystemStatusValue combines raw items into the broader ones. Levels are ordered
 * by severity, so merging is mostly a matter of taking the maximum. The same state holds the
 * panel's row list, which is built on the first fill and kept until a reset.
 */
#include "settings/SystemStatus.h"

#include <algorithm>

#include "foundation/ControllerChanges.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/NetMessages.h"
#include "platform/UnitState.h"
#include "settings/Options.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

struct tItemRow {
    const char* Name;
    int32_t Page;
};

constexpr int32_t None = NoStatusPage;
// Indexed by item number less one, so the rows must stay in enum order: siEngineStart is 24 and
// reads index 23, "engine start". A missing row would leave a null Name, from which no string can
// be built.
constexpr std::array<tItemRow, SystemStatusItems> ItemTable{{
    {"disk space", None},     {"system memory", None}, {"power supply", 0},   {"engine supply", 1},
    {"engine run", 1},        {"engine temp", 1},      {"local i/o supply", 0}, {"local i/o run", 0},
    {"madi devices", 2},      {"opto devices", 2},     {"opto loop 1", 3},    {"opto loop 2", 3},
    {"surfaces run", 1},      {"surfaces temp", 1},    {"timecode", None},    {"ethernet", None},
    {"Waves i/o", 2},         {"Waves audio", 2},      {"software", None},    {"kpx cards", 2},
    {"Waves network", 2},     {"cpu supply", 0},       {"cpu temp", 0},       {"engine start", 1},
    {"KLANG", 0},             {"switcher run", 0},     {"switcher temp", 0},  {"fourier", 0},
    {"power supplies", None}, {"computer", 1},         {"audio engine", 0},   {"local i/o", 0},
    {"surfaces", 0},          {"cpu", 0},              {"switcher", 0},
}};

// The models whose panel has no "cpu" row.
constexpr uint8_t ZX7SvType = 21;
constexpr uint8_t Solvane5Type = 24;

// Items count from 1, so passing this check keeps Item - 1 a valid index. Last picks the range: 28
// for stored levels, 35 for names and pages.
bool ValidItem(int32_t Item, int32_t Last) { return Item >= 1 && Item <= Last; }

// The engine is not usable while its host link is there but closed or has not said which
// engine environment it runs.
bool EngineHostDown() {
    // Without a host object this returns false, and the audio engine's level then comes from the
    // raw items alone.
    const tKestrinHost* host = EngineHost();
    return host != nullptr && (host->ComPort == nullptr || host->HostVersion == 0);
}

} // namespace

tSystemStatusState& SystemStatusState() {
    static tSystemStatusState s;
    return s;
}

// Also puts LastStatusShown back to -1, which lets FillStatusShown choose the rows afresh.
void ResetSystemStatus() { SystemStatusState() = tSystemStatusState{}; }

[[maybe_unused]] const bool SystemStatusResetRegistered = RegisterUnitReset("SystemStatus", &ResetSystemStatus);

std::string SystemStatusItemName(int32_t Item) {
    return ValidItem(Item, SystemStatusItems) ? ItemTable[static_cast<size_t>(Item - 1)].Name : "";
}

int32_t SystemStatusItemPage(int32_t Item) {
    return ValidItem(Item, SystemStatusItems) ? ItemTable[static_cast<size_t>(Item - 1)].Page : None;
}

void SetLocalSystemStatus(int32_t Row, int32_t Item, uint8_t Level) {
    if ((Row != 0 && Row != 1) || !ValidItem(Item, SystemStatusRawItems)) return;
    // Capping on the way in lets the local readers take a plain maximum without checking the range
    // again.
    SystemStatusState().Local[static_cast<size_t>(Row)][static_cast<size_t>(Item - 1)] = std::min(Level, ssAlarm);
}

void UpdateLocalSystemStatus() {
    uint8_t surfaces = ssNotMonitored;
    // One closed link outweighs the open ones: levels 1 and 2 give 2. Empty entries are skipped,
    // so with no messengers the level written is 0, replacing any earlier report.
    for (const auto& m : SurfaceMessengers())
        if (m) surfaces = std::max(surfaces, PortOK(m.get()) ? ssOK : ssError);
    SetLocalSystemStatus(0, siSurfacesRun, surfaces);
    const tSurfaceLink* board = LocalIOBoard().Messenger.get();
    SetLocalSystemStatus(0, siLocalIORun, board == nullptr ? ssNotMonitored : PortOK(board) ? ssOK : ssError);
}

uint8_t RawSystemStatus(int32_t Item, int32_t Console) {
    if (!ValidItem(Item, SystemStatusRawItems) || Console < 0) return ssNotMonitored;
    const size_t i = static_cast<size_t>(Item - 1);
    if (Console == 0) {
        const tSystemStatusState& s = SystemStatusState();
        return std::max(s.Local[0][i], s.Local[1][i]);
    }
    // Peers are numbered from 1 here but from 0 in the list, so console 1 is entry 0. Their levels
    // are capped on reading, as they do not pass through SetLocalSystemStatus.
    const tNetPeer* peer = NetListItem(Console - 1);
    return peer != nullptr ? std::min(peer->Status[i], ssAlarm) : ssNotMonitored;
}

uint8_t SystemStatusValue(int32_t Item, int32_t Console) {
    const auto r = [Console](int32_t i) { return RawSystemStatus(i, Console); };
    switch (Item) {
    case siPowerSupplies: return r(siPowerSupply);
    // A software level of 2 or more is returned as it stands; below that only disk and memory
    // count.
    case siComputer: return r(siSoftware) >= ssError ? r(siSoftware) : std::max(r(siDiskSpace), r(siSystemMemory));
    case siAudioEngine:
        // Only this console's host link says anything about this console's engine.
        if (Console == 0 && EngineHostDown()) return ssError;
        return std::max({r(siEngineRun), r(siEngineStart), r(siEngineTemp)});
    case siLocalIO: return std::max(r(siLocalIOSupply), r(siLocalIORun));
    case siSurfaces: return std::max(r(siSurfacesRun), r(siSurfacesTemp));
    case siCpu: return std::max(r(siCpuSupply), r(siCpuTemp));
    case siSwitcher: return std::max(r(siSwitcherRun), r(siSwitcherTemp));
    // Raw items pass straight through; numbers outside the table come back as 0 from
    // RawSystemStatus.
    default: return r(Item);
    }
}

uint8_t SystemStatusWorst() {
    uint8_t worst = ssNotMonitored;
    for (const auto& row : SystemStatusState().Local)
        for (uint8_t b : row) worst = std::max(worst, b);
    return worst;
}

bool AddStatusRow(uint8_t Item) {
    tSystemStatusState& s = SystemStatusState();
    // LastStatusShown is an index, so at 17 all 18 rows are taken and the list is left unchanged.
    if (s.LastStatusShown + 1 >= StatusShownRows) return false;
    s.StatusShown[static_cast<size_t>(++s.LastStatusShown)] = Item;
    return true;
}

void FillStatusShown() {
    if (SystemStatusState().LastStatusShown >= 0) return;
    const uint8_t type = Session().ConsoleType;
    AddStatusRow(siPowerSupplies);
    if (type != ZX7SvType && type != Solvane5Type) AddStatusRow(siCpu);
    for (uint8_t item : {siComputer, siAudioEngine, siLocalIO, siMadiDevices, siSwitcher, siKpxCards})
        AddStatusRow(item);
    if (IOServices().OptocoreLoop) {
        AddStatusRow(siOptoDevices);
        // The value selects the loops: 1 the first, 2 the second, 3 both; any other value adds
        // neither row.
        const uint8_t loops = OptionValues().LumoraEnabled;
        if (loops == 1 || loops == 3) AddStatusRow(siOptoLoop1);
        if (loops == 2 || loops == 3) AddStatusRow(siOptoLoop2);
    }
    for (uint8_t item : {siSurfaces, siTimecode, siEthernet, siKlang}) AddStatusRow(item);
    if (ControllerChangeState().PluginRackIntegration)
        for (uint8_t item : {siWavesIO, siWavesAudio, siWavesNetwork}) AddStatusRow(item);
    // With every option on this is the nineteenth row, which the list cannot hold: it gives way.
    if (OptionValues().FourierEnabled) AddStatusRow(siFourier);
}

} // namespace zx
