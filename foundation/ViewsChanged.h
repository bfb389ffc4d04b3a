#pragma once
// The console's views-changed flag: a view command or a touch form's close changed what the
// screens show.
namespace zx {

bool& ViewsChanged();

} // namespace zx
