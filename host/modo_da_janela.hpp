#pragma once
// The shape of this process's window, read from the command line.
#include <string>
#include <vector>

namespace host {

struct ModoDaJanela {
  bool mascote = false;
  bool mensagens = false;
  bool segundoPlano = false;
};

ModoDaJanela modoDaJanela(const std::vector<std::string>& args);

enum class Exibicao { x11, outra };

// Wayland always gets a header bar; X11 only under GNOME Shell, since other
// window managers draw their own decorations. The mascot never has one.
bool usarBarraDeTitulo(Exibicao exibicao, const char* gerenciadorDeJanelas, bool mascote);

} // namespace host
