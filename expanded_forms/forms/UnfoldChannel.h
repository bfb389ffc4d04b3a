#pragma once
// The narrow strip left of an unfolded multi-channel's (or surround buss's) members: it lists
// the members and picks the one on top, sets and clears their links, copies the on-top member's
// settings to the others, and carries the flashing "FOLD" key that puts the screen's bank back.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "foundation/Group.h"

namespace zx {

class tPXBevel32;
class tRotary32;

class TUnfoldChannelForm : public TChannelForm, public tUnfoldStrip {
public:
    explicit TUnfoldChannelForm(TComponent* AOwner);

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* TypeLabel = nullptr;
    tPXLabel32* SetLinksMessage = nullptr;
    tPXLabel32* MatchAllMessage = nullptr;
    std::array<tPXButton32*, 11> MemberButtons{};
    // Invisible keys bound to the members' links (help context: the member index).
    std::array<tPXButton32*, 11> MemberLinks{};
    tPXButton32* SetLinksButton = nullptr;
    tPXButton32* ClearAllLinksButton = nullptr;
    tPXButton32* SetAllLinksButton = nullptr;
    tPXButton32* MatchTrimButton = nullptr;
    tPXButton32* MatchEQButton = nullptr;
    tPXButton32* MatchDynamicsButton = nullptr;
    tPXButton32* MatchAuxSendsButton = nullptr;
    tPXButton32* MatchFaderButton = nullptr;
    tPXButton32* FoldButton = nullptr;
    tPXButton32* UnfoldGangButton = nullptr;
    TFaderMuteFrame* FaderMuteFrame = nullptr;
    tPXButton32* CompOnButton = nullptr;
    tPXButton32* GateOnButton = nullptr;
    tRotary32* CompThreshold = nullptr;
    tRotary32* CompGain = nullptr;
    tRotary32* GateThreshold = nullptr;
    tPXButton32* KillButton = nullptr;
    tPXButton32* SafeButton = nullptr;
    // Hidden: the buss's name for the surface's dynamics LCD.
    tPXLabel32* NameLabel = nullptr;

    // The link number "set links" hands out; 0 when not selecting.
    int32_t SelectingLink = 0;
    tByteSet256 LinksUsed{};

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    uint8_t GetChannelLCDColour() const override { return 25; }
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void AssignModules() override;
    void AssignModuleControllers(int32_t Surface) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void SwitchAssignHighlight(bool) override {}
    void CheckAutoExpandFunctions(int32_t, int32_t) override {}

    bool SelectingLinks() const override { return SetLinksButton->Value() != 0; }
    void SetLink(int32_t MemberIndex) override;
    void SwitchMemberProcessingView(tChannel& Member, bool View) override;

    void SetOnTopButton();
    void StartSelectingLinks();
    void FinishSelectingLinks();
    // Every member takes one link (On) or none.
    void SetAllLinks(bool On);
    // The on-top member's settings of a category (a match key's help context) go to the others.
    void MatchSettings(int32_t Category);
    // The lowest link number 1..255 not in use; 0 when every one is taken.
    int32_t FreeLink() const;

    void MemberButtonChange(TObject* Sender);
    void MemberLinksValueChange(TObject* Sender);
    void SetLinksButtonChange(TObject* Sender);
    void MatchButtonChange(TObject* Sender);
    void FoldButtonChange(TObject* Sender);
    void GangButtonChange(TObject* Sender);
    void PopupTimerTick(TObject* Sender);

private:
    bool IsBuss() const;
    void FirstMemberCaption();
    void ComputeLinksUsed();
};

} // namespace zx
