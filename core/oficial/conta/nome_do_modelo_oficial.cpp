#include "core/oficial/conta/nome_do_modelo_oficial.hpp"

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

std::string capitalizada(std::string texto) {
  if (!texto.empty() && texto[0] >= 'a' && texto[0] <= 'z') texto[0] = static_cast<char>(texto[0] - 'a' + 'A');
  return texto;
}

const std::string& grupo(const base::Correspondencia& c, std::size_t n) {
  static const std::string vazio;
  const auto& g = c.grupo(n);
  return g ? g->texto : vazio;
}

} // namespace

std::string nomeLegivelDeModeloOficial(std::string_view modelo) {
  static const base::Regex claude(R"(^claude-(haiku|sonnet|opus|fable|mythos)-(\d+)(?:-(\d{1,2}))?(?:-\d{8})?$)");
  static const base::Regex gpt(R"(^gpt-(\d+(?:\.\d+)?)(?:-([a-z]+))?$)");
  const std::string id = base::minusculasAscii(base::aparar(modelo));
  if (auto c = claude.buscar(id)) {
    std::string r = capitalizada(grupo(*c, 1)) + " " + grupo(*c, 2);
    if (!grupo(*c, 3).empty()) r += "." + grupo(*c, 3);
    return r;
  }
  if (auto g = gpt.buscar(id)) {
    std::string r = "GPT-" + grupo(*g, 1);
    if (!grupo(*g, 2).empty()) r += " " + capitalizada(grupo(*g, 2));
    return r;
  }
  return {};
}

} // namespace zerezi
