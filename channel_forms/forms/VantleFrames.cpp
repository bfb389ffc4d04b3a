/*
 * Builds the frames of the branded processing view: the view switch, the preamp, the equaliser and
 * the expanded compressor's container. Section controls are tied to module parameters by their
 * message headers, and keys get drawn strips that hold the off look on the left and the on look on
 * the right. In the preamp, tallies receive values and their handlers turn them into the label's
 * caption and colour. The expanded compressor handles nothing itself and passes control events to
 * the channel form that owns it.
 */
#include "channel_forms/forms/VantleFrames.h"

#include <memory>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Bitmap32.h"

namespace zx {

namespace {

// Colours are written as $BBGGRR, so 0xD2501E is a blue and 0x00D9D9 a yellow.
constexpr TColor ViewKeyActive = 0xD2501E;
constexpr TColor VantleKeyFont = 0x00D9D9;
constexpr TColor ViewBackground = 0x202020;
constexpr TColor ViewKeyOff = 0x505050;
constexpr TColor OnKeyOff = 0x303030;
constexpr TColor OnKeyLit = 0x00D0FF;

// The strip form (or expanded form) the frame sits in.
TChannelForm* OwningForm(const TComponent* Frame) {
    // Starts at the frame's owner and climbs, so the nearest form wins when several are nested.
    for (TComponent* c = Frame ? Frame->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    // Reached for a null frame or when no owner is a channel form; callers have to test for it.
    return nullptr;
}

// A copy of a picture of the strip background store; none when the store lacks it.
TGlyphStrip StoreImage(const char* Name) {
    const tBackgroundImage* image = BackgroundsForm().Template(Name);
    return image ? std::make_shared<TBitmap32>(image->Bitmap) : nullptr;
}

// An on key's two looks side by side: a dark square when off, a lit one when on.
TGlyphStrip OnKeyGlyphs(int32_t Size) {
    // Size 13 gives a strip of 26 x 13 with the lit look starting at x 13. Size has to equal the
    // side of the key, or the looks no longer line up with it.
    auto g = std::make_shared<TBitmap32>(2 * Size, Size);
    g->Clear(clTransparent32);
    const TColor looks[2] = {OnKeyOff, OnKeyLit};
    for (int32_t i = 0; i < 2; ++i) {
        const TRect r{i * Size, 0, (i + 1) * Size, Size};
        g->FillRect(r, Color32(0x101010));
        // The inset of 2 on each side leaves the dark square drawn before it as a rim, so the
        // order of the two fills matters.
        g->FillRect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, Color32(looks[i]));
    }
    return g;
}

// The Vantle view key's mark: a "V", dim while the key is off.
TGlyphStrip VantleMarkGlyphs(int32_t W, int32_t H) {
    auto g = std::make_shared<TBitmap32>(2 * W, H);
    g->Clear(clTransparent32);
    const TColor looks[2] = {ViewKeyOff, VantleKeyFont};
    for (int32_t i = 0; i < 2; ++i) {
        // For a key of 36 x 18 the centres are x 18 and 54, and the first "V" runs from (12, 4)
        // down to (18, 14) and up to (24, 4).
        const float x = float(i * W), mid = x + float(W) / 2;
        const TColor32 c = Color32(looks[i]);
        g->LineAA(mid - 6, 4, mid, float(H) - 4, c, 2.0f);
        g->LineAA(mid, float(H) - 4, mid + 6, 4, c, 2.0f);
    }
    return g;
}

// The view switch's background: dark, a lighter rim at the top.
TGlyphStrip ViewBackgroundGlyph(int32_t W, int32_t H) {
    auto g = std::make_shared<TBitmap32>(W, H);
    g->Clear(Color32(ViewBackground));
    // The line's end is the last pixel, W - 1, unlike the rectangles above, which end one past it.
    g->HorzLine(0, 0, W - 1, Color32(0x404040));
    return g;
}

// Both border colours are the same red, which gives an even outline. Header 0 ties the lamp to no
// parameter.
tPXLabel32* PlaceActiveLamp(TTouchFrame& Frame, const char* Name, int32_t L) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, 3, 36, 14, "active", 0, false);
    l->SetBorderSize(1);
    l->SetBorderColour1(clRed);
    l->SetBorderColour2(clRed);
    l->Font().SetColor(clSilver);
    l->Font().SetHeight(-9);
    l->SetAlignment(taCenter);
    return l;
}

// The tally is there for its value: the handler passed in shows the change elsewhere in the frame,
// so the button's own text is kept from following it.
tPXButton32* PlaceTallyAt(TTouchFrame& Frame, const char* Name, int32_t L, uint32_t Header, TNotifyEvent OnValueChange) {
    auto* b = PlaceControl<tPXButton32>(Frame, Name, L, 0, 24, 13, Header, false);
    b->ValueAltersText = false;
    b->OnValueChange = std::move(OnValueChange);
    return b;
}

} // namespace

// ---- TVantleViewFrame ----

TVantleViewFrame::TVantleViewFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("VantleViewFrame");
    SetBounds(0, 0, 84, 42);
    Font().SetName("Arial");
    VantleViewBackgroundBevel = PlaceControl<tPXBevel32>(*this, "VantleViewBackgroundBevel", 0, 0, 85, 42);
    VantleViewBackgroundBevel->SetBorderSize(0);
    VantleViewBackgroundBevel->SetGlyphs(ViewBackgroundGlyph(85, 42));
    ZXProcViewButton = PlaceKey(*this, "ZXProcViewButton", 3, 20, 36, 18, 0, "ZX", ViewKeyActive);
    ZXProcViewButton->SetBorderColour1(clWhite);
    ZXProcViewButton->SetBorderColour2(clWhite);
    ZXProcViewButton->Font().SetSize(8);
    // The frame starts with the standard view's key on; the Vantle key is given no value here.
    ZXProcViewButton->SetValue(1);
    VantleProcViewButton = PlaceKey(*this, "VantleProcViewButton", 46, 20, 36, 18, 0, "", ViewKeyActive);
    VantleProcViewButton->SetColor(clBlack);
    VantleProcViewButton->SetBorderColour1(clSilver);
    VantleProcViewButton->SetBorderColour2(clSilver);
    VantleProcViewButton->Font().SetStyle(fsBold);
    VantleProcViewButton->Font().SetColor(VantleKeyFont);
    // The strip's two halves must each match the 36 x 18 given to the key above.
    VantleProcViewButton->SetGlyphs(VantleMarkGlyphs(36, 18));
    ZXProcActiveLabel = PlaceActiveLamp(*this, "ZXProcActiveLabel", 3);
    VantleProcActiveLabel = PlaceActiveLamp(*this, "VantleProcActiveLabel", 46);
    ToggleProcViewButton = PlaceControl<tPXButton32>(*this, "ToggleProcViewButton", 26, 37, 32, 20, 0, false);

    // The two keys split the whole frame, the lamps above them included: x 0 to 42 is the
    // standard view's, from 43 on the Vantle view's.
    ZXProcViewButton->TouchRect.Left = 0;
    ZXProcViewButton->TouchRect.Top = 0;
    ZXProcViewButton->TouchRect.Right = 43;
    VantleProcViewButton->TouchRect.Left = 43;
    // Only the edges that differ are set. The bottoms of both areas and the right edge of this one
    // stay as PlaceKey left them.
    VantleProcViewButton->TouchRect.Top = 0;
}

// ---- TVantlePreAmpFrame ----

TVantlePreAmpFrame::TVantlePreAmpFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("VantlePreAmpFrame");
    SetBounds(0, 0, 140, 27);
    SetColor(clBlack);
    HelpContext = mtTamblorPreAmp;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 27);
    // Without the picture the plain background from PlaceBackground stays.
    if (TGlyphStrip image = StoreImage("VantlePreAmp")) BackgroundBevel->SetGlyphs(image);
    TubeLabel = PlaceLabel(*this, "TubeLabel", 36, 6, 46, 12, "tube");
    TubeLabel->SetAlignment(taRightJustify);
    TubeLabel->Font().SetColor(clWhite);
    TubeLabel->Font().SetStyle(fsBold);
    TubeLabel->Font().SetHeight(-9);
    // The side of 13 is the size handed to OnKeyGlyphs below; change both together.
    PreAmpOnButton = PlaceKey(*this, "PreAmpOnButton", 5, 6, 13, 13, SectionHeader(2, mtTamblorPreAmp));
    PreAmpOnButton->SetGlyphShared(false);
    PreAmpOnButton->SetGlyphs(OnKeyGlyphs(13));
    PreAmpTypeTallyButton = PlaceTallyAt(*this, "PreAmpTypeTallyButton", 113, SectionHeader(59, mtTamblorPreAmp),
                                         [this](TObject* S) { PreAmpTypeTallyButtonValueChange(S); });
    PreAmpSafeTallyButton = PlaceTallyAt(*this, "PreAmpSafeTallyButton", 88, SectionHeader(241, mtTamblorPreAmp),
                                         [this](TObject* S) { PreAmpSafeTallyButtonValueChange(S); });
}

// Reads the value from Sender, not from the field, so the tally itself has to be passed. A null
// Sender or one that is no indicator reads like the value 0 and gives "modeller"; any other value,
// such as 1, gives "tube".
void TVantlePreAmpFrame::PreAmpTypeTallyButtonValueChange(TObject* Sender) {
    const auto* tally = dynamic_cast<const tIndicator32*>(Sender);
    TubeLabel->SetCaption(tally && tally->Value() != 0 ? "tube" : "modeller");
}

void TVantlePreAmpFrame::PreAmpSafeTallyButtonValueChange(TObject* Sender) {
    // Red marks the section as safe, and white is the colour the constructor set, so switching
    // safe off restores the first look.
    TubeLabel->Font().SetColor(SafeIsOn(Sender) ? clRed : clWhite);
    TubeLabel->Invalidate();
}

// ---- TVantleEQFrame ----

TVantleEQFrame::TVantleEQFrame(TComponent* AOwner) : TEQFrame(AOwner) {
    SetName("VantleEQFrame");
    HelpContext = mtTamblorEQ;
    SetColor(clBlack);
    EQLabel->Font().SetColor(clWhite);
    DynamicLabel->Font().SetColor(clWhite);
    // Kept the same as the two label fonts set above.
    LabelColour = clWhite;
    // The base section has already built this key, so only its address changes; the same goes for
    // the safe tally below.
    EQOnButton->MessageHeader = SectionHeader(2, mtTamblorEQ);
    EQOnButton->SetGlyphShared(false);
    EQOnButton->SetGlyphs(OnKeyGlyphs(13));
    EQSafeTallyButton->MessageHeader = SectionHeader(244, mtTamblorEQ);
    // The Vantle EQ has no dynamic bands: those tallies stay unbound.
    for (tPXButton32* b : DynamicTallyButtons) b->MessageHeader = 0;
    // Header 0 unties the band-on tallies as well, so they no longer carry the address the
    // standard section gave them.
    for (tPXButton32* b : BandOnTallyButtons) b->MessageHeader = 0;
    if (TGlyphStrip image = StoreImage("VantleEQ")) BackgroundBevel->SetGlyphs(image);
}

// ---- TVantleExpCompressorFrame ----

TVantleExpCompressorFrame::TVantleExpCompressorFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // Places no controls of its own; the handlers below are there for controls put into the frame.
    SetName("VantleExpCompressorFrame");
    SetBounds(0, 0, 765, 60);
    // The touch dispatch takes the frame for the Vantle dynamics section.
    HelpContext = mtTamblorDyn2;
    SetColor(clBtnFace);
}

// Looks the form up at each call instead of storing it, so the frame needs no form at construction
// and follows a change of owner. Without a channel form above it the event is dropped. The
// original Sender is passed on, so the form sees the control and not this frame.
void TVantleExpCompressorFrame::ControllerChange(TObject* Sender) {
    if (TChannelForm* form = OwningForm(this)) form->ControllerChange(Sender);
}

// Takes the same way up as ControllerChange, with the same silent drop when there is no form.
void TVantleExpCompressorFrame::ReadoutValueChange(TObject* Sender) {
    if (TChannelForm* form = OwningForm(this)) form->ReadoutValueChange(Sender);
}

} // namespace zx
