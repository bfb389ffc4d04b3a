/*
 * Translates between three ways of naming a console rack: its number, its key and its displayed
 * text, and records the chosen rack's key in the session's rack list. The lookups scan the rack
 * table from 0 upwards and return the first match, using the console's groups to tell which racks
 * are present. The address check stands apart and works on its text alone.
 */
#include "external/FourierRackCommand.h"

#include "external/TransformData.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

// Inclusive: the loops run to this number itself, covering 49 racks.
constexpr int32_t LastFourierRack = 48;
constexpr uint16_t FourierRackMacroGroup = 206;

void SetFourierAudioInterfaceCommand(int32_t Key, bool ToNetwork) {
    // -1 is what FourierRackKeyOfName returns for an unknown name, so a failed lookup leaves the
    // list as it was.
    if (!FourierSettingsCalls().FourierEnabledSetting() || Key == -1) return;
    tTransformRackList& racks = TransformData().Racks;
    // The first entry goes before the new one is added, so the new rack takes its place.
    if (racks.Count() > 0) racks.RemoveRack(racks.Items(0));
    racks.AddRack(Key);
    FourierSettingsCalls().AudioRackChanged(Key);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(FourierSettingsSection, FourierAudioInterfaceSubID, 1, Key);
}

} // namespace

int32_t FourierRackKey(int32_t Rack) {
    const tRackRec& r = zx::Rack(Rack);
    // Kind 2 with port code 5 gives 2 * 256 + 5 = 517.
    return r.Kind * 256 + r.PortCode;
}

bool FourierRackHasGroup(int32_t Rack) {
    // False without a console, which is why callers may use Console() unchecked once this has
    // returned true.
    const tConsole* console = Console();
    return console && (console->FindGroup(static_cast<uint8_t>(Rack + ctLocalSocketInputs)) ||
                       console->FindGroup(static_cast<uint8_t>(Rack + ctLocalSocketOutputs)));
}

std::string FourierRackNameOfKey(int32_t Key) {
    // The first matching key ends the search even when that rack has no group; a later rack with
    // the same key is not tried.
    for (int32_t r = 0; r <= LastFourierRack; ++r)
        if (FourierRackKey(r) == Key) return FourierRackHasGroup(r) ? Console()->GetRackNumberName(r) : std::string();
    return {};
}

int32_t FourierRackKeyOfName(const std::string& Name) {
    for (int32_t r = 0; r <= LastFourierRack; ++r)
        if (FourierRackHasGroup(r) && Console()->GetRackNumberName(r) == Name) return FourierRackKey(r);
    return -1;
}

// The second value is the rack number, not the key; FourierRackKey converts it.
std::vector<std::pair<std::string, int32_t>> FourierAudioRacks() {
    std::vector<std::pair<std::string, int32_t>> racks;
    for (int32_t r = 0; r <= LastFourierRack; ++r)
        if (FourierRackHasGroup(r)) racks.emplace_back(Console()->GetRackNumberName(r), r);
    return racks;
}

bool ValidFourierIPAddress(const std::string& Text) {
    int parts = 0;
    size_t start = 0;
    // With only digits and dots left, and the length limit tested before it, std::stoi below can
    // neither throw nor overflow.
    for (char c : Text)
        if (c != '.' && (c < '0' || c > '9')) return false;
    for (;;) {
        const size_t dot = Text.find('.', start);
        const std::string part = Text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // An empty part catches an empty text, a leading or trailing dot and two dots in a row.
        // Leading zeros pass: "010" counts as 10.
        if (part.empty() || part.size() > 3 || std::stoi(part) > 255) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

void RegisterFourierSettingsCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(FourierSettingsSection, FourierAudioInterfaceSubID)) return;
    list.CreateHiddenItem(FourierSettingsSection, FourierAudioInterfaceSubID, "Set Fourier audio interface",
                          FourierRackMacroGroup,
                          [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                              SetFourierAudioInterfaceCommand(Value, ToNetwork);
                          },
                          0, 0);
}

} // namespace zx
