#pragma once
// The cue aliases list of a matrix input: its keep and inherit rows are the input module as a
// whole and single controllers of the matrix send modules (the send delays, levels and on
// switches) instead of the modules of an input channel.
#include <bitset>

#include "snapshots/forms/AliasesForm.h"

namespace zx {

class TMatrixAliasesForm : public TAliasesForm {
public:
    explicit TMatrixAliasesForm(TComponent* AOwner);

    // The rows of the panel.
    static constexpr int32_t InputRow = 0, DelaysRow = 1, SendsRow = 2, OnOffRow = 3;
    // Matrix send controllers kept when a new alias is made, and those that inherit in aliases.
    std::bitset<256> KeepControllers;
    std::bitset<256> InheritControllers;

    void SetKeepModules() override;
    // The input module takes its defaults unless kept, the matrix sends' controllers not kept
    // likewise; a new unused alias (Reference < 0) is made keeping what is kept.
    void ApplyKeepSettings(int32_t NewAliasReference) override;
    void SetInheritModules() override;
    void SetInheritButtons(const tChannelSnapshot* Alias) override;
    // The input module leaves the update scope of the alias, or of the current cue's channel
    // snapshot, unless it inherits; in the current cue the send controllers that do not
    // inherit leave it too. An alias gets no send rules: the controller inherit command
    // reaches cues only.
    void ApplyInheritance(bool HasAlias, int32_t Reference) override;

    // The controllers of one of the send rows.
    static std::bitset<256> RowControllers(int32_t Row);
};

} // namespace zx
