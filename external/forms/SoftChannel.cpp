/*
 * Builds the strip of a soft channel and ties its controls to the commands the user gives them.
 * Each control is known by a header of module and parameter, and that header with the channel's
 * number is the key under which its command is looked up for captions and readouts. A touch on a
 * label opens the command editor of the strip's screen, and a callback takes the highlight off
 * again when the editor stores or closes. The constructor enters each strip in a shared list and
 * the destructor takes it out, so that a stored command can refresh the strips open on its
 * channel.
 */
#include "external/forms/SoftChannel.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "external/CueRelayCalls.h"
#include "external/SoftCommands.h"
#include "external/forms/SoftCommandForm.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t W = TSoftChannelForm::StripWidth;
constexpr int32_t FrameHeight = TSoftChannelForm::StripHeight - TSoftChannelForm::FaderFrameHeight;
constexpr int32_t RowTop = 30, RowPitch = 140, LabelHeight = 16, KeyHeight = 24;
// The rows start at 30, 170 and 310, which puts the solo key's divider at 450. The upper frame is
// 1105 - 338 = 767 high, so the mute label sits at 741.
constexpr int32_t SoloTop = RowTop + 3 * RowPitch, MuteTop = FrameHeight - 26;
constexpr TColor DividerColour = 0x00505050, LabelColour = 0x00C0C0C0, HighlightColour = 0x0000C0FF;
constexpr uint8_t SoftRowLCDContext = 5;
const char* const NoBridgeWarning =
    "CueRelay not installed\r\nThe file CueRelay.dll is required to edit and operate Soft Channels";

// Module in the high byte, parameter in the low one: the first rotary is 20 << 8 | 10 = 5130.
// SoftKey takes the same number apart again.
constexpr uint32_t SoftHeader(uint8_t Parameter) { return uint32_t{SoftChannelModule} << 8 | Parameter; }

// Owner decides the control's lifetime and Parent where it is shown. The two differ for the fader
// label, which the form owns but the fader frame shows.
template <class T> T* Put(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                          int32_t Left, int32_t Top, int32_t Width, int32_t Height, uint32_t Header = 0) {
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    c->MessageHeader = Header;
    return c;
}

tPXLabel32* CommandLabel(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                         int32_t Top, uint8_t Parameter) {
    auto* l = Put<tPXLabel32>(Owner, Parent, Name, Caption, 2, Top, W - 4, LabelHeight);
    l->SetAlignment(taCenter);
    l->SetColor(clNone);
    l->Font().SetColor(LabelColour);
    l->Font().SetSize(7);
    // The label names its control without showing the control's value.
    l->HelpContext = static_cast<int32_t>(SoftHeader(Parameter));
    return l;
}

std::vector<TSoftChannelForm*>& OpenStrips() {
    static std::vector<TSoftChannelForm*> strips;
    return strips;
}

// Turns a header into the key of the command list: 5130 gives module 20 and parameter 10. Only the
// low byte of the logical channel number is kept, and the editor builds its keys from the same
// byte, so both find the same command.
tControlID SoftKey(const tChannel& Channel, uint32_t Header) {
    tControlID id;
    id.Parameter = static_cast<uint8_t>(Header & 0xFF);
    id.Module = static_cast<uint8_t>(Header >> 8);
    id.ChannelType = ctSoftChannels;
    id.Channel = static_cast<uint8_t>(Channel.DataRec.nLogicalChannel & 0xFF);
    return id;
}

} // namespace

TSoftChannelFrame::TSoftChannelFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("SoftChannelFrame");
    SetBounds(0, 0, W, FrameHeight);
    BackgroundBevel = Put<tPXBevel32>(this, this, "BackgroundBevel", "", 0, 0, W, FrameHeight);
    BackgroundBevel->SetColor(0x00282828);
    SoftLabel = Put<tPXLabel32>(this, this, "SoftLabel", "soft 99", 2, 4, W - 4, 20);
    SoftLabel->SetAlignment(taCenter);
    SoftLabel->SetColor(clBlack);
    SoftLabel->Font().SetColor(clWhite);
    SoftLabel->HelpContext = static_cast<int32_t>(SoftHeader(SoftParName));
    for (int32_t r = 0; r < Rows; ++r) {
        const std::string n = std::to_string(r + 1);
        const int32_t top = RowTop + r * RowPitch;
        // Rotaries and buttons alternate in the parameter numbers: rows 1 to 3 have rotaries 10,
        // 12 and 14, with each row's button one higher at 11, 13 and 15. AssignRowControllers
        // relies on the rotaries being even.
        const auto rotary = static_cast<uint8_t>(SoftParRotary1 + 2 * r);
        const auto i = static_cast<size_t>(r);
        Dividers[i] = Put<tPXBevel32>(this, this, "Divider" + n, "", 2, top, W - 4, 2);
        Dividers[i]->SetColor(DividerColour);
        RotaryLabels[i] = CommandLabel(this, this, "RotaryLabel" + n, "rotary " + n, top + 4, rotary);
        Rotaries[i] = Put<tRotary32>(this, this, "Rotary" + n, "", (W - 45) / 2, top + 22, 45, 45, SoftHeader(rotary));
        Rotaries[i]->SetCurveType(cv_Lin);
        Rotaries[i]->SetCurveMin(0);
        Rotaries[i]->SetCurveMax(1);
        // The readout carries its rotary's header, so it finds the rotary's command when it turns
        // a value into text.
        Readouts[i] = Put<tPXLabel32>(this, this, "Readout" + n, "0.0", 2, top + 70, W - 4, LabelHeight,
                                      SoftHeader(rotary));
        Readouts[i]->SetAlignment(taCenter);
        Readouts[i]->SetColor(clNone);
        Readouts[i]->Font().SetColor(clWhite);
        Readouts[i]->Font().SetSize(7);
        ButtonLabels[i] = CommandLabel(this, this, "ButtonLabel" + n, "button " + n, top + 92,
                                       static_cast<uint8_t>(rotary + 1));
        Buttons[i] = Put<tPXButton32>(this, this, "Button" + n, "", 10, top + 110, W - 20, KeyHeight,
                                      SoftHeader(static_cast<uint8_t>(rotary + 1)));
        Buttons[i]->SetLatching(true);
        Buttons[i]->SetCurveMax(1);
    }
    Dividers[Rows] = Put<tPXBevel32>(this, this, "Divider4", "", 2, SoloTop, W - 4, 2);
    SoloLabel = CommandLabel(this, this, "SoloLabel", "solo button", SoloTop + 4, SoftParSolo);
    SoloButton = Put<tPXButton32>(this, this, "SoloButton", "solo", 10, SoloTop + 22, W - 20, KeyHeight,
                                  SoftHeader(SoftParSolo));
    SoloButton->SetLatching(true);
    SoloButton->SetCurveMax(1);
    Dividers[Rows + 1] = Put<tPXBevel32>(this, this, "Divider5", "", 2, MuteTop - 4, W - 4, 2);
    // The last two dividers are made outside the row loop and get their colour here.
    for (tPXBevel32* d : Dividers) d->SetColor(DividerColour);
    MuteLabel = CommandLabel(this, this, "MuteLabel", "mute button", MuteTop, SoftParMute);
}

TSoftChannelForm::TSoftChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("SoftChannelForm");
    // A strip is narrower than the least width of a touch form, and has no title bar.
    Constraints.MinWidth = 0;
    // These controls come from the base form; one that is null is passed over.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetBounds(0, 0, StripWidth, StripHeight);
    SoftChannelFrame = Make<TSoftChannelFrame>(this);
    SoftChannelFrame->SetParent(this);
    FaderMuteFrame = Make<TFaderMuteFrame>(this);
    FaderMuteFrame->SetParent(this);
    FaderMuteFrame->SetBounds(0, FrameHeight, StripWidth, FaderFrameHeight);
    MainFaderFrame = FaderMuteFrame;
    ChannelLabel = SoftChannelFrame->SoftLabel;
    tVSlider32& fader = *FaderMuteFrame->Fader;
    fader.MessageHeader = SoftHeader(SoftParFader);
    fader.Mark2Pos = 17;
    fader.SetCurveType(cv_Lin);
    fader.SetCurveMin(0);
    fader.SetCurveMax(1);
    FaderMuteFrame->MuteButton1->MessageHeader = SoftHeader(SoftParMute);
    FaderLabel = CommandLabel(this, FaderMuteFrame, "FaderLabel", "fader", fader.Top() - LabelHeight, SoftParFader);
    // Moves the label onto the top of the fader, 4 wider on each side. Its touch area is set apart
    // from these bounds further down.
    FaderLabel->SetBounds(fader.Left() - 4, fader.Top(), fader.Width() + 8, LabelHeight);
    HighlightBevel = Put<tPXBevel32>(this, SoftChannelFrame, "HighlightBevel", "", 0, 0, W, LabelHeight);
    HighlightBevel->SetColor(clNone);
    HighlightBevel->SetBorderColour1(HighlightColour);
    HighlightBevel->SetBorderColour2(HighlightColour);
    HighlightBevel->SetBorderSize(2);
    HighlightBevel->SetVisible(false);

    // Touches reach the labels (and the keys, which only show their controls); the rotaries,
    // the fader and the readouts are driven from the surface.
    TSoftChannelFrame& f = *SoftChannelFrame;
    for (size_t r = 0; r < TSoftChannelFrame::Rows; ++r) {
        f.Rotaries[r]->TouchRect = {};
        f.Readouts[r]->TouchRect = {};
        f.Readouts[r]->OnValueChange = [this](TObject* S) { SoftChannelFrameReadoutValueChange(S); };
        f.Buttons[r]->TouchRect = {};
        f.Buttons[r]->OnChange = [this](TObject* S) { ControllerChange(S); };
        f.Rotaries[r]->OnChange = [this](TObject* S) { ControllerChange(S); };
        // A row label from the divider above it to the button label; a button label across the
        // strip to the next divider.
        const int32_t top = f.Dividers[r]->Top();
        // In frame coordinates the first row's rotary label takes touches from 30 to 122 and its
        // button label from 122 to 170, where the next row starts, so there is no gap between
        // them.
        f.RotaryLabels[r]->TouchRect = TRect{0, top, W, f.ButtonLabels[r]->Top()};
        f.ButtonLabels[r]->TouchRect = TRect{0, f.ButtonLabels[r]->Top(), W, f.Dividers[r + 1]->Top()};
    }
    f.SoloLabel->TouchRect = TRect{0, f.Dividers[3]->Top(), W, f.SoloButton->Top()};
    f.MuteLabel->TouchRect = TRect{0, f.Dividers[4]->Top(), W, FrameHeight};
    fader.TouchRect = {};
    // The fader itself has an empty touch area, so its whole face counts as a touch on the label
    // and opens the fader's command.
    FaderLabel->TouchRect = fader.BoundsRect();
    const TRect name = f.SoftLabel->BoundsRect();
    f.SoftLabel->TouchRect = TRect{name.Left, name.Top - 6, name.Right, name.Bottom + 8};
    for (tPXButton32* key : {f.SoloButton, FaderMuteFrame->MuteButton1}) {
        const TRect b = key->BoundsRect();
        key->TouchRect = TRect{b.Left - 8, b.Top - 8, b.Right + 8, b.Bottom + 8};
        // The flag tells a finger on the key from a change that comes from elsewhere. While it is
        // set, a change is undone by PutKeyBack; otherwise it is passed on, for the mute key
        // through DisplayMuteChange.
        key->OnTouch = [this](TObject*) { FKeyTouched = true; };
        key->OnChange = [this](TObject* S) {
            if (FKeyTouched) PutKeyBack(S);
            else if (S == FaderMuteFrame->MuteButton1) DisplayMuteChange(S);
            else ControllerChange(S);
        };
        key->OnRelease = [this](TObject* S) {
            // The value is put back once more at the release, before the flag drops, so a change
            // made while the finger was down doesn't stay on the key.
            PutKeyBack(S);
            FKeyTouched = false;
        };
    }
    fader.OnChange = [this](TObject* S) { ControllerChange(S); };
    for (tPXLabel32* l : CommandLabels()) l->OnTouch = [this](TObject* S) { SoftChannelFrameLabelTouch(S); };
    f.SoftLabel->OnTouch = [this](TObject* S) { SoftChannelFrameLabelTouch(S); };
    const std::array<tPXLabel32*, 9> labels = CommandLabels();
    // Must run after the fader label is made and before the first UpdateLabels: these captions are
    // what a label returns to when its control has no command.
    for (size_t i = 0; i < labels.size(); ++i) FDesignedCaptions[i] = labels[i]->Caption();
    // Surface rows 1 to 3 start on rotaries 10, 12 and 14. Row 0 is left as the base form set it.
    for (size_t r = 1; r < AssignedRowIDs.size(); ++r)
        AssignedRowIDs[r] = static_cast<int32_t>(SoftHeader(static_cast<uint8_t>(SoftParRotary1 + 2 * (r - 1))));
    AllowButtonTouch = true;
    OpenStrips().push_back(this);
}

TSoftChannelForm::~TSoftChannelForm() {
    // Without this the list would keep a dangling pointer, which RefreshSoftChannelLabels would
    // follow.
    auto& strips = OpenStrips();
    strips.erase(std::remove(strips.begin(), strips.end(), this), strips.end());
}

// The order must stay fixed, since FDesignedCaptions is matched to these labels by index.
std::array<tPXLabel32*, 9> TSoftChannelForm::CommandLabels() const {
    const TSoftChannelFrame& f = *SoftChannelFrame;
    return {f.RotaryLabels[0], f.RotaryLabels[1], f.RotaryLabels[2], f.ButtonLabels[0], f.ButtonLabels[1],
            f.ButtonLabels[2], f.MuteLabel,       f.SoloLabel,       FaderLabel};
}

void TSoftChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // After the frame made its scale labels.
    if (Globals().SoftChannelScaleMode == 1) FaderMuteFrame->ClearGradLabels("0.0", "1.0");
}

void TSoftChannelForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    // The base call comes first because UpdateLabels reads the channel it has set. A null channel
    // shows plain "soft" and the designed captions.
    SoftChannelFrame->SoftLabel->SetCaption(aChannel ? "soft " + std::to_string(aChannel->DataRec.nLogicalChannel)
                                                     : "soft");
    UpdateLabels();
}

void TSoftChannelForm::UpdateLabels() {
    const std::array<tPXLabel32*, 9> labels = CommandLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        // The key is made from HelpContext, where CommandLabel put the header. Without a channel
        // nothing is looked up, so every label falls back to its designed caption.
        const tSoftCommandRec* c =
            Channel ? SoftCommandList().FindCommand(SoftKey(*Channel, static_cast<uint32_t>(labels[i]->HelpContext)))
                    : nullptr;
        labels[i]->SetCaption(c ? c->Name.str() : FDesignedCaptions[i]);
    }
}

void TSoftChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    TChannelForm::AssignChannelMute(Surface, Strip);
}

// Gives one surface row's rotary and switch to the strip's row named by AssignedRowIDs. When the
// ID names no rotary of this module, a null rotary is handed on and the switch is unassigned, so
// the row doesn't keep this strip's earlier button.
void TSoftChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section || nStrip < 1 || nStrip > 12 || Row < 0 || Row > 3) return;
    const auto id = static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)]);
    // Parameter 12 gives (12 - 10) / 2 = 1, the second row. The test below rejects other modules,
    // odd parameters (the buttons) and results outside 0 to 2, such as 16, which gives 3.
    const int32_t n = (static_cast<int32_t>(id & 0xFF) - SoftParRotary1) / 2;
    tRotary32* rotary = nullptr;
    tPXButton32* button = nullptr;
    if (id >> 8 == SoftChannelModule && (id & 1) == 0 && n >= 0 && n < TSoftChannelFrame::Rows) {
        rotary = SoftChannelFrame->Rotaries[static_cast<size_t>(n)];
        button = SoftChannelFrame->Buttons[static_cast<size_t>(n)];
    }
    // Row 0 is reached through the gain and phase controls, which count strips from 0; the other
    // rows count them from 1. Strip 1 is therefore index 0 here but 1 in the other calls.
    auto* r = Row == 0 ? section->GetGainRotary(nStrip - 1) : section->GetChannelRotary(Row, nStrip);
    auto* s = Row == 0 ? section->GetPhaseSwitch(nStrip - 1) : section->GetChannelSwitch(Row, nStrip);
    tSurfaceAssigner::AssignRotary(r, rotary);
    if (s && button) tSurfaceAssigner::AssignSwitch(*s, button);
    else tSurfaceAssigner::UnassignSwitch(s);
}

void TSoftChannelForm::DisplayRowLCD(uint32_t, int32_t Surface, int32_t Row) {
    // Row 0 has no display here, and row 1 uses the first aux row LCD, index 0. A missing surface,
    // section or LCD ends the call without drawing.
    if (!Channel || Row < 1) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    tSurfaceLCD* lcd = section ? section->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    lcd->SetContext(SoftRowLCDContext);
    SetLCDBorderColourIndex(lcd, GetChannelLCDColour(), true);
    SetLCDBackgroundColourIndex(lcd, 0, true);
    lcd->SendText(6, 1, "");
    lcd->SendText(7, 6, "SOFT");
    lcd->SendText(9, 1, "");
    lcd->SendText(12, 0, "");
}

void TSoftChannelForm::SoftChannelFrameReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    if (!readout || !Channel) return;
    const tController* k = readout->TagController;
    if (!k) return;
    // The soft command decides the text for the controller's output value, so the readout follows
    // the user's command and not a fixed scale. Without a controller the caption stays as it was.
    readout->SetCaption(SoftCommandList().GetStringValue(SoftKey(*Channel, readout->MessageHeader), k->OutputValue));
}

void TSoftChannelForm::SoftChannelFrameLabelTouch(TObject* Sender) {
    if (auto* label = dynamic_cast<tPXLabel32*>(Sender)) DisplaySoftCommands(*label);
}

// One touch opens the editor on the label's control, a second touch on the same label stores and
// closes it, and a touch on another label stores the first command and moves the editor over.
void TSoftChannelForm::DisplaySoftCommands(tPXLabel32& Label) {
    if (!CueRelayPresent()) {
        ShowWarning(NoBridgeWarning, nWS);
        return;
    }
    if (!Channel) return;
    tController* controller = GetMessageHeaderController(static_cast<uint32_t>(Label.HelpContext));
    if (!controller) return;
    TSoftCommandForm* editor = SoftCommandEditor(nWS);
    if (editor && editor->Visible()) {
        // Compared before the store. StoreCommand must come before the editor is given another
        // controller, since that overwrites its fields; it stores nothing while they are invalid.
        const bool same = editor->Controller == controller;
        editor->StoreCommand();
        if (same) {
            editor->Close();
            return;
        }
    }
    // The editor is only hidden on closing and the main form owns it, so it can outlive this
    // strip. The callback checks the token before it touches the strip.
    const std::weak_ptr<bool> alive = AliveToken();
    editor = ShowSoftCommandEditor(nWS, *controller, [this, alive](TSoftCommandForm* F) {
        if (!alive.expired()) UpdateNotify(F);
    });
    if (!editor) return;
    // Beside the strip on its screen, its bottom level with the label's.
    editor->SetParent(Parent());
    // The label's bottom edge in strip coordinates, whichever frame holds the label. Adding Top()
    // then gives the level in the coordinates of the strip's parent.
    const TPoint bottom = ScreenToClient(Label.Parent()->ClientToScreen({0, Label.Top() + Label.Height()}));
    // To the right if the editor ends at 1536 or before, else to the left. With a strip at 1000 it
    // ends at 1000 + 85 + 424 = 1509 and goes to 1085; at 1100 it would end at 1609, so it goes to
    // 676.
    const int32_t left = Left() + Width() + editor->Width() < ScreenWidth + 1 ? Left() + Width() : Left() - editor->Width();
    // Held at 0 when there is too little room above. For a strip at top 0, the first rotary label
    // ends at 50, and 50 - 330 is negative, so the editor starts at 0; the third button label ends
    // at 418 and gives 88.
    editor->SetBounds(std::max(0, left), std::max(0, Top() + bottom.Y - editor->Height()), editor->Width(),
                      editor->Height());
    // The labels live in two frames, so the bevel moves to the label's own parent before it takes
    // bounds in that parent's coordinates.
    HighlightBevel->SetParent(Label.Parent());
    HighlightBevel->SetBounds(0, Label.Top() - 2, StripWidth, Label.Height() + 4);
    HighlightBevel->SetVisible(true);
    HighlightBevel->Invalidate();
}

void TSoftChannelForm::UpdateNotify(TSoftCommandForm*) {
    // Runs after a store and again on closing, so it must be harmless when repeated.
    HighlightBevel->SetVisible(false);
    Invalidate();
}

void TSoftChannelForm::PutKeyBack(TObject* Sender) {
    auto* key = dynamic_cast<tPXButton32*>(Sender);
    if (!key) return;
    // The controller's output decides what the key shows, not the touch: any value but 0 lights
    // it, and 0 or no controller turns it off.
    const tController* k = key->TagController;
    key->SetValue(k && k->OutputValue != 0 ? 1 : 0);
}

void RefreshSoftChannelLabels(const tChannel& Channel) {
    // Works on a copy, so a strip that opens or closes during the loop can't invalidate the
    // iteration.
    const std::vector<TSoftChannelForm*> strips = OpenStrips();
    for (TSoftChannelForm* s : strips)
        if (s->Channel == &Channel) s->UpdateLabels();
}

} // namespace zx
