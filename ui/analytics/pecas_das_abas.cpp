// The small readings and labels the tabs share.
#include <gtk/gtk.h>

#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/pecas_das_abas.hpp"

namespace zerezi::analytics {

std::string textoEm(const nlohmann::json& linha, const char* chave) { return textoDe(valorEm(linha, chave)); }

const nlohmann::json& valorEm(const nlohmann::json& o, const char* chave) {
  static const nlohmann::json nada;
  if (!o.is_object()) return nada;
  auto it = o.find(chave);
  return it == o.end() ? nada : *it;
}

ChaveDeOrdem ordemPorNumero(const nlohmann::json& l, const char* chave) {
  return analytics_formatos::numero(valorEm(l, chave));
}
ChaveDeOrdem ordemPorTexto(const nlohmann::json& l, const char* chave) { return textoEm(l, chave); }

ColunaTabela colunaDeInteiros(const char* titulo, const char* chave) {
  return {titulo, [chave](const nlohmann::json& l) { return ordemPorNumero(l, chave); },
          [chave](const nlohmann::json& l) { return texto(analytics_formatos::inteiro(valorEm(l, chave))); }, true};
}
ColunaTabela colunaDeSegundos(const char* titulo, const char* chave) {
  return {titulo, [chave](const nlohmann::json& l) { return ordemPorNumero(l, chave); },
          [chave](const nlohmann::json& l) { return texto(textoEm(l, chave) + " s"); }, true};
}

GtkWidget* textoPequeno(const std::string& s, const char* nome) {
  GtkWidget* l = texto(s, nome);
  classeDoKit(l, "analytics-pequeno");
  return l;
}

GtkWidget* duasLinhas(const std::string& primeira, const std::string& segunda) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_box_pack_start(GTK_BOX(caixa), texto(primeira), FALSE, FALSE, 0);
  if (!segunda.empty()) {
    GtkWidget* l = textoPequeno(segunda);
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  }
  return caixa;
}

} // namespace zerezi::analytics
