#include "core/terminal/decodificacao_da_saida.hpp"

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

void decodificacaoTrocar(std::string& s, std::string_view de, std::string_view para) {
  std::string r;
  r.reserve(s.size());
  std::size_t a = 0;
  for (std::size_t b; (b = s.find(de, a)) != std::string::npos; a = b + de.size()) {
    r.append(s, a, b - a);
    r += para;
  }
  r.append(s, a);
  s = std::move(r);
}

} // namespace

std::string decodificarSaidaDeComando(std::string_view bytes) {
  if (base::utf8SemReparo(bytes)) return std::string(bytes);
  return base::utf8Leniente(bytes);
}

std::string textoLegivelDoPowerShell(const std::string& texto) {
  if (texto.find("#< CLIXML") == std::string::npos) return texto;
  static const base::Regex erro(R"(<S S="Error">(.*?)</S>)", {.pontoTudo = true});
  std::string junto;
  for (const auto& m : erro.todas(texto)) {
    std::string parte = m.grupo(1) ? m.grupo(1)->texto : "";
    for (const auto& [de, para] : {std::pair<std::string_view, std::string_view>{"_x000D__x000A_", "\n"},
                                   {"_x000A_", "\n"},
                                   {"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&quot;", "\""},
                                   {"&apos;", "'"},
                                   {"&amp;", "&"}})
      decodificacaoTrocar(parte, de, para);
    junto += parte;
  }
  return base::aparar(junto).empty() ? texto : junto;
}

} // namespace zerezi
