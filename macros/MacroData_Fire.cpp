// Firing a macro and executing its commands: controller settings over channel ranges and buss
// legs, and console commands through their registered handlers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "platform/Exceptions.h"
#include "session/ConsoleDrives.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Response kinds of a controller (its library's data type).
constexpr uint8_t rkSwitch = 0, rkContinuous = 1, rkText = 4;

// Change sources.
constexpr int32_t srcExternal = 3;

// Console commands with their own rules.
constexpr uint16_t cmSessionLoad = 411, cmSessionLoadLocked = 419, cmPresetLoad = 431, cmPresetLoad2 = 432;
// These two do nothing when the command holds a text. With a number they go to their handlers like
// other commands.
constexpr uint16_t cmIgnored1 = 421, cmIgnored2 = 436;
constexpr uint16_t cmSnapshots = 1800, cmSetlists = 1861;
constexpr uint16_t scPrevSnapshot = 232, scNextSnapshot = 233;
// The console lock's sections.
constexpr int32_t lsSessionFiles = 1, lsSnapshots = 5;

// Inputs take four consecutive channel types, each standing for 256 channels; nodal channels do
// the same.
bool IsInputBank(uint8_t T) { return T >= ctInputs && T <= ctInputs + 3; }
bool IsNodalBank(uint8_t T) { return T >= ctNodal && T <= ctNodal + 3; }

// Snapshot commands that run whatever the console lock says.
bool UnlockedSnapshotCommand(uint16_t Sub) {
    // The previous and next snapshot commands, 232 and 233, are in this list, so the lock does not
    // hold them back.
    switch (Sub) {
        case 2: case 183: case 184: case 187: case 200: case 202: case 232: case 233: case 234: case 235: case 251:
            return true;
        default: return false;
    }
}

void LogRefusal(const std::string& Text) { WriteLogLine(Text, "Macros", "", "ExecuteMacroCommand"); }

const char* ValueKindName(bool Text) { return Text ? "a text" : "a number"; }

// Runs a console command by the kind of value its handler was registered for; a record whose
// value is of the other kind is refused.
void ExecuteConsoleCommand(uint16_t ID, uint16_t Sub, const tMacroCommandRec& Command, int32_t Value) {
    tCommandList& list = CommandList();
    const tCommandRec* r = list.Find(ID, Sub);
    // A command without a registered handler is passed over without a log line; only a value of
    // the wrong kind is logged.
    if (!r) return;
    const bool text = Command.DataType() == mdtString;
    const bool takesText = static_cast<bool>(r->ProcessText);
    if (text != takesText) {
        LogRefusal(FormatText("Macro command %u/%u refused: it holds %s, the command takes %s", ID, Sub,
                              ValueKindName(text), ValueKindName(takesText)));
        return;
    }
    if (text) list.ExecuteText(ID, Sub, Command.Index(), Command.StringValue(), true);
    else list.Execute(ID, Sub, Command.Index(), Value, true);
}

std::string Lower(std::string s) {
    // Through unsigned char, because std::tolower is undefined for negative values, which a plain
    // char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A session or preset file named by a macro: the console path in the internal drive's projects
// folder, handed to the main window when it stays inside a projects folder.
void RequestFileLoad(uint16_t ID, uint16_t Sub, const std::string& Name) {
    // Of the file commands, just the locked session load asks the console lock, and it does so
    // before any path is built.
    if (ID == cmSessionLoadLocked && !ConsoleLockCalls().CheckLiveSecurity(nullptr, lsSessionFiles, 0)) return;
    const std::string extension = ID == cmSessionLoad || ID == cmSessionLoadLocked ? ".ses" : ".pre";
    std::string path = Lower(Name);
    if (path.find(extension) == std::string::npos) path += extension;
    const std::string root = Lower(InternalDriveRoot());
    // A name that already starts with the projects folder is kept. Otherwise "Show1" in a session
    // load becomes "show1.ses" and then root + "projects\show1.ses".
    if (!path.starts_with(root + "projects")) path = root + "projects\\" + path;
    // Tested on the finished path, because a name put under the projects folder may still hold
    // steps that lead out of it. An empty result means refusal.
    if (ResolveSessionPath(path).empty()) {
        LogRefusal(FormatText("Macro load of %s refused: it leaves the projects folder", path.c_str()));
        return;
    }
    MacroLoadCalls().LoadFileRequest(ID, Sub, path);
}

void ExecuteConsoleCommand(const tMacroCommandRec& Command) {
    const tControlID cid = Command.ControlID();
    const uint16_t ID = cid.IDhi(), Sub = cid.IDlo();
    if (ID == 0) return;
    // For a text, the four file commands become load requests and the rest go to their text
    // handlers. The snapshot and setlist rules below apply to commands that hold no text.
    if (Command.DataType() == mdtString) {
        if (ID == cmSessionLoad || ID == cmSessionLoadLocked || ID == cmPresetLoad || ID == cmPresetLoad2)
            RequestFileLoad(ID, Sub, Command.StringValue());
        else if (ID != cmIgnored1 && ID != cmIgnored2)
            ExecuteConsoleCommand(ID, Sub, Command, 0);
        return;
    }
    const int32_t value = Command.IntValue();
    if (ID == cmSnapshots) {
        if (!UnlockedSnapshotCommand(Sub) && !ConsoleLockCalls().CheckLiveSecurity(nullptr, lsSnapshots, 0)) return;
        if (Sub == scPrevSnapshot || Sub == scNextSnapshot) {
            // The index stored in the macro is replaced by the surface's current snapshot, so
            // previous and next start from where the surface is when the macro fires. A copy is
            // changed because the macro's own record must stay as it is.
            tMacroCommandRec atSurface = Command;
            atSurface.SetIndex(SnapshotList().GetSurfaceSnapshotIndex());
            ExecuteConsoleCommand(ID, Sub, atSurface, value);
        } else {
            ExecuteConsoleCommand(ID, Sub, Command, value);
        }
        return;
    }
    if (ID == cmSetlists && ConsoleMapGlobals().TheatreFlag) return;
    ExecuteConsoleCommand(ID, Sub, Command, value);
}

// The value of a controller command as a number; false (logged) for a text value.
bool NumericValue(const tMacroCommandRec& Command, float& v) {
    // For a text v is left untouched. ApplyMacroCommandToChannel starts it at 0 and refuses a text
    // for a numeric controller before it calls this.
    switch (Command.DataType()) {
        case mdtFloat: v = Command.FloatValue(); return true;
        case mdtString: return false;
        default: v = static_cast<float>(Command.IntValue()); return true;
    }
}

// Sets the controller, then passes the change to its linked controllers either as the same value
// or as the same step, depending on the gang mode.
void CopyMacroValueToLinked(tChannel& Channel, tController& C, float v) {
    // Has to be taken before the controller is set, while NextValue is still the old value. From
    // -10 to -4 the difference is 6, and in mode 3 linked controllers move by 6, keeping their
    // offsets.
    const float diff = v - C.NextValue;
    C.SetFromSurface(false, v);
    const uint8_t kind = C.Lib ? C.Lib->DataType : 0;
    uint8_t mode = C.Lib ? C.Lib->GangFlag : 0;
    // Gang flag 1 leaves the choice to the kind of controller: switches copy the value (2),
    // continuous ones the difference (3). Other kinds stay at 1 and copy nothing.
    if (mode == 1) mode = kind == rkSwitch ? 2 : kind == rkContinuous ? 3 : mode;
    // When the parent module has ganged modules and its own flag for this controller is above 1,
    // the mode drops to 0, and just the fader exception below is still copied.
    if (mode > 1 && C.Parent && C.Parent->GangedModules && C.Parent->GetGangFlag(C) > 1) mode = 0;
    const bool toFolded = !IsInputBank(C.ID.ChannelType);
    auto copy = [&](bool Difference, float Value) {
        CopyControllerUpdate(Channel, C.ID, Difference, toFolded, false, false, true, false, Value);
    };
    switch (mode) {
        case 0:
            if (C.ID.Module == mtFader && (C.ID.Parameter == 3 || C.ID.Parameter == 228)) copy(false, v);
            break;
        case 2: copy(false, v); break;
        case 3: copy(true, diff); break;
        default: break;
    }
}

// Applies the command to one channel. ID is passed beside the command because the caller may have
// changed its Band; the command's own ID still holds the original.
void ApplyMacroCommandToChannel(tChannel& Channel, const tMacroCommandRec& Command, const tControlID& ID,
                                float Scale, int32_t Source) {
    if (Command.Index() < 0) {
        OfferChannelToBridge(Channel, Command);
        return;
    }
    tController* C = Channel.FindController(ID.Module, ID.Band, ID.Parameter);
    // A missing controller or a failed security check ends the command without a log line, unlike
    // a value of the wrong kind.
    if (!C || !C->SecurityCheck(0)) return;
    const uint8_t kind = C->Lib ? C->Lib->DataType : 0;
    const bool textCommand = Command.DataType() == mdtString;
    if ((kind == rkText) != textCommand) {
        LogRefusal(FormatText("Macro command on controller %u/%u refused: it holds %s, the controller takes %s",
                              ID.Module, ID.Parameter, ValueKindName(textCommand), ValueKindName(kind == rkText)));
        return;
    }
    float v = 0;
    if (kind == rkText) {
        // Parameter 255 of a text controller is the channel's name. It is set through
        // SetChannelName and returns before any change bits are marked.
        if (ID.Parameter == 255) {
            SetChannelName(Channel, Command.StringValue());
            return;
        }
    } else {
        NumericValue(Command, v);
        // Undoes the scaling of the filter bands before the value is compared or set. Scale is 1
        // for all but parameter 5 of the two filter modules from the external source.
        v /= Scale;
        // For a switch, -1 means toggle: a NextValue of 0 becomes 1, anything else becomes 0.
        if (kind == rkSwitch && v == -1.0f) v = C->NextValue == 0 ? 1.0f : 0.0f;
    }
    // Decided before the value is set, since afterwards NextValue could no longer show whether
    // there was a change.
    const bool changed = kind == rkText || C->NextValue != v;
    // One bit for each source: source 3 sets bit value 8. Source 0, which Recall uses, sets none,
    // and the limit of 15 keeps the shift within 16 bits.
    if (changed && Source >= 1 && Source <= 15) C->Changes |= static_cast<uint16_t>(1u << Source);
    if (kind != rkText) {
        // The external source copies to linked controllers here. Other sources go in as surface
        // input, stamped with the current timecode.
        if (Source == srcExternal) CopyMacroValueToLinked(Channel, *C, v);
        else C->SurfaceInput(TransportState().Timecode.load(), v);
    }
    if (changed && C->ID.ChannelType == ctBusses && C->ID.Module == mtFader &&
        (C->ID.Parameter == 3 || C->ID.Parameter == 228))
        C->Changes |= chgFurtherSignal;
}

void ExecuteControllerCommand(const tMacroCommandRec& Command, int32_t Source) {
    tConsole* console = Console();
    if (!console) return;
    tControlID id = Command.ControlID();
    float scale = 1.0f;
    if (Source == srcExternal) {
        // A send names its buss by index: the Band becomes that buss channel's number.
        const uint8_t bussType = id.Module == mtAuxSend     ? ctAuxOutputs
                                 : id.Module == mtGroupSend  ? ctGroupOutputs
                                 : id.Module == mtMatrixSend ? ctMatrixOutputs
                                                             : 0;
        if (bussType != 0)
            if (const tChannel* named = console->FindChannel(bussType, id.Band))
                id.Band = static_cast<uint8_t>(named->ChannelNumber());
        // The counterpart of the scaling in Send, passed on as a divisor.
        if ((id.Module == mtInputFilters || id.Module == mtTamblorFilters) && id.Parameter == 5)
            scale = MacroBandFactor(id.Band);
    }
    const uint8_t T = id.ChannelType;
    int32_t i = id.Channel;
    // Puts the full channel index back together: type ctInputs + 1 with Channel 44 gives 300.
    // FindChannel gets this index along with the unchanged type.
    if (IsInputBank(T)) i += (T - ctInputs) * 256;
    else if (IsNodalBank(T)) i += (T - ctNodal) * 256;
    tChannel* ch = nullptr;
    bool single = false;
    // For these types, channel 0 stands for the channel last assigned rather than a fixed one. A
    // buss channel found this way is replaced by its main channel, and single keeps the loop from
    // walking on.
    if (i == 0 && ((T >= 1 && T <= 6) || T == ctMatrixOutputs || T == ctMultis)) {
        ch = console->GetLastAssignedChannel(T);
        if (ch && ch->ChannelGroup() == ctBusses) ch = GetMainChannel(*ch);
        single = true;
    } else {
        ch = console->FindChannel(T, static_cast<uint16_t>(i));
    }
    // Index is the last channel of the range: Channel 5 with Index 8 covers 5 to 8. The test comes
    // after the first channel is done, so a smaller or negative Index still handles one. A gap in
    // the channels ends the range early.
    while (ch) {
        ApplyMacroCommandToChannel(*ch, Command, id, scale, Source);
        const uint8_t group = ch->ChannelGroup();
        // A multi-leg aux or group buss passes the command to its legs, whose channel IDs start at
        // BussID: StereoMode 3 reaches BussID and BussID + 1. Commands from the external source
        // and parameter 254 of inserts and output routing stay on the one channel.
        if (Source != srcExternal && (group == ctAuxOutputs || group == ctGroupOutputs) && ch->DataRec.StereoMode > 1 &&
            !((id.Module == mtInsert || id.Module == mtOutputRouting) && id.Parameter == 254))
            for (int32_t k = 1; k <= ch->DataRec.StereoMode - 1; ++k)
                if (tChannel* leg = console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + k - 1)))
                    ApplyMacroCommandToChannel(*leg, Command, id, scale, Source);
        if (single) break;
        ++i;
        if (i > Command.Index()) break;
        ch = console->FindChannel(T, static_cast<uint16_t>(i));
    }
}

} // namespace

void RequestMacroFileLoad(uint16_t ID, uint16_t SubID, const std::string& Name) { RequestFileLoad(ID, SubID, Name); }

bool SnapshotCommandUnlocked(uint16_t SubID) { return UnlockedSnapshotCommand(SubID); }

float MacroBandFactor(uint8_t Band) {
    // Only the two bands of the level pair are scaled; any other band passes unchanged.
    switch (Band) {
        // Send multiplies by these factors and ApplyMacroCommandToChannel divides by them, so both
        // directions must keep using this one function.
        case 0: return 0.8f;
        case 1: return 1.25f;
        default: return 1.0f;
    }
}

// While an engine reply is awaited the command is dropped, not queued. Groups 1 to 24 set
// controllers; every other group, 0 included, is a console command.
void ExecuteMacroCommand(const tMacroCommandRec& Command, int32_t Source) {
    if (LinkCalls().EngineReplyWait()) return;
    const uint16_t group = Command.CommandGroup();
    if (group >= 1 && group <= 24) ExecuteControllerCommand(Command, Source);
    else ExecuteConsoleCommand(Command);
}

void tMacroCommandList::Recall(int32_t Index) const {
    // Source 0 sends controller values in as surface input and marks no source bit.
    if (Index >= 0 && Index < Count()) ExecuteMacroCommand(*Items(Index), 0);
}

// Runs the commands first, then updates the button or GPI state, then shows the macro and tallies
// its button. From the network the commands are skipped, but the state and the display still
// follow.
void tMacrosList::Fire(int32_t Index, bool FromNetwork) {
    tMacroRec* m = Macro(Index);
    if (!m) return;
    // A macro whose commands fire it again (directly or through others) would never end.
    static std::vector<const tMacroRec*> firing;
    // The list holds all macros now firing, so one macro may fire another, but not itself, even by
    // way of others.
    if (std::find(firing.begin(), firing.end(), m) != firing.end()) {
        LogRefusal(FormatText("Macro %d refused: it is firing already", Index));
        return;
    }
    firing.push_back(m);
    // Takes the macro off the list on every way out, early returns and exceptions included;
    // otherwise it would be refused from then on.
    struct tPop {
        ~tPop() { firing.pop_back(); }
    } pop;
    if (!FromNetwork && m->CommandList) {
        // Counted once, so commands added while the macro runs are not executed in this pass.
        const int32_t n = m->CommandList->Count();
        for (int32_t i = 0; i < n; ++i) {
            // A command may change the list: the macro is looked up again each time.
            tMacroRec* still = Macro(Index);
            // The pointer is compared before m is used, because m may no longer exist after a
            // command. The index is tested as well, in case the list has become shorter.
            if (still != m || i >= m->CommandList->Count()) return;
            const tMacroCommandRec& c = *m->CommandList->Items(i);
            // Worked out before the command runs, since c may be gone afterwards. After a session
            // load the macro ends here, without touching the states below.
            const bool sessionLoad = c.CommandGroup() == 201 && c.ControlID().IDhi() == cmSessionLoad;
            m->CommandList->Recall(i);
            if (sessionLoad) return;
        }
        // The last command may have removed or moved the macro too, and the loop does not check
        // again after it.
        if (Macro(Index) != m) return;
    }
    const uint8_t k = m->AssignedIndex;
    // Looks for a macro of the given type with the same trigger index, which is the other half of
    // an on/off pair.
    auto pairedExists = [&](uint8_t Type) {
        return std::any_of(begin(), end(), [&](const tMacroRec* o) { return o->AssignedType == Type && o->AssignedIndex == k; });
    };
    switch (m->AssignedType) {
        case matGPIOn:
            // The index can be as high as 255, so it is checked against the number of states
            // first.
            if (k < GPIStates.size()) GPIStates.set(k);
            break;
        case matGPIOff:
            if (k < GPIStates.size()) GPIStates.reset(k);
            break;
        case matSmartKeyOn: ButtonStates.set(k); break;
        case matSmartKeyOff: ButtonStates.reset(k); break;
        case matOSCOn:
            // With an off macro on the same index, this one just switches on. Without a partner it
            // toggles, so a single macro can switch both ways. The off case mirrors this.
            if (pairedExists(matOSCOff)) ExtButtonStates.set(k);
            else ExtButtonStates.flip(k);
            break;
        case matOSCOff:
            if (pairedExists(matOSCOn)) ExtButtonStates.reset(k);
            else ExtButtonStates.flip(k);
            break;
        default: break;
    }
    // The display and the tallies come after the states have changed, so that they can show the
    // new state.
    RecallIndex = Index;
    MacroFormCalls().ShowFiredMacro(Index);
    if (m->AssignedType == matSmartKeyOn || m->AssignedType == matSmartKeyOff) TallyButton(Index);
    if (m->AssignedType == matOSCOn || m->AssignedType == matOSCOff) TallyExtButton(Index);
}

} // namespace zx
