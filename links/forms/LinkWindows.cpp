#include "links/forms/LinkWindows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "links/LinkWindowCalls.h"
#include "links/forms/EngineMessengerForm.h"
#include "links/forms/TivaMessengerForm.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The open windows (not owned: the application owns them; each leaves here when freed).
struct tLinkWindows {
    TEngineMessengerForm* Engine = nullptr;
    std::vector<TCardMessengerForm*> Cards;
};

tLinkWindows& Windows() {
    static tLinkWindows w;
    return w;
}


// Owned by the application; never the main form, whose closing would end the program.
template <class TWindow, class TLink>
TWindow* MakeWindow(TLink& Link, void (*Forget)(TWindow*)) {
    Application().Initialize();
    TWindow* f = Make<TWindow>(&Application(), Link);
    f->FinishCreate();
    f->OnDestroy = [f, Forget](TObject*) { Forget(f); };
    return f;
}

// The window lets go of its link at once (the link may be going) and closes.
template <class TWindow>
void HideWindow(TWindow* Form) {
    Form->Detach();
    Form->Close();
}

void ForgetEngineWindow(TEngineMessengerForm* Form) {
    if (Windows().Engine == Form) Windows().Engine = nullptr;
}

void ForgetCardWindow(TCardMessengerForm* Form) { std::erase(Windows().Cards, Form); }

// Windows left open let go of their links, which the reset frees.
void ResetLinkWindows() {
    tLinkWindows open = std::exchange(Windows(), tLinkWindows{});
    if (open.Engine) HideWindow(open.Engine);
    for (TCardMessengerForm* f : open.Cards) HideWindow(f);
}

class tLinkWindowsCalls : public tLinkWindowCalls {
public:
    void ShowEngineMessengerWindow(tEngineMessenger& Link, bool Show) override {
        TEngineMessengerForm*& open = Windows().Engine;
        if (!Show) {
            if (open && open->Link() == &Link) HideWindow(std::exchange(open, nullptr));
            return;
        }
        // A window left showing another link object gives way to one for this link.
        if (open && open->Link() != &Link) HideWindow(std::exchange(open, nullptr));
        if (!open) open = MakeWindow(Link, &ForgetEngineWindow);
        open->Show();
    }

    void ShowCardMessengerWindow(tCardMessenger& Link, bool Show) override {
        TCardMessengerForm* open = CardMessengerForm(Link);
        if (!Show) {
            if (!open) return;
            ForgetCardWindow(open);
            HideWindow(open);
            return;
        }
        if (!open) {
            open = MakeWindow(Link, &ForgetCardWindow);
            Windows().Cards.push_back(open);
        }
        open->Show();
    }
};

[[maybe_unused]] const bool LinkWindowsResetRegistered = RegisterUnitReset("LinkWindows", &ResetLinkWindows);

} // namespace

TEngineMessengerForm* EngineMessengerForm() { return Windows().Engine; }

TCardMessengerForm* CardMessengerForm(const tCardMessenger& Link) {
    for (TCardMessengerForm* f : Windows().Cards)
        if (f->Link() == &Link) return f;
    return nullptr;
}

void RegisterLinkWindows() {
    static tLinkWindowsCalls calls;
    tUpward<tLinkWindowCalls>::Register(&calls);
}

} // namespace zx
