#include "ui/mensagem/cartoes/diferenca.hpp"

#include <gtk/gtk.h>

#include <sstream>

#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

GtkWidget* Diferenca(const std::string& texto, bool destacada) {
  std::string mais, menos;
  std::istringstream palavras(texto);
  for (std::string p; palavras >> p;) {
    if (mais.empty() && p.front() == '+') mais = p;
    else if (menos.empty() && p.front() == '-') menos = p;
  }
  std::string mk;
  auto parte = [&](const std::string& s, const char* cor) {
    if (s.empty()) return;
    char* e = g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", cor, s.c_str());
    if (!mk.empty()) mk += " ";
    mk += e;
    g_free(e);
  };
  parte(mais, "#2e7d32");
  parte(menos, "#c62828");
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(l), mk.c_str());
  gtk_widget_set_name(l, "diferenca");
  g_object_set_data_full(G_OBJECT(l), "texto", g_strdup((mais + (menos.empty() ? "" : " " + menos)).c_str()), g_free);
  adicionarClasse(l, destacada ? "diferenca-destacada" : "diferenca");
  return l;
}

GtkWidget* DiffColorido(const std::string& diff) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(col, "diff-colorido");
  std::string mk;
  std::istringstream linhas(diff);
  for (std::string linha; std::getline(linhas, linha);) {
    const char* cor = nullptr;
    if (!linha.empty() && linha.rfind("+++", 0) != 0 && linha.front() == '+') cor = "#2e7d32";
    else if (!linha.empty() && linha.rfind("---", 0) != 0 && linha.front() == '-') cor = "#c62828";
    else if (linha.rfind("@@", 0) == 0) cor = "#6a1b9a";
    char* e = cor ? g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", cor, linha.c_str())
                  : g_markup_escape_text(linha.c_str(), -1);
    if (!mk.empty()) mk += "\n";
    mk += e;
    g_free(e);
  }
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(l), mk.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  adicionarClasse(l, "monoespacado");
  gtk_box_pack_start(GTK_BOX(col), l, FALSE, FALSE, 0);
  return col;
}

} // namespace zerezi
