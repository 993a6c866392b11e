#pragma once
// What the analytics page hands the builder of each tab, and the small views
// every tab is made of. A tab's builder takes the tab's reply and gives its
// body, top to bottom; it fetches nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/analytics/graficos/graficos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace analytics {

// The page's side of a tab being drawn; owned by the page, lent to builders.
struct ContextoDaAba {
  AppState* estado = nullptr;
  GtkWidget* pagina = nullptr; // the page's root: notices and dialogs hang on it
  bool nomesMostrados = true;  // the app bar's names toggle
  bool pessoasVisiveis = true; // false only when the tab's reply says "pessoas_visiveis": false
  bool somenteReais = true;    // the sales tab's purchase filter
  // Redraws the current tab's body from its stored reply (no request).
  std::function<void()> redesenhar;
  // Whether the page is still open (an export that ends late checks it).
  std::function<bool()> aberta;
  // The chart and table choices kept across redraws, by a key the tab picks.
  std::map<std::string, std::shared_ptr<EstadoDoGrafico>> graficos;
  std::map<std::string, std::shared_ptr<EstadoDaTabela>> tabelas;

  bool nomes() const { return nomesMostrados && pessoasVisiveis; }
  // "nome" trimmed ("Conta sem nome" when blank) while names show, else
  // "Conta <i + 1>".
  std::string quem(const nlohmann::json& linha, std::size_t i) const;
  std::shared_ptr<EstadoDoGrafico> grafico(const std::string& chave);
  std::shared_ptr<EstadoDaTabela> tabela(const std::string& chave);
};

using Elementos = std::vector<GtkWidget*>;

// Titles and texts handed to the kit below are already translated.

// A titled section: 20 above, the kit's section title, 8, the elements.
GtkWidget* secao(const std::string& titulo, Elementos elementos, const std::string& subtitulo = {});
// A panel with a bold title, an optional muted subtitle, 10 and the content.
GtkWidget* bloco(const std::string& titulo, GtkWidget* conteudo, const std::string& subtitulo = {});
// A flat card with 12 inside.
GtkWidget* painel(GtkWidget* conteudo);
// Two halves a row from 760 px wide, stacked below.
GtkWidget* duas(Elementos elementos);
// An account class's badge, and a line with the badge and a text.
GtkWidget* seloClasse(const std::string& classe);
GtkWidget* linhaClasse(const std::string& classe, const std::string& texto);
// A retention percentage on a tint of the first series colour; "—" without one.
GtkWidget* celulaRetencao(std::optional<double> v);
// The tint's opacity for `v` percent: 0.08 at 0, 0.63 at 100.
double opacidadeDaRetencao(double v);
// One column per row: "dia" as day/month, the values under `chaves`.
std::vector<Coluna> porDia(const std::vector<nlohmann::json>& linhas, const std::vector<std::string>& chaves);
// Styles a tab's widget by a class of the tabs' one sheet: "analytics-forte",
// "analytics-pequeno", "analytics-cabecalho", "analytics-painel",
// "analytics-bloco-titulo", "analytics-bloco-subtitulo".
void classeDoKit(GtkWidget* w, const char* classe);
// A label as the tabs write text cells (selectable off, ellipsized).
GtkWidget* texto(const std::string& s, const char* nome = nullptr);
// A reply value as text: strings as they are, null as "", others as JSON.
std::string textoDe(const nlohmann::json& v);

// The tabs' bodies.
Elementos abaGeral(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaUso(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaAcessos(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaDazudirs(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaVendas(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaRecursos(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaMensagens(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaCustos(const nlohmann::json& r, ContextoDaAba& c);
Elementos abaModelos(const nlohmann::json& r, ContextoDaAba& c);

// The engines table of the models tab, which the general tab's usage
// section shows too ("tabela-motores").
GtkWidget* tabelaDeMotores(const nlohmann::json& motores, ContextoDaAba& c);

} // namespace analytics

} // namespace zerezi
