#pragma once
// What the panel's files share: the panel's state and the row builders.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "data/registros/message.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi {

class Message;
struct EventoTarefa;
struct Tarefa;
class PlanoEquipeAgentes;

namespace tarefas_painel_ui {

struct Painel;

// A drawn entry of a list: rebuilt only when its signature changed.
struct LinhaDesenhada {
  GtkWidget* widget = nullptr;
  std::string assinatura;
};

// The list of one tab, kept by key between redraws.
struct Lista {
  GtkWidget* caixa = nullptr;
  std::map<std::string, LinhaDesenhada> linhas;
  std::vector<GtkWidget*> ordem; // the rows as they stand in the box
  // Only the first rows are made: a page or two of them, and more as the
  // person scrolls (or moves the focus) towards the end.
  static constexpr std::size_t kPasso = 40;
  std::size_t limite = kPasso;
  bool cortada = false;
};

// One wanted entry: its key, what it shows (its signature) and how it is built.
struct Entrada {
  std::string chave;
  std::string assinatura;
  std::function<GtkWidget*()> construir;
  // Texts that change often (durations) are set in place.
  std::function<void(GtkWidget*)> atualizar;
};
// Makes `lista` show `entradas` in order, reusing what did not change. It
// builds rows for about `orcamentoUs` only, so that a long list never holds
// the main loop: false when rows are still missing (call again).
bool sincronizar(Lista& lista, std::vector<Entrada> entradas, std::int64_t orcamentoUs);

struct Painel {
  CamposDoTarefasPainel campos;
  std::shared_ptr<bool> vivo = std::make_shared<bool>(true);
  GtkWidget* raiz = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* botoes[5] = {};
  GtkWidget* pilulas[5] = {};
  GtkWidget* vistas[5] = {};
  bool sujas[5] = {true, true, true, true, true};
  int aba = 0;
  Lista agora, longa, historico;
  GtkWidget* rolagemDaLista = nullptr; // the "Agora" list, hidden under a worker view
  GtkWidget* lugarDoAgente = nullptr;
  // One guidance text for the rows and the worker view.
  GtkTextBuffer* guia = nullptr;
  GtkWidget* campoDaLinha = nullptr;
  std::optional<std::string> aberta;     // task id, or "execucao-" + message id
  std::optional<std::string> orientando; // the task whose row shows the guidance field
  std::optional<std::string> agente;     // the worker whose view replaces the list
  std::optional<std::vector<Message>> mensagensDoAgente;
  bool carregandoAgente = false;
  bool recarregarAgente = false; // a change arrived since the last load
  std::uint64_t cargaDoAgente = 0;
  std::string assinaturaDoAgente;
  GtkWidget* vistaDoAgente = nullptr;
  Lista falasDoAgente; // the worker's messages in its view
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
  unsigned adiamento = 0;
  unsigned continuacao = 0; // the next pass of a list still being built
  bool mudarAoFim = false;

  // ---- tarefas_painel.cpp ----
  void mudou();
  void redesenhar();
  void irParaAba(int aba);
  void marcarFalhasVistas();
  std::vector<Message> mensagens() const;
  void enviarOrientacao(std::string id);
  void alternar(const std::string& chave);
  // ---- painel_do_agente.cpp ----
  void abrirAgente(const std::string& id);
  void fecharAgente();
  void carregarAgente();
  // False while messages are still to be made (call again).
  bool desenharAgente(const Tarefa* tarefa, std::int64_t orcamentoUs);
};

// ---- linha_de_tarefa.cpp: a task's look and its rows ----
struct Visual {
  std::string cor; // CSS colour
  const char* icone;
  const char* rotulo; // source text
};
Visual visualDaTarefa(const Tarefa& tarefa);
GtkWidget* iconeDaTarefa(const Tarefa& tarefa);
std::string metaDaTarefa(const Tarefa& tarefa, const char* rotulo);
std::string horario(std::int64_t ms);
// A title or state that takes two lines in a narrow panel rather than
// shrinking to a few letters.
GtkWidget* rotuloDeDuasLinhas(const std::string& texto, const std::string& estilo);
GtkWidget* vazio(const char* texto);
GtkWidget* infoChip(const char* icone, const char* rotulo, const std::string& valor);
GtkWidget* iconeDoEvento(const EventoTarefa& evento);
std::string textoDoEvento(const EventoTarefa& evento);
// A flat icon button named `nome` whose tooltip and accessible name is `rotulo`.
GtkWidget* botaoDaLinha(const char* icone, const char* nome, const char* rotulo, const char* cor = nullptr);
// Pause, resume or stop through the registry; the rows follow its changes.
void acaoDaTarefa(const std::string& id, const std::string& acao);
// The guidance field bound to the panel's text (`linhas` at most) and its
// send button; with `focar` it takes the focus when shown.
GtkWidget* campoDeOrientacao(Painel& p, const std::string& id, const char* dica, int linhas, bool focar);
Entrada entradaDaTarefa(Painel& p, const Tarefa& tarefa, bool historica);
Entrada entradaDaExecucao(Painel& p, const Message& mensagem);

// ---- painel_do_agente.cpp ----
Entrada entradaDaEquipe(Painel& p, const PlanoEquipeAgentes& plano);

} // namespace tarefas_painel_ui
} // namespace zerezi
