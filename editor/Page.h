#pragma once

// The editor's pages, in the order of their tabs.

namespace wrenfield::gui
{
enum class Page : int
{
    main = 0,
    modulation = 1,
    effects = 2,
    settings = 3
};
} // namespace wrenfield::gui
