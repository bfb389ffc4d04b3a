#pragma once
// The floating meter form: a small touch form holding one bridge channel form of a channel,
// dragged anywhere on the master or overview screen. Its view panel resizes, re-homes and
// removes it; every change goes through the floating meter commands.
#include <cstdint>
#include <vector>

#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class TBridgeChannelForm;
class TPanel;

class TMeterForm : public TTouchForm {
public:
    explicit TMeterForm(TComponent* AOwner);
    ~TMeterForm() override;

    TBridgeChannelForm* BridgeChannelForm = nullptr;
    TPanel* MeterViewPanel = nullptr;
    tPXButton32* SnapToGridButton = nullptr;
    tPXButton32* FloatingMeterSizeButton = nullptr;
    tPXButton32* MasterMeterButton = nullptr;
    tPXButton32* OverviewMeterButton = nullptr;
    tPXButton32* RemoveMeterButton = nullptr;
    // A drag moved the form since the press.
    bool Dragged = false;

    tChannel* Channel() const;
    void SetChannel(tChannel* aChannel);
    void RebuildMeters();
    void AutoPosition();
    void SnapToGrid();

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void FormPaint(TObject* Sender);

    void MeterViewButtonChange(TObject* Sender);
    void SnapToGridButtonChange(TObject* Sender);
    void FloatingMeterSizeButtonChange(TObject* Sender);
    void RemoveMeterButtonChange(TObject* Sender);
    void MeterScreenButtonChange(TObject* Sender);

private:
    tChannel* FChannel = nullptr;
    void IssueCommand(uint16_t SubID, int32_t Value);
};

// The open floating meters, oldest first (not owned).
const std::vector<TMeterForm*>& MeterForms();
TMeterForm* FindFloatingMeterForm(const tChannel& Channel);
// The meter windows answer the floating meter commands.
void RegisterFloatingMeterForms();

} // namespace zx
