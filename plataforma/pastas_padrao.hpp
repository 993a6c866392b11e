#pragma once
// Standard folders of the user's desktop.
#include <string>

namespace plataforma {

// $XDG_DATA_HOME/<application id>, else <home>/.local/share/<application id>;
// empty when neither can be had. Read from the environment at every call,
// so a test can point it elsewhere.
std::string pastaDeSuporteDoAplicativo();

// The system's temporary folder.
std::string pastaTemporaria();

// The user's home folder: $HOME when it is an absolute path, else the one
// of the password database. Never the shared temporary folder: raises
// std::runtime_error when there is none.
std::string pastaPessoal();
// The same, empty when there is none.
std::string pastaPessoalOuNada();
// The home folder of the password database alone; empty when there is none.
std::string pastaPessoalDoUsuario();

} // namespace plataforma
