/*
 * Shows a scrolling list of channels, each row a number and a title coloured by the channel's
 * label colour. ListedChannels holds the entries, and BuildVisibleList gives entry i the labels of
 * row i, cloning them from two hidden templates when first needed and reusing them later.
 * ConnectLabel ties a row to its channel's controllers through two tallies, and a colour change
 * reaches TitleLabelValueChange, which can scroll the row into view. Changes to the list follow
 * one order: DiscardVisibleList, change the entries, BuildVisibleList. Scroll moves the labels
 * themselves and keeps ScrollIndex as the first row shown.
 */
#include "surfaces/forms/ChannelListFrame.h"
#include "surfaces/forms/ChannelListTally.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/RTControls.h"
#include "foundation/Utils.h"

namespace zx {

namespace {

constexpr int32_t DesignedRows = 10;
constexpr int32_t DesignedRowHeight = 22;
constexpr TColor ListColour = 0x2B2B2B;
constexpr TColor ListFontColour = 0xE0E0E0;

// The high byte of an ID is its channel type: 0x0203 has type 2.
uint8_t TypeOfID(uint16_t ID) { return static_cast<uint8_t>(ID >> 8); }

} // namespace

TChannelListFrame::TChannelListFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    ValidTouchStates.set();
    SetName("ChannelListFrame");
    const int32_t listHeight = DesignedRows * DesignedRowHeight;
    SetBounds(0, 0, 200, listHeight);

    ListPanel = Make<TPanel>(this);
    ListPanel->SetName("ListPanel");
    ListPanel->SetParent(this);
    ListPanel->BevelOuter = bvNone;
    ListPanel->SetBounds(0, 0, 172, listHeight);
    ListPanel->SetColor(ListColour);
    PassPointerMessagesToParent(*ListPanel);

    NumberLabel = Make<tPXLabel32>(this);
    NumberLabel->SetName("NumberLabel");
    NumberLabel->SetParent(ListPanel);
    NumberLabel->SetBounds(0, 0, 38, DesignedRowHeight);
    NumberLabel->SetAlignment(taCenter);
    NumberLabel->SetColor(ListColour);
    NumberLabel->Font().SetColor(ListFontColour);
    NumberLabel->SetVisible(false);

    TitleLabel = Make<tPXLabel32>(this);
    TitleLabel->SetName("TitleLabel");
    TitleLabel->SetParent(ListPanel);
    TitleLabel->SetBounds(40, 0, 132, DesignedRowHeight);
    TitleLabel->SetColor(ListColour);
    TitleLabel->Font().SetColor(ListFontColour);
    // A row's value is its colour number, which must not replace the channel name shown as its
    // text.
    TitleLabel->ValueAltersText = false;
    TitleLabel->OnValueChange = [this](TObject* S) { TitleLabelValueChange(S); };
    TitleLabel->SetVisible(false);

    Scroller = Make<tVScroller32>(this);
    Scroller->SetName("Scroller");
    Scroller->SetParent(this);
    Scroller->AutoSize = false;
    Scroller->SetBounds(176, 0, 24, listHeight);
    Scroller->TouchRect = Scroller->BoundsRect();
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };

    // With the designed sizes this is 220 / 22 = 10 rows.
    nVisible = ListPanel->Height() / RowHeight();
    Scroller->SetPageSize(nVisible);
    NumberLabel->SetCaption("");
    TitleLabel->SetCaption("");
}

TChannelListFrame::~TChannelListFrame() = default;

void TChannelListFrame::BeforeDestruction() {
    // The rows leave the controllers' tallies while their labels still exist.
    DiscardVisibleList();
    FTallies.clear();
    TTouchFrame::BeforeDestruction();
}

// Follows the title template's height. The minimum of 1 keeps the divisions by it valid when the
// template has no height.
int32_t TChannelListFrame::RowHeight() const { return std::max(1, TitleLabel->Height()); }

void TChannelListFrame::Resize() {
    TTouchFrame::Resize();
    // A resize can arrive while the constructor has not made the children yet.
    if (!ListPanel || !TitleLabel || !Scroller) return;
    nVisible = ListPanel->Height() / RowHeight();
    Scroller->SetPageSize(std::max(1, nVisible));
    Scroller->SetCurveMax(float(std::max(nVisible, ListedChannels.Count()) - 1));
}

// Makes the two labels of a row and the two tallies of its title, one for the name and one for the
// colour. Titles and Numbers must already reach to Index. The tallies refer to the title label, so
// they have to go before it does.
void TChannelListFrame::CreateLabel(int32_t Index) {
    const int32_t top = Index * RowHeight() - ScrollIndex * RowHeight();
    auto* title = Make<tPXLabel32>(ListPanel);
    CloneIndicator32(*TitleLabel, *title);
    title->SetName("TitleLabel" + std::to_string(Index));
    // Set explicitly because the hidden templates lie on the same panel and move along when the
    // list scrolls.
    title->SetTop(top);
    // The rows take no touches: the form that shows the list handles them.
    title->TouchRect = TRect{};
    title->SetVisible(true);
    auto* number = Make<tPXLabel32>(ListPanel);
    CloneIndicator32(*NumberLabel, *number);
    number->SetName("NumberLabel" + std::to_string(Index));
    number->SetTop(top);
    number->TouchRect = TRect{};
    number->SetVisible(true);
    Titles[size_t(Index)] = title;
    Numbers[size_t(Index)] = number;
    FTallies.push_back(std::make_unique<tChannelListTally>(*title, false));
    FTallies.push_back(std::make_unique<tChannelListTally>(*title, true));
}

// Moves the list by a number of rows. With 12 entries and 10 visible rows the first row can be at
// most 2, so an Amount of 5 from the top moves 2 rows and shifts the labels up by 44 pixels.
void TChannelListFrame::Scroll(int32_t Amount, bool UpdateScroller) {
    // Limited to the last page first, then raised to 0: a short list stays at the top.
    const int32_t next = std::max(0, std::min(ScrollIndex + Amount, ListedChannels.Count() - nVisible));
    if (next == ScrollIndex) return;
    const int32_t dy = (ScrollIndex - next) * RowHeight();
    ScrollIndex = next;
    for (int32_t i = 0; i < ListPanel->ControlCount(); ++i) {
        TControl* c = ListPanel->Controls(i);
        c->SetTop(c->Top() + dy);
    }
    // ScrollIndex is already set here, so if the scroller reports this change back, ScrollerChange
    // asks for a move of 0 and Scroll returns at once.
    if (UpdateScroller) Scroller->SetValue(ScrollIndex);
}

void TChannelListFrame::ScrollerChange(TObject*) { Scroll(Scroller->Value() - ScrollIndex, false); }

// Scrolls just far enough to show the channel: one above the view becomes the first row, one below
// it the last. With 10 visible rows from 0, index 14 moves the list by 5, so rows 5 to 14 show.
void TChannelListFrame::ScrollToChannel(tChannel* Channel) {
    if (!Channel) return;
    const int32_t n = GetChannelIndex(Channel);
    if (n < 0) return;
    if (n < ScrollIndex)
        Scroll(n - ScrollIndex, true);
    else if (n >= ScrollIndex + nVisible)
        Scroll(n - ScrollIndex - nVisible + 1, true);
}

// A channel whose ID is already listed is not added again. Without DoRedraw the rows stay as they
// are until BuildVisibleList runs, so a caller can add many channels and build once.
void TChannelListFrame::AddChannel(tChannel* Channel, bool DoRedraw) {
    if (!Channel || GetChannelIndex(Channel) >= 0) return;
    auto rec = std::make_unique<tChannelListRec>();
    rec->ID = Channel->DataRec.ID;
    rec->Channel = Channel;
    ListedChannels.Add(std::move(rec));
    if (!DoRedraw) return;
    DiscardVisibleList();
    BuildVisibleList();
    // The index is looked up after the rebuild, which also returned the list to the top.
    const int32_t n = GetChannelIndex(Channel);
    if (AutoScrollActive && (n < ScrollIndex || n > ScrollIndex + nVisible - 1)) ScrollToChannel(Channel);
}

void TChannelListFrame::RemoveChannel(tChannel* Channel) {
    const int32_t n = GetChannelIndex(Channel);
    if (n < 0) return;
    // The rows are found through the entries, so they must be disconnected before the entry is
    // deleted.
    DiscardVisibleList();
    ListedChannels.Delete(n);
    BuildVisibleList();
}

void TChannelListFrame::Clear() {
    DiscardVisibleList();
    ListedChannels.Clear();
    BuildVisibleList();
}

void TChannelListFrame::BuildVisibleList() {
    // Back to the top first, so that new rows are placed in line with the existing ones. The
    // scroller is set at the end, once its range fits the new count.
    Scroll(-ScrollIndex, false);
    const int32_t count = ListedChannels.Count();
    if (int32_t(Titles.size()) < count) {
        Titles.resize(size_t(count), nullptr);
        Numbers.resize(size_t(count), nullptr);
    }
    const tConsole* console = Console();
    for (int32_t i = 0; i < int32_t(Titles.size()); ++i) {
        tChannelListRec* rec = i < count ? ListedChannels.Items(i) : nullptr;
        // An entry that is not shown, such as a buss while AllowNonLeftLegs is off, leaves its row
        // blank; the rows below do not move up. Rows past the end of the list are blanked here too
        // and kept for later.
        if (!rec || !rec->Channel || (!AllowNonLeftLegs && TypeOfID(rec->ID) == ctBusses)) {
            if (Titles[size_t(i)]) {
                ConnectLabel(Titles[size_t(i)], nullptr);
                Numbers[size_t(i)]->SetCaption("");
            }
            continue;
        }
        // Both labels of a row are made together, so testing the title is enough.
        if (!Titles[size_t(i)]) CreateLabel(i);
        rec->TitleLabel = Titles[size_t(i)];
        rec->NumberLabel = Numbers[size_t(i)];
        ConnectLabel(rec->TitleLabel, rec->Channel);
        const tChannel& ch = *rec->Channel;
        if (TypeOfID(rec->ID) == ctBusses) {
            // A buss shows the number of the channel it belongs to; none found, the old text stays.
            const tChannel* owner = console ? console->FindChannelID(ch.DataRec.BussID) : nullptr;
            if (owner)
                rec->NumberLabel->SetCaption(std::string(ChannelTypeConsts(TypeOfID(owner->DataRec.ID)).ShortPrefix) +
                                             std::to_string(owner->DataRec.nLogicalChannel));
        } else {
            const uint8_t group = ch.ChannelGroup();
            // For a group outside 1 to 24 no prefix is looked up and the number label keeps its
            // text.
            if (group >= 1 && group <= 24)
                rec->NumberLabel->SetCaption(std::string(ChannelTypeConsts(group).ShortPrefix) +
                                             std::to_string(ch.DataRec.nLogicalChannel));
        }
    }
    Scroller->SetPageSize(std::max(1, nVisible));
    Scroller->SetCurveMax(float(std::max(nVisible, count) - 1));
    Scroller->SetValue(ScrollIndex);
}

void TChannelListFrame::DiscardVisibleList() {
    for (int32_t i = 0; i < ListedChannels.Count(); ++i) {
        tPXLabel32* title = ListedChannels.Items(i)->TitleLabel;
        if (title && title->TagController) ConnectLabel(title, nullptr);
    }
}

tChannelListTally* TChannelListFrame::TallyOf(const tPXLabel32* aLabel, bool Colour) const {
    for (const auto& t : FTallies)
        if (&t->Label() == aLabel && t->IsColour() == Colour) return t.get();
    return nullptr;
}

// Attaches a row to a channel, or with a null channel detaches and blanks it. A channel without a
// LabelControl leaves the row unchanged.
void TChannelListFrame::ConnectLabel(tPXLabel32* aLabel, tChannel* aChannel) {
    if (!aLabel) return;
    tChannelListTally* name = TallyOf(aLabel, false);
    tChannelListTally* colour = TallyOf(aLabel, true);
    // Setting the colour below runs the change handler; with this off, filling the rows does not
    // scroll the list to each coloured channel.
    AutoScrollActive = false;
    if (aChannel && aChannel->LabelControl && name && colour) {
        name->Attach(aChannel->LabelControl);
        colour->Attach(aChannel->LabelColourControl);
        aLabel->TagController = aChannel->LabelControl;
        aLabel->SetCaption(aChannel->DataRec.Title.str());
        if (const tController* c = aChannel->LabelColourControl) {
            const int32_t v = static_cast<int32_t>(std::lround(c->OutputValue));
            // The row may still show the colour of the channel it showed before.
            if (aLabel->Value() == v) TitleLabelValueChange(aLabel);
            else aLabel->SetValue(v);
        }
    } else if (!aChannel) {
        if (name) name->Detach();
        if (colour) colour->Detach();
        aLabel->TagController = nullptr;
        aLabel->SetCaption("");
        aLabel->SetColor(ListPanel->Color());
    }
    AutoScrollActive = true;
}

void TChannelListFrame::TitleLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    const int32_t v = label->Value();
    // Values outside 0 to 7, and those ruled out in ValidTouchStates, leave the row's colours as
    // they were.
    if (v < 0 || v > 7 || !ValidTouchStates.test(size_t(v))) return;
    // The number template keeps the list's plain text colour, so it tells whether the list uses
    // light text. The designed E0E0E0 is 224 per component and counts as light: such rows turn to
    // black text on a colour and back to the template's colour at value 0.
    const bool lightText = GreyLevel(NumberLabel->Font().Color()) >= 192;
    if (v != 0) {
        if (AutoScrollActive && label->TagController) ScrollToChannel(label->TagController->GetChannel());
        label->SetColor(ChannelLabelColour(v));
        if (lightText) label->Font().SetColor(0x000000);
    } else {
        label->SetColor(ListPanel->Color());
        if (lightText) label->Font().SetColor(NumberLabel->Font().Color());
    }
}

tChannel* TChannelListFrame::GetChannel(int32_t Index) const {
    if (Index < 0 || Index >= ListedChannels.Count()) return nullptr;
    return ListedChannels.Items(Index)->Channel;
}

// Channels are matched by ID and not by address, so two objects with the same ID count as the same
// entry; null gives -1.
int32_t TChannelListFrame::GetChannelIndex(const tChannel* aChannel) const {
    return aChannel ? GetChannelIDIndex(aChannel->DataRec.ID) : -1;
}

int32_t TChannelListFrame::GetChannelIDIndex(uint16_t anID) const {
    int32_t index = 0;
    return ListedChannels.Search(anID, index) ? index : -1;
}

} // namespace zx
