#include "core/memoria_projeto/texto_publico_progressivo.hpp"

#include <algorithm>

#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {

namespace {

const std::string& abertura() {
  static const std::string s = "<" + std::string(kMarcaDeContextoInterno);
  return s;
}

const std::string& fechamento() {
  static const std::string s = "</" + std::string(kMarcaDeContextoInterno) + ">";
  return s;
}

// Length of the longest tail of `texto` that begins `marca` (and is shorter
// than it).
std::size_t comecoNoFim(std::string_view texto, std::string_view marca) {
  const std::size_t maximo = std::min(texto.size(), marca.size() - 1);
  for (std::size_t k = maximo; k > 0; --k) {
    if (texto.substr(texto.size() - k) == marca.substr(0, k)) return k;
  }
  return 0;
}

} // namespace

TextoPublicoProgressivo::TextoPublicoProgressivo(std::string& destino) : destino_(destino), base_(destino.size()) {}

void TextoPublicoProgressivo::atualizar(std::string_view bruto) {
  if (lido_ > bruto.size()) return reporAposRetirada(bruto);
  for (;;) {
    if (!dentro_) {
      const auto p = bruto.find(abertura(), lido_);
      if (p != std::string_view::npos) {
        destino_.append(bruto.substr(lido_, p - lido_));
        lido_ = p + abertura().size();
        dentro_ = true;
        continue;
      }
      const std::string_view resto = bruto.substr(lido_);
      const std::size_t guardado = comecoNoFim(resto, abertura());
      destino_.append(resto.substr(0, resto.size() - guardado));
      lido_ = bruto.size() - guardado;
      return;
    }
    const auto p = bruto.find(fechamento(), lido_);
    if (p == std::string_view::npos) {
      const std::size_t recuo = fechamento().size() - 1;
      lido_ = std::max(lido_, bruto.size() > recuo ? bruto.size() - recuo : std::size_t{0});
      return;
    }
    lido_ = p + fechamento().size();
    dentro_ = false;
  }
}

void TextoPublicoProgressivo::reporAposRetirada(std::string_view bruto) {
  destino_.resize(base_);
  lido_ = 0;
  dentro_ = false;
  atualizar(bruto);
}

void TextoPublicoProgressivo::concluir(std::string_view bruto) {
  atualizar(bruto);
  if (!dentro_ && lido_ < bruto.size()) {
    destino_.append(bruto.substr(lido_));
    lido_ = bruto.size();
  }
}

} // namespace zerezi
