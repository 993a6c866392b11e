#pragma once
// Finding what the person means after an "@": which project paths may be
// shown or read at all, which addresses may be mentioned, and the ranking
// of the candidates against what was typed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

class BuscaDeMencoes {
public:
  static constexpr std::size_t kMaximoDeResultados = 8;

  // A relative path that holds no secret or build folder: no leading "/",
  // drive letter, empty or ".." segment, no key, credential or database file.
  static bool caminhoPublicavel(std::string_view caminho);
  // An http(s) address with a host, without user information, query or fragment.
  static bool urlPublicavel(std::string_view texto);
  // Lower is better; none when the query's characters are not all in the
  // text in order. Lengths in UTF-16 units.
  static std::optional<long> pontuar(std::string_view consulta, std::string_view texto);
  // The first of each key, ranked by score and then key; at most 8.
  static std::vector<MencaoPrompt> buscar(std::string_view consulta, const std::vector<MencaoPrompt>& candidatos);
};

} // namespace zerezi
