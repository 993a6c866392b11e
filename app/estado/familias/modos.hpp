#pragma once
// Modes of the open conversation (ZU, web search, reasoning, code) and the theme.
#include <optional>
#include <set>
#include <string>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

class ModosDaConversa : public FamiliaDoEstado<ModosDaConversa> {
public:
  ModoDoTema themeMode = ModoDoTema::system;
  // Conversations (the empty id is the blank chat) that chose their MCP servers.
  std::set<std::string> mcpsEscolhidos;

  // ZU mode of the open conversation, else the default.
  bool zu() const;
  // The signed-in account may use ZU mode.
  bool podeZu() const;
  // Turns ZU mode on (never off) for the open conversation or the blank chat.
  base::Tarefa<void> setZu();
  base::Tarefa<void> escolherZu();
  // Web search is on for the open conversation (or the blank chat).
  bool web() const;
  base::Tarefa<void> setWebMode(std::string modo);
  base::Tarefa<void> setWeb();
  base::Tarefa<void> setThinking(std::string nivel);
  // The chat page must ask for a mode before the first message.
  bool precisaEscolherModo() const;
  base::Tarefa<void> escolherCodar();
  void escolherSoConversar();
  // Records the choice and turns the server (by slug) on; why not, or none.
  base::Tarefa<std::optional<std::string>> escolherMcp(std::string servidor);
  base::Tarefa<void> setTheme(ModoDoTema modo);
};

// The family inside the one state, for callers that include only this header.
ModosDaConversa& modosDaConversa(AppState& estado);
const ModosDaConversa& modosDaConversa(const AppState& estado);

} // namespace zerezi
