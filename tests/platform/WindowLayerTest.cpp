/*
 * Exercises the window layer from outside: forms, controls, messages, mouse, touch and wheel
 * input, timers, dialogs and snapshots. A test makes its forms through the fixture, drives them
 * with simulated input or direct calls, and checks what handlers logged, what pixels read back or
 * what the window system reports. Posted messages and deferred frees take effect when the
 * application's queue is drained, so the tests call ProcessMessages at the points where such work
 * must have happened. The application object is shared by the tests, which is why the fixture
 * drains the queue before and after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WindowLayerTest {

using namespace zx;
namespace fs = std::filesystem;

namespace {

// Keeps a list of the forms a test has made and frees them at its end. A test that frees a form
// itself, or lets it free itself, has to take it off the list first.
class WindowLayer : public ::testing::Test {
protected:
    // Draining the queue here lets anything still pending be handled before the test starts to
    // count messages.
    void SetUp() override {
        Application().Initialize();
        Application().ProcessMessages();
    }
    // Frees what is still listed, then drains the queue so that work the frees have posted is done
    // before the next test.
    void TearDown() override {
        for (TCustomForm* f : Forms) f->Free();
        Application().ProcessMessages();
    }
    // Makes a form of type T, hidden as yet, and lists it for TearDown. Tests that need
    // constructor arguments call CreateForm themselves and must add the form to the list on their
    // own.
    template <class T = TForm>
    T* NewForm(int32_t Width = 200, int32_t Height = 120) {
        T* f = CreateForm<T>(nullptr);
        // Without a border the client area has the full size asked for, so client positions and
        // snapshot sizes can be given as plain numbers.
        f->SetBorderStyle(bsNone);
        f->SetBounds(100, 80, Width, Height);
        Forms.push_back(f);
        return f;
    }
    // The form in dark grey, its right half covered by a lighter panel.
    static TPanel* DarkFormWithPanel(TForm* f) {
        f->SetColor(0x282828);
        auto* panel = Make<TPanel>(f);
        panel->SetParent(f);
        // No bevel, so the panel's edge pixels have its plain colour too.
        panel->BevelOuter = bvNone;
        panel->SetColor(0x343434);
        // Covers x 60 to 119 and y 0 to 59. That is the right half of a 120 by 60 form; on a
        // larger form it is a patch with form colour around it.
        panel->SetBounds(60, 0, 60, 60);
        return panel;
    }
    // Forms still to be freed by TearDown, in the order they were made.
    std::vector<TCustomForm*> Forms;
};

// A window-less control that records what reaches it.
class Probe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> Log;
    // Two probes with different fills show by a pixel which of them lies on top.
    uint32_t Fill = clRed;
    void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
        Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseMove(TShiftState, int32_t X, int32_t Y) override {
        Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseUp(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
        Log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    }
    // Logged beside the mouse events, so that the order of click and release can be checked.
    void Click() override { Log.push_back("click"); }

protected:
    void Paint() override {
        Canvas().Brush.Color = Fill;
        Canvas().Brush.Style = bsSolid;
        // A window-less control draws on its parent's surface in the parent's coordinates, so the
        // area to fill is BoundsRect and not a rectangle starting at 0,0.
        Canvas().FillRect(BoundsRect());
    }
};

} // namespace

// Destruction is watched through weak pointers to each component's alive token, which expire with
// it, so no freed object has to be touched.
TEST_F(WindowLayer, OwnersFreeWhatTheyOwnWhileStillWhole) {
    TForm* f = NewForm();
    std::vector<std::string> log;
    auto* a = Make<TLabel>(f);
    a->SetName("A");
    auto* b = Make<TLabel>(f);
    b->SetName("B");
    EXPECT_EQ(f->ComponentCount(), 2);
    // The owner counts its components from 0 in the order they were made: A is 0, B is 1.
    EXPECT_EQ(b->ComponentIndex(), 1);
    // The name was set as "B" and is looked up as "b": the search ignores case.
    EXPECT_EQ(f->FindComponent("b"), b);
    // OnDestroy runs while the components are still there.
    f->OnDestroy = [&](TObject*) { log.push_back("destroy sees " + std::to_string(f->ComponentCount())); };
    std::weak_ptr<bool> aliveA = a->AliveToken();
    // A component freed on its own leaves its owner's list, so the count drops from 2 to 1 and the
    // form does not free it a second time.
    a->Free();
    EXPECT_TRUE(aliveA.expired());
    EXPECT_EQ(f->ComponentCount(), 1);
    // The form is freed by hand below; left in the list, it would be freed again by TearDown.
    Forms.clear();
    std::weak_ptr<bool> aliveB = b->AliveToken();
    f->Free();
    EXPECT_TRUE(aliveB.expired());
    // One component, since A was gone already and B was still alive when OnDestroy ran.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy sees 1"}));
}

// The form and a component it owns write into one log, which shows the order of the two steps.
TEST_F(WindowLayer, CreateFormRunsLoadedThenOnCreate) {
    struct MyForm : TForm {
        std::vector<std::string>* Log;
        // CreateForm hands the arguments after the owner on to this constructor.
        explicit MyForm(TComponent* o, std::vector<std::string>* log) : TForm(o), Log(log) {
            auto* l = Make<Loader>(this);
            l->Log = log;
            // Set in the constructor, so the handler is in place by the time CreateForm calls it.
            OnCreate = [this](TObject*) { Log->push_back("create"); };
        }
        struct Loader : TComponent {
            using TComponent::TComponent;
            std::vector<std::string>* Log = nullptr;
            void Loaded() override {
                TComponent::Loaded();
                Log->push_back("loaded");
            }
        };
    };
    std::vector<std::string> log;
    MyForm* f = CreateForm<MyForm>(nullptr, &log);
    Forms.push_back(f);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "create"}));
    // With no owner given, the application owns the form.
    EXPECT_EQ(f->Owner(), &Application());
    EXPECT_FALSE(f->Visible());
}

// Perform and SendMessage call the handler at once and return its Result; PostMessage only queues,
// which the size of got shows at each step.
TEST_F(WindowLayer, MessagesSentAndPostedByNumber) {
    TForm* f = NewForm();
    std::vector<std::pair<uintptr_t, intptr_t>> got;
    f->SetMessageHandler(1297, [&](TMessage& m) {
        got.push_back({m.WParam, m.LParam});
        m.Result = 42;
    });
    EXPECT_EQ(f->Perform(1297, 1, 2), 42);
    EXPECT_EQ(SendMessage(f->Handle(), 1297, 3, 4), 42);
    // Without a handler the result is 0 and nothing is added to got.
    EXPECT_EQ(f->Perform(1298), 0);   // no handler

    // Posted from another thread, handled on the main thread when the queue drains.
    THandle h = f->Handle();
    // The thread takes a copy of the handle and does not touch the form itself.
    std::thread t([h] { PostMessage(h, 1297, 5, 6); });
    t.join();
    // Still the two direct calls: the post has finished, but its message waits in the queue.
    ASSERT_EQ(got.size(), 2u);
    Application().ProcessMessages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], (std::pair<uintptr_t, intptr_t>{5, 6}));

    // A message posted to a window that is gone by then is dropped.
    PostMessage(h, 1297, 7, 8);
    Forms.clear();
    f->Free();
    // The handle no longer leads to a control, so the message still queued for it finds no
    // receiver.
    EXPECT_EQ(FindControl(h), nullptr);
    Application().ProcessMessages();
    EXPECT_EQ(got.size(), 3u);
}

// Two overlapping probes show that painting and hit testing agree on which control is on top.
TEST_F(WindowLayer, WindowLessControlsArePaintedAndGetTheMouse) {
    TForm* f = NewForm();
    f->SetColor(0x282828);
    auto* p = Make<Probe>(f);
    // Covers x 20 to 49 and y 10 to 29 of the form.
    p->SetBounds(20, 10, 30, 20);
    p->SetParent(f);
    auto* top = Make<Probe>(f);
    top->Fill = clLime;
    // Covers x 40 to 69, so x 40 to 49 belongs to both probes. The one added later lies on top.
    top->SetBounds(40, 10, 30, 20);   // overlaps the right part of p
    top->SetParent(f);
    f->Show();
    f->PaintNow();
    EXPECT_EQ(f->Canvas().Pixel(5, 5), 0x282828u);
    EXPECT_EQ(f->Canvas().Pixel(25, 15), clRed);
    // 45,15 lies within both probes and shows the upper one's colour.
    EXPECT_EQ(f->Canvas().Pixel(45, 15), clLime);

    SimulateMouse(*f, TMouseAction::Down, mbLeft, 25, 15);
    SimulateMouse(*f, TMouseAction::Move, mbLeft, 90, 90);   // captured: still p's, relative to it
    SimulateMouse(*f, TMouseAction::Up, mbLeft, 26, 16);
    // Positions are relative to the control at 20,10: the press at 25,15 gives 5,5 and the
    // captured move to 90,90 gives 70,80. The release at 26,16 is inside the control, so a click
    // comes, and it comes before the release.
    EXPECT_EQ(p->Log, (std::vector<std::string>{"down 5,5", "move 70,80", "click", "up 6,6"}));
    SimulateMouse(*f, TMouseAction::Down, mbLeft, 45, 12);
    SimulateMouse(*f, TMouseAction::Up, mbLeft, 45, 12);
    EXPECT_EQ(top->Log.front(), "down 5,2");   // the top-most control takes the press

    // Hidden and disabled controls are passed over.
    top->SetEnabled(false);
    p->Log.clear();
    SimulateMouse(*f, TMouseAction::Down, mbLeft, 45, 12);
    SimulateMouse(*f, TMouseAction::Up, mbLeft, 45, 12);
    // The same press now falls through to the lower control, whose corner is at 20,10: 45,12
    // becomes 25,2.
    EXPECT_EQ(p->Log.front(), "down 25,2");
    p->Hide();
    f->PaintNow();
    // After the hide and a repaint, the form's own colour is back where the probe was.
    EXPECT_EQ(f->Canvas().Pixel(25, 15), 0x282828u);
}

TEST_F(WindowLayer, TouchReachesThePointerHandlersWithScreenPositions) {
    TForm* f = NewForm();
    f->Show();
    struct Seen {
        uint32_t Msg;
        TPoint Client;
        uint32_t Flags;
    };
    std::vector<Seen> seen;
    // One handler serves all three messages. The message carries just the pointer's id; position
    // and flags are asked for while it is handled. ASSERT_TRUE needs a lambda that returns void,
    // and a failure leaves this lambda, not the test.
    auto handler = [&](TMessage& m) {
        TPointerInfo info;
        ASSERT_TRUE(GetPointerInfo(PointerIdOf(m.WParam), info));
        // The pointer's position is in screen pixels, so it is turned back into the form's
        // coordinates to compare with those simulated.
        seen.push_back({m.Msg, f->ScreenToClient(info.PixelLocation), info.PointerFlags});
    };
    int activations = 0;
    f->SetMessageHandler(WM_POINTERDOWN, handler);
    f->SetMessageHandler(WM_POINTERUPDATE, handler);
    f->SetMessageHandler(WM_POINTERUP, handler);
    f->SetMessageHandler(WM_POINTERACTIVATE, [&](TMessage& m) {
        ++activations;
        m.Result = PA_NOACTIVATE;
    });
    SimulateTouch(*f, TTouchAction::Down, 30, 40);
    SimulateTouch(*f, TTouchAction::Move, 35, 42);
    SimulateTouch(*f, TTouchAction::Up, 35, 42);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Msg, WM_POINTERDOWN);
    EXPECT_EQ(seen[0].Client, (TPoint{30, 40}));
    // The down flag marks the first message alone; moves carry the in-contact flag, and the
    // release carries neither.
    EXPECT_TRUE(seen[0].Flags & POINTER_FLAG_DOWN);
    EXPECT_EQ(seen[1].Msg, WM_POINTERUPDATE);
    EXPECT_EQ(seen[1].Client, (TPoint{35, 42}));
    EXPECT_TRUE(seen[1].Flags & POINTER_FLAG_INCONTACT);
    EXPECT_FALSE(seen[1].Flags & POINTER_FLAG_DOWN);
    EXPECT_EQ(seen[2].Msg, WM_POINTERUP);
    EXPECT_EQ(seen[2].Flags & (POINTER_FLAG_DOWN | POINTER_FLAG_INCONTACT), 0u);
    // The question about activation is asked once for the whole touch, not for each message.
    EXPECT_EQ(activations, 1);
}

// Each handler notes whether Ctrl reads as held at that moment. The eight entries are four press
// and release pairs: mouse with and without Ctrl, touch with Ctrl, touch with Shift.
TEST_F(WindowLayer, CtrlIsHeldWhileTheMouseOrTouchInputThatCarriesItIsHandled) {
    TForm* f = NewForm();
    auto* p = Make<TGraphicControl>(f);
    p->SetBounds(20, 10, 30, 20);
    p->SetParent(f);
    f->Show();
    std::vector<bool> held;
    p->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { held.push_back(CtrlKeyDown()); };
    p->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { held.push_back(CtrlKeyDown()); };
    f->SetMessageHandler(WM_POINTERDOWN, [&](TMessage&) { held.push_back(CtrlKeyDown()); });
    f->SetMessageHandler(WM_POINTERUP, [&](TMessage&) { held.push_back(CtrlKeyDown()); });
    SimulateMouse(*f, TMouseAction::Down, mbRight, 25, 15, ssCtrl);
    SimulateMouse(*f, TMouseAction::Up, mbRight, 25, 15, ssCtrl);
    SimulateMouse(*f, TMouseAction::Down, mbRight, 25, 15);
    SimulateMouse(*f, TMouseAction::Up, mbRight, 25, 15);
    SimulateTouch(*f, TTouchAction::Down, 80, 80, 1, ssCtrl);
    SimulateTouch(*f, TTouchAction::Up, 80, 80, 1, ssCtrl);
    // Shift in place of Ctrl shows that some other modifier does not read as Ctrl.
    SimulateTouch(*f, TTouchAction::Down, 80, 80, 1, ssShift);
    SimulateTouch(*f, TTouchAction::Up, 80, 80, 1, ssShift);
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false, true, true, false, false}));
    // Once the input is handled, Ctrl is no longer held.
    EXPECT_FALSE(CtrlKeyDown());
}

TEST_F(WindowLayer, SizeLimitsAndBorderIconsReachTheWindowBeforeAndAfterShow) {
    TForm* f = NewForm(200, 120);
    // NewForm gives a borderless form; this test needs one with a border that can be dragged.
    f->SetBorderStyle(bsSizeable);
    f->Constraints.MinWidth = 150;
    f->Constraints.MinHeight = 100;
    f->Constraints.MaxWidth = 300;
    f->Constraints.MaxHeight = 200;
    // Limits and icons are set as plain fields here, before there is a shown window. On the shown
    // form the test uses SetConstraints and SetBorderIcons, which pass the change on at once.
    f->BorderIcons = biSystemMenu | biMinimize;
    f->Show();
    TWindowSystemState st = WindowSystemState(*f);
    EXPECT_EQ(st.MinWidth, 150);
    EXPECT_EQ(st.MinHeight, 100);
    EXPECT_EQ(st.MaxWidth, 300);
    EXPECT_EQ(st.MaxHeight, 200);
    EXPECT_TRUE(st.SystemMenu);
    EXPECT_TRUE(st.MinimizeButton);
    EXPECT_FALSE(st.MaximizeButton);

    // The user drags the border beyond the limits: window and form stop at them.
    const struct {
        int32_t AskW, AskH, W, H;
    } drags[] = {{1000, 1000, 300, 200}, {10, 10, 150, 100}, {250, 160, 250, 160}};
    // Each side is held to its range by itself: 1000 by 1000 becomes 300 by 200, 10 by 10 becomes
    // 150 by 100, and 250 by 160 is within the limits and stays.
    for (const auto& d : drags) {
        WindowSystemResize(*f, d.AskW, d.AskH);
        // The state is a snapshot taken by value, so it is asked for again after each resize.
        st = WindowSystemState(*f);
        EXPECT_EQ(st.Bounds.Width(), d.W) << d.AskW;
        EXPECT_EQ(st.Bounds.Height(), d.H) << d.AskH;
        EXPECT_EQ(f->Width(), d.W);
        EXPECT_EQ(f->Height(), d.H);
    }

    // Limits changed on the shown form: a larger maximum lets the window grow at once, a
    // smaller one takes window and form down with it.
    f->SetConstraints({150, 100, 300, 500});
    WindowSystemResize(*f, 300, 450);
    EXPECT_EQ(WindowSystemState(*f).Bounds.Height(), 450);
    EXPECT_EQ(f->Height(), 450);
    f->SetConstraints({150, 100, 300, 240});
    // The height was 450, above the new maximum of 240, and is cut without another resize.
    EXPECT_EQ(WindowSystemState(*f).Bounds.Height(), 240);
    EXPECT_EQ(WindowSystemState(*f).MaxHeight, 240);
    EXPECT_EQ(f->Height(), 240);
    // Without limits any size goes through.
    f->SetConstraints({});
    WindowSystemResize(*f, 640, 30);
    st = WindowSystemState(*f);
    // A maximum of 0 means that there is no limit.
    EXPECT_EQ(st.MaxWidth, 0);
    EXPECT_EQ(st.Bounds.Width(), 640);
    EXPECT_EQ(f->Height(), 30);

    f->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    EXPECT_TRUE(WindowSystemState(*f).MaximizeButton);
    f->SetBorderIcons(biSystemMenu);
    st = WindowSystemState(*f);
    EXPECT_TRUE(st.SystemMenu);
    EXPECT_FALSE(st.MinimizeButton);
    EXPECT_FALSE(st.MaximizeButton);
    EXPECT_TRUE(f->Visible());
    // Changing the buttons leaves the window shown and at its size.
    EXPECT_EQ(st.Bounds.Width(), 640);
}

TEST_F(WindowLayer, AFormFocusesItsActiveControlWhenShownAndWhenFocused) {
    TForm* f = NewForm(200, 120);
    auto* edit = Make<TEdit>(f);
    edit->SetParent(f);
    edit->SetBounds(10, 10, 100, 20);
    auto* other = Make<TEdit>(f);
    other->SetParent(f);
    other->SetBounds(10, 40, 100, 20);
    // Chosen while the form is hidden; the focus itself moves when the form is shown.
    f->SetActiveControl(edit);
    f->Show();
    EXPECT_EQ(FocusedControl(), edit);
    // Focus moved by the user is remembered, and the form hands it on when focused itself.
    other->SetFocus();
    EXPECT_EQ(f->ActiveControl(), other);
    TForm* g = NewForm(100, 100);
    g->Show();
    g->SetFocus();
    // This form has no control to hand the focus to, so it keeps it. That also takes the focus
    // away from the first form, which makes the next step a real return.
    ASSERT_EQ(FocusedControl(), g);
    f->SetFocus();
    EXPECT_EQ(FocusedControl(), other);
    // A freed active control is forgotten (the focus may pass to the one left).
    other->Free();
    TWinControl* active = f->ActiveControl();
    EXPECT_TRUE(active == nullptr || active == edit);
    f->SetFocus();
    // Which control becomes active after the free is left open, but the focus must agree with it:
    // the remaining edit box if there is one, otherwise the form.
    EXPECT_EQ(FocusedControl(), active ? static_cast<TWinControl*>(edit) : f);
}

TEST_F(WindowLayer, ChildFormsAnchorsConstraintsAndBorderWidth) {
    TForm* main = NewForm(400, 300);
    TForm* child = NewForm(100, 80);
    child->SetParent(main);
    child->SetBounds(10, 20, 100, 80);
    child->Constraints.MinWidth = 60;
    child->SetWidth(30);
    // Asked for 30, held at the minimum of 60.
    EXPECT_EQ(child->Width(), 60);
    child->SetBorderWidth(1);
    // The border takes 1 from each side: 60 - 2 = 58.
    EXPECT_EQ(child->ClientWidth(), 58);
    // The child's position of 10,20 inside its parent plus its border of 1 gives 11,21 from the
    // parent's corner.
    EXPECT_EQ(child->ClientOrigin(), (TPoint{main->Left() + 11, main->Top() + 21}));

    auto* right = Make<Probe>(child);
    right->SetParent(child);
    right->SetBounds(40, 5, 10, 10);
    // Tied to the right edge and not the left, so the control moves and keeps its width.
    right->Anchors = akRight | akTop;
    auto* stretch = Make<Probe>(child);
    stretch->SetParent(child);
    stretch->SetBounds(5, 30, 40, 10);
    stretch->Anchors = akLeft | akRight | akTop | akBottom;
    // The width grows from 60 to 90 and the height from 80 to 100, so the client area gains 30 and
    // 20. The right-anchored probe moves from 40 to 70; the one tied to all four sides grows from
    // 40 by 10 to 70 by 30.
    child->SetBounds(10, 20, 90, 100);
    EXPECT_EQ(right->Left(), 70);
    EXPECT_EQ(stretch->Width(), 70);
    EXPECT_EQ(stretch->Height(), 30);
    EXPECT_EQ(right->ExplicitLeft(), 40);   // anchoring leaves the designed position

    main->Show();
    child->Show();
    // A form given a parent counts among the parent's controls like any other child.
    EXPECT_EQ(main->ControlCount(), 1);
    EXPECT_EQ(main->Controls(0), child);
}

TEST_F(WindowLayer, CloseActionsAndModalShow) {
    TForm* f = NewForm();
    TForm* other = NewForm();
    // Another form is the main one, so that f is closed as an ordinary form.
    Application().SetMainForm(other);
    f->Show();
    f->Close();   // default: hide
    EXPECT_FALSE(f->Visible());

    f->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    f->Show();
    std::weak_ptr<bool> alive = f->AliveToken();
    f->Close();
    EXPECT_FALSE(alive.expired());   // freed once the current message is done
    // f was the first form made, so it is the first in the list. It must be taken off before the
    // queue is drained, because the drain frees it.
    Forms.erase(Forms.begin());
    Application().ProcessMessages();
    EXPECT_TRUE(alive.expired());

    TForm* dialog = NewForm();
    std::vector<std::string> log;
    dialog->OnClose = [&](TObject*, TCloseAction&) { log.push_back("close"); };
    // Posted beforehand, because ShowModal does not return until there is an answer; the dialog's
    // own message loop runs this and so ends the wait.
    MainThreadQueue().Post([&] {
        log.push_back("answer");
        dialog->SetModalResult(mrYes);
    });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_FALSE(dialog->Visible());
    // An answer given through the modal result still goes through OnClose before ShowModal
    // returns.
    EXPECT_EQ(log, (std::vector<std::string>{"answer", "close"}));
    // The application must let go of this form before TearDown frees it.
    Application().SetMainForm(nullptr);
}

TEST_F(WindowLayer, TimersFireOnlyWhenEnabled) {
    TForm* f = NewForm();
    auto* t = Make<TTimer>(f);
    int ticks = 0;
    t->OnTimer = [&](TObject*) { ++ticks; };
    t->SetEnabled(false);
    // Fire stands for a tick without any waiting; a disabled timer ignores it.
    t->Fire();
    EXPECT_EQ(ticks, 0);
    t->SetEnabled(true);
    t->Fire();
    EXPECT_EQ(ticks, 1);
    // The real timer runs from the message loop.
    t->SetInterval(5);
    // Stops as soon as three ticks are counted, one of them from Fire above. With a pause of at
    // least 2 ms a round, a slow machine gets at least 400 ms for the other two.
    for (int i = 0; i < 200 && ticks < 3; ++i) {
        Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(ticks, 3);
}

TEST_F(WindowLayer, AttentionBoxAndDialogsAnswerThroughHooks) {
    std::vector<TMessageBoxRequest> boxes;
    // The hook answers in place of a real box, which would wait for a person.
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        boxes.push_back(r);
        return mrOk;
    });
    ShowAttentionBox("Damaged file");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Attention");
    EXPECT_EQ(boxes[0].Text, "Damaged file");
    EXPECT_EQ(boxes[0].Type, mtWarning);

    TForm* f = NewForm();
    auto* save = Make<TSaveDialog>(f);
    save->Filter = "Sessions (*.ses)|*.ses";
    // The hook takes the base type for open and save dialogs alike; IsSaveDialog tells them apart.
    // Its return value becomes that of Execute, and the name it sets stays in the dialog.
    SetFileDialogHook([](TOpenDialog& d) {
        EXPECT_TRUE(d.IsSaveDialog());
        d.FileName = "/tmp/a.ses";
        return true;
    });
    EXPECT_TRUE(save->Execute());
    EXPECT_EQ(save->FileName, "/tmp/a.ses");
}

TEST_F(WindowLayer, AReplacedAttentionBoxEndsWithTheResetAndTheWindowSystemsBoxStays) {
    std::vector<std::string> replaced;
    SetAttentionBox([&](const std::string& Text) { replaced.push_back(Text); });
    ResetAllUnits();
    std::vector<TMessageBoxRequest> boxes;
    // Set after the reset, so that the reset cannot take this hook away as well.
    SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        boxes.push_back(r);
        return mrOk;
    });
    ShowAttentionBox("Damaged file");
    EXPECT_TRUE(replaced.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Attention");
}

TEST_F(WindowLayer, SnapshotShowsChildWindowsAndSavesAsPng) {
    TForm* f = NewForm(120, 60);
    DarkFormWithPanel(f);
    f->Show();
    TBitmap32 shot = f->Snapshot();
    ASSERT_EQ(shot.Width(), 120);
    // 10,10 lies left of the panel and 90,30 on it, so both windows must have gone into the one
    // picture. WinColor brings a bitmap pixel into the form that SetColor takes.
    EXPECT_EQ(WinColor(shot.Pixel(10, 10)), 0x282828u);
    EXPECT_EQ(WinColor(shot.Pixel(90, 30)), 0x343434u);
    // The process id keeps test programs running side by side from writing the same file.
    fs::path file = fs::temp_directory_path() / ("zx_form_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(f->SaveSnapshot(file.string()));
    TBitmap32 back;
    ASSERT_TRUE(back.LoadFromFile(file.string()));
    EXPECT_EQ(WinColor(back.Pixel(90, 30)), 0x343434u);
    fs::remove(file);
}

TEST_F(WindowLayer, AChildHiddenBeforeItsFormAppearsStaysHidden) {
    TForm* f = NewForm(120, 60);
    TPanel* panel = DarkFormWithPanel(f);
    panel->Hide();
    f->Show();
    // 90,30 is inside the panel's area, so the form's colour there means that showing the form did
    // not bring the panel up with it.
    EXPECT_EQ(WinColor(f->Snapshot().Pixel(90, 30)), 0x282828u);
    panel->Show();
    EXPECT_EQ(WinColor(f->Snapshot().Pixel(90, 30)), 0x343434u);
}

// A window's pixels are made once, at the size it is shown with: a form and its panel built
// hidden and sized again and again have none until the form is shown; then each has them at
// its last size before anything is painted; a panel shown later, or sized while shown, takes
// them at once. Outside its pixels a canvas reads clNone.
TEST_F(WindowLayer, AWindowTakesItsPixelsWhenShownAtTheSizeItIsShownWith) {
    TForm* f = NewForm(200, 120);
    TPanel* panel = DarkFormWithPanel(f);
    auto* later = Make<TPanel>(f);
    later->SetParent(f);
    later->BevelOuter = bvNone;
    later->SetColor(0x505050);
    later->Hide();
    // The last round counts: w = 150 gives a form of 150 by 90, a panel of 50 by 60 and a later
    // panel of 75 by 30. The round with 260 would show if a larger, earlier size had been kept.
    for (const int32_t w : {260, 90, 150}) {
        f->SetBounds(100, 80, w, 90);
        panel->SetBounds(60, 0, w / 3, 60);
        later->SetBounds(0, 60, w / 2, 30);
    }
    // Sizes after the last round of the loop above; change them together.
    const struct {
        const char* Name;
        TWinControl* Window;
        int32_t Width, Height;
    } windows[] = {{"form", f, 150, 90}, {"panel", panel, 50, 60}, {"panel shown later", later, 75, 30}};
    for (const auto& c : windows) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Window->Canvas().Pixel(0, 0), clNone);
    }
    f->Show();
    for (const auto& c : windows) {
        SCOPED_TRACE(c.Name);
        const bool shown = c.Window != later;
        // The last pixel inside must exist and, below, the first one past each edge must not,
        // which pins the size exactly.
        EXPECT_EQ(c.Window->Canvas().Pixel(c.Width - 1, c.Height - 1) != clNone, shown);
        EXPECT_EQ(c.Window->Canvas().Pixel(c.Width, c.Height - 1), clNone);
        EXPECT_EQ(c.Window->Canvas().Pixel(c.Width - 1, c.Height), clNone);
    }
    later->Show();
    EXPECT_NE(later->Canvas().Pixel(74, 29), clNone);
    // Sized while shown: at once, larger and smaller.
    panel->SetBounds(60, 0, 80, 70);
    EXPECT_NE(panel->Canvas().Pixel(79, 69), clNone);
    later->SetBounds(0, 60, 40, 30);
    EXPECT_NE(later->Canvas().Pixel(39, 29), clNone);
    // The panel was 75 wide and is 40 now, so x 40 is the first column outside it.
    EXPECT_EQ(later->Canvas().Pixel(40, 29), clNone);
    const TBitmap32 shot = f->Snapshot();
    EXPECT_EQ(WinColor(shot.Pixel(10, 10)), 0x282828u);
    // The last pixel of each panel as placed now: 60 + 80 - 1 = 139 and 69 for the first, 39 and
    // 60 + 30 - 1 = 89 for the second.
    EXPECT_EQ(WinColor(shot.Pixel(139, 69)), 0x343434u);
    EXPECT_EQ(WinColor(shot.Pixel(39, 89)), 0x505050u);
}

TEST_F(WindowLayer, EditBoxKeysFocusAndDialogCodes) {
    TForm* f = NewForm();
    f->Show();
    auto* e = Make<TEdit>(f);
    e->SetParent(f);
    std::vector<int> keys;
    int exits = 0;
    // The key comes by reference: setting it to 0 swallows it, as is done here for Return after it
    // has been noted.
    e->OnKeyPress = [&](TObject*, char& k) {
        keys.push_back(uint8_t(k));
        if (k == char(VK_RETURN)) k = 0;
    };
    e->OnExit = [&](TObject*) { ++exits; };
    e->SetText("ab");
    EXPECT_FALSE(e->Modified());
    e->SetFocus();
    EXPECT_TRUE(e->Focused());
    SimulateKey(*e, 'C', 'c');
    EXPECT_EQ(e->Text(), "abc");
    EXPECT_TRUE(e->Modified());
    SimulateKey(*e, VK_RETURN);
    // Tab moves the focus on, unless the control asks for it.
    SimulateKey(*e, VK_TAB);
    // Asks for Tab as input, so the next Tab goes to OnKeyPress instead of moving the focus.
    e->SetMessageHandler(WM_GETDLGCODE, [](TMessage& m) { m.Result = DLGC_WANTTAB; });
    e->SetFocus();
    SimulateKey(*e, VK_TAB);
    // Two Tabs were sent but 9 is here once: the first was used to move the focus and did not
    // reach OnKeyPress.
    EXPECT_EQ(keys, (std::vector<int>{'c', 13, 9}));
    f->SetFocus();
    EXPECT_GE(exits, 1);
}

TEST_F(WindowLayer, AModalBoxOpenedByAPressEndsThatPress) {
    // The box takes the release from the window system: the pressed control never gets it.
    struct PressProbe : Probe {
        using Probe::Probe;
        std::function<void()> OnPress;
        void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
            Probe::MouseDown(B, S, X, Y);
            // Called after the press is logged, so what the box causes comes later in the log.
            if (OnPress) OnPress();
        }
    };
    std::vector<std::string> seenByTheBox;
    // The setters return the hook in place before, which is put back at the end of the test.
    TMessageBoxHook boxBefore = SetMessageBoxHook([&](const TMessageBoxRequest&) { return mrOk; });
    TFileDialogHook dialogBefore = SetFileDialogHook([&](TOpenDialog&) { return false; });
    const struct {
        const char* Name;
        std::function<void(TForm*)> Open;
    } cases[] = {
        {"message box", [](TForm*) { MessageBox("Text", "Caption", mtInformation, mbOK); }},
        {"file dialog", [](TForm* f) { Make<TOpenDialog>(f)->Execute(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* f = NewForm();
        f->Show();
        auto* p = Make<PressProbe>(f);
        p->SetParent(f);
        p->SetBounds(10, 10, 40, 30);
        PressProbe* probe = p;
        p->OnPress = [&, probe, f] {
            c.Open(f);
            // Copied while still inside the press, right after the box has returned: the release
            // must be in the log by then, not come afterwards.
            seenByTheBox = probe->Log;
        };
        SimulateMouse(*p, TMouseAction::Down, mbLeft, 5, 6);
        // The press is ended with a release at its own position and without a click.
        EXPECT_EQ(seenByTheBox, (std::vector<std::string>{"down 5,6", "up 5,6"}));
        // A capture left behind would send the following mouse events to the pressed control.
        EXPECT_EQ(GetCaptureControl(), nullptr);
        // Moves after the box are the window's again, not the ended press's.
        SimulateMouse(*f, TMouseAction::Up, mbLeft, 150, 100);
        SimulateMouse(*f, TMouseAction::Move, mbLeft, 160, 100);
        EXPECT_EQ(p->Log, (std::vector<std::string>{"down 5,6", "up 5,6"}));
    }
    SetMessageBoxHook(boxBefore);
    SetFileDialogHook(dialogBefore);
}

TEST_F(WindowLayer, ACheckBoxTicksOnTheMouseAndTellsOnlyThen) {
    TForm* f = NewForm();
    f->Show();
    auto* box = Make<TCheckBox>(f);
    box->SetParent(f);
    box->SetBounds(10, 10, 120, 20);
    box->SetCaption("Logging");
    int clicks = 0;
    std::vector<bool> seen;
    box->OnClick = [&](TObject* Sender) {
        ++clicks;
        seen.push_back(static_cast<TCheckBox*>(Sender)->Checked());
    };
    EXPECT_FALSE(box->Checked());
    // The program's tick fires nothing.
    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 0);
    // The person's clicks on the box: the tick changes first, then OnClick.
    for (bool expected : {false, true}) {
        SimulateMouse(*box, TMouseAction::Down, mbLeft, 6, 10);
        SimulateMouse(*box, TMouseAction::Up, mbLeft, 6, 10);
        EXPECT_EQ(box->Checked(), expected);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // A press that ends outside the box changes nothing.
    SimulateMouse(*box, TMouseAction::Down, mbLeft, 6, 10);
    // 300,100 is outside the 120 by 20 box, so the press is given up.
    SimulateMouse(*box, TMouseAction::Up, mbLeft, 300, 100);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 2);
    box->SetEnabled(false);
    SimulateMouse(*box, TMouseAction::Down, mbLeft, 6, 10);
    SimulateMouse(*box, TMouseAction::Up, mbLeft, 6, 10);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 2);
}

// A wheel turn over a child window goes as WM_MOUSEWHEEL, turn in the high word and screen
// point packed, to the nearest window outwards that handles it; with none, nobody hears it.
TEST_F(WindowLayer, AWheelTurnReachesTheNearestWindowThatHandlesIt) {
    TForm* f = NewForm();
    TPanel* panel = DarkFormWithPanel(f);
    f->Show();
    Application().ProcessMessages();
    struct tTurn {
        int32_t Delta;
        TPoint Screen;
    };
    std::vector<tTurn> heard;
    // Sent before there is a handler: it must leave no trace, which is why two turns are expected
    // below and not three.
    SimulateWheel(*panel, 10, 10, 120);
    f->SetMessageHandler(WM_MOUSEWHEEL, [&](TMessage& M) {
        const auto lparam = static_cast<uint32_t>(M.LParam);
        // The high word is read as a signed 16-bit number. A turn of -240 travels as 0xFF10, which
        // would read as 65296 without the sign.
        heard.push_back({static_cast<int16_t>(static_cast<uint16_t>(M.WParam >> 16)),
                         {int16_t(lparam & 0xFFFF), int16_t(lparam >> 16)}});
    });
    // The panel has no handler of its own, so the turn goes outwards to the form, still with the
    // screen point below the mouse.
    SimulateWheel(*panel, 10, 10, 120);
    SimulateWheel(*f, 5, 5, -240);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Delta, 120);
    EXPECT_EQ(heard[0].Screen, panel->ClientToScreen({10, 10}));
    EXPECT_EQ(heard[1].Delta, -240);
    EXPECT_EQ(heard[1].Screen, f->ClientToScreen({5, 5}));
}

TEST_F(WindowLayer, AMemoAddsLinesAtItsEnd) {
    TForm* f = NewForm();
    auto* memo = Make<TMemo>(f);
    memo->SetParent(f);
    memo->AddLine("one");
    // An empty line counts as a line and must not vanish between its neighbours.
    memo->AddLine("");
    memo->AddLine("three");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"one", "", "three"}));
    memo->Clear();
    // The byte E9 followed by a plain letter is not valid UTF-8, so any conversion on the way
    // would change it.
    memo->AddLine("\xe9t\xe9");   // 8-bit text stays itself
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"\xe9t\xe9"}));
    // Thousands of lines stay cheap: each is added where the text ends.
    for (int i = 0; i < 5000; ++i) memo->AddLine(std::to_string(i));
    // The one line from before plus 5000 added ones; the numbers start at 0, so the last reads
    // 4999.
    EXPECT_EQ(memo->LineCount(), 5001);
    EXPECT_EQ(memo->Lines().back(), "4999");
}

}  // namespace zx::test_WindowLayerTest
