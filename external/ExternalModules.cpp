/*
 * Keeps the map from external object numbers to console channels and runs the per-channel module
 * that fills it. Controller changes pass through ProcessOutput, which enforces the chosen kind of
 * control, mirrors AFM stereo pairs and hands number and mapping changes to
 * ProcessExternalChannelNumber, where map entries are removed and added. Incoming commands go the
 * other way: ProcessMessage and ProcessMeyerMessage look their object number up in the map and
 * execute a macro command for each entry they serve. Both sides share the session's list and the
 * console's option bits.
 */
#include "external/ExternalModules.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "external/SoftCommands.h"
#include "foundation/FormCalls.h"
#include "foundation/MacroCalls.h"
#include "modules/FaderModule.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Fields sit little-endian in the raw block. Offsets count from the start of the item: area at 4,
// channel type at 6, channel number at 8 and the right-leg byte at 10, which makes the 11 bytes of
// ItemSize.
uint16_t Word(const tDataItem& Item, size_t At) { return tPXStream::FromLE<uint16_t>(Item.Block() + At); }

uint8_t MainTypeOf(const tChannel& Channel) { return MainChannelType(Channel.DataRec.ID); }

bool PointsAt(const tDataItem& Item, const tChannel& Channel) {
    return tExternalChannelList::ChannelType(Item) == MainTypeOf(Channel) &&
           tExternalChannelList::ChannelNumber(Item) == Channel.DataRec.nLogicalChannel;
}

struct tAFMLayer {
    int32_t Layer = 1;
};

tAFMLayer& AFMLayer() {
    static tAFMLayer l;
    return l;
}

void ResetAFMLayer() { AFMLayer() = tAFMLayer{}; }


// An element of the console's ExternalOptions.
bool Option(uint8_t Element) { return (ConsoleMapGlobals().ConsoleRec.ExternalOptions >> Element) & 1; }

uint16_t KeyOf(float Value) { return static_cast<uint16_t>(RoundValue(Value)); }

// A missing controller reads as 0, the same as no kind or no number, and Set below drops writes to
// one, so callers need no null checks.
float Out(const tController* C) { return C ? C->OutputValue : 0.0f; }

void Set(tController* C, float Value) {
    if (C) C->SetOutputValue(true, false, Value);
}

// The binding of the controller's soft command when its range is not 0..1.
const tProtocolRec* ScaledBinding(const tController& C) {
    const tSoftCommandRec* cmd = SoftCommandList().FindCommand(C.ID);
    const tProtocolRec* p = cmd ? cmd->Binding() : nullptr;
    // A range of 0..1 needs no conversion and counts as no binding, so a null result sends both
    // callers to their unscaled path.
    if (!p || (p->MinValue == 0.0f && p->MaxValue == 1.0f)) return nullptr;
    return p;
}

std::string LibraryText(const tController& C, float Value) {
    return C.Lib ? ControllerValueText(*C.Lib, Value).str() : std::string();
}

std::string Formatted(const char* Format, double Value) {
    char t[64];
    std::snprintf(t, sizeof t, Format, Value);
    return t;
}

// Channel types 1-4 and 20-23 of a logical channel number: the bank by the number's high byte.
uint8_t BankedType(uint16_t ChannelType, uint16_t Number) {
    // Number 300 has the high byte 1, so type 1 becomes 2; ProcessMessage then adds the low byte
    // 44, giving the ID 2 * 256 + 44 = 556. Numbers below 256 keep their type.
    if (ChannelType == 1) return static_cast<uint8_t>(1 + Number / 256);
    if (ChannelType == 20) return static_cast<uint8_t>(20 + Number / 256);
    return static_cast<uint8_t>(ChannelType);
}


} // namespace

// ---- The list ----

tExternalChannelList::tExternalChannelList() : tDataList(128, "ExtChannelList") {}

uint16_t tExternalChannelList::Area(const tDataItem& Item) { return Word(Item, 4); }
uint16_t tExternalChannelList::ChannelType(const tDataItem& Item) { return Word(Item, 6); }
uint16_t tExternalChannelList::ChannelNumber(const tDataItem& Item) { return Word(Item, 8); }
bool tExternalChannelList::RightLeg(const tDataItem& Item) { return Item.Block()[10] != 0; }

// Search leaves i on an entry of the key and the walk only goes forward, so it counts on i being
// the first of the equal keys. The list is sorted, so the first different key ends the walk.
int tExternalChannelList::FindChannelIndex(uint16_t Key, const tChannel& Channel) const {
    int i = 0;
    if (!Search(Key, i)) return -1;
    for (; i < Count() && Items(i)->Key() == Key; ++i)
        if (PointsAt(*Items(i), Channel)) return i;
    return -1;
}

bool tExternalChannelList::ContainsChannel(uint8_t aChannelType, uint16_t aChannelNumber) const {
    for (const tDataItem* e : *this)
        if (ChannelType(*e) == aChannelType && ChannelNumber(*e) == aChannelNumber) return true;
    return false;
}

bool tExternalChannelList::CheckForExtChannelInList(uint16_t Key) const {
    int i = 0;
    return Search(Key, i);
}

tChannel* tExternalChannelList::ReturnChannelOfExtChannel(uint16_t Key) const {
    int i = 0;
    if (!Search(Key, i)) return nullptr;
    while (i + 1 < Count() && Items(i + 1)->Key() == Key) ++i;
    const tConsole* console = Console();
    return console ? console->FindChannel(ChannelType(*Items(i)), ChannelNumber(*Items(i))) : nullptr;
}

void tExternalChannelList::AddChannel(uint16_t Key, uint16_t aArea, const tChannel& Channel, bool aRightLeg) {
    const int known = FindChannelIndex(Key, Channel);
    tDataItem* e = known >= 0 ? Items(known) : CreateItem(ItemSize, Key);
    // The area is written for old and new entries alike. Type, number and leg are fixed when the
    // entry is made, so reporting the same pair again refreshes its area and adds no duplicate;
    // other channels may still share the number.
    tPXStream::ToLE(aArea, e->Block() + 4);
    if (known >= 0) return;
    tPXStream::ToLE<uint16_t>(MainTypeOf(Channel), e->Block() + 6);
    tPXStream::ToLE<uint16_t>(Channel.DataRec.nLogicalChannel, e->Block() + 8);
    e->Block()[10] = aRightLeg ? 1 : 0;
}

void tExternalChannelList::RemoveChannel(uint16_t Key, const tChannel& Channel) {
    const int i = FindChannelIndex(Key, Channel);
    if (i >= 0) Delete(i);
}

// Works on a copy: the control ID is first brought to a plain object number and parameter, then
// takes each target's ID in turn before execute writes it into the record.
void tExternalChannelList::ProcessMessage(const tMacroCommandRec& Incoming) const {
    tMacroCommandRec command = Incoming;
    tControlID id = command.ControlID();
    const bool dnb = Option(ekDnB), afm = Option(ekAFM);
    uint16_t key = id.Channel;
    // The d&b mapping area or the AFM layer that the Channel byte carries, with the object in
    // the Band byte; no condition otherwise.
    const bool byArea = dnb && (id.Parameter == 10 || id.Parameter == 12);
    const bool byLayer =
        !byArea && afm && (id.Parameter == 13 || id.Parameter == 16 || id.Parameter == 23 || id.Parameter == 26);
    uint8_t zone = 0;
    if (byArea || byLayer) {
        // Channel byte 2 with Band byte 7 means zone 2, object 7. The object moves to the Channel
        // byte and Band is cleared, so from here on the ID has the form of a command without a
        // zone.
        zone = id.Channel;
        key = id.Band;
        id.Band = 0;
        id.Channel = static_cast<uint8_t>(key);
    }
    // Parameter 14 drives 29 as its partner in ProcessOutput, so 29 is folded into 14, which the
    // shift below leaves alone for either leg.
    if (afm && id.Parameter == 29) id.Parameter = 14;
    const tConsole* console = Console();
    auto execute = [&] {
        command.SetControlID(id);
        MacroCalls().ExecuteMacroCommand(std::span<const uint8_t>(command.Bytes(), command.Capacity()), 3);
    };
    int i = 0;
    if (!Search(key, i)) {
        // Under ekDnB and ekSpacemap a number without an entry is dropped. Otherwise the ID may
        // name a console channel directly, and the command is executed as it came unless that
        // channel has an entry of its own, in which case it answers to its external number
        // instead.
        if (dnb || Option(ekSpacemap)) return;
        const tChannel* named = console ? console->FindChannelID(id.IDhi()) : nullptr;
        if (!named || !ContainsChannel(MainTypeOf(*named), named->DataRec.nLogicalChannel)) execute();
        return;
    }
    for (; i < Count() && Items(i)->Key() == key; ++i) {
        const tDataItem& e = *Items(i);
        if (afm) {
            // The right object of a stereo channel carries its parameters 10 higher; the
            // shift stays for the later entries of the key.
            uint8_t& p = id.Parameter;
            // Parameter 10 goes out as 20 for a right object, and 20 becomes 10 for a left one. 14
            // and 24 are exempt and reach either leg unchanged.
            if (RightLeg(e) && p < 20 && p != 14) p = static_cast<uint8_t>(p + 10);
            else if (!RightLeg(e) && p >= 20 && p != 24 && p != 29) p = static_cast<uint8_t>(p - 10);
        }
        // Zone 0 admits each entry. An area is compared with the entry's own, a layer with the one
        // current AFM layer, so a command for layer 2 does nothing while layer 1 is current.
        const bool served = byArea ? (zone == 0 || zone == Area(e))
                                   : (!byLayer || zone == 0 || zone == CurrentAFMLayer());
        if (!served) continue;
        const tChannel* target = console ? console->FindChannel(ChannelType(e), ChannelNumber(e)) : nullptr;
        id.SetIDhi(target ? target->DataRec.ID
                          : static_cast<uint16_t>(BankedType(ChannelType(e), ChannelNumber(e)) * 256 +
                                                  (ChannelNumber(e) & 0xFF)));
        execute();
    }
}

void tExternalChannelList::ProcessMeyerMessage(const tMacroCommandRec& Incoming) const {
    tMacroCommandRec command = Incoming;
    // The key is taken out first because Index is overwritten with a channel number for each
    // entry. An Index of 65541 gives key 5.
    const uint16_t key = static_cast<uint16_t>(command.Index() & 0xFFFF);
    int i = 0;
    if (!Search(key, i)) return;
    for (; i < Count() && Items(i)->Key() == key; ++i) {
        command.SetIndex(ChannelNumber(*Items(i)));
        MacroCalls().ExecuteMacroCommand(std::span<const uint8_t>(command.Bytes(), command.Capacity()), 3);
    }
}

tExternalChannelList& ExternalChannels() { return Session().Part<tExternalChannelsPart>().List; }

void RemoveAllExternalChannels() { ExternalChannels().RemoveAllChannels(); }

int32_t& CurrentAFMLayer() { return AFMLayer().Layer; }


// ---- The module ----

tExternalModule::tExternalModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // Controllers are recognised by parameter number. A field whose parameter the module lacks
    // stays null, so uses go through Out and Set or test the pointer first.
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case 3: SoloControl = c; break;
            case 5: ChannelNumberControl = c; break;
            case 6: LISAStereoControl = c; break;
            case 7: LISAEnabledControl = c; break;
            case 8: ExternalViewControl = c; break;
            case 9: ExternalTypeControl = c; break;
            case 10: LISAPanControl = c; break;
            case 11: DnBMappingControl = c; break;
            case 12: LISADistanceControl = c; break;
            case 13: AFMRevMuteControl = c; break;
            case 14: AFMWidthControl = c; break;
            case 15: AFMSubMuteControl = c; break;
            case 16: AFMRevControl = c; break;
            case 17: AFMMappingControl = c; break;
            case 18: AFMSubControl = c; break;
            case 19: AFMStereoControl = c; break;
            case 20: AFMRPanControl = c; break;
            case 21: AFMDelayRControl = c; break;
            case 22: AFMRDistanceControl = c; break;
            case 23: AFMRevRMuteControl = c; break;
            case 24: AFMSpreadControl = c; break;
            case 25: AFMSubRMuteControl = c; break;
            case 26: AFMRevRControl = c; break;
            case 27: AFMPrevChannelNumber = c; break;
            case 28: AFMSubRControl = c; break;
            case 29: AFMWidthRControl = c; break;
            case 33: FaderControl = c; break;
            case 34: MuteControl = c; break;
            default: break;
        }
    }
}

tExternalModule::~tExternalModule() {
    // A console of a session that is no longer (or not yet) running keeps no entries here.
    tChannel* ch = Channel();
    if (!ch || !ch->OfRunningSession() || !ChannelNumberControl || ChannelNumberControl->OutputValue == 0) return;
    if (tExternalChannelsPart* part = Session().FindPart<tExternalChannelsPart>())
        part->List.RemoveChannel(KeyOf(ChannelNumberControl->OutputValue), *ch);
}

tController* tExternalModule::Param(uint8_t Parameter) const {
    for (tController* c : *this)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

bool tExternalModule::Stereo() const {
    const tChannel* ch = Channel();
    return ch && ch->DataRec.StereoMode == 2;
}

void tExternalModule::ResendControllers() {
    tModule::ResendControllers();
    if (ID.ChannelType == ctSoftChannels || !LISAStereoControl) return;
    // A stereo channel needs a link other than 0 and a mono channel a link of 0. Only a
    // contradicting value is replaced, so a stereo link of 1 survives a resend.
    const float link = LISAStereoControl->OutputValue;
    if (Stereo() && link == 0) Set(LISAStereoControl, 3);
    else if (!Stereo() && link != 0) Set(LISAStereoControl, 0);
}

void tExternalModule::ProcessOutput(tController& Controller) {
    tChannel* ch = Channel();
    const float v = Controller.OutputValue;
    const bool afm = Option(ekAFM), afmStereo = afm && Stereo();
    // The partner of an AFM stereo pair takes the value.
    auto partner = [&](tController* Other) {
        if (afmStereo) Set(Other, v);
    };
    switch (Controller.ID.Parameter) {
        case 5:
            // AFM and Spacemap accept no number while the kind is 0. It is put back to 0 before
            // the map is updated, so no entry is made.
            if ((afm || Option(ekSpacemap)) && Out(ExternalTypeControl) == 0) Set(&Controller, 0);
            ProcessExternalChannelNumber();
            break;
        case 6:
            if (Option(ekLISA) && ID.ChannelType != ctSoftChannels)
                Set(&Controller, Stereo() ? (v >= 2 ? 3.0f : 1.0f) : 0.0f);
            break;
        case 7:
            // Acts only when this button and the kind disagree. Case 9 sets the button from the
            // kind, and then both say the same, so the two cases do not keep setting each other.
            if ((v == 1) != (Out(ExternalTypeControl) == 2)) {
                // With v at 0 or 1 this gives ekNone or ekLISA. The kind is set before the view
                // because case 8 turns a view down while the kind is 0.
                Set(ExternalTypeControl, 2 * v);
                Controller.Changes |= 1u << 3;
                Set(ExternalViewControl, v);
            }
            break;
        case 8: {
            if (!ch) break;
            if (v == 0) {
                // Bit 0 of ExternalControllers records that the view is open; the bits above it
                // belong to the kinds set in case 9.
                ch->DataRec.ExternalControllers &= static_cast<uint8_t>(~1u);
            } else if (Out(ExternalTypeControl) != 0) {
                ch->DataRec.ExternalControllers |= 1;
            } else {
                Set(&Controller, 0);
            }
            // Reads the controller and not v, since the branch above may have put the value back
            // to 0.
            FormCalls().ShowExternalFrames(*ch, Controller.OutputValue != 0);
            break;
        }
        case 9: {
            if (!ch) break;
            int32_t t = RoundValue(v);
            if (t == 0) {
                ch->DataRec.ExternalControllers = 0;
                if (Out(ExternalViewControl) != 0) {
                    Set(ExternalViewControl, 0);
                    FormCalls().ShowExternalFrames(*ch, false);
                }
            } else if (t > 0 && t < 16 && Option(static_cast<uint8_t>(t)) && ch->DataRec.StereoMode <= 2) {
                // The kind is its own bit number: ekAFM, 5, sets 32. Kinds above 7 can pass the
                // test but get no bit, since the field is written as one byte.
                if (t <= 7) ch->DataRec.ExternalControllers |= static_cast<uint8_t>(1u << t);
            } else {
                // A kind the console does not offer, or a stereo mode above 2, falls back to none.
                // t follows, so the lines below clear LISAEnabledControl and set no defaults.
                Set(&Controller, 0);
                t = 0;
            }
            Set(LISAEnabledControl, t == ekLISA ? 1.0f : 0.0f);
            if (ID.ChannelType == ctGroupOutputs) Set(ExternalViewControl, static_cast<float>(t));
            // A change copied from a linked channel or recalled from a snapshot keeps the values
            // that come with it.
            const bool copied = Controller.Changes & (chgFromSnapshot | chgNoGang);
            if (!copied && (t == ekGenericOSC || t == ekLISA || t == ekDnB || t == ekAFM || t == ekSpacemap))
                SetDefaults();
            break;
        }
        case 11:
            // Under ekDnB this controller holds the mapping area, so the channel's entry is
            // refreshed with it; otherwise it is the AFM partner of parameter 21.
            if (Option(ekDnB)) ProcessExternalChannelNumber();
            else partner(AFMDelayRControl);
            break;
        case 17:
        case 27:
            if (!afmStereo) break;
            ProcessExternalChannelNumber();
            Set(Controller.ID.Parameter == 17 ? AFMPrevChannelNumber : AFMMappingControl, v);
            break;
        case 13: partner(AFMRevRMuteControl); break;
        case 23: partner(AFMRevMuteControl); break;
        case 15: partner(AFMSubRMuteControl); break;
        case 25: partner(AFMSubMuteControl); break;
        case 16: partner(AFMRevRControl); break;
        case 26: partner(AFMRevControl); break;
        case 18: partner(AFMSubRControl); break;
        case 28: partner(AFMSubControl); break;
        case 21: partner(DnBMappingControl); break;
        case 14: partner(AFMWidthRControl); break;
        default: break;
    }
}

void tExternalModule::ProcessExternalChannelNumber() {
    tChannel* ch = Channel();
    if (!ch || !ChannelNumberControl) return;
    tExternalChannelList& list = ExternalChannels();
    const bool afmStereo = Option(ekAFM) && Stereo();
    const float previous = ChannelNumberControl->PrevOutputValue;
    const float present = ChannelNumberControl->OutputValue;
    // Old entries go before new ones are added. An AFM stereo channel moving from 5 to 6 gives up
    // 5 and 6, then takes 7 and 6; removing afterwards would delete the new entry at 6. An
    // unchanged number skips this and only has its area refreshed.
    if (previous != 0 && previous != present) {
        list.RemoveChannel(KeyOf(previous), *ch);
        if (afmStereo) list.RemoveChannel(KeyOf(previous + 1), *ch);
    }
    if (present == 0) return;
    uint16_t area = 0;
    if (Option(ekAFM)) area = static_cast<uint16_t>(RoundValue(Out(AFMMappingControl)));
    else if (Option(ekDnB)) area = static_cast<uint16_t>(RoundValue(Out(DnBMappingControl)));
    // An AFM stereo channel takes two neighbouring objects: the number itself for the left and the
    // next one for the right.
    if (afmStereo) list.AddChannel(KeyOf(present + 1), area, *ch, true);
    list.AddChannel(KeyOf(present), area, *ch, false);
}

void tExternalModule::SetDefaults() {
    tChannel* ch = Channel();
    auto set = [this](std::initializer_list<uint8_t> Parameters, float Value) {
        for (uint8_t p : Parameters) Set(Param(p), Value);
    };
    // The channel leaves the map with its number (both objects of an AFM stereo pair).
    auto clearNumber = [&] {
        if (!ch || !ChannelNumberControl) return;
        const float n = ChannelNumberControl->OutputValue;
        if (n != 0) {
            ExternalChannels().RemoveChannel(KeyOf(n), *ch);
            if (Option(ekAFM) && Stereo()) ExternalChannels().RemoveChannel(KeyOf(n + 1), *ch);
        }
        Set(ChannelNumberControl, 0);
    };
    switch (RoundValue(Out(ExternalTypeControl))) {
        case ekDnB:
            clearNumber();
            set({10, 12, 14}, 0.5f);
            set({11}, 0.0f);
            set({16}, 1.0f);
            ProcessExternalChannelNumber();
            break;
        case ekAFM: {
            clearNumber();
            set({6, 11, 13, 15, 17, 18, 27, 28}, 0.0f);
            set({10, 12, 14, 20, 22, 24}, 0.5f);
            set({16}, 0.875f);
            // These are options of the console and not of the channel, so choosing AFM on one
            // channel sets them for the others too.
            tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
            o.AFMLayerID = 4;
            o.AFMXYDAValue = 0;
            ProcessExternalChannelNumber();
            break;
        }
        case ekSpacemap:
            clearNumber();
            set({10, 12}, 0.5f);
            set({14, 16, 18}, 0.0f);
            break;
        case ekLISA:
            set({10}, 0.5f);
            set({12, 14, 16, 18}, 0.0f);
            break;
        default:
            for (tController* c : *this) {
                // Generic OSC takes its defaults from the soft command list. Parameters below 10
                // are left out because they hold the number, view and kind, including the type
                // controller this switch reads.
                if (c->ID.Parameter < 10 || c->ID.Parameter > 25) continue;
                const tSoftCommandRec* cmd = SoftCommandList().FindCommand(c->ID);
                if (!cmd) continue;
                float d = cmd->DefaultValue;
                // Brings the default from protocol units to 0..1: 50 in a range of 0 to 200
                // becomes 0.25. Equal limits would divide by zero, so then the default is used as
                // it stands.
                if (const tProtocolRec* p = cmd->Binding(); p && p->MaxValue != p->MinValue)
                    d = (d - p->MinValue) / (p->MaxValue - p->MinValue);
                Set(c, d);
            }
            break;
    }
}

void tExternalModule::CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower,
                                       int32_t Upper) {
    const tChannel* ch = Channel();
    if (!ch) return;
    const tChannelRec& r = ch->DataRec;
    auto& macros = MacroCalls();
    if (ParameterID == 33) {
        CheckFaderLimitMacros(r, OldPos, NewPos, Lower, Upper);
    } else if (ParameterID == 34) {
        if (NewPos == 0) {
            if (r.MuteOffMacro.Item) macros.MuteMacroTriggered(*r.MuteOffMacro.Item);
        } else if (r.MuteOnMacro.Item) {
            macros.MuteMacroTriggered(*r.MuteOnMacro.Item);
        }
    }
}

std::string tExternalModule::ExternalControllerString(const tController& Controller, float Value) const {
    const uint8_t p = Controller.ID.Parameter;
    std::string text;
    if (Option(ekLISA)) {
        if (p == 10 || p == 20) text = LibraryText(Controller, 2 * Value - 1);
        else if (p == 18 || p == 28) text = Value == 0 ? "OFF" : Formatted("%-2.1f", LinearToDB(Value));
        else text = LibraryText(Controller, Value);
    } else if (Option(ekSpacemap) && (p == 20 || p == 22 || p == 24 || p == 26)) {
        const tChannel* ch = Channel();
        if (ch) {
            const tMeyerExternalControlRec& m = MeyerExternalControlRec(ch->DataRec.ID);
            text = (p == 20 ? m.Name : p == 22 ? m.SpaceMapAName : p == 24 ? m.SpaceMapBName : m.TrajectoryName).str();
        }
    } else if (const tProtocolRec* b = Option(ekGenericOSC) ? ScaledBinding(Controller) : nullptr) {
        // Decimals follow the width of the range: 0.25 of 0 to 200 is shown as 50, of 0 to 20 as
        // 5.0 and of 0 to 2 as 0.50. fabs lets a range whose maximum lies below its minimum choose
        // the same way.
        const double range = static_cast<double>(b->MaxValue) - b->MinValue;
        const double x = b->MinValue + static_cast<double>(Value) * range;
        const double r = std::fabs(range);
        text = Formatted(r >= 100 ? "%.0f" : (r >= 10 ? "%.1f" : "%.2f"), x);
    } else {
        text = LibraryText(Controller, Value);
    }
    return text.substr(0, 31);
}

bool tExternalModule::CheckIfExtChannelNumberInList(uint16_t Number) const {
    return ExternalChannels().CheckForExtChannelInList(Number);
}

std::string tExternalModule::ReturnRealChannelString(uint16_t Number) const {
    const tChannel* ch = ExternalChannels().ReturnChannelOfExtChannel(Number);
    if (!ch) return {};
    const std::string prefix = ChannelTypeConsts(MainChannelType(ch->DataRec.ID)).DefaultPrefix;
    return prefix + " " + std::to_string(ch->DataRec.nLogicalChannel);
}

float tExternalModule::UserToConsoleValue(const tController& Controller, float UserValue) const {
    const uint8_t p = Controller.ID.Parameter;
    if (Option(ekLISA)) {
        // Undoes the display scaling of parameter 10: -1 gives 0, 0 gives 0.5 and 1 gives 1.
        if (p == 10) return (UserValue + 1) / 2;
        if (p == 18) return (UserValue + 80) / 80;
        return UserValue / 100;
    }
    if (const tProtocolRec* b = Option(ekGenericOSC) ? ScaledBinding(Controller) : nullptr; b && b->MaxValue != b->MinValue)
        return (UserValue - b->MinValue) / (b->MaxValue - b->MinValue);
    return UserValue / 100;
}

// The channel map and the Spacemap records go with the session; the AFM layer is the program's.
[[maybe_unused]] const bool ExternalModulesResetRegistered = RegisterUnitReset("ExternalModules", &ResetAFMLayer);

} // namespace zx
