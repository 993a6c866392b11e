#include "data/registros/controles_de_terminal.hpp"

#include "base/regex.hpp"

namespace zerezi {

std::string limparControlesDeTerminal(std::string_view texto) {
  // One pass per kind, in this order, so what one removal joins is not
  // mistaken for a sequence of an earlier kind.
  static const base::Regex osc(R"(\u001B\][^]*?(?:\u0007|\u001B\\))");
  static const base::Regex csi(R"((?:\u001B\[|\u009B)[\u0030-\u003F]*[\u0020-\u002F]*[\u0040-\u007E])");
  static const base::Regex conjunto(R"(\u001B[()][0-2A-Z])");
  static const base::Regex retorno(R"(\r\n?)");
  static const base::Regex controles(R"([\u0000-\u0008\u000B\u000C\u000E-\u001A\u001C-\u001F\u007F])");

  std::string s = osc.substituir(texto, "");
  s = csi.substituir(s, "");
  s = conjunto.substituir(s, "");
  s = retorno.substituir(s, "\n");
  return controles.substituir(s, "");
}

} // namespace zerezi
