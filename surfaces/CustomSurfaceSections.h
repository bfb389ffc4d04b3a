#pragma once
// The console's own layout of the surface: which object sits on which port under which number,
// and the brightness messages of its LED bars and screens.
#include "surfaces/Surfaces.h"

namespace zx {

class tCustomMasterSection : public tMasterSection {
public:
    explicit tCustomMasterSection(tSurface& Surface, tSurfaceObjectList& ObjectList);
    void CreateObjects(tSurfaceObjectList& ObjectList) override;
    void SendBridgeLEDBarBrightness(uint8_t Value) override;
    void SendRearLEDBarBrightness(uint8_t Value) override;
    void SendFrontLEDBarBrightness(uint8_t Value) override;
    void SendBridgeScreenBrightness(uint8_t Value) override;
};

class tCustomChannelSection : public tChannelSection {
public:
    tCustomChannelSection(tSurface& Surface, tSurfaceObjectList& ObjectList, int32_t aSurfaceNumber);
    void CreateObjects(tSurfaceObjectList& ObjectList) override;
    void SendBridgeScreenBrightness(uint8_t Value) override;
    void SendBankSwitchScreenBrightness(uint8_t Value) override;
};

} // namespace zx
