#pragma once
// The shared pieces of the staff pages: tones, status tags, metric cards and
// their grid, and the count of results a filter leaves.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class AdminTone { brand, success, warning, danger, neutral };

// The tone as a CSS colour (a theme colour where the tone follows the theme).
std::string adminToneColor(AdminTone tom);
// A status word of the service as a tone: lower-cased, compared whole.
AdminTone adminToneForStatus(const std::string& status);

// A small rounded tag in the tone's colour on a pale fill of it
// ("admin-status-tag"; its label "admin-status-tag-texto").
GtkWidget* AdminStatusTag(const std::string& texto, AdminTone tom, const std::string& icone = {});

struct AdminMetricData {
  std::string icone;
  std::string valor;
  std::string rotulo; // already translated
  std::string nota;   // shown when not empty
  AdminTone tom = AdminTone::brand;
  std::function<void()> acao; // with one the card is a button
};

// Cards in rows of as many columns as the width allows, never more than
// `colunasMaximas`, 8 apart both ways ("admin-metric-grid"; cards
// "admin-metric-<i>").
GtkWidget* AdminMetricGrid(std::vector<AdminMetricData> metricas, int colunasMaximas);

// A section's heading: the title, the subtitle under it when not empty, and
// `tag` (an AdminStatusTag, or none) at the row's end.
GtkWidget* AdminSectionTitle(const std::string& titulo, const std::string& subtitulo = {}, GtkWidget* tag = nullptr);

// The placeholder of an empty or failed list: icon, title, and the detail
// when not empty.
GtkWidget* AdminEmptyState(const std::string& icone, const std::string& titulo, const std::string& detalhe = {});

// "3 resultados", "1 resultado", or "2 de 5" while a filter hides some.
std::string adminResultCount(std::size_t visiveis, std::size_t total);

// A modal dialog named `nome` and titled `titulo` over `origem`'s window (and
// gone with it), 420 wide, its content area bordered 16.
GtkWidget* AdminDialogo(GtkWidget* origem, const char* nome, const char* titulo);
// Its bold heading ("dialogo-titulo"), left-aligned.
GtkWidget* AdminTituloDoDialogo(const char* texto);
// "Cancelar" ("dialogo-botao-cancelar") and the suggested "Confirmar"
// ("dialogo-botao-confirmar") at the dialog's foot; answers "Confirmar".
GtkWidget* AdminBotoesConfirmar(GtkWidget* dialogo);

namespace pecas_admin {

// 5 columns from 1080 wide, 4 from 820, 3 from 610, else 1; at most `maximo`.
int colunasPelaLargura(int largura, int maximo);
// The width of each card when `colunas` share `largura`.
double larguraDoCartao(int largura, int colunas);

} // namespace pecas_admin

} // namespace zerezi
