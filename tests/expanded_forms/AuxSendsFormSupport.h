#pragma once
// The aux sends form opened by a bank strip through the program's opener on a loaded session,
// with the surface emulator of surface 1: fingers on its cells and keys, its sends, what the
// unit receives and its pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/AuxSendsMaster.h"
#include "foundation/ConsoleMap.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "ui/ConfirmForms.h"
#include "ui/TouchForms.h"

namespace zx::auxsendsformtest {

using namespace zx::dynamicsformstest;

using tSlot = TAuxSendsForm::tCellSlot;

inline tConsoleRec RecWithAuxes(uint16_t Mono, uint16_t Stereo) {
    tConsoleRec r = treetest::SmallRec({8, 4}, {Mono, Stereo});
    r.BussingMode = 1;
    return r;
}

// The window as drawn now against its reference (ZX_WRITE_EXPANDED_FORMS_PICTURES=1 writes the
// missing ones, to be reviewed by eye).
inline void ExpectPicture(TWinControl& Window, const std::string& Name) {
    Window.Invalidate();
    Window.PaintNow();
    const TBitmap32 picture = Window.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + Name + ".png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

class AuxSendsFormFixture : public DynamicsForms {
protected:
    // The strip opens the form at Aux (1-based), as a touch on its send does.
    TAuxSendsForm* Open(int32_t Aux = 1) {
        Strip1->DisplayAuxSendsForm(Aux);
        return dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
    }
    // The form alone at the screen's top left, for fingers and pictures.
    static void OnItsOwn(TAuxSendsForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static void Tap(TAuxSendsForm& F, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* up = C.Parent(); up && up != &F; up = up->Parent()) {
            p.X += up->Left();
            p.Y += up->Top();
        }
        SimulateTouch(F, TTouchAction::Down, p.X, p.Y);
        SimulateTouch(F, TTouchAction::Up, p.X, p.Y);
        Settle();
    }
    tController* Send(int32_t Aux, uint8_t Parameter) const {
        tChannel* aux = Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Aux));
        return aux ? Input->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID), Parameter) : nullptr;
    }
    static tIndicator32* Cell(const TAuxSendsForm& F, int32_t Index, tSlot Slot) { return F.CellControl(Index, Slot); }
    // Everything the console sent to the unit within a quiet spell, as hex.
    std::string Sent() {
        std::vector<uint8_t> got;
        uint8_t buf[4096];
        while (Unit.Emulator.WaitReadable(100)) {
            const int32_t n = Unit.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got);
    }
    // The surface form's UP (109) or DOWN (110) key.
    void Scroll(int32_t Key) {
        Click(Key == 109 ? *Surface->ScrollUpButton : *Surface->ScrollDownButton);
        Settle();
    }
};

// A finger on the open confirmation's yes or no key.
inline void AnswerConfirmation(bool Yes) {
    tConfirmForm* box = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(box, nullptr);
    const tPXButton32& key = Yes ? *box->YesButton : *box->NoButton;
    const int32_t x = key.Left() + key.Width() / 2, y = key.Top() + key.Height() / 2;
    SimulateTouch(*box, TTouchAction::Down, x, y);
    SimulateTouch(*box, TTouchAction::Up, x, y);
    Settle();
    MainThreadQueue().Drain();
}

// The aux sends master form as the aux nodes panel makes it: owned and parented by a window of
// the panel's name, on the master screen; fingers on its cells.
struct tMasterHost {
    TOwned<TTouchForm> Host;
    TAuxSendsMasterForm& Make(TSendDisplayMode Mode, TRangeDisplayMode Range, tChannel* Shown) {
        SendDisplayMode() = Mode;
        RangeDisplayMode() = Range;
        Host = MakeOwned<TTouchForm>(nullptr);
        Host->SetName("AuxNodesForm");
        Host->SetBounds(0, 0, 1024, 760);
        Host->Show();
        auto* f = CreateForm<TAuxSendsMasterForm>(Host.get());
        f->SetParent(Host.get());
        f->nWS = 0;
        f->SetChannel(Shown);
        f->Show();
        Settle();
        return *f;
    }
    // A finger on cell Cell's knob, in the host window.
    void Touch(TAuxSendsMasterForm& F, int32_t Cell) {
        const tIndicator32* gain = F.CellControl(Cell, tSlot::csGain);
        const int32_t x = F.Left() + F.AuxSendsExpFrame->Left() + gain->Left() + gain->Width() / 2;
        const int32_t y = F.Top() + F.AuxSendsExpFrame->Top() + gain->Top() + gain->Height() / 2;
        SimulateTouch(*Host, TTouchAction::Down, x, y);
        SimulateTouch(*Host, TTouchAction::Up, x, y);
        Settle();
    }
};

} // namespace zx::auxsendsformtest
