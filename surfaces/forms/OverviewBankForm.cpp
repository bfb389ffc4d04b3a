/*
 * Keeps at most one strip window per fader bank and places it on a grid of cells. ShowBankOverview
 * is the way in: it compares the bank's OverviewVisible with the form listed in FForms, closes or
 * replaces that form, and hands a new one to SetBank, which fills the strips and title and settles
 * the position. The place lives in the bank record, not in the form, so it outlasts a closed
 * window. FForms and the record's BankOverviewForm have to change together, which ShowBankOverview
 * and FormClose see to.
 */
#include "surfaces/forms/OverviewBankForm.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/FloatingMeter.h"
#include "surfaces/forms/StripFormCalls.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

constexpr int32_t NormalHeight = 250, LargeHeight = 500, LargeWidth = 338;
constexpr int32_t CellHeight = 250;
// The bank's title keeps the label's colour for this entry of the LCD palette.
constexpr size_t KeepTitleColourEntry = 20;

// The open forms by bank index (not owned: each frees itself when closed).
std::map<int32_t, TOverviewBankForm*> FForms;
// A reset empties the lookup and leaves the forms themselves alone, since the map does not own
// them.
[[maybe_unused]] const bool OverviewBankFormResetRegistered = RegisterUnitReset("OverviewBankForm", [] { FForms.clear(); });

// Null stands for three cases at once: no bank table, no bank at the index, or a bank marked free.
// Callers need just this one test before they use the record.
tChannelBankRec* UsedBank(int32_t Index) {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* b = banks ? banks->Bank(Index) : nullptr;
    return b && b->BankLocked != BankFree ? b : nullptr;
}

bool LargeView(uint8_t Visible) { return Visible == 3 || Visible == 4; }
// 1 and 3 show on the overview screen, 2 and 4 on the master screen.
bool SameScreen(uint8_t A, uint8_t B) { return (A == 1 || A == 3) == (B == 1 || B == 3); }

// The overview screen is not among this program's screens: the overview forms of both screens
// open on the main screen, as the floating meters do.
TWinControl* ScreenParent(uint8_t) { return Application().MainForm(); }

// Edges that merely touch do not count: a rectangle ending at 171 and one starting at 171 are
// apart.
bool Overlaps(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

} // namespace

TOverviewBankForm* BankOverviewForm(int32_t BankIndex) {
    const auto it = FForms.find(BankIndex);
    return it == FForms.end() ? nullptr : it->second;
}

TOverviewBankForm::TOverviewBankForm(TComponent* AOwner, bool aLarge) : TTouchForm(AOwner), DoubleSize(aLarge) {
    TTouchForm::SetName("OverviewBankForm");
    SetCaption("OverviewBankForm");
    SetClientWidth(OverviewCellWidth);
    SetClientHeight(225);
    SetVisible(false);
    if (CloseButton) {
        CloseButton->SetVisible(false);
        CloseButton->SetEnabled(false);
    }
    if (TitleLabel1) TitleLabel1->SetCaption("Title");
    if (TitleLabel2) TitleLabel2->SetCaption("Title");
    BankBevel = Make<tPXBevel32>(this);
    BankBevel->SetName("BankBevel");
    BankBevel->SetParent(this);
    BankBevel->SetBounds(0, 24, OverviewCellWidth, 201);
    if (DoubleSize) SetBounds(Left(), Top(), LargeWidth, LargeHeight);
}

TOverviewBankForm::~TOverviewBankForm() {
    // The comparison with this matters when a size change has already listed a successor under the
    // same index; erasing by index alone would drop the new form.
    if (BankOverviewForm(BankIndex) == this) FForms.erase(BankIndex);
}

void TOverviewBankForm::FormCreate(TObject* Sender) {
    IgnoreSv8AutoStyling = true;
    SetBounds(Left(), Top(), DoubleSize ? LargeWidth : Width(), DoubleSize ? LargeHeight : NormalHeight);
    TTouchForm::FormCreate(Sender);
    // The touch form's styling leaves the designed size.
    SetBounds(Left(), Top(), DoubleSize ? LargeWidth : Width(), DoubleSize ? LargeHeight : NormalHeight);
    for (tPXLabel32* l : {TitleLabel1, TitleLabel2})
        if (l) l->Font().SetSize(8);
    BankBevel->SetBounds(BankBevel->Left(), BankBevel->Top(), Width(), Height() - BankBevel->Top());
    // A large form still counts in cells of 250, not 500, so SetBankPosition lays the same rows
    // for both sizes and gives a large form two of them.
    BankFormHeight = DoubleSize ? CellHeight : Height();
}

void TOverviewBankForm::CloseStrips() {
    for (TCustomForm*& f : ChannelForms) {
        if (f) f->Close();
        // Cleared through the reference, so a second call finds nothing to close and
        // RebuildChannels would make a new strip.
        f = nullptr;
    }
}

void TOverviewBankForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CloseStrips();
    if (BankOverviewForm(BankIndex) == this) {
        FForms.erase(BankIndex);
        // Asks Bank rather than UsedBank, so a bank that has become free in the meantime loses its
        // mark too.
        if (tChannelBankRec* b = ChannelBanks() ? ChannelBanks()->Bank(BankIndex) : nullptr) b->BankOverviewForm = 0;
    }
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
}

void TOverviewBankForm::SetBank(int32_t Index) {
    tChannelBankRec* b = UsedBank(Index);
    if (!b) {
        CloseStrips();
        Close();
        return;
    }
    // Set before the calls below, which all find their bank through BankIndex.
    BankIndex = Index;
    RebuildChannels();
    ShowBankTitle();
    // An OverviewY of -1 marks a bank that has no place yet; any other value is taken over as
    // stored.
    if (b->OverviewY == -1) SetBankPosition();
    SetBounds(b->OverviewX, b->OverviewY, Width(), Height());
    SetParentRect();
    RestrictPosition();
    // RestrictPosition may have moved the form, so the place it really got is written back.
    b->OverviewX = Left();
    b->OverviewY = Top();
    Show();
}

void TOverviewBankForm::ShowBankTitle() {
    const tChannelBankRec* b = UsedBank(BankIndex);
    if (!b) return;
    if (TitleLabel2 && b->LCDColour != LCDPalette[KeepTitleColourEntry])
        TitleLabel2->Font().SetColor(b->LCDColour);
    SetTitle(b->Name.str());
}

void TOverviewBankForm::RebuildChannels() {
    const tChannelBankRec* b = UsedBank(BankIndex);
    if (!b) return;
    tConsole* console = Console();
    for (size_t j = 0; j < ChannelForms.size(); ++j) {
        const uint16_t id = b->ChannelIDs[j];
        // A channel ID of 0 is an empty slot: the strip is still made and shown, but with a null
        // channel.
        tChannel* channel = console && id ? console->FindChannelID(id) : nullptr;
        TCustomForm*& f = ChannelForms[j];
        // Strips are made once and then reused; a later rebuild just gives them other channels.
        if (!f) f = StripFormCalls().CreateOverviewStrip(this, DoubleSize);
        if (!f) continue;
        StripFormCalls().SetOverviewStripChannel(f, channel);
        f->SetBounds(static_cast<int32_t>(j) * f->Width() + 1, BankBevel->Top() + 1, f->Width(), f->Height());
        f->Show();
    }
}

// Treats the parent as a table of cells, marks the taken ones and stores the first free cell in
// the bank record. Moving the window is left to SetBank.
void TOverviewBankForm::SetBankPosition() {
    tChannelBankRec* own = UsedBank(BankIndex);
    if (!own) return;
    SetParentRect();
    const TRect parent = ParentRect;
    const int32_t h = std::max(BankFormHeight, 1);
    const int32_t columns = std::max(parent.Width() / OverviewCellWidth, 0);
    // Rounded up, so a partly visible row counts: a bottom of 1080 with height and h both 250
    // gives 1329 / 250 = 5 rows. The fifth, starting at 1000, is then closed off below.
    const int32_t rows = std::max((parent.Bottom + Height() - 1) / h, 0);
    std::vector<bool> taken(static_cast<size_t>(columns * rows), false);
    // Guards every access to taken, so neighbours beyond the edge, or a table without cells, read
    // as not free.
    auto inside = [&](int32_t c, int32_t r) { return c >= 0 && c < columns && r >= 0 && r < rows; };
    auto mark = [&](int32_t c, int32_t r) {
        if (inside(c, r)) taken[static_cast<size_t>(r * columns + c)] = true;
    };
    auto free = [&](int32_t c, int32_t r) { return inside(c, r) && !taken[static_cast<size_t>(r * columns + c)]; };
    auto cell = [&](int32_t c, int32_t r) {
        return TRect{c * OverviewCellWidth + 1, r * h + 2, c * OverviewCellWidth + OverviewCellWidth + 1, r * h + 2 + h};
    };

    // The last column and row are never used; nor is a cell a floating meter of this screen covers.
    for (int32_t r = 0; r < rows; ++r) mark(columns - 1, r);
    for (int32_t c = 0; c < columns; ++c) mark(c, rows - 1);
    for (const TMeterForm* m : MeterForms()) {
        if (m->Parent() != Parent()) continue;
        const TRect meter{m->Left(), m->Top(), m->Left() + m->Width(), m->Top() + m->Height()};
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                if (Overlaps(meter, cell(c, r))) mark(c, r);
    }
    // The places of the other placed overview forms of this screen.
    const tChannelBanks& banks = *ChannelBanks();
    for (int32_t i = 0; i < banks.Count(); ++i) {
        const tChannelBankRec* b = banks.Bank(i);
        if (i == BankIndex || !b || b->BankLocked == BankFree || b->OverviewVisible == 0 ||
            !SameScreen(b->OverviewVisible, own->OverviewVisible) || b->OverviewY < 0)
            continue;
        // Rounds a dragged form to the nearest column: with parent.Left 0, x 80 gives 166 / 170 =
        // 0 and x 100 gives 186 / 170 = 1.
        const int32_t c = (b->OverviewX - parent.Left + 1 + OverviewCellWidth / 2) / OverviewCellWidth;
        const int32_t r = (b->OverviewY + h / 2) / h;
        const bool large = LargeView(b->OverviewVisible);
        if (inside(c, r)) {
            mark(c, r);
            if (large) {
                mark(c + 1, r);
                mark(c, r + 1);
                mark(c + 1, r + 1);
            }
        }
        // A form reaching the bottom edge may round into the closed last row while it covers the
        // row above. With a bottom of 1080 and height 250, one at y 900 rounds to row 4, so row 3
        // is marked here.
        if (b->OverviewY + Height() >= parent.Bottom) {
            mark(c, rows - 2);
            if (large) mark(c + 1, rows - 2);
        }
    }

    // A large form needs a block of two by two free cells; the search runs along each row from the
    // left.
    const bool large = LargeView(own->OverviewVisible) || DoubleSize;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            if (free(c, r) && (!large || (free(c + 1, r) && free(c, r + 1) && free(c + 1, r + 1)))) {
                own->OverviewX = c * OverviewCellWidth + parent.Left;
                own->OverviewY = r * h;
                return;
            }
    // With no free cell left the form goes to the bottom left corner, even over another one.
    own->OverviewX = parent.Left;
    own->OverviewY = parent.Bottom - Height();
}

void TOverviewBankForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base class handles the slide first, so Left and Top read below are the new ones.
    TTouchForm::TouchForm(State, X, Y);
    if (State != tsSlide) return;
    if (tChannelBankRec* b = UsedBank(BankIndex)) {
        b->OverviewX = Left();
        b->OverviewY = Top();
    }
}

void CloseBankOverviewForm(int32_t BankIndex) {
    if (TOverviewBankForm* f = BankOverviewForm(BankIndex)) f->Close();
}

void ShowBankOverview(int32_t BankIndex) {
    tChannelBankRec* b = UsedBank(BankIndex);
    TOverviewBankForm* f = BankOverviewForm(BankIndex);
    // A free or absent bank counts as view 0, so its form closes, and b is not null past the next
    // test.
    const uint8_t view = b ? b->OverviewVisible : 0;
    if (view == 0) {
        if (f) f->Close();
        return;
    }
    if (view > 4) return;
    const bool large = LargeView(view);
    // DoubleSize is fixed at construction, so a change between normal and large needs a new form.
    if (f && f->DoubleSize != large) {
        f->Close();
        f = nullptr;
    }
    if (f) return;
    TWinControl* parent = ScreenParent(view);
    f = CreateForm<TOverviewBankForm>(parent, large);
    if (parent) f->SetParent(parent);
    FForms[BankIndex] = f;
    // Stored as index plus one, because 0 means no form: bank 0 is written as 1.
    b->BankOverviewForm = static_cast<uint32_t>(BankIndex) + 1;
    f->SetBank(BankIndex);
}

} // namespace zx
