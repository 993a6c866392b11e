#pragma once
// What the long-missions page keeps while shown, shared by its tabs.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"
#include "data/preferencias/tarefa_longa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ClienteSsh;
struct Projeto;

enum class AbaTarefasLongas { missoes, recursos, ajustes };

struct PaginaTarefasLongas {
  PaginaTarefasLongas(AppState& e, bool a) : estado(e), acompanhar(a) {}
  AppState& estado;
  const bool acompanhar;

  GtkWidget* raiz = nullptr;
  GtkWidget* botoes[3] = {};
  GtkWidget* emExecucao = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* central = nullptr;
  GtkWidget* colunaRecursos = nullptr;
  GtkWidget* colunaAjustes = nullptr;

  std::optional<AbaTarefasLongas> abaEscolhida;
  int ticks = 0;
  unsigned relogio = 0;
  unsigned redesenho = 0;
  bool ajustesVelhos = true;
  bool recursosVelhos = true;

  // SSH host of the visible conversation's terminal.
  ClienteSsh* clienteSsh = nullptr;
  bool clienteLembrado = false;
  std::optional<HardwareTarefaLonga> hardwareSsh;

  // The paired device sharing the project folder.
  std::string identidadePareada;
  bool pareadoConectado = false;
  bool pareadoComRecursos = false;
  std::optional<nlohmann::ordered_json> fotoPareada;
  std::optional<std::chrono::steady_clock::time_point> inicioDaSondaPareada;
  bool sondandoPareado = false;

  std::string contexto;
  std::optional<isolamento_tarefa::DiagnosticoIsolamentoTarefa> diagnosticoIsolamento;
  std::uint64_t serieDoIsolamento = 0;
  bool salvando = false;
  // The "Avançado" section keeps its state across redraws until the profile
  // or the SSH host changes.
  std::string chaveDoAvancado;
  bool avancadoAberto = false;

  // The executors section.
  std::map<std::string, DiagnosticoExecutorExterno> diagnosticos;
  bool sondandoExecutores = false;
  bool atualizandoExternas = false;
  bool conectandoNuvem = false;

  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
  // Work started here outlives the page; it only touches the page while this lives.
  std::shared_ptr<int> vida = std::make_shared<int>(0);

  // Derived on every build.
  std::vector<MissaoLonga> missoesVisiveis() const;
  std::optional<Projeto> projeto() const;
  bool modoPareado() const;
  bool pareadoAtual() const;
  bool comControles() const { return !acompanhar && !modoPareado(); }
  HardwareTarefaLonga hardwareDaTela() const;
  LimitesTarefaLonga limitesDaTela() const;
  std::string contextoAgora() const;
  AbaTarefasLongas abaVisivel() const;

  // Schedules one redraw; `ajustes`/`recursos` also rebuild those tabs.
  void redesenhar(bool ajustes = true, bool recursos = false);
  void desenharAgora();
  void iniciarIsolamento();
};

bool paginaMostrada(const PaginaTarefasLongas& p);
// A wrapped, left-aligned label; `linhas` above 0 ends it with an ellipsis there.
GtkWidget* rotuloDaPagina(const std::string& texto, const char* classe = nullptr, int linhas = 0);
// A single bold line.
GtkWidget* tituloDaPagina(const std::string& texto);
// A title (bold when `negrito`) over a muted line.
GtkWidget* textosDaLinha(const std::string& titulo, const std::string& linha, bool negrito = false);

// The settings tab's items into `coluna` (emptied first).
void montarAjustesDaPagina(PaginaTarefasLongas& p, GtkWidget* coluna);
// The page's style (its cards, the chosen tab), once there is a screen.
void instalarEstiloDaPagina();
// The rounded card frame the page's sections use.
GtkWidget* _caixa(GtkWidget* filho);
// The executors card.
GtkWidget* _executoresExternos(PaginaTarefasLongas& p);
void _sondarExecutores(PaginaTarefasLongas& p);
// A notice over the page.
void _avisarNaPagina(PaginaTarefasLongas& p, const std::string& texto);
// The client the start-up set for every executor, after the configuration's checks.
ClienteExecutorExterno _clienteDoExecutor(const ConfiguracaoExecutorExterno& c);
// A labelled entry in rows 2·`linha` and 2·`linha`+1 of a dialog's grid.
GtkWidget* _campoDoDialogo(GtkWidget* grade, int linha, const char* nome, const std::string& rotulo,
                           const std::string& valor);
// The history of external executions (20 newest); none while it is empty.
GtkWidget* _historicoExterno(PaginaTarefasLongas& p);
// Asks for a build on `executor`, shows its estimate, submits on confirmation.
void _novaExecucaoExterna(PaginaTarefasLongas& p, ConfiguracaoExecutorExterno executor);
void _atualizarExecucoesExternas(PaginaTarefasLongas& p);

} // namespace zerezi
