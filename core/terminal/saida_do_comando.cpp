#include "core/terminal/saida_do_comando.hpp"

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

std::string SaidaDoComando::textoLimpo() const {
  static const base::Regex marca(R"(\r?\n?\[zerezi(?: id=[A-Za-z0-9_-]+)? rc=-?\d+\]\r?\n?)", {.multilinha = true});
  std::string limpo = marca.substituir(texto, "\n");
  // Only the end is trimmed: the first line's indentation is output too.
  const std::string_view resto = base::apararVista(limpo);
  limpo.resize(resto.empty() ? 0 : std::size_t(resto.data() + resto.size() - limpo.data()));
  return limpo;
}

bool SaidaDoComando::deuCerto() const {
  if (codigo) return *codigo == 0;
  if (expirou || terminalCaiu) return false;
  return !pareceComandoInexistente(texto);
}

bool pareceComandoInexistente(const std::string& texto) {
  const std::string t = base::minusculas(texto);
  auto tem = [&](const char* s) { return t.find(s) != std::string::npos; };
  return tem("command not found") || tem("não é reconhecido como um comando") ||
         tem("nao e reconhecido como um comando") || tem("is not recognized as an internal or external command") ||
         tem("não foi encontrado o termo") || (tem("the term '") && tem("is not recognized"));
}

} // namespace zerezi
