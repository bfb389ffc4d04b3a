#pragma once
// The expanded dynamics rows and views on a loaded session's channels, wired as the program is,
// with the bank strips and the surface emulator of surface 1 (tests/channel_forms): the aux
// rows' rotaries and switches the views bind, turned and pressed by the unit, and the views'
// pictures against reviewed references.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "platform/Bitmap32.h"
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
    TChannelForm* Strip1 = nullptr;
    tChannel* Input = nullptr;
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
