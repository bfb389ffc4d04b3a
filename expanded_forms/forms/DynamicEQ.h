#pragma once
// The dynamic part of one EQ band in a small pop-up beside the expanded EQ: threshold,
// over/under, attack, release, ratio, dynamic on and band on. Up to four of them (one per band)
// share the surface's rows 1 to 3 above four strips; a form gives its row back when it lets go.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tRotary32;

// Supplied by the expanded EQ: the form of band nRow was touched and wants a row.
using tDynamicEQTouchAssignProc = std::function<void(int32_t nRow)>;

class TDynamicEQForm : public TChannelForm {
public:
    explicit TDynamicEQForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 396, DesignedClientHeight = 99;

    tPXBevel32* BackgroundImage = nullptr;   // 347 x 99 at 7,0
    tPXLabel32* Label4 = nullptr;            // "ZX"
    tPXLabel32* Label1 = nullptr;            // "dynamic EQ"
    tPXLabel32* Label2 = nullptr;            // "eq", beside the indicator
    tPXBevel32* DynamicEQIndicator = nullptr;
    tRotary32* CompThreshold = nullptr;      // "eq thresh"
    tPXLabel32* CompThreshReadout = nullptr;
    tPXButton32* OverUnderButton = nullptr;  // "eq over-under"
    tPXLabel32* ThreshOverLabel = nullptr;
    tPXLabel32* ThreshUnderLabel = nullptr;
    tRotary32* CompAttack = nullptr;         // "eq attack"
    tPXLabel32* CompAttackReadout = nullptr;
    tPXLabel32* CompAttackReadoutLabel = nullptr;
    tPXButton32* CompOnRoundButton = nullptr;   // "dynamic eq on"
    tRotary32* CompRelease = nullptr;        // "eq release"
    tPXLabel32* CompReleaseReadout = nullptr;
    tPXLabel32* CompReleaseReadoutLabel = nullptr;
    tRotary32* CompRatio = nullptr;          // "eq ratio"
    tPXLabel32* CompRatioReadout = nullptr;
    tPXButton32* BandOnButton = nullptr;     // "eq on"

    int32_t Band = 0;          // the EQ band 0..3
    int32_t AssignedRow = 0;   // the surface row held, 1..3; other values none
    tDynamicEQTouchAssignProc TouchAssignProc;

    // The close key takes touches 8 pixels left and right of it and 7 above and below.
    void FormCreate(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    // The held row goes back before the form goes.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Every bound control takes the band in its header's band byte (the top byte cleared).
    void SetBand(int32_t aBand);
    // Gives the held row back: to the screen's aux sends form, else the aux node form's nodal
    // dynamics, else the strips under the form's four surface strips.
    void RestoreAssignment();

    void AssignModules() override;
    // Gives back the row held, then takes row nRow (1..3; any other value holds none).
    void AssignRow(int32_t nRow) override;
    void AssignRowControllers(int32_t aWS, int32_t nRow) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // On a nodal processor's form a touched key is pressed at once and a touch elsewhere asks
    // for a row; else the strip base's touch handling.
    void umTouchScreen(TMessage& Message);

    void ThreshOverLabelValueChange(TObject* Sender);
    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
};

} // namespace zx
