#pragma once
// The strip of a multi-channel folded into one strip: an input strip whose fader, mute, solo,
// name and safe work on the multi's control group, with the list of its members, a strip-wide
// "EDIT MULTI" area that opens the multi setup panel, the unfold key, and a choice of the
// processing sections the strip shows for the member on top.
#include <array>
#include <cstdint>
#include <vector>

#include "channel_forms/forms/InputChannel.h"

namespace zx {

class tPXBevel32;
class tVMeter32;

// The group frame at the foot of the folded strip.
class TMultiChannelFrame : public TTouchFrame {
public:
    explicit TMultiChannelFrame(TComponent* AOwner);
    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* UnfoldMultiButton = nullptr;     // "UNFOLD"
    tPXButton32* MuteButton = nullptr;            // "MUTE": any member muted
    tPXLabel32* MembersLabel = nullptr;           // "members"
    tPXButton32* KillButton = nullptr;            // "HARD"
    tPXButton32* CGMuteButton = nullptr;          // "CG"
    tPXLabel32* ChannelLabel = nullptr;           // the multi's name
    tPXButton32* SafeButton = nullptr;            // "SAFE|SAFED"
    tPXButton32* GangButton = nullptr;            // "GANG", the on-top member's gang
    tPXButton32* EditMultiButton = nullptr;       // "EDIT MULTI"
    tPXButton32* FoldedControlsButton = nullptr;  // "FOLDED_CONTROLS"
    tPXLabel32* FaderTotReadout = nullptr;        // "0.0"
    tPXLabel32* FaderTotReadoutLabel = nullptr;   // "dB"
};

// The member list's templates in the middle of the folded strip.
class TMultiBlankFrame : public TTouchFrame {
public:
    explicit TMultiBlankFrame(TComponent* AOwner);
    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* MembersLabel = nullptr;        // "MEMBERS"
    tPXLabel32* MemberTitleLabel = nullptr;    // "XXXXXXX"
    tPXLabel32* MemberNumberLabel = nullptr;   // "999"
};

// Bits of a multi's MultiModulesOnTop: the folded controls shown for the on-top member.
inline constexpr uint32_t MultiInputOnTop = 1u << 1 | 1u << 7, MultiAuxSendsOnTop = 1u << 2,
                          MultiEQOnTop = 1u << 4, MultiDynamicsOnTop = 1u << 5;

class TMultiChannelForm : public TInputChannelForm {
public:
    explicit TMultiChannelForm(TComponent* AOwner);

    TMultiChannelFrame* MultiGroupFrame = nullptr;
    TMultiBlankFrame* MultiBlankFrame = nullptr;
    TButtonListFrame* FoldedViewButtonListFrame = nullptr;
    tPXButton32* FoldedViewTallyButton = nullptr;   // "multi modules"
    tPXButton32* MGMembersTallyButton = nullptr;    // "members tally"
    // The member list's labels; index 0 the templates, further ones made on demand (owned by
    // the blank frame).
    std::array<tPXLabel32*, 12> MemberNumbers{};
    std::array<tPXLabel32*, 12> MemberTitles{};
    // The meters the surface LCD shows, in LCD order.
    std::vector<tVMeter32*> LCDMeters;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignModules() override;
    void SwitchAssignedStrip() override;
    void SetMaxSendVisible() override;

    // The member list, the meters and the LCD meters follow the multi's members.
    void RefreshMembers();
    void FillMembersList();
    void ClearMembersList();
    void ConnectMemberLabels(int32_t Index, tChannel* Member);
    void RefreshMemberMutes();
    void SetFoldedView();
    void SwitchFoldedView();
    void ProgramLCDMeters();
    bool FoldedControlsActive() const;

    void EditMultiButtonChange(TObject* Sender);
    void GangButtonChange(TObject* Sender);
    void FoldedControlsButtonChange(TObject* Sender);
    void FoldedViewButtonChange(TObject* Sender);
    void FoldedViewTallyButtonValueChange(TObject* Sender);
    void MGMembersTallyButtonValueChange(TObject* Sender);
    void MemberTitleValueChange(TObject* Sender);
};

} // namespace zx
