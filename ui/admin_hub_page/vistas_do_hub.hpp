#pragma once
// The hub's small views: a shortcut row, the grid of rows, the error band.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::admin_hub {

struct DadosDoAtalho {
  std::string icone;
  const char* titulo;    // untranslated
  const char* descricao; // untranslated
  std::function<void()> aoTocar;
};

// A flat button at least 58 high ("admin-atalho-<titulo>"): the icon in the
// accent colour, the bold title over a one-line muted description, a chevron.
GtkWidget* AtalhoAdmin(const std::string& icone, const std::string& titulo, const std::string& descricao,
                       std::function<void()> aoTocar);

// The rows in order, 2 columns from 920 wide and 1 below, 18 apart both ways
// ("admin-grade-atalhos").
GtkWidget* GradeAtalhos(const std::vector<GtkWidget*>& atalhos);
// The columns the grid shows now.
int colunasDaGradeNaTela(GtkWidget* grade);

// An error-tinted band with a bar at its left: icon, message and "Tentar
// novamente" ("admin-erro", "admin-erro-texto", "admin-erro-tentar").
GtkWidget* ErroAdmin(const std::string& mensagem, std::function<void()> aoTentar);

} // namespace zerezi::admin_hub
