/*
 * Shows the state of one output socket and keeps it current. SetChannel swaps the socket and its
 * active meter, then RefreshSocket decides from the socket's type, its controls and its rack which
 * parts are visible and what they say. Between refreshes, handlers bound in the constructor
 * recolour the sample-rate text, rewrite the source name and colour the number by its copy status.
 * The split and gain-tracking lamps are different: they are read from the rack's card flags in
 * RefreshSocket, so they change only when that runs.
 */
#include "channel_forms/forms/SocketOutChannel.h"

#include <memory>

#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/SocketInChannel.h"
#include "foundation/Channel.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "modules/OutputSocketModule.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Controls.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr TColor OutOlive = 0x008080, OutYellow = 0x00FFFF;
constexpr uint8_t OutMetersKeptKind = 53;
constexpr uint8_t CtlPad = 144, CtlSR = 147;
// The rack kind whose cards carry a split and gain tracking, and its card flags.
constexpr uint8_t SplitRackKind = 2;
constexpr uint8_t CardSplitBit = 0x02, CardGainTrackBit = 0x04;
// The racks whose second sample-rate choice is the double rate.
constexpr uint8_t DoubleRateKinds[] = {2, 5, 6, 10};

// A lamp's two looks: off, then lit.
TGlyphStrip SocketLampGlyphs(int32_t W, int32_t H, TColor Lit) {
    // Both looks lie side by side in one bitmap, each a dark frame one pixel wide around its fill.
    // For W = 7 the lit look covers x from 7 to 14 and its colour from 8 to 13.
    auto g = std::make_shared<TBitmap32>(W * 2, H);
    g->Clear(clTransparent32);
    const TColor looks[2] = {0x303030, Lit};
    for (int32_t i = 0; i < 2; ++i) {
        g->FillRect({i * W, 0, (i + 1) * W, H}, Color32(0x101010));
        g->FillRect({i * W + 1, 1, (i + 1) * W - 1, H - 1}, Color32(looks[i]));
    }
    return g;
}

} // namespace

TSocketOutChannelForm::TSocketOutChannelForm(TComponent* AOwner) : TSocketChannelForm(AOwner, "SocketOutChannelForm") {
    NumberLabel->Font().SetColor(CopyStatusColours[0]);
    // The order of the choices matters: SetSRLabel overwrites two characters of the second one by
    // their position in this string.
    SRCLabel = SocketPart<tPXLabel32>("SRCLabel",
                                "SR sys|SR 32k|SR 44.1k|SR 48k|SR in1,2|SR in3,4|SR in5,6|SR in7,8|SR sys|SR 64k|SR 88.2 k|SR 96k",
                                11, 0, 29, 9, SectionHeader(CtlSR, mtOutputSocket));
    SRCLabel->SetAlignment(taRightJustify);
    SRCLabel->OnValueChange = [this](TObject* S) { SRCLabelValueChange(S); };
    Pad7Button = SocketPart<tPXButton32>("Pad7Button", "", 29, 2, 10, 7, SectionHeader(CtlPad, mtOutputSocket));
    Pad7Button->SetColor(0x202020);
    Pad7Button->SetActiveColour(clYellow);
    Pad7Button->SetVisible(false);
    Pad7Button->OnChange = [this](TObject* S) { ControllerChange(S); };
    MakeNameAndMeter(mtOutputSocket, 64);
    SourceRouteLabel = SocketPart<tPXLabel32>("SourceRouteLabel", "", 9, 24, 31, 10, SectionHeader(0, mtOutputSocket));
    SourceRouteLabel->Font().SetColor(clSilver);
    SourceRouteLabel->OnValueChange = [this](TObject* S) { SourceRouteLabelValueChange(S); };
    GainTrackLabel = SocketPart<tPXLabel32>("GainTrackLabel", "GT", 7, 35, 10, 9);
    GainTrackIndicator = MakeControl<tIndicator32>(this, "GainTrackIndicator", "", 17, 36, 7, 7);
    SplitLabel = SocketPart<tPXLabel32>("SplitLabel", "SP", 30, 35, 10, 9);
    SplitIndicator = MakeControl<tIndicator32>(this, "SplitIndicator", "", 24, 36, 7, 7);
    for (tPXLabel32* l : {GainTrackLabel, SplitLabel}) {
        l->Font().SetColor(clSilver);
        // The handler works on whichever label sent the event, so these two share it with the
        // sample-rate label.
        l->OnValueChange = [this](TObject* S) { SRCLabelValueChange(S); };
    }
    GainTrackIndicator->SetGlyphs(SocketLampGlyphs(7, 7, clLime));
    SplitIndicator->SetGlyphs(SocketLampGlyphs(7, 7, clYellow));
    for (tIndicator32* c : {static_cast<tIndicator32*>(GainTrackLabel), GainTrackIndicator,
                            static_cast<tIndicator32*>(SplitLabel), SplitIndicator}) {
        // Only the lamps get two glyphs, one for each look from SocketLampGlyphs; the labels keep
        // the number they have. All four start hidden together, which RefreshSocket relies on when
        // it tests just one of them.
        c->SetNumGlyphs(c == GainTrackIndicator || c == SplitIndicator ? 2 : c->NumGlyphs());
        c->SetVisible(false);
    }
    // Never shown: it exists so that a change of its value runs the handler that recolours the
    // number.
    CopiedToByTallyLabel = SocketPart<tPXLabel32>("CopiedToByTallyLabel", "", 0, 0, 10, 9, SectionHeader(226, mtOutputSocket));
    CopiedToByTallyLabel->SetVisible(false);
    CopiedToByTallyLabel->OnValueChange = [this](TObject* S) { CopiedToByTallyLabelValueChange(S); };
}

void TSocketOutChannelForm::FormCreate(TObject* Sender) {
    TSocketChannelForm::FormCreate(Sender);
    // The step is relative to the present position, so each call of FormCreate moves the lamp one
    // pixel further right.
    GainTrackIndicator->SetLeft(GainTrackIndicator->Left() + 1);
}

tOutputSocketModule* TSocketOutChannelForm::SocketModule() const {
    return Channel ? dynamic_cast<tOutputSocketModule*>(Channel->FindModule(mtOutputSocket, 0)) : nullptr;
}

void TSocketOutChannelForm::SetChannel(tChannel* aChannel) {
    // Must come before the base call, while Channel still leads to the old module. Sockets on
    // racks of the kept kind leave their meter running.
    if (Channel && SocketRackKind(Channel->DataRec.ID) != OutMetersKeptKind)
        if (tOutputSocketModule* m = SocketModule()) m->ActivateMeter(false);
    // Drops the previous socket's copy colour, so the new one starts as "not a copy destination"
    // until its own status arrives.
    NumberLabel->Font().SetColor(CopyStatusColours[0]);
    TChannelForm::SetChannel(aChannel);
    if (Channel) {
        NumberLabel->SetCaption(std::to_string(SocketStripNumber(Channel->DataRec.ID)));
        if (tOutputSocketModule* m = SocketModule()) m->ActivateMeter(true);
    }
    RefreshSocket(false);
}

bool TSocketOutChannelForm::SocketMeterActive() const {
    const tOutputSocketModule* m = SocketModule();
    return m && m->IsMeterActive();
}

// Assigned only matters when there is a channel, as it is passed on to SwitchDisabled. Without one
// the type stays 0 and everything that depends on a socket is hidden.
void TSocketOutChannelForm::RefreshSocket(bool Assigned) {
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    uint8_t t = 0;
    if (Channel) {
        SwitchDisabled(!Enabled(), Assigned);
        t = SocketType(id);
        // Writes the source name at once from the controller's current value; otherwise the text
        // of the former socket would stand until the next change.
        if (tController* k = SourceRouteLabel->TagController)
            SourceRouteLabel->SetCaption(GetStringValue(*k, false, k->OutputValue).str());
    }
    if (SocketName->Visible() != (t != 0)) SocketName->SetVisible(t != 0);
    if (NumberLabel->Visible() != (t != 0)) NumberLabel->SetVisible(t != 0);
    Pad7Button->SetVisible(Channel && SocketHasControl(id, CtlPad));
    SRCLabel->SetVisible(Channel && SocketHasControl(id, CtlSR));
    // Done only for a visible label, and after the test for the control, because the captions
    // depend on the rack of this socket.
    if (SRCLabel->Visible()) SetSRLabel(id);
    InMeter17->SetVisible(t != 0 && SocketMeterActive());
    // The split display: the eighth socket of a ZX Rack's card shows its card's split and gain
    // tracking, kept with the input card of the pair.
    bool split = false;
    const int32_t nRack = RackOfPort(SocketPort(id));
    // The type is tested first, so without a socket nothing is asked of the rack. (id & 7) == 7
    // picks the last of eight: a low byte of 15 passes, 14 does not.
    if (t != 0 && SocketPort(id) >= LocalOutputPort && nRack < RackCount && Rack(nRack).Kind == SplitRackKind &&
        (id & 7) == 7 && SocketCard(id) < RackCardSlots)
        split = true;
    // Looking at SplitLabel alone is enough, since the four parts are always switched together.
    if (SplitLabel->Visible() != split)
        for (tIndicator32* c : {static_cast<tIndicator32*>(GainTrackLabel), GainTrackIndicator,
                                static_cast<tIndicator32*>(SplitLabel), SplitIndicator})
            c->SetVisible(split);
    if (split) {
        const uint8_t flags = Rack(nRack).Card(SocketCard(id) + 1).Flags;
        // Each lamp takes its own bit: flags of 0x02 light split only, 0x06 light both.
        SplitIndicator->SetValue((flags & CardSplitBit) ? 1 : 0);
        GainTrackIndicator->SetValue((flags & CardGainTrackBit) ? 1 : 0);
    }
}

void TSocketOutChannelForm::SetSRLabel(uint32_t aRoute) {
    // Takes the plain socket ID, whose upper byte is the port, not the ID shifted up by 16 bits.
    // Outside the output racks the single rate is used.
    const int32_t nRack = static_cast<int32_t>(aRoute / 256) - LocalOutputPort;
    bool doubleRate = false;
    if (nRack >= 0 && nRack < RackCount)
        for (uint8_t k : DoubleRateKinds) doubleRate = doubleRate || Rack(nRack).Kind == k;
    std::string captions = SRCLabel->Caption();
    // Characters 11 and 12 are the rate of the second choice ("SR 32k").
    if (captions.size() >= 12) captions.replace(10, 2, doubleRate ? "96" : "32");
    if (captions != SRCLabel->Caption()) SRCLabel->SetCaption(captions);
}

void TSocketOutChannelForm::SetEnabled(bool Value) {
    // Gives the strip its disabled or normal look, always the unassigned one; a caller that wants
    // the assigned look has to use RefreshSocket(true).
    SwitchDisabled(!Value, false);
    NumberLabel->SetEnabled(Value);
    SocketName->SetEnabled(Value);
    TChannelForm::SetEnabled(Value);
}

void TSocketOutChannelForm::SRCLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = label ? label->TagController : nullptr;
    if (!k) return;
    // Value 0 is the resting state, shown in olive; every other value turns the label yellow.
    label->Font().SetColor(k->OutputValue == 0 ? OutOlive : OutYellow);
    label->Repaint();
}

void TSocketOutChannelForm::SourceRouteLabelValueChange(TObject*) {
    if (tController* k = SourceRouteLabel->TagController)
        SourceRouteLabel->SetCaption(GetStringValue(*k, false, k->OutputValue).str());
    InMeter17->SetVisible(SocketMeterActive());
}

void TSocketOutChannelForm::CopiedToByTallyLabelValueChange(TObject*) {
    const tOutputSocketModule* m = SocketModule();
    // Without a module the status counts as 0. A value outside 0 to 2 also falls back to the first
    // colour, so the table is never read beyond its end.
    const int32_t status = m ? m->CopiedToStatus() : 0;
    NumberLabel->Font().SetColor(CopyStatusColours[status >= 0 && status <= 2 ? status : 0]);
    NumberLabel->Invalidate();
}

} // namespace zx
