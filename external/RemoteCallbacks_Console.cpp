// What the remote library's callbacks do to the console: controllers, commands, the strips,
// solo lists, aux-send nodes, bank and layer presses and the video maps.
#include <cmath>
#include <limits>
#include <vector>

#include "external/RemoteCallbacks.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteRecords.h"
#include "external/RemoteVideo.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "modules/SoloModule.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// Carries out what the remote library asks of the console, behind the callbacks that
// RemoteCallbacks.cpp hands to the main thread. Channel references are turned into channels,
// either as they come or with their number offsets taken off, and controllers are then found on
// them by module, band and parameter. A changed value passes through the response table, may be
// taken by an open form, and is otherwise set and copied to the channels that follow. Commands go
// through ExecuteOrLog, which handles a few numbers itself and gives the rest to the command list,
// while bank and layer presses are turned into console commands. Requests that name something
// missing mostly end in a log line or a neutral answer.
constexpr int32_t LogDebug = 1;
constexpr int32_t LogError = 4;

constexpr uint8_t SoloParameter = 17;
// The source the macro commands of the remote interface run under.
constexpr int32_t RemoteMacroSource = 8;
// The security mode in which RemoteBankButton logs a press and does nothing more.
constexpr uint8_t smUnattended = 2;
// Tells "no such controller" apart from a real 0.0; the callback itself gives the same value when
// its hand-over fails.
constexpr float NoValue = -std::numeric_limits<float>::infinity();

void Log(const std::string& Text) { RemoteHubLog(LogDebug, Text); }

// The console's short name of a channel type in the hub's lines.
std::string TypeName(uint16_t Type) {
    // The range is tested on the 16-bit type before it is narrowed: 257 cut to a byte would pass
    // for type 1.
    if (Type >= 1 && Type <= 24) return ChannelTypeConsts(static_cast<uint8_t>(Type)).DefaultPrefix;
    return FormatText("Invalid type %d", Type);
}

std::string ChannelText(const tRemoteChannelRef& Ref) {
    return FormatText("%s channel %d", TypeName(Ref.Type).c_str(), Ref.Number);
}

std::string ControlText(const tControlID& ID) {
    return FormatText("P%d M%d B%d T%d C%d", ID.Parameter, ID.Module, ID.Band, ID.ChannelType, ID.Channel);
}

// The channel a reference names as it comes, without taking off its number offsets.
tChannel* UnresolvedChannel(const tRemoteChannelRef& Ref) {
    tConsole* c = Console();
    // Type 0 and types beyond one byte name no channel and give null, as does a missing console.
    return c && Ref.Type > 0 && Ref.Type <= 255 ? c->FindChannel(Ref.Type, Ref.Number) : nullptr;
}

tChannel* LogicalChannel(uint8_t Type, int32_t Number) {
    tConsole* c = Console();
    // Tested before the cast, because 65537 cut to 16 bits would find channel 1.
    return c && Number >= 0 && Number <= 0xFFFF ? c->FindChannel(Type, static_cast<uint16_t>(Number)) : nullptr;
}

// An aux's (or group's) logical number in Band becomes that channel's number.
void BandToChannelNumber(tControlID& ID, uint8_t Type) {
    // The low byte of a channel ID is its number within its type, and sends are kept by that
    // number. If the aux with logical number 3 has 5 in the low byte, Band 3 becomes 5. When no
    // such channel exists, Band stays as it was.
    if (tChannel* ch = LogicalChannel(Type, ID.Band)) ID.Band = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
}

tController* FindOn(tChannel& Channel, const tControlID& ID) {
    // The Channel and ChannelType in the ID play no part in the search; the channel passed in
    // decides.
    return Channel.FindController(ID.Module, ID.Band, ID.Parameter);
}

bool IsInputType(uint8_t Type) { return Type >= ctInputs && Type <= ctInputs + 3; }

tConsoleLayoutRec& Layout() { return Session().ConsoleLayout; }

// The fader banks' slot address: surface, layer and bank in bytes 2, 1 and 0.
int32_t SlotAddress(int32_t Surface, int32_t Layer, int32_t Bank) { return Surface * 65536 + Layer * 256 + Bank; }

int32_t CurrentLayerOf(int32_t Surface) {
    // Surfaces outside -1 to 6 answer layer 0 without touching the layout.
    return Surface >= -1 && Surface <= 6 ? Layout().Layout(Surface).CurrentLayer : 0;
}

// The channel on the assigned strip of the surface's current bank; null when none.
tChannel* AssignedStripChannel(int32_t Surface) {
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
    // AssignedStrip counts from 1, so strip 1 reads ChannelIDs[0] below. Anything outside 1 to
    // BankStrips means no assigned strip and must not reach the array.
    if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips || !Console()) return nullptr;
    const uint16_t id = bank->ChannelIDs[static_cast<size_t>(bank->AssignedStrip - 1)];
    // An ID of 0 marks a strip without a channel.
    return id ? Console()->FindChannelID(id) : nullptr;
}

// How a change from the library is copied to the channels that follow: 0, 2 value, 3 difference.
int32_t CopyKind(const tController& C) {
    int32_t kind = C.Lib ? C.Lib->DataType : 0;
    // Data type 1 leaves the choice to the response curve: curve 0, or no curve at all, copies the
    // value, and curve 1 copies the difference. With another curve the kind stays 1, for which
    // RemoteSetControllerValue copies nothing.
    if (kind == 1) {
        const uint8_t curve = C.CurrentResponseSeed ? static_cast<uint8_t>(C.CurrentResponseSeed->CurveType) : 0;
        if (curve == 0) kind = 2;
        else if (curve == 1) kind = 3;
    }
    // A controller ganged with a flag above 1 drops back to 0. That still lets the two fader
    // parameters named in RemoteSetControllerValue be copied.
    if (kind > 1 && C.Parent && C.Parent->GangedModules && C.Parent->GetGangFlag(C) > 1) kind = 0;
    return kind;
}

// Text is null for a numeric command; the special cases below test it, so a string command with
// the same numbers goes straight on to ExecuteText. The source scope lives until the function
// returns and so covers the nested commands too.
void ExecuteOrLog(int32_t ID, int32_t SubID, int32_t Index, int32_t Value, const std::string* Text) {
    // What the remote library asks for may only tighten the console lock.
    tCommandSourceScope source(tCommandSource::RemoteLibrary);
    tCommandList& list = CommandList();
    // Numbers beyond 16 bits name no command (cut, they would name another).
    if (ID < 0 || ID > 0xFFFF || SubID < 0 || SubID > 0xFFFF) {
        Log(FormatText("Unable to find matching command for %d:%d!", ID, SubID));
        return;
    }
    const auto id = static_cast<uint16_t>(ID), sub = static_cast<uint16_t>(SubID);

    // The unfolded processing view of a strip slot, asked for on layer 7.
    if (ID == 1700 && SubID == 17 && ((Index >> 8) & 0xFF) == 7 && !Text) {
        const int32_t surface = Index >> 16;
        // The slot sits in the upper half of Value and the on/off flag in bit 0: 327681 is slot 5,
        // on. The shift is made unsigned so that a set top bit does not give a negative slot.
        const int32_t slot = static_cast<int32_t>(static_cast<uint32_t>(Value) >> 16);
        // When the view is not switched, the request falls through and is treated as an ordinary
        // command.
        if (RemoteConsoleCalls().SwitchSlotProcessingView(surface, slot, (Value & 1) != 0)) {
            // The answer to the library carries an address lower by one, which takes one off the
            // bank byte: bank 3 goes back as bank 2. The sent Value is unchanged.
            LinkCalls().SendRemoteCommand(1700, 17, Index - 1, Value);
            return;
        }
    }

    // The record serves the log alone. A command without one is still passed on to the branches
    // and the command list below.
    const tCommandRec* rec = list.Find(id, sub);
    if (rec) Log(FormatText("Identified command %d:%d as %s", ID, SubID, rec->Description.str().c_str()));
    else if (ID != 2800) Log(FormatText("Unable to find matching command for %d:%d!", ID, SubID));

    if (ID == 1800 && (SubID == 232 || SubID == 233) && !Text) {
        // The previous and next snapshot keys: a macro assigned to the key stands in for the
        // snapshot step; without one, the step goes as a macro command of the remote interface.
        const size_t key = SubID == 232 ? 0 : 1;
        // With no macro on the key, the snapshot step is wrapped in a macro command whose control
        // ID carries the command number and sub-number, and is run at once.
        if (!MacroData().PrevNextMacros[key]) {
            tMacroCommandRec command;
            tControlID cid;
            cid.SetIDhi(id);
            cid.SetIDlo(sub);
            command.SetControlID(cid);
            ExecuteMacroCommand(command, RemoteMacroSource);
        }
        // The slot is read again: the step may have put a macro there.
        if (const tMacroRec* m = MacroData().PrevNextMacros[key]) {
            const int32_t at = MacrosList().IndexOf(m);
            // Recalled by its place in the macro list; a macro that is no longer in the list gives
            // a negative place and is skipped.
            if (at >= 0) list.Execute(MacroCommandSection, mcRecallMacro, at, 0, true);
        }
        return;
    }
    // These two open and close the node forms without going to the command list. Index says where,
    // Value is the logical number of an aux, and a negative Value asks for closing.
    if (ID == 2800 && (SubID == 5 || SubID == 6) && !Text) {
        const bool klang = SubID == 6;
        Log(FormatText(klang ? "Executing command from DLL -> app %d:%d (%d) with value %d"
                             : "Executing command %d:%d (%d) with value %d",
                       ID, SubID, Index, Value));
        tRemoteConsoleCalls& calls = RemoteConsoleCalls();
        // Done before Value is looked at, so other expanded forms close even when the aux is not
        // found and no node form opens.
        calls.CloseExpandedFormsExceptNode(Index, klang);
        if (Value >= 0) {
            if (tChannel* aux = LogicalChannel(ctAuxOutputs, Value)) calls.OpenNodeForm(Index, aux->DataRec.ID, klang);
        } else if (calls.NodeFormOpen(Index, klang)) {
            calls.CloseNodeForm(Index, klang);
        }
        return;
    }
    Log(FormatText("Executing command %d:%d (%d) with value %d", ID, SubID, Index, Text ? 0 : Value));
    if (Text) list.ExecuteText(id, sub, Index, *Text, false);
    else list.Execute(id, sub, Index, Value, false);
}

} // namespace

// Looks up the channel, then the controller, and logs which of the two was missing. The answer is
// the controller's current Value, not the NextValue that the setter compares with.
float RemoteGetControllerValue(const tRemoteChannelRef& Ref, const tControlID* ControlID) {
    // Control group requests use the reference as it comes; for the rest the number offsets are
    // taken off first. A null ControlID also takes the second way, so that a missing channel is
    // reported before a missing ID.
    tChannel* ch = ControlID && ControlID->Module == mtControlGroup ? UnresolvedChannel(Ref) : ResolveRemoteChannelRef(Ref);
    if (!ch) {
        Log("Channel not found for " + ChannelText(Ref));
        return NoValue;
    }
    if (!ControlID) {
        Log("ControlID not provided for " + ChannelText(Ref));
        return NoValue;
    }
    // A copy, because the band is rewritten below and the original belongs to the caller.
    tControlID id = *ControlID;
    if (id.Module == mtAuxSend) BandToChannelNumber(id, ctAuxOutputs);
    else if (id.Module == mtGroupSend) BandToChannelNumber(id, ctGroupOutputs);
    if (tController* c = FindOn(*ch, id)) return c->Value;
    // A strip without one of these two fader controllers counts as not muted, so it answers 0.0
    // and not "no value".
    if (id.Module == mtFader && (id.Parameter == 2 || id.Parameter == 28)) {
        Log("Controller not found for " + ControlText(id) +
            ", identified request for mute or vca mute setting to false");
        return 0.0f;
    }
    Log("Controller not found for " + ControlText(id) + "!");
    return NoValue;
}

// Finds the controller, settles the value, offers it to an open form, and failing that sets it,
// copies it to the following channels and arms the undo. The order matters: a value taken by a
// form must not be set or copied a second time.
int32_t RemoteSetControllerValue(int32_t Surface, const tRemoteChannelRef& Ref, const tControlID& ControlID,
                                 float Value) {
    tControlID id = ControlID;
    // For these output types the control ID is remapped before anything else, since the module,
    // band and parameter tests below have to see the remapped one.
    if (Ref.Type == ctAuxOutputs || Ref.Type == ctGroupOutputs || Ref.Type == ctMatrixOutputs)
        id = RemapRemoteInputControlID(id);
    tChannel* ch = ResolveRemoteChannelRef(Ref);
    if (!ch) return 0;
    id.Channel = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
    if (id.Module == mtAuxSend) BandToChannelNumber(id, ctAuxOutputs);
    tController* c = FindOn(*ch, id);
    // Infinities and NaN are refused before they can reach the response table or a channel. The
    // comparison is with NextValue, so repeating a change that is already on its way does nothing.
    if (!c || !std::isfinite(Value) || Value == c->NextValue) return 0;

    float value = Value;
    // These two controls skip the response table and keep the number the library sent.
    const bool asItComes = (id.Module == mtDynamics && id.Parameter == 18 && id.Band == 2) ||
                           (id.Module == mtDelay && id.Parameter == 8);
    if (!asItComes && c->CurrentResponseLUT) {
        // Replaces the value by the entry of the controller's response table that it falls on, so
        // the console holds one of the table's steps. An index outside 0 to 255 leaves the value
        // as sent.
        const int32_t at = c->ResponseLUTIndex(true, Value);
        if (at >= 0 && at < 256) value = (*c->CurrentResponseLUT)[static_cast<size_t>(at)];
    }
    const bool fromSurface = Surface >= 0 && Surface <= 15 && RemoteConsoleCalls().SurfaceOptionAll(Surface);

    // When the form selected on this surface takes the change, setting, copying and undo are left
    // to it.
    if (Surface >= 0 && Surface <= Globals().SurfaceCount &&
        RemoteConsoleCalls().UpdateThroughSelectedForm(Surface, *c, value))
        return 0;

    // Read before the controller is set, because a copied difference is measured from here: going
    // from 3.0 to 5.0 passes on +2.0 and lets the followers keep their distance.
    const float before = c->NextValue;
    c->SetFromSurface(fromSurface, value);
    // Taken from the ID as the library sent it, not from the remapped one.
    const bool otherTypes = !IsInputType(ControlID.ChannelType);
    auto copy = [&](bool Difference, float V) {
        CopyControllerUpdate(*ch, c->ID, Difference, otherTypes, false, fromSurface, false, false, V);
    };
    switch (CopyKind(*c)) {
    case 2: copy(false, value); break;
    case 3: copy(true, value - before); break;
    case 0:
        // These two fader parameters are copied by value even though their kind says not to copy;
        // other controllers of kind 0 stay on this channel.
        if (id.Module == mtFader && (id.Parameter == 3 || id.Parameter == 228)) copy(false, value);
        break;
    default: break;
    }
    // Several surfaces can have this channel on their assigned strip, so the undo is armed on each
    // one that does.
    for (int32_t s = Globals().FirstSurfaceNumber; s <= Globals().SurfaceCount; ++s)
        if (AssignedStripChannel(s) == ch) RemoteConsoleCalls().ArmProcessingUndo(s, *ch, otherTypes);
    return 0;
}

// Appends the controller's text to the library's string behind Target and answers -1, or answers 0
// when the channel or controller is missing. Parameter 255 asks for the channel's name, which has
// its own rules for finding both.
int32_t RemoteControllerText(const tRemoteChannelRef& Ref, const tControlID& ControlID, tRemoteHandle Target) {
    const bool name = ControlID.Parameter == 255;
    // Names are looked up with the number offsets taken off, except for multis; other texts use
    // the reference as it comes.
    tChannel* ch = name && Ref.Type != ctMultis ? ResolveRemoteChannelRef(Ref) : UnresolvedChannel(Ref);
    if (!ch) {
        Log("Channel not found for " + ChannelText(Ref));
        return 0;
    }
    tControlID id = ControlID;
    id.Channel = id.ChannelType = 0;
    tController* c = FindOn(*ch, id);
    // Not every channel keeps its name in the module asked for, so a name is also looked for in
    // the buss trim and then the control group module. The first one found is kept.
    for (uint8_t m : {mtBussTrim, mtControlGroup})
        if (!c && name) c = ch->FindController(m, id.Band, id.Parameter);
    if (!c) return 0;
    std::string text = GetStringValue(*c, false, c->Value).str();
    // A reference number above 30000 gets a suffix on its name: asked for 30005, a channel called
    // "Vox" answers "Vox L".
    if (name && Ref.Number > 30000) text += " L";
    // The function pointer may be null, in which case nothing is appended though the answer is
    // still -1.
    if (CorvexRemoteLib().AppendRemoteString)
        CorvexRemoteLib().AppendRemoteString(Target, text.data(), static_cast<int32_t>(text.size()));
    return -1;
}

void ExecuteRemoteCommand(int32_t ID, int32_t SubID, int32_t Index, int32_t Value) {
    ExecuteOrLog(ID, SubID, Index, Value, nullptr);
}

// Catches standard exceptions itself, so a failing string command leaves its own error line and
// does not reach the handler in OnMain. The closing log line is written after the command has
// returned.
void ExecuteRemoteStringCommand(int32_t ID, int32_t SubID, int32_t Index, const std::string& Text) {
    try {
        ExecuteOrLog(ID, SubID, Index, 0, &Text);
        Log(FormatText("Executing string command %d:%d (%d) with string: ", ID, SubID, Index) + Text);
    } catch (const std::exception&) {
        RemoteHubLog(LogError, "EXCEPTION CAUGHT WITH STRINIG COMMAND");
    }
}

void RemoteProcessingButton(int32_t Surface, int32_t Button, int32_t Kind) {
    // Kinds outside 1 to 5 and negative surfaces are dropped without a log line.
    if (Surface < 0 || Kind < 1 || Kind > 5) return;
    RemoteConsoleCalls().ProcessingButton(Surface, Button, Kind);
}

bool RemoteChannelSelect(int32_t Surface, int32_t Strip, bool Flag) {
    if (Surface < 0 || Surface > Globals().SurfaceCount || Strip < 1 || Strip > BankStrips) return false;
    // With Flag set, the selection is refused while the surface shows slot zero; without it, that
    // test is skipped.
    if (Flag && RemoteConsoleCalls().StripSlotZeroVisible(Surface)) return false;
    return RemoteConsoleCalls().ChannelSelect(Surface, Strip, Flag);
}

bool RemoteAssignStrip(int32_t Surface, int32_t Strip) {
    if (Surface < 0 || Surface > Globals().SurfaceCount || Strip < 1 || Strip > BankStrips || !Console()) return false;
    tChannel* ch = RemoteConsoleCalls().AssignStrip(Surface, Strip);
    if (!ch) return false;
    // Recorded after the strip was assigned, so a refused assignment leaves the last assigned
    // channel as it was.
    Console()->SetLastAssignedChannel(ch, Surface);
    return true;
}

// List 1 or 2 clears that solo list and 0 clears both. Channels are reached through the solo
// modules' active lists, and their solo controllers are changed one by one.
bool ClearRemoteSoloList(int32_t List) {
    if (List < 0 || List > 2) return false;
    const bool both = List == 0;
    bool answer = both;
    for (int32_t l = 1; l <= 2; ++l) {
        if (!both && l != List) continue;
        // Lists count from 1 and the solo modules from 0.
        tSoloModule* solo = SoloModuleAt(l - 1);
        if (!solo) continue;
        answer = !both;
        for (tChannel* ch : solo->ActiveSoloChannels()) {
            tController* c = ch ? ch->FindController(mtFader, 0, SoloParameter) : nullptr;
            if (!c) continue;
            // The solo controller holds a set of bits in a float, bit 0 for list 1 and bit 1 for
            // list 2, so it is rounded before the bits are used. Clearing list 2 on a channel with
            // value 3 leaves 1, and the channel stays soloed in list 1.
            const auto bits = static_cast<int32_t>(std::lround(c->Value));
            c->NonSurfaceInput(0, both ? 0.0f : static_cast<float>(bits & ~(1 << (l - 1))));
        }
    }
    return answer;
}

// Finds the send from the first channel to the second and reports the aux it leads to. Target is
// written on success alone.
bool RemoteAuxSendTarget(const tRemoteChannelRef& First, const tRemoteChannelRef& Second, tRemoteChannelRef& Target) {
    tChannel* source = UnresolvedChannel(First);
    tChannel* aux = UnresolvedChannel(Second);
    if (!source || !aux) return false;
    // Sends are stored under the number of their aux, the low byte of its channel ID. The cast
    // gives null when the source has no such send.
    auto* send = dynamic_cast<tAuxSendModule*>(source->FindModule(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID & 0xFF)));
    // Builds the channel ID back from its two halves, the type in the high byte and the send's
    // band in the low byte.
    tChannel* target = send && Console() ? Console()->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + send->ID.Band)) : nullptr;
    if (!target) return false;
    // The answer holds the type from the high byte and the logical number, which need not equal
    // the number in the low byte.
    Target = {static_cast<uint16_t>(target->DataRec.ID >> 8 == ctAuxOutputs ? ctAuxOutputs : target->DataRec.ID >> 8),
              target->DataRec.nLogicalChannel};
    return true;
}

// Answers 0 when the request is met, 1 when no processor is free, 2 when a node that is off is
// asked for request 3, 3 when a channel is missing and 4 for a missing send or an unknown request.
int32_t RemoteAuxSendNode(int32_t Screen, const tRemoteChannelRef& First, const tRemoteChannelRef& Second,
                          int32_t Request) {
    tChannel* source = ResolveRemoteChannelRef(First);
    tChannel* aux = ResolveRemoteChannelRef(Second);
    if (!source || !aux) return 3;
    const auto band = static_cast<uint8_t>(aux->DataRec.ID & 0xFF);
    auto* send = dynamic_cast<tAuxSendModule*>(source->FindModule(mtAuxSend, band));
    if (!send || !send->NodalInsertControl) return 4;
    tController& insert = *send->NodalInsertControl;
    // The insert control is a float that is given 1.0 or 2.0 here; anything from 0.1 in size
    // counts as on, which leaves room for rounding.
    const bool on = std::fabs(insert.Value) >= 0.1f;
    // The nodal commands count auxes from 0, so band 5 is index 4; the source goes along as its
    // full channel ID.
    const int32_t index = band - 1, value = source->DataRec.ID;
    switch (Request) {
    case 0: case 1:
        // Requests 0 and 1 both remove the processor. If there is none, they have nothing to do
        // and still answer 0.
        if (on) CommandList().Execute(NodalCommandSection, RemoveNodalProcessorCommand, index, value, true);
        return 0;
    case 2:
        if (!on) {
            // Processing is obtained before the add command is run; a negative result means none
            // could be had, and the operator is told on the screen that asked.
            if (ObtainProcessing(*send) < 0) {
                FormCalls().ShowInformation("Maximum Nodal Processors in use\r\nTo make this nodal processor "
                                            "available,\r\nremove processing from another aux send node",
                                            Screen);
                return 1;
            }
            CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, index, value, true);
        } else {
            // The processor is already there, so the insert control is simply set to 2.0; request
            // 3 sets it to 1.0.
            insert.SetFromSurface(false, 2.0f);
        }
        return 0;
    case 3:
        if (!on) return 2;
        insert.SetFromSurface(false, 1.0f);
        return 0;
    default: return 4;
    }
}

int32_t RemoteChannelStereoMode(const tRemoteChannelRef& Ref) {
    tChannel* ch = UnresolvedChannel(Ref);
    return ch ? ch->DataRec.StereoMode : 1;
}

int32_t RemoteChannelLogicalNumber(const tRemoteChannelRef& Ref) {
    tChannel* ch = Ref.Type == ctMultis ? UnresolvedChannel(Ref) : ResolveRemoteChannelRef(Ref);
    if (!ch) return 0;
    // A buss channel (however its reference names it) answers for the channel it is the buss of.
    if (ch->ChannelGroup() == ctBusses && ch->DataRec.BussID != 0) {
        tChannel* buss = Console()->FindChannelID(ch->DataRec.BussID);
        // A buss whose channel cannot be found answers 1, while a reference that finds no channel
        // at all answers 0 above.
        return buss ? buss->DataRec.nLogicalChannel : 1;
    }
    return ch->DataRec.nLogicalChannel;
}

uint16_t RemoteChannelID(const tRemoteChannelRef& Ref) {
    tChannel* ch = ResolveRemoteChannelRef(Ref);
    // No channel has ID 0, so 0 tells the library that the reference led nowhere.
    return ch ? ch->DataRec.ID : 0;
}

void RemoteControllerMeterRequest(const tRemoteChannelRef& Ref, const tControlID& ControlID) {
    tChannel* ch = ResolveRemoteChannelRef(Ref);
    if (!ch) {
        Log("Channel not found for " + ChannelText(Ref));
        return;
    }
    tController* c = FindOn(*ch, ControlID);
    if (!c) {
        Log("Controller not found for " + ControlText(ControlID) + "!");
        return;
    }
    ExternalCalls().ReportRemoteMeter(*c);
}

void RemoteLibraryLog(int32_t Level, const std::string& Text) { RemoteLog(Text, Level, "DLL"); }

void RemotePresetCommand(const tRemoteChannelRef& Ref, uint16_t SubID, int32_t Value) {
    tChannel* ch = ResolveRemoteChannelRef(Ref);
    // The library's value travels as the command's index and the channel ID as its value. If the
    // channel is not found, the command still runs with 0 in its place.
    CommandList().Execute(438, SubID, Value, ch ? ch->DataRec.ID : 0, true);
}

// Bank counts from 0 here. With LayerPress set, Bank is not used.
void RemoteBankLayerPress(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type, bool LayerPress) {
    // Type 1 repeats the press on the surfaces beside the centre (and the centre with the option).
    std::vector<int32_t> surfaces{Surface};
    if (Type == 1) {
        // Decides whether surface 3 joins in: a type 1 press on surface 2 goes to 2 and 1, and
        // with the option on to 2, 1 and 3. The pressed surface comes first and is not repeated.
        const int32_t last = ConsoleMapGlobals().ConsoleOptions.HoldBankScreenAffectsCentreScreen ? 3 : 2;
        for (int32_t s = 1; s <= last; ++s)
            if (s != Surface) surfaces.push_back(s);
    }
    for (int32_t s : surfaces) {
        if (LayerPress) {
            // A layer press carries the layer as the index and the surface as the value.
            CommandList().Execute(925, 0, Layer, s, true);
            continue;
        }
        // A surface outside 0 to 3 or a bank outside 0 to 5 is passed over; the loop goes on with
        // the next surface.
        if (s < 0 || s > 3 || Bank + 1 < 1 || Bank + 1 > 6) continue;
        // The bank key of the surface's current layer, pressed and released.
        CommandList().Execute(1700, 12, SlotAddress(s, CurrentLayerOf(s), Bank + 1), 0, true);
    }
}

void RemoteBankSwitch(int32_t Surface, int32_t Layer, int32_t Bank) {
    Log(FormatText("Received bank switch command for S%d L%d B%d", Surface, Layer, Bank));
    // An unfolded surface is folded back before the bank changes. Layer 7 stands for the unfolded
    // view and has no bank of its own, so such a request ends after the folding.
    if (RemoteConsoleCalls().SurfaceUnfolded(Surface)) RemoteConsoleCalls().FoldUnfolded(Surface);
    if (Layer != 7) RemoteBankLayerPress(Surface, Layer, Bank, 0, false);
}

void RemoteLayerSwitch(int32_t Surface, int32_t Layer) {
    Log(FormatText("Received switch layer command for S%d L%d", Surface, Layer));
}

void RemoteBankButton(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type) {
    Log(FormatText("Received bank button pressed for S%d L%d B%d (type=%d)", Surface, Layer, Bank, Type));
    // Tested before the folding, so in this mode a press leaves the unfolded view as it is too.
    if (ConsoleLockCalls().SecurityMode() == smUnattended) return;
    if (RemoteConsoleCalls().SurfaceUnfolded(Surface)) RemoteConsoleCalls().FoldUnfolded(Surface);
    if (Layer != 7) RemoteBankLayerPress(Surface, Layer, Bank, Type, false);
}

void RemoteLayerButton(int32_t Surface, int32_t Layer, int32_t Type) {
    Log(FormatText("Received layer button pressed for S%d L%d (type=%d)", Surface, Layer, Type));
    // The bank is a filler, as a layer press does not read it.
    RemoteBankLayerPress(Surface, Layer, 0, Type, true);
}

// Empties inputs and outputs together. AddRemoteVideoMapping does not replace an existing key, so
// a new set of mappings has to start from here.
void ClearRemoteVideoMaps() {
    RemoteVideoInputMap().clear();
    RemoteVideoOutputMap().clear();
}

bool AddRemoteVideoMapping(int32_t Key, int32_t Kind, int32_t Index, bool Connected, bool Mapped,
                           const std::string& Path) {
    constexpr int32_t FirstVideoChannel = 4864;
    // An index that would reach past the video channels names none of them.
    if ((Kind == 2 || Kind == 6) && (Index < 0 || Index > 0xFF - (Kind == 6 ? 6 : 0))) return false;
    tVideoDataRec rec;
    // Outputs are the default; kinds 1 and 2 switch to the input map in their own cases.
    tRemoteVideoMap* map = &RemoteVideoOutputMap();
    switch (Kind) {
    case 1: rec.channel_id = FirstVideoChannel, map = &RemoteVideoInputMap(); break;
    case 2: rec.channel_id = static_cast<uint16_t>(FirstVideoChannel + Index), map = &RemoteVideoInputMap(); break;
    // Index 2 becomes channel 4872 with the port name "SDI out 2".
    case 6: rec.channel_id = static_cast<uint16_t>(4870 + Index), rec.port_name = "SDI out " + std::to_string(Index); break;
    case 7: rec.channel_id = 4869, rec.port_name = "RTSP Out"; break;
    case 10: rec.channel_id = 4870, rec.port_name = "Display Port"; break;
    default: return false;
    }
    rec.connected = Connected ? 1 : 0;
    rec.mapped = Mapped ? 1 : 0;
    rec.RTSP_Path = Path;
    // A key that is already in the map keeps its old record, and the new mapping is reported as
    // failed.
    if (!map->emplace(Key, rec).second) {
        Log("mapping not sucessfull");
        return false;
    }
    Log(std::to_string(Key) + " mapped to :" + std::to_string(rec.channel_id));
    return true;
}

} // namespace zx
