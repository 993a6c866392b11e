#pragma once
// The state behind the connections page, shared by its files: the places
// drawn, the cloud sessions, the listeners and the actions.
#include <glib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/projetos/conexoes_na_nuvem.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/lugares_trabalho/lista_de_lugares.hpp"
#include "core/lugares_trabalho/lugares_trabalho.hpp"
#include "core/projetos/projetos.hpp"
#include "ui/conexoes_detalhe/conexoes_detalhe.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Terminal;

struct ListaDeConexoes {
  explicit ListaDeConexoes(AppState& app);
  ~ListaDeConexoes();
  ListaDeConexoes(const ListaDeConexoes&) = delete;
  ListaDeConexoes& operator=(const ListaDeConexoes&) = delete;

  AppState& app;
  std::string nomeDoAparelho;
  GtkWidget* raiz = nullptr;    // "lista-de-conexoes"
  GtkWidget* central = nullptr; // the places centre
  GtkWidget* detalhe = nullptr; // the detail the centre shows; cleared when it goes
  std::string idDoDetalhe;
  std::unique_ptr<ConexoesNaNuvem> nuvem;
  std::unique_ptr<ListaDeLugares> lista; // made again on every build
  std::vector<LugarDeTrabalho> lugares;
  std::map<std::string, Projeto> projetosDoLugar;
  std::map<std::string, std::string> pastasDoLugar;
  // AI rooms that run on a team member's computer, and those computers'
  // availability by place id; each answer counts only for its own account
  // and newest request.
  std::vector<SalaNoPcCompartilhado> salas;
  std::map<std::string, EstadoDoLugar> estadoDosPcs;
  std::optional<std::string> pcAberto;
  int geracaoDaEquipe = 0;
  int geracaoDoPc = 0;
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
  guint consulta = 0;
  guint refazerPendente = 0;
  bool vivo = true;
  base::EscopoDeTarefas escopo;

  // ---- the list (conexoes_page.cpp) ----
  void comecar();
  void parar();
  void mudou();
  void programarConsulta();
  void refazer();
  void refazerAgora();
  void olhar();
  std::optional<std::string> contaId() const;
  // An account change: what the old account's team showed goes at once.
  void esquecerEquipe();
  base::Tarefa<void> olharEquipe(std::optional<std::string> conta, int geracao);
  base::Tarefa<void> verPcEquipe(std::string lugarId);
  std::vector<const SalaNoPcCompartilhado*> salasDe(const std::string& lugarId) const;
  void calcularLugares();
  Terminal* terminalDe(const Projeto& projeto) const;
  DadosDoDetalhe detalheDe(const LugarDeTrabalho& lugar);
  GtkWidget* novoDetalhe(const LugarDeTrabalho& lugar);
  // Runs `acao`; a failure becomes the generic notice.
  void seguro(base::Tarefa<void> acao, const char* oque);
  void avisar(const std::string& texto);

  // ---- the actions (acoes_dos_lugares.cpp) ----
  base::Tarefa<void> agir(LugarDeTrabalho lugar, AcaoDoLugar acao, GtkWidget* contexto);
  base::Tarefa<void> adicionar(AbaDeLugares aba, GtkWidget* contexto);
  base::Tarefa<void> abrirPasta(GtkWidget* contexto);
  base::Tarefa<void> compartilhadas(GtkWidget* contexto);
  base::Tarefa<void> novaPasta(GtkWidget* contexto);
  base::Tarefa<void> novoSsh(GtkWidget* contexto, std::optional<Projeto> pre);
  base::Tarefa<void> conectar(Projeto projeto);
  base::Tarefa<void> excluir(Projeto projeto, GtkWidget* contexto);
  void entrar(Terminal& terminal);
  void irAoChat();
};

} // namespace zerezi
