/*
 * Maps the console-wide options to keys of an INI section and moves them both ways. Keys builds
 * one table that pairs each key name with a getter, a checking setter and an optional test for
 * writing; SaveConsoleSettings walks it with the getters, LoadConsoleSettings with the setters, so
 * a new option needs one entry only. The entries refer to live state owned elsewhere, not to
 * copies. After a load the backstop is applied and the listeners of ConsoleSettingsRead are told.
 * The session code reaches the save through the interface object registered at the end.
 */
#include "settings/ConsoleSettingsFile.h"
#include "settings/SystemCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "external/WavesLink.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/Version.h"
#include "session/SessionSettingsCalls.h"
#include "settings/Options.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/Spiller.h"

namespace zx {

namespace {

// This flag and the next are read at each call, so a key's Written test follows the console's
// state at the moment of the save.
bool Theatre() { return ConsoleMapGlobals().TheatreFlag; }
bool Broadcast() { return ConsoleMapGlobals().BroadcastFlag; }

// A whole decimal number within Lo..Hi; false for anything else.
bool ParseInt(const std::string& Text, int32_t Lo, int32_t Hi, int32_t& Out) {
    int32_t v = 0;
    const char* end = Text.data() + Text.size();
    auto [p, ec] = std::from_chars(Text.data(), end, v);
    // The test p != end refuses trailing characters, so "12x" and "12 " fail although from_chars
    // reads 12 from them. A number too large for int32_t fails through ec. Out is touched on
    // success only, which is what lets a bad text keep the default.
    if (ec != std::errc() || p != end || Text.empty() || v < Lo || v > Hi) return false;
    Out = v;
    return true;
}

// One key: its text now, how a read text is stored (false: not in the key's form), and
// whether it is written on this console.
struct tKey {
    std::string Name;
    std::function<std::string()> Get;
    // Must leave the option unchanged when it returns false, because the loader ignores the result
    // and relies on the default still being there.
    std::function<bool(const std::string&)> Set;
    // Null means the key is written on every console. Loading does not ask this test: a key found
    // in the file is read back regardless.
    std::function<bool()> Written;
};

// The key holds a reference to Field, so the field must outlive it; pass state that lives as long
// as the program, not a local.
template <class T> tKey IntKey(const char* Name, T& Field, int32_t Lo, int32_t Hi,
                               std::function<bool()> Written = nullptr) {
    return {Name, [&Field] { return std::to_string(static_cast<int32_t>(Field)); },
            [&Field, Lo, Hi](const std::string& t) {
                int32_t v = 0;
                if (!ParseInt(t, Lo, Hi, v)) return false;
                // The cast does not check anything, so Lo..Hi must fit T: 0..255 suits a uint8_t,
                // while a Hi of 300 would let 256 through as 0.
                Field = static_cast<T>(v);
                return true;
            },
            std::move(Written)};
}

tKey BoolKey(const char* Name, bool& Field, std::function<bool()> Written = nullptr) {
    return {Name, [&Field] { return std::string(Field ? "1" : "0"); },
            [&Field](const std::string& t) {
                int32_t v = 0;
                // Only a number equal to 0 or 1 is taken; "true", "2" and an empty text leave the
                // field as it was.
                if (!ParseInt(t, 0, 1, v)) return false;
                Field = v != 0;
                return true;
            },
            std::move(Written)};
}

tKey StringKey(const char* Name, std::string& Field, std::function<bool()> Written = nullptr) {
    return {Name, [&Field] { return Field; },
            [&Field](const std::string& t) {
                // Any text is accepted, the empty one included, so a key present without a value
                // replaces a non-empty default.
                Field = t;
                return true;
            },
            std::move(Written)};
}

// Values the file carries that only a start-up reads.
struct tReadBack {
    std::string SessionFileName;
    bool SessionModified = false;
    int32_t SoftwareVersion = 0;
} ReadBack;

// The keys in the order they are written. LayersOmitted follow, one per surface.
std::vector<tKey> Keys() {
    // These are references to the shared state, so the setters that capture them still work after
    // this function has returned. The table is built anew for each save and load.
    auto& g = Globals();
    auto& v = OptionValues();
    auto& rec = ConsoleMapGlobals().ConsoleRec;
    std::vector<tKey> k;
    k.push_back({"SessionFileName", [] { return Session().SessionFileName; },
                 [](const std::string& t) {
                     ReadBack.SessionFileName = t;
                     return true;
                 },
                 [] {
                     // Only a session on the console's own drive, and not the console's working file.
                     const std::string& name = Session().SessionFileName;
                     // The search covers the whole path, so a folder with "_Session" in its name
                     // rules the file out as well.
                     return !name.empty() && name.find("_Session") == std::string::npos &&
                            MountPointOf(name) == Globals().SessionDrive;
                 }});
    // Written for the file's reader only: the setter accepts the text and stores nothing.
    k.push_back({"PresetsFileName", [] { return Globals().PresetsFile; }, [](const std::string&) { return true; },
                 nullptr});
    // One key covers both flags: a change to the snapshots alone also gives "1".
    k.push_back({"SessionModified",
                 [] { return std::string(SessionFlags().SessionModified || SnapshotGlobals().SnapshotsModified ? "1" : "0"); },
                 [](const std::string& t) {
                     int32_t x = 0;
                     if (!ParseInt(t, 0, 1, x)) return false;
                     ReadBack.SessionModified = x != 0;
                     return true;
                 },
                 nullptr});
    // The way the program is leaving now, for whatever starts it next.
    tKey shutdown = IntKey("PreviousShutdown", v.PreviousShutdown, 0, 65535);
    // Getter and setter work on different values here. Leaving with a request of 2 writes 2; the
    // next start reads it into PreviousShutdown, and a save made there with no request pending
    // writes 0.
    shutdown.Get = [] { return std::to_string(SystemCommandState().ShutdownRequest); };
    k.push_back(std::move(shutdown));
    k.push_back({"SoftwareVersion", [] { return std::to_string(ProgramVersion().Build); },
                 [](const std::string& t) { return ParseInt(t, 0, 65535, ReadBack.SoftwareVersion); }, nullptr});
    k.push_back(IntKey("OptocoreVersion", g.OptocoreVersion, 0, 65535));
    k.push_back(IntKey("LumoraEnabled", v.LumoraEnabled, 0, 3));
    k.push_back(BoolKey("SaveOnExit", g.SaveOnExit));
    k.push_back(BoolKey("LoadStartup", g.LoadStartup));
    // The lower limit of 1 keeps a 0 in the file from becoming the interval; the popup and cancel
    // times below are bounded in the same way.
    k.push_back(IntKey("AutoSaveTime", g.AutoSaveTime, 1, 99));
    k.push_back(BoolKey("AutoSave", g.AutoSave));
    k.push_back(BoolKey("LoadClearsPresets", PresetsGlobals().LoadClearsPresets));
    k.push_back(BoolKey("DefaultPositions", v.DefaultPositions));
    k.push_back(BoolKey("Network", v.Network));
    // 255 is accepted when read but is not written; the same holds for OptocoreID.
    k.push_back(IntKey("NetworkID", v.NetworkID, 0, 255, [] { return OptionValues().NetworkID != 255; }));
    k.push_back(IntKey("OptocoreID", v.OptocoreID, 0, 255, [] { return OptionValues().OptocoreID != 255; }));
    k.push_back(StringKey("NetworkAdapterName", v.NetworkAdapterName));
    k.push_back(BoolKey("SingleEngineOnly", v.SingleEngineOnly));
    k.push_back({"OperatingLevel", [&v] { return std::to_string(v.OperatingLevel); },
                 [&v](const std::string& t) {
                     int32_t x = 0;
                     // The range alone is not enough: 19 lies within 15..24 but is not one of the
                     // five levels. The check precedes the cast to uint8_t.
                     if (!ParseInt(t, 15, 24, x) || (x != 15 && x != 18 && x != 20 && x != 22 && x != 24)) return false;
                     v.OperatingLevel = static_cast<uint8_t>(x);
                     return true;
                 },
                 nullptr});
    k.push_back(IntKey("BussingMode", rec.BussingMode, 0, 255));
    k.push_back(BoolKey("StatusIndicators", v.StatusIndicators));
    k.push_back(BoolKey("MeterBridgeStatusIndicator", v.MeterBridgeStatusIndicator));
    k.push_back(BoolKey("StatusAlerts", v.StatusAlerts));
    k.push_back(BoolKey("OversAlerts", v.OversAlerts));
    k.push_back(IntKey("MessagePopupTime", g.MessagePopupTime, 1, 15));
    k.push_back(IntKey("ModulePopupTime", g.ModulePopupTime, 1, 15));
    k.push_back(IntKey("AutoCancelTime", g.AutoCancelTime, 1, 15));
    k.push_back(IntKey("AutoRevertLCDTime", g.AutoRevertLCDTime, 1, 15));
    k.push_back(BoolKey("FaderTouchGate", SurfaceCommandState().FaderTouchGate));
    k.push_back(BoolKey("BanksVertical", v.BanksVertical));
    k.push_back(IntKey("SpillDirection", SpillSettings().SpillDirection, 0, 2));
    k.push_back({"FaderOffLCDColour", [&g] { return std::to_string(g.FaderOffLCDColour); },
                 [&g](const std::string& t) {
                     int32_t x = 0;
                     // Valid are 0..25 and the separate value 255; 26 and 254 are both refused.
                     if (!ParseInt(t, 0, 255, x) || (x > 25 && x != 255)) return false;
                     g.FaderOffLCDColour = static_cast<uint8_t>(x);
                     return true;
                 },
                 Theatre});
    // The mode is kept in two places. The load sets both so that they agree, and the save takes
    // the one in NetState.
    k.push_back({"MirroringMode", [] { return std::to_string(NetState().MirroringMode); },
                 [](const std::string& t) {
                     int32_t x = 0;
                     if (!ParseInt(t, 0, 3, x)) return false;
                     NetState().MirroringMode = static_cast<uint8_t>(x);
                     WavesLink().MirroringMode = x;
                     return true;
                 },
                 nullptr});
    k.push_back(BoolKey("WavesEnabled", WavesLink().WavesEnabled));
    k.push_back(IntKey("WavesProtocol", v.WavesProtocol, 0, 1));
    k.push_back(BoolKey("WavesLoopbackDisabled", WavesLink().LoopbackDisabled));
    k.push_back(StringKey("WavesNetworkName", v.WavesNetworkName));
    k.push_back(IntKey("InternalCardType", v.InternalCardType, 0, 2));
    k.push_back(IntKey("TransportFormDivider", v.TransportFormDivider, 0, 100000));
    // The console-wide switch itself: 550/6 changes it while the program runs.
    k.push_back(BoolKey("ExternalControlEnabled", ControllerChangeState().ExternalControlOn));
    k.push_back(BoolKey("HUIActiveSensing", v.HUIActiveSensing));
    k.push_back(BoolKey("DontAssignMasterFader", g.DontAssignMasterFader));
    // Types 14, 15 and 17 qualify, and only with the broadcast flag set; 16 does not.
    k.push_back(BoolKey("BriefMuteDimsSpeakers", v.BriefMuteDimsSpeakers, [] {
        const uint8_t t = Session().ConsoleType;
        return Broadcast() && (t == 14 || t == 15 || t == 17);
    }));
    k.push_back(IntKey("Backstop", v.Backstop, 5, 15, Broadcast));
    // Only the range is checked here. Its relation to Backstop is enforced in LoadConsoleSettings,
    // once both values have been read.
    k.push_back({"BackstopTrigger", [&v] { return std::to_string(v.BackstopTrigger); },
                 [&v](const std::string& t) {
                     int32_t x = 0;
                     if (!ParseInt(t, 1, 14, x)) return false;
                     v.BackstopTrigger = static_cast<uint8_t>(x);
                     return true;
                 },
                 Broadcast});
    k.push_back(BoolKey("AuxToFadersIncludesSolo", v.AuxToFadersIncludesSolo));
    k.push_back(BoolKey("AuxToFadersClearOnClose", v.AuxToFadersClearOnClose));
    k.push_back(BoolKey("JoinGroupsCancelOnClose", v.JoinGroupsCancelOnClose));
    k.push_back(BoolKey("MeyerSoundSpaceMapEnabled", v.MeyerSoundSpaceMapEnabled));
    // The clamp bounds the index below to 2..7, as surface s uses OmittedLayers[s + 1]:
    // LayersOmitted1 is element 2. Load and save depend on SurfaceCount being set beforehand,
    // since it decides which of these keys exist.
    const int32_t surfaces = std::clamp(g.SurfaceCount, 0, 6);
    for (int32_t s = 1; s <= surfaces; ++s)
        k.push_back(IntKey(("LayersOmitted" + std::to_string(s)).c_str(),
                           FaderBanksState().OmittedLayers[static_cast<size_t>(s + 1)], 0, 255));
    k.push_back(BoolKey("IgnoreGPIoff", v.IgnoreGPIoff));
    k.push_back(BoolKey("HideCGJoinLeave", g.HideCGJoinLeave, Theatre));
    k.push_back(BoolKey("MouseWheelTouchTurn", SurfaceCommandState().MouseWheelTouchTurn,
                        [] { return ScreenSwitchState().SingleScreenMode; }));
    k.push_back(IntKey("MatrixInputsScreen", v.MatrixInputsScreen, 0, 3));
    k.push_back(IntKey("ChannelMacroEditorScreen", v.ChannelMacroEditorScreen, 0, 3));
    k.push_back(BoolKey("DisplayCueModes", v.DisplayCueModes, Theatre));
    k.push_back(BoolKey("FourierEnabled", v.FourierEnabled));
    k.push_back(BoolKey("FourierSessionSnapshotsEnabled", v.FourierSessionSnapshotsEnabled));
    // The address and the adapter are written only while Fourier is enabled, yet they are read
    // whenever the file has them.
    k.push_back(StringKey("FourierIPAddress", v.FourierIPAddress, [] { return OptionValues().FourierEnabled; }));
    k.push_back(StringKey("FourierNetworkAdapter", v.FourierNetworkAdapter, [] { return OptionValues().FourierEnabled; }));
    k.push_back(IntKey("SwitchSoloChoiceOnSolo", v.SwitchSoloChoiceOnSolo, 0, 2));
    k.push_back(IntKey("FanOverride", v.FanOverride, 0, 1));
    return k;
}

} // namespace

void SaveConsoleSettings() {
    const auto& g = Globals();
    if (g.SettingsFile.empty()) return;
    TIniFile ini(g.SettingsFile);
    const std::string& section = g.ConsoleLongName;
    // From here to EndUpdate the changes are gathered for a single write of the file, so a new key
    // must be written between the two calls.
    ini.BeginUpdate();
    for (const auto& k : Keys()) {
        // Matched by name, so renaming the key in Keys means changing it here too.
        if (k.Name == "FanOverride") {
            // An automatic fan leaves no key behind.
            if (OptionValues().FanOverride == 0) ini.DeleteKey(section, k.Name);
            else ini.WriteString(section, k.Name, k.Get());
            continue;
        }
        // Skipping is not deleting: a key already in the file stays there with its old text.
        if (k.Written && !k.Written()) continue;
        ini.WriteString(section, k.Name, k.Get());
    }
    if (!ini.EndUpdate()) throw EInOutError("Unable to write to " + g.SettingsFile);
}

void LoadConsoleSettings() {
    const auto& g = Globals();
    // The converter reads nothing and tells nobody.
    if (g.SettingsFile.empty()) return;
    // A missing file skips only the reading; the backstop call and the announcement below still
    // happen with the defaults.
    if (FileExists(g.SettingsFile)) {
        const TIniFile ini(g.SettingsFile);
        const std::string& section = g.ConsoleLongName;
        // Asking ValueExists first tells a missing key from an empty one. Without it, each missing
        // text key would have its default replaced by the empty string.
        for (const auto& k : Keys())
            if (ini.ValueExists(section, k.Name)) k.Set(ini.ReadString(section, k.Name, ""));
        // The trigger stays below the position it belongs to.
        auto& v = OptionValues();
        // With Backstop 10, a trigger of 10 or 12 becomes 9 and one of 7 is kept. This has to wait
        // for the end of the loop, because either key may be absent and its default then counts.
        if (v.BackstopTrigger >= v.Backstop) v.BackstopTrigger = static_cast<uint8_t>(v.Backstop - 1);
    }
    SetFaderModuleBackstop();
    // Comes last so that listeners find the options final; the console lock reads its passwords on
    // this event.
    ConsoleSettingsRead().Announce();
}

tListenerList<>& ConsoleSettingsRead() {
    // Created on first use, so other units can add listeners whatever the order of static
    // initialisation.
    static tListenerList<> l{"Console settings read"};
    return l;
}

namespace {
class tSettingsFileCalls : public tSessionSettingsCalls {
public:
    // The zx:: prefix is needed: the bare name would find this method and call itself without end.
    void SaveConsoleSettings() override { zx::SaveConsoleSettings(); }
    // Zero is also what a later save then writes as PreviousShutdown.
    void CancelExitRequest() override { SystemCommandState().ShutdownRequest = 0; }
};
} // namespace

void RegisterConsoleSettingsFile() {
    // Static because the registration keeps a pointer to the object after this function returns.
    static tSettingsFileCalls calls;
    tUpward<tSessionSettingsCalls>::Register(&calls);
}

} // namespace zx
