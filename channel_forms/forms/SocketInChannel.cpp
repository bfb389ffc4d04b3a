#include "channel_forms/forms/SocketInChannel.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "modules/InputSocketModule.h"
#include "platform/widgets/Controls.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr int32_t SocketInWidth = 42, SocketInHeight = 45;
constexpr TColor InOlive = 0x008080, InYellow = 0x00FFFF, NumberColour = 0xE1C2B9;
// The racks whose sockets are counted within their eight-socket cards.
constexpr uint8_t CardCountedKinds[] = {1, 2, 3, 5, 6};
// The rack kind whose socket meters stay on when a strip moves on.
constexpr uint8_t MetersKeptKind = 53;
constexpr uint8_t CtlGain = 134, CtlSRC = 132;

template <class T>
T* InPart(TForm* Form, const char* Name, const std::string& Caption, int32_t L, int32_t T_, int32_t W, int32_t H,
        uint32_t Header = 0) {
    T* c = MakeControl<T>(Form, Name, Caption, L, T_, W, H);
    c->MessageHeader = Header;
    c->SetBorderSize(0);
    c->SetColor(clNone);
    c->Font().SetName("Arial");
    c->Font().SetSize(6);
    return c;
}

} // namespace

uint8_t SocketRackKind(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    if (port == InternalInputPort || port == InternalOutputPort || port < LocalInputPort) return 0;
    const int32_t r = RackOfPort(port);
    return r >= 0 && r < RackCount ? Rack(r).Kind : 0;
}

int32_t SocketStripNumber(uint16_t SocketID) {
    const uint8_t kind = SocketRackKind(SocketID);
    for (uint8_t k : CardCountedKinds)
        if (k == kind) return (SocketID & 7) + 1;
    return (SocketID & 255) + 1;
}

TSocketInChannelForm::TSocketInChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("SocketInChannelForm");
    // A small strip without a title bar.
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    SetBorderWidth(0);
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(TitleLabel2),
                        static_cast<TControl*>(CloseButton), static_cast<TControl*>(Separator_Bevel)})
        if (c) c->SetVisible(false);
    SetBounds(0, 0, SocketInWidth, SocketInHeight);

    BackgroundBevel = MakeControl<tPXBevel32>(this, "BackgroundBevel", "", 0, 0, SocketInWidth, SocketInHeight);
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(0x3A3A3A);
    BackgroundBevel->SetGlyphShared(false);
    BackgroundBevel->SetNumGlyphs(1);
    NumberLabel = InPart<tPXLabel32>(this, "NumberLabel", "", 2, 1, 9, 10);
    NumberLabel->Font().SetColor(NumberColour);
    SRCLabel = InPart<tPXLabel32>(this, "SRCLabel", "SRC off|SRC on", 11, 0, 27, 9, SectionHeader(CtlSRC, mtInputSocket));
    SRCLabel->SetAlignment(taRightJustify);
    SRCLabel->OnValueChange = [this](TObject* S) { SRCLabelValueChange(S); };
    Phantom48darkButton = InPart<tPXButton32>(this, "Phantom48darkButton", "", 29, 2, 10, 7, SectionHeader(131, mtInputSocket));
    Phantom48darkButton->SetColor(0x202020);
    Phantom48darkButton->SetActiveColour(clRed);
    Phantom48darkButton->SetVisible(false);
    Phantom48darkButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    InputPad20Button = InPart<tPXButton32>(this, "InputPad20Button", "", 13, 2, 13, 7, SectionHeader(137, mtInputSocket));
    InputPad20Button->SetColor(0x202020);
    InputPad20Button->SetActiveColour(clYellow);
    InputPad20Button->SetVisible(false);
    InputPad20Button->OnChange = [this](TObject* S) { ControllerChange(S); };
    SocketName = InPart<tPXLabel32>(this, "SocketName", "", 2, 11, 37, 12, SectionHeader(255, mtInputSocket));
    SocketName->Font().SetSize(7);
    SocketName->Font().SetColor(clWhite);
    SocketName->SetAlignment(taCenter);
    InMeter17 = MakeControl<tVMeter32>(this, "InMeter17", "", 2, 23, 5, 19);
    InMeter17->MessageHeader = SectionHeader(32, mtInputSocket);
    InMeter17->SetGradPositions({});
    InMeter17->SetCurveMin(0);
    InMeter17->SetCurveMax(255);
    RouteTallyLabel = InPart<tPXLabel32>(this, "RouteTallyLabel", "", 9, 23, 31, 10, SectionHeader(253, mtInputSocket));
    RouteTallyLabel->Font().SetColor(clSilver);
    RouteTallyLabel->OnValueChange = [this](TObject* S) { RouteTallyLabelValueChange(S); };
    InputGainReadout = InPart<tPXLabel32>(this, "InputGainReadout", "", 10, 33, 19, 9, SectionHeader(CtlGain, mtInputSocket));
    InputGainReadout->SetAlignment(taRightJustify);
    InputGainReadout->Font().SetColor(clWhite);
    InputGainReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    GainUnitLabel = InPart<tPXLabel32>(this, "GainUnitLabel", "dB", 30, 33, 10, 9);
    GainUnitLabel->Font().SetColor(clSilver);
    LineMicButton = InPart<tPXButton32>(this, "LineMicButton", "Line|Mic", 72, 0, 32, 17, SectionHeader(129, mtInputSocket));
    LineMicButton->SetLatching(true);
    LineMicButton->SetVisible(false);
    LineMicButton->OnValueChange = [this](TObject* S) { LineMicButtonValueChange(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TSocketInChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetBounds(Left(), Top(), SocketInWidth, SocketInHeight);
    ChannelLabel = SocketName;
    LeftButtonTouch = true;
}

tInputSocketModule* TSocketInChannelForm::SocketModule() const {
    return Channel ? dynamic_cast<tInputSocketModule*>(Channel->FindModule(mtInputSocket, 0)) : nullptr;
}

void TSocketInChannelForm::SetChannel(tChannel* aChannel) {
    if (Channel && SocketRackKind(Channel->DataRec.ID) != MetersKeptKind)
        if (tInputSocketModule* m = SocketModule()) m->ActivateMeter(false);
    TChannelForm::SetChannel(aChannel);
    if (Channel) {
        NumberLabel->SetCaption(std::to_string(SocketStripNumber(Channel->DataRec.ID)));
        if (tInputSocketModule* m = SocketModule()) m->ActivateMeter(true);
    }
    SwitchAssignHighlight(false);
    RefreshSocket();
    SRCLabelValueChange(SRCLabel);
}

void TSocketInChannelForm::SetMeterStandard(int32_t aStandard) { SetMeterColourPositions(InMeter17, aStandard); }

void TSocketInChannelForm::SwitchAssignHighlight(bool On) {
    TChannelForm::SwitchAssignHighlight(On);
    if (BackgroundBevel->Background()) BackgroundBevel->SetGlyphs(BackgroundBevel->Background());
}

void TSocketInChannelForm::SwitchDisabled(bool Disabled, bool Assigned) {
    TChannelForm::SwitchDisabled(Disabled, Assigned);
    if (BackgroundBevel->Background()) BackgroundBevel->SetGlyphs(BackgroundBevel->Background());
}

bool TSocketInChannelForm::SocketMeterActive() const {
    const tInputSocketModule* m = SocketModule();
    return m && m->IsMeterActive();
}

void TSocketInChannelForm::RefreshSocket() {
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    const uint8_t t = Channel ? SocketType(id) : 0;
    SocketName->SetVisible(t != 0);
    NumberLabel->SetVisible(t != 0);
    const bool gain = Channel && SocketHasControl(id, CtlGain);
    InputGainReadout->SetVisible(gain);
    GainUnitLabel->SetVisible(gain);
    SetSocketButtons(Channel ? uint32_t{id} << 16 : 0, Phantom48darkButton, InputPad20Button, nullptr, nullptr);
    if (Channel) RouteTallyLabel->SetCaption(GetStatus(*Channel));
    SRCLabel->SetVisible(Channel && SocketHasControl(id, CtlSRC));
    InMeter17->SetVisible(t != 0 && SocketMeterActive());
}

void TSocketInChannelForm::umTouchScreen(TMessage& Message) {
    if (Message.WParam == tsTouch && OnChannelTouched) OnChannelTouched(*this);
}

void TSocketInChannelForm::SRCLabelValueChange(TObject*) {
    tController* k = SRCLabel->TagController;
    if (!k) return;
    k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    const bool on = k->OutputValue != 0;
    SRCLabel->ValueAltersText = false;
    SRCLabel->SetCaption(on ? "SRC on" : "SRC off");
    SRCLabel->Font().SetColor(on ? InOlive : InYellow);
    SRCLabel->Invalidate();
}

void TSocketInChannelForm::LineMicButtonValueChange(TObject*) {
    SetSocketButtons(Channel ? uint32_t{Channel->DataRec.ID} << 16 : 0, Phantom48darkButton, InputPad20Button, nullptr,
                     nullptr);
    if (SocketMeterActive()) InMeter17->SetVisible(true);
}

void TSocketInChannelForm::RouteTallyLabelValueChange(TObject*) {
    InMeter17->SetVisible(SocketMeterActive());
    if (Channel) RouteTallyLabel->SetCaption(GetStatus(*Channel));
}

} // namespace zx
