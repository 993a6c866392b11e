#include "host/modo_da_janela.hpp"

#include <cstring>

#include "base/linha_de_comando.hpp"

namespace host {

ModoDaJanela modoDaJanela(const std::vector<std::string>& args) {
  ModoDaJanela m;
  // The same test the application module applies, so a blank mascot value
  // never yields a click-through main window.
  m.mascote = base::caminhoDoMascote(args).has_value();
  m.mensagens = base::mencionaJanelaDeMensagens(args);
  m.segundoPlano = base::emSegundoPlano(args);
  return m;
}

bool usarBarraDeTitulo(Exibicao exibicao, const char* gerenciadorDeJanelas, bool mascote) {
  if (mascote) return false;
  if (exibicao != Exibicao::x11) return true;
  return gerenciadorDeJanelas && std::strcmp(gerenciadorDeJanelas, "GNOME Shell") == 0;
}

} // namespace host
