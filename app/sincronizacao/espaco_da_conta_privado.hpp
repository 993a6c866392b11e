#pragma once
// What only the workspace sync's own units use: the mark of each
// conversation and the folder and project structure being merged.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zerezi {

class Conversation;

// Where one conversation sits (seconds for `em`).
struct MarcaDoEspaco {
  bool codigo = false;
  std::int64_t em = 0;
  bool zu = false;
  std::string pasta;
  friend bool operator==(const MarcaDoEspaco&, const MarcaDoEspaco&) = default;
};

// The server id when there is one, else the local id.
std::string chaveNoEspaco(const Conversation& conversa);
bool marcaLocalVenceNoEspaco(const MarcaDoEspaco& local, const std::optional<MarcaDoEspaco>& doServidor);
std::map<std::string, MarcaDoEspaco> marcasLocaisDoEspaco(const std::vector<Conversation>& conversas);
// True when the conversation changed.
bool aplicarMarcaDaConta(Conversation& conversa, const MarcaDoEspaco& marca);

struct EstruturaDoEspaco {
  std::set<std::string> pastas;
  std::map<std::string, std::int64_t> pastasEm;
  std::map<std::string, std::int64_t> pastasApagadas;
  std::set<std::string> projetos;
  std::map<std::string, std::int64_t> projetosEm;
  std::map<std::string, std::int64_t> projetosApagados;
};
bool estruturaDoEspacoPrecisaSalvar(const EstruturaDoEspaco& local, const EstruturaDoEspaco& doServidor);

} // namespace zerezi
