#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

namespace zerezi::biblioteca_ui {

GtkWidget* _CapaDoVideo(AppState&, const ItemDaBiblioteca&, bool) { return gtk_label_new(""); }
GtkWidget* _Capa(AppState&, const ItemDaBiblioteca&, bool) { return gtk_label_new(""); }
GtkWidget* _Miniatura(AppState&, const ItemDaBiblioteca&, bool, bool, ToquesDoItem) { return gtk_label_new(""); }
GtkWidget* _Linha(AppState&, const ItemDaBiblioteca&, bool, bool, bool, ToquesDoItem, GtkWidget*) {
  return gtk_label_new("");
}
GtkWidget* _Selinho(const std::string&, std::optional<std::string>, std::optional<std::string>) {
  return gtk_label_new("");
}
GtkWidget* _Pastilha(const std::string&, const std::string& rotulo, const std::string&, CorDaPeca, bool,
                     std::function<void()>, bool) {
  return gtk_label_new(rotulo.c_str());
}
GtkWidget* _ArmazenamentoCompacto(const nlohmann::json&, bool) { return gtk_label_new(""); }
GtkWidget* _Estado(const std::string&, const std::string& titulo, const std::string&, std::function<void()>) {
  return gtk_label_new(titulo.c_str());
}
GtkWidget* _AlternadorVisualizacao(VisualizacaoBiblioteca, std::function<void(VisualizacaoBiblioteca)>) {
  return gtk_label_new("");
}

} // namespace zerezi::biblioteca_ui
