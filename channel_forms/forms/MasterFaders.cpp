/*
 * Runs a panel of two halves of master fader strips with bank keys, and binds its controls to the
 * hardware of surface 0 (upper half) and of the followed surface (lower half). A bank switch
 * unbinds the old controls, loads the strips from the session's bank layout or from the sends of
 * the aux on the faders, then binds them again and redraws the key LCDs. The key handlers for
 * banks and flip go through commands, and the LCD keys change the surface's fader function
 * directly. Surfaces reach the form through a registered service object that does nothing while no
 * form exists. The last part feeds a channel's meters to a pair of bridge positions.
 */
#include "channel_forms/forms/MasterFaders.h"

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "links/Metering.h"
#include "platform/Bitmap32.h"
#include "platform/UnitState.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The form that the service calls act on. The first form constructed takes the place, and its
// destructor empties it again.
TMasterFadersForm* FForm = nullptr;
// A unit reset drops the pointer without freeing the form, so ownership stays with whoever created
// it.
[[maybe_unused]] const bool MasterFadersResetRegistered = RegisterUnitReset("MasterFaders", [] { FForm = nullptr; });

constexpr int32_t StripPitch = 85, MasterFadersStripHeight = 380, MasterFadersFaderFrameHeight = 338;
// Keys repeat every 54 pixels (48 plus a gap of 6). The LCD key sits 4 * 54 = 216 below the top of
// its half and ends at 264, which leaves room for the flip key at 326 in the upper half.
constexpr int32_t KeysWidth = 96, KeyWidth = 80, MasterFadersKeyHeight = 48, KeyGap = 6;
constexpr int32_t KeyGlyphWidth = 50, KeyGlyphHeight = 36;
// Named apart from the touch form's style field TitleHeight, which would hide it.
constexpr int32_t MasterFadersTitleHeight = 24;
// Passed to the LCD drawing when a key has names to show; an empty bank passes 0 instead.
constexpr int32_t BankSeparator = 16;
constexpr uint8_t CurrentKeyColour = LCDCaptionColourIndex;   // 21
constexpr uint8_t AuxSendKeyColour = 17;
constexpr int32_t AuxGroup = ctAuxOutputs;
// Channel IDs of the aux and group busses, which a stereo master fader may copy to folded.
constexpr uint16_t FirstBussID = 1280, LastBussID = 1791;
// The control-group module's join/leave switch, on the strip's own channel.
constexpr uint32_t CGJoinLeaveHeader = 4119;
// The multi-channels, whose legs are their members.
constexpr uint8_t MasterFadersGroupMulti = 18;

// Halves are numbered -1 (lower) and 0 (upper), so they cannot index an array directly. This maps
// -1 to slot 0 and 0 to slot 1, for both the strips and the marked bank numbers.
size_t HalfSlot(int32_t Half) { return Half < 0 ? 0 : 1; }

// Null when there is no surface, so callers test the result before they touch hardware. The form's
// own strips and keys work without it.
tSurfaceSection* MasterFadersFaderSectionOf(int32_t S) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(S) : nullptr;
}

tMasterSection* MasterSectionOf() {
    tSurface* surface = GlobalSurface();
    return surface ? surface->MasterSection() : nullptr;
}

// Gives null for a missing bank list, an unknown index and a bank marked BankFree alike, so
// callers need a single test before reading the record.
const tChannelBankRec* UsableBank(int32_t BankIndex) {
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankIndex) : nullptr;
    return bank && bank->BankLocked != BankFree ? bank : nullptr;
}

// The order of the test matters: a usable bank proves that the bank list exists, so the second
// half may use the pointer.
bool EmptyBank(int32_t BankIndex) {
    const tChannelBanks* banks = ChannelBanks();
    return !UsableBank(BankIndex) || banks->BankEmpty(BankIndex);
}

// The three pictures of the bank keys: the current bank (a solid arrow, or a thin one while the
// LCD image is inverted) and any other bank (none).
std::shared_ptr<TBitmap32> ArrowPicture(int32_t Thickness) {
    auto b = std::make_shared<TBitmap32>(LCDImageWidth, LCDImageHeight);
    b->Clear(clTransparent32);
    // Draws a triangle pointing left, whose column x reaches x / 2 rows above and below the
    // middle: one pixel at x = 0, seven rows at x = 7. Thickness counts the filled columns from
    // the right, so 8 fills the whole shape, while 1 fills just the last column and leaves the two
    // slanted edges as an outline.
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = LCDImageHeight / 2 - x / 2; y <= LCDImageHeight / 2 + x / 2; ++y)
            if (x >= 8 - Thickness || y == LCDImageHeight / 2 - x / 2 || y == LCDImageHeight / 2 + x / 2)
                b->SetPixel(LCDImageWidth - 9 + x, y, clWhite32);
    return b;
}
const TBitmap32* LCDArrowImage() {
    // Built on the first call and held by the static pointer, so the raw pointer handed out stays
    // valid for later drawing.
    static const auto image = ArrowPicture(8);
    return image.get();
}
const TBitmap32* LCDThinArrowImage() {
    static const auto image = ArrowPicture(1);
    return image.get();
}
const TBitmap32* LCDNoArrowImage() {
    static const auto image = [] {
        auto b = std::make_shared<TBitmap32>(LCDImageWidth, LCDImageHeight);
        b->Clear(clTransparent32);
        return b;
    }();
    return image.get();
}
// Reads the option at the time of each drawing, so a changed inversion shows when a key is next
// redrawn.
const TBitmap32* CurrentArrow() { return LCDImageOptions().InvertLCDImage ? LCDThinArrowImage() : LCDArrowImage(); }

tPXButton32* MakeKey(TMasterFadersForm& Form, const std::string& Name, const std::string& Caption, int32_t Top) {
    auto* b = Make<tPXButton32>(&Form);
    b->SetName(Name);
    b->SetParent(&Form);
    b->SetBounds(8, Top, KeyWidth, MasterFadersKeyHeight);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->SetNumGlyphs(1);
    // The glyph is not shared: each key gets a bitmap of its own, so keys can show different bank
    // pictures.
    b->SetGlyphShared(false);
    auto glyph = std::make_shared<TBitmap32>(KeyGlyphWidth, KeyGlyphHeight);
    glyph->Clear(clTransparent32);
    b->SetGlyphs(glyph);
    return b;
}

} // namespace

// ---- The strips ----

TMasterStripForm::TMasterStripForm(TComponent* AOwner) : TLowerMasterChannelForm(AOwner) {
    // The label starts at 380 - 338 - 24 = 18 and ends at 38, four pixels above the fader frame,
    // which is moved down to 42. Changing either height constant shifts both.
    SetName("MasterStripForm");
    SetBounds(0, 0, StripPitch, MasterFadersStripHeight);
    ChannelLabel = Make<tPXLabel32>(this);
    ChannelLabel->SetName("ChannelLabel");
    ChannelLabel->SetParent(this);
    ChannelLabel->SetBounds(2, MasterFadersStripHeight - MasterFadersFaderFrameHeight - 24, StripPitch - 4, 20);
    ChannelLabel->SetAlignment(taCenter);
    // The channel's name sits above the master strip's fader frame.
    const int32_t top = MasterFadersStripHeight - MasterFadersFaderFrameHeight;
    MasterFaderMuteFrame->SetTop(top);
    BackgroundBevel->SetTop(top - 1);
}

// Calls TChannelForm's version by name. A null channel is allowed and blanks the label, which is
// how a strip is emptied before it is loaded again.
void TMasterStripForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    ChannelLabel->SetCaption(aChannel ? aChannel->DataRec.Title.str() : std::string());
}

// ---- The form ----

TMasterFadersForm* MasterFadersForm() { return FForm; }

// Builds both halves completely, but binds nothing to hardware; that waits for FormCreate. The
// height is 24 + 2 * 380 + 8 = 792, of which 4 pixels separate the halves.
TMasterFadersForm::TMasterFadersForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MasterFadersForm");
    SetTitle("Master Faders");
    SetCaption("Master Faders");
    SetBounds(0, 0, KeysWidth + MasterStrips * StripPitch + 4, MasterFadersTitleHeight + 2 * MasterFadersStripHeight + 8);
    for (int32_t half = -1; half <= 0; ++half) {
        // The upper half starts at 24, right under the title, and the lower half at 24 + 380 + 4 =
        // 408.
        const int32_t top = MasterFadersTitleHeight + (half == 0 ? 0 : MasterFadersStripHeight + 4);
        auto& keys = half == 0 ? UpperBankButtons : LowerBankButtons;
        const std::string prefix = half == 0 ? "Upper" : "Lower";
        for (int32_t n = 1; n <= MasterBankKeys; ++n) {
            tPXButton32* b = MakeKey(*this, prefix + "Bank" + std::to_string(n) + "Button", "BANK " + std::to_string(n),
                                     top + (n - 1) * (MasterFadersKeyHeight + KeyGap));
            // The tag carries both half and key: the upper keys take 1 to MasterBankKeys, and the
            // lower keys continue from there. BankButtonChange undoes this numbering, so the two
            // must change together.
            b->Tag = half == 0 ? n : n + MasterBankKeys;
            b->MessageHeader = static_cast<uint32_t>(b->Tag);
            b->OnChange = [this](TObject* Sender) { BankButtonChange(Sender); };
            keys[static_cast<size_t>(n - 1)] = b;
        }
        tPXButton32* lcd = MakeKey(*this, prefix + "LCDfunctionButton", "LCD", top + 4 * (MasterFadersKeyHeight + KeyGap));
        if (half == 0) {
            UpperLCDfunctionButton = lcd;
            lcd->OnChange = [this](TObject* Sender) { UpperLCDfunctionButtonChange(Sender); };
        } else {
            LowerLCDfunctionButton = lcd;
            lcd->OnChange = [this](TObject* Sender) { LowerLCDfunctionButtonChange(Sender); };
        }
        for (int32_t i = 1; i <= MasterStrips; ++i) {
            auto* strip = Make<TMasterStripForm>(this);
            strip->SetName(prefix + "Strip" + std::to_string(i));
            strip->SetParent(this);
            strip->nStrip = static_cast<uint8_t>(i);
            strip->SetBounds(KeysWidth + (i - 1) * StripPitch, top, StripPitch, MasterFadersStripHeight);
            strip->FinishCreate();
            strip->MainFaderFrame->Fader->Mark1Pos = 6;
            strip->MainFaderFrame->Fader->Mark2Pos = 17;
            // Strips are numbered from 1 in names and calls but from 0 in this array; StripForm
            // does the same conversion when reading.
            SideStripForms[HalfSlot(half)][static_cast<size_t>(i - 1)] = strip;
        }
    }
    FaderFlipButton = MakeKey(*this, "FaderFlipButton", "FLIP", MasterFadersTitleHeight + MasterFadersStripHeight - MasterFadersKeyHeight - KeyGap);
    FaderFlipButton->SetLatching(true);
    FaderFlipButton->OnChange = [this](TObject* Sender) { FaderFlipButtonChange(Sender); };
    auto arrow = [this](const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top) {
        auto* a = Make<tPXLabel32>(this);
        a->SetName(Name);
        a->SetParent(this);
        a->SetBounds(Left, Top, 16, 16);
        a->SetCaption(Caption);
        a->SetVisible(false);
        return a;
    };
    SurfaceLeftArrow = arrow("SurfaceLeftArrow", "<", 8, 4);
    SurfaceRightArrow = arrow("SurfaceRightArrow", ">", 72, 4);
    SurfaceLeftArrow2 = arrow("SurfaceLeftArrow2", "<", 8, MasterFadersTitleHeight + MasterFadersStripHeight - 16);
    SurfaceRightArrow2 = arrow("SurfaceRightArrow2", ">", 72, MasterFadersTitleHeight + MasterFadersStripHeight - 16);
    // A second form does not displace the first, so the service calls keep going to the form that
    // came first.
    if (!FForm) FForm = this;
}

// The test keeps a second form's destruction from cutting off the form that is registered.
TMasterFadersForm::~TMasterFadersForm() {
    if (FForm == this) FForm = nullptr;
}

// The keys are bound and the fader functions set to solo first, because the refresh that follows
// rebinds the strips under the function in force.
void TMasterFadersForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    AssignMasterScreenControls();
    RefreshMasterFaders();
}

// Undoes the bindings made by the form so that no surface object still points at a control about
// to be freed. If surface 0 is also the followed one, its section is simply unbound twice.
void TMasterFadersForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The surface keeps its objects; they stop driving this form's controls.
    for (int32_t S : {0, static_cast<int32_t>(FaderBanksState().FollowedSurface)}) {
        SurfaceFormCalls().CloseLCDMenu(S);
        if (tSurfaceSection* section = MasterFadersFaderSectionOf(S)) {
            for (int32_t n = 0; n < section->GetBankCount(); ++n) {
                tSurfaceAssigner::UnassignSwitch(section->GetBankSwitch(n));
                if (tSurfaceLCD* lcd = section->GetBankLCD(n)) SetScreenComponent(lcd, nullptr);
            }
            tSurfaceAssigner::UnassignSwitch(section->GetLCDFunctionSwitch());
            for (int32_t i = 1; i <= BankStrips; ++i) tSurfaceAssigner::UnassignChannelStrip(S, i);
        }
    }
    if (tMasterSection* master = MasterSectionOf()) {
        tSurfaceAssigner::UnassignSwitch(master->GetScreenFlipSwitch());
        for (int32_t i = 0; i < master->GetMasterFaderCount(); ++i) {
            tSurfaceAssigner::AssignFader(master->GetMasterFader(i), false, nullptr);
            tSurfaceAssigner::UnassignSwitch(master->GetMasterMuteSwitch(i));
            tSurfaceAssigner::UnassignSwitch(master->GetMasterSoloSwitch(i));
            if (tSurfaceLCD* lcd = master->GetMasterChannelLCD(i)) SetScreenComponent(lcd, nullptr);
        }
    }
    TTouchForm::FormClose(Sender, Action);
    // Set after the base call, so the form is freed whatever action the base chose.
    Action = caFree;
}

// Strip counts from 1. Out of range gives null, while any negative half means the lower one.
TMasterStripForm* TMasterFadersForm::StripForm(int32_t Half, int32_t Strip) const {
    if (Strip < 1 || Strip > MasterStrips) return nullptr;
    return SideStripForms[HalfSlot(Half)][static_cast<size_t>(Strip - 1)];
}

tPXButton32* TMasterFadersForm::BankButton(int32_t Half, int32_t Key) const {
    if (Key < 1 || Key > MasterBankKeys) return nullptr;
    return (Half == 0 ? UpperBankButtons : LowerBankButtons)[static_cast<size_t>(Key - 1)];
}

// Tells whether the followed surface shows an aux's sends instead of a bank; surface 0 is
// excluded. SendCount is the number of aux output channels and is 0 on the early returns, so
// callers must test the returned channel as well as the count.
tChannel* TMasterFadersForm::AuxOnFaders(int32_t S, int32_t& SendCount) const {
    SendCount = 0;
    if (S == 0 || S != FaderBanksState().FollowedSurface) return nullptr;
    tController* active = ActiveAuxToFadersControl();
    tConsole* console = Console();
    if (!active || !console) return nullptr;
    SendCount = console->ChannelCount(AuxGroup);
    return active->GetChannel();
}

// Puts bank N (counted from 1) of the current layer on the faders of S. It also serves as a
// refresh, since calling it with the bank already shown unbinds and rebinds everything. The order
// is fixed: stop fader input, choose the content, unbind, load the strips, bind, then record and
// draw the new bank.
void TMasterFadersForm::SwitchMasterFadersBank(int32_t S, int32_t N) {
    const int32_t h = HalfOf(S);
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(h);
    // N and the layer index the slot table further down, so both are checked before anything is
    // changed.
    if (N < 1 || N > MaxBanksPerLayer || layout.CurrentLayer >= BankLayoutRows) return;
    // If bands were holding the faders, this call first switches back to the current bank through
    // this same method, and the switch to N then continues from that state.
    if (S == 0) ReleaseMasterFaderOverrides(this);
    tSurfaceAssigner::DisableFaderInput(S);
    int32_t sends = 0;
    tChannel* aux = AuxOnFaders(S, sends);
    // Bank N shows sends while at least one is left for it. Were BankStrips 12 with 30 sends, bank
    // 3 would get count 30 - 24 = 6, and bank 4 would fail 30 > 36 and show its ordinary bank.
    const bool auxMode = aux && sends > BankStrips * (N - 1);
    const int32_t count = auxMode ? sends - BankStrips * (N - 1) : 0;

    tChannelBanks* banks = ChannelBanks();
    // A reference into the session's layout: assigning to slot below changes the stored layout,
    // not a copy.
    int16_t& slot = layout.Slots[layout.CurrentLayer][static_cast<size_t>(N - 1)];
    // A pending assignment is made on its own bank; the other banks show where it goes.
    tFaderFunctionState& functions = FaderFunctionState();
    if (functions.PendingBank != -1 && S >= 0 && S < FaderFunctionSurfaces) {
        uint8_t& code = functions.FaderFunction[static_cast<size_t>(S)];
        // Only these two codes are exchanged; a surface in another function keeps it while the
        // assignment is pending.
        if (code == ffAssignFaders || code == ffAssignTarget) code = slot == functions.PendingBank ? ffAssignFaders : ffAssignTarget;
    }
    // A slot without a usable bank gets a new one, whose key is stored in the layout, so the next
    // visit finds the same bank. This happens in aux mode too.
    if (banks && !UsableBank(slot)) slot = static_cast<int16_t>(banks->CreateBank(nullptr)->Key);
    const tChannelBankRec* bank = UsableBank(slot);
    tLCDMenu* menu = SurfaceLCDMenu(S);
    // Paired with DisplayButtons at the end: the menu gives way while the strips are rebound and
    // is put back over the finished bank.
    if (menu) menu->RestoreButtons();

    tSurfaceSection* section = MasterFadersFaderSectionOf(S);
    tConsole* console = Console();
    for (int32_t i = 1; i <= BankStrips; ++i) {
        TMasterStripForm* strip = StripForm(h, i);
        if (section) {
            // The old fader, mute, solo and LCD bindings are cut before the strip changes channel,
            // so the hardware does not drive the new channel through the old assignment. Section
            // objects count from 0, strips from 1.
            tSurfaceAssigner::AssignFader(section->GetFader(i - 1), false, nullptr);
            tSurfaceAssigner::UnassignSwitch(section->GetMuteSwitch(i - 1));
            tSurfaceAssigner::UnassignSwitch(section->GetSoloSwitch(i - 1));
            if (tSurfaceLCD* lcd = section->GetChannelLCD(i - 1)) {
                for (int32_t line = 1; line <= 3; ++line) tSurfaceAssigner::AssignLCD(lcd, line, nullptr);
                SetScreenComponent(lcd, strip->MainFaderFrame->LCDButton);
            }
        }
        // Emptied first, so a strip beyond the last send, or with no channel in the bank, ends up
        // blank rather than keeping its former channel.
        strip->SetChannel(nullptr);
        if (auxMode) {
            // Send numbers count from 0: strip 1 of bank 1 takes send 0, and strip 1 of bank 2
            // takes send BankStrips.
            if (i <= count) strip->SetAuxSend(aux, BankStrips * (N - 1) + i - 1);
        } else if (bank) {
            strip->AuxToMaster = false;
            // An ID of 0 marks an unused position and is not looked up; an ID that the console
            // does not find also leaves the strip empty.
            const uint16_t id = bank->ChannelIDs[static_cast<size_t>(i - 1)];
            strip->SetChannel(console && id ? console->FindChannelID(id) : nullptr);
        }
    }
    if (bank || auxMode) {
        for (int32_t i = 1; i <= BankStrips; ++i) StripForm(h, i)->AssignChannelFader(S, i);
        for (int32_t i = 1; i <= BankStrips; ++i) StripForm(h, i)->AssignChannelStrip(S, i);
    } else if (section) {
        // With neither a bank nor sends, nothing is bound that could update the hardware, so
        // faders, LCDs and mute lamps are set to rest by hand.
        for (int32_t i = 0; i < BankStrips; ++i) {
            if (tSurfaceFader* f = section->GetFader(i)) f->SetPosition(0);
            ClearLCD(section->GetChannelLCD(i));
            if (tSurfaceSwitch* mute = section->GetMuteSwitch(i); mute && mute->Led()) mute->Led()->SetOn(false);
        }
    }
    // The bridge numbers the banks as the key tags do: upper bank 2 is 2, lower bank 2 is 2 +
    // MasterBankKeys. Aux sends leave the bridge bank as it was.
    if (!auxMode) FaderBankCalls().RebuildBridgeBank(0, layout.CurrentLayer, h == 0 ? N : N + MasterBankKeys);
    // Recorded before the drawing below, which asks the layout for the current position.
    layout.CurrentBank[layout.CurrentLayer] = static_cast<uint8_t>(N);
    DrawCurrentBankLCD(S);
    const uint16_t locks = Session().ConsoleLayout.LockedMasterBridgeRow;
    // One byte per half: the low byte belongs to the lower half, the high byte to the upper. A
    // value of 0x0300 gives 3 for the upper half and 0, no lock, for the lower.
    const uint8_t lock = static_cast<uint8_t>(h < 0 ? locks & 0xFF : locks >> 8);
    if (!auxMode && lock == 0) BridgeLockMarker = 0;
    if (menu) menu->DisplayButtons();
}

// Draws one key on the section's LCD or, without one, on the form's key. The current key is drawn
// even if its bank is empty, with its arrow and no names, so the position stays visible; another
// empty key is blanked.
void TMasterFadersForm::DrawBankKey(int32_t S, int32_t Key, bool Current) {
    const int32_t h = HalfOf(S);
    tSurfaceLCD* lcd = GetBankLCD(MasterFadersFaderSectionOf(S), Key - 1);
    const int32_t bankIndex = BankLayoutChannel(h, Key);
    const tChannelBankRec* bank = UsableBank(bankIndex);
    const bool empty = EmptyBank(bankIndex);
    // The current mark outranks the bank's own colour, which is first matched to one the LCD can
    // show. A position without a usable bank takes 0.
    const uint8_t colour = Current ? CurrentKeyColour : bank ? NearestLCDColour(bank->LCDColour) : uint8_t{0};
    const TBitmap32* picture = Current ? CurrentArrow() : LCDNoArrowImage();
    const std::string name = empty ? std::string() : bank->Name.str();
    const std::string sub = empty ? std::string() : bank->SubName.str();
    const int32_t separator = empty ? 0 : BankSeparator;
    // Without the section's LCD the form's key shows the picture.
    if (!lcd) {
        TObject* key = BankButton(h, Key);
        if (!key) return;
        if (empty && !Current) {
            LCDScreenCalls().PaintLCDComponentImage(key, nullptr, 0, LCDImageHeight);
            LCDScreenCalls().SetLCDComponentColour(key, 0);
        } else {
            DrawBitmapLCDComponent(key, name, sub, separator, colour, picture);
        }
        return;
    }
    if (empty && !Current) ClearLCD(lcd);
    else DrawBitmapLCD(lcd, name, sub, separator, colour, picture);
}

// Redraws a whole row of keys. The count follows the section's bank LCDs when it has some, limited
// to the keys of the form; otherwise every key of the half is drawn.
void TMasterFadersForm::DisplaySurfaceBankLCDs(int32_t S) {
    const int32_t h = HalfOf(S);
    tSurfaceSection* section = MasterFadersFaderSectionOf(S);
    const int32_t keys = section && section->GetBankCount() > 0 ? std::min(section->GetBankCount(), MasterBankKeys)
                                                                 : MasterBankKeys;
    const int32_t current = BankLayoutCurrentPosition(h);
    int32_t sends = 0;
    tChannel* aux = AuxOnFaders(S, sends);
    for (int32_t n = 1; n <= keys; ++n) {
        // The same test as auxMode in SwitchMasterFadersBank, so a key is labelled as sends
        // exactly when pressing it would show sends. Later keys fall through to their ordinary
        // banks.
        if (aux && BankStrips * (n - 1) < sends) {
            tSurfaceLCD* lcd = GetBankLCD(section, n - 1);
            const bool isCurrent = n == current;
            const uint8_t colour = isCurrent ? CurrentKeyColour : AuxSendKeyColour;
            const TBitmap32* picture = isCurrent ? CurrentArrow() : LCDNoArrowImage();
            if (lcd) {
                if (TMasterStripForm* strip = StripForm(h, 2)) tSurfaceAssigner::AssignLCD(lcd, 3, strip->ChannelLabel);
                DrawBitmapLCD(lcd, "Aux Send", aux->DataRec.Title.str(), BankSeparator, colour, picture);
            } else if (TObject* key = BankButton(h, n)) {
                DrawBitmapLCDComponent(key, "Aux Send", aux->DataRec.Title.str(), BankSeparator, colour, picture);
            }
            continue;
        }
        DrawBankKey(S, n, n == current);
    }
}

// Caller is handed on to the release call. If nothing was released the method stops here;
// otherwise the current bank is loaded again, as its strips had lost the faders.
void TMasterFadersForm::ReleaseMasterFaderOverrides(const TComponent* Caller) {
    if (!FaderHolderCalls().ReleaseBandsOnFaders(0, Caller)) return;
    const int32_t current = BankLayoutCurrentPosition(0);
    if (current >= 1 && current <= MasterBankKeys) SwitchMasterFadersBank(0, current);
}

// Moves the current mark by redrawing two keys at most, using the remembered number of the marked
// key, where 0 means none. With sends on the faders the entire row is redrawn instead.
void TMasterFadersForm::DrawCurrentBankLCD(int32_t S) {
    const int32_t h = HalfOf(S);
    uint8_t& marked = MarkedBankNumbers[HalfSlot(h)];
    int32_t sends = 0;
    if (AuxOnFaders(S, sends)) {
        DisplaySurfaceBankLCDs(S);
        marked = BankLayoutCurrentPosition(h);
        return;
    }
    // The old mark goes before the checks below, so it also disappears when they find that no key
    // may be marked.
    if (marked != 0) {
        DrawBankKey(S, marked, false);
        marked = 0;
    }
    const int32_t current = BankLayoutCurrentPosition(h);
    if (current < 1 || current > MasterBankKeys || !UsableBank(BankLayoutChannel(h, current))) return;
    // No current-bank mark while graphic EQ or insert-rack bands hold the master faders.
    if (S == 0 && FaderHolderCalls().BandsOnFaders(0)) return;
    DrawBankKey(S, current, true);
    marked = static_cast<uint8_t>(current);
}

// Loads strips 13 and 14 of both halves from the four channel IDs of the session and binds them to
// the master section. These strips lie outside the banks, so a bank switch leaves their channels
// alone. MasterStrips must be at least 14, since the strip is used directly.
void TMasterFadersForm::AssignMasterSectionFaders() {
    tMasterSection* master = MasterSectionOf();
    const tConsoleLayoutRec& rec = Session().ConsoleLayout;
    tConsole* console = Console();
    // Slot i: lower strip 13, lower strip 14, upper strip 13, upper strip 14.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t half = i < 2 ? -1 : 0;
        const int32_t stripNumber = i % 2 == 0 ? 13 : 14;
        TMasterStripForm* strip = StripForm(half, stripNumber);
        tSurfaceFader* fader = master ? master->GetMasterFader(i) : nullptr;
        tSurfaceLCD* lcd = master ? master->GetMasterChannelLCD(i) : nullptr;
        if (master) {
            tSurfaceAssigner::AssignFader(fader, false, nullptr);
            tSurfaceAssigner::UnassignSwitch(master->GetMasterMuteSwitch(i));
            tSurfaceAssigner::UnassignSwitch(master->GetMasterSoloSwitch(i));
            if (lcd)
                for (int32_t line = 1; line <= 3; ++line) tSurfaceAssigner::AssignLCD(lcd, line, nullptr);
        }
        const uint16_t id = rec.MasterFaderChannelIDs[static_cast<size_t>(i)];
        tChannel* channel = console && id ? console->FindChannelID(id) : nullptr;
        strip->AuxToMaster = false;
        strip->SetChannel(channel);
        // One byte per slot, lowest first: 0x00010000 forces mono for slot 2, the upper strip 13,
        // and leaves the other three alone.
        const bool forceMono = ((rec.MasterFaderForceMono >> (8 * i)) & 0xFF) != 0;
        // The ID range 1280 to 1791 is 0x500 to 0x6FF, that is, the channel groups 5 and 6 in the
        // high byte. Such a channel also needs at least two legs and no forced mono.
        strip->CopyToFolded = channel && channel->DataRec.ID >= FirstBussID && channel->DataRec.ID <= LastBussID &&
                              channel->DataRec.StereoMode >= 2 && !forceMono;
        strip->nWS = 0;
        strip->nStrip = static_cast<uint8_t>(stripNumber);
        // Without a master section the strips on screen still have their channels; just the
        // hardware binding is left out.
        if (!master) continue;
        if (channel && strip->MainFaderFrame) {
            tSurfaceAssigner::AssignFader(fader, false, strip->MainFaderFrame->Fader);
            if (tSurfaceSwitch* mute = master->GetMasterMuteSwitch(i))
                tSurfaceAssigner::AssignSwitch(*mute, strip->MainFaderFrame->MuteButton1);
            if (lcd) SetScreenComponent(lcd, strip->MainFaderFrame->LCDButton);
        } else {
            // An unused slot has no control to move its fader or fill its LCD, so both are reset
            // here.
            if (fader) fader->SetPosition(0);
            ClearLCD(lcd);
        }
    }
}

// Binds what stays the same across bank switches: flip, LCD function and bank keys. It also puts
// the surfaces back to solo, in both the active and the saved function, so no earlier function can
// return.
void TMasterFadersForm::AssignMasterScreenControls() {
    tMasterSection* master = MasterSectionOf();
    tFaderFunctionState& functions = FaderFunctionState();
    auto bindKeys = [this](int32_t S) {
        tSurfaceSection* section = MasterFadersFaderSectionOf(S);
        if (!section) return;
        // Stops at the smaller of the section's and the form's key counts, as either may have
        // fewer.
        for (int32_t n = 1; n <= std::min(section->GetBankCount(), MasterBankKeys); ++n) {
            tPXButton32* key = BankButton(HalfOf(S), n);
            if (tSurfaceSwitch* sw = section->GetBankSwitch(n - 1)) tSurfaceAssigner::AssignSwitch(*sw, key);
            if (tSurfaceLCD* lcd = section->GetBankLCD(n - 1)) SetScreenComponent(lcd, key);
        }
    };
    if (master) {
        if (tSurfaceSwitch* flip = master->GetScreenFlipSwitch()) tSurfaceAssigner::AssignSwitch(*flip, FaderFlipButton);
        if (tSurfaceSwitch* lcd = master->GetLCDFunctionSwitch())
            tSurfaceAssigner::AssignSwitch(*lcd, UpperLCDfunctionButton);
    }
    functions.FaderFunction[0] = ffSolo;
    functions.SavedFunction[0] = ffSolo;
    bindKeys(0);
    const int32_t followed = FaderBanksState().FollowedSurface;
    // Surface 0 was handled above, and the upper limit protects the two function arrays indexed
    // below.
    if (followed != 0 && followed < FaderFunctionSurfaces) {
        if (tSurfaceSection* section = MasterFadersFaderSectionOf(followed))
            if (tSurfaceSwitch* lcd = section->GetLCDFunctionSwitch())
                tSurfaceAssigner::AssignSwitch(*lcd, LowerLCDfunctionButton);
        functions.FaderFunction[static_cast<size_t>(followed)] = ffSolo;
        functions.SavedFunction[static_cast<size_t>(followed)] = ffSolo;
        bindKeys(followed);
    }
    SetFlipValue(Session().ConsoleLayout.MasterFlipped);
}

// Sets the key on screen and the lamp together. Callers pass the session's own value, so if
// setting the key runs its change handler, that handler finds no difference and sends no command.
void TMasterFadersForm::SetFlipValue(bool Value) {
    FaderFlipButton->SetValue(Value ? 1 : 0);
    tMasterSection* master = MasterSectionOf();
    tSurfaceSwitch* flip = master ? master->GetScreenFlipSwitch() : nullptr;
    if (flip && flip->Led()) flip->Led()->SetOn(Value);
}

// Rebuilds the panel from the session without changing its flip state. Fader input is stopped
// before anything is rebound, so movements during the rebuild do not reach channels.
void TMasterFadersForm::RefreshMasterFaders() {
    const int32_t followed = FaderBanksState().FollowedSurface;
    tSurfaceAssigner::DisableFaderInput(0);
    if (followed != 0) tSurfaceAssigner::DisableFaderInput(followed);
    SetFlipValue(Session().ConsoleLayout.MasterFlipped);
    DisplaySurfaceBankLCDs(0);
    if (followed != 0) DisplaySurfaceBankLCDs(followed);
    AssignMasterSectionFaders();
    auto currentKey = [](int32_t Half) {
        const uint8_t key = BankLayoutCurrentPosition(Half);
        // A position outside the keys of the form falls back to bank 1, so the switch gets a
        // number that has a key.
        return key >= 1 && key <= MasterBankKeys ? key : 1;
    };
    SwitchMasterFadersBank(0, currentKey(0));
    SwitchMasterFadersBank(followed, currentKey(-1));
}

// Changes what the strip LCDs and solo switches of S do. A bad surface, a bad code or a refused
// security check returns before any state changes; the result is S in each case.
int32_t TMasterFadersForm::ApplySurfaceFaderFunction(int32_t S, uint8_t Code) {
    if (S < 0 || S >= FaderFunctionSurfaces || Code >= FaderFunctionCount) return S;
    // Code indexes the security table, which is why its range is tested first.
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, FaderFunctionSecurity[Code], S)) return S;
    if (S == 0) ReleaseMasterFaderOverrides(this);
    tFaderFunctionState& f = FaderFunctionState();
    const auto s = static_cast<size_t>(S);
    const uint8_t old = f.FaderFunction[s];
    // These functions are passing ones: they become active but are not saved, so the saved
    // function remains the one in force before them. Swapping counts as passing only while a swap
    // form is set.
    const bool neverPrevious = Code == ffLCDMenu || Code == ffClearBank || Code == ffJoinCG || Code == ffChannelCopy ||
                               Code == ffAssignTarget || Code == ffMultiSetup || Code == 18 || Code == ffJoinGroups ||
                               (Code == ffSwapFaders && f.SwapForm);
    if (!neverPrevious) f.SavedFunction[s] = Code;
    f.FaderFunction[s] = Code;
    const int32_t h = HalfOf(S);
    // Frees the solo switches and has each strip assign its LCD again. It must run after the new
    // code is stored, so that the assignment sees the new function.
    auto rebind = [&] {
        tSurfaceSection* section = MasterFadersFaderSectionOf(S);
        for (int32_t i = 1; i <= MasterStrips; ++i) {
            if (section) tSurfaceAssigner::UnassignSwitch(section->GetSoloSwitch(i - 1));
            if (TMasterStripForm* strip = StripForm(h, i)) strip->AssignChannelLCD(S, i);
        }
    };
    if (Code != ffLCDMenu) {
        SurfaceFormCalls().CloseLCDMenu(S);
        if (Code == ffCopyBankFrom || Code == ffCopyBankTo) {
            const tBankLayoutRec& layout = Session().ConsoleLayout.Layout(h);
            const uint8_t layer = layout.CurrentLayer;
            // Remembers the layer and bank where the copy was started; a layer outside the layout
            // is stored with bank 0.
            f.CopyPosition[s] = {layer, layer < BankLayoutRows ? layout.CurrentBank[layer] : uint8_t{0}};
        }
        if (old == ffAssignFaders && f.PendingStrips != 0) RefreshSurfaceFaderFunction(S);
        if (old == ffSwapFaders && f.SwapForm) {
            // Cleared before the refresh, so the swap is already over when the surface is redrawn,
            // and the new code is saved even if it was held back above.
            f.SwapForm = nullptr;
            f.SavedFunction[s] = Code;
            RefreshSurfaceFaderFunction(S);
        }
        rebind();
        // Leaving "join control groups": the group being joined stops joining.
        if (old == ffJoinCG && Code != ffJoinCG)
            for (int32_t i = 1; i <= MasterStrips; ++i) {
                TMasterStripForm* strip = StripForm(h, i);
                tChannel* c = strip ? strip->Channel : nullptr;
                // The high byte of a channel ID is its group, so this passes over strips that are
                // empty or hold something other than a control group.
                if (!c || (c->DataRec.ID >> 8) != ctControlGroups) continue;
                if (tController* join = strip->GetMessageHeaderController(CGJoinLeaveHeader))
                    if (join->OutputValue != 0) join->SetFromSurface(false, 0);
            }
    } else {
        // The strips are rebound before the menu opens over them. The menu receives the function
        // that was active before it.
        rebind();
        SurfaceFormCalls().OpenLCDMenu(S, old);
    }
    // Any function other than gang resets the gang state to 0, so a gang does not outlast its
    // function.
    f.GangState[s] = Code == ffGang ? 255 : 0;
    return S;
}

// Brings the live layout in line with a recalled one and touches only what differs, which spares
// the surfaces needless rebinding.
void TMasterFadersForm::ApplyConsoleLayout(const tConsoleLayoutRec& Layout) {
    tConsoleLayoutRec& live = Session().ConsoleLayout;
    if (Layout.MasterFlipped != live.MasterFlipped)
        tFaderBanks::FlipMasterLayoutCommand(nullptr, fbFlipMasterLayout, 0, Layout.MasterFlipped ? 1 : 0, false);
    const int32_t followed = FaderBanksState().FollowedSurface;
    for (int32_t half = -1; half <= 0; ++half) {
        // The lower half has no surface to switch while none is followed.
        if (half < 0 && followed == 0) continue;
        const tBankLayoutRec& recalled = Layout.Layout(half);
        tBankLayoutRec& current = live.Layout(half);
        // The half's bank set: its current bank per layer.
        if (recalled.CurrentBank[0] == current.CurrentBank[0]) continue;
        current.CurrentBank = recalled.CurrentBank;
        // A recalled 0xFF is replaced by bank 1, so that the switch below receives a usable key
        // number.
        if (current.CurrentBank[0] == 0xFF) current.CurrentBank[0] = 1;
        const uint8_t first = current.CurrentBank[0];
        SwitchMasterFadersBank(half < 0 ? followed : 0, first);
    }
}

// Splits the tag into half and key. With four keys per half, tag 6 is above 4 and so means the
// lower half, and (6 - 1) % 4 + 1 gives key 2. The switch itself is left to the command, which is
// addressed by half, layer and key.
void TMasterFadersForm::BankButtonChange(TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    if (!b || b->Tag < 1 || b->Tag > 2 * MasterBankKeys) return;
    const int32_t half = b->Tag <= MasterBankKeys ? 0 : -1;
    const int32_t key = static_cast<int32_t>(b->Tag - 1) % MasterBankKeys + 1;
    const tBankLayoutRec& layout = Session().ConsoleLayout.Layout(half);
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank,
                          tFaderBanks::SlotAddress(half, layout.CurrentLayer, key), 0, true);
}

void TMasterFadersForm::UpperLCDfunctionButtonChange(TObject*) {
    // The key opens the LCD menu, or leaves it for solo.
    const uint8_t code = FaderFunctionState().FaderFunction[0];
    ApplySurfaceFaderFunction(0, code == ffLCDMenu ? ffSolo : ffLCDMenu);
}

// Does the same for the followed surface, whose number must also fit the function array; with none
// followed the key has no effect.
void TMasterFadersForm::LowerLCDfunctionButtonChange(TObject*) {
    const int32_t followed = FaderBanksState().FollowedSurface;
    if (followed == 0 || followed >= FaderFunctionSurfaces) return;
    const uint8_t code = FaderFunctionState().FaderFunction[static_cast<size_t>(followed)];
    ApplySurfaceFaderFunction(followed, code == ffLCDMenu ? ffSolo : ffLCDMenu);
}

// Sends the command only when the key differs from the session, so a value set by SetFlipValue
// does not echo back as a new flip.
void TMasterFadersForm::FaderFlipButtonChange(TObject*) {
    const bool want = FaderFlipButton->Value() != 0;
    if (want != Session().ConsoleLayout.MasterFlipped)
        tFaderBanks::FlipMasterLayoutCommand(nullptr, fbFlipMasterLayout, 0, want ? 1 : 0, true);
}

// ---- The master bridge ----

void SetMasterBridgeMeters(TChannelForm* Form, int32_t n) {
    // Shows one channel on the two neighbouring positions n and n + 1, as left and right. A
    // missing form or an empty strip clears both, so no earlier meter remains.
    tBridgeList& bridge = BridgeList();
    tChannel* channel = Form ? Form->Channel : nullptr;
    if (!channel) {
        bridge.ClearMeter(0, n);
        bridge.ClearMeter(0, n + 1);
        return;
    }
    const uint16_t id = channel->DataRec.BridgeMeterID;
    auto meterOf = [](tChannel& C, uint16_t ID, int32_t Leg) -> tController* {
        // The meter ID packs two numbers: the high byte and the low byte go to FindController as
        // separate arguments, with the leg between them.
        return C.FindController(static_cast<uint8_t>(ID >> 8), static_cast<uint8_t>(Leg), static_cast<uint8_t>(ID));
    };
    const int32_t legs = channel->DataRec.StereoMode;
    if (legs > 2) {
        bridge.CreateMultiMeter(0, n, legs);
        bridge.CreateMultiMeter(0, n + 1, legs);
        for (int32_t leg = 0; leg < legs; ++leg) {
            tController* meter = nullptr;
            if (channel->ChannelGroup() == MasterFadersGroupMulti) {
                // A multi-channel has no legs of its own to meter: each member is asked with its
                // own meter ID, at its leg 0.
                if (tChannel* m = GetMultiMember(*channel, leg)) meter = meterOf(*m, m->DataRec.BridgeMeterID, 0);
            } else {
                meter = meterOf(*channel, id, leg);
            }
            if (!meter) continue;
            // Folds the legs onto two meters. With three legs, 0 and 1 go to the first and 1 and 2
            // to the second, so the middle one shows on both. With six, the first takes 0, 2, 3
            // and 4 and the second 1, 2, 3 and 5, so legs 2 and 3 are shared.
            const bool toFirst = legs == 3 ? leg <= 1 : (leg == 0 || (leg >= 2 && leg <= 4));
            const bool toSecond = legs == 3 ? leg >= 1 : (leg >= 1 && leg <= 3) || leg == 5;
            if (toFirst) bridge.AddMultiMeter(0, n, *meter);
            if (toSecond) bridge.AddMultiMeter(0, n + 1, *meter);
        }
        // Updated once after the loop, when the full set of legs has been added.
        bridge.UpdateMultiMeter(0, n);
        bridge.UpdateMultiMeter(0, n + 1);
        return;
    }
    tController* meter = meterOf(*channel, id, 0);
    const tEngineHeader source = meter ? meter->AudioID : tEngineHeader{};
    const bool zero = source.IDfull() == 0;
    tEngineHeader right = source;
    // A stereo channel's right leg is the next engine channel after the left. Mono keeps the same
    // source on both positions, and a zero header is not stepped, since that would turn no source
    // into a real address.
    if (legs == 2 && !zero) ++right.Channel;
    bridge.ChangeMeter(0, n, 0, source);
    bridge.ChangeMeter(0, n + 1, 0, right);
}

// ---- The surfaces' calls ----

namespace {

// Passes the surfaces' calls on to the registered form. Each call tests the pointer, so surfaces
// may call at any time, including before the form is built and after it is destroyed.
class tMasterFadersServices : public tMasterFadersCalls {
public:
    bool MasterFadersFormExists() override { return FForm != nullptr; }
    void SwitchMasterFadersBank(int32_t S, int32_t N) override {
        if (FForm) FForm->SwitchMasterFadersBank(S, N);
    }
    void DisplaySurfaceBankLCDs(int32_t S) override {
        if (FForm) FForm->DisplaySurfaceBankLCDs(S);
    }
    void RefreshMasterFaders() override {
        if (FForm) FForm->RefreshMasterFaders();
    }
    // The surface number is ignored, because the master section's four faders are loaded as one
    // set.
    void AssignMasterFaders(int32_t) override {
        if (FForm) FForm->AssignMasterSectionFaders();
    }
    void UnassignMasterFader(int32_t Side, int32_t Strip) override {
        if (TMasterStripForm* strip = FForm ? FForm->StripForm(Side, Strip) : nullptr) strip->SetChannel(nullptr);
    }
    void SetSurfaceFaderFunction(int32_t S, uint8_t Code) override {
        if (FForm) FForm->ApplySurfaceFaderFunction(S, Code);
    }
};

} // namespace

// The service object is static, so the registered pointer outlives any form; registering does not
// need a form to exist.
void RegisterMasterFadersCalls() {
    static tMasterFadersServices services;
    tUpward<tMasterFadersCalls>::Register(&services);
}

} // namespace zx
