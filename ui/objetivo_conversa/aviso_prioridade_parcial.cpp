// The notice after a resource profile was applied to running work.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/objetivo_conversa/objetivo_conversa.hpp"
#include "ui/vista/regiao_viva.hpp"

namespace zerezi {

namespace {

// These lines speak the interface's language without the tables: Spanish,
// like any language without its own line, reads English.
const char* porIdioma(const std::string& idioma, const char* pt, const char* en, const char* ja) {
  if (idioma == "pt") return pt;
  if (idioma == "ja") return ja;
  return en;
}

} // namespace

std::vector<std::string> linhasDoAvisoPrioridadeParcial(bool prioridadeParcial, int pausadas,
                                                        const std::string& idioma) {
  std::vector<std::string> linhas;
  if (prioridadeParcial)
    linhas.emplace_back(porIdioma(
        idioma,
        "Perfil salvo. Algumas tarefas mantêm a prioridade reduzida pelo sistema. Nessas tarefas, os demais limites "
        "foram aplicados. Novos trabalhos usarão o perfil escolhido.",
        "Profile saved. Some tasks keep the reduced priority required by the system. Their other limits were applied. "
        "New work will use the selected profile.",
        "プロファイルを保存しました。一部の作業はシステムによって低い優先度のまま維持されています。それらの作業には他の"
        "制限が適用済みです。新しい作業には選択したプロファイルが使用されます。"));
  if (pausadas > 0)
    linhas.emplace_back(porIdioma(idioma,
                                  "Algumas tarefas continuam pausadas. Confira o acompanhamento antes de continuar.",
                                  "Some tasks remain paused. Check their status before continuing.",
                                  "一部の作業は一時停止したままです。続行する前に進行状況を確認してください。"));
  return linhas;
}

GtkWidget* AvisoPrioridadeParcial(bool prioridadeParcial, int pausadas) {
  const auto linhas = linhasDoAvisoPrioridadeParcial(prioridadeParcial, pausadas, Idioma::atual());
  if (linhas.empty()) return nullptr;
  GtkWidget* caixa = gtk::regiaoViva();
  gtk_widget_set_name(caixa, "aviso-prioridade-parcial");
  gtk_box_set_spacing(GTK_BOX(caixa), 4);
  for (const auto& l : linhas) {
    GtkWidget* r = gtk_label_new(l.c_str());
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(r), 60);
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

} // namespace zerezi
