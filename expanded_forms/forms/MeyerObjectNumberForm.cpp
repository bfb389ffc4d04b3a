/*
 * Shows a grid of latching keys cloned from one hidden template, with both pages stacked in the
 * same places, so a page turns by raising its keys rather than by hiding the others.
 * ListObjectNumbersButtons builds the keys once, at the end of FormCreate, and afterwards only
 * renews captions and colours. A press reaches ObjectButtonChange, which either selects through
 * SetObjectNumber and reports by fOnObjectNumberSelected, or keeps the channel and number in two
 * private fields until OverwriteConfirm gets its answer. The form writes only to the channel that
 * loses a number; acting on the choice for its own channel is left to the callback.
 */
#include "expanded_forms/forms/MeyerObjectNumberForm.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// TColor holds red in its lowest byte, so 0xC55031 is mostly blue (0xC5) and stands apart from the
// red of InUseColour.
constexpr TColor MONFormColour = 0x303030, MONSelectedColour = 0xC55031;
constexpr int32_t MONClientWidth = 336, MONClientHeight = 494;
// The template's designed place; creation moves it down by 5.
constexpr int32_t MONTemplateLeft = 10, MONTemplateTop = 61, MONKeyWidth = 74, MONKeyHeight = 20;
// Clears the grid: 16 rows starting at 66 take 16 * 20 + 15 * 5 = 395 and end at 461, and this row
// ends at 486, inside the height of 494.
constexpr int32_t MONKeyRowTop = 470;

// Makes one caption of the colour key at the foot of the form. Its empty TouchRect leaves it no
// area to touch.
tPXLabel32* MONKey(TTouchForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Width, TColor Face) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, MONKeyRowTop, Width, 16);
    l->SetColor(Face);
    l->SetBorderSize(0);
    l->SetAlignment(taCenter);
    l->Font().SetSize(7);
    l->TouchRect = {};
    return l;
}

tPXButton32* MONPageButton(TTouchForm* Form, const char* Name, const char* Caption, int32_t Left) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, 32, 70, 24, true);
    b->SetCurveMax(1);
    b->SetColor(0x404040);
    b->SetActiveColour(MONSelectedColour);
    b->SetBorderSize(1);
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->TouchRect = b->BoundsRect();
    return b;
}

} // namespace

TMeyerObjectNumberForm::TMeyerObjectNumberForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MeyerObjectNumberForm");
    KeepDesignedStyle = true;
    SetCaption("Object - Nr");
    SetTitle("Object Number");
    SetColor(MONFormColour);
    SetClientWidth(MONClientWidth);
    SetClientHeight(MONClientHeight);

    ObjectButton = MakeButton(this, "ObjectButton", "128", MONTemplateLeft, MONTemplateTop, MONKeyWidth, MONKeyHeight,
                              true);
    ObjectButton->SetCurveMax(1);
    ObjectButton->SetColor(FreeColour);
    ObjectButton->SetActiveColour(MONSelectedColour);
    ObjectButton->SetBorderSize(1);
    ObjectButton->SetAlignment(taCenter);
    ObjectButton->Font().SetColor(clWhite);
    ObjectButton->Font().SetSize(7);
    // The template is never a choice itself; it only lends its size, place and style to the
    // clones.
    ObjectButton->SetVisible(false);
    ObjectButton->TouchRect = {};

    page1Button = MONPageButton(this, "page1Button", "1-64", 10);
    // Set before OnChange is attached below, so this first value cannot run PageButtonChange while
    // no number keys exist.
    page1Button->SetValue(1);
    page2Button = MONPageButton(this, "page2Button", "65-128", 85);
    for (tPXButton32* b : {page1Button, page2Button}) b->OnChange = [this](TObject* S) { PageButtonChange(S); };

    KeyLabel = MONKey(this, "KeyLabel", "Key:", 10, 30, clNone);
    ActiveKeyLabel = MONKey(this, "ActiveKeyLabel", "Active", 44, 60, InUseColour);
    SelectedKeyLabel = MONKey(this, "SelectedKeyLabel", "Selected", 108, 60, MONSelectedColour);
    InactiveKeyLabel = MONKey(this, "InactiveKeyLabel", "Inactive", 172, 60, FreeColour);
    ObjectChannelLabel = MONKey(this, "ObjectChannelLabel", "Object(Channel)", 236, 90, clNone);
}

void TMeyerObjectNumberForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    CloseButton->SetCaption("CLOSE");
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(MONClientWidth - 56, 4, 50, 20);
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->TouchRect = CloseButton->BoundsRect();
    CloseButton->BringToFront();
    for (tPXLabel32* l : {KeyLabel, ActiveKeyLabel, SelectedKeyLabel, InactiveKeyLabel, ObjectChannelLabel})
        l->Font().SetColor(clWhite);
    // Must come before the keys are built, since they take their origin from the template: 61 + 5
    // puts the first row at 66.
    ObjectButton->SetBounds(ObjectButton->Left(), ObjectButton->Top() + 5, ObjectButton->Width(), ObjectButton->Height());
    FirstOpen = true;
    ListObjectNumbersButtons();
}

// Null when the owner is not a TChannelForm; callers then treat every number as free.
tChannel* TMeyerObjectNumberForm::OwnerChannel() const {
    auto* panel = dynamic_cast<TChannelForm*>(Owner());
    return panel ? panel->Channel : nullptr;
}

// Null for a null channel, for one without an external module, and for a module of another type.
tExternalModule* TMeyerObjectNumberForm::ExternalModuleOf(tChannel* Channel) const {
    return Channel ? dynamic_cast<tExternalModule*>(Channel->FindFirstModule(mtExternal)) : nullptr;
}

void TMeyerObjectNumberForm::ListObjectNumbersButtons() {
    if (FirstOpen) {
        const tPXButton32& t = *ObjectButton;
        for (int32_t i = 0; i < ObjectNumbers; ++i) {
            auto* b = Make<tPXButton32>(this);
            CloneButton32(t, *b);
            b->SetName("ObjectNumberButton" + std::to_string(i));
            b->SetParent(this);
            // Numbers 64 apart share a place. For i = 70, place is 6, so column 2 and row 1: left
            // 10 + 2 * 79 = 168, top 66 + 25 = 91.
            const int32_t place = i % PageSize;
            b->SetBounds(t.Left() + (place % Columns) * (t.Width() + Gap), t.Top() + (place / Columns) * (t.Height() + Gap),
                         t.Width(), t.Height());
            b->TouchRect = b->BoundsRect();
            b->SetLatching(true);
            b->SetCurveMax(1);
            b->ValueAltersText = false;
            b->SetVisible(true);
            b->OnChange = [this](TObject* S) { ObjectButtonChange(S); };
            ObjectNumbersList[static_cast<size_t>(i)] = b;
        }
        // Page 2 lies behind page 1.
        for (int32_t i = 0; i < PageSize; ++i) ObjectNumbersList[static_cast<size_t>(i)]->BringToFront();
        CloseButton->BringToFront();
        FirstOpen = false;
    }
    const tExternalModule* module = ExternalModuleOf(OwnerChannel());
    // Zero stands for no number of its own; it matches no key, because n starts at 1.
    const int32_t own = module && module->ChannelNumberControl ? RoundValue(module->ChannelNumberControl->OutputValue) : 0;
    for (int32_t i = 0; i < ObjectNumbers; ++i) {
        tPXButton32& b = *ObjectNumbersList[static_cast<size_t>(i)];
        const int32_t n = i + 1;
        const auto key = static_cast<uint16_t>(n);
        const bool used = module && module->CheckIfExtChannelNumberInList(key);
        std::string caption = std::to_string(n);
        if (used) caption += " (" + module->ReturnRealChannelString(key) + ")";
        b.SetCaption(caption);
        if (used) b.SetColor(InUseColour);
        else if (n != own) b.SetColor(FreeColour);
        b.Invalidate();
    }
}

// Any Page other than 2 counts as page 1. Setting both page keys here keeps exactly one lit, even
// when the lit one is pressed again.
void TMeyerObjectNumberForm::ShowPage(int32_t Page) {
    tPXButton32* on = Page == 2 ? page2Button : page1Button;
    tPXButton32* off = Page == 2 ? page1Button : page2Button;
    on->SetValue(1);
    off->SetValue(0);
    // Before the first build the list holds null pointers, so only the page keys may be set.
    if (FirstOpen) return;
    const int32_t first = Page == 2 ? PageSize : 0;
    for (int32_t i = first; i < first + PageSize; ++i) ObjectNumbersList[static_cast<size_t>(i)]->BringToFront();
    // Raising 64 keys would otherwise leave the close button beneath them in the stacking order.
    CloseButton->BringToFront();
    Invalidate();
}

void TMeyerObjectNumberForm::PageButtonChange(TObject* Sender) { ShowPage(Sender == page2Button ? 2 : 1); }

// Moves the selection without calling fOnObjectNumberSelected; callers report it themselves.
// Number 64 is the last of page 1, and 65 opens page 2 at index 64.
void TMeyerObjectNumberForm::SetObjectNumber(int32_t Number) {
    if (SelectedObjectNumber) SelectedObjectNumber->SetValue(0);
    // Cleared ahead of the range check, so that 0 or another number out of range leaves no
    // selection behind.
    SelectedObjectNumber = nullptr;
    if (Number < 1 || Number > ObjectNumbers || FirstOpen) return;
    ShowPage(Number > PageSize ? 2 : 1);
    SelectedObjectNumber = ObjectNumbersList[static_cast<size_t>(Number - 1)];
    SelectedObjectNumber->SetValue(1);
}

void TMeyerObjectNumberForm::ObjectButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    int32_t index = -1;
    for (int32_t i = 0; i < ObjectNumbers; ++i)
        if (ObjectNumbersList[static_cast<size_t>(i)] == pressed) index = i;
    // A sender that is not one of the number keys is ignored.
    if (index < 0) return;
    // The selected number pressed again clears the choice.
    const int32_t n = pressed == SelectedObjectNumber ? 0 : index + 1;
    tChannel* channel = OwnerChannel();
    const tExternalModule* module = ExternalModuleOf(channel);
    // Clearing (n = 0) skips the question, as it takes nothing from another channel.
    if (n != 0 && module && module->CheckIfExtChannelNumberInList(static_cast<uint16_t>(n))) {
        fOverwriteChannel = ExternalChannels().ReturnChannelOfExtChannel(static_cast<uint16_t>(n));
        fOverwriteNumber = n;
        if (!ConfirmFormsGlobals().ConfirmForm)
            ShowConfirmForm(this, ClientRect(),
                            "Object number is already routed to: " + std::to_string(n) +
                                " and will overwrite this routing. Continue?",
                            nullptr, [this](tConfirmForm* S, bool Yes) { OverwriteConfirm(S, Yes); });
        // Nothing is chosen until the answer comes, so the latching key is let go. The earlier
        // selection stays as it was.
        pressed->SetValue(0);
        return;
    }
    if (SelectedObjectNumber) SelectedObjectNumber->SetValue(0);
    SetObjectNumber(n);
    // After a choice the pressed key is at 1 and is handed over; after a clearing
    // SetObjectNumber(0) has left it at 0, so the callback gets null.
    if (fOnObjectNumberSelected) fOnObjectNumberSelected(pressed->Value() != 0 ? pressed : nullptr);
}

void TMeyerObjectNumberForm::OverwriteConfirm(tConfirmForm* /*Sender*/, bool Yes) {
    // A no needs no undoing: ObjectButtonChange already released the key and left the old
    // selection alone.
    if (!Yes) return;
    // The other channel gives the number up at once.
    if (tExternalModule* other = ExternalModuleOf(fOverwriteChannel); other && other->ChannelNumberControl) {
        // Zero is no key's number, so the other channel is left without one before the selection
        // moves here.
        other->ChannelNumberControl->SetFromSurfaceNow(false, 0);
        other->ProcessExternalChannelNumber();
    }
    fOverwriteChannel = nullptr;
    SetObjectNumber(fOverwriteNumber);
    if (fOnObjectNumberSelected)
        fOnObjectNumberSelected(SelectedObjectNumber && SelectedObjectNumber->Value() != 0 ? SelectedObjectNumber : nullptr);
    // Runs last, so that captions and colours are read after both the release above and whatever
    // the callback did.
    ListObjectNumbersButtons();
}

} // namespace zx
