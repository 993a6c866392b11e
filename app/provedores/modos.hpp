#pragma once
// Modes of the open conversation (ZU, web search, reasoning, code) and the theme.
#include <set>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

class ModosDaConversa : public FamiliaDoEstado<ModosDaConversa> {
public:
  ModoDoTema themeMode = ModoDoTema::system;
  // Conversations (the empty id is the blank chat) that chose their MCP servers.
  std::set<std::string> mcpsEscolhidos;

  bool zu() const;
  bool podeZu() const;
  bool web() const;
  base::Tarefa<void> setTheme(ModoDoTema modo);
};

} // namespace zerezi
