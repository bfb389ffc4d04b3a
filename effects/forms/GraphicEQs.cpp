/*
 * Shows the console's graphic EQs as a grid of small forms above one full editor, and keeps
 * scroller, grid highlight and editor on the same EQ. Scroller moves, its keys and the surface
 * switches end in DisplayGraphicEQCommand, which opens the window if needed, sets the scroller and
 * has SetMainChannel follow it; the choice is then broadcast. Page 0 is the collapsed window
 * without the grid, pages 1 and 2 choose which EQs fill it. Form pointer, page and scroll position
 * live in one state object, so page and position outlast the window.
 */
#include "effects/forms/GraphicEQs.h"

#include <algorithm>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/MasterFaders.h"
#include "effects/forms/GraphicEQ.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/ViewsChanged.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Scrollers32.h"

namespace zx {

namespace {

constexpr uint16_t GraphicEQsMacroGroup = 203;
// The most graphic EQs a console has: the loaded session's count limits the scroller.
constexpr int32_t MaxGraphicEQs = 48;
constexpr TColor GEQsColour = 4592920, GEQsBorderColour = 6579300;
constexpr int32_t MiniHeight = 99, MiniTop = 24;
constexpr int32_t ScrollerLeft = 1984, ScrollerWidth = 12, ScrollerKeyHeight = 20;
constexpr uint32_t ScrollUpSwitch = 109, ScrollDownSwitch = 110;

// ExpandedPage is 0 for collapsed, otherwise the grid page. ScrollPosition is the number of the EQ
// last shown, counted from 1, and is where the next window starts.
struct tGraphicEQsState {
    TGraphicEQsForm* Form = nullptr;
    int32_t ExpandedPage = 1;
    int32_t ScrollPosition = 1;
};
tGraphicEQsState& State() {
    static tGraphicEQsState s;
    return s;
}
// The reset assigns into the existing static object, so references handed out by the accessors
// below stay valid and simply read the defaults again.
[[maybe_unused]] const bool GraphicEQsResetRegistered =
    RegisterUnitReset("GraphicEQs", [] { State() = tGraphicEQsState{}; });

int32_t GraphicEQCount() { return ConsoleMapGlobals().ConsoleRec.nGraphicEQs; }

// Numbers count from 1. Without a console the result is null, so callers have to cope with a
// missing channel.
tChannel* GraphicEQ(int32_t Number) {
    return Console() ? Console()->FindChannel(ctGraphicEQs, static_cast<uint16_t>(Number)) : nullptr;
}

} // namespace

TGraphicEQsForm*& GraphicEQsForm() { return State().Form; }
int32_t& GraphicEQsExpandedPage() { return State().ExpandedPage; }
int32_t& GraphicEQsScrollPosition() { return State().ScrollPosition; }

TGraphicEQsForm::~TGraphicEQsForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (GraphicEQsForm() == this) GraphicEQsForm() = nullptr;
}

TGraphicEQsForm::TGraphicEQsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("GraphicEQsForm");
    SetBounds(Left(), Top(), DesignedClientWidth, DesignedClientHeight);
    SetTitle("Graphic Equalisers");
    SetColor(GEQsColour);
    // Kept invisible here; its top edge is what CreateMiniEQForms uses as the start of the first
    // grid row.
    MiniBackgroundImage = MakeControl<tPXBevel32>(this, "MiniBackgroundImage", "", 1, MiniTop, 1, 1);
    MiniBackgroundImage->SetVisible(false);
    MiniBackgroundImage->TouchRect = {};
    // These bounds are provisional: FormCreate places the scroller and its keys again once the
    // number of grid rows is known.
    Scroller = MakeControl<tVScroller32>(this, "Scroller", "", DesignedClientWidth - 28, MiniTop + 24, 24, 500);
    Scroller->AutoSize = false;
    Scroller->SetCurveMin(1);
    Scroller->SetPageSize(1);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };
    Scroller->OnRelease = [this](TObject* S) { ScrollerRelease(S); };
    ScrollerUpButton = MakeButton(this, "ScrollerUpButton", "^", DesignedClientWidth - 28, MiniTop, 24, 22, false);
    ScrollerDnButton = MakeButton(this, "ScrollerDnButton", "v", DesignedClientWidth - 28, MiniTop + 526, 24, 22, false);
    for (tPXButton32* b : {ScrollerUpButton, ScrollerDnButton}) {
        b->OnTouch = [this](TObject* S) { ScrollerButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { ScrollerButtonRelease(S); };
    }
    ScrollTimer = Make<TTimer>(this);
    ScrollTimer->SetInterval(100);
    ScrollTimer->SetEnabled(false);
    ScrollTimer->OnTimer = [this](TObject* S) { ScrollTimerEvent(S); };
    // Only a message with a nonzero upper half of LParam counts as a press; the low 16 bits of
    // WParam carry the switch number.
    SetMessageHandler(umWSController, [this](TMessage& M) {
        if ((M.LParam >> 16) != 0) SurfaceSwitchPressed(static_cast<int32_t>(M.WParam & 0xFFFF));
    });
}

void TGraphicEQsForm::FormCreate(TObject* Sender) {
    const int32_t count = GraphicEQCount();
    // Up to 36 EQs fit in one grid. From 37 on the grid holds 24 and is split into pages, so 48
    // EQs give two pages of 24.
    MiniEQCount = count < 37 ? count : 24;
    // Four columns, so 24 small forms make 6 rows of 99, or 594 pixels. ExpandView later compares
    // against this height to tell whether the window is expanded.
    ExpandedHeight = ClientHeight() + (MiniEQCount / 4) * MiniHeight - 593 - 20;
    TTouchForm::FormCreate(Sender);
    CloseButton->OnChange = [this](TObject* S) { GEQsCloseButtonChange(S); };
    SetColor(GEQsColour);
    FormBorderColour = GEQsBorderColour;
    // Leaves 100 below the window within a height of 1080: an expanded height of 800 gives top
    // 180. A taller window starts at 0 rather than above the screen.
    SetBounds(1, std::max(0, 1080 - ExpandedHeight - 100), DesignedClientWidth, ExpandedHeight);
    SetVarPointer(&GraphicEQsForm());
    GraphicEQsForm() = this;
    HighlightedIndex = -1;
    // With no EQs the range is still 1 to 1, which also keeps the clamp further down valid.
    Scroller->SetCurveMax(std::max(1, count));
    // The scroller runs down the right edge of the grid, its keys at both ends.
    const int32_t gridHeight = std::max(1, MiniEQCount / 4) * MiniHeight;
    ScrollerUpButton->SetBounds(ScrollerLeft, MiniTop, ScrollerWidth, ScrollerKeyHeight);
    // The two keys take their height out of the grid's: 6 rows give 594 - 40 = 554 for the
    // scroller.
    Scroller->SetBounds(ScrollerLeft, MiniTop + ScrollerKeyHeight, ScrollerWidth, gridHeight - 2 * ScrollerKeyHeight);
    ScrollerDnButton->SetBounds(ScrollerLeft, MiniTop + gridHeight - ScrollerKeyHeight, ScrollerWidth,
                                ScrollerKeyHeight);

    EQForm = CreateForm<TGraphicEQForm>(this);
    EQForm->SetParent(this);
    EQForm->SetBounds(1, ClientHeight() - EQForm->Height() - 1, EQForm->Width(), EQForm->Height());
    EQForm->Show();
    EQForm->GEQExpandButton->SetValue(1);
    // An editor wide enough to run under the scroller at 1984 is scaled down to 1968, which ends
    // left of it.
    if (Scroller->Left() + 1 < EQForm->Width()) EQForm->Rescale(1968);

    // A window that starts collapsed creates no small forms; ExpandView makes them at the first
    // expansion. The collapse works here because the bounds set above already have the expanded
    // height.
    if (GraphicEQsExpandedPage() != 0) CreateMiniEQForms();
    else ExpandView(0, false);
    Scroller->SetValue(std::clamp(GraphicEQsScrollPosition(), 1, std::max(1, count)));
    SetMainChannel();
}

void TGraphicEQsForm::CreateMiniEQForms() {
    const int32_t rows = std::max(1, MiniEQCount / 4);
    const int32_t w = Width();
    for (int32_t i = 0; i < MiniEQCount && i < static_cast<int32_t>(MiniEQForms.size()); ++i) {
        auto* mini = CreateForm<TMiniGraphicEQForm>(this);
        mini->SetParent(this);
        if (mini->Width() > (w - 2) / 4 + 1) mini->Rescale((w - 2) / 4);
        const int32_t mw = mini->Width();
        // The grid fills column by column: with 6 rows, index 7 lands in column 1, row 1. Each
        // form is 2 narrower than its column, which leaves a gap.
        mini->SetBounds((i / rows) * mw + 1, (i % rows) * mini->Height() + MiniBackgroundImage->Top(), mw - 2,
                        mini->Height());
        mini->Show();
        MiniEQForms[static_cast<size_t>(i)] = mini;
    }
    if (EQForm) EQForm->SetExpandButtons();
    SetChannels();
}

// The logical channel of the first small form is the base for turning a channel number into a grid
// index. The result is -1 while there is no grid or its first form has no channel.
int32_t TGraphicEQsForm::FirstMiniChannel() const {
    const TMiniGraphicEQForm* first = MiniEQForms[0];
    return first && first->Channel ? first->Channel->DataRec.nLogicalChannel : -1;
}

void TGraphicEQsForm::ExpandView(int32_t Page, bool Send) {
    int32_t& page = GraphicEQsExpandedPage();
    // Collapsing acts only from the full expanded height, so a second request for page 0 leaves
    // bounds and page as they are.
    if (Height() == ExpandedHeight && Page == 0) {
        for (TMiniGraphicEQForm* m : MiniEQForms)
            if (m) m->Hide();
        // The bottom edge stays put while the height changes: top 180 and height 800 give bottom
        // 980, so a collapsed height of 300 moves the top to 680.
        const int32_t bottom = Top() + Height();
        const int32_t h = (EQForm ? EQForm->Height() : 0) + Separator_Bevel->Top() + 4;
        SetBounds(Left(), bottom - h, Width(), h);
        if (EQForm) EQForm->SetTop(h - EQForm->Height() - 3);
        page = 0;
    } else if (Page != 0) {
        SetBounds(Left(), std::max(0, Top() + Height() - ExpandedHeight), Width(), ExpandedHeight);
        if (EQForm) EQForm->SetTop(Height() - EQForm->Height() - 3);
        // The page must be stored before SetChannels runs, because SetChannels reads it to choose
        // the first EQ of the grid.
        page = Page;
        if (MiniEQForms[0]) {
            if (FirstMiniChannel() != Page) SetChannels();
            for (TMiniGraphicEQForm* m : MiniEQForms)
                if (m) m->Show();
        } else {
            CreateMiniEQForms();
        }
    }
    if (EQForm) EQForm->SetExpandButtons();
    if (Send) LinkCalls().NetBroadcastMirrorCommand(GraphicEQsCommandSection, geqExpand, 0, false, Page);
}

void TGraphicEQsForm::SetChannels() {
    if (!Console() || !Console()->FindGroup(ctGraphicEQs)) return;
    // The old highlight is taken off while its index still fits; after the channels change, the
    // same index stands for another EQ.
    if (HighlightedIndex >= 0 && MiniEQForms[static_cast<size_t>(HighlightedIndex)])
        MiniEQForms[static_cast<size_t>(HighlightedIndex)]->ShowCurrentChannel(false);
    HighlightedIndex = -1;
    const int32_t count = GraphicEQCount();
    // Page 2 starts after the first 24, so its first form shows EQ 25. With fewer than 37 EQs the
    // grid starts at EQ 1 whatever the page.
    const int32_t first = count < 37 ? 0 : GraphicEQsExpandedPage() == 2 ? 24 : 0;
    for (int32_t i = 0; i < MiniEQCount; ++i) {
        TMiniGraphicEQForm* mini = MiniEQForms[static_cast<size_t>(i)];
        if (!mini) continue;
        const int32_t n = first + i + 1;
        // Places past the last EQ get a null channel: with 40 EQs, page 2 fills 16 forms and
        // empties the other 8.
        mini->SetChannel(n <= count ? GraphicEQ(n) : nullptr);
        mini->ShowAssignedFaders(-1);
    }
    // Puts back the highlight and fader window that the loop cleared, provided the editor's EQ is
    // on this page.
    if (EQForm && EQForm->Channel) HighlightMini(EQForm->Channel->DataRec.nLogicalChannel, true);
}

void TGraphicEQsForm::SetMainChannel() {
    if (!EQForm) return;
    const int32_t band = EQForm->AssignedFader;
    // The fader window is taken off while the editor still has its old channel, and laid on the
    // same bands again once the new channel is set.
    if (band >= 0) EQForm->AssignFaders(-1, false, false);
    GraphicEQsScrollPosition() = Scroller->Value();
    if (EQForm->Channel) HighlightMini(EQForm->Channel->DataRec.nLogicalChannel, false);
    const int32_t n = Scroller->Value();
    EQForm->SetChannel(GraphicEQ(n));
    // While the scroller knob is held, the last argument is false and the surface is left out;
    // ScrollerRelease repeats the assignment with true when the knob is let go.
    if (band >= 0) EQForm->AssignFaders(band, true, !Scroller->KnobTouched);
    const int32_t page = GraphicEQsExpandedPage();
    // The grid follows the selection across pages: with 24 per page, choosing EQ 25 on page 1
    // switches to page 2. This must come before the highlight, whose index depends on the grid's
    // first channel.
    if (page != 0 && ((n > MiniEQCount && page == 1) || (n <= MiniEQCount && page == 2)))
        ExpandView(n > MiniEQCount ? 2 : 1, true);
    HighlightMini(n, true);
    if (EQForm->Channel) ExpandedFormCalls().PresetsFormFollowChannel(EQForm->nWS, ctGraphicEQs, *EQForm->Channel);
}

void TGraphicEQsForm::HighlightMini(int32_t ChannelNumber, bool IsCurrent) {
    const int32_t first = FirstMiniChannel();
    // On page 2, whose first channel is 25, channel 30 gives index 5. A channel on the other page
    // falls outside the range and leaves nothing highlighted.
    const int32_t index = first < 0 ? -1 : ChannelNumber - first;
    if (index >= 0 && index < MiniEQCount && MiniEQForms[static_cast<size_t>(index)]) {
        TMiniGraphicEQForm* mini = MiniEQForms[static_cast<size_t>(index)];
        mini->ShowCurrentChannel(IsCurrent);
        if (IsCurrent) {
            HighlightedIndex = index;
            if (EQForm && EQForm->AssignedFader >= 0) mini->ShowAssignedFaders(EQForm->AssignedFader);
        } else {
            mini->ShowAssignedFaders(-1);
        }
    } else {
        HighlightedIndex = -1;
    }
}

void TGraphicEQsForm::ShowAssignedMini(int32_t ChannelNumber, int32_t FirstBand) {
    const int32_t first = FirstMiniChannel();
    const int32_t index = first < 0 ? -1 : ChannelNumber - first;
    if (index >= 0 && index < MiniEQCount && MiniEQForms[static_cast<size_t>(index)])
        MiniEQForms[static_cast<size_t>(index)]->ShowAssignedFaders(FirstBand);
}

void TGraphicEQsForm::Scroll() {
    Scroller->SetValue(Scroller->Value() + (FDownTouched ? 1 : -1));
    DisplayGraphicEQCommand(geqDisplay, 0, true, Scroller->Value());
}

void TGraphicEQsForm::ScrollerButtonTouch(TObject* Sender) {
    FDownTouched = Sender == ScrollerDnButton;
    Scroll();
    // The touch itself steps once. The count then delays the repeat, so a short tap moves by a
    // single EQ.
    ScrollCount = 12;
    ScrollTimer->SetEnabled(true);
}

void TGraphicEQsForm::ScrollTimerEvent(TObject*) {
    if (ScrollCount > 0) --ScrollCount;
    // At 100 ms per tick the count reaches 8 on the fourth tick, so repeating starts after about
    // 400 ms and goes on every second tick. Once the count stays at 0, every tick scrolls.
    if (ScrollCount < 9 && ScrollCount % 2 == 0) Scroll();
}

void TGraphicEQsForm::ScrollerButtonRelease(TObject* Sender) {
    ScrollTimer->SetEnabled(false);
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TGraphicEQsForm::ScrollerChange(TObject*) { DisplayGraphicEQCommand(geqDisplay, 0, true, Scroller->Value()); }

void TGraphicEQsForm::ScrollerRelease(TObject*) {
    if (EQForm && EQForm->AssignedFader >= 0) EQForm->AssignFaders(EQForm->AssignedFader, true, true);
}

void TGraphicEQsForm::SurfaceSwitchPressed(int32_t Switch) {
    const tSurface* surface = GlobalSurface();
    const tSurfaceSection* master = surface ? surface->GetFaderSection(0) : nullptr;
    const tSurfaceSwitch* corvex = master ? master->GetCorvexSwitch() : nullptr;
    // With the Corvex switch held, a press moves by the number of grid rows, 6 for 24 forms, which
    // is one column sideways because the grid fills by columns.
    const int32_t step = corvex && corvex->Down ? std::max(1, MiniEQCount / 4) : 1;
    if (Switch == static_cast<int32_t>(ScrollUpSwitch))
        Scroller->SetValue(std::max(Scroller->MinValue(), Scroller->Value() - step));
    else if (Switch == static_cast<int32_t>(ScrollDownSwitch))
        Scroller->SetValue(std::min(Scroller->MaxValue(), Scroller->Value() + step));
    else
        return;
    DisplayGraphicEQCommand(geqDisplay, 0, true, Scroller->Value());
}

void TGraphicEQsForm::GEQsCloseButtonChange(TObject*) {
    if (CloseButton->Value() == 0) return;
    BringToFront();
    // Closing goes through the command rather than Close, so that the mirrored units are told as
    // well.
    ViewGraphicEQsCommand(geqView, 0, true, 0);
}

void TGraphicEQsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (EQForm) ExpandedFormCalls().ClosePresetsForm(EQForm->nWS);
    // The faders go back to surface 0's current bank.
    if (TMasterFadersForm* masters = MasterFadersForm()) {
        masters->ReleaseMasterFaderOverrides(nullptr);
    } else if (EQForm && EQForm->AssignedFader >= 0) {
        // Without a master faders form the editor's window is dropped here, and surface 0 then
        // refreshes its bank strips.
        EQForm->AssignFaders(-1, false, false);
        if (TSurfaceForm* surface = SurfaceFormOf(0)) surface->RefreshBankStripForms();
    }
    TTouchForm::FormClose(Sender, Action);
    for (TMiniGraphicEQForm* m : MiniEQForms)
        if (m) m->SetChannel(nullptr);
    // The pointer is cleared after closing because the other methods test it before they use the
    // editor.
    if (EQForm) {
        EQForm->Close();
        EQForm = nullptr;
    }
    if (GraphicEQsForm() == this) GraphicEQsForm() = nullptr;
}

void TGraphicEQsForm::FormDestroy(TObject* Sender) {
    // A collapsed window gets back the top it would have when expanded, with the same bottom edge,
    // before the base class handles the destruction.
    if (GraphicEQsExpandedPage() == 0) SetTop(Top() + Height() - ExpandedHeight);
    TTouchForm::FormDestroy(Sender);
}

// ==== Commands ====

void ViewGraphicEQsCommand(uint16_t, int32_t Index, bool Send, int32_t Value) {
    // This is a reference to the shared pointer: FormCreate sets it, so the new form is visible
    // through it right after CreateForm.
    TGraphicEQsForm*& form = GraphicEQsForm();
    // A negative value toggles. It is resolved to 0 or 1 before the broadcast, so other units
    // receive the result and not another toggle.
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) CreateForm<TGraphicEQsForm>(MainUnit().MainForm);
        if (form) form->Show();
    } else if (Value == 2 && form) {
        if (form->IsOnTop()) form->Close();
        else form->BringToFront();
    }
    if (Send) LinkCalls().NetBroadcastMirrorCommand(GraphicEQsCommandSection, geqView, Index, false, Value);
    ViewsChanged() = true;
}

void DisplayGraphicEQCommand(uint16_t, int32_t Index, bool Send, int32_t Value) {
    const auto opener = static_cast<uint16_t>(Index);
    if (Value != 0) {
        if (!GraphicEQsForm()) {
            // Set before the form is created, so that FormCreate builds the collapsed window. The
            // view command is not sent, since the display command broadcast below opens the window
            // on the receiving side too.
            GraphicEQsExpandedPage() = 0;
            ViewGraphicEQsCommand(geqView, 0, false, 1);
            if (GraphicEQsForm()) GraphicEQsForm()->SoloedChannelOpened = opener;
        } else if (GraphicEQsForm()->SoloedChannelOpened != 0) {
            // Only a window that already has a nonzero opener changes hands. One with opener 0
            // keeps it, so a later close request from another opener does not match.
            GraphicEQsForm()->SoloedChannelOpened = opener;
        }
        if (TGraphicEQsForm* form = GraphicEQsForm()) {
            form->Scroller->SetValue(Value);
            form->SetMainChannel();
        }
        if (Send) LinkCalls().NetBroadcastMirrorCommand(GraphicEQsCommandSection, geqDisplay, Index, false, Value);
    } else if (TGraphicEQsForm* form = GraphicEQsForm(); form && form->SoloedChannelOpened == opener) {
        // Value 0 asks to close and is honoured only for the recorded opener: a window opened with
        // Index 5 ignores a request with Index 7.
        form->BringToFront();
        ViewGraphicEQsCommand(geqView, 0, true, 0);
    }
}

void ExpandGraphicEQsCommand(uint16_t, int32_t Index, bool Send, int32_t Value) {
    if (Value < 0) Value = GraphicEQsExpandedPage() == 0 ? 1 : 0;
    // Nothing is done or broadcast when the page is already the wanted one.
    if (Value == GraphicEQsExpandedPage()) return;
    // ExpandView is told not to send, because this command broadcasts once itself. Without a
    // window the page is only remembered for the next FormCreate.
    if (TGraphicEQsForm* form = GraphicEQsForm()) form->ExpandView(Value, false);
    else GraphicEQsExpandedPage() = Value;
    if (Send) LinkCalls().NetBroadcastMirrorCommand(GraphicEQsCommandSection, geqExpand, Index, false, Value);
}

void RegisterGraphicEQCommands() {
    EnsureCommandList();
    tCommandList& commands = CommandList();
    // Finding the first command means the set is already registered, so repeated calls add no
    // duplicates.
    if (commands.Find(GraphicEQsCommandSection, geqView)) return;
    commands.CreateItem(GraphicEQsCommandSection, geqView, "View Graphic EQs", GraphicEQsMacroGroup,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Send) {
                            ViewGraphicEQsCommand(Sub, Index, Send, Value);
                        },
                        0, 1);
    commands.CreateItem(GraphicEQsCommandSection, geqDisplay, "Display Graphic EQ", GraphicEQsMacroGroup,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Send) {
                            DisplayGraphicEQCommand(Sub, Index, Send, Value);
                        },
                        0, MaxGraphicEQs);
    commands.CreateItem(GraphicEQsCommandSection, geqExpand, "Expand Graphic EQs", GraphicEQsMacroGroup,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Send) {
                            ExpandGraphicEQsCommand(Sub, Index, Send, Value);
                        },
                        0, 2);
}

} // namespace zx
