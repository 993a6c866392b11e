#pragma once
// Links started from outside (the desktop opening a `zerezi:` address, a
// browser handing over a conversation) reach the main window already open
// for this profile: a start that carries links hands them over on the
// session bus and ends without a window of its own. Every other start opens
// its window as before; window processes still run side by side.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace host {

// The arguments that are links the application opens: its own scheme and
// conversation addresses of the maker's site, in order.
std::vector<std::string> linksDosArgumentos(const std::vector<std::string>& args);

// Only the main window takes links from outside; every other window kind is
// started with a "--zerezi-" option.
bool janelaPrincipal(const std::vector<std::string>& args);

// This profile's receiver on the session bus (one per settings folder).
std::string nomeDoReceptor();

// True when the profile's open main window took the links.
bool entregarAJanelaAberta(const std::vector<std::string>& links);

// Makes this main window the profile's receiver for the life of `vista`:
// links arrive on its deep-link channel and the window comes forward.
void receberLinksDeFora(GtkWindow* janela, GtkWidget* vista);

} // namespace host
