#pragma once
// Strip section frames in a strip bound to a channel of a loaded console session, wired as the
// program is: a strip that stacks frames and binds them as the strip kinds do, the session with
// channels of every stereo mode, controller changes that reach the frames through their
// tallies, and the frames' pictures against reviewed reference PNGs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/Channel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/TouchFram.h"

namespace zx::sectionframes {

// A strip that stacks section frames from its top and binds them as the strip kinds do: its
// keys, knobs and sliders send their changes to their controllers, its readouts show theirs.
class TSectionStripForm : public TChannelForm {
public:
    // As a strip kind whose controls all take touches.
    explicit TSectionStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        AllowButtonTouch = true;
        AllowFaderTouch = true;
    }

    template <class F> F* Add() {
        F* f = Make<F>(this);
        f->SetParent(this);
        f->SetBounds(0, NextTop, f->Width(), f->Height());
        NextTop += f->Height();
        f->Loaded();
        for (int32_t i = 0; i < f->ComponentCount(); ++i) {
            auto* c = dynamic_cast<tIndicator32*>(f->Components(i));
            if (!c || c->Left() >= 88) continue;
            if (c->ControlType == ctlButton || c->ControlType == ctlRotary || c->ControlType == ctlHSlider)
                c->OnChange = [this](TObject* S) { ControllerChange(S); };
            else if (auto* l = dynamic_cast<tPXLabel32*>(c); l && l->Name().ends_with("Readout"))
                l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        }
        return f;
    }
    int32_t NextTop = 0;
};

// Mono, stereo, LCR, LCRS and 5.1 inputs, and the usual busses.
inline tConsoleRec FramesRec() { return treetest::SmallRec({2, 1, 1, 1, 0, 1}); }

class SectionFrameFixture : public mainunittest::MainFormFixture {
protected:
    void LoadConsole(uint8_t ConsoleType = 14, tConsoleRec Rec = FramesRec()) {
        MakeForm().LoadSession(WriteSession("frames.ses", ConsoleType, Rec));
        ASSERT_NE(Console(), nullptr);
        // The strip sits on the main form; drawn controls paint only while every window above
        // them is shown.
        Form->Show();
        Strip = CreateForm<TSectionStripForm>(Form);
        Strip->SetBounds(0, 0, 85, 900);
        Strip->Show();
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        MainFormFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    // The first channel of the kind (ID high byte) with that many legs.
    static tChannel* ChannelOf(uint8_t Kind, uint8_t StereoMode) {
        for (uint16_t n = 0; n < 256; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(Kind << 8 | n));
                c && c->DataRec.StereoMode == StereoMode)
                return c;
        return nullptr;
    }
    // A recalled value, as a snapshot sets it: the frames hear it through their tallies.
    static void Recall(tChannel& Ch, uint8_t Module, uint8_t Band, uint8_t Parameter, float Value) {
        tController* k = Ch.FindController(Module, Band, Parameter);
        ASSERT_NE(k, nullptr) << int(Module) << "/" << int(Band) << "/" << int(Parameter);
        k->SetFromSnapshot(true, Value);
        Settle();
    }
    TSectionStripForm* Strip = nullptr;
};

// The frame's background as the strip gives it, for the channel kind.
inline void GiveBackground(TTouchFrame& Frame, tPXBevel32& Bevel, int32_t Kind) {
    TBitmap32* b = GetFormBackground(Frame.Name(), Kind, Frame.Height(), false, false);
    ASSERT_NE(b, nullptr) << Frame.Name();
    Bevel.SetGlyphs(std::make_shared<TBitmap32>(*b));
}

// The reviewed pictures of the section frames, beside the strip backgrounds' references.
inline std::string SectionFramePicturesFolder() {
    return testsupport::BackgroundPicturesFolder() + "../section_frames/";
}

// ZX_WRITE_FRAME_PICTURES=1 writes the references that are missing, to be reviewed by eye.
inline void ExpectFramePicture(TWinControl& Frame, const std::string& Name) {
    Frame.PaintNow();
    const TBitmap32 shot = Frame.Snapshot();
    testsupport::ExpectMatchesReference(shot, SectionFramePicturesFolder() + Name + ".png",
                                        shot.Width() * shot.Height() / 100, "ZX_WRITE_FRAME_PICTURES");
}

// The names of the frame's visible controls inside its shown 85 pixels.
inline std::vector<std::string> VisibleControls(const TComponent& Frame) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < Frame.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<const tIndicator32*>(Frame.Components(i)); c && c->Visible() && !c->Name().empty())
            v.push_back(c->Name());
    return v;
}

// Every tally lies right of the shown 85 pixels (from LeftAtLeast) and is never shown.
inline void ExpectTalliesOutside(const TComponent& Frame, int32_t Count, int32_t LeftAtLeast = 88) {
    int32_t n = 0;
    for (int32_t i = 0; i < Frame.ComponentCount(); ++i) {
        auto* c = dynamic_cast<const tIndicator32*>(Frame.Components(i));
        if (!c || c->Name().find("Tally") == std::string::npos) continue;
        ++n;
        EXPECT_GE(c->Left(), LeftAtLeast) << c->Name();
        EXPECT_FALSE(c->Visible()) << c->Name();
    }
    EXPECT_EQ(n, Count);
}

} // namespace zx::sectionframes
