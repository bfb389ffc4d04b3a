#pragma once
// The expanded dynamics rows and views on a loaded session's channels, wired as the program is,
// with the bank strips and the surface emulator of surface 1 (tests/channel_forms): the aux
// rows' rotaries and switches the views bind, turned and pressed by the unit, and the views'
// pictures against reviewed references.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "modules/NodalProcessors.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/StripFormsSupport.h"

namespace zx::dynamicsformstest {

using namespace zx::stripformstest;

// A channel form that notes which controls sent it their changes and readouts, and passes
// them on as any channel form does.
class TRecordingDynamicsHost : public TChannelForm {
public:
    using TChannelForm::TChannelForm;
    std::vector<TObject*> Changes, Readouts;
    void ControllerChange(TObject* Sender) override {
        Changes.push_back(Sender);
        TChannelForm::ControllerChange(Sender);
    }
    void ReadoutValueChange(TObject* Sender) override {
        Readouts.push_back(Sender);
        TChannelForm::ReadoutValueChange(Sender);
    }
};

// A host form holding one row frame at its top left, as the dynamics view holds it.
template <class TRow> class TRowHost : public TRecordingDynamicsHost {
public:
    explicit TRowHost(TComponent* AOwner) : TRecordingDynamicsHost(AOwner) {
        SetName("RowHost");
        AllowButtonTouch = true;
        AllowFaderTouch = true;
        SetBounds(0, 0, 612, 58);
        Row = Make<TRow>(this);
        Row->SetParent(this);
        Row->SetBounds(0, 0, Row->Width(), Row->Height());
    }
    TRow* Row = nullptr;
};

class DynamicsForms : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
        Input = Console()->FindChannelID(0x0100);
        ASSERT_NE(Input, nullptr);
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    // Surface 1's aux rotary and switch of row Row (from 1), 0-based column Column.
    TComponent* RotaryControl(int32_t Row, int32_t Column) {
        tSurfaceRotary* r = Section().GetAuxRotary(Row - 1, Column);
        return r ? r->BoundComponent() : nullptr;
    }
    TComponent* SwitchControl(int32_t Row, int32_t Column) {
        tSurfaceSwitch* s = Section().GetAuxSwitch(Row - 1, Column);
        return s ? s->Indicator() : nullptr;
    }
    // The unit turns the rotary by Steps (-128..127), or presses and releases the switch.
    void Turn(int32_t Row, int32_t Column, int32_t Steps) {
        const uint8_t key = Section().GetAuxRotary(Row - 1, Column)->Key();
        UnitSends(Frame(0x37, key, static_cast<uint8_t>(Steps)));
    }
    void Press(int32_t Row, int32_t Column) {
        const uint8_t key = Section().GetAuxSwitch(Row - 1, Column)->Key();
        UnitSends(Frame(0x35, key, 1));
        UnitSends(Frame(0x35, key, 0));
    }
    // A unit message: length 4, object type, key, value, and the byte sum.
    static std::string Frame(uint8_t Type, uint8_t Key, uint8_t Value) {
        const auto sum = static_cast<uint8_t>(4 + Type + Key + Value);
        return ToHex(std::vector<uint8_t>{4, Type, Key, Value, sum});
    }
    float Value(uint8_t Band, uint8_t Parameter) const { return Input->FindController(5, Band, Parameter)->NextValue; }
    void Recall(uint8_t Band, uint8_t Parameter, float V) {
        Input->FindController(5, Band, Parameter)->SetFromSnapshot(true, V);
        Settle();
    }
    // The emulator's frames since the last drain, as hex.
    std::string Received() {
        for (auto& m : SurfaceMessengers())
            if (auto* link = dynamic_cast<tSurfaceClientMessenger*>(m.get()))
                testsupport::WaitUntil([&] { return !link->ClientThread() || link->ClientThread()->OutQueueCount() == 0; });
        std::vector<uint8_t> got;
        uint8_t buf[4096];
        while (Unit.Emulator.WaitReadable(50)) {
            const int32_t n = Unit.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got);
    }
    TChannelForm* Strip1 = nullptr;
    tChannel* Input = nullptr;
};

// The dynamics views on a session with nodal processors (console type 26): node A processes
// aux send 1 of input 0100 ("Ch 1 > Aux 2"), node B that of input 0101, node C send 3 of input
// 0104. A nodal view is made as the aux node form makes it, placed on surface 1 from strip 2.
class NodalDynamicsForms : public DynamicsForms {
protected:
    static constexpr uint16_t NodeA = 0x1400, NodeB = 0x1401, NodeC = 0x1402;
    static constexpr uint32_t RouteA = 0x01000102, RouteC = 0x01040302;

    void SetUp() override {
        SessionType = 26;
        DynamicsForms::SetUp();
        for (const auto& [aux, input] : {std::pair{0, 0x0100}, {0, 0x0101}, {2, 0x0104}})
            CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, aux, input, false);
        for (uint16_t id : {NodeA, NodeB, NodeC}) ASSERT_NE(FindProcessor(id), nullptr) << id;
        ASSERT_EQ(static_cast<uint32_t>(Node(NodeA).DataRec.InputRoute), RouteA);
        ASSERT_EQ(static_cast<uint32_t>(Node(NodeC).DataRec.InputRoute), RouteC);
    }
    static tChannel& Node(uint16_t ID) { return *FindProcessor(ID); }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    // The view bound to the node; Screen 0 leaves it on no surface (255).
    template <class TNodalForm> TNodalForm& OpenNodal(uint16_t NodeID, int32_t Screen = 1) {
        auto* f = CreateForm<TNodalForm>(Form);
        if (Screen > 0) f->AssignChannelStrip(Screen, 2);
        f->SetChannel(&Node(NodeID));
        // A window of its own at the origin, so that touches reach it.
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        f->Show();
        return *f;
    }
    static void CloseNodal(TChannelForm& F) {
        F.Close();
        ProcessInputQueue();
        MainThreadQueue().Drain();
    }
    static float NodeValue(uint16_t NodeID, uint8_t Band, uint8_t Parameter) {
        const tController* k = Node(NodeID).FindController(mtDynamics, Band, Parameter);
        return k ? k->OutputValue : -999;
    }
};

// The window as drawn now against its reference (ZX_WRITE_DYNAMICS_PICTURES=1 writes the missing
// ones, to be reviewed by eye).
inline void ExpectDynamicsPicture(TWinControl& Window, const std::string& Name) {
    Window.Show();
    Window.Invalidate();
    Window.PaintNow();
    const TBitmap32 picture = Window.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::DynamicsPicturesFolder() + Name + ".png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_DYNAMICS_PICTURES");
}

} // namespace zx::dynamicsformstest
