#pragma once
// The expanded EQ of a nodal processor (a node channel that processes one aux send), hosted by
// the aux node form, with a copy panel: remember this node ("copy to"), copy the remembered
// node's EQ here, or copy the EQ of the channel that feeds the node.
#include <cstdint>

#include "expanded_forms/forms/EQExpanded.h"

namespace zx {

class TButtonListFrame;
class TWinControl;
class tChannel;
class tModule;
class tPXButton32;

// The input route of the node whose EQ was last marked with "copy to" (0 none): the channel ID
// owning the aux send in the high 16 bits, the send's band in byte 1, module type 2 in byte 0.
// It outlives the forms and goes with the running session.
uint32_t& EQCopySource();

// The copy panel of a nodal processing form, hidden, at Left, Top of Owner: "copy to", "copy
// from" with a line break (disabled) and "copy from channel"; the other buttons and the
// scroller hidden.
TButtonListFrame* MakeNodeCopyFrame(TWinControl& Owner, int32_t Left, int32_t Top);
// "copy from" names the node Source remembers and is enabled unless Source is NodeRoute; a
// Source whose channel or aux send went becomes 0, and "copy from" is then disabled.
void ShowNodeCopySource(tPXButton32& CopyFromNodeButton, uint32_t& Source, uint32_t NodeRoute);
// The channel a copy takes from for anID: the channel of its high 16 bits, or with a module
// byte the node processing that channel's aux send of byte 1; none when missing.
tChannel* NodeCopySourceChannel(uint32_t anID);

class TEQNodalExpandedForm : public TEQExpandedForm {
public:
    explicit TEQNodalExpandedForm(TComponent* AOwner);

    tPXLabel32* Label2 = nullptr;             // "eq"
    TButtonListFrame* CopyFrame = nullptr;    // the copy panel, hidden until "copy"
    tPXButton32* CopyToButton = nullptr;
    tPXButton32* CopyFromNodeButton = nullptr;
    tPXButton32* CopyFromChannelButton = nullptr;

    void FormCreate(TObject* Sender) override;
    // The form is freed when it closes.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void DisplayEQForm() override {}
    // The pop-up sits right of the form for strips 1..6 (filling the screen from strip 6) and
    // left of it for strips 7..12.
    void PositionDynamicEQForm(int32_t Band) override;

    // "copy from" names the remembered node and is enabled unless it is this node; a node
    // whose send or channel went is forgotten.
    void SetCopyFromButton();
    // The EQ of the channel anID names (a route with a module byte: the node processing that
    // channel's aux send) becomes this node's EQ.
    void CopyEQFrom(uint32_t anID);
    // Every setting of From's controllers that To has too, but for meters, the pre-insert
    // choice, the EQ and dynamics order and the safe.
    static void CopyEQModule(const tModule& FromModule, tModule& ToModule);
    void HideCopyFrame();

    void EQCopyToButtonChange(TObject* Sender);
    void CopyToButtonChange(TObject* Sender);
    void CopyFromNodeButtonChange(TObject* Sender);
    void CopyFromChannelButtonChange(TObject* Sender);

private:
    uint32_t NodeInputRoute() const;
};

} // namespace zx
