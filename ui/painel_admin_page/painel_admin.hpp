#pragma once
// The operations panel's state and what its section drawers share: the
// reply of the open section, what the staff member may do there, the
// filters, the one action in flight, and the counters, rows and details
// panel every section is drawn with.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace painel_admin {

using nlohmann::json;

struct Painel : std::enable_shared_from_this<Painel> {
  Painel(AppState& e, std::string s, std::string t) : estado(e), secao(std::move(s)), titulo(std::move(t)) {}
  AppState& estado;
  const std::string secao;
  const std::string titulo;

  json dados = json::object(); // the last reply of the section
  bool carregando = true;
  std::string ocupado; // busy key of the action in flight; empty when none
  std::string erro;
  std::string filtro = "todos"; // "todos", "ativos", "atencao"
  std::string abaRegras = "personalizadas";
  std::string abaUso = "modelos";
  std::string abaRuntime = "servicos";
  std::string busca;
  bool aberta = true; // false once the page is gone: late replies are dropped

  GtkWidget* raiz = nullptr; // the page; notices and dialogs hang on it
  // The frame's own views, kept across redraws (the filter field keeps its
  // focus while the rest is drawn again).
  GtkWidget* atualizar = nullptr;
  GtkWidget* adicionar = nullptr;
  GtkWidget* giro = nullptr;
  GtkWidget* falha = nullptr;
  GtkWidget* textoDaFalha = nullptr;
  GtkWidget* nada = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* faixa = nullptr;
  GtkWidget* campoDeBusca = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* vistas = nullptr;
  int carga = 0; // only the latest load is drawn

  // Loads the section and redraws.
  base::Tarefa<void> carregar();
  // One action at a time: a second while one runs is dropped. Success shows
  // "Alteração salva." and reloads; a failure shows its text. `outraSecao`
  // addresses another section when not empty.
  base::Tarefa<void> agir(std::string acao, json dados, std::string chave, std::string outraSecao = {});
  void redesenhar();

  std::set<std::string> capacidades() const;
  bool pode(const std::string& capacidade) const;
  // The map elements of the reply's list under `chave`, in order.
  std::vector<json> lista(const std::string& chave) const;
  std::vector<json> filtrar(const std::vector<json>& itens) const;

  // The counter grid: pairs of (value, label), four columns at most.
  GtkWidget* contadores(const std::vector<std::pair<std::string, std::string>>& pares) const;
  // The details panel: title, tags, selectable body.
  void verDetalhes(const std::string& titulo, const std::string& corpo, std::vector<GtkWidget*> tags = {});
};

// The first value under `chaves` whose text is not blank, as text
// (untrimmed); `padrao` otherwise.
std::string txt(const json& mapa, std::initializer_list<const char*> chaves, const std::string& padrao = "—");
// A value's text form: a text as it is, a number without a trailing ".0",
// anything else as JSON.
std::string textoDe(const json& v);
bool saudavel(const json& item);
// The items the header counts, by section and view.
std::vector<json> itensDaSecao(const Painel& p);

struct Linha {
  std::string icone; // an icon name, used when there is no `leading`
  std::string titulo;
  std::string subtitulo;
  std::string status; // a status tag when there is no `trailing`
  GtkWidget* leading = nullptr;
  bool mostrarPonto = false;
  bool ok = true;
  std::function<void()> onTap; // a chevron closes the row when set and there is no `trailing`
  GtkWidget* trailing = nullptr;
  std::string nome; // the row's widget name; empty: "painel-linha"
};
GtkWidget* linha(const Linha& l);

// The rows of `itens` in a box named `nome`, each filled by `fazer`; where
// the staff member may edit, tapping a row opens `editar` on its item.
GtkWidget* linhasEditaveis(Painel& p, const char* nome, const std::vector<json>& itens,
                           const std::function<Linha(const json&)>& fazer,
                           void (*editar)(Painel&, std::optional<json>));

// Runs `f` once the loop is idle again: a control's own handler must not
// redraw the page (and so destroy the control) under its feet.
void depois(std::function<void()> f);

// The views of the open section by `secao`; none for an unknown id.
std::vector<GtkWidget*> desenho(Painel& p);

// The section drawers: the list of views of the open section.
std::vector<GtkWidget*> desenharFrota(Painel& p);
std::vector<GtkWidget*> desenharMotores(Painel& p);
std::vector<GtkWidget*> desenharRegras(Painel& p);
std::vector<GtkWidget*> desenharMcps(Painel& p);
std::vector<GtkWidget*> desenharRuntime(Painel& p);
std::vector<GtkWidget*> desenharUso(Painel& p);
std::vector<GtkWidget*> desenharTarefas(Painel& p);

// The app bar's add buttons open these editors in add mode.
void adicionarAgente(Painel& p);
void adicionarMotor(Painel& p);
void adicionarRegra(Painel& p);
void adicionarServidorMcp(Painel& p);

// The fleet's picture change from a picked file: decoded, fitted in
// 480 × 480 and sent as a JPEG of at most 300,000 bytes. Tests hand the
// file straight in.
base::Tarefa<void> enviarAvatar(std::shared_ptr<Painel> p, std::string id, std::string caminho);
// The data address a JPEG is sent as; none past 300,000 bytes.
std::optional<std::string> enderecoDaFoto(const std::vector<std::uint8_t>& jpeg);

} // namespace painel_admin

} // namespace zerezi
