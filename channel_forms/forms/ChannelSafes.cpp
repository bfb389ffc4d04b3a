/*
 * Builds a small pop-up panel of latching safe keys, lays it out from one table and then fits it
 * to the channel it is opened for. The constructor walks the table, so a key's place, message
 * header, caption and the member that holds it come from a single row. FormCreate scales the
 * finished layout for dense screens, and SetChannel then reads sizes back from the live keys, so
 * its arithmetic holds at either scale. A press goes to the inherited ControllerChange with the
 * header that the key was given; the panel keeps no safe state of its own.
 */
#include "channel_forms/forms/ChannelSafes.h"

#include <algorithm>
#include <string>

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

constexpr int32_t SafeKeyWidth = 49, SafeKeyHeight = 22;
constexpr int32_t SafesPanelWidth = 163, SafesPanelHeight = 131;
constexpr uint8_t TamblorTubes = 26, TamblorEQ = 28, TamblorDynamics = 29;
constexpr uint8_t GroupInputs = 1, GroupAux = 5, GroupMatrix = 16;

// The panel's keys: the field, its name, place, binding and caption.
struct tSafeKey {
    // Pointer to the member that the constructor fills with the finished key. SetChannel uses
    // several of these members without a null check, so a key taken out of the table must also be
    // taken out of there.
    tPXButton32* TChannelSafesForm::*Field;
    const char* Name;
    int32_t Left, Top, Width;
    uint8_t Parameter, Module;
    const char* Caption;
    bool Hidden;
};
// Columns start 50 apart for keys 49 wide, and rows 24 apart for keys 22 high, which leaves gaps
// of 1 and 2. Parameter numbers repeat between rows (244 serves both "eq" keys), so the module
// number is what tells the two apart. The external key starts hidden and overlaps the dynamics key
// until SetChannel moves the first row.
constexpr tSafeKey SafeKeys[] = {
    {&TChannelSafesForm::InputSafeButton, "InputSafeButton", 7, 19, SafeKeyWidth, 241, mtFader, "trim", false},
    {&TChannelSafesForm::EQsafeButton, "EQsafeButton", 57, 19, SafeKeyWidth, 244, mtFader, "eq", false},
    {&TChannelSafesForm::DynamicsSafeButton, "DynamicsSafeButton", 107, 19, SafeKeyWidth, 245, mtFader, "dyn", false},
    {&TChannelSafesForm::ExternalSafeButton, "ExternalSafeButton", 119, 19, 37, 250, mtFader, "ext", true},
    {&TChannelSafesForm::SendSafeButton, "SendSafeButton", 7, 43, SafeKeyWidth, 242, mtFader, "aux", false},
    {&TChannelSafesForm::PanSafeButton, "PanSafeButton", 57, 43, SafeKeyWidth, 247, mtFader, "pan", false},
    {&TChannelSafesForm::FaderMuteSafeButton, "FaderMuteSafeButton", 107, 43, SafeKeyWidth, 246, mtFader, "fad/mute", false},
    {&TChannelSafesForm::InsertSafeButton, "InsertSafeButton", 7, 67, SafeKeyWidth, 248, mtFader, "inserts", false},
    {&TChannelSafesForm::BussRouteSafeButton, "BussRouteSafeButton", 57, 67, SafeKeyWidth, 243, mtFader, "buss", false},
    {&TChannelSafesForm::OutputSafeButton, "OutputSafeButton", 107, 67, SafeKeyWidth, 249, mtFader, "outputs", false},
    {&TChannelSafesForm::TamblorEQSafeButton, "TamblorEQSafeButton", 7, 102, SafeKeyWidth, 244, TamblorEQ, "eq", false},
    {&TChannelSafesForm::TamblorDynamicsSafeButton, "TamblorDynamicsSafeButton", 57, 102, SafeKeyWidth, 245, TamblorDynamics,
     "dyn", false},
    {&TChannelSafesForm::TamblorTubesSafeButton, "TamblorTubesSafeButton", 107, 102, SafeKeyWidth, 241, TamblorTubes, "tubes",
     false},
};

} // namespace

TChannelSafesForm::TChannelSafesForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelSafesForm");
    MakeTitlelessStrip();
    SetBounds(0, 0, SafesPanelWidth, SafesPanelHeight);
    SetColor(0x303030);

    PanelBevel = MakeControl<tPXBevel32>(this, "PanelBevel", "", 0, 0, SafesPanelWidth, SafesPanelHeight);
    PanelBevel->SetColor(0x303030);
    PanelBevel->SetBorderSize(1);
    PanelBevel->SetBorderColour1(clSilver);
    PanelBevel->SetBorderColour2(clBlack);
    TitleLabel = MakeControl<tPXLabel32>(this, "TitleLabel", "channel safes", 7, 3, 149, 14);
    TitleLabel->SetColor(clNone);
    TitleLabel->SetAlignment(taCenter);
    TitleLabel->Font().SetName("Arial");
    TitleLabel->Font().SetSize(8);
    TitleLabel->Font().SetStyle(fsBold);
    TitleLabel->Font().SetColor(clWhite);
    TamblorSafesLabel = MakeControl<tPXLabel32>(this, "TamblorSafesLabel", "tamblor safes", 7, 88, 149, 13);
    TamblorSafesLabel->SetColor(clNone);
    TamblorSafesLabel->SetAlignment(taCenter);
    TamblorSafesLabel->Font().SetName("Arial");
    TamblorSafesLabel->Font().SetSize(7);
    TamblorSafesLabel->Font().SetColor(clSilver);
    for (const tSafeKey& k : SafeKeys) {
        tPXButton32* b = MakeButton(this, k.Name, k.Caption, k.Left, k.Top, k.Width, SafeKeyHeight, false);
        b->MessageHeader = SectionHeader(k.Parameter, k.Module);
        b->SetColor(0x505050);
        b->SetActiveColour(clMaroon);
        b->SetBorderSize(1);
        b->SetAlignment(taCenter);
        b->Font().SetName("Arial");
        b->Font().SetSize(7);
        b->Font().SetColor(clWhite);
        b->SetVisible(!k.Hidden);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
        this->*k.Field = b;
    }
}

void TChannelSafesForm::FormCreate(TObject* Sender) {
    const int32_t density = TouchServices().PixelsPerInch;
    // Growth stops at 108/96, so a screen of 144 pixels per inch gets the same factor of 1.125 as
    // one of 108. At 96 or below the layout keeps its designed size.
    if (density > 96) ScaleBy(std::min(density, 108), 96);
    AllowButtonTouch = true;
    TChannelForm::FormCreate(Sender);
}

void TChannelSafesForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    if (!Channel) return;
    if (Channel->FindModule(mtExternal, 0)) {
        // Four keys in the first row, each as wide as the external key.
        const int32_t w = ExternalSafeButton->Width();
        // With unscaled widths w is 37: input covers 7 to 44, eq starts at 45 and dynamics at 82,
        // both 36 wide, and external starts at 119. The row ends at 156, the same edge as the
        // three wide keys had.
        InputSafeButton->SetWidth(w);
        EQsafeButton->SetBounds(InputSafeButton->Left() + w + 1, EQsafeButton->Top(), w - 1, EQsafeButton->Height());
        DynamicsSafeButton->SetBounds(EQsafeButton->Left() + EQsafeButton->Width() + 1, DynamicsSafeButton->Top(), w - 1,
                                      DynamicsSafeButton->Height());
        ExternalSafeButton->SetLeft(DynamicsSafeButton->Left() + DynamicsSafeButton->Width() + 1);
        ExternalSafeButton->SetVisible(true);
    }
    // The group adapts captions and hides keys with no use for that kind of channel. Inputs read
    // "input" and "directs" and keep the pan key; the other groups keep "trim" and "outputs" and
    // lose pan.
    const uint8_t group = Channel->ChannelGroup();
    if (group == GroupInputs) {
        InputSafeButton->SetCaption("input");
        OutputSafeButton->SetCaption("directs");
    } else {
        PanSafeButton->SetVisible(false);
    }
    if (group == GroupAux) SendSafeButton->SetCaption("sends");
    if (group == GroupMatrix) SendSafeButton->SetVisible(false);
    bool sends = false;
    // The buss key stays only when the channel holds at least one group send module. Null entries
    // in the module list are stepped over.
    for (const tModule* m : *Channel) sends = sends || (m && m->ID.Module == mtGroupSend);
    if (!sends) BussRouteSafeButton->SetVisible(false);
}

} // namespace zx
