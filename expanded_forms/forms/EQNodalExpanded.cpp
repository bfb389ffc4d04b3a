/*
 * Adapts the expanded EQ form to a nodal processor's channel and copies EQ settings between nodes,
 * or from the channel that owns the node's send. The copy panel and the source lookup are free
 * functions that need no EQ form. "Copy to" stores the shown node's route for the session. The two
 * "copy from" buttons turn a route into a channel, and CopyEQModule then transfers the settings
 * one controller at a time. FormCreate must run before a channel is set, since it fills the button
 * pointers that SetChannel uses.
 */
#include "expanded_forms/forms/EQNodalExpanded.h"

#include <initializer_list>
#include <string>

#include "expanded_forms/forms/DynamicEQ.h"
#include "expanded_forms/forms/EQGraphForms.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "platform/Graphics.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The remembered node is one of the console's, so it goes with the session, and with a console
// a restructure replaces (the node routes are allocated again).
struct tEQCopySourcePart : tSessionPart {
    tEQCopySourcePart() {
        // The subscription is kept in the part beside the value it clears, so the two live equally
        // long.
        FReplaced = ConsoleReplaced().Subscribe([this] { Source = 0; });
    }
    // The route packs the owning channel's ID in the upper 16 bits, the aux send's number in the
    // next byte and a low byte that is not 0 for a node. 0x00120301 is channel 0x12, send 3. A
    // value of 0 means that nothing is remembered.
    uint32_t Source = 0;
    tSubscription FReplaced;
};
uint32_t& CopySource() { return Session().Part<tEQCopySourcePart>().Source; }

// Settings the copy leaves alone: the pre-insert bands, the EQ and dynamics order, the safe.
constexpr uint8_t NodalParPreInsert = 123, NodalParOrder = 129, NodalParSafe = 244;
constexpr uint8_t MeterDataType = 3;
// The change copies one module onto another: the EQ then lets a band be switched off before the
// band's dynamic switch, which comes after it, has arrived.
constexpr uint16_t ChangeIsModuleCopy = 0x0040;
// The copy panel's buttons and the line break of their captions.
constexpr TColor CopyButtonColour = 0x716574, CopyButtonBorder = 0xCCB5D5, CopyButtonActive = 0xB692D3;
constexpr char CopyLineBreak = char(255);
// "copy from" and the break take 10 characters, which leaves 31 for the processor's name.
constexpr size_t CopyFromCaptionLength = 41;
// The designed screen's right edge.
constexpr int32_t ScreenRight = 1536;

const std::string CopyFromCaption = std::string("copy from") + CopyLineBreak;

} // namespace

// Gives a reference into the session's part, so callers both read and set the remembered node
// through it.
uint32_t& EQCopySource() { return CopySource(); }

// Turns a general button list into a fixed panel of three buttons. It starts hidden, and the
// caller attaches the handlers.
TButtonListFrame* MakeNodeCopyFrame(TWinControl& Owner, int32_t Left, int32_t Top) {
    auto* frame = Make<TButtonListFrame>(&Owner);
    frame->SetName("CopyFrame");
    frame->SetParent(&Owner);
    frame->SetBounds(Left, Top, 121, 92);
    frame->SetColor(0x400040);
    frame->Bevel->SetColor(0x400040);
    frame->SetVisible(false);
    frame->SelectScroller->SetVisible(false);
    struct tCopyButton {
        const char* Caption;
        int32_t Top, Height;
    };
    static const std::array<tCopyButton, 3> Buttons{{{"copy to", 5, 24}, {"", 32, 28}, {"copy from channel", 63, 24}}};
    // Stops at the first empty slot. Buttons beyond the third are hidden, not removed.
    for (size_t i = 0; i < frame->SelectButtons.size() && frame->SelectButtons[i]; ++i) {
        tPXButton32* b = frame->SelectButtons[i];
        if (i >= Buttons.size()) {
            b->SetVisible(false);
            continue;
        }
        b->SetBounds(5, Buttons[i].Top, 111, Buttons[i].Height);
        b->TouchRect = b->BoundsRect();
        b->SetCaption(i == 1 ? CopyFromCaption : Buttons[i].Caption);
        b->SetColor(CopyButtonColour);
        b->SetBorderColour1(CopyButtonBorder);
        b->SetBorderColour2(CopyButtonBorder);
        b->SetActiveColour(CopyButtonActive);
        b->Font().SetColor(clWhite);
        // The panel lists no items: its buttons bind to no controller.
        b->MessageHeader = 0;
    }
    tPXButton32* from = frame->SelectButtons[1];
    from->SetDisabledColour(clSilver);
    from->SetEnabled(false);
    return frame;
}

// Also drops a stale route: when the channel or its aux send can no longer be found, Source is set
// to 0 and the second test then shows the empty, disabled button.
void ShowNodeCopySource(tPXButton32& CopyFromNodeButton, uint32_t& Source, uint32_t NodeRoute) {
    if (Source != 0) {
        tConsole* console = Console();
        tChannel* owner = console ? console->FindChannelID(static_cast<uint16_t>(Source >> 16)) : nullptr;
        const auto* send = owner ? dynamic_cast<const tAuxSendModule*>(
                                       owner->FindModule(mtAuxSend, static_cast<uint8_t>(Source >> 8)))
                                 : nullptr;
        if (send) {
            // A node can't be its own source, so the button is disabled while the remembered node
            // is the one shown.
            CopyFromNodeButton.SetEnabled(Source != NodeRoute);
            CopyFromNodeButton.SetCaption((CopyFromCaption + GetProcessorName(*send)).substr(0, CopyFromCaptionLength));
        } else {
            Source = 0;
        }
    }
    if (Source == 0) {
        CopyFromNodeButton.SetCaption(CopyFromCaption);
        CopyFromNodeButton.SetEnabled(false);
    }
    CopyFromNodeButton.Invalidate();
}

// A low byte of 0 asks for the channel itself, so 0x00120000 gives channel 0x12. Otherwise the
// result is the processor channel of the send: 0x00120301 looks up send 3 of channel 0x12 and
// follows its NodalProcessorID. Null comes back when a step finds nothing or that ID is 0.
tChannel* NodeCopySourceChannel(uint32_t anID) {
    tConsole* console = Console();
    tChannel* c = console ? console->FindChannelID(static_cast<uint16_t>(anID >> 16)) : nullptr;
    if (!c || (anID & 0xFF) == 0) return c;
    const auto* send = dynamic_cast<const tAuxSendModule*>(c->FindModule(mtAuxSend, static_cast<uint8_t>(anID >> 8)));
    return send && send->NodalProcessorID != 0 ? console->FindChannelID(send->NodalProcessorID) : nullptr;
}

TEQNodalExpandedForm::TEQNodalExpandedForm(TComponent* AOwner) : TEQExpandedForm(AOwner) {
    SetName("EQNodalExpandedForm");
    FreedOnClose = true;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             EQChannelLabel, HiFilterExpIndicator, LoFilterExpIndicator, HiFilterRoundButton, LoFilterRoundButton,
             HiFilterFreq1, LoFilterFreq1, HiFilterReadout, LoFilterReadout, HiFilterReadoutLabel, LoFilterReadoutLabel,
             EQDynamicsButton, EQDynamicsReadout, DynamicsEQReadout, EQUndoButton})
        c->SetVisible(false);
    // The module type sits in the second byte and the parameter in the lowest.
    EQExpSafeButton->MessageHeader = uint32_t{mtEQ} << 8 | NodalParSafe;
    Label1->SetCaption("nodal");
    Label1->Font().SetStyle(fsBold);
    Label2 = MakeControl<tPXLabel32>(this, "Label2", "eq", 62, 6, 30, 16);
    Label2->SetColor(clNone);
    Label2->SetBorderSize(0);
    Label2->Font().SetColor(clWhite);
    Label2->Font().SetSize(7);
    Label2->TouchRect = {};
    EQCopyToButton->SetCaption("copy");
    EQCopyToButton->OnChange = [this](TObject* S) { EQCopyToButtonChange(S); };
    CloseButton->SetColor(0x60524F);
    CloseButton->Font().SetColor(clSilver);

    CopyFrame = MakeNodeCopyFrame(*this, 22, 473);
    // These handlers call this class's own CopyToButtonChange. The base class has a method of that
    // name that is not virtual, so a call through a base pointer would run the other one.
    CopyFrame->SelectButtons[0]->OnChange = [this](TObject* S) { CopyToButtonChange(S); };
    CopyFrame->SelectButtons[1]->OnChange = [this](TObject* S) { CopyFromNodeButtonChange(S); };
    CopyFrame->SelectButtons[2]->OnChange = [this](TObject* S) { CopyFromChannelButtonChange(S); };
}

void TEQNodalExpandedForm::FormCreate(TObject* Sender) {
    TEQExpandedForm::FormCreate(Sender);
    // No screen until the aux node form places it.
    nWS = 255;
    // Leaves 3 pixels free at the right edge of the 1536 pixel screen.
    SetLeft(1533 - Width());
    EQDynamicsButton->MessageHeader = 0;
    // Shortcuts to buttons that belong to the copy panel, in the order of its captions.
    CopyToButton = CopyFrame->SelectButtons[0];
    CopyFromNodeButton = CopyFrame->SelectButtons[1];
    CopyFromChannelButton = CopyFrame->SelectButtons[2];
}

// Action is set after the base class has run, as the base form is meant to be hidden and this one
// freed. The graph window is closed too, because it keeps a pointer to this form. The null channel
// comes last and skips the copy button's update.
void TEQNodalExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    RemoveEnlargedReadouts(this);
    TEQExpandedForm::FormClose(Sender, Action);
    Action = caFree;
    if (EQGraphForm) EQGraphForm->Close();
    SetChannel(nullptr);
}

void TEQNodalExpandedForm::SetChannel(tChannel* aChannel) {
    TEQExpandedForm::SetChannel(aChannel);
    if (aChannel) SetCopyFromButton();
}

// The input route of a nodal channel names the send that feeds it, in the same packing as the copy
// source. It is 0 without a channel.
uint32_t TEQNodalExpandedForm::NodeInputRoute() const {
    return Channel ? static_cast<uint32_t>(Channel->DataRec.InputRoute) : 0;
}

// Forms on strips 1 to 6 get the pop-up on their right and those on 7 to 12 on their left. Strip 6
// gives pop-up strip 9, and strip 7 gives 2. With other strip numbers the pop-up's place and strip
// stay as they are.
void TEQNodalExpandedForm::PositionDynamicEQForm(int32_t Band) {
    if (Band < 0 || Band > 3) return;
    TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(Band)];
    if (!f) return;
    f->BackgroundImage->SetLeft(0);
    // On strip 6 the pop-up fills the rest of the screen: a form ending at 1000 gives a width of
    // 536. The width must be set before the left edge, which depends on it when the pop-up goes to
    // the left.
    f->SetWidth(nStrip == 6 ? ScreenRight - Left() - Width() : f->BackgroundImage->Width() + 1);
    if (nStrip >= 1 && nStrip <= 6) {
        f->nStrip = static_cast<uint8_t>(nStrip + 3);
        f->SetLeft(Left() + Width());
    } else if (nStrip >= 7 && nStrip <= 12) {
        f->nStrip = static_cast<uint8_t>(nStrip - 5);
        f->SetLeft(Left() - f->Width());
    }
}

void TEQNodalExpandedForm::SetCopyFromButton() { ShowNodeCopySource(*CopyFromNodeButton, EQCopySource(), NodeInputRoute()); }

void TEQNodalExpandedForm::CopyEQFrom(uint32_t anID) {
    tChannel* c = NodeCopySourceChannel(anID);
    if (!c || !Channel) return;
    const tModule* from = c->FindModule(mtEQ, 0);
    tModule* to = Channel->FindModule(mtEQ, 0);
    // Nothing is copied when either side has no EQ or both are the same module.
    if (from && to && from != to) CopyEQModule(*from, *to);
}

void TEQNodalExpandedForm::CopyEQModule(const tModule& FromModule, tModule& ToModule) {
    for (int32_t i = 0; i < FromModule.Count(); ++i) {
        const tController* k = FromModule.Items(i);
        // Meter values are readings, not settings, so they are not copied.
        if (!k || (k->Lib && k->Lib->DataType == MeterDataType)) continue;
        const uint8_t parameter = k->ID.Parameter;
        if (parameter == NodalParPreInsert || parameter == NodalParOrder || parameter == NodalParSafe) continue;
        // Controllers are matched by band and parameter, not by position, so the two modules may
        // differ in order. One that the target lacks is passed over.
        if (tController* to = ToModule.FindController(k->ID.Band, parameter)) {
            // Marked only when the value differs, and before SetFromSurface, so that the mark is
            // there when the change is handled.
            if (to->NextValue != k->OutputValue) to->Changes |= ChangeIsModuleCopy;
            to->SetFromSurface(false, k->OutputValue);
        }
    }
}

void TEQNodalExpandedForm::HideCopyFrame() {
    CopyFrame->SetVisible(false);
    EQCopyToButton->SetValue(0);
}

// The panel's visibility decides, not the key's value, so a second press closes it.
void TEQNodalExpandedForm::EQCopyToButtonChange(TObject*) {
    if (CopyFrame->Visible()) {
        HideCopyFrame();
        return;
    }
    CopyFrame->SetLeft(EQCopyToButton->Left() - 37);
    CopyFrame->SetVisible(true);
    CopyFrame->BringToFront();
}

void TEQNodalExpandedForm::CopyToButtonChange(TObject*) {
    if (Channel) {
        // Only the route is stored, not the settings, so a later copy takes what the source holds
        // at that time. The refresh that follows disables "copy from" here, since the source is
        // now this node.
        EQCopySource() = NodeInputRoute();
        SetCopyFromButton();
    }
    CopyToButton->SetValue(0);
    HideCopyFrame();
}

void TEQNodalExpandedForm::CopyFromNodeButtonChange(TObject*) {
    CopyEQFrom(EQCopySource());
    CopyFromNodeButton->SetValue(0);
    HideCopyFrame();
}

void TEQNodalExpandedForm::CopyFromChannelButtonChange(TObject*) {
    // Clearing the lower 16 bits leaves the owning channel alone, so its own EQ is the source and
    // not a node's: 0x00120301 becomes 0x00120000.
    CopyEQFrom(NodeInputRoute() & 0xFFFF0000u);
    CopyFromChannelButton->SetValue(0);
    HideCopyFrame();
}

} // namespace zx
