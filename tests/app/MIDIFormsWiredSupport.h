#pragma once
// The snapshot MIDI forms on a loaded show, wired as the program is, with the local I/O board
// played by the test on a pseudo-terminal: three snapshots "Intro", "Verse", "Outro" (the
// second current), touches on grid cells and controls, keypad typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LiveSecurity.h"
#include "links/LocalIOInterface.h"
#include "platform/widgets/Input.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/forms/MIDIProgramForm.h"
#include "snapshots/forms/MIDIcontrolForm.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/TouchServices.h"

namespace zx::midiwired {

inline std::string H(const std::string& Bytes) { return ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())); }

class MIDIBoardFixture : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("midi.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        l.Clear();
        for (const char* name : {"Intro", "Verse", "Outro"}) {
            auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
            s->Name = name;
            l.Add(std::move(s));
        }
        l.CurrentSnapshotIndex = 1;
        auto m = std::make_unique<tSurfaceSerialMessenger>(0, 2, 115200);
        M = m.get();
        ASSERT_NE(M->GetComPort(), nullptr);
        LocalIOOpen(LocalIOBoard(), std::move(m));
    }
    void TearDown() override {
        if (MIDIProgramForm()) MIDIProgramForm()->Free();
        if (MIDIcontrolForm()) MIDIcontrolForm()->Free();
        if (MIDIListForm()) MIDIListForm()->Free();
        if (MIDIDevicesForm()) MIDIDevicesForm()->Free();
        LocalIOClose(LocalIOBoard());
        ControllerSettings().ConsoleLockState = 0;
        LiveSecurityState().Sections = 0;
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    // The test screen is narrower than the form: it moves left until the column is on it.
    static TPoint CellPoint(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        F.SetBounds(std::min(0, 400 - (F.Grid->Left() + (r.Left + r.Right) / 2)), 0, F.Width(), F.Height());
        return {F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2};
    }
    static void TapCell(TListForm& F, int32_t Col, int32_t Row) {
        const TPoint p = CellPoint(F, Col, Row);
        Tap(F, p.X, p.Y);
    }
    // The right mouse button, on the grid itself.
    static void RightClickCell(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        const int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        SimulateMouse(*F.Grid, TMouseAction::Down, mbRight, x, y);
        SimulateMouse(*F.Grid, TMouseAction::Up, mbRight, x, y);
    }
    // A control on the form or on a panel or frame of it.
    static void TapControl(TForm& F, const TControl& C) {
        int32_t left = C.Left(), top = C.Top();
        for (const TControl* p = C.Parent(); p && p != &F; p = p->Parent()) {
            left += p->Left();
            top += p->Top();
        }
        F.SetBounds(std::min(0, 300 - left), 0, F.Width(), F.Height());
        Tap(F, left + C.Width() / 2, top + C.Height() / 2);
    }
    // A touch puts the cursor on a cell, a touch on the cursor opens it for the keypad.
    static void EditCell(TListForm& F, int32_t Col, int32_t Row) {
        TapCell(F, Col, Row);
        if (!F.Grid->EditorShown()) TapCell(F, Col, Row);
        EXPECT_TRUE(F.Grid->EditorShown());
    }
    static void Type(TListForm& F, const std::string& Text, uint16_t Key = VK_RETURN) {
        TEdit* editor = F.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 12; ++i) SimulateKey(*editor, VK_BACK);
        for (char ch : Text) SimulateKey(*editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(*F.Grid->InplaceEditor(), Key, static_cast<char>(Key));
    }
    static std::vector<std::string> Row(TListForm& F, int32_t R, int32_t Cols = 10) {
        std::vector<std::string> cells;
        for (int32_t c = 0; c < Cols; ++c) cells.push_back(F.Grid->Cells(c, R));
        return cells;
    }
    bool BoardSends(const std::string& HexText) { return Unit.Write(HexText, M->GetComPort()); }
    // The board link's service until Done: one service drains within a time budget, which a
    // loaded machine can spend on the first of several messages.
    static bool ServiceUntil(const std::function<bool()>& Done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            LocalIOService(LocalIOBoard());
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // One tick of the board link's service, as the program drains it.
    static void ServiceTick() { LocalIOBoard().ServiceTimer->Fire(); }
    static std::string Stored(int32_t Snapshot) {
        const tConsoleSnapshot* s = SnapshotList().Snapshot(Snapshot);
        return s && s->MIDIlist ? H(s->MIDIlist->MIDIstrings) : std::string();
    }

    testsupport::tSurfacePeer Unit{2};
    tSurfaceSerialMessenger* M = nullptr;
};

using Cells = std::vector<std::string>;

} // namespace zx::midiwired
