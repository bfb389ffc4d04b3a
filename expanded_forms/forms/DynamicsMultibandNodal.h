#pragma once
// The multiband dynamics of a nodal processor, hosted by the aux node form: the multiband view
// starting on its mid and low window, with the nodal copy panel and the surface's dynamics
// section, whose threshold and gain rotaries move all three bands at once.
#include <cstdint>

#include "expanded_forms/forms/DynamicsMultiband.h"

namespace zx {

class TButtonListFrame;
class tModule;

class TDynamicsMultibandNodalForm : public TDynamicsMultibandForm {
public:
    explicit TDynamicsMultibandNodalForm(TComponent* AOwner);

    TButtonListFrame* CopyFrame = nullptr;   // the copy panel, hidden until "copy"
    tPXButton32* CopyToButton = nullptr;
    tPXButton32* CopyFromNodeButton = nullptr;
    tPXButton32* CopyFromChannelButton = nullptr;
    // Hidden: they serve only the surface's threshold and gain rotaries.
    tRotary32* CompAllThresholds = nullptr;
    tRotary32* CompAllGains = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // Nothing on the master screen or with the surface option; else the window's rows and the
    // surface's dynamics section.
    void AssignModuleControllers(int32_t aWS) override;
    void DisplayDynamicsForm(int32_t BandID) override;

    void SetCopyFromButton();
    void CopyDynamicsFrom(uint32_t anID);
    // As the single-band nodal form's: a copied section mode is marked as a module copy too.
    static void CopyDynamicsModule(const tModule& FromModule, tModule& ToModule);
    void HideCopyFrame();

    void ExpCopyToButtonChange(TObject* Sender);
    void CopyToButtonChange(TObject* Sender);
    void CopyFromNodeButtonChange(TObject* Sender);
    void CopyFromChannelButtonChange(TObject* Sender);
    void GateRedIndValueChange(TObject* Sender);
    // The mid band's gain reduction to the surface's dynamics meter; the side-chain row's is not shown.
    void CompressorGRMeterValueChange(TObject* Sender);
    void DynamicsMultiInMeter51ValueChange(TObject* Sender);
};

} // namespace zx
