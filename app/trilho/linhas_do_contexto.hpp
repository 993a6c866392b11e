#pragma once
// The context page's figures and texts, read from the application state.
#include <cstdint>
#include <optional>
#include <string>

namespace zerezi {

class AppState;

// A token count written short: "999", "1.5k", "12k", "1.0M", "2M". The
// point is the separator in every language.
std::string numeroCurtoDeTokens(std::int64_t n);

// What the page is built from.
struct EntradasDoContexto {
  bool temProvedor = false;
  bool daCasa = false;
  bool gerenciado = false;
  std::string modelo;
  std::string rotuloDoModelo;
  std::optional<std::int64_t> janela;
  std::int64_t tokensVivos = 0;
  bool resumoLigado = true;
  std::int64_t limite = 12000;
  bool temConversa = false;
};
EntradasDoContexto entradasDoContexto(const AppState& estado);

// The page's texts (translated).
struct TextosDoContexto {
  std::string explicacao;
  std::string modelo;
  std::string janela;
  std::string resumo;
  std::string vivo; // empty: the row is left out
  bool ajustesAvancados = false;
};
TextosDoContexto textosDoContexto(const EntradasDoContexto& e);

} // namespace zerezi
