/*
 * Runs a channel's output panel with buss keys added: type keys choose a kind and width of buss,
 * and the buss keys beside them switch the channel's sends to the busses of that page. BussType
 * and BussMode hold the chosen page; a change to them needs SetBussTypeButtons for the type keys
 * and AssignBussButtons to bind the buss keys afresh. SetChannel runs the whole refresh in order:
 * page, base panel, images, buss keys, then mix-minus keys. Hidden tally controls carry message
 * headers, and their value changes refresh the key colours, the mix-minus list and the
 * external-control keys. The group-to-group form is a separate window that this panel opens,
 * places beside itself and closes, tracked through an alive token.
 */
#include "channel_forms/forms/ChannelFeeds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "channel_forms/forms/ExternalControlCalls.h"
#include "channel_forms/forms/GroupToGroupCalls.h"
#include "channel_forms/forms/OutputFrame.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "modules/ModuleMachinery.h"
#include "platform/UnitState.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t FdPanelWidth = 333;
constexpr int32_t FdColumnLeft = 168, FdTypeWidth = 60, FdBussLeft = 234, FdBussWidth = 74, FdKeyHeight = 21;
constexpr int32_t FdFirstRowTop = 54, FdScrollerLeft = 312, FdScrollerWidth = 14;
constexpr int32_t FdImageTop = 150;
constexpr int32_t FdDesignedRows = 3;
constexpr int32_t FdScreenWidth = 1536;
// Group send: "group" per buss (band = buss number), "groups" the text of the routes.
constexpr uint8_t FdParGroup = 9, FdParGroups = 10;
constexpr uint8_t FdParName = 255, FdParMixMinusBuss = 63, FdParExternalType = 9;
// Type keys of matrices (channel type 16) stand as kind 7.
constexpr uint8_t FdMatrixKind = 7;
constexpr TColor FdRoutedColour = 96, FdRoutedActiveColour = 160;
constexpr TColor FdImageColour = 0x494949;
// The outside-control options whose external view follows the external-control key.
constexpr uint16_t FdExternalViewBits = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);
// The option that opens the strip's external panel when the view ends.
constexpr uint16_t FdExternalFormOnViewEnd = 1u << 1;

// Packs a controller address with the parameter in the low byte, the module above it and the band
// in bits 16 to 23. Band 5, module 2, parameter 9 gives 0x050209. ConnectBussLabel later takes the
// band back out with a shift by 16, so the layout must stay the same in both places.
constexpr uint32_t FdHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{Module} << 8 | Parameter;
}
// Kinds are what the type keys store; every use of a kind as a channel type has to turn 7 back
// into ctMatrixOutputs first, as FindGroup is asked by type.
uint8_t FdKindOf(uint8_t ChannelType) { return ChannelType == ctMatrixOutputs ? FdMatrixKind : ChannelType; }
// The low byte of a channel ID is its number within its type; the type sits in the byte above.
uint8_t FdNumberOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID & 0xFF); }
bool FdInput(uint8_t Type) { return Type >= ctInputs && Type <= 4; }

tPXButton32* FdKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T, W, FdKeyHeight, true);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    b->TouchRect = b->BoundsRect();
    return b;
}

// The bounds are set a second time once AutoSize is off, so that the given height and width hold
// whatever size the control took when it was made. The range starts as one page, 0 to Page - 1,
// and is widened when a longer list is shown.
tVScroller32* FdScroller(TForm* Form, const char* Name, int32_t L, int32_t T, int32_t H, int32_t Page) {
    auto* s = MakeControl<tVScroller32>(Form, Name, "", L, T, FdScrollerWidth, H);
    s->AutoSize = false;
    s->SetBounds(L, T, FdScrollerWidth, H);
    s->SetPageSize(Page);
    s->SetCurveMin(0);
    s->SetCurveMax(static_cast<float>(Page - 1));
    s->TouchRect = s->BoundsRect();
    return s;
}

} // namespace

// The width last chosen by a type key, shared by successive panels: FormCreate starts from it and
// BussTypeButtonChange writes it. The second static registers the reset a single time, on the
// first call, and a unit reset puts the width back to 1 (mono).
uint8_t& TChannelFeedsForm::LastBussMode() {
    static uint8_t mode = 1;
    [[maybe_unused]] static const bool resets = RegisterUnitReset("ChannelFeeds", [] { mode = 1; });
    return mode;
}

TChannelFeedsForm::TChannelFeedsForm(TComponent* AOwner) : TChannelOutputsForm(AOwner) {
    SetName("ChannelFeedsForm");
    SetBounds(Left(), Top(), FdPanelWidth, Height());
    const int32_t rowsBottom = FdFirstRowTop + FdDesignedRows * 24;
    GroupsBevel = MakeControl<tPXBevel32>(this, "GroupsBevel", "", FdColumnLeft - 5, 31, FdPanelWidth - FdColumnLeft, Height() - 36);
    GroupsBevel->SetColor(FdImageColour);
    StereoGroupsLabel = MakeControl<tPXLabel32>(this, "StereoGroupsLabel", "groups", FdColumnLeft, 35, 140, 15);
    StereoGroupsLabel->SetColor(clNone);
    StereoGroupsLabel->SetBorderSize(0);
    StereoGroupsLabel->Font().SetColor(clWhite);
    StereoGroupsLabel->Font().SetSize(8);
    GroupsDivider = MakeControl<tPXBevel32>(this, "GroupsDivider", "", FdBussLeft - 4, FdFirstRowTop, 1, rowsBottom - FdFirstRowTop);
    GroupsDivider->SetColor(clBlack);
    BussTypeButton = FdKey(this, "BussTypeButton", "", FdColumnLeft, FdFirstRowTop, FdTypeWidth);
    BussTypeButton->SetVisible(false);
    BussTypeButton->OnChange = [this](TObject* S) { BussTypeButtonChange(S); };
    BussButton = FdKey(this, "BussButton", "", FdBussLeft, FdFirstRowTop, FdBussWidth);
    BussButton->SetVisible(false);
    BussButton->OnChange = [this](TObject* S) { BussButtonChange(S); };
    BussButton->OnValueChange = [this](TObject* S) { BussButtonValueChange(S); };
    BussButtons[0] = BussButton;
    Scroller = FdScroller(this, "Scroller", FdScrollerLeft, FdFirstRowTop, rowsBottom - FdFirstRowTop - 3, FeedsBussButtons);
    Scroller->SetVisible(false);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };

    // Tallies are hidden 4 by 4 labels that exist for their header and their value-change handler,
    // not for display. One follows the group routes, the other the mix-minus buss; either one
    // changing recolours the type keys and relists the mix-minus groups.
    auto tally = [this](const char* Name, uint32_t Header) {
        auto* l = MakeControl<tPXLabel32>(this, Name, "", 0, 0, 4, 4);
        l->MessageHeader = Header;
        l->SetVisible(false);
        l->OnValueChange = [this](TObject* S) { BussRouteTallyLabelValueChange(S); };
        return l;
    };
    BussRouteTallyLabel = tally("BussRouteTallyLabel", FdHeader(FdParGroups, mtGroupSend));
    MixMinusBussTallyLabel = tally("MixMinusBussTallyLabel", FdHeader(FdParMixMinusBuss, mtOutputRouting));

    MixMinusImage = MakeControl<tPXBevel32>(this, "MixMinusImage", "", FdColumnLeft, FdImageTop, 155, 130);
    MixMinusImage->SetColor(FdImageColour);
    MixMinusLabel = MakeControl<tPXLabel32>(this, "MixMinusLabel", "mix minus", FdColumnLeft + 4, FdImageTop + 3, 120, 15);
    MixMinusLabel->SetColor(clNone);
    MixMinusLabel->SetBorderSize(0);
    MixMinusLabel->Font().SetColor(clWhite);
    MixMinusLabel->Font().SetSize(8);
    for (int32_t k = 0; k < FeedsMixMinusButtons; ++k) {
        tPXButton32* b = FdKey(this, "MixMinusButton" + std::to_string(k + 1), "", FdColumnLeft + 4, FdImageTop + 22 + k * 26,
                               128);
        b->OnChange = [this](TObject* S) { MixMinusButtonChange(S); };
        b->SetVisible(false);
        MixMinusButtons[static_cast<size_t>(k)] = b;
    }
    MixMinusScroller = FdScroller(this, "MixMinusScroller", FdColumnLeft + 137, FdImageTop + 22, 99, FeedsMixMinusButtons);
    MixMinusScroller->OnChange = [this](TObject* S) { MixMinusScrollerChange(S); };

    MixMatrixImage = MakeControl<tPXBevel32>(this, "MixMatrixImage", "", FdColumnLeft, FdImageTop, 155, 40);
    MixMatrixImage->SetColor(FdImageColour);
    GroupToGroupMixButton = FdKey(this, "GroupToGroupMixButton", "up/down mix", FdColumnLeft + 4, FdImageTop + 9, 146);
    GroupToGroupMixButton->OnChange = [this](TObject* S) { GroupToGroupMixButtonChange(S); };
    MixMatrixImage->SetVisible(false);
    GroupToGroupMixButton->SetVisible(false);

    ExternalControlTallyButton = MakeControl<tPXButton32>(this, "ExternalControlTallyButton", "", 0, 0, 4, 4);
    ExternalControlTallyButton->MessageHeader = FdHeader(FdParExternalType, mtExternal);
    ExternalControlTallyButton->SetVisible(false);
    ExternalControlTallyButton->OnValueChange = [this](TObject*) { RefreshExternalControlButtons(); };

    // The frame's keys get this class's handlers in place of the plain ones. The wrappers for
    // selection and routing call the base handlers themselves, so the base behaviour is kept and
    // the images, mix-minus keys and group-to-group form are brought into line around it.
    TOutputFrame& f = *OutputFrame;
    for (tPXButton32* b : {f.SelectDirectButton, f.SelectInsertAButton, f.SelectInsertBButton})
        b->OnChange = [this](TObject* S) { FeedsOutputFrameSelectButtonChange(S); };
    for (tPXButton32* b : {f.SendRoutingButton, f.ReturnRoutingButton})
        b->OnChange = [this](TObject* S) { FeedsRoutingButtonChange(S); };
    f.ExternalControlButton->SetLatching(true);
    f.ExternalViewButton->SetLatching(true);
    f.ExternalControlButton->OnChange = [this](TObject* S) { OutputFrameExternalControlButtonChange(S); };
    f.ExternalViewButton->OnChange = [this](TObject* S) { OutputFrameExternalViewButtonChange(S); };
}

TChannelFeedsForm::~TChannelFeedsForm() = default;

// ButtonGap and OrigHeight have to be known before CreateBussButtons runs, since it places keys
// and grows the panel with them. Both are taken again after the base FormCreate, so that keys
// created later are spaced by the positions the frame has by then.
void TChannelFeedsForm::FormCreate(TObject* Sender) {
    BussMode = LastBussMode();
    OrigHeight = Height();
    TOutputFrame& f = *OutputFrame;
    ButtonGap = f.SRCButton->Top() - f.PadButton->Top();
    if (BussType == 0) CreateBussButtons(ctGroupOutputs);
    TChannelOutputsForm::FormCreate(Sender);
    GroupsBevel->SetColor(ScaleColour(GroupsBevel->Color(), 0.73f));
    MixMinusImage->SetColor(ScaleColour(MixMinusImage->Color(), 0.73f));
    MixMatrixImage->SetColor(MixMinusImage->Color());
    ButtonGap = f.SRCButton->Top() - f.PadButton->Top();
    // The designed height as the panel was drawn at 108 pixels per inch.
    OrigHeight = (OrigHeight * 108 + 95) / 96;
}

// Each key leaves its send controller and its buss's name controller before the base class closes
// the panel, so that no tally list goes on pointing at a key of a closed panel. The group-to-group
// form is closed with it.
void TChannelFeedsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    for (tPXButton32* b : BussButtons)
        if (b) {
            DisconnectControl(*b);
            ConnectBussLabel(*b, false);
        }
    for (tPXButton32* b : MixMinusButtons) ConnectBussLabel(*b, false);
    CloseGroupToGroupForm();
    TChannelOutputsForm::FormClose(Sender, Action);
}

// ---- The buss keys ----

tPXButton32* TChannelFeedsForm::GetBussTypeButton(uint8_t Kind, uint8_t Width) const {
    const auto hit = BussTypeButtons.find({Kind, Width});
    return hit == BussTypeButtons.end() ? nullptr : hit->second;
}

// Adds type keys for the widths found among the busses of one channel type, then makes sure there
// are enough buss rows and panel height. It can be called again for another type: existing type
// keys, buss keys and height are kept and only what is lacking is added. The first call also
// decides BussType while that is still 0.
void TChannelFeedsForm::CreateBussButtons(uint8_t BussChannelType) {
    if (BussType == 0) BussType = BussChannelType;
    const uint8_t kind = FdKindOf(BussChannelType);
    tConsole* console = Console();
    const tGroup* group = console ? console->FindGroup(BussChannelType) : nullptr;
    std::array<int32_t, 9> perWidth{};
    for (int32_t i = 0; group && i < group->Count(); ++i) {
        const tChannel* c = group->Items(i);
        const uint8_t width = c ? c->DataRec.StereoMode : 0;
        if (width < 1 || width > 8) continue;
        // The first channel of a width creates the key; later ones are just counted, and perWidth
        // goes on to decide the number of rows. A key left from an earlier call is not made twice.
        if (perWidth[width]++ != 0 || GetBussTypeButton(kind, width)) continue;
        // The key built in the constructor serves as the first type key as long as no map entry
        // uses it; further keys copy its place, width and handler.
        const bool designedFree = std::none_of(BussTypeButtons.begin(), BussTypeButtons.end(),
                                               [this](const auto& e) { return e.second == BussTypeButton; });
        tPXButton32* b = BussTypeButton;
        // The offset leaves a blank row between kinds. With one group key in place, n is 2 and the
        // next group key lands 2 - 1 = 1 gap down, directly below. With two group keys, n is 3 and
        // the first aux key lands 3 gaps down, leaving row 2 empty.
        const int32_t e = kind == ctGroupOutputs ? -1 : kind == FdMatrixKind ? 1 : 0;
        const int32_t n = BussTypeButtonCount() + 1;
        if (!designedFree) {
            b = FdKey(this, "BussTypeButton" + std::to_string(kind) + "_" + std::to_string(width), "",
                      BussTypeButton->Left(), BussTypeButton->Top() + (n + e) * ButtonGap, BussTypeButton->Width());
            b->OnChange = BussTypeButton->OnChange;
        }
        b->SetVisible(true);
        // Kind and width travel in the help context, e.g. kind 7 and width 2 as 7 * 256 + 2 =
        // 1794, and BussTypeButtonChange splits them again. A help context of 0 therefore marks a
        // type key that has not been given a page.
        b->HelpContext = kind * 256 + width;
        b->SetCaption(StereoModeName(width));
        BussTypeButtons[{kind, width}] = b;
    }
    // Rows: enough for the type keys and for the busses of any one width, twelve at most.
    int32_t rows = static_cast<int32_t>(std::count_if(BussButtons.begin(), BussButtons.end(), [](auto* b) { return b; }));
    rows = std::max(rows, BussTypeButtonCount() + (kind == ctAuxOutputs ? 1 : 0) + (kind == FdMatrixKind ? 1 : 0));
    // The most numerous width sets the need: 5 mono and 9 stereo busses ask for 9 rows. As rows
    // started from the keys already made, a later call for a smaller group does not lower it.
    // Longer lists are reached through the scroller.
    rows = std::min(std::max(rows, *std::max_element(perWidth.begin(), perWidth.end())), FeedsBussButtons);
    BussButton->SetVisible(true);
    for (int32_t r = 1; r < rows; ++r) {
        tPXButton32*& b = BussButtons[static_cast<size_t>(r)];
        if (b) continue;
        const tPXButton32& above = *BussButtons[static_cast<size_t>(r - 1)];
        b = FdKey(this, "BussButton" + std::to_string(r + 1), "", above.Left(), above.Top() + ButtonGap, above.Width());
        b->OnChange = BussButton->OnChange;
        b->OnValueChange = BussButton->OnValueChange;
    }
    // The remembered width may have no buss on this console. The page then falls back to that of
    // the designed type key, so that the panel doesn't open on a page without a key.
    if (!GetBussTypeButton(FdKindOf(BussType), BussMode) && BussTypeButton->HelpContext != 0) {
        BussType = static_cast<uint8_t>(BussTypeButton->HelpContext >> 8);
        if (BussType == FdMatrixKind) BussType = ctMatrixOutputs;
        BussMode = static_cast<uint8_t>(BussTypeButton->HelpContext & 0xFF);
    }
    if (tPXButton32* current = GetBussTypeButton(FdKindOf(BussType), BussMode)) current->SetValue(1);
    if (rows > FdDesignedRows) {
        // Growth is measured against the designed height, so repeated calls don't add up. With a
        // gap of 24, 8 rows and a designed height of 300, the first call grows by 5 * 24 = 120; a
        // second call with 8 rows gets 120 + 300 - 420 = 0 and changes nothing.
        const int32_t grow = (rows - FdDesignedRows) * ButtonGap + OrigHeight - Height();
        if (grow > 0) {
            SetHeight(Height() + grow);
            // Moving the top up by the same amount keeps the bottom edge where it was on screens
            // above 0.
            if (nWS > 0) SetTop(Top() - grow);
            for (TControl* c : {static_cast<TControl*>(GroupsBevel), static_cast<TControl*>(GroupsDivider),
                                static_cast<TControl*>(Scroller)})
                c->SetHeight(c->Height() + grow);
            // Touch rectangles are copies of the bounds and don't follow a move or resize, so they
            // are set again for each touchable control changed here and below.
            Scroller->TouchRect = Scroller->BoundsRect();
            // The images stay below the rows.
            for (TControl* c : {static_cast<TControl*>(MixMinusImage), static_cast<TControl*>(MixMinusLabel),
                                static_cast<TControl*>(MixMinusScroller), static_cast<TControl*>(MixMatrixImage),
                                static_cast<TControl*>(GroupToGroupMixButton)})
                c->SetTop(c->Top() + grow);
            for (tPXButton32* b : MixMinusButtons) b->SetTop(b->Top() + grow);
            for (tIndicator32* c : {static_cast<tIndicator32*>(MixMinusScroller), static_cast<tIndicator32*>(GroupToGroupMixButton)})
                c->TouchRect = c->BoundsRect();
            for (tPXButton32* b : MixMinusButtons) b->TouchRect = b->BoundsRect();
        }
    }
}

// The busses of the current page in group order. The scroller's value is an index into this list,
// not a buss number.
std::vector<tChannel*> TChannelFeedsForm::ListedBusses() const {
    std::vector<tChannel*> v;
    tConsole* console = Console();
    const tGroup* group = console ? console->FindGroup(BussType) : nullptr;
    for (int32_t i = 0; group && i < group->Count(); ++i)
        if (tChannel* c = group->Items(i); c && c->DataRec.StereoMode == BussMode) v.push_back(c);
    return v;
}

// The buss number goes in the band, so the keys differ in band alone and each one addresses the
// channel's send to its own buss.
uint32_t TChannelFeedsForm::GetButtonMessage(const tChannel& Buss) const {
    return FdHeader(FdParGroup, mtGroupSend, FdNumberOf(Buss));
}

// Ties a key's caption to its buss's name. The old name controller is always left first, so the
// call is safe to repeat and FBussNames holds at most one controller per key. To connect, the
// key's MessageHeader and HelpContext must already be set, because the buss is found from them.
void TChannelFeedsForm::ConnectBussLabel(tPXButton32& Button, bool Connect) {
    const auto held = FBussNames.find(&Button);
    if (held != FBussNames.end()) {
        LeaveTallies(Button, *held->second);
        FBussNames.erase(held);
    }
    if (!Connect) return;
    tConsole* console = Console();
    const auto band = static_cast<uint8_t>(Button.MessageHeader >> 16);
    // Rebuilds the channel ID from type and number: help context 16 with band 3 gives 0x1003. The
    // mix-minus keys keep a whole ID above bit 16 of their header; the cast of band to a byte
    // leaves just the number, so both sorts of key work here.
    const auto id = static_cast<uint16_t>(static_cast<uint8_t>(Button.HelpContext) << 8 | band);
    tChannel* buss = console ? console->FindChannelID(id) : nullptr;
    tController* name = buss ? buss->FindController(mtBussTrim, 0, FdParName) : nullptr;
    if (!name) return;
    JoinTallies(Button, *name);
    FBussNames[&Button] = name;
    Button.SetCaption(GetStringValue(*name, false, name->OutputValue).str());
}

// Binds the buss keys to the current page, starting at the scroller's value. All keys are released
// before any is bound, because a key may stand for a different buss afterwards. Without a channel
// the list is empty, so the keys end up released and hidden.
void TChannelFeedsForm::AssignBussButtons() {
    for (tPXButton32* b : BussButtons)
        if (b) {
            DisconnectControl(*b);
            ConnectBussLabel(*b, false);
        }
    const std::vector<tChannel*> busses = Channel ? ListedBusses() : std::vector<tChannel*>{};
    const int32_t first = Scroller->Visible() || busses.size() >= FeedsBussButtons ? std::max(Scroller->Value(), 0) : 0;
    size_t used = 0;
    for (size_t k = static_cast<size_t>(first); k < busses.size() && used < BussButtons.size(); ++k) {
        tPXButton32* b = BussButtons[used];
        if (!b) break;
        ++used;
        tChannel& buss = *busses[k];
        b->SetVisible(true);
        // A group shown on this panel can appear in its own list; its key stays visible but
        // disabled, so that it can't be sent to itself.
        b->SetEnabled(&buss != Channel);
        // Header and help context come before the two connect calls, which read them to find the
        // send and the name.
        b->MessageHeader = GetButtonMessage(buss);
        b->HelpContext = BussType;
        ConnectControl(*b);
        ConnectBussLabel(*b, true);
    }
    if (busses.size() >= FeedsBussButtons) {
        Scroller->SetCurveMax(static_cast<float>(busses.size() - 1));
        Scroller->SetVisible(true);
    } else {
        Scroller->SetVisible(false);
    }
    // Keys past the end of the list were released above and are hidden here, so a short page
    // doesn't show captions of the page before.
    for (size_t k = used; k < BussButtons.size(); ++k)
        if (BussButtons[k]) BussButtons[k]->SetVisible(false);
}

// Colours a type key as routed when the channel has a nonzero send to at least one buss of that
// kind and width, so routes on pages not shown can still be seen. It also sets the key values, so
// that exactly the key of the current page is down, even after a press on a key that was already
// down.
void TChannelFeedsForm::SetBussTypeButtons() {
    if (!Channel) return;
    tConsole* console = Console();
    const tPXButton32& direct = *OutputFrame->SelectDirectButton;
    for (const auto& [key, b] : BussTypeButtons) {
        const auto [kind, width] = key;
        const uint8_t type = kind == FdMatrixKind ? ctMatrixOutputs : kind;
        const tGroup* group = console ? console->FindGroup(type) : nullptr;
        bool routed = false;
        for (int32_t i = 0; group && i < group->Count() && !routed; ++i)
            if (const tChannel* c = group->Items(i); c && c->DataRec.StereoMode == width) {
                const tController* send = Channel->FindController(mtGroupSend, FdNumberOf(*c), FdParGroup);
                routed = send && send->OutputValue != 0;
            }
        // Unrouted keys borrow the colours of the direct key instead of fixed ones, so they match
        // the frame as it is currently coloured.
        b->SetColor(routed ? FdRoutedColour : direct.Color());
        b->SetActiveColour(routed ? FdRoutedActiveColour : direct.ActiveColour());
        b->SetValue(FdKindOf(BussType) == kind && BussMode == width ? 1 : 0);
    }
}

// ---- Mix minus ----

std::vector<tChannel*> TChannelFeedsForm::RoutedMonoGroups() const {
    std::vector<tChannel*> v;
    tConsole* console = Console();
    const tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    for (int32_t i = 0; Channel && groups && i < groups->Count(); ++i)
        if (tChannel* g = groups->Items(i); g && g->DataRec.StereoMode == 1 && Channel->DataRec.BussRoutes.test(FdNumberOf(*g)))
            v.push_back(g);
    return v;
}

// Lists the mono groups the channel is routed to as mix-minus choices. This applies to mono
// inputs; for other channels the list is empty and the keys are hidden. It has to run again
// whenever routes, scroll position or channel change, since the list depends on all three.
void TChannelFeedsForm::AssignMixMinusButtons() {
    for (tPXButton32* b : MixMinusButtons) ConnectBussLabel(*b, false);
    const bool mono = Channel && FdInput(Channel->ChannelGroup()) && Channel->DataRec.StereoMode == 1;
    const std::vector<tChannel*> groups = mono ? RoutedMonoGroups() : std::vector<tChannel*>{};
    const auto count = static_cast<int32_t>(groups.size());
    MixMinusScroller->SetCurveMax(static_cast<float>(count >= FeedsMixMinusButtons ? count - 1 : FeedsMixMinusButtons - 1));
    // The last useful scroll position fills the page. With a page of 4 and 6 groups the maximum is
    // 5 and last is 5 - 4 + 1 = 2, so a value of 4 left from a longer list is pulled back to 2.
    // With fewer groups than keys, last is 0.
    const int32_t last = static_cast<int32_t>(std::lround(MixMinusScroller->CurveMax())) - MixMinusScroller->PageSize() + 1;
    if (MixMinusScroller->Value() > last) MixMinusScroller->SetValue(std::max(last, 0));
    const tController* buss = Channel ? Channel->FindController(mtOutputRouting, 0, FdParMixMinusBuss) : nullptr;
    // The controller's value is not a quantity: the bits of the float hold the chosen group's ID
    // shifted up by 16, e.g. 0x00030000 for ID 3, with 0 for none. It must be compared as bits, in
    // the same form as the key's MessageHeader.
    const auto chosen = buss ? static_cast<uint32_t>(SingleBits(buss->OutputValue)) : 0u;
    const int32_t first = std::max(MixMinusScroller->Value(), 0);
    size_t used = 0;
    for (int32_t k = first; k < count && used < MixMinusButtons.size(); ++k, ++used) {
        tPXButton32* b = MixMinusButtons[used];
        b->SetVisible(MixMinusImage->Visible());
        b->SetEnabled(true);
        b->MessageHeader = uint32_t{groups[static_cast<size_t>(k)]->DataRec.ID} << 16;
        b->SetValue(chosen != 0 && chosen == b->MessageHeader ? 1 : 0);
        b->HelpContext = ctGroupOutputs;
        ConnectBussLabel(*b, true);
    }
    for (size_t k = used; k < MixMinusButtons.size(); ++k) MixMinusButtons[k]->SetVisible(false);
}

// Scrolls so that the chosen group is on the page, and leaves the scroller alone if it already is.
// With a page of 4 at value 0, a choice at position 5 moves the value to 5 + 1 - 4 = 2 and shows
// it on the last key. A choice that is no longer a routed mono group changes nothing.
void TChannelFeedsForm::ScrollMixMinusIntoView() {
    const tController* buss = Channel ? Channel->FindController(mtOutputRouting, 0, FdParMixMinusBuss) : nullptr;
    const auto chosen = buss ? static_cast<uint32_t>(SingleBits(buss->OutputValue)) : 0u;
    if (chosen == 0) return;
    const std::vector<tChannel*> groups = RoutedMonoGroups();
    for (size_t k = 0; k < groups.size(); ++k) {
        if (uint32_t{groups[k]->DataRec.ID} << 16 != chosen) continue;
        const auto position = static_cast<int32_t>(k);
        if (position >= MixMinusScroller->Value() + MixMinusScroller->PageSize() || position < MixMinusScroller->Value())
            MixMinusScroller->SetValue(std::max(position + 1 - MixMinusScroller->PageSize(), 0));
        return;
    }
}

// Releasing the key writes 0, which means no mix minus. Pressing it needs a free run of outputs as
// wide as the channel; without one the key goes up again, the controller is set to 0 and a warning
// is shown.
void TChannelFeedsForm::MixMinusButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    tController* buss = Channel ? Channel->FindController(mtOutputRouting, 0, FdParMixMinusBuss) : nullptr;
    if (!b || !buss) return;
    if (b->Value() == 0) {
        UpdateController(*buss, 0);
        return;
    }
    const int32_t width = std::max<int32_t>(Channel->DataRec.StereoMode, 1);
    if (FindFreeAllocationRun(width) < 0) {
        const tModuleMachinery& m = ModuleMachinery();
        // The token expires with the warning window, so repeated presses don't stack warnings
        // while one is still open.
        if (FWarning.expired()) {
            std::string message = "Mix-Minus not available\r\nThe maximum of " + std::to_string(m.MixMinusCapacity) +
                                   " mix-minus outputs are already in use";
            // A count below capacity means outputs are free but none lie side by side in a wide
            // enough run, so the message names that cause as well.
            if (static_cast<uint32_t>(m.MixMinusCount) < m.MixMinusCapacity) message += "\r\nor there is no adjacent stereo pair";
            if (TWarningForm* w = ShowWarning(message, nWS)) FWarning = w->AliveToken();
        }
        b->SetValue(0);
        UpdateController(*buss, 0);
        return;
    }
    // The keys act as one choice: the others go up before the new group is written.
    for (tPXButton32* other : MixMinusButtons)
        if (other != b) other->SetValue(0);
    UpdateController(*buss, BitsSingle(static_cast<int32_t>(b->MessageHeader)));
}

// ---- Showing a channel ----

void TChannelFeedsForm::SwitchSendGain(bool RouteViewShown) {
    TOutputFrame& f = *OutputFrame;
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag && !RouteViewShown;
    tRotary32* shown = broadcast ? f.SendGainBroadcast : f.SendGainTrim;
    tRotary32* hidden = broadcast ? f.SendGainTrim : f.SendGainBroadcast;
    // The knob taking over copies the visibility of the one it replaces, so this must happen
    // before SendGain is pointed at it. A hidden gain thus stays hidden after the swap.
    if (f.SendGain != shown) {
        shown->SetVisible(f.SendGain->Visible());
        f.SendGain = shown;
    }
    hidden->SetVisible(false);
}

// The mix-minus and up/down mix images share the same place on the panel; the channel type decides
// between them, inputs for the first and groups on a broadcast console for the second. Both
// disappear while a route view is shown. Once the up/down mix key is hidden its form is closed
// too, as nothing would be left to close it with.
void TChannelFeedsForm::ShowImages() {
    const uint8_t type = Channel ? Channel->ChannelGroup() : 0;
    const bool inRoute = RouteView != 0;
    MixMinusImage->SetVisible(FdInput(type) && !inRoute);
    MixMatrixImage->SetVisible(type == ctGroupOutputs && ConsoleMapGlobals().BroadcastFlag && !inRoute);
    GroupToGroupMixButton->SetVisible(MixMatrixImage->Visible());
    MixMinusLabel->SetVisible(MixMinusImage->Visible());
    MixMinusScroller->SetVisible(MixMinusImage->Visible());
    if (!MixMatrixImage->Visible()) CloseGroupToGroupForm();
}

void TChannelFeedsForm::SetChannel(tChannel* aChannel) {
    const uint8_t type = aChannel ? aChannel->ChannelGroup() : 0;
    TOutputFrame& f = *OutputFrame;
    if (aChannel) {
        f.SelectDirectButton->SetCaption(type == ctGroupOutputs ? "output" : "direct");
        if (FdInput(type)) SwitchSendGain(RouteView != 0);
        f.PostFadeInsertButton->SetVisible(type != ctGroupOutputs);
    }
    // The solo channel's no-solo source: its buss's kind and width are the page shown.
    if (aChannel && type == ctSolo && aChannel->DataRec.InputRoute != 0) {
        // The route holds the buss type in the top byte and the full ID in the top 16 bits:
        // 0x10020000 is type 16 and ID 0x1002. The page is set before the keys are assigned below,
        // and LastBussMode is left alone, so showing a solo channel doesn't change the remembered
        // width.
        const auto route = static_cast<uint32_t>(aChannel->DataRec.InputRoute);
        const auto kind = static_cast<uint8_t>(route >> 24);
        tConsole* console = Console();
        const tChannel* buss = console ? console->FindChannelID(static_cast<uint16_t>(route >> 16)) : nullptr;
        if (buss && (kind == ctAuxOutputs || kind == ctGroupOutputs || kind == ctMatrixOutputs)) {
            BussType = kind;
            BussMode = buss->DataRec.StereoMode;
        }
        f.PostFadeInsertButton->SetVisible(false);
    }
    TChannelOutputsForm::SetChannel(aChannel);
    if (aChannel && FdInput(type)) ReconnectControl(*FeedsChannelLabel, FdHeader(FdParName, mtInput));
    // Set again after the base SetChannel, so that the insert key stays hidden for groups whatever
    // that call did with it.
    if (aChannel && type == ctGroupOutputs) f.PostFadeInsertButton->SetVisible(false);
    ShowImages();
    // An open group-to-group form moves on to the new channel instead of staying with the one
    // before.
    if (OpenGroupToGroupForm() && aChannel) PlaceGroupToGroupForm();
    SetBussTypeButtons();
    AssignBussButtons();
    // Scrolling comes before the assignment, which reads the scroller to choose the groups for its
    // keys.
    if (Channel) ScrollMixMinusIntoView();
    AssignMixMinusButtons();
    if (f.ExternalControlButton->Visible()) RefreshExternalControlButtons();
}

void TChannelFeedsForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    TChannelOutputsForm::AssignRowControllers(Surface, Row);
    if (Row == 1 && OpenGroupToGroupForm()) GroupToGroupCalls().AssignGroupToGroupAdjustGain(*GroupToGroupForm, Surface);
}

// ExternalControllers is zero when external control is off; bit 0 is the external view. On screen
// 0 the view key also needs one of bits 2, 4, 5 or 6: a value of 5 enables it and shows it down,
// whereas 3 shows it down but disabled. Channels other than inputs have no view key.
void TChannelFeedsForm::RefreshExternalControlButtons() {
    TOutputFrame& f = *OutputFrame;
    if (!Channel) return;
    const uint8_t external = Channel->DataRec.ExternalControllers;
    f.ExternalControlButton->SetValue(external != 0 ? 1 : 0);
    if (FdInput(Channel->ChannelGroup())) {
        f.ExternalViewButton->SetEnabled(external != 0 && (nWS > 0 || (external & FdExternalViewBits) != 0));
        f.ExternalViewButton->SetValue(external & 1);
    } else {
        f.ExternalViewButton->SetVisible(false);
    }
}

// ---- Handlers ----

void TChannelFeedsForm::BussTypeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->HelpContext == 0) return;
    const auto kind = static_cast<uint8_t>(b->HelpContext >> 8);
    BussType = kind == FdMatrixKind ? ctMatrixOutputs : kind;
    BussMode = static_cast<uint8_t>(b->HelpContext & 0xFF);
    LastBussMode() = BussMode;
    // Back to the top of the list, since a position from a long page could lie past the end of a
    // shorter one and leave no keys to show.
    Scroller->SetValue(0);
    SetBussTypeButtons();
    AssignBussButtons();
}

void TChannelFeedsForm::ScrollerChange(TObject*) { AssignBussButtons(); }

// Command 8 switches the channel's external control and command 9 its view. When one of the follow
// options is set, switching control on also switches the view on.
void TChannelFeedsForm::OutputFrameExternalControlButtonChange(TObject*) {
    TOutputFrame& f = *OutputFrame;
    if (!Channel) return;
    ExternalControlCalls().ExternalControlModuleCommand(8, Channel->DataRec.ID, f.ExternalControlButton->Value());
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const bool follows = (options & FdExternalViewBits) != 0;
    if (f.ExternalControlButton->Value() != 0 && (nWS > 0 || follows)) {
        f.ExternalViewButton->SetEnabled(true);
        if (follows) ExternalControlCalls().ExternalControlModuleCommand(9, Channel->DataRec.ID, 1);
        // The view key is read back from the channel after the command instead of assumed, so it
        // shows the state the channel really holds.
        f.ExternalViewButton->SetValue(Channel->DataRec.ExternalControllers & 1);
    } else {
        f.ExternalViewButton->SetValue(0);
        f.ExternalViewButton->SetEnabled(false);
    }
}

void TChannelFeedsForm::OutputFrameExternalViewButtonChange(TObject*) {
    TOutputFrame& f = *OutputFrame;
    if (!Channel) return;
    const int32_t view = f.ExternalViewButton->Value();
    ExternalControlCalls().ExternalControlModuleCommand(9, Channel->DataRec.ID, view);
    f.ExternalViewButton->SetValue(Channel->DataRec.ExternalControllers & 1);
    if (view == 0 && (ConsoleMapGlobals().ConsoleRec.ExternalOptions & FdExternalFormOnViewEnd) && OwnerChannelForm)
        OwnerChannelForm->DisplayExternalForm();
}

void TChannelFeedsForm::BussButtonChange(TObject* Sender) {
    // A third step of the key counts as off: 2 is turned into 0 before ControllerChange passes the
    // value on, so the send gets 0 or 1 from here.
    if (auto* b = dynamic_cast<tPXButton32*>(Sender); b && b->Value() == 2) b->SetValue(0);
    ControllerChange(Sender);
}

// The key is joined to the buss's name as well as to its send, so a change may be a rename; the
// caption is rebuilt from the name either way.
void TChannelFeedsForm::BussButtonValueChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    const auto held = FBussNames.find(b);
    if (held != FBussNames.end()) b->SetCaption(GetStringValue(*held->second, false, held->second->OutputValue).str());
}

void TChannelFeedsForm::MixMinusScrollerChange(TObject*) { AssignMixMinusButtons(); }

void TChannelFeedsForm::BussRouteTallyLabelValueChange(TObject*) {
    SetBussTypeButtons();
    AssignMixMinusButtons();
}

// The form can be closed from elsewhere, which leaves the raw pointer stale. This check clears it
// and lifts the key once the token has expired, so other methods should ask here before they use
// GroupToGroupForm.
TTouchForm* TChannelFeedsForm::OpenGroupToGroupForm() {
    if (GroupToGroupForm && FGroupToGroupAlive.expired()) {
        GroupToGroupForm = nullptr;
        GroupToGroupMixButton->SetValue(0);
    }
    return GroupToGroupForm;
}

void TChannelFeedsForm::CloseGroupToGroupForm() {
    if (!OpenGroupToGroupForm()) return;
    TTouchForm* f = GroupToGroupForm;
    // The pointer is cleared before Close, so a call that comes back here during closing finds no
    // form and doesn't close it twice.
    GroupToGroupForm = nullptr;
    f->Close();
    GroupToGroupMixButton->SetValue(0);
}

void TChannelFeedsForm::PlaceGroupToGroupForm() {
    if (!OpenGroupToGroupForm() || !Channel) return;
    TTouchForm& g = *GroupToGroupForm;
    const int32_t right = Left() + Width();
    // The form goes to the right of the panel if it fits on the screen, otherwise to the left. For
    // a panel from 1000 to 1333, a form 200 wide ends at 1533 and stays right; one 300 wide would
    // end at 1633 and goes to 1000 - 300 = 700.
    const int32_t left = right + g.Width() > FdScreenWidth - 1 ? Left() - g.Width() : right;
    g.SetBounds(left, Top(), g.Width(), g.Height());
    GroupToGroupCalls().SetGroupToGroupChannel(g, nWS, nStrip, *Channel, GroupToGroupMixButton);
}

void TChannelFeedsForm::GroupToGroupMixButtonChange(TObject*) {
    if (OpenGroupToGroupForm()) {
        CloseGroupToGroupForm();
        return;
    }
    // The routing form and this one don't stay open together: opening this closes the routing
    // form, and FeedsRoutingButtonChange does the reverse.
    if (RoutingForm) RoutingForm->Close();
    if (Channel) GroupToGroupForm = GroupToGroupCalls().CreateGroupToGroupForm(Owner());
    if (GroupToGroupForm) {
        FGroupToGroupAlive = GroupToGroupForm->AliveToken();
        if (auto* host = dynamic_cast<TWinControl*>(Parent())) GroupToGroupForm->SetParent(host);
        PlaceGroupToGroupForm();
        GroupToGroupForm->Show();
    }
    // The key follows the result, not the press: it goes up again if there was no channel or no
    // form was created.
    GroupToGroupMixButton->SetValue(GroupToGroupForm ? 1 : 0);
}

void TChannelFeedsForm::FeedsRoutingButtonChange(TObject* Sender) {
    RoutingButtonChange(Sender);
    CloseGroupToGroupForm();
}

void TChannelFeedsForm::FeedsOutputFrameSelectButtonChange(TObject* Sender) {
    TOutputFrame& f = *OutputFrame;
    const uint8_t type = Channel ? Channel->ChannelGroup() : 0;
    // The gain knob is chosen from the key pressed, ahead of the base handler. ShowImages comes
    // after that handler because it reads RouteView, and the mix-minus keys come last because
    // their visibility is copied from the image.
    if (FdInput(type)) SwitchSendGain(Sender != f.SelectDirectButton);
    OutputFrameSelectButtonChange(Sender);
    ShowImages();
    if (MixMinusImage->Visible()) AssignMixMinusButtons();
    else
        for (tPXButton32* b : MixMinusButtons) b->SetVisible(false);
}

} // namespace zx
