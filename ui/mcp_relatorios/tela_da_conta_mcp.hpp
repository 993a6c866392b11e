#pragma once
// What the MCP events panel and the reports section share: a screen of the
// account's data with its own account guard and load generation, one change
// at a time and one error text above its controls.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class TelaDaContaMcp {
public:
  explicit TelaDaContaMcp(ContextoDaContaApi::Leitor conta) : guarda(std::move(conta)), identidade(guarda.capturar()) {}
  virtual ~TelaDaContaMcp() = default;
  TelaDaContaMcp(const TelaDaContaMcp&) = delete;
  TelaDaContaMcp& operator=(const TelaDaContaMcp&) = delete;

  // Reads the screen's data; applies it only while its generation is the latest.
  virtual base::Tarefa<void> carregar() = 0;
  // Draws the screen again from its state; nothing once it is gone.
  virtual void mostrar() = 0;

  bool controles() const { return !carregando && !salvando && !erro; }
  // Starts a load and answers the generation it owns.
  int comecarCarga() { return ++geracao; }
  bool daCarga(int minha) const { return raiz && geracao == minha; }
  // A change: ignored while another runs; the screen is read again after it;
  // a failure shows "Não foi possível salvar. Tente novamente." unless the
  // account changed meanwhile.
  base::Tarefa<void> fazer(base::Tarefa<void> acao);
  // The screen went away: every load still running applies nothing.
  void terminar();

  // The thin progress bar while loading or saving, and the error with its
  // "Tentar novamente" (disabled while saving), named `prefixo` + "-progresso",
  // "-erro" and "-recarregar".
  void construirTopo(GtkWidget* caixa, const std::string& prefixo, std::function<void()> recarregar) const;

  ContextoDaContaApi guarda;
  InstantaneoDaConta identidade;
  bool carregando = true;
  bool salvando = false;
  std::optional<std::string> erro;
  int geracao = 0;
  GtkWidget* raiz = nullptr; // nullptr once the screen is gone
};

namespace relatorios_mcp {
// A wrapped label, left aligned, named `nome` when given, with a style class when given.
GtkWidget* rotulo(const char* nome, const std::string& texto, const char* classe = nullptr);
// A button named `nome` with the text as given (already translated).
GtkWidget* botao(const std::string& nome, const std::string& texto, bool ativo, std::function<void()> f);
} // namespace relatorios_mcp

} // namespace zerezi
