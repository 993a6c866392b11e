#pragma once
// The scheduled reports of the account's MCP connections: the section (of
// one server, or of every compatible one) and the page that holds it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Mcp;
struct ServidorMcp;

// What the section asks of the account service. `daConta` answers the
// events client's operations; tests hand in their own.
struct ServicoDosRelatorios {
  std::function<base::Tarefa<std::vector<RelatorioProgramado>>()> listar;
  std::function<base::Tarefa<RelatorioProgramado>(AgendaDeRelatorio agenda, std::string fuso, std::string url,
                                                  std::string nome, std::string pedido, std::string slug)>
      criar;
  std::function<base::Tarefa<void>(std::string id, AgendaDeRelatorio agenda, std::string fuso, std::string nome,
                                   std::string pedido)>
      editar;
  std::function<base::Tarefa<void>(std::string id)> remover;
  std::function<base::Tarefa<void>(std::string id)> pausar;
  std::function<base::Tarefa<void>(std::string id)> retomar;
  // The device's IANA zone, the first value of a new report's zone.
  std::function<base::Tarefa<std::string>()> fusoDoAparelho;
  // How the section's account guard reads the account; empty: the application's reading.
  ContextoDaContaApi::Leitor conta;

  static ServicoDosRelatorios daConta();
};

// Bound to `servidor`, it lists and creates that server's reports only;
// unbound, every connection's, asking which one a new report is for.
GtkWidget* SecaoRelatoriosProgramados(AppState& estado, std::optional<ServidorMcp> servidor);
GtkWidget* SecaoRelatoriosProgramados(AppState& estado, std::optional<ServidorMcp> servidor, Mcp& mcp,
                                      ServicoDosRelatorios servico);
// Opens the "relatorios-programados" screen.
void abrirRelatoriosProgramados(AppState& estado, GtkWidget* origem);
// The page of that screen: a top bar and the unbound section.
GtkWidget* RelatoriosProgramadosPage(AppState& estado);

namespace relatorios_mcp {
// Empties `caixa` and runs `construir` to fill it again; the control that had
// the keyboard focus inside gets it back when a widget of the same name is
// built, so a keyboard user does not fall out of a list redrawn under them.
void reconstruirMantendoFoco(GtkWidget* caixa, const std::function<void()>& construir);
// The server lists the four event tools.
bool comFerramentasDeEventos(const Mcp& mcp, const ServidorMcp& servidor);
// The compatible servers of `mcp`: switched on, `servidor`'s slug when given,
// with the four event tools.
std::vector<ServidorMcp> compativeisComEventos(const Mcp& mcp, const std::optional<ServidorMcp>& servidor);
} // namespace relatorios_mcp

} // namespace zerezi
