#pragma once
// A structured patch over several files, planned in memory before anything
// is written: every change applies to the state the earlier ones left.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct ArquivoDoPatch {
  std::string caminho;               // as the patch names it, trimmed
  std::optional<std::string> antes;  // none: the file does not exist
  std::optional<std::string> depois; // none: the patch removes it
};

struct PatchEstruturado {
  // The distinct trimmed paths in order of first mention; throws
  // std::invalid_argument for a malformed patch.
  static std::vector<std::string> caminhos(const nlohmann::ordered_json& alteracoes);
  // `atuais`: each path's current text, none when missing; `padroes`: the line
  // break of a new file at a missing path; `comBom`: the missing paths whose
  // new file takes a byte-order mark. Only the files that end different.
  static std::vector<ArquivoDoPatch> planejar(const nlohmann::ordered_json& alteracoes,
                                              const std::map<std::string, std::optional<std::string>>& atuais,
                                              const std::map<std::string, std::string>& padroes,
                                              const std::set<std::string>& comBom = {});
};

} // namespace zerezi
