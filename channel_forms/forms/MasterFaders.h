#pragma once
// The form "Master Faders": the on-screen twin of the master section's strips. Its upper half
// shows the master section's own bank set (layout 0), its lower half the second bank set
// (layout -1), which goes onto the faders of the followed surface. Each half has four bank keys,
// an LCD function key and fourteen strip forms, strips 13 and 14 being the master faders
// proper; one key flips the two bank sets.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tChannel;
class tPXButton32;
class tPXLabel32;
struct tConsoleLayoutRec;

// A strip of the master faders form: the channel's name and its fader frame.
class TMasterStripForm : public TLowerMasterChannelForm {
public:
    explicit TMasterStripForm(TComponent* AOwner);
    void SetChannel(tChannel* aChannel) override;
};

inline constexpr int32_t MasterBankKeys = 4;
inline constexpr int32_t MasterStrips = 14;

class TMasterFadersForm : public TTouchForm {
public:
    explicit TMasterFadersForm(TComponent* AOwner);
    ~TMasterFadersForm() override;

    // Bank keys 1..4 of each half; their Tag is the message header (1..4 upper, 5..8 lower).
    std::array<tPXButton32*, MasterBankKeys> UpperBankButtons{}, LowerBankButtons{};
    tPXButton32* UpperLCDfunctionButton = nullptr;
    tPXButton32* LowerLCDfunctionButton = nullptr;
    tPXButton32* FaderFlipButton = nullptr;
    tPXLabel32 *SurfaceLeftArrow = nullptr, *SurfaceRightArrow = nullptr;
    tPXLabel32 *SurfaceLeftArrow2 = nullptr, *SurfaceRightArrow2 = nullptr;

    // Per half, index 0 the lower half (-1), 1 the upper half (0): strips 1..14 at [i - 1].
    std::array<std::array<TMasterStripForm*, MasterStrips>, 2> SideStripForms{};
    // The bank key drawn highlighted per half; 0 none.
    std::array<uint8_t, 2> MarkedBankNumbers{};
    int32_t BridgeLockMarker = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // Half index of a surface: 0 for surface 0, -1 for any other.
    static int32_t HalfOf(int32_t S) { return S == 0 ? 0 : -1; }
    TMasterStripForm* StripForm(int32_t Half, int32_t Strip) const;
    tPXButton32* BankButton(int32_t Half, int32_t Key) const;

    // Bank key N of the half of surface S onto its twelve strips (a key without a bank gets a
    // new one), or, on the followed surface with an aux on the faders, twelve of the aux's sends.
    void SwitchMasterFadersBank(int32_t S, int32_t N);
    // Every bank key LCD of surface S's fader section (or, without one, the form's keys).
    void DisplaySurfaceBankLCDs(int32_t S);
    // The highlight moves to the half's current bank key.
    void DrawCurrentBankLCD(int32_t S);
    // The master section's four master faders with their mute keys and LCDs follow the stored
    // master fader channels.
    void AssignMasterSectionFaders();
    // The master section's flip and LCD function keys and its bank keys (and the followed
    // surface's) drive the form's keys.
    void AssignMasterScreenControls();
    // Everything bound again: flip key, bank LCDs, master faders and both halves' banks.
    void RefreshMasterFaders();
    // The fader function of surface S's half; returns S. A refused console lock changes nothing.
    int32_t ApplySurfaceFaderFunction(int32_t S, uint8_t Code);
    // The graphic EQ or insert-rack bands on the master faders (unless Caller holds them) go,
    // and the current bank comes back onto the faders.
    void ReleaseMasterFaderOverrides(const TComponent* Caller);
    // A recalled layout's flip and both halves' first bank sets.
    void ApplyConsoleLayout(const tConsoleLayoutRec& Layout);

    void BankButtonChange(TObject* Sender);
    void UpperLCDfunctionButtonChange(TObject* Sender);
    void LowerLCDfunctionButtonChange(TObject* Sender);
    void FaderFlipButtonChange(TObject* Sender);

private:
    // The aux whose sends the half of S carries, with its send count; null when not in aux mode.
    tChannel* AuxOnFaders(int32_t S, int32_t& SendCount) const;
    void DrawBankKey(int32_t S, int32_t Key, bool Current);
    void SetFlipValue(bool Value);
};

// The open form, or null.
TMasterFadersForm* MasterFadersForm();
// Bridge meters n and n + 1 of the master bridge show the form's channel.
void SetMasterBridgeMeters(TChannelForm* Form, int32_t n);

void RegisterMasterFadersCalls();

} // namespace zx
