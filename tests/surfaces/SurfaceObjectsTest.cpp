// Surface objects against a surface emulator on 127.0.0.1: what each object sends, byte for
// byte as framed on the wire, and what the surface's key, fader and rotary messages do to the
// objects they address.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceObjectsTest {

namespace {

using testsupport::PeerReads;
using testsupport::WaitUntil;

// Joins a list of surface objects to an emulated surface over a connection that SetUp opens and
// TearDown closes. In one direction an object's setter sends a frame, and the emulator's end
// compares the bytes; in the other, Deliver sends a frame from the emulator, takes it in through
// the first messenger and hands it to the object it names. Brightness and emulation are settings
// shared by the objects, so the order of the cases within a test matters. The last tests need no
// connection: they work on a list, a whole surface or a single LCD.
struct tObjectsFixture : ::testing::Test, testsupport::tSurfaceEmulator {
    tSurfaceObjectList Objects;
    void SetUp() override { ASSERT_TRUE(Connect()); }
    void TearDown() override { Disconnect(); }
    // Gives the object to the list and returns a plain reference to it. The reference is taken
    // before the move, because Object is empty afterwards, and it stays valid as long as the list
    // keeps the object.
    template <class T>
    T& Add(std::unique_ptr<T> Object) {
        T& o = *Object;
        Objects.Add(std::move(Object));
        return o;
    }
    // Reads away what the objects have already sent, so that a later check sees just the frames
    // that follow.
    void Drain() {
        while (!Quiet()) PeerReads(Emulator, 1);
    }
    // The emulator sends a frame; the message reaches the object its key names, as the surface
    // finds it: a switch or rotary message of 3 bytes names n - 256, a touch names its fader,
    // the LCD codes their LCD.
    tSurfaceObject* Deliver(const std::string& Frame) {
        auto bytes = Hex(Frame);
        EXPECT_EQ(Emulator.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000), static_cast<int32_t>(bytes.size()));
        tSurfaceMessage m;
        // The frame needs time to cross the connection, so the messenger is polled until a message
        // comes out. A message that is empty or has no key byte gives null below.
        WaitUntil([&] {
            SurfaceMessengers()[0]->ReceiveMessage(m);
            return !m.empty();
        });
        if (m.size() < 2) return nullptr;
        // Touches and LCD codes (78 hex and up) differ from the code their object is listed under,
        // so they are mapped to it; other codes are used as they come.
        tSurfaceObjectID id{m[1], m[0] == otFaderTouch ? otFader : m[0] >= 120 ? otLCD : m[0], 0};
        // Key 23 becomes 23 - 256 = -233, which is ff17 in 16 bits. This keeps a key apart from
        // the LED that has the same code and number and is listed under 0017.
        if ((m[0] == otSwitch || m[0] == otRotary) && m.size() == 3) id.ObjectID = ControlObjectID(m[1]);
        tSurfaceObject* o = Objects.Find(id);
        if (o) o->ReceiveMessage(m);
        return o;
    }
};

TEST_F(tObjectsFixture, ObjectsSendTheirStateFramedOnTheWire) {
    // The number 1302 is 0x0516 and leaves high byte first, as 05 16.
    auto& led = Add(std::make_unique<tSurfaceLed>(0, 1302, false));
    auto& ring = Add(std::make_unique<tSurfaceRGBLed>(0, 7));
    auto& fader = Add(std::make_unique<tSurfaceFader>(0, 3));
    auto& lcd = Add(std::make_unique<tSurfaceLCD>(0, 19));
    // The cases build on one another: a brightness factor stays until the next case sets it, and
    // the second section's meter needs the context 33 of the case before. Full brightness 15 is
    // multiplied by the factor and rounded: 0.1 gives 1.5 and sends 2, 0.05 gives 0.75 and sends
    // 1, 0.01 gives 0.15 and sends 0. At factor 1 the ring's 255, 128, 0 become 15, 8, 0.
    struct {
        const char* What;
        std::function<void()> Do;
        const char* Wire;
    } cases[] = {
        {"LED on, factor 0.1 (1.5 to even)", [&] { SurfaceObjectSettings().LEDBrightnessFactor = 0.1f; led.SetOn(true); },
         "05 34 05 16 02 56"},
        {"LED dimmed but on", [&] { SurfaceObjectSettings().LEDBrightnessFactor = 0.05f; led.Resend(); }, "05 34 05 16 01 55"},
        {"LED too dim", [&] { SurfaceObjectSettings().LEDBrightnessFactor = 0.01f; led.Resend(); }, "05 34 05 16 00 54"},
        {"ring colour", [&] { SurfaceObjectSettings().LEDBrightnessFactor = 1; ring.SetColour(255 + 128 * 256); },
         "07 37 00 07 0f 08 00 5c"},
        {"fader position", [&] { fader.SetPosition(200); }, "04 32 03 c8 01"},
        {"fader resend", [&] { fader.Resend(); }, "04 32 03 c8 01  04 3d 03 00 44  04 3e 03 00 45"},
        {"LCD border", [&] { lcd.SetBorderColour(0x030201); }, "06 78 13 01 02 03 97"},
        {"LCD text", [&] { lcd.SendText(17, 1, "BANK"); }, "09 80 13 11 01 42 41 4e 4b ca"},
        {"LCD clear", [&] { lcd.Clear(); }, "06 78 13 00 00 00 91  06 7a 13 00 00 00 93  04 7e 13 12 a7"},
        {"cleared LCD resend", [&] { lcd.Resend(); },
         "06 78 13 00 00 00 91  06 7a 13 00 00 00 93  04 7e 13 12 a7  04 8e 13 00 a5  06 82 13 00 00 00 9b"},
        {"dynamics meter types", [&] { lcd.SetContext(33); lcd.SendDynamicsMeterTypes(1, 2, 3); },
         "04 7e 13 21 b6  06 96 13 01 02 03 b5"},
        {"compressor meter of the second section", [&] { lcd.SendCompressorMeter(1, 40); }, "04 92 13 28 d1"},
        {"gate LEDs", [&] { lcd.SendGateLEDs(0, 1, 0, 1); }, "04 91 13 05 ad"},
        {"meter levels", [&] { lcd.SetMeterCount(3); lcd.SetMeterLevel(0, 10); lcd.SetMeterLevel(1, 20);
                               lcd.SetMeterLevel(2, 30); lcd.SendMeterLevels(); }, "06 8c 13 0a 14 1e e1"},
    };
    for (auto& c : cases) {
        c.Do();
        // Going through Hex and back leaves single blanks between the bytes, so the double blanks
        // that part frames in the table do not count.
        EXPECT_EQ(Wire(c.Wire), ToHex(Hex(c.Wire))) << c.What;
    }
    // SetMeterLevel just collects the levels; SendMeterLevels puts all three into one frame (0a 14
    // 1e) and clears this mark.
    EXPECT_FALSE(lcd.MeterLevelsChanged);
}

TEST_F(tObjectsFixture, WhatWouldChangeNothingOrHasNoPlaceSendsNothing) {
    auto& led = Add(std::make_unique<tSurfaceLed>(0, 5, false));
    auto& fader = Add(std::make_unique<tSurfaceFader>(0, 3));
    auto& lcd = Add(std::make_unique<tSurfaceLCD>(0, 19));
    // Slot 17 is the last one for text, so 18 is refused. Setting context 1 sends a frame of its
    // own, which Drain must remove before the meter call can be judged. The emulation setting
    // stays on once made, so a case placed behind it would run under it too.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"LED already off", [&] { led.SetOn(false); }},
        {"fader already at 0", [&] { fader.SetPosition(0); fader.SetBackstop(0); fader.SetDetent(0); }},
        {"text slot 18", [&] { lcd.SendText(18, 0, "X"); lcd.SetTextColour(18, 5); }},
        {"dynamics outside its layout", [&] { lcd.SetContext(1); Drain(); lcd.SendCompressorMeter(1, 40); }},
        {"LED while the program plays the surface", [&] { SurfaceObjectSettings().SurfaceEmulation = true; led.SetOn(true); }},
    };
    for (auto& [what, action] : cases) {
        action();
        EXPECT_TRUE(Quiet()) << what;
    }
    EXPECT_EQ(lcd.GetText(18), "");
}

TEST_F(tObjectsFixture, ATextLongerThanAMessageHoldsIsCutToTheLongestThatFits) {
    auto& lcd = Add(std::make_unique<tSurfaceLCD>(0, 19));
    // L = 255 leaves 254 message bytes, and code, key, slot and style take four of them, hence 250
    // characters. The checksum comes from 255 + 128 + 19 + 0 + 2 + 16250 = 16654, which is 14
    // modulo 256.
    lcd.SendText(0, 2, std::string(300, 'A'));
    // L = 255: code, key, slot, style and 250 characters; C = (255 + 128 + 19 + 0 + 2 + 250 x 65) mod 256.
    const std::string head = "ff 80 13 00 02";
    auto wire = Hex(PeerReads(Emulator, 256));
    ASSERT_EQ(wire.size(), 256u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(wire.begin(), wire.begin() + 5)), ToHex(Hex(head)));
    EXPECT_EQ(std::count(wire.begin() + 5, wire.end() - 1, 'A'), 250);
    EXPECT_EQ(wire.back(), static_cast<uint8_t>((255 + 128 + 19 + 0 + 2 + 250 * 65) % 256));
    // The object keeps the text as it was sent, not the 300 characters it was given.
    EXPECT_EQ(lcd.GetText(0), std::string(250, 'A'));
}

TEST_F(tObjectsFixture, TheSurfacesMessagesReachTheObjectsTheyName) {
    auto& fader = Add(std::make_unique<tSurfaceFader>(0, 3));
    auto rotary = std::make_unique<tSurfaceRotary>(0, 7, true);
    // The ring LED has to be taken out before the rotary moves into the list, because the local
    // pointer is empty after that move. Both are then owned by the list, under IDs of their own.
    Add(rotary->TakeRGBLed());
    auto& knob = Add(std::move(rotary));
    auto& pot = Add(std::make_unique<tSurfacePot>(0, 9));
    auto& lcd = Add(std::make_unique<tSurfaceLCD>(0, 19));
    lcd.SetMeterCount(3);
    std::vector<std::string> changes;
    for (int i = 0; i < Objects.Count(); ++i)
        Objects.Items(i)->OnChange = [&](tSurfaceObject& o) { changes.push_back(o.IDtoString()); };
    int touches = 0, meters = 0;
    fader.OnTouch = [&](tSurfaceObject&) { ++touches; };
    lcd.OnMeterChange = [&](tSurfaceObject&) { ++meters; };
    Drain();

    // The rotary's fe is a signed byte, -2. The pot is addressed with the fader's code 32 hex and
    // told apart by its number 9. Three levels match the meter count and call OnMeterChange; four
    // raise the count to 4 and call OnChange instead, so meters stays at 1.
    struct {
        const char* Frame;
        tSurfaceObject* Target;
        std::function<bool()> Check;
        const char* Change;   // "" when no OnChange
    } cases[] = {
        {"04 32 03 5a 93", &fader, [&] { return fader.Position() == 90; }, "Fader 3"},
        {"04 32 03 01 3a", &fader, [&] { return fader.Position() == 0; }, "Fader 3"},   // 1 counts as 0
        {"04 33 03 01 3b", &fader, [&] { return fader.Touched() && touches == 1; }, ""},
        {"04 37 07 fe 40", &knob, [&] { return knob.TurnedBy() == -2; }, "Rotary 7"},
        {"04 32 09 40 7f", &pot, [&] { return pot.Position() == 64; }, "Pot 9"},
        {"06 8c 13 0a 14 1e e1", &lcd, [&] { return lcd.GetMeterLevel(2) == 30 && meters == 1; }, ""},
        {"07 8c 13 0a 14 1e 28 0a", &lcd, [&] { return lcd.MeterCount() == 4 && meters == 1; }, "LCD 19"},
    };
    for (auto& c : cases) {
        changes.clear();
        EXPECT_EQ(Deliver(c.Frame), c.Target) << c.Frame;
        EXPECT_TRUE(c.Check()) << c.Frame;
        EXPECT_EQ(changes, std::string(c.Change).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.Change})
            << c.Frame;
    }
    // A disabled fader follows silently.
    fader.InputDisabled = true;
    changes.clear();
    Deliver("04 32 03 5a 93");
    // The table's second row left the fader at 0, so 90 is a real change: it is stored although no
    // handler hears of it.
    EXPECT_EQ(fader.Position(), 90);
    EXPECT_TRUE(changes.empty());
}

TEST_F(tObjectsFixture, AKeyAndItsLEDShareTheirCodeAndTheKeyTakesTheSurfacesPresses) {
    tSurface surface(0, false);
    auto key = std::make_unique<tSurfaceSwitch>(surface, 0, nullptr, 23, true);
    auto& led = Add(key->TakeLed());
    auto& sw = Add(std::move(key));
    // The top byte of an ID is the surface, the next one the code, 35 hex for both objects here,
    // and the low half the number: ff17 for the key, 0017 for its LED.
    EXPECT_EQ(sw.ID.Value(), 0x0035ff17u);
    EXPECT_EQ(led.ID.Value(), 0x00350017u);
    int presses = 0;
    // Adds presses alone, so a call made for the release leaves the count as it is.
    sw.OnChange = [&](tSurfaceSwitch& k) { presses += k.Down ? 1 : 0; };
    EXPECT_EQ(Deliver("04 35 17 01 51"), &sw);
    EXPECT_TRUE(sw.Down);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(Deliver("04 35 17 00 50"), &sw);
    EXPECT_FALSE(GetDown(&sw));
    led.SetOn(true);
    // The LED's number takes two bytes, 00 17, which makes its message one byte longer than the
    // key's. With the same code in front, that length is what Deliver goes by.
    EXPECT_EQ(Wire("05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    // Played by the program, the key sends what the surface would.
    SurfaceObjectSettings().SurfaceEmulation = true;
    sw.SetDown(true);
    // This is the frame Deliver sent for the press above, now going the other way.
    EXPECT_EQ(Wire("04 35 17 01 51"), "04 35 17 01 51");
}

TEST(SurfaceObjectIDs, KeysOrderTheListAndNameEachKind) {
    tSurfaceObjectList list;
    list.Add(std::make_unique<tSurfaceLed>(1, 23, true));
    list.Add(std::make_unique<tSurfaceFader>(0, 3));
    list.Add(std::make_unique<tSurfaceRotary>(0, 7, false));
    list.Add(std::make_unique<tSurfaceLCD>(0, 19));
    // The list is ordered by the ID's value, not by the order of adding. The LED is added first,
    // but its surface 1 fills the top byte of the ID, so it comes last.
    struct {
        int Index;
        uint32_t Key;
        const char* Text;
    } cases[] = {
        {0, 0x00320003, "Fader 3"}, {1, 0x00360013, "LCD 19"}, {2, 0x0037ff07, "Rotary 7"}, {3, 0x01350017, "LED 23"}};
    for (auto& c : cases) {
        ASSERT_NE(list.SurfaceObject(c.Index), nullptr);
        EXPECT_EQ(list.SurfaceObject(c.Index)->ID.Value(), c.Key) << c.Text;
        EXPECT_EQ(list.SurfaceObject(c.Index)->IDtoString(), c.Text);
    }
    // An index behind the end or below zero gives null instead of reading outside the list.
    EXPECT_EQ(list.SurfaceObject(4), nullptr);
    EXPECT_EQ(list.SurfaceObject(-1), nullptr);
}

// Each kind of message a surface sends, one byte short (refused: nothing changes and no change
// is announced) and one byte long (taken, its fields read from their places).
TEST(SurfaceMessages, EachKindOneByteShortIsRefusedAndOneByteLongTaken) {
    tSurface surface(0, false);
    // The list of the surface owns the object from here on; the pointer returned is for the
    // handlers and checks below.
    auto add = [&](auto Object) {
        auto& o = *Object;
        surface.ObjectList.Add(std::move(Object));
        return &o;
    };
    tSurfaceFader* fader = add(std::make_unique<tSurfaceFader>(0, 3));
    tSurfaceRotary* rotary = add(std::make_unique<tSurfaceRotary>(0, 7, false));
    tSurfacePot* pot = add(std::make_unique<tSurfacePot>(0, 9));
    tSurfaceSwitch* key = add(std::make_unique<tSurfaceSwitch>(surface, 0, nullptr, 23, false));
    tSurfaceLCD* lcd = add(std::make_unique<tSurfaceLCD>(0, 19));
    int changes = 0, touches = 0, presses = 0, screenTouches = 0;
    // This sets the general handler. The key also has an OnChange of its own, which takes a
    // tSurfaceSwitch; it is set below and counts in presses.
    for (int i = 0; i < surface.ObjectList.Count(); ++i)
        surface.ObjectList.Items(i)->OnChange = [&](tSurfaceObject&) { ++changes; };
    fader->OnTouch = [&](tSurfaceObject&) { ++touches; };
    key->OnChange = [&](tSurfaceSwitch&) { ++presses; };
    surface.OnScreenTouch = [&](int32_t, int32_t, int32_t, int32_t) { ++screenTouches; };
    // Announced points at the counter that the kind must raise, because touches, key presses and
    // screen touches are counted apart from changes. Colours come low byte first, so 10 20 30 is
    // 0x302010.
    const struct {
        const char* Name;
        const char* Message;   // whole; the cases drop its last byte or add 55 behind it
        std::function<bool()> Taken;
        int* Announced;
    } kinds[] = {
        {"fader", "32 03 5a", [&] { return fader->Position() == 90; }, &changes},
        {"fader touch", "33 03 01", [&] { return fader->Touched(); }, &touches},
        {"rotary", "37 07 fe", [&] { return rotary->TurnedBy() == -2; }, &changes},
        {"pot", "32 09 40", [&] { return pot->Position() == 64; }, &changes},
        {"key", "35 17 01", [&] { return key->Down; }, &presses},
        {"LCD context", "7e 13 05", [&] { return lcd->Context == 5; }, &changes},
        {"LCD border", "78 13 10 20 30", [&] { return lcd->BorderColour() == 0x302010u; }, &changes},
        {"LCD text colour", "7f 13 02 10 20 30", [&] { return lcd->GetTextColour(2) == 0x302010u; }, &changes},
        {"screen touch", "3b 10 00 20 00 01", [&] { return screenTouches == 1; }, &screenTouches},
    };
    for (const auto& k : kinds) {
        const std::vector<uint8_t> whole = Hex(k.Message);
        for (const int extra : {-1, 1}) {
            SCOPED_TRACE(std::string(k.Name) + (extra < 0 ? ", one byte short" : ", one byte long"));
            // Both lengths must start from the same state, or a value left by an earlier run could
            // make Taken true for a refused message. Touch, context and the two colours are set
            // back one by one after Clear.
            for (int i = 0; i < surface.ObjectList.Count(); ++i) surface.ObjectList.Items(i)->Clear();
            fader->SetTouched(false);
            lcd->Context = 0;
            lcd->ApplyMessage({120, 19, 0, 0, 0});
            lcd->ApplyMessage({127, 19, 2, 0, 0, 0});
            // Zeroed after the resets, so that handlers called by them do not count as
            // announcements.
            changes = touches = presses = screenTouches = 0;
            std::vector<uint8_t> m = whole;
            if (extra < 0) m.pop_back();
            else m.push_back(0x55);
            // The message goes in without length byte and checksum, and the surface finds the
            // object by itself. A fader message of 32 03 is refused, while 32 03 5a 55 still gives
            // position 90.
            surface.ProcessMessage(0, m);
            EXPECT_EQ(k.Taken(), extra > 0);
            EXPECT_EQ(*k.Announced, extra > 0 ? 1 : 0);
        }
    }
}

TEST(SurfaceLCDState, ReceivedMessagesOfTheWrongSizeChangeNothing) {
    tSurfaceLCD lcd(0, 19);
    lcd.ApplyMessage({120, 19, 1});   // a colour needs three bytes
    lcd.ApplyMessage({127, 19, 2, 1});
    lcd.ApplyMessage({128, 19, 40, 0, 65});   // no slot 40
    // A short colour is not taken in part: the single byte 1 that came for the border is ignored
    // too, and slot 2 keeps its white.
    EXPECT_EQ(lcd.BorderColour(), 0u);
    EXPECT_EQ(lcd.GetTextColour(2), LCDWhite);
    // Behind the key come slot 3 and style 7; the rest of the message is the text, with no length
    // or end mark of its own.
    lcd.ApplyMessage({128, 19, 3, 7, 'H', 'i'});
    EXPECT_EQ(lcd.GetText(3), "Hi");
    EXPECT_EQ(lcd.GetTextStyle(3), 7);
    EXPECT_EQ(lcd.GetTextObject(2), lcd.UserObject);
}

} // namespace

}  // namespace zx::test_SurfaceObjectsTest
