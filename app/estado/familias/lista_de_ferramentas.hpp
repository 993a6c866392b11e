#pragma once
// The tools a route offers its model.
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

// The image tool, offered to OpenAI-compatible endpoints whose model draws.
const FerramentaSpec& especDeGerarImagem();
// The profile draws and the model's information does not say otherwise.
bool modeloPodeGerarImagem(const ProviderProfile& perfil, const std::string& modelo);
// In ZU mode the maker's service works with its own tools.
// `podeZu`: the account may use ZU; `zu`: the conversation is in ZU mode.
struct ZuNaConversa {
  bool podeZu = false;
  bool zu = false;
};
bool deveUsarFerramentasLocais(ZuNaConversa zu);

// Lets the catalogue's offering read the running turn's zone: a capability
// its project denies is not offered, and plan mode gives the reads their
// bounded form. Called once at start-up.
void ligarZonaDoCatalogo();
// Sends the calls of MCP tools from the executor to the MCP client, with the
// call's conversation as its scope. Called once at start-up.
void ligarMcpNoExecutor();

class ListaDeFerramentas : public FamiliaDoEstado<ListaDeFerramentas> {
public:
  // Every tool the model may call in this conversation, in the order
  // offered; empty when the route cannot take tools.
  std::vector<FerramentaSpec> ferramentasPara(const ProviderProfile& perfil, const std::string& modelo,
                                              const Conversation& conversa) const;
  // The tools of a route, none when the turn does not use local tools; in
  // plan mode only the reading ones.
  std::vector<FerramentaSpec> _ferramentasDaRota(const ProviderProfile& perfil, const std::string& modelo,
                                                 const Conversation& conversa, bool modoPlano) const;
  // What an installed coding-agent tool may borrow in an ordinary turn: the
  // conversation's MCP servers' tools and, in code mode, the catalogue's
  // file tools (lent only when writing waits for approval).
  std::vector<FerramentaSpec> emprestaveisAoRuntimeOficial(const Conversation& conversa) const;
};

// The family inside the one state, for callers that include only this header.
ListaDeFerramentas& listaDeFerramentas(AppState& estado);
const ListaDeFerramentas& listaDeFerramentas(const AppState& estado);

} // namespace zerezi
