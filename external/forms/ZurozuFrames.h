#pragma once
// Two small frames of the Zurozu integration: the picker of an Zurozu connection's bridge
// DeviceID, and the meter bridge indicator of a socket paired with an RF channel, which shows
// that channel's transmitter power, mute, battery, NexLink and RF quality.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include "external/ZurozuReceivers.h"
#include "ui/Indicators32.h"
#include "ui/TouchFram.h"

namespace zx {

class tHMeter32;
class TSnDNexusDeviceIDFrame;

using tSelectDeviceIDEvent =
    std::function<void(TSnDNexusDeviceIDFrame* Sender, int32_t DeviceID, int32_t aConnectionIndex)>;

// The DeviceIDs the Zurozu numbering allows: rows 1 to 5 with an A and a B side, rows 6 and up
// with their A side only, on a button twice as wide.
class TSnDNexusDeviceIDFrame : public TTouchFrame {
public:
    TSnDNexusDeviceIDFrame(TComponent* aOwner, int32_t aButtonCount, tSelectDeviceIDEvent aSelectCallback);

    tPXBevel32* Bevel = nullptr;
    tPXButton32* SelectButton = nullptr;   // the template, hidden
    tSelectDeviceIDEvent selectCallback;
    int32_t connectionIndex = 0;
    // Per row column A and column B (null for rows 6 and up).
    std::vector<std::array<tPXButton32*, 2>> SelectButtons;

    // The current DeviceID pressed; DeviceIDs other connections use (IdsInUse) disabled.
    void Select(int32_t aCurrentDeviceID, int32_t aConnectionIndex, const std::bitset<256>& idsInUse);
    void SelectButtonChange(TObject* Sender);
    // The button of a DeviceID, or null.
    tPXButton32* ButtonOf(int32_t DeviceID) const;
};

class TZurozuBridgeIndicatorFrame : public TTouchFrame, public tZurozuIndicator {
public:
    explicit TZurozuBridgeIndicatorFrame(TComponent* AOwner);
    void BeforeDestruction() override;

    tIndicator32* PowerIndicator = nullptr;      // 2 glyphs
    tIndicator32* MuteIndicator = nullptr;       // 2 glyphs
    tIndicator32* BatteryIndicator = nullptr;    // 6 glyphs
    tPXLabel32* BatteryLabel = nullptr;
    tHMeter32* QualityMeter = nullptr;           // hidden
    tIndicator32* RFIndicator = nullptr;         // 6 glyphs
    tIndicator32* NextLinkIndicator = nullptr;   // 24 glyphs
    tIndicator32* Sv1BatteryIndicator = nullptr; // 6 glyphs, hidden
    uint16_t fZurozuDeviceID = 0;
    uint16_t fZurozuRFChannel = 0;

    // The Zurozu ID and RF channel of the paired socket; 0 and 0 unassign and hide.
    void AssignID(uint16_t aDeviceID, uint16_t rxChannel);
    void Update(tZurozuDevice& aDevice, int32_t aPropertyID) override;
    void UpdateEnabled(bool Enabled) override;
    void ResizeForDedicatedMeterBridge();
};

} // namespace zx
