#include "core/memoria_projeto/texto_publico_progressivo.hpp"

#include <algorithm>
#include <cstring>

#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {

namespace {

const std::string& aberturaProgressiva() {
  static const std::string s = "<" + std::string(kMarcaDeContextoInterno);
  return s;
}

const std::string& fechamentoProgressivo() {
  static const std::string s = "</" + std::string(kMarcaDeContextoInterno) + ">";
  return s;
}

constexpr const char* kEspacosDoInicio = " \t\n\r\f\v";

char minusculaProgressiva(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `marca` is lower case; the reply's markers may come in any letter case.
bool mesmaMarca(std::string_view trecho, std::string_view marca) {
  if (trecho.size() != marca.size()) return false;
  for (std::size_t i = 0; i < trecho.size(); ++i) {
    if (minusculaProgressiva(trecho[i]) != marca[i]) return false;
  }
  return true;
}

// Both markers begin with "<": only the "<"s from `de` on are compared, so a
// search costs what arrived since the last one, not the reply so far.
std::size_t acharMarca(std::string_view texto, std::string_view marca, std::size_t de) {
  while (de + marca.size() <= texto.size()) {
    const void* p = std::memchr(texto.data() + de, '<', texto.size() - marca.size() + 1 - de);
    if (!p) return std::string_view::npos;
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(p) - texto.data());
    if (mesmaMarca(texto.substr(pos, marca.size()), marca)) return pos;
    de = pos + 1;
  }
  return std::string_view::npos;
}

// Length of the longest tail of `texto` that begins `marca` (and is shorter
// than it).
std::size_t comecoNoFim(std::string_view texto, std::string_view marca) {
  const std::size_t maximo = std::min(texto.size(), marca.size() - 1);
  for (std::size_t k = maximo; k > 0; --k) {
    if (mesmaMarca(texto.substr(texto.size() - k), marca.substr(0, k))) return k;
  }
  return 0;
}

} // namespace

TextoPublicoProgressivo::TextoPublicoProgressivo(std::string& destino)
    : destino_(destino), base_(destino.size()), inicio_(inicioDoDestino()) {}

// Earlier passes that showed text decided it: the answer is no note.
TextoPublicoProgressivo::Inicio TextoPublicoProgressivo::inicioDoDestino() const {
  const bool soEspacos = std::string_view(destino_).substr(0, base_).find_first_not_of(kEspacosDoInicio) ==
                         std::string_view::npos;
  return soEspacos ? Inicio::aberto : Inicio::publico;
}

void TextoPublicoProgressivo::mostrar(std::string_view trecho) {
  if (trecho.empty() || inicio_ == Inicio::nota) return;
  if (inicio_ == Inicio::publico) {
    destino_.append(trecho);
    return;
  }
  retido_.append(trecho);
  const auto texto = retido_.find_first_not_of(kEspacosDoInicio);
  if (texto == std::string::npos) return;
  switch (inicioDeNotaInterna(std::string_view(retido_).substr(texto))) {
  case InicioDeNotaInterna::talvez:
    return;
  case InicioDeNotaInterna::sim:
    // Only the white space before the note is the answer's.
    destino_.append(retido_, 0, texto);
    inicio_ = Inicio::nota;
    break;
  case InicioDeNotaInterna::nao:
    destino_.append(retido_);
    inicio_ = Inicio::publico;
    break;
  }
  retido_.clear();
}

void TextoPublicoProgressivo::atualizar(std::string_view bruto) {
  if (lido_ > bruto.size()) return reporAposRetirada(bruto);
  for (;;) {
    if (!dentro_) {
      const auto p = acharMarca(bruto, aberturaProgressiva(), lido_);
      if (p != std::string_view::npos) {
        mostrar(bruto.substr(lido_, p - lido_));
        lido_ = p + aberturaProgressiva().size();
        dentro_ = true;
        continue;
      }
      const std::string_view resto = bruto.substr(lido_);
      const std::size_t guardado = comecoNoFim(resto, aberturaProgressiva());
      mostrar(resto.substr(0, resto.size() - guardado));
      lido_ = bruto.size() - guardado;
      return;
    }
    const auto p = acharMarca(bruto, fechamentoProgressivo(), lido_);
    if (p == std::string_view::npos) {
      const std::size_t recuo = fechamentoProgressivo().size() - 1;
      lido_ = std::max(lido_, bruto.size() > recuo ? bruto.size() - recuo : std::size_t{0});
      return;
    }
    lido_ = p + fechamentoProgressivo().size();
    dentro_ = false;
  }
}

void TextoPublicoProgressivo::reporAposRetirada(std::string_view bruto) {
  destino_.resize(base_);
  lido_ = 0;
  dentro_ = false;
  inicio_ = inicioDoDestino();
  retido_.clear();
  atualizar(bruto);
}

void TextoPublicoProgressivo::concluir(std::string_view bruto) {
  atualizar(bruto);
  if (!dentro_ && lido_ < bruto.size()) {
    mostrar(bruto.substr(lido_));
    lido_ = bruto.size();
  }
  // A start that never became a note's whole prefix is the answer's.
  if (inicio_ == Inicio::aberto) {
    destino_.append(retido_);
    retido_.clear();
    inicio_ = Inicio::publico;
  }
}

} // namespace zerezi
