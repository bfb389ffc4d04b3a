/*
 * Lays out 128 touch buttons for object numbers, two pages of 64 stacked on the same places, and
 * turns a touch into a chosen number. A touch goes through ObjectButtonChange, where AFMPickRule
 * decides whether the number is taken, refused or asked about first. A taken number is lit by
 * SetObjectNumber and then handed on through fOnObjectNumberSelected; the form itself doesn't
 * write it to the channel it picks for. The button list must be filled before a page is shown,
 * because ShowPage uses its buttons unchecked.
 */
#include "external/forms/AFMObjectNumberForm.h"

#include <cmath>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "external/AFMObjects.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t Gap = 5, Columns = 4, Rows = 16, PerPage = Columns * Rows;
// The zero-based list index follows this prefix in a button's name, and ObjectButtonChange reads
// the number back from there, so naming and parsing must change together.
const std::string ButtonPrefix = "ObjectNumberButton";

// Null for a null channel, for one without such a module and for a module of another class, so
// callers test the result.
tExternalModule* ExtModule(const tChannel* Channel) {
    return Channel ? dynamic_cast<tExternalModule*>(Channel->FindFirstModule(19)) : nullptr;
}

int32_t ObjectNumberOf(const tChannel* Channel) {
    const tExternalModule* m = ExtModule(Channel);
    return m && m->ChannelNumberControl ? static_cast<int32_t>(std::lround(m->ChannelNumberControl->OutputValue)) : 0;
}

tPXLabel32* KeyText(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Width, TColor Colour) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, 582, Width, 22);
    l->Font().SetColor(clWhite);
    l->SetAlignment(taCenter);
    l->SetColor(Colour);
    return l;
}

} // namespace

TAFMObjectNumberForm::TAFMObjectNumberForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("AFMObjectNumberForm");
    DontRescale = true;
    SetBounds(0, 0, 360, 616);
    SetTitle("Object Number");
    ObjectButton = MakeButton(this, "ObjectButton", "", 10, 40, 80, 26, true);
    ObjectButton->SetColor(0x6A5A4A);
    ObjectButton->SetActiveColour(0x00A5FF);
    ObjectButton->Font().SetColor(clWhite);
    ObjectButton->SetVisible(false);
    // The move has to come before the grid is laid out, since both the row below and the cloned
    // buttons start from the template's top, now 45.
    ObjectButton->SetTop(ObjectButton->Top() + 5);
    // 16 rows of 26 + 5 pixels under a top of 45, plus 4, give 545. The page buttons end at 571,
    // clear of the key texts at 582.
    const int32_t below = ObjectButton->Top() + Rows * (ObjectButton->Height() + Gap) + 4;
    page1Button = MakeButton(this, "page1Button", "1-64", 10, below, 80, 26, true);
    page2Button = MakeButton(this, "page2Button", "65-128", 95, below, 80, 26, true);
    for (tPXButton32* b : {page1Button, page2Button}) {
        b->SetColor(AFMInactiveColour);
        b->SetActiveColour(0xC55031);   // RGB (49, 80, 197)
        b->Font().SetColor(clWhite);
        b->TouchRect = b->BoundsRect();
        b->OnChange = [this](TObject* S) { pageButtonChange(S); };
    }
    ObjectChannelLabel = MakeControl<tPXLabel32>(this, "ObjectChannelLabel", "", 185, below, 165, 26);
    ObjectChannelLabel->Font().SetColor(clWhite);
    KeyLabel = KeyText(this, "KeyLabel", "Key:", 10, 40, Color());
    ActiveKeyLabel = KeyText(this, "ActiveKeyLabel", "Active", 55, 90, AFMRoutedColour);
    SelectedKeyLabel = KeyText(this, "SelectedKeyLabel", "Selected", 150, 90, ObjectButton->ActiveColour());
    InactiveKeyLabel = KeyText(this, "InactiveKeyLabel", "Inactive", 245, 90, AFMInactiveColour);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // Needs the template and ObjectChannelLabel, which it reads and writes. ShowPage has to
    // follow, as it brings these buttons to the front.
    ListObjectNumbersButtons(true);
    ShowPage(1);
}

TAFMObjectNumberForm::~TAFMObjectNumberForm() = default;

// A channel set with SetChannel goes before the owner's. SetChannel doesn't relist, so captions
// and colours stay as they were until ListObjectNumbersButtons(false) runs.
tChannel* TAFMObjectNumberForm::Channel() const {
    if (fChannel) return fChannel;
    const auto* owner = dynamic_cast<const TChannelForm*>(Owner());
    return owner ? owner->Channel : nullptr;
}

bool TAFMObjectNumberForm::Stereo() const {
    const tChannel* ch = Channel();
    return ch && ch->DataRec.StereoMode > 1;
}

// Numbers run from 1, list indexes from 0. Null outside the list lets callers ask for n + 1 at 128
// without a check of their own.
tPXButton32* TAFMObjectNumberForm::Button(int32_t Number) const {
    if (Number < 1 || Number > static_cast<int32_t>(ObjectNumbersList.size())) return nullptr;
    return ObjectNumbersList[static_cast<size_t>(Number - 1)];
}

// Creating adds the 128 buttons to the list and may be true once only; later calls pass false and
// just renew captions and colours.
void TAFMObjectNumberForm::ListObjectNumbersButtons(bool Creating) {
    const tChannel* ch = Channel();
    const int32_t own = ObjectNumberOf(ch);
    const bool stereo = Stereo();
    if (ch) ObjectChannelLabel->SetCaption(ch->DataRec.Title.str());
    for (int32_t i = 0; i < 2 * PerPage; ++i) {
        const int32_t n = i + 1;
        if (Creating) {
            auto* b = Make<tPXButton32>(this);
            CloneButton32(*ObjectButton, *b);
            b->SetName(ButtonPrefix + std::to_string(i));
            b->HelpContext = n;
            b->SetParent(this);
            // Cells fill downwards, then to the right. Index 20 is column 1, row 4, at left 95 and
            // top 169; index 84 falls on the same place on page 2.
            const int32_t cell = i % PerPage;
            b->SetBounds(ObjectButton->Left() + cell / Rows * (ObjectButton->Width() + Gap),
                         ObjectButton->Top() + cell % Rows * (ObjectButton->Height() + Gap), ObjectButton->Width(),
                         ObjectButton->Height());
            b->TouchRect = b->BoundsRect();
            b->OnChange = [this](TObject* S) { ObjectButtonChange(S); };
            ObjectNumbersList.push_back(b);
        }
        tPXButton32& b = *ObjectNumbersList[static_cast<size_t>(i)];
        const std::string user = AFMObjectNumberUserName(static_cast<uint16_t>(n), ch);
        b.SetCaption(user.empty() ? std::to_string(n) : std::to_string(n) + " (" + user + ")");
        // Red goes first, whatever else holds. The channel's own number keeps the template's
        // colour in mono only; in stereo it gets the inactive colour like the unused ones. An own
        // number of 0 matches no button.
        if (!user.empty()) b.SetColor(AFMRoutedColour);
        else if (n != own || stereo) b.SetColor(AFMInactiveColour);
        else b.SetColor(ObjectButton->Color());
        b.SetVisible(true);
    }
}

// aPage must be 1 or 2, or Button returns null in the loop. Buttons of the other page stay visible
// but lie underneath; page 2 raises 65 to 128.
void TAFMObjectNumberForm::ShowPage(int32_t aPage) {
    fPage = aPage;
    page1Button->SetValue(aPage == 1 ? 1 : 0);
    page2Button->SetValue(aPage == 2 ? 1 : 0);
    for (int32_t n = (aPage - 1) * PerPage + 1; n <= aPage * PerPage; ++n) Button(n)->BringToFront();
    Invalidate();
}

void TAFMObjectNumberForm::pageButtonChange(TObject* Sender) { ShowPage(Sender == page2Button ? 2 : 1); }

// Moves the lit state only and doesn't call fOnObjectNumberSelected; callers do that through
// Selected. The old button and its pair go out first, so 0 or a number out of range leaves nothing
// chosen.
void TAFMObjectNumberForm::SetObjectNumber(int32_t aObjectNumber) {
    if (SelectedObjectNumber) SelectedObjectNumber->SetValue(0);
    if (SelectedObjectNumber1) SelectedObjectNumber1->SetValue(0);
    SelectedObjectNumber1 = nullptr;
    tPXButton32* b = Button(aObjectNumber);
    if (!b) {
        SelectedObjectNumber = nullptr;
        return;
    }
    ShowPage(aObjectNumber > PerPage ? 2 : 1);
    b->SetValue(1);
    if (Stereo()) {
        // For 128 there is no button 129, so the warning comes up instead. Its token expires with
        // the warning form, which keeps a second one from opening over the first.
        if (tPXButton32* right = Button(aObjectNumber + 1)) {
            right->SetValue(1);
            SelectedObjectNumber1 = right;
        } else if (MaxObjectNumberExceeded.expired()) {
            const auto* owner = dynamic_cast<const TChannelForm*>(Owner());
            if (TWarningForm* w = ShowWarning("Please input an object number from 1-127", owner ? owner->nWS : 0))
                MaxObjectNumberExceeded = w->AliveToken();
        }
    }
    SelectedObjectNumber = b;
}

// A button that isn't lit is reported as null, so the handler sees either a chosen number or none.
void TAFMObjectNumberForm::Selected(tPXButton32* Pressed) {
    if (fOnObjectNumberSelected) fOnObjectNumberSelected(Pressed && Pressed->Value() != 0 ? Pressed : nullptr);
}

void TAFMObjectNumberForm::ObjectButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->Name().rfind(ButtonPrefix, 0) != 0) return;
    // The chosen number (or its pair's right object) touched again: no number.
    if (b == SelectedObjectNumber || (b == SelectedObjectNumber1 && SelectedObjectNumber1)) {
        SetObjectNumber(0);
        Selected(nullptr);
        return;
    }
    // The name holds the zero-based index: ObjectNumberButton64 is number 65.
    const int32_t n = std::stoi(b->Name().substr(ButtonPrefix.size())) + 1;
    const tChannel* ch = Channel();
    const bool stereo = Stereo();
    const tChannel* user = AFMObjectNumberUser(static_cast<uint16_t>(n), ch);
    const tPXButton32* next = Button(n + 1);
    // At 128 there is no next button, so the right number counts as unused here and the rule gets
    // false for it.
    const bool nextUsed = next && AFMObjectNumberUser(static_cast<uint16_t>(n + 1), ch) != nullptr;
    switch (AFMPickRule(stereo, user != nullptr, nextUsed, next && next->Value() != 0)) {
        case tAFMPick::Ask:
            // The answer comes later, so the channel is kept by its ID and looked up again then,
            // not held by pointer. Ask must come only with a user, which is dereferenced here.
            fOverwriteChannelID = user->DataRec.ID;
            fOverwriteNumber = n;
            if (!ConfirmForm) {
                ConfirmForm = ShowConfirmForm(this, ClientRect(),
                                              "Object number is already routed to: " + std::to_string(n) +
                                                  " and will overwrite this routing. Continue?",
                                              nullptr, [this](tConfirmForm* F, bool C) { OverwriteConfirm(F, C); });
            }
            // The touch has lit the button already; it goes out again because nothing is chosen
            // until the question is answered.
            b->SetValue(0);
            return;
        case tAFMPick::Refuse: b->SetValue(0); return;
        case tAFMPick::Take: break;
    }
    SetObjectNumber(n);
    Selected(b);
}

void TAFMObjectNumberForm::OverwriteConfirm(tConfirmForm* /*aConfirmForm*/, bool Confirmed) {
    // Cleared for either answer, or the next question could not open.
    ConfirmForm = nullptr;
    if (!Confirmed) return;
    tConsole* console = Console();
    tChannel* other = console ? console->FindChannelID(fOverwriteChannelID) : nullptr;
    // The other channel may be gone by now; ExtModule then gives null and there is nothing to
    // release. Otherwise its number becomes 0 before the new owner takes it, so the two don't
    // share it.
    if (tExternalModule* m = ExtModule(other); m && m->ChannelNumberControl) {
        m->ChannelNumberControl->SetFromSurfaceNow(false, 0);
        m->ProcessExternalChannelNumber();
    }
    SetObjectNumber(fOverwriteNumber);
    Selected(SelectedObjectNumber);
    // Comes last, so that the list is read after the release and after the handler has run, and
    // the freed number loses its red mark.
    ListObjectNumbersButtons(false);
}

void TAFMObjectNumberForm::CloseButtonChange(TObject* Sender) {
    TTouchForm::CloseButtonChange(Sender);
    Close();
}

} // namespace zx
