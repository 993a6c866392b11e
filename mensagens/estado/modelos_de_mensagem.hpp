#pragma once
// Approved message templates and the checks made before one goes to review.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ModeloDeMensagem {
public:
  ModeloDeMensagem();
  explicit ModeloDeMensagem(const nlohmann::json& objeto);

  const nlohmann::json& json() const;

  std::string nome() const;
  std::string idioma() const;
  std::string categoria() const; // upper case
  std::string cabecalho() const;
  std::string texto() const; // variables written {{1}}, {{2}}, ...
  std::string rodape() const;
  std::string estado() const; // upper case, "PENDING" by default
  bool aprovado() const;
  std::string motivo() const;

private:
  std::shared_ptr<const nlohmann::json> dados_;
};

struct ArgumentosDoModelo {
  std::string cabecalho;             // trimmed
  std::vector<std::string> exemplos; // in variable order
  std::string nome;                  // normalised
  std::string rodape;                // trimmed
  std::string texto;                 // as typed
};

// The first reason the template would be refused, in Portuguese (the
// screen translates it), or none.
std::optional<std::string> problemaDoModelo(const ArgumentosDoModelo& modelo);
// The distinct variable numbers of a text, ascending.
std::vector<int> variaveisDoModelo(std::string_view texto);
// A template name made from what the user typed.
std::string nomeDeModeloNormalizado(std::string_view digitado);

} // namespace zerezi
