#pragma once
// Standard folders of the user's desktop.
#include <string>

namespace plataforma {

// $XDG_DATA_HOME/<application id>, else ~/.local/share/<application id>;
// empty when neither can be had. Read from the environment at every call,
// so a test can point it elsewhere.
std::string pastaDeSuporteDoAplicativo();

// The system's temporary folder.
std::string pastaTemporaria();

// The user's home folder.
std::string pastaPessoal();

} // namespace plataforma
