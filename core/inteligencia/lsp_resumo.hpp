#pragma once
// The raw answers of hover, definition and call-hierarchy requests as short
// plain texts for the model (in Portuguese, never translated: they are not
// interface texts). Answers of an unexpected shape are skipped.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ResumoLsp {
public:
  struct Local {
    int coluna = 0;
    int linha = 0;
    std::string uri;
  };

  static std::string descricao(const nlohmann::ordered_json& dados, const std::string& servidor);
  static std::string textoDoHover(const nlohmann::ordered_json& dados);
  static std::string definicao(const nlohmann::ordered_json& dados, const std::string& raiz,
                               const std::string& servidor);
  static std::vector<Local> locaisDe(const nlohmann::ordered_json& dados);
  static std::string chamadas(const nlohmann::ordered_json& dados, const std::string& raiz,
                              const std::string& servidor);
  // Five lines around `linha` (from 1), the target marked with ">".
  static std::string _trecho(const std::string& caminho, int linha);
};

} // namespace zerezi
