/*
 * Runs the video link panel: three sources with name and feed, three monitors with a choice of
 * source, the outputs that carry each source, and the video stream keys. Controls are tied to
 * console controllers through their MessageHeader, and changes go from a key to its controller and
 * come back through the value-change handlers. A route is a channel ID in the upper 16 bits of an
 * integer, carried as the bit pattern of a float controller value. One hidden form is kept in
 * FForm; CreateVideoLinkForm gives it a channel before filling the lists, and
 * VideoLinkPanelCommand shows or hides it.
 */
#include "settings/forms/VideoLinkForm.h"

#include <algorithm>
#include <string>
#include <utility>

#include "channel_forms/forms/SectionFrameParts.h"
#include "external/RemoteDescriptions.h"
#include "external/RemoteVideo.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Utils.h"
#include "foundation/ViewsChanged.h"
#include "modules/VideoLinkModule.h"
#include "platform/UnitState.h"
#include "platform/Graphics.h"
#include "session/forms/MainUnit.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// Set by CreateVideoLinkForm and cleared by FreeVideoLinkForm, the destructor and the unit reset.
// Null means that no form exists, while a hidden form still counts as existing.
TVideoLinkForm* FForm = nullptr;

// Every control under the title sits this far below its designed place.
constexpr int32_t Shift = 16;
constexpr int32_t ListWidth = 172, ListHeight = 122;
constexpr int32_t ColumnPitch = 182;
constexpr TColor KeyColour = 0x505050;
constexpr TColor KeyActiveColour = clMaroon;

// The shift binds tighter than the bitwise or, so the channel type fills the high byte and the
// zero-based source number the low byte.
uint16_t SourceChannelID(int32_t n) { return static_cast<uint16_t>(ctVideoLink << 8 | n); }

// The video link controller of source n (the video channel of that source).
uint32_t SourceHeader(uint8_t Parameter, int32_t n) {
    // Packs the parameter into bits 0-7, the module into bits 8-15 and the channel ID into bits
    // 16-31. Widening each part to 32 bits first keeps the shifts out of signed arithmetic.
    return uint32_t{Parameter} | uint32_t{mtVideoLink} << 8 | uint32_t{SourceChannelID(n)} << 16;
}

// Gets the channel ID back out of a list entry or controller value. The cast makes the shift
// unsigned, so an ID with its top bit set is not sign-extended: 0x80010000 gives 0x8001.
uint16_t HighWord(int32_t Value) { return static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16); }
// The float is not a quantity here: its raw bits are the integer, and BitsSingle is the way back.
// A missing controller reads as 0, the same as no route.
int32_t ControllerBits(const tController* C) { return C ? SingleBits(C->OutputValue) : 0; }

void StyleKey(tPXButton32& B) {
    B.SetColor(KeyColour);
    B.SetActiveColour(KeyActiveColour);
    B.SetBorderSize(1);
    B.SetAlignment(taCenter);
    B.Font().SetName("Arial");
    B.Font().SetSize(8);
    B.Font().SetColor(clWhite);
}

void StyleLabel(tPXLabel32& L, TColor Colour, TColor FontColour) {
    L.SetColor(Colour);
    L.SetAlignment(taCenter);
    L.Font().SetName("Arial");
    L.Font().SetSize(8);
    L.Font().SetColor(FontColour);
}

// Labels that answer a touch need a touch rectangle of their own.
void MakeTouchable(tPXLabel32& L) {
    // The touch rectangle is the label's bounds grown by one pixel on each side, so it must be
    // taken after the label has its final place.
    const TRect b = L.BoundsRect();
    L.TouchRect = TRect{b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1};
}

// Only the pointer is dropped; the form itself is not released here.
void ResetVideoLinkFormState() { FForm = nullptr; }
[[maybe_unused]] const bool VideoLinkFormResetRegistered = RegisterUnitReset("VideoLinkForm", &ResetVideoLinkFormState);

} // namespace

// Makes the controls and their handlers, but fills no lists and binds no channel; that follows in
// FormCreate, SetChannel and FillButtonList. Many headers use source number 0 to 2, which is also
// the column or row index on the panel.
TVideoLinkForm::TVideoLinkForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("VideoLinkForm");
    KeepDesignedStyle = true;
    DontRescale = true;
    IgnoreSv8AutoStyling = true;
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    SetBorderWidth(0);
    // The left edge is worked out from the width, so the right edge stays at 1518 if
    // VideoLinkFormWidth changes.
    SetBounds(1518 - VideoLinkFormWidth, 182, VideoLinkFormWidth, VideoLinkFormHeight);
    SetColor(VideoLinkFormColour);
    for (TControl* c : {static_cast<TControl*>(TitleLabel1), static_cast<TControl*>(Separator_Bevel)})
        if (c) c->SetVisible(false);
    AllowButtonTouch = true;

    TitleBevel = MakeControl<tPXBevel32>(this, "TitleBevel", "", 1, 1, VideoLinkFormWidth - 2, VideoLinkTitleHeight - 1);
    TitleBevel->SetColor(VideoLinkTitleColour);
    TitleBevel->SetBorderSize(0);
    // The title label and the close button may already come from the base form. They are made here
    // only when missing, and then placed and styled in either case.
    if (!TitleLabel2) TitleLabel2 = MakeControl<tPXLabel32>(this, "TitleLabel2", "", 0, 0, 0, 0);
    TitleLabel2->SetBounds(12, 1, 300, VideoLinkTitleHeight - 1);
    TitleLabel2->SetCaption("Video Link");
    TitleLabel2->SetColor(clNone);
    TitleLabel2->SetAlignment(taLeftJustify);
    TitleLabel2->Font().SetName("Arial");
    TitleLabel2->Font().SetSize(14);
    TitleLabel2->Font().SetColor(clWhite);
    TitleLabel2->SetVisible(true);
    TitleLabel2->BringToFront();
    if (!CloseButton) CloseButton = MakeButton(this, "CloseButton", "CLOSE", 0, 0, 0, 0, false);
    CloseButton->SetBounds(VideoLinkFormWidth - 78, 6, 70, 28);
    CloseButton->SetCaption("CLOSE");
    StyleKey(*CloseButton);
    CloseButton->SetVisible(true);
    CloseButton->BringToFront();
    CloseButton->OnChange = [this](TObject* S) { CloseButtonsChange(S); };

    // The three sources: caption, name, feed; the camera also mirror and video format.
    static const char* const captions[3] = {"bridge camera", "ext in 1", "ext in 2"};
    static const char* const names[3] = {"CameraLabel", "ExtIn1Label", "ExtIn2Label"};
    static const char* const feeds[3] = {"CameraFeedButton", "ExtIn1FeedButton", "ExtIn2FeedButton"};
    // These arrays hold the addresses of the member fields, so the loop can build three alike rows
    // and still fill the named fields that other methods use.
    tPXLabel32** nameFields[3] = {&CameraLabel, &ExtIn1Label, &ExtIn2Label};
    tPXButton32** feedFields[3] = {&CameraFeedButton, &ExtIn1FeedButton, &ExtIn2FeedButton};
    for (int32_t n = 0; n < 3; ++n) {
        // The rows are 28 pixels apart and include the shift: tops 48, 76 and 104.
        const int32_t top = 32 + Shift + 28 * n;
        SourceCaptions[n] = MakeControl<tPXLabel32>(this, std::string("SourceCaption") + std::to_string(n + 1),
                                                    captions[n], 8, top, 100, 22);
        StyleLabel(*SourceCaptions[n], clNone, clSilver);
        SourceCaptions[n]->SetAlignment(taRightJustify);
        tPXLabel32* name = MakeControl<tPXLabel32>(this, names[n], "", 114, top, 150, 22);
        StyleLabel(*name, 0x101010, clWhite);
        name->SetEditable(true);
        name->MessageHeader = SourceHeader(255, n);
        name->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
        *nameFields[n] = name;
        tPXButton32* feed = MakeButton(this, feeds[n], "feed", 272, top, 56, 22, true);
        StyleKey(*feed);
        feed->MessageHeader = SourceHeader(ctlVideoNetOut, n);
        feed->OnChange = [this](TObject* S) { ControllerChange(S); };
        *feedFields[n] = feed;
    }
    CameraMirrorButton = MakeButton(this, "CameraMirrorButton", "mirror", 336, 32 + Shift, 60, 22, true);
    StyleKey(*CameraMirrorButton);
    CameraMirrorButton->MessageHeader = SourceHeader(ctlCameraMirror, 0);
    CameraMirrorButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    PALButton = MakeButton(this, "PALButton", "PAL", 412, 32 + Shift, 60, 22, true);
    StyleKey(*PALButton);
    PALButton->MessageHeader = SourceHeader(ctlCameraFormat, 0);
    PALButton->OnChange = [this](TObject* S) { PALButtonChange(S); };
    // The PAL key alone carries the format controller. The NTSC key has no header and is set from
    // the PAL key, both here and in PALButtonChange.
    PALButton->OnValueChange = [this](TObject* S) { ControllerValueChange(S); };
    NTSCButton = MakeButton(this, "NTSCButton", "NTSC", 480, 32 + Shift, 60, 22, true);
    StyleKey(*NTSCButton);
    NTSCButton->OnChange = [this](TObject* S) { PALButtonChange(S); };

    // The three monitors: the switch and the source shown.
    tPXButton32** monitorButtons[3] = {&ScreenSource1Button, &ScreenSource2Button, &ScreenSource3Button};
    tPXLabel32** monitorLabels[3] = {&ScreenSource1Label, &ScreenSource2Label, &ScreenSource3Label};
    for (int32_t n = 0; n < 3; ++n) {
        // The columns start at 8, 190 and 372. With a pitch of 182 and lists 172 wide, 10 pixels
        // stay free between them.
        const int32_t left = 8 + ColumnPitch * n, top = 124 + Shift;
        tPXButton32* b = MakeButton(this, "ScreenSource" + std::to_string(n + 1) + "Button",
                                    "monitor " + std::to_string(n + 1), left, top, 66, 24, true);
        StyleKey(*b);
        b->MessageHeader = SourceHeader(ctlScreenSwitch, n);
        b->OnChange = [this](TObject* S) { ScreenSourceButtonChange(S); };
        *monitorButtons[n] = b;
        tPXLabel32* l = MakeControl<tPXLabel32>(this, "ScreenSource" + std::to_string(n + 1) + "Label", "", left + 70,
                                                top, ListWidth - 70, 24);
        StyleLabel(*l, 0x101010, clYellow);
        // The label is bound to the monitor's source controller, so BoundController finds in it
        // the controller that ScreenSourceLabelTouch lets the user choose for.
        l->MessageHeader = SourceHeader(ctlScreenSource, n);
        MakeTouchable(*l);
        l->OnTouch = [this](TObject* S) { ScreenSourceLabelTouch(S); };
        l->OnValueChange = [this](TObject* S) { ControllerValueChange(S); };
        *monitorLabels[n] = l;
    }
    ScreenSourceSelfButton = MakeButton(this, "ScreenSourceSelfButton", "self", 8, 124 + Shift, 40, 24, true);
    StyleKey(*ScreenSourceSelfButton);
    ScreenSourceSelfButton->MessageHeader = SourceHeader(ctlScreenSelf, 0);
    ScreenSourceSelfButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Hidden and disabled, and lying over the place of the first monitor key, but still needed:
    // AssignChannelStrip gives it the first video source switch.
    ScreenSourceSelfButton->SetVisible(false);
    ScreenSourceSelfButton->SetEnabled(false);
    LocalOutputLabel = MakeControl<tPXLabel32>(this, "LocalOutputLabel", "", 8, 124 + Shift, 100, 24);
    StyleLabel(*LocalOutputLabel, 0x101010, clWhite);
    LocalOutputLabel->MessageHeader = SourceHeader(ctlVideoExtOut, 0);
    LocalOutputLabel->OnValueChange = [this](TObject* S) { ControllerValueChange(S); };
    // Stays out of sight as well, though RefreshSourceLabels keeps its caption up to date from its
    // controller.
    LocalOutputLabel->SetVisible(false);
    LocalOutputLabel->SetEnabled(false);

    // The outputs that carry each source.
    TButtonListFrame** lists[3] = {&OutputButtonListFrame, &OutputButtonListFrame2, &OutputButtonListFrame3};
    static const char* const listNames[3] = {"OutputButtonListFrame", "OutputButtonListFrame2",
                                             "OutputButtonListFrame3"};
    for (int32_t n = 0; n < 3; ++n) {
        const int32_t left = 8 + ColumnPitch * n;
        OutputCaptions[n] = MakeControl<tPXLabel32>(this, "OutputCaption" + std::to_string(n + 1),
                                                    std::string("outputs ") + captions[n], left, 156 + Shift,
                                                    ListWidth, 16);
        StyleLabel(*OutputCaptions[n], clNone, clSilver);
        auto* list = Make<TButtonListFrame>(this);
        list->SetName(listNames[n]);
        list->SetParent(this);
        list->SetBounds(left, 174 + Shift, ListWidth, ListHeight);
        list->Bevel->SetBounds(0, 0, ListWidth, ListHeight);
        // Several outputs can carry the same source, so more than one entry may be marked.
        list->MultiSelect = true;
        *lists[n] = list;
    }
    // One list serves all three monitors. It stays hidden until ScreenSourceLabelTouch moves it
    // under the touched label, and SelectingController tells whose choice it shows.
    InputButtonListFrame = Make<TButtonListFrame>(this);
    InputButtonListFrame->SetName("InputButtonListFrame");
    InputButtonListFrame->SetParent(this);
    InputButtonListFrame->SetBounds(8, 150 + Shift, ListWidth, ListHeight);
    InputButtonListFrame->Bevel->SetBounds(0, 0, ListWidth, ListHeight);
    InputButtonListFrame->SetVisible(false);

    // The stream and the video module's address.
    const int32_t bottom = 306 + Shift;
    KRIAIPCaption = MakeControl<tPXLabel32>(this, "KRIAIPCaption", "KRIA IP", 8, bottom, 60, 24);
    StyleLabel(*KRIAIPCaption, clNone, clSilver);
    KRIAIPLabel = MakeControl<tPXLabel32>(this, "KRIAIPLabel", "", 72, bottom, 150, 24);
    StyleLabel(*KRIAIPLabel, 0x101010, clWhite);
    KRIAIPLabel->SetEditable(true);
    KRIAIPLabel->OnChange = [this](TObject* S) { KRIAIPLabelChange(S); };
    StartVideoStreamButton = MakeButton(this, "StartVideoStreamButton", "start", 236, bottom, 70, 24, false);
    StyleKey(*StartVideoStreamButton);
    StartVideoStreamButton->OnChange = [this](TObject* S) { StartVideoStreamButtonChange(S); };
    StopVideoStreamButton = MakeButton(this, "StopVideoStreamButton", "stop", 312, bottom, 70, 24, false);
    StyleKey(*StopVideoStreamButton);
    StopVideoStreamButton->OnChange = [this](TObject* S) { StopVideoStreamButtonChange(S); };
    VideoLinkCloseButton = MakeButton(this, "VideoLinkCloseButton", "close", VideoLinkFormWidth - 78, bottom, 70, 24,
                                      false);
    StyleKey(*VideoLinkCloseButton);
    VideoLinkCloseButton->OnChange = [this](TObject* S) { CloseButtonsChange(S); };
    InputButtonListFrame->BringToFront();
    OnPaint = [this](TObject* S) { FormPaint(S); };
    // When the surface assignments are refreshed, the switches are assigned again with the strip
    // remembered from the last AssignChannelStrip call.
    FSurfacesRefreshed = SurfaceAssignmentsRefreshed().Subscribe([this] { AssignChannelStrip(AssignedWS, AssignedStrip); });
}

TVideoLinkForm::~TVideoLinkForm() {
    // The test keeps a form that is no longer the current one from clearing the pointer to its
    // successor.
    if (FForm == this) FForm = nullptr;
}

void TVideoLinkForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetColor(VideoLinkFormColour);
    KRIAIPLabel->SetCaption(RemoteVideoLinkAddress());
    FillButtonList();
}

void TVideoLinkForm::FormDestroy(TObject* Sender) {
    // The position is saved while the form is still whole, before the base class starts to take it
    // down.
    SavePosition();
    TChannelForm::FormDestroy(Sender);
}

void TVideoLinkForm::FormPaint(TObject*) {
    TCanvas& c = Canvas();
    c.Brush.Color = VideoLinkBorderColour;
    c.FrameRect(TRect{0, 0, Width(), Height()});
}

// The base class takes the channel first, so the bound controllers can be looked up afterwards.
// The NTSC key has no controller of its own and is derived from the PAL key once that is done, and
// the labels are read last.
void TVideoLinkForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    AssignChannelStrip(0, 1);
    if (NTSCButton && PALButton) NTSCButton->SetValue(PALButton->Value() != 0 ? 0 : 1);
    RefreshSourceLabels();
}

void TVideoLinkForm::AssignChannelStrip(int32_t aWS, int32_t aStrip) {
    // Stored before the channel test, so a call that comes too early still leaves the right strip
    // for the next refresh.
    AssignedWS = aWS;
    AssignedStrip = aStrip;
    if (!Channel) return;
    // The order is that of the video source switches: index 0 is the self key, 1 to 3 are the
    // monitors.
    tPXButton32* buttons[4] = {ScreenSourceSelfButton, ScreenSource1Button, ScreenSource2Button, ScreenSource3Button};
    tSurface* surface = GlobalSurface();
    tMasterSection* master = surface ? surface->MasterSection() : nullptr;
    // Without a surface or a master section the loop does not run, and a missing switch is passed
    // over.
    for (int32_t i = 0; master && i < 4; ++i)
        if (tSurfaceSwitch* s = master->GetVideoSourceSwitch(i)) tSurfaceAssigner::AssignSwitch(s, buttons[i]);
}

tChannel* TVideoLinkForm::SourceChannel(int32_t n) const {
    tConsole* c = Console();
    return c ? c->FindChannelID(SourceChannelID(n)) : nullptr;
}

// Source numbers run from 0 to 2; any value other than 0 and 1 gives the third list.
TButtonListFrame& TVideoLinkForm::OutputList(int32_t n) const {
    return n == 0 ? *OutputButtonListFrame : n == 1 ? *OutputButtonListFrame2 : *OutputButtonListFrame3;
}

// Rebuilds the input list and the three output lists from the remote maps. The input list is
// hidden and its controller forgotten first, so no choice can still be pending on entries about to
// be cleared.
void TVideoLinkForm::FillButtonList() {
    tConsole* console = Console();
    InputButtonListFrame->SetVisible(false);
    SelectingController = nullptr;
    InputButtonListFrame->ClearList();
    for (const auto& [key, rec] : RemoteVideoInputMap()) {
        const tChannel* ch = console ? console->FindChannelID(rec.channel_id) : nullptr;
        // An input is offered only if the console has a channel for it, since the entry takes its
        // title from that channel. Outputs use the port name and need no channel here.
        if (!ch) continue;
        InputButtonListFrame->AddToList(ch->DataRec.Title.str(), int32_t(uint32_t{rec.channel_id} << 16),
                                        rec.connected != 0);
    }
    // No entry can match -1: entry IDs are channel IDs shifted up by 16, so their low 16 bits are
    // zero. The list therefore starts with nothing chosen.
    InputButtonListFrame->SetList(-1, [this](TObject* S) { InputButtonListChange(S); });
    uint16_t last = 0;
    for (int32_t n = 0; n < 3; ++n) {
        TButtonListFrame& list = OutputList(n);
        list.ClearList();
        for (const auto& [key, rec] : RemoteVideoOutputMap()) {
            list.AddToList(rec.port_name, int32_t(uint32_t{rec.channel_id} << 16), rec.connected != 0);
            last = rec.channel_id;
        }
        list.SetVisible(true);
        // Each entry is chosen or cleared on its own.
        for (tPXButton32* b : list.SelectButtons)
            if (b) b->SetLatching(true);
    }
    // SetList is given the ID of the last output, or 0 when there are none. The marks that count
    // are set just after by SetLocalOutputList. Each handler captures its own n, which tells it
    // the source its list stands for.
    for (int32_t n = 0; n < 3; ++n)
        OutputList(n).SetList(int32_t(uint32_t{last} << 16), [this, n](TObject* S) { OutputButtonListChange(n, S); });
    for (int32_t n = 0; n < 3; ++n) SetLocalOutputList(OutputList(n), n);
    RefreshSourceLabels();
}

// Marks the outputs that carry source n, from the source's output sockets or else from the port's
// own source controller. FMarking blocks OutputButtonListChange meanwhile; the earlier value is
// put back instead of false, so a nested call does not lift the block of the outer one.
void TVideoLinkForm::SetLocalOutputList(TButtonListFrame& List, int32_t n) {
    const bool wasMarking = std::exchange(FMarking, true);
    List.MultiSelectSet.reset();
    const tChannel* source = SourceChannel(n);
    tConsole* console = Console();
    // The second bound keeps i within the fixed size of MultiSelectSet, because setting a bit
    // beyond it would throw.
    for (size_t i = 0; i < List.SelectList.size() && i < List.MultiSelectSet.size(); ++i) {
        const uint16_t port = HighWord(List.SelectList[i].ID);
        bool carried = false;
        // Sockets hold the port's channel ID in their upper half, like the list entries. The
        // search stops at the first match, and a missing source or socket list leaves the port
        // unmarked for now.
        for (int32_t k = 0; source && source->OutputSockets && k < source->OutputSockets->Count() && !carried; ++k)
            carried = port == HighWord(source->OutputSockets->Items(k));
        // A port routed from this panel shows its source before the routes are filed again.
        if (const tChannel* p = console && port ? console->FindChannelID(port) : nullptr; p && !carried)
            carried = HighWord(ControllerBits(p->FindController(mtVideoLink, 0, ctlScreenSource))) == SourceChannelID(n);
        List.MultiSelectSet.set(i, carried);
    }
    List.RefreshList();
    FMarking = wasMarking;
}

// Turns the routes in the controllers into readable text. A route whose channel cannot be found,
// or a label without a controller, gives an empty caption, so an old name does not stay behind.
void TVideoLinkForm::RefreshSourceLabels() {
    tConsole* console = Console();
    for (tPXLabel32* l : {ScreenSource1Label, ScreenSource2Label, ScreenSource3Label}) {
        const tChannel* ch = console ? console->FindChannelID(HighWord(ControllerBits(BoundController(l)))) : nullptr;
        l->SetCaption(ch ? ch->DataRec.Title.str() : std::string());
    }
    std::string port;
    // ID 0 stands for no output, so it is not searched for and the caption ends up empty.
    if (const uint16_t id = HighWord(ControllerBits(BoundController(LocalOutputLabel))); id != 0)
        for (const auto& [key, rec] : RemoteVideoOutputMap())
            if (rec.channel_id == id) port = rec.port_name;
    LocalOutputLabel->SetCaption(port);
}

void TVideoLinkForm::ScreenSourceLabelTouch(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    tController* c = label ? BoundController(label) : nullptr;
    if (!c) return;
    // A second touch on the same monitor closes the list without changing anything. A touch on
    // another monitor falls through and moves the open list there.
    if (InputButtonListFrame->Visible() && SelectingController == c) {
        InputButtonListFrame->SetVisible(false);
        SelectingController = nullptr;
        return;
    }
    SelectingController = c;
    // Lines the list up with the label, but keeps it at least 8 pixels from the form's right edge.
    InputButtonListFrame->SetLeft(std::min(label->Left(), Width() - ListWidth - 8));
    InputButtonListFrame->SetTop(label->Top() + label->Height() + 2);
    // The controller's value is cut down to its channel ID so that it equals the ID of the
    // matching entry, which is then shown as chosen.
    InputButtonListFrame->SetList(int32_t(uint32_t{HighWord(ControllerBits(c))} << 16),
                                  [this](TObject* S) { InputButtonListChange(S); });
    InputButtonListFrame->SetVisible(true);
    InputButtonListFrame->BringToFront();
}

void TVideoLinkForm::InputButtonListChange(TObject*) {
    tController* c = SelectingController;
    if (!c) return;
    // When the operator may not change the controller, the list goes back to the source in force
    // and stays open.
    if (!c->SecurityCheck(nWS)) {
        InputButtonListFrame->SetList(int32_t(uint32_t{HighWord(ControllerBits(c))} << 16),
                                      [this](TObject* S) { InputButtonListChange(S); });
        return;
    }
    // The entry ID already has the controller's layout, with the channel ID in the upper half, so
    // its bits are passed on unchanged as a float.
    c->SetFromSurfaceNow(false, BitsSingle(InputButtonListFrame->SelectedID()));
    InputButtonListFrame->SetVisible(false);
    SelectingController = nullptr;
    InputButtonListFrame->RefreshList();
    RefreshSourceLabels();
}

void TVideoLinkForm::OutputButtonListChange(int32_t n, TObject* Sender) {
    TButtonListFrame& list = OutputList(n);
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    // Showing the marks sets the keys, which calls this again.
    if (!button || FMarking) return;
    // The button's header holds its place among the visible keys and the scroller gives the first
    // entry shown: key 2 with the scroller at 5 is entry 7. A negative sum turns into a huge
    // size_t and fails the range test below.
    const auto i = static_cast<size_t>(int32_t(button->MessageHeader) + list.SelectScroller->Value());
    if (i >= list.SelectList.size()) return;
    const uint16_t port = HighWord(list.SelectList[i].ID);
    tConsole* console = Console();
    const tChannel* ch = console && port ? console->FindChannelID(port) : nullptr;
    tController* c = nullptr;
    if (ch) {
        // The route is kept by the output, not by the source, so the controller looked up is the
        // one of the port's own channel.
        tControlID id;
        id.Parameter = ctlScreenSource;
        id.Module = mtVideoLink;
        id.Band = 0;
        // The console finds a controller by its channel's ID: the port's own low byte.
        id.Channel = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
        id.ChannelType = static_cast<uint8_t>(ch->DataRec.ID >> 8);
        c = console->FindController(id);
    }
    if (c) {
        SelectingOutputController = c;
        const bool chosen = button->Value() != 0;
        // The controller holds one source ID, so choosing source 2 for a port replaces source 1.
        // Clearing the key writes 0, which means no source.
        c->SetFromSurfaceNow(false, BitsSingle(chosen ? int32_t(uint32_t{SourceChannelID(n)} << 16) : 0));
    }
    // All three lists are marked again, because a port taken over by one source must lose its mark
    // in another. If no controller was found, this also puts the touched key back to the real
    // route.
    for (int32_t k = 0; k < 3; ++k) SetLocalOutputList(OutputList(k), k);
    SelectingOutputController = nullptr;
}

void TVideoLinkForm::PALButtonChange(TObject* Sender) {
    // The pair is one switch: the NTSC key is only the opposite of the PAL key.
    if (Sender == NTSCButton) PALButton->SetValue(NTSCButton->Value() != 0 ? 0 : 1);
    // Set from the PAL key whichever key was touched, so exactly one of the two is lit.
    NTSCButton->SetValue(PALButton->Value() != 0 ? 0 : 1);
    // The controller takes 1 for PAL and 0 for NTSC, and is written only if the security check
    // passes.
    if (tController* c = BoundController(PALButton); c && c->SecurityCheck(nWS))
        c->SetFromSurfaceNow(false, PALButton->Value() != 0 ? 1.0f : 0.0f);
}

void TVideoLinkForm::ScreenSourceButtonChange(TObject* Sender) {
    // The controller's own value coming back into the button (display echo) goes no further,
    // once; any other change is the operator's and goes to the controller.
    if (tController* k = BoundController(dynamic_cast<TControl*>(Sender)); k && (k->Changes & chDisplayEcho)) {
        // Clears the echo bit alone and leaves the other change flags as they were, so the next
        // change of this button gets through.
        k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
        return;
    }
    ControllerChange(Sender);
}

// Reached when a bound controller's value changes. The PAL key has just its partner to update; the
// other senders are labels whose captions are read anew.
void TVideoLinkForm::ControllerValueChange(TObject* Sender) {
    if (Sender == PALButton) NTSCButton->SetValue(PALButton->Value() != 0 ? 0 : 1);
    else RefreshSourceLabels();
}

void TVideoLinkForm::StartVideoStreamButtonChange(TObject*) {
    // The key reports both press and release; acting on a non-zero value starts the stream once
    // per press.
    if (StartVideoStreamButton->Value() != 0) StartRemoteVideo();
}

void TVideoLinkForm::StopVideoStreamButtonChange(TObject*) {
    if (StopVideoStreamButton->Value() != 0) StopRemoteVideo();
}

void TVideoLinkForm::KRIAIPLabelChange(TObject*) {
    // At most 31 characters are kept. The caption is then written back from the stored text, so
    // the label shows what was really taken.
    RemoteVideoLinkAddress() = KRIAIPLabel->Caption().substr(0, 31);
    KRIAIPLabel->SetCaption(RemoteVideoLinkAddress());
}

// Serves both close keys. A release, with value 0, is ignored; a press goes through the panel
// command with the network flag set, so it is broadcast like any other hide.
void TVideoLinkForm::CloseButtonsChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (b && b->Value() == 0) return;
    VideoLinkPanelCommand(0, 0, true);
}

// Replaces the base handling, so the panel can be dragged by its title bar alone. X and Y are
// relative to the form and the start point stays fixed: a touch at (100, 10) that moves to (130,
// 15) shifts a form at left 500 to 530.
void TVideoLinkForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (State == tsTouch) {
        FDragging = Y < VideoLinkTitleHeight;
        FDragFrom = {X, Y};
        return;
    }
    // A release ends the drag, and movement that did not begin in the title bar is dropped.
    if (State == tsRelease || !FDragging) {
        FDragging = State != tsRelease && FDragging;
        return;
    }
    const TWinControl* parent = Parent();
    const int32_t leftLimit = TouchFormsGlobals().MainScreenLeftMargin;
    const int32_t top = 0, bottom = parent ? parent->ClientHeight() - 100 : 1536;
    int32_t left = Left() + X - FDragFrom.X, newTop = Top() + Y - FDragFrom.Y;
    // The lower limit is applied before the upper one, so a form taller than the free area keeps
    // its top, with the title bar, in reach. The same order below favours the left edge.
    newTop = std::max(top, std::min(newTop, bottom - Height()));
    left = std::max(leftLimit + 1, std::min(left, 2048 - Width()));
    SetBounds(left, newTop, Width(), Height());
}

// ==== The one form and its command ====

TVideoLinkForm* VideoLinkForm() { return FForm; }

// Does nothing when the console has no video link channel, so callers must still check FForm. An
// existing form is reused and just gets its channel and lists renewed; a new one stays hidden
// until the panel command shows it.
void CreateVideoLinkForm() {
    tConsole* console = Console();
    const tGroup* video = console ? console->FindGroup(ctVideoLink) : nullptr;
    if (!video || video->Count() == 0) return;
    if (!FForm) {
        FForm = CreateForm<TVideoLinkForm>(MainUnit().MainForm);
        FForm->Hide();
    }
    FForm->SetChannel(video->Items(0));
    FForm->FillButtonList();
}

void FreeVideoLinkForm() {
    // The pointer is emptied before the release, so VideoLinkForm() gives null at once even though
    // the form may be destroyed later.
    if (TVideoLinkForm* f = std::exchange(FForm, nullptr)) f->Release();
}

// A negative value toggles, 0 and 2 hide, and other values show. With the panel visible, -1
// becomes 0 and hides it.
void VideoLinkPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TVideoLinkForm* form = FForm;
    const bool visible = form && form->Visible();
    int32_t v = Value < 0 ? (visible ? 0 : 1) : Value;
    if (v == 2) v = 0;
    // A request for the state already in force ends here, without a broadcast or a view update.
    // Past this point the hide branch can rely on form, since the panel must have been visible.
    if ((v != 0) == visible) return;
    if (v != 0) {
        if (!form) CreateVideoLinkForm();
        form = FForm;
        // Creation may have been refused for want of a video link channel; then nothing is shown
        // or broadcast.
        if (!form) return;
        form->Show();
        form->BringToFront();
    } else {
        form->InputButtonListFrame->SetVisible(false);
        form->Hide();
    }
    // The value is sent as it was received, not as worked out in v, so a toggle goes out as a
    // negative number.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(VideoLinkCommandSection, VideoLinkPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterVideoLinkPanelCommand() {
    // The command list must exist before CreateItem adds to it. The item's handler ends in the
    // same function that the close keys call.
    EnsureCommandList();
    CommandList().CreateItem(VideoLinkCommandSection, VideoLinkPanelSubID, "Video Link panel", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 VideoLinkPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
