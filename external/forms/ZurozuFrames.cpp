/*
 * Builds two touch frames: a grid of buttons that reports a chosen bridge DeviceID through a
 * callback, and a small indicator that mirrors the state of one RF channel. In the picker, Select
 * stores the connection index and marks the buttons, and a later button change hands that index
 * back with the button's Tag. The indicator draws its glyph strips in code, then AssignID
 * registers it with a device. From then on Update turns a changed device property into a glyph
 * number or caption. The registration must be undone before the frame dies, which
 * BeforeDestruction does.
 */
#include "external/forms/ZurozuFrames.h"

#include <algorithm>
#include <string>

#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "ui/Meters32.h"
#include "ui/TouchServices.h"

namespace zx {

// ==== The DeviceID picker ====

TSnDNexusDeviceIDFrame::TSnDNexusDeviceIDFrame(TComponent* aOwner, int32_t aButtonCount,
                                               tSelectDeviceIDEvent aSelectCallback)
    : TTouchFrame(aOwner), selectCallback(std::move(aSelectCallback)) {
    SetName("SnDNexusDeviceIDFrame");
    SetColor(clBlack);
    Bevel = Make<tPXBevel32>(this);
    Bevel->SetName("Bevel");
    Bevel->SetParent(this);
    Bevel->TouchRect = TRect{};
    Bevel->SetColor(ScaleColour(0x808080u, 0.3f));
    Bevel->SetBorderColour1(ScaleColour(0xC0C0C0u, 0.3f));
    Bevel->SetBorderColour2(ScaleColour(0x404040u, 0.3f));

    // The template fixes the look for the whole grid: the visible buttons are cloned from it, and
    // its scaled width and height set the spacing below.
    SelectButton = Make<tPXButton32>(this);
    SelectButton->SetName("SelectButton");
    SelectButton->SetParent(this);
    SelectButton->SetBounds(5, 5, ScaleForDPI(50), ScaleForDPI(21));
    SelectButton->SetLatching(false);
    SelectButton->SetAlignment(taCenter);
    SelectButton->Font().SetName("Arial");
    SelectButton->Font().SetColor(clWhite);
    SelectButton->SetVisible(false);

    const int32_t w = SelectButton->Width(), h = SelectButton->Height();
    // The Tag of a clone is the DeviceID it stands for; ButtonOf, Select and SelectButtonChange
    // rely on that.
    const auto clone = [&](int32_t Tag, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width) {
        auto* b = Make<tPXButton32>(this);
        CloneButton32(*SelectButton, *b);
        b->SetName("SelectButton" + std::to_string(Tag));
        b->SetParent(this);
        b->SetBounds(Left, Top, Width, h);
        b->SetCaption(Caption);
        b->Tag = Tag;
        b->SetVisible(true);
        b->OnChange = [this](TObject* S) { SelectButtonChange(S); };
        return b;
    };
    for (int32_t r = 0; r < aButtonCount; ++r) {
        const int32_t row = r + 1, top = r * (h + 5) + 5;
        // DeviceIDs run two to a row, A odd and B even: row 3 gets 5 and 6.
        if (row <= 5) {
            SelectButtons.push_back({clone(2 * row - 1, FormatText("%d-%s", row, "A"), 5, top, w),
                                     clone(2 * row, FormatText("%d-%s", row, "B"), w + 10, top, w)});
        } else {
            // The numbering still advances by two here, so row 6 is DeviceID 11, row 7 is 13, and
            // 12 has no button. The width 2 * w + 5 spans both columns and the gap between them.
            SelectButtons.push_back({clone(2 * row - 1, std::to_string(row), 5, top, 2 * w + 5), nullptr});
        }
    }
    // The last button ends at aButtonCount * (h + 5), which leaves 10 pixels below it and 5 at the
    // right edge.
    SetBounds(0, 0, 2 * w + 15, aButtonCount * (h + 5) + 10);
    Bevel->SetBounds(0, 0, Width(), Height());
    SetVisible(false);
    if (auto* owner = dynamic_cast<TWinControl*>(aOwner)) SetParent(owner);
}

// Even DeviceIDs above 10 and those beyond the last row have no button, so callers must expect
// null.
tPXButton32* TSnDNexusDeviceIDFrame::ButtonOf(int32_t DeviceID) const {
    for (const auto& row : SelectButtons)
        for (tPXButton32* b : row)
            if (b && b->Tag == DeviceID) return b;
    return nullptr;
}

// Does nothing while the frame has no parent. The connection index is kept because the button
// change that follows knows just its own DeviceID.
void TSnDNexusDeviceIDFrame::Select(int32_t aCurrentDeviceID, int32_t aConnectionIndex,
                                    const std::bitset<256>& idsInUse) {
    if (!Parent()) return;
    connectionIndex = aConnectionIndex;
    for (const auto& row : SelectButtons)
        for (tPXButton32* b : row) {
            if (!b) continue;
            const bool current = b->Tag == aCurrentDeviceID;
            // The range test comes first because bitset::test throws for a position of 256 or
            // more.
            const bool used = b->Tag >= 0 && b->Tag <= 255 && idsInUse.test(size_t(b->Tag));
            // The handler is taken off while the value is set, so that marking the current
            // DeviceID is not reported to selectCallback as a choice by the user.
            const auto change = std::exchange(b->OnChange, nullptr);
            b->SetValue(current ? 1 : 0);
            b->OnChange = change;
            // The current DeviceID stays enabled even if idsInUse contains it, since it may be
            // this connection's own entry.
            b->SetEnabled(current || !used);
        }
    SetVisible(true);
    BringToFront();
}

// Passes the choice on and leaves the frame as it is: hiding it or marking the new button is up to
// the callback.
void TSnDNexusDeviceIDFrame::SelectButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || !selectCallback) return;
    selectCallback(this, b->Tag, connectionIndex);
}

// ==== The meter bridge indicator ====

namespace {

constexpr TColor32 Off = Color32(0x30, 0x30, 0x30), Frame = Color32(0x90, 0x90, 0x90);

// Unlit and lit.
TGlyphStrip LampGlyphs(int32_t W, int32_t H, TColor32 Lit) {
    auto s = std::make_shared<TBitmap32>(W * 2, H);
    s->Clear(Color32(0, 0, 0));
    // Cell 0 is unlit and cell 1 lit, each inset by one pixel so that a black edge remains around
    // the lamp.
    for (int32_t i = 0; i < 2; ++i) s->FillRect(Bounds(i * W + 1, 1, W - 2, H - 2), i ? Lit : Off);
    return s;
}

// A battery outline with 0 to 5 segments.
TGlyphStrip BatteryGlyphs(int32_t W, int32_t H) {
    auto s = std::make_shared<TBitmap32>(W * 6, H);
    s->Clear(Color32(0, 0, 0));
    for (int32_t g = 0; g < 6; ++g) {
        const int32_t x = g * W;
        s->FrameRect(Bounds(x, 0, W - 2, H), Frame);
        s->FillRect(Bounds(x + W - 2, H / 2 - 1, 2, 2), Frame);
        // One segment is red, two are amber, three or more green. Glyph 0 draws no segment, so its
        // colour has no effect.
        const TColor32 fill = g <= 1 ? Color32(0xE0, 0x30, 0x20) : g == 2 ? Color32(0xF0, 0xB0, 0x20)
                                                                          : Color32(0x40, 0xD0, 0x40);
        // Segments are one pixel wide with a one pixel gap. At W = 15 the fifth lies at x + 10,
        // still inside the outline, which ends at x + 12.
        for (int32_t n = 0; n < g; ++n) s->FillRect(Bounds(x + 2 + n * 2, 2, 1, H - 4), fill);
    }
    return s;
}

// Five rising bars, glyph g showing 5 - g of them.
TGlyphStrip QualityGlyphs(int32_t W, int32_t H) {
    auto s = std::make_shared<TBitmap32>(W * 6, H);
    s->Clear(Color32(0, 0, 0));
    const int32_t bar = W / 5;
    for (int32_t g = 0; g < 6; ++g)
        for (int32_t n = 0; n < 5; ++n) {
            const int32_t height = (n + 1) * H / 5;
            // The strip runs backwards: glyph 0 lights five bars and glyph 5 none. Update and the
            // starting value in the constructor depend on this order.
            const TColor32 c = n < 5 - g ? Color32(0x40, 0xC0, 0xF0) : Off;
            s->FillRect(Bounds(g * W + n * bar, H - height, bar - 1, height), c);
        }
    return s;
}

// Level 0 to 5 as a bar of segments, in the colour of the link state 0 to 3.
TGlyphStrip NexLinkGlyphs(int32_t W, int32_t H) {
    auto s = std::make_shared<TBitmap32>(W * 24, H);
    s->Clear(Color32(0, 0, 0));
    const TColor32 states[4] = {Color32(0x80, 0x80, 0x80), Color32(0x40, 0xD0, 0x40), Color32(0xF0, 0xB0, 0x20),
                                Color32(0xE0, 0x30, 0x20)};
    const int32_t segment = W / 5;
    for (int32_t g = 0; g < 24; ++g) {
        // The glyph number is level + 6 * state, so glyph 15 is level 3 in the colour of state 2.
        // Update builds the same number.
        const int32_t level = g % 6, state = g / 6;
        for (int32_t n = 0; n < 5; ++n)
            s->FillRect(Bounds(g * W + n * segment, 1, segment - 1, H - 2), n < level ? states[state] : Off);
    }
    return s;
}

// Count must equal the number of cells drawn into Glyphs, because ShowGlyph takes its upper limit
// from it.
tIndicator32* MakeIndicator(TZurozuBridgeIndicatorFrame* F, const char* Name, TRect At, TGlyphStrip Glyphs,
                            uint16_t Count) {
    auto* i = Make<tIndicator32>(F);
    i->SetName(Name);
    i->SetParent(F);
    i->SetBounds(At.Left, At.Top, At.Right - At.Left, At.Bottom - At.Top);
    i->TouchRect = TRect{};
    i->SetGlyphShared(false);
    i->SetGlyphs(std::move(Glyphs));
    i->SetNumGlyphs(Count);
    return i;
}

// The glyph of a stored integer: its low 16 bits, within the strip.
void ShowGlyph(tIndicator32* I, int32_t Value) {
    const uint16_t g = static_cast<uint16_t>(static_cast<uint32_t>(Value) & 0xFFFF);
    // On a strip of 6 glyphs a value of 7 shows glyph 5; so does -1, whose low 16 bits read as
    // 65535.
    I->SetValue(std::min<int32_t>(g, I->NumGlyphs() - 1));
}

} // namespace

TZurozuBridgeIndicatorFrame::TZurozuBridgeIndicatorFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("ZurozuBridgeIndicatorFrame");
    SetColor(clBlack);
    SetBounds(0, 0, 42, 28);
    const TColor32 green = Color32(0x40, 0xD0, 0x40), red = Color32(0xE0, 0x30, 0x20);
    PowerIndicator = MakeIndicator(this, "PowerIndicator", Bounds(1, 1, 9, 8), LampGlyphs(9, 8, green), 2);
    MuteIndicator = MakeIndicator(this, "MuteIndicator", Bounds(1, 10, 9, 8), LampGlyphs(9, 8, red), 2);
    BatteryIndicator = MakeIndicator(this, "BatteryIndicator", Bounds(12, 1, 15, 8), BatteryGlyphs(15, 8), 6);
    Sv1BatteryIndicator = MakeIndicator(this, "Sv1BatteryIndicator", Bounds(12, 1, 15, 8), BatteryGlyphs(15, 8), 6);
    // Shares its place with BatteryIndicator, so one of the two has to stay hidden. Update feeds
    // both, which keeps the hidden one current.
    Sv1BatteryIndicator->SetVisible(false);
    RFIndicator = MakeIndicator(this, "RFIndicator", Bounds(28, 1, 10, 8), QualityGlyphs(10, 8), 6);
    BatteryLabel = Make<tPXLabel32>(this);
    BatteryLabel->SetName("BatteryLabel");
    BatteryLabel->SetParent(this);
    BatteryLabel->SetBounds(12, 10, 25, 9);
    BatteryLabel->TouchRect = TRect{};
    BatteryLabel->SetColor(clBlack);
    BatteryLabel->SetBorderSize(0);
    BatteryLabel->Font().SetSize(6);
    BatteryLabel->Font().SetColor(clWhite);
    BatteryLabel->SetAlignment(taCenter);
    BatteryLabel->SetCaption("100%");
    QualityMeter = Make<tHMeter32>(this);
    QualityMeter->SetName("QualityMeter");
    QualityMeter->SetParent(this);
    QualityMeter->SetBounds(1, 24, 36, 3);
    QualityMeter->SetVisible(false);
    NextLinkIndicator = MakeIndicator(this, "NextLinkIndicator", Bounds(1, 20, 36, 7), NexLinkGlyphs(36, 7), 24);
    PowerIndicator->SetValue(0);
    MuteIndicator->SetValue(0);
    NextLinkIndicator->SetValue(0);
    // Glyph 5 is the one without bars, so the frame starts with no RF quality shown.
    RFIndicator->SetValue(5);
    BatteryIndicator->SetValue(0);
    Sv1BatteryIndicator->SetValue(0);
}

// Unregisters while the frame is still whole; otherwise the device would keep a pointer to a
// destroyed indicator.
void TZurozuBridgeIndicatorFrame::BeforeDestruction() {
    AssignID(0, 0);
    TTouchFrame::BeforeDestruction();
}

// Moves the frame from its old device to the new one. The old registration goes first, while the
// stored pair still identifies it, so the frame is not left registered with two devices.
void TZurozuBridgeIndicatorFrame::AssignID(uint16_t aDeviceID, uint16_t rxChannel) {
    if ((fZurozuDeviceID || fZurozuRFChannel) && ZurozuReceivers()) {
        if (tZurozuDevice* d = FindZurozuDevice(fZurozuDeviceID, fZurozuRFChannel)) d->UnregisterIndicator(this);
        fZurozuDeviceID = fZurozuRFChannel = 0;
    }
    if (!ZurozuReceivers() || (aDeviceID == 0 && rxChannel == 0)) {
        SetVisible(false);
        return;
    }
    tZurozuReceiver* r = FindReceiver(aDeviceID);
    // A receiver or RF channel not known yet is created, so a socket can be paired before its
    // device has been found.
    if (!r) r = FindOrAddReceiver(aDeviceID, false);
    tZurozuDevice* d = r->GetZurozuDevice(rxChannel);
    if (!d) d = r->AddDevice(rxChannel);
    // The pair is stored as the receiver and device report it, since the next AssignID uses it to
    // find the device to unregister from.
    fZurozuDeviceID = r->DeviceID();
    fZurozuRFChannel = d->RxChannel();
    d->RegisterIndicator(this);
    // The registration stands even while the integration is inactive; UpdateEnabled can then show
    // the frame without a new AssignID.
    SetVisible(ZurozuIntegrationActive());
}

void TZurozuBridgeIndicatorFrame::Update(tZurozuDevice& aDevice, int32_t aPropertyID) {
    const auto lamp = [](tIndicator32* I, int32_t State) {
        // A state other than off or on leaves the lamp as it was.
        if (State == zurozuStateOff || State == zurozuStateOn) I->SetValue(State);
    };
    switch (aPropertyID) {
        case zpPower: lamp(PowerIndicator, aDevice.Power()); break;
        case zpMute: lamp(MuteIndicator, aDevice.Mute()); break;
        case zpBatteryStr: BatteryLabel->SetCaption(aDevice.Battery()); break;
        case zpBatteryState:
            ShowGlyph(BatteryIndicator, aDevice.BatteryState());
            ShowGlyph(Sv1BatteryIndicator, aDevice.BatteryState());
            break;
        case zpNexLinkLevel:
        case zpNexLinkState: {
            // A level beyond the five segments shows them all; a state beyond the four colours
            // shows the last.
            const int32_t level = std::clamp<int32_t>(static_cast<uint16_t>(aDevice.NexLinkLevel()), 0, 5);
            const int32_t state = std::clamp<int32_t>(static_cast<uint16_t>(aDevice.NexLinkState()), 0, 3);
            // One glyph holds both values, so a change of either property reads both again. Level
            // 3 with state 1 gives glyph 9.
            NextLinkIndicator->SetValue(level + 6 * state);
            break;
        }
        case zpQMeter: {
            // A quality beyond 5 is full quality, below 0 none.
            const int32_t q = std::clamp<int32_t>(static_cast<int16_t>(aDevice.QMeter() & 0xFFFF), 0, 5);
            // Inverted to match the strip: quality 5 selects glyph 0 with five bars, quality 2
            // selects glyph 3 with two.
            RFIndicator->SetValue(5 - q);
            break;
        }
        default: break;
    }
}

void TZurozuBridgeIndicatorFrame::UpdateEnabled(bool Enabled) { SetVisible(Enabled); }

// Moves are relative to the present places, so a second call would shift and narrow the frame
// again. From the constructed layout, the frame shrinks from 42 to 37 wide and both moved
// indicators end at 36.
void TZurozuBridgeIndicatorFrame::ResizeForDedicatedMeterBridge() {
    RFIndicator->SetLeft(RFIndicator->Left() - 2);
    NextLinkIndicator->SetLeft(NextLinkIndicator->Left() - 1);
    SetWidth(Width() - 5);
}

} // namespace zx
