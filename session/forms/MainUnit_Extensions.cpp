// The conversion steps for insert sends, the broadcast and theatre extensions, the surface
// sections, LCD colours and floating meters.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/TheatreFaderModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The channel kinds of the master section whose floating meters sit in the top left corner.
constexpr uint8_t MasterMeterChannelTypes[] = {1, 5, 6, 8, 11, 12, 16, 18};
// A meter with x below this counts as lying over the menu, and the Sv8 step adds the same amount,
// so a meter at x = 0 lands at 96, the first position that IsMeterOverMenu lets pass.
constexpr int16_t MenuWidth = 96;
constexpr int16_t ClassicMeterTop = 32;

bool IsIn(uint8_t Type, std::initializer_list<uint8_t> Types) {
    for (uint8_t t : Types)
        if (t == Type) return true;
    return false;
}

// The channel kinds whose first module carries an insert send in parameter 0.
bool HasInsertSend(uint8_t ChannelType) {
    return ChannelType == ctFX || ChannelType == 17 || (ChannelType >= 77 && ChannelType <= 126);
}

// These two codes sit in the low byte of a packed insert send value: 9 for destinations in console
// family A, 7 for the others.
constexpr uint8_t InsertSendSocketTypeA = 9;
constexpr uint8_t InsertSendSocketType = 7;
constexpr int32_t InsertSendTwoBandModule = 21;

// The two LCD colour palettes ($BBGGRR); the second serves models 23, 25 and 26.
constexpr std::array<std::array<uint32_t, 26>, 2> LCDPalettes = {{
    {0x808080, 0x0000FF, 0x0000C0, 0x00FF00, 0x00C000, 0x00FF80, 0xD2FFAE, 0xE4FF50, 0xFFE81A,
     0xFFDB2F, 0xFF5C2D, 0xD96200, 0xFF9F2B, 0xFFE2A6, 0xFFCD79, 0xFFEDCA, 0xF033FF, 0xE05080,
     0xFF5EC2, 0xE75AAE, 0xFFCDC6, 0x22EEFF, 0x09FFDA, 0x00DFB3, 0xBBFFD7, 0xF2FFDF},
    {0x000000, 0x0000FF, 0x0000C0, 0x00B400, 0x006000, 0x00A04F, 0x59C800, 0x98B400, 0xB4A100,
     0xB49400, 0xC82B00, 0xB45100, 0xB46200, 0xC88900, 0xB47200, 0xB47700, 0x9300A0, 0xA91F4C,
     0xFF059E, 0xC8007A, 0xFFCDC6, 0x00BDCE, 0x00B499, 0x008C70, 0x00C850, 0x808080},
}};

bool UsesSecondPalette(uint8_t ConsoleType) { return IsIn(ConsoleType, {23, 25, 26}); }


// Apply gets a reference into the channel's own record, so what it writes is the new meter
// position. Channels without the fmvMasterScreen flag are passed over, as are kinds for which the
// console has no group.
template <class F> void ForMasterMeters(F&& Apply) {
    tConsole* console = Console();
    if (!console) return;
    for (uint8_t t : MasterMeterChannelTypes) {
        tGroup* g = console->FindGroup(t);
        if (!g) continue;
        for (tChannel* ch : *g)
            if (ch->DataRec.FloatingMeterView & fmvMasterScreen) Apply(ch->DataRec.FloatingMeterPosition);
    }
}

} // namespace

// The value is packed: the kind in the top byte, the socket type in the low byte. Only kinds 1 to
// 7 and 16 with socket type 7 or 9 are changed, and the middle bytes are kept. For a family A
// destination 0x03000107 becomes 0x03000109; 0x08000107 comes back as it was, since kind 8 does
// not qualify. A second call for the same destination returns the same value.
int32_t SetInsertSendType(int32_t Value, uint8_t DestConsoleType) {
    const uint32_t v = static_cast<uint32_t>(Value);
    const uint32_t kind = v >> 24;
    const uint32_t socket = v & 0xFF;
    if (!((kind >= 1 && kind <= 7) || kind == 16) || (socket != InsertSendSocketType && socket != InsertSendSocketTypeA))
        return Value;
    const uint32_t wanted = InConsoleFamilyA(DestConsoleType) ? InsertSendSocketTypeA : InsertSendSocketType;
    return static_cast<int32_t>((v & 0xFFFFFF00u) | wanted);
}

// The live channels are converted first, and only when source and destination differ in family.
// The snapshots are gone through in either case; a value that already has the wanted socket type
// comes out of SetInsertSendType unchanged.
void ConvertInsertSends() {
    const uint8_t dest = DestinationChoice().DestConsoleType;
    const uint8_t source = Session().ConsoleType;
    if (InConsoleFamilyA(source) != InConsoleFamilyA(dest))
        if (tConsole* console = Console())
            for (tGroup* g : *console) {
                if (!HasInsertSend(g->ID)) continue;
                for (tChannel* ch : *g) {
                    if (ch->Count() == 0) continue;
                    tModule* first = ch->Items(0);
                    for (uint8_t band : {uint8_t{0}, uint8_t{1}}) {
                        // Only ctFX channels carry a second insert send, in band 1; for the other
                        // kinds the loop ends after band 0.
                        if (band == 1 && g->ID != ctFX) break;
                        tController* c = first->FindController(band, 0);
                        if (!c) continue;
                        // The controller stores the packed integer in the bits of a float. It has
                        // to be read and written with bit_cast, as a numeric conversion would
                        // round or alter the packed bytes.
                        const int32_t bits = std::bit_cast<int32_t>(c->OutputValue);
                        const int32_t fresh = SetInsertSendType(bits, dest);
                        if (fresh != bits) c->SetOutputValue(true, true, std::bit_cast<float>(fresh));
                    }
                }
            }

    // The snapshots share most module snapshots, and one set already is left as it is by a
    // second setting: each channel's module snapshot is noted once while the snapshots after
    // one another hold the same, the notes made by reading the snapshots on up to five threads
    // (the walk waits for memory more than for a processor). The main thread sets them after.
    const tSnapshotList& list = SnapshotList();
    // Each part has its own table and list, so the reading threads share nothing that they write.
    // Last is indexed by the whole 16-bit channel ID, hence its 65536 entries.
    struct tPart {
        std::vector<const tModuleSnapshot*> Last = std::vector<const tModuleSnapshot*>(65536, nullptr);
        std::vector<tModuleSnapshot*> Found;
    };
    constexpr unsigned MaxParts = 5;
    // One part for each eight snapshots, but at least one and at most five: 7 snapshots give 1
    // part, 24 give 3, and 100 give 12, cut to 5.
    std::vector<tPart> parts(std::min<size_t>(MaxParts, std::max<size_t>(1, static_cast<size_t>(list.Count()) / 8)));
    for (tPart& p : parts) p.Found.reserve(list.Pool ? static_cast<size_t>(list.Pool->Count()) + 4096 : 4096);
    ReadSnapshotsInParts(list, static_cast<unsigned>(parts.size()), [&parts](unsigned Part, const tConsoleSnapshot& Snapshot) {
        tPart& part = parts[Part];
        // The walk asks ahead for the channel snapshots and their lists.
        constexpr int32_t Ahead = 16;
        // The prefetches run at two distances because the second depends on the first: the channel
        // snapshot is asked for 16 steps ahead, and 8 steps ahead, when it should have arrived, it
        // is read to ask for its module list. Both are bounded by the count, so the tail of the
        // walk asks for nothing.
        for (int32_t i = 0; i < Snapshot.Count(); ++i) {
            if (i + Ahead < Snapshot.Count()) __builtin_prefetch(&Snapshot.Items(i + Ahead)->ChannelID);
            if (i + Ahead / 2 < Snapshot.Count()) Snapshot.Items(i + Ahead / 2)->PrefetchModuleSnapshots();
            const tChannelSnapshot& cs = *Snapshot.Items(i);
            if (!HasInsertSend(static_cast<uint8_t>(cs.ChannelID >> 8)) || cs.Count() == 0) continue;
            tModuleSnapshot* ms = cs.Items(0);
            // The exchange stores the current pointer and compares the one before it. For a
            // channel whose snapshots hold A, A, B, A this notes A, B, A: only repeats in a row
            // are dropped. The same pointer can also be noted by two parts, which does no harm
            // because setting it twice gives the same value.
            if (std::exchange(part.Last[cs.ChannelID], ms) != ms) part.Found.push_back(ms);
        }
    });
    // Since several parts may have noted the same module snapshot, the writes stay in this one
    // loop after the reading has ended; done inside the parts they could race.
    for (const tPart& part : parts)
        for (tModuleSnapshot* found : part.Found) {
            tModuleSnapshot& ms = *found;
            for (uint8_t band : {uint8_t{0}, uint8_t{1}}) {
                // A module snapshot does not tell its channel's kind here, so the module type
                // decides whether there is a second band, where the live pass asks for ctFX.
                if (band == 1 && ms.TypeID != InsertSendTwoBandModule) break;
                const int32_t k = ms.FindControllerIndex(band, static_cast<uint8_t>(ms.TypeID), 0);
                if (k < 0) continue;
                tControllerSnapshot& c = ms.Data[static_cast<size_t>(k)];
                c.SetValueBits(static_cast<uint32_t>(SetInsertSendType(static_cast<int32_t>(c.ValueBits()), dest)));
            }
        }
}

// Channels that already have a matrix keep it, so running this again changes nothing. A new one
// takes its stereo mode from the channel's record.
void AddBussToBussMatrixes() {
    tConsole* console = Console();
    tGroup* g = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    if (!g) return;
    for (tChannel* ch : *g)
        if (!ch->BussToBussMatrix) ch->BussToBussMatrix = std::make_unique<tAudioSource>(ch->DataRec.StereoMode);
}

namespace {

// The channel kinds that carry a theatre fader: the inputs and outputs of kinds 1..7 and 16.
bool HasTheatreFader(uint8_t Kind) { return (Kind >= 1 && Kind <= 7) || Kind == 16; }

} // namespace

// Each new theatre fader starts at the level of the channel's main fader, when both faders have
// their control. KeepTheatreFaderLevels copies the other way.
void CreateTheatreFaderModules() {
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console) {
        if (!HasTheatreFader(g->ID)) continue;
        for (tChannel* ch : *g) {
            const uint16_t id = ch->DataRec.ID;
            std::unique_ptr<tModule> m = CreateModule(
                *ch, MakeControlID(static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF), 0, mtTheatreFader, 0));
            if (!m) continue;
            // The typed pointer has to be taken before the move: after Add the channel owns the
            // module and m is empty.
            auto* theatre = dynamic_cast<tTheatreFaderModule*>(m.get());
            ch->Add(std::move(m));
            const auto* fader = dynamic_cast<const tFaderModule*>(ch->FindModule(mtFader, 0));
            if (theatre && theatre->FaderControl && fader && fader->FaderControl)
                theatre->FaderControl->SetOutputValue(true, false, fader->FaderControl->OutputValue);
        }
    }
}

namespace {

// The talkback input's send level to an output channel (a buss leg sends through its buss),
// as the broadcast fader module finds it; null where the output takes no talkback.
tController* TalkbackSendLevel(const tChannel& Talkback, const tChannel& Output) {
    // A buss leg is looked up under the ID of its buss, so the kind and number below are those of
    // the output that really receives the talkback.
    const uint16_t id = Output.DataRec.ID >> 8 == ctBusses ? Output.DataRec.BussID : Output.DataRec.ID;
    const uint8_t kind = static_cast<uint8_t>(id >> 8), n = static_cast<uint8_t>(id & 0xFF);
    if (kind == ctGroupOutputs) {
        // All group outputs share one send module, with the output's number as the band. Matrix
        // outputs have a send module each, picked by that number, whose level is found by its
        // library name.
        const tModule* send = Talkback.FindFirstModule(mtGroupSend);
        return send ? send->FindController(n, 36) : nullptr;
    }
    if (kind == ctMatrixOutputs && ConsoleMapGlobals().ConsoleRec.nMatrixInputs < 32)
        if (const tModule* send = Talkback.FindModule(mtMatrixSend, n))
            for (tController* c : *send)
                if (c->Lib && c->Lib->Name.view() == "send level") return c;
    return nullptr;
}

// The talk level whose difference with the dim is the send level, to the last bit where the
// talk level's range allows.
float TalkLevelFor(const tController& Level, float Send, float Dim) {
    // This range serves controls without a response table. With one, the smaller and larger of its
    // two end values are taken, so a falling table works as well as a rising one.
    float lo = -150.0f, hi = 10.0f;
    if (Level.Lib && Level.Lib->ResponseLUT) {
        lo = std::min((*Level.Lib->ResponseLUT)[0], (*Level.Lib->ResponseLUT)[255]);
        hi = std::max((*Level.Lib->ResponseLUT)[0], (*Level.Lib->ResponseLUT)[255]);
    }
    // The send level is talk level minus dim, so the sum is the starting guess: a send of -20 with
    // a dim of 10 gives -10. A send of 5 with the same dim would need 15 and stops at the top of
    // the default range, 10.
    float v = std::clamp(Send + Dim, lo, hi);
    // Rounding in the sum can make v - Dim miss Send by a last bit. Up to four steps to the
    // neighbouring float, towards the side that is short, try to close the gap without leaving the
    // range.
    for (int i = 0; i < 4 && v - Dim != Send; ++i) {
        const float next = std::nextafter(v, v - Dim < Send ? hi : lo);
        if (next < lo || next > hi) break;
        v = next;
    }
    return v;
}

} // namespace

// Works out each output's talk level from the send level that the first talkback channel holds for
// it. Outputs without a talk level control or a matching send are left alone, and a missing dim
// control counts as a dim of 0.
void KeepTalkbackSendLevels() {
    tConsole* console = Console();
    const tGroup* tb = console ? console->FindGroup(ctTalkbackInput) : nullptr;
    const tChannel* talkback = tb && tb->Count() > 0 ? tb->Items(0) : nullptr;
    if (!talkback) return;
    for (tGroup* g : *console) {
        if (g->ID != ctGroupOutputs && g->ID != ctBusses && g->ID != ctMatrixOutputs) continue;
        for (tChannel* ch : *g) {
            auto* fader = dynamic_cast<tFaderModule*>(ch->FaderModule);
            const tController* send = TalkbackSendLevel(*talkback, *ch);
            if (!fader || !fader->TalkLevelControl || !send) continue;
            const float dim = fader->TalkDimControl ? fader->TalkDimControl->OutputValue : 0.0f;
            fader->TalkLevelControl->SetOutputValue(true, false, TalkLevelFor(*fader->TalkLevelControl, send->OutputValue, dim));
        }
    }
}

// Here the theatre fader is the source and the main fader the target, the reverse of
// CreateTheatreFaderModules. Channels that lack either control keep their level.
void KeepTheatreFaderLevels() {
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console) {
        if (!HasTheatreFader(g->ID)) continue;
        for (tChannel* ch : *g) {
            const auto* theatre = dynamic_cast<const tTheatreFaderModule*>(ch->FindFirstModule(mtTheatreFader));
            const auto* fader = dynamic_cast<const tFaderModule*>(ch->FindModule(mtFader, 0));
            if (theatre && theatre->FaderControl && fader && fader->FaderControl)
                fader->FaderControl->SetOutputValue(true, false, theatre->FaderControl->OutputValue);
        }
    }
}

void SetSurfaceSectionCount() {
    const uint8_t dest = DestinationChoice().DestConsoleType;
    // A reference into the session, so the assignments below store directly; for a destination in
    // none of the lists the old count stands.
    int32_t& n = Session().SurfaceSectionCount;
    if (IsIn(dest, {14, 16, 21, 22})) n = 2;
    else if (dest == 18) n = 1;
    else if (IsIn(dest, {15, 17, 19, 20, 23, 24, 25, 26})) n = 3;
}

// Palettes are numbered from 1. Entry 0 is never compared: its colour, an unknown colour and a bad
// palette number all give 0.
int32_t LCDColourIndex(int32_t Palette, uint32_t Colour) {
    if (Palette < 1 || Palette > 2) return 0;
    const auto& p = LCDPalettes[static_cast<size_t>(Palette - 1)];
    for (int32_t i = 25; i >= 1; --i)
        if (p[static_cast<size_t>(i)] == Colour) return i;
    return 0;
}

uint32_t LCDPaletteColour(int32_t Palette, int32_t Index) {
    if (Palette < 1 || Palette > 2 || Index < 0 || Index > 25) return 0;
    return LCDPalettes[static_cast<size_t>(Palette - 1)][static_cast<size_t>(Index)];
}

// Colours move by position: 0x00FF00 is entry 3 of the first palette and becomes entry 3 of the
// second, 0x00B400. A colour not found in the palette it is looked up in gets entry 0 of the new
// one.
void ConvertLCDColours(uint8_t oldConsoleType) {
    const uint8_t dest = DestinationChoice().DestConsoleType;
    const bool second = UsesSecondPalette(dest);
    const int32_t from = second ? 1 : 2;
    const int32_t to = second ? 2 : 1;
    auto map = [from, to](uint32_t Colour) { return LCDPaletteColour(to, LCDColourIndex(from, Colour)); };
    if (tChannelBanks* banks = ChannelBanks())
        for (tChannelBankRec* bank : *banks) bank->LCDColour = map(bank->LCDColour);
    // Macro colours need mapping only when the old and new models use different palettes; going
    // from model 23 to 25 leaves them as they are.
    if (second == UsesSecondPalette(oldConsoleType)) return;
    MacroCalls().MapMacroColours(map);
}

// Only x is tested, and the first hit ends the search: 95 is over the menu, 96 is not.
bool IsMeterOverMenu() {
    const tConsole* console = Console();
    if (!console) return false;
    for (uint8_t t : MasterMeterChannelTypes) {
        const tGroup* g = console->FindGroup(t);
        if (!g) continue;
        for (const tChannel* ch : *g)
            if ((ch->DataRec.FloatingMeterView & fmvMasterScreen) && ch->DataRec.FloatingMeterPosition.x < MenuWidth)
                return true;
    }
    return false;
}

// All meters on the master screen move by the same amount, not just those over the menu, so their
// spacing is kept. Each further call would shift them again.
void MoveMasterFloatingMetersForSv8() {
    ForMasterMeters([](tMeterPosition& p) { p.x = static_cast<int16_t>(p.x + MenuWidth); });
}

// Only meters in the top 32 rows move: y = 10 becomes 42, while y = 32 stays.
void MoveMasterFloatingMetersForClassic() {
    ForMasterMeters([](tMeterPosition& p) {
        if (p.y < ClassicMeterTop) p.y = static_cast<int16_t>(p.y + ClassicMeterTop);
    });
}

} // namespace zx
