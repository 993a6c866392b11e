#include <array>
#include <memory>
#include <string>

#include <glib.h>

#include "app/ambiente/ambiente.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

// What shells print, in the languages they speak here, for a missing command.
constexpr std::array<std::string_view, 5> kSinais = {
    "command not found", "não é reconhecido", "nao e reconhecido", "is not recognized", "não foi encontrado o termo",
};

std::string minusculas(std::string_view texto) {
  auto valido = base::utf8Leniente(texto);
  std::unique_ptr<gchar, decltype(&g_free)> baixo(g_utf8_strdown(valido.c_str(), gssize(valido.size())), &g_free);
  return baixo.get();
}

} // namespace

std::optional<std::string> ferramentaAusenteEm(std::string_view comando, std::string_view saida) {
  const auto baixo = minusculas(saida);
  bool diz = false;
  for (auto sinal : kSinais) diz = diz || baixo.find(sinal) != std::string::npos;
  if (!diz) return std::nullopt;

  const auto aparado = base::aparar(comando);
  static const base::Regex citado("[`'\\u201C]([\\w.+-]+)['`\\u201D]");
  if (auto m = citado.buscar(saida)) {
    const auto& nome = m->grupo(1)->texto;
    if (nome != aparado) return nome;
  }

  auto palavras = base::aparar(comando);
  std::size_t i = 0;
  while (i < palavras.size()) {
    while (i < palavras.size() && g_ascii_isspace(palavras[i])) ++i;
    auto fim = i;
    while (fim < palavras.size() && !g_ascii_isspace(palavras[fim])) ++fim;
    std::string_view palavra(palavras.data() + i, fim - i);
    i = fim;
    if (palavra.empty() || palavra.find('=') != std::string_view::npos) continue;
    if (palavra == "sudo" || palavra == "env" || palavra == "time") continue;
    auto barra = palavra.find_last_of("/\\");
    auto nome = barra == std::string_view::npos ? palavra : palavra.substr(barra + 1);
    if (nome.empty()) return std::nullopt;
    return std::string(nome);
  }
  return std::nullopt;
}

} // namespace zerezi
