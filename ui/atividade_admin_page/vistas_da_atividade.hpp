#pragma once
// The small views of the live activity page: the privacy bar, the filter and
// order menus, the account list's column header, the plan tag and the
// ranking cards. They hold no state; the page makes them again from its own.
#include <functional>
#include <string>
#include <vector>

#include "ui/atividade_admin_page/regras_da_atividade.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::atividade {

// The page's style classes, once per screen.
void instalarEstilo();
// Adds the style class `c` to `w`.
void classe(GtkWidget* w, const char* c);

// A tappable band ("atividade-barra-privacidade") saying whether names are masked.
GtkWidget* BarraPrivacidade(bool mascarado, std::function<void()> aoTocar);

// The pill face shared by the filter and order buttons.
GtkWidget* FiltroBotao(const char* nome, const char* icone, const std::string& texto, bool ativo);

// A menu button named `nome` whose menu lists `todosRotulo` (value "") and then
// each option (items "<nome>-opcao-<i>", 0 for all); `rotulo` and
// `todosRotulo` come translated.
GtkWidget* FiltroMenu(const char* nome, const char* icone, const std::string& rotulo, const std::string& valor,
                      const std::string& todosRotulo, const std::vector<std::string>& opcoes,
                      std::function<void(std::string)> aoEscolher);

// "Ordenar: <order>" ("filtro-ordem"; items "filtro-ordem-opcao-<i>").
GtkWidget* FiltroOrdem(OrdemAtividade ordem, std::function<void(OrdemAtividade)> aoEscolher);

// The column titles over the wide account rows ("atividade-cabecalho").
GtkWidget* CabecalhoContas();

// An AdminStatusTag with the label as sent, in the plan's tone.
GtkWidget* TagPlano(const std::string& plano);

// The ranking named `nome`: its empty state, or the first rows and the
// closed "ranking-completo" section; `aoAbrir` hears the section open and close.
GtkWidget* CartaoDeRanking(const char* nome, const RankingCard& card, bool aberto, std::function<void(bool)> aoAbrir);

// The column widths of the wide rows and their header, in their order.
inline constexpr int kPesosDasColunas[] = {3, 2, 2, 1, 2, 2};

} // namespace zerezi::atividade
