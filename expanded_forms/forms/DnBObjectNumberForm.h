#pragma once
// The pop-up grid from which a d&b channel's object number (1 to 128) is picked: two pages of
// 64 number keys, one key shown selected. The expanded d&b view opens it beside itself and
// hears the pick through its event.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/TouchForms.h"

namespace zx {

class TDnBObjectNumberForm : public TTouchForm {
public:
    static constexpr int32_t ObjectNumbers = 128, PageSize = 64, Columns = 4, Rows = 16, Gap = 5;

    explicit TDnBObjectNumberForm(TComponent* AOwner);

    tPXButton32* ObjectButton = nullptr;   // the hidden template of the number keys
    tPXButton32* page1Button = nullptr;
    tPXButton32* page2Button = nullptr;
    // Key i shows number i + 1; owned by the form.
    std::array<tPXButton32*, ObjectNumbers> ObjectNumbersList{};
    // The key shown selected; none.
    tPXButton32* SelectedObjectNumber = nullptr;
    // Called with the key just picked, or with none when the selected key went off.
    std::function<void(tPXButton32*)> fOnObjectNumberSelected;

    void FormCreate(TObject* Sender) override;
    // Number N (1..128) is shown selected; any other N leaves nothing selected.
    void SetObjectNumber(int32_t N);
    void BuildObjectNumberButtons();

    void ObjectNumberButtonChange(TObject* Sender);
    void PageButtonChange(TObject* Sender);
};

} // namespace zx
