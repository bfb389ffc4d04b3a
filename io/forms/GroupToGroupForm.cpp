// The group-to-group up-mix/down-mix form.
#include "io/forms/GroupToGroupForm.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "io/FeedNodeCommands.h"
#include "io/UpMixPresets.h"
#include "io/forms/UpMixPresetsForm.h"
#include "platform/Timers.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Shows how one leg of a group feeds the legs of mono to 5.1 destinations and turns touches into
// node commands. SetChannel picks the group, SetGroupSource captions its signals, ChangeSignal
// picks CurrentMatrix, and ChangeMatrix redraws the feed buttons from it. Edits go the other way:
// a handler packs channel, leg and button tag into integers, hands them to FeedCommand, then
// redraws from the matrix instead of trusting the touched control. SettingValues is raised around
// many of the form's own writes to controls, so that their handlers do not take them for touches.
// CurrentMatrix and GroupSource are borrowed, so they must be dropped before the group goes.
struct tGainLabel {
    // Compared with == in FeedGainCaption, so a gain that differs in its last bit misses the step
    // and is captioned in decibels.
    float Gain;
    const char* Caption;
};
constexpr tGainLabel kGainLabels[] = {
    {0.0f, "OFF"},     {1.0f, "0dB"},     {0.8913f, "-1"},  {0.8414f, "-1.5"}, {0.7943f, "-2"},
    {0.7079f, "-3"},   {0.5957f, "-4.5"}, {0.5012f, "-6"},  {0.4467f, "-7"},   {0.3981f, "-8"},
    {0.3548f, "-9"},   {0.3162f, "-10"},  {0.2511f, "-12"}, {0.2371f, "-12.5"}, {0.2239f, "-13"},
    {0.1778f, "-15"},  {0.1585f, "-16"},  {0.1259f, "-18"},
};

// Destination modes with feed buttons, their column captions and leg captions.
struct tFeedColumn {
    // Serves as leg count, as high part of the button tag and, less 1, as index into the button
    // array. A mode whose leg count differs from its number would not fit this table.
    int32_t Mode;
    const char* Caption;
    // Entries past the mode's leg count stay null; MakeFeedButtons stops at Mode and so does not
    // build a string from them.
    std::array<const char*, 6> Legs;
};
// There is no entry for mode 5, so row 4 of the button array is left untouched and ChangeMatrix
// has to skip null buttons.
constexpr tFeedColumn kColumns[] = {
    {1, "Mono", {"Mono"}},
    {2, "Stereo", {"L_Stereo", "R_Stereo"}},
    {3, "LCR", {"L_LCR", "C_LCR", "R_LCR"}},
    {4, "LCRS", {"L_LCRS", "C_LCRS", "R_LCRS", "S_LCRS"}},
    {6, "5.1", {"L_51", "C_51", "R_51", "SL_51", "SR_51", "Sub_51"}},
};
constexpr const char* kRowCaptions[] = {"L", "C", "R", "Sl", "Sr", "LFE"};

// Decibels relative to the node's reference gain, not absolute levels: with a reference of -3 dB
// the knob spans -21 to +15 dB.
constexpr float TrimMin = -18.0f, TrimMax = 18.0f;

// One decimal with a minimum width of 2, which the shortest result, such as "0.0", already
// exceeds, so no padding appears. snprintf keeps an extreme value inside the buffer by cutting it.
std::string Format21(float Value) {
    char b[32];
    std::snprintf(b, sizeof b, "%-2.1f", static_cast<double>(Value));
    return b;
}


} // namespace

// Walks the table for an exact match and falls back to a computed level. For example 0.7079f gives
// "-3" with White true, while 0.7080f gives "-3.0" with White false, so the colour tells a usual
// step from a value close to it.
std::string FeedGainCaption(float Gain, bool* White) {
    for (const tGainLabel& l : kGainLabels)
        if (Gain == l.Gain) {
            if (White) *White = true;
            return l.Caption;
        }
    if (White) *White = false;
    return Format21(LinearToDB(Gain));
}

// Buttons receives pointers to controls made on Form. Slots without a button are not written, so
// the array must come in filled with nulls, as the form's member initialiser does.
void MakeFeedButtons(TForm& Form, int32_t X, int32_t Y, tFeedButtons& Buttons, const std::function<void(TObject*)>& OnChange) {
    const auto label = [&Form](const std::string& Name, const std::string& Caption, int32_t LX, int32_t LY, int32_t W) {
        auto* l = Make<tPXLabel32>(&Form);
        l->SetName(Name);
        l->SetParent(&Form);
        l->SetBounds(LX, LY, W, 18);
        l->SetCaption(Caption);
    };
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        const tFeedColumn& col = kColumns[c];
        // Columns are 70 pixels apart and 64 wide, so the fifth, 5.1, starts at X + 280 and ends
        // at X + 344, just left of the row captions at X + 360.
        const int32_t x = X + static_cast<int32_t>(c) * 70;
        label(std::string("FeedColumn") + col.Caption + "Label", col.Caption, x, Y, 64);
        for (int32_t leg = 0; leg < col.Mode; ++leg) {
            auto* b = Make<tPXButton32>(&Form);
            // The leg names carry their column, as in "L_51FeedButton", which keeps the component
            // names distinct between columns.
            b->SetName(std::string(col.Legs[static_cast<size_t>(leg)]) + "FeedButton");
            b->SetParent(&Form);
            b->SetBounds(x, Y + 20 + leg * 40, 64, 30);
            b->SetLatching(true);
            b->SetCaption("OFF");
            b->SetAlignment(taCenter);
            // The sixth leg of 5.1 gets 6 * 256 + 5 = 1541; FeedButtonMode shifts that back to 6
            // and FeedButtonLeg masks it to 5. The handlers send this same tag in their commands.
            b->Tag = col.Mode * 256 + leg;
            b->OnChange = OnChange;
            Buttons[static_cast<size_t>(col.Mode - 1)][static_cast<size_t>(leg)] = b;
        }
    }
    // A caption is 18 high and a button 30, so the offset of 26 is the button's 20 plus 6 to
    // centre the text beside it.
    for (int32_t r = 0; r < 6; ++r)
        label(std::string("FeedRow") + kRowCaptions[r] + "Label", kRowCaptions[r], X + 360, Y + 26 + r * 40, 30);
}

// Writes the button's value, so the caller should hold its guard flag as UpdateFeedButton does;
// otherwise the redraw could be handled as a touch.
void ShowFeedButton(tPXButton32& Button, const tFeedMatrix* Matrix) {
    if (!Matrix) {
        Button.SetValue(0);
        Button.Font().SetColor(FeedLabelWhite);
        Button.SetCaption("OFF");
        return;
    }
    const float g = Matrix->GetNodeGain(static_cast<uint8_t>(FeedButtonMode(Button)), static_cast<uint8_t>(FeedButtonLeg(Button)));
    bool white = false;
    Button.SetCaption(FeedGainCaption(g, &white));
    Button.Font().SetColor(white ? FeedLabelWhite : FeedLabelBlack);
    // Lit follows the gain itself and not the caption, so a very small gain still shows as on.
    Button.SetValue(g != 0.0f ? 1 : 0);
}

// Doubling, rounding and halving gives the half-decibel grid: a distance of -4.37 becomes -8.74,
// then -9, then -4.5. A gain of 0 has no finite level, so SetCurrentFeedButton swaps it for the
// reference first.
float FeedTrimValue(float Gain, float Reference) {
    const float d = LinearToDB(Gain) - LinearToDB(Reference);
    return std::nearbyint(2.0f * d) / 2.0f;
}

// The controls are built first, because SetAdjustLevelsVisible and the two session callbacks at
// the end use them. The form shows no group until SetChannel or SetGroupSource is called.
TGroupToGroupForm::TGroupToGroupForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("GroupToGroupForm");
    SetBounds(Left(), Top(), 560, 400);
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, Y, W, 30);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        return b;
    };
    const auto label = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, Y, W, 18);
        l->SetCaption(Caption);
        return l;
    };
    SignalIndicator = Make<tPXBevel32>(this);
    SignalIndicator->SetName("SignalIndicator");
    SignalIndicator->SetParent(this);
    // Four pixels larger than a signal button on each side: 50 + 8 by 30 + 8. ChangeSignal moves
    // it with the same margin.
    SignalIndicator->SetBounds(6, 36, 58, 38);
    for (int32_t p = 0; p < 6; ++p) {
        auto* b = button("SignalButton" + std::to_string(p + 1), "", 10, 40 + p * 40, 50);
        // HelpContext carries the display position, which SignalButtonChange passes to
        // ChangeSignal. It is not the leg index; LegOrder translates between them.
        b->HelpContext = p;
        b->OnChange = [this](TObject* S) { SignalButtonChange(S); };
        SignalButtons[static_cast<size_t>(p)] = b;
    }
    SignalNameLabel = label("SignalNameLabel", "", 10, 290, 80);
    FeedsLabel = label("FeedsLabel", "group feeds", 100, 20, 120);
    MakeFeedButtons(*this, 100, 40, FeedButtons, [this](TObject* S) { FeedButtonChange(S); });

    AdjustSelectBevel = Make<tPXBevel32>(this);
    AdjustSelectBevel->SetName("AdjustSelectBevel");
    AdjustSelectBevel->SetParent(this);
    // Three pixels larger than a feed button on each side, matching the offset in
    // SetCurrentFeedButton.
    AdjustSelectBevel->SetBounds(0, 0, 70, 36);
    AdjustLevelsButton = button("AdjustLevelsButton", "adjust levels", 100, 310, 100);
    AdjustLevelsButton->OnChange = [this](TObject* S) { AdjustLevelsButtonChange(S); };
    AdjustGain = Make<tRotary32>(this);
    AdjustGain->SetName("AdjustGain");
    AdjustGain->SetParent(this);
    AdjustGain->SetBounds(210, 300, 44, 44);
    AdjustGain->SetCurveType(cv_Lin);
    AdjustGain->SetCurveMin(TrimMin);
    AdjustGain->SetCurveMax(TrimMax);
    // Set before OnChange is attached, so that the starting value cannot reach AdjustGainChange.
    AdjustGain->SetCurveValue(0.0f);
    AdjustGain->OnChange = [this](TObject* S) { AdjustGainChange(S); };
    AdjustGain->OnTouch = [this](TObject* S) { AdjustGainTouch(S); };
    AdjustGainReadout = label("AdjustGainReadout", "0.0", 260, 310, 50);
    AdjustGainLabel = label("AdjustGainLabel", "trim dB", 260, 330, 50);
    FeedDefaultsButton = button("FeedDefaultsButton", "defaults", 320, 310, 70);
    FeedDefaultsButton->SetLatching(false);
    FeedDefaultsButton->OnChange = [this](TObject* S) { FeedDefaultsButtonChange(S); };
    FeedsDefaultAllButton = button("FeedsDefaultAllButton", "default all", 400, 310, 80);
    FeedsDefaultAllButton->OnChange = [this](TObject* S) { FeedsDefaultAllButtonChange(S); };
    CopyFromGroupButton = button("CopyFromGroupButton", "copy from", 100, 355, 90);
    CopyFromGroupButton->OnChange = [this](TObject* S) { CopyFromGroupButtonChange(S); };
    UpMixPresetsButton = button("UpMixPresetsButton", "presets", 200, 355, 90);
    UpMixPresetsButton->OnChange = [this](TObject* S) { UpMixPresetsButtonChange(S); };
    ButtonListFrame = Make<TButtonListFrame>(this);
    ButtonListFrame->SetName("ButtonListFrame");
    ButtonListFrame->SetParent(this);
    ButtonListFrame->SetBounds(300, 60, 150, 240);
    ButtonListFrame->SetVisible(false);

    GainUpdateTimer = Make<TTimer>(this);
    GainUpdateTimer->SetEnabled(false);
    GainUpdateTimer->SetInterval(100);
    GainUpdateTimer->OnTimer = [this](TObject* S) { GainUpdateTimerEvent(S); };
    SetTitle("Group to Group UpMix/DownMix");
    SetAdjustLevelsVisible(false);
    // A recalled preset shows at once.
    FPresetsChanged = SubscribeSession(UpMixPresetsChanged, [this](int32_t) { ChangeMatrix(); });
    // A change from elsewhere (a networked console, a preset recall, a channel copy's undo).
    FMatrixChanged = SubscribeSession(GroupMatricesChanged, [this](uint16_t Channel, const tAudioSource* M) {
        // Both must match: the session reports changes of other channels too, and a channel's
        // change may concern a matrix other than the one on show.
        if (Channel == ChannelID && M == GroupSource) ChangeMatrix();
    });
}

TGroupToGroupForm::~TGroupToGroupForm() = default;

// May be called repeatedly, since FChannel is null after the first call. Closing, destruction and
// a change of group all come through here, so the form does not stay in the list of a group it has
// left.
void TGroupToGroupForm::LeaveChannel() {
    if (FChannel && FChannel->ChannelForms) FChannel->ChannelForms->Extract(this);
    FChannel = nullptr;
}

// A null channel leaves the form as it is. The old list is left before the new one is joined, and
// FChannel is set only when the new channel has a list to join.
void TGroupToGroupForm::SetChannel(tChannel* Channel) {
    if (!Channel) return;
    LeaveChannel();
    ChannelID = Channel->DataRec.ID;
    if (Channel->ChannelForms) {
        FChannel = Channel;
        FChannel->ChannelForms->Add(this);
    }
    // The high byte of the ID is the channel type. For a type other than a group output,
    // GroupSource is not touched here.
    if ((ChannelID >> 8) == ctGroupOutputs)
        SetGroupSource(Channel->BussToBussMatrix.get(),
                       "Group " + std::to_string(Channel->DataRec.nLogicalChannel) + " to Group UpMix/DownMix");
    // The list holds groups picked for the previous group's width, so it is closed along with its
    // button.
    ButtonListFrame->SetVisible(false);
    CopyFromGroupButton->SetValue(0);
}

// With a null source the signal buttons are hidden, the trim controls let go of their encoder and
// ChangeSignal(-1) drops CurrentMatrix, which leaves no pointer into the old group.
void TGroupToGroupForm::SetGroupSource(tAudioSource* Source, const std::string& Title) {
    GroupSource = Source;
    if (!Source) {
        for (tPXButton32* b : SignalButtons) b->SetVisible(false);
        SetAdjustLevelsVisible(false);
        ChangeSignal(-1);
        return;
    }
    if (!Title.empty()) SetTitle(Title);
    const auto mode = static_cast<uint8_t>(Source->StereoMode);
    for (int32_t p = 0; p < 6; ++p) {
        tPXButton32* b = SignalButtons[static_cast<size_t>(p)];
        const bool present = p < Source->Count();
        b->SetVisible(present);
        // Position p is where the signal stands on screen; LegOrder gives the leg stored for it,
        // and the same mapping in ChangeSignal keeps caption and matrix together.
        b->SetCaption(present ? ShortLegName(mode, LegOrder(mode, static_cast<uint8_t>(p))) : "");
        if (mode == 1 && present) b->SetCaption("M");
    }
    // Follows the new group only when this form's own button is latched, because the presets
    // window may have been opened from elsewhere. The channel ID travels in the upper 16 bits.
    if (TUpMixPresetsForm* presets = UpMixPresetsForm(); presets && UpMixPresetsButton->Value() != 0)
        presets->SetCommandSource(static_cast<int32_t>(ChannelID) << 16);
    ChangeSignal(0);
}

// Found by looking the matrix up in the source, since commands take the leg index and
// CurrentSignal is a display position. Returns -1 when there is nothing to edit.
int32_t TGroupToGroupForm::CurrentLeg() const {
    if (!GroupSource || !CurrentMatrix) return -1;
    return GroupSource->IndexOf(CurrentMatrix);
}

// A position of -1, or one past the source's leg count, selects nothing. ChangeMatrix runs in that
// case too, so the feed buttons fall back to "OFF" and do not keep the last signal's gains.
void TGroupToGroupForm::ChangeSignal(int32_t Position) {
    if (CurrentSignal >= 0 && CurrentSignal < 6) SignalButtons[static_cast<size_t>(CurrentSignal)]->SetValue(0);
    CurrentSignal = Position;
    CurrentMatrix = nullptr;
    if (GroupSource && Position >= 0 && Position < 6 && Position < GroupSource->Count()) {
        tPXButton32* b = SignalButtons[static_cast<size_t>(Position)];
        SettingValues = true;
        b->SetValue(1);
        SettingValues = false;
        SignalIndicator->SetBounds(b->Left() - 4, b->Top() - 4, SignalIndicator->Width(), SignalIndicator->Height());
        const auto mode = static_cast<uint8_t>(GroupSource->StereoMode);
        const uint8_t leg = LegOrder(mode, static_cast<uint8_t>(Position));
        SignalNameLabel->SetCaption(mode == 1 ? "" : LegName(mode, leg));
        CurrentMatrix = GroupSource->GetFeedMatrix(leg);
    } else {
        SignalNameLabel->SetCaption("");
    }
    ChangeMatrix();
}

void TGroupToGroupForm::ChangeMatrix() {
    for (auto& column : FeedButtons)
        for (tPXButton32* b : column)
            if (b) UpdateFeedButton(b);
    // The chosen destination stays chosen when the signal or matrix changes, so the trim knob must
    // be set again from the new gain.
    if (CurrentFeedButton) SetCurrentFeedButton(CurrentFeedButton);
}

void TGroupToGroupForm::UpdateFeedButton(tPXButton32* Button) {
    SettingValues = true;
    ShowFeedButton(*Button, CurrentMatrix);
    SettingValues = false;
    // The readout repeats the knob's trim and not the node's absolute gain, which is on the
    // button.
    if (Button == CurrentFeedButton) AdjustGainReadout->SetCaption(Format21(AdjustGain->CurveValue()));
}

// Gives the trim a usable zero point: a node that is off by default would otherwise have a
// reference of 0, which has no finite level in decibels. Without a matrix the result is 0, so
// callers check for one first.
float TGroupToGroupForm::ReferenceGain(int32_t Mode, int32_t Leg) const {
    if (!CurrentMatrix) return 0.0f;
    const bool solo = (ChannelID >> 8) == ctSolo;
    const float r = CurrentMatrix->DefaultNodeGain(static_cast<uint8_t>(Mode), static_cast<uint8_t>(Leg), solo);
    return r != 0.0f ? r : tFeedMatrix::FallbackGain(CurrentMatrix->DefaultMode, static_cast<uint8_t>(Mode));
}

void TGroupToGroupForm::SetCurrentFeedButton(tPXButton32* Button) {
    CurrentFeedButton = Button;
    if (!Button) return;
    AdjustSelectBevel->SetBounds(Button->Left() - 3, Button->Top() - 3, AdjustSelectBevel->Width(),
                                 AdjustSelectBevel->Height());
    if (!CurrentMatrix) return;
    const float r = ReferenceGain(FeedButtonMode(*Button), FeedButtonLeg(*Button));
    float g = CurrentMatrix->GetNodeGain(static_cast<uint8_t>(FeedButtonMode(*Button)), static_cast<uint8_t>(FeedButtonLeg(*Button)));
    // A node that is off is shown as if at its reference, so the knob stands at 0.0 and a turn
    // starts from there.
    if (g == 0.0f) g = r;
    const float v = FeedTrimValue(g, r);
    LastGainValue = v;
    // The guard matters because v is rounded: sending it back would turn a distance of -4.37 dB
    // into -4.5 merely by selecting the node.
    if (AdjustGain->CurveValue() != v) {
        SettingValues = true;
        AdjustGain->SetCurveValue(v);
        SettingValues = false;
    }
    AdjustGainReadout->SetCaption(Format21(AdjustGain->CurveValue()));
}

// The edits made by this form's handlers pass through this call, so a derived form can redirect
// them by overriding it.
void TGroupToGroupForm::FeedCommand(int32_t Index, int32_t Data, int32_t Value) {
    GroupToGroupCommand(Index, Data, Value, true);
}

void TGroupToGroupForm::SignalButtonChange(TObject* Sender) {
    if (SettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    // The chosen signal stays lit when touched again.
    ChangeSignal(b->HelpContext);
}

// With "adjust levels" on, a touch picks the node for the knob and leaves its gain alone. The
// touch has already flipped the latch, so UpdateFeedButton afterwards puts it back to what the
// matrix holds.
void TGroupToGroupForm::FeedButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (SettingValues || !CurrentMatrix) return;
    if (AdjustLevelsButton->Value() != 0) {
        SetCurrentFeedButton(b);
    } else {
        // Data is channel and leg, Value is tag and on/off. Switching on the sixth leg of 5.1
        // sends 1541 * 65536 + 1, which is 0x06050001.
        FeedCommand(fncSwitchNode, static_cast<int32_t>(ChannelID) * 65536 + CurrentLeg(), b->Tag * 65536 + (b->Value() != 0 ? 1 : 0));
    }
    UpdateFeedButton(b);
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

void TGroupToGroupForm::AdjustGainChange(TObject*) {
    if (SettingValues || !AdjustGain->Visible() || !GroupSource || !CurrentMatrix || !CurrentFeedButton) return;
    const float r = ReferenceGain(FeedButtonMode(*CurrentFeedButton), FeedButtonLeg(*CurrentFeedButton));
    // Trim and reference add up in decibels: a reference of 0.7079 is -3 dB, so a trim of -3 gives
    // -6 dB, a gain of about 0.501.
    const float gain = DBToLinear(AdjustGain->CurveValue() + LinearToDB(r));
    // The leg goes into the command number here, because Data is taken by channel and tag and
    // Value by the 32 bits of the gain.
    const int32_t index = fncSetGain + CurrentLeg();
    const int32_t data = static_cast<int32_t>(ChannelID) * 65536 + CurrentFeedButton->Tag;
    if (LinkCalls().EngineOutputLoad() < FeedGainThrottleLoad) {
        // Stops a pending deferred value, which is older than this one and would overwrite it at
        // the next tick.
        GainUpdateTimer->SetEnabled(false);
        FeedCommand(index, data, std::bit_cast<int32_t>(gain));
    } else {
        // Only the last value of a fast turn goes out, once the timer fires.
        DeferredCommand = index;
        DeferredIndex = data;
        DeferredValue = std::bit_cast<int32_t>(gain);
        GainUpdateTimer->SetEnabled(true);
    }
    // After a deferred turn the matrix still has its old gain, so the button catches up when
    // GainUpdateTimerEvent redraws, while the readout follows the knob at once.
    UpdateFeedButton(CurrentFeedButton);
    AdjustGainReadout->SetCaption(Format21(AdjustGain->CurveValue()));
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

// Stops itself first, so one deferral sends one command. Leg, channel and tag were stored with the
// value, so it reaches the node that was turned even if another signal has been chosen since.
void TGroupToGroupForm::GainUpdateTimerEvent(TObject*) {
    GainUpdateTimer->SetEnabled(false);
    FeedCommand(DeferredCommand, DeferredIndex, DeferredValue);
    ChangeMatrix();
}

void TGroupToGroupForm::SetAdjustLevelsVisible(bool Visible) {
    // Without a matrix there is nothing to trim, so a request to show is turned into a hide and
    // the button springs back.
    Visible = Visible && CurrentMatrix;
    for (TControl* c : std::initializer_list<TControl*>{AdjustGain, AdjustSelectBevel, AdjustGainReadout, AdjustGainLabel})
        c->SetVisible(Visible);
    SettingValues = true;
    AdjustLevelsButton->SetValue(Visible ? 1 : 0);
    SettingValues = false;
    FeedDefaultsButton->SetCaption(Visible ? "default" : "defaults");
    if (Visible) {
        // The mono button exists from construction, so it can stand in when no node has been
        // picked yet. The knob gets its value before AssignAdjustGain hands it to a physical
        // encoder.
        if (!CurrentFeedButton) CurrentFeedButton = FeedButtons[0][0];
        SetCurrentFeedButton(CurrentFeedButton);
        AssignAdjustGain(nWS, true);
    } else {
        AssignAdjustGain(nWS, false);
    }
}

// On a surface, a missing section or strip rotary ends the call quietly. Surface 0 uses the
// touch-turn encoder, whose release takes the form while its assignment takes the knob.
void TGroupToGroupForm::AssignAdjustGain(int32_t SurfaceNumber, bool Assigned) {
    if (SurfaceNumber == 0) {
        if (Assigned) TouchTurnerCalls().TouchTurnerAssign(AdjustGain, AdjustGain);
        else TouchTurnerCalls().TouchTurnerRelease(this);
        return;
    }
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(SurfaceNumber) : nullptr;
    tSurfaceRotary* rotary = section ? section->GetChannelRotary(1, nStrip) : nullptr;
    if (!rotary) return;
    if (!Assigned) {
        // Only the rotary that drives this knob is let go.
        if (rotary->Bound<TControl>() == AdjustGain) tSurfaceAssigner::AssignRotary(rotary, nullptr);
        return;
    }
    tSurfaceAssigner::AssignRotary(rotary, AdjustGain);
    if (tSurfaceRGBLed* ring = rotary->RGBLed()) ring->SetColour(TouchTurnRingColour);
}

void TGroupToGroupForm::AdjustGainTouch(TObject*) {
    // On a surface, a glyph index other than 0 is taken as the sign that a rotary drives the knob.
    // Touching the knob claims the encoder again after another control has taken it.
    const bool assigned = nWS == 0 ? TouchTurnerCalls().TouchTurnerControl() == AdjustGain : AdjustGain->GlyphIndex() != 0;
    if (!assigned) AssignAdjustGain(nWS, true);
}

void TGroupToGroupForm::AdjustLevelsButtonChange(TObject*) {
    if (SettingValues) return;
    SetAdjustLevelsVisible(AdjustLevelsButton->Value() != 0);
}

void TGroupToGroupForm::FeedDefaultsButtonChange(TObject*) {
    // Momentary.
    if (FeedDefaultsButton->Value() == 0) return;
    // If this runs the handler again, the test above ends that inner call because the value is now
    // 0.
    FeedDefaultsButton->SetValue(0);
    if (!CurrentMatrix) return;
    // While adjusting, the chosen node's tag goes in the upper half of the value; otherwise 0
    // stands for the whole leg. A real tag is at least 256, so the two cannot be confused.
    const bool one = AdjustLevelsButton->Value() != 0 && CurrentFeedButton;
    FeedCommand(fncDefaults, static_cast<int32_t>(ChannelID) * 65536 + CurrentLeg(), one ? CurrentFeedButton->Tag * 65536 : 0);
    ChangeMatrix();
}

void TGroupToGroupForm::FeedsDefaultAllButtonChange(TObject*) {
    if (DefaultConfirmForm) {
        // Touched again while asking: the question goes.
        tConfirmForm* f = DefaultConfirmForm;
        // Cleared before Close, so that a handler run by the closing finds no open question and
        // does not close it twice.
        DefaultConfirmForm = nullptr;
        f->Close();
        FeedsDefaultAllButton->SetValue(0);
        return;
    }
    if (FeedsDefaultAllButton->Value() == 0) return;
    const std::string text = "This will cancel any changes to " + FeedsLabel->Caption() +
                             " for all signals,\r\nrestoring default levels. Continue?";
    DefaultConfirmForm = ShowConfirmForm(this, FeedsDefaultAllButton->BoundsRect(), text, nullptr,
                                         [this](tConfirmForm*, bool Confirmed) { DefaultAllConfirmed(Confirmed); });
}

void TGroupToGroupForm::DefaultAllConfirmed(bool Confirmed) {
    // The next touch must open a new question and not try to close this one, so the pointer goes
    // before anything else.
    DefaultConfirmForm = nullptr;
    if (Confirmed && GroupSource)
        for (int32_t leg = 0; leg < GroupSource->Count(); ++leg)
            FeedCommand(fncDefaults, static_cast<int32_t>(ChannelID) * 65536 + leg, 0);
    // The pointer is null and the value 0 by now, so a resulting call of
    // FeedsDefaultAllButtonChange returns without asking again.
    FeedsDefaultAllButton->SetValue(0);
    ChangeMatrix();
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

// The list is rebuilt at every touch, so groups renamed or resized since the last time are shown
// as they are now.
void TGroupToGroupForm::CopyFromGroupButtonChange(TObject*) {
    TButtonListFrame& list = *ButtonListFrame;
    list.ClearList();
    if (CopyFromGroupButton->Value() != 0 && GroupSource && Console()) {
        // The other group busses of the same width.
        if (const tGroup* groups = Console()->FindGroup(ctGroupOutputs))
            for (int32_t i = 0; i < groups->Count(); ++i) {
                const tChannel* ch = groups->Items(i);
                // Leaves out the group itself, channels without a matrix and groups of another
                // stereo mode, whose legs would not pair up with these.
                if (ch->DataRec.ID != ChannelID && ch->BussToBussMatrix &&
                    ch->BussToBussMatrix->StereoMode == GroupSource->StereoMode)
                    list.AddToList(ch->DataRec.Title.str(), ch->DataRec.ID);
            }
        list.SetList(-1, [this](TObject* S) { CopyFromGroupSelected(S); });
    }
    list.SetVisible(CopyFromGroupButton->Value() != 0);
    if (list.Visible()) list.BringToFront();
}

void TGroupToGroupForm::CopyFromGroupSelected(TObject*) {
    // Read before the button is released, because releasing it can run CopyFromGroupButtonChange,
    // which clears the list.
    const int32_t id = ButtonListFrame->SelectedID();
    ButtonListFrame->SetVisible(false);
    CopyFromGroupButton->SetValue(0);
    if (id > 0) FeedCommand(fncCopy, ChannelID, id);
    ChangeMatrix();
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

void TGroupToGroupForm::UpMixPresetsButtonChange(TObject*) {
    TUpMixPresetsForm* open = UpMixPresetsForm();
    if (UpMixPresetsButton->Value() == 0) {
        if (open) open->Close();
        return;
    }
    // One presets window is open at a time, so one opened from another place is closed and a new
    // one made for this channel.
    if (open) open->Close();
    TUpMixPresetsForm* f = OpenUpMixPresetsForm(Owner() ? Owner() : this, static_cast<int32_t>(ChannelID) << 16);
    f->CallingButton = UpMixPresetsButton;
    // At this form's top, to its left when it fits, else to its right.
    const int32_t left = Left() - f->Width() >= 0 ? Left() - f->Width() : Left() + Width();
    f->SetBounds(left, Top(), f->Width(), f->Height());
}

// The question goes first, then the timer, so no late answer or deferred gain arrives after
// closing. The encoder and the presets window are given up only if this form's buttons say it
// holds them.
void TGroupToGroupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (DefaultConfirmForm) {
        tConfirmForm* f = DefaultConfirmForm;
        DefaultConfirmForm = nullptr;
        f->Close();
    }
    GainUpdateTimer->SetEnabled(false);
    if (AdjustLevelsButton->Value() != 0) AssignAdjustGain(nWS, false);
    if (UpMixPresetsButton->Value() != 0)
        if (TUpMixPresetsForm* f = UpMixPresetsForm()) f->Close();
    LeaveChannel();
    TTouchForm::FormClose(Sender, Action);
}

// Covers a form that is freed without having been closed; after a normal close LeaveChannel finds
// nothing to do.
void TGroupToGroupForm::BeforeDestruction() {
    LeaveChannel();
    TTouchForm::BeforeDestruction();
}

// The timer stops and the borrowed pointers are dropped before Close, so nothing run by the
// closing can reach the departing group's matrix or send a deferred gain for it.
void TGroupToGroupForm::CloseForm() {
    LeaveChannel();
    GainUpdateTimer->SetEnabled(false);
    SetGroupSource(nullptr, "");
    ChannelID = 0;
    Close();
}

} // namespace zx
