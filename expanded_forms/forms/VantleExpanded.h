#pragma once
// The common base of the Tamblor touch-screen views (the pre-amp views and the dynamics view):
// the top bar with the model label, the model list, the channel name, undo, safe, presets,
// copy to and close; the swap to the view of a new model wherever the model changed; and the
// release of surface row 1 when the view closes. Never shown by itself.
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TLabel;
class TVantleTypesForm;

class TVantleExpandedForm : public TChannelForm {
public:
    explicit TVantleExpandedForm(TComponent* AOwner);
    ~TVantleExpandedForm() override;

    tPXBevel32* WholeBevel = nullptr;
    tPXBevel32* TopBevel = nullptr;
    tPXBevel32* NameBevel = nullptr;
    tPXBevel32* SafeBevel = nullptr;
    tPXBevel32* CopyBevel = nullptr;
    tPXBevel32* CloseBevel = nullptr;
    TLabel* VantleTypeLabel = nullptr;
    tPXButton32* VantleTypeButton = nullptr;
    tPXLabel32* VantleChannelLabel = nullptr;
    tPXButton32* VantleUndoButton = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    tPXButton32* ExpCopyToButton = nullptr;
    tPXButton32* CloseButton = nullptr;
    // Never seen: they only hear the model controllers, wherever those change.
    tPXButton32* VantleTypeTallyButton = nullptr;
    tPXButton32* GateTypeTallyButton = nullptr;
    tPXButton32* PreAmpTypeTallyButton = nullptr;

    // The strip form that opened the view; none.
    TChannelForm* MainChannelForm = nullptr;
    // The open model list; none.
    TVantleTypesForm* VantleTypesForm = nullptr;
    // The module the model list, the presets and the copy scope refer to (26, 29 or 30).
    int32_t ModuleType = 26;
    // The models the view was built for.
    int32_t ModelType = 0;
    int32_t GateModelType = 0;
    // Releasing row 1 hands it back to the strips (false while the view rebinds or swaps).
    bool ReassignToChannels = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void DisplayVantlePreAmpForm() override;
    void DisplayVantleDynamicsForm(int32_t ModuleTouched) override;
    // The model list of ModuleType opens above the view.
    virtual void DisplayVantleTypesForm();

    void VantleTypeChange(TObject* Sender);
    void GateTypeChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    virtual void VantleTypesFormCloseButtonChange(TObject* Sender);
    void VantleTypeTallyButtonValueChange(TObject* Sender);
    void GateTypeTallyButtonValueChange(TObject* Sender);
    virtual void VantleUndoButtonChange(TObject* Sender);
    void PresetsButtonChange(TObject* Sender);
    void ExpCopyToButtonChange(TObject* Sender);
    // The top bar spans a widened form; its bevels widen about their centres.
    void RescaleBevels();
    // Row 1 of strips 4 to 12 goes back to the aux sends form or the strips, or is cleared (the
    // dynamics view: rows 1 to 3).
    virtual void UnassignModuleControllers(int32_t aWS);

private:
    // The model controller behind a tally changed to a model other than Built: the view closes
    // and the strip opens the view of the new model.
    void SwapOnModelChange(tPXButton32& Tally, int32_t Built, bool PreAmpReopens);
};

} // namespace zx
