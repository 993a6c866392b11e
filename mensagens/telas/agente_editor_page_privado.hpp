#pragma once
// The agent editor's form and its widgets, shared by the page's building
// and its actions.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "mensagens/atendente/agente_do_atendente.hpp"
#include "mensagens/atendente/agente_do_atendente_chamadas.hpp"

namespace zerezi::agente_editor {

// One labelled field of the business facts or the rules and the buffer
// holding what is typed in it.
struct Campo {
  CampoDoAgente descritor;
  GtkTextBuffer* controle = nullptr;
};

struct ParDaFaq {
  GtkEntryBuffer* p = nullptr;
  GtkTextBuffer* r = nullptr;
};

// Where the page keeps its state.
inline constexpr char kChaveDoEstado[] = "zerezi-agente-editor";

struct AgenteEditorPageState {
  AgenteEditorPageState();
  ~AgenteEditorPageState();
  AgenteEditorPageState(const AgenteEditorPageState&) = delete;
  AgenteEditorPageState& operator=(const AgenteEditorPageState&) = delete;

  // ---- the form ----
  // The record as read, with the lists, sets and servers the form changes
  // in place; the typed texts stay in the buffers until written back.
  AgenteDoAtendente agente;
  GtkEntryBuffer* _nome;
  GtkEntryBuffer* _tom;
  GtkEntryBuffer* _mensagemPassagem;
  GtkTextBuffer* _quando;
  GtkEntryBuffer* _palavra;
  std::vector<Campo> _negocio;
  std::vector<Campo> _regras;
  std::vector<ParDaFaq> _faq;
  std::optional<FerramentasDoAgente> _ferramentas;
  bool _salvando = false;

  // The record into the form; the form back into a record.
  void ler(const std::optional<ValorJson>& registro);
  AgenteDoAtendente _registro() const;
  ValorJson _corpo() const { return _registro().corpo(); }
  bool _temInformacao() const { return _registro().temInformacao(); }
  ParDaFaq novoPar(const std::string& p, const std::string& r);

  // ---- actions ----
  base::Tarefa<void> _salvar(bool fechar = true);
  base::Tarefa<void> _testar();
  base::Tarefa<void> _adicionarArquivo();
  base::Tarefa<void> _adicionarMcp();
  base::Tarefa<void> _removerMcp(std::string mcp);
  base::Tarefa<void> _liberarEscritaMcp(std::string mcp, std::string nome, bool liberar);
  base::Tarefa<void> _carregarFerramentas();
  base::Tarefa<void> _apagar();
  void adicionarPalavra();
  void disparar(base::Tarefa<void> tarefa, const char* oque);

  // ---- the screen ----
  GtkWidget* raiz = nullptr; // null once the page is gone
  GtkWidget* titulo = nullptr;
  GtkWidget* testar = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* semInformacao = nullptr;
  GtkWidget* faqCaixa = nullptr;
  GtkWidget* arquivosCaixa = nullptr;
  GtkWidget* lendoArquivo = nullptr; // spinning while a file is read
  int leituras = 0;
  GtkWidget* palavrasCaixa = nullptr;
  GtkWidget* _mcpsSecao = nullptr;
  GtkWidget* apagar = nullptr;
  bool estreita = false;
  bool fechada = false;
  std::function<void(bool)> aoFechar;
  base::Ouvivel::Id ouvinte = 0; // of the attendant state, whose connectors the tools section lists

  bool mostrada() const { return raiz != nullptr; }
  GtkWidget* _secao(GtkWidget* coluna, const char* titulo, const char* ajuda = nullptr);
  GtkWidget* _texto(const Campo& campo, int linhas = 3);
  void construir(GtkWidget* coluna);
  void desenharFaq();
  void desenharArquivos();
  void desenharPalavras();
  void desenharMcps();
  void seguir(); // title, delete, busy buttons and the no-information box
  void marcarEstreita(bool e);
  void fechar(bool resultado);
  void avisar(const std::string& texto);
  // Runs `f` on the main loop once the current signal is over (a control
  // redraws the row it sits in), while the page is still shown.
  void depois(void (*f)(AgenteEditorPageState*));

  base::EscopoDeTarefas tarefas;
};

// `rolagem` with `dica` shown over it, muted, while `buffer` is empty.
GtkWidget* comDica(GtkWidget* rolagem, GtkTextBuffer* buffer, const std::string& dica);
} // namespace zerezi::agente_editor
