#pragma once
// What else of the account stays in step with the service: memories, turn
// plans, MCP servers, automations, imported histories, and the reports of
// coding turns and answer ratings.
#include <memory>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class DadosDaConta : public FamiliaDoEstado<DadosDaConta> {
public:
  DadosDaConta();
  ~DadosDaConta();

  // ---- memories ----
  // The number of local changes made; never fails.
  base::Tarefa<int> sincronizarMemorias();
  base::Tarefa<void> contarMemorias();

  // ---- turn plans ----
  // Uploads the plan parts of the conversation's messages.
  base::Tarefa<void> _sincronizarMetadadosDePlano(std::string conversaId);

  // ---- MCP servers, automations, imports ----
  base::Tarefa<void> sincronizarMcps();
  base::Tarefa<void> sincronizarAutomacoesConta();
  // The number of conversations imported or updated; never fails.
  base::Tarefa<int> sincronizarImportacoesExternas();

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

} // namespace zerezi
