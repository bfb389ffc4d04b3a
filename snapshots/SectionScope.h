#pragma once
// The section scopes: per snapshot group (0: snapshots of no group) and surface section 1..4,
// the module types and parameters a recall or auto-update of a Theatre console may touch; and
// per group and section the module types whose changes the group's snapshots keep as
// differences. The panels call these directly; linked consoles hear them under 1882 and 1884.

#include <cstdint>

#include "foundation/Group.h"
#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t SectionScopeCommandSection = 1882;
inline constexpr uint16_t ssRecallModuleScope = 1;
inline constexpr uint16_t ssUpdateModuleScope = 2;
inline constexpr uint16_t ssRecallControllerScope = 3;
inline constexpr uint16_t ssUpdateControllerScope = 4;

// Index: section (bits 0-15, 1..4) and group number (bits 16-31). Sub-IDs 1 and 2: Value is
// the new recall or auto-update module-type set.
void SectionScopeCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// Sub-IDs 3 and 4: the new recall or auto-update parameter set.
void SectionControllerScopeCommand(uint16_t SubID, int32_t Index, const tByteSet256& Parameters, bool Notify);
// All four records of the source group onto the destination group (0: the list's own).
void CopySectionScopeCommand(uint16_t SubID, int32_t DestGroup, int32_t SourceGroup, bool Notify);

// Per group and section, the module types that keep relative changes (1884).
inline constexpr uint16_t RelativeChangesCommandSection = 1884;
inline constexpr uint16_t rcSectionRelativeChanges = 1;
inline constexpr uint16_t rcCopyRelativeChanges = 6;

// Index: section (bits 0-15, 1..4) and group number (bits 16-31); Value: the module-type set.
void SectionRelativeChangesCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Notify);
// The four sections' sets of the source group onto the destination group.
void CopyRelativeChangesCommand(uint16_t SubID, int32_t DestGroup, int32_t SourceGroup, bool Notify);

// A group's section scope or relative-change sets changed (the group number, 0 the list's own
// records): the open section panels read their values again.
tListenerList<int32_t>& SectionScopeChanges();

} // namespace zx
