#pragma once
// Whether the person is watching something full screen, so that focus mode
// keeps background work out of the way.

namespace zerezi::plataforma {

// The active window of the X display (as the window manager names it) is in
// full-screen state; false without an X display or a window manager that says.
bool janelaAtivaEmTelaCheia();

} // namespace zerezi::plataforma
