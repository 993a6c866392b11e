#include "ui/modelos/cartao_de_raciocinio.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

CartaoDeRaciocinio* CartaoDeRaciocinio::criar(std::function<void(std::string)> aoEscolher,
                                              std::function<void()> aoTocarNoModelo) {
  return new CartaoDeRaciocinio(std::move(aoEscolher), std::move(aoTocarNoModelo));
}

CartaoDeRaciocinio* CartaoDeRaciocinio::de(GtkWidget* widget) {
  return static_cast<CartaoDeRaciocinio*>(g_object_get_data(G_OBJECT(widget), "zerezi-cartao-raciocinio"));
}

CartaoDeRaciocinio::CartaoDeRaciocinio(std::function<void(std::string)> aoEscolher,
                                       std::function<void()> aoTocarNoModelo)
    : aoEscolher_(std::move(aoEscolher)), aoTocarNoModelo_(std::move(aoTocarNoModelo)) {
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(raiz_, "seletor-secao-raciocinio");
  gtk_style_context_add_class(gtk_widget_get_style_context(raiz_), "cartao-de-raciocinio");
  gtk_container_set_border_width(GTK_CONTAINER(raiz_), 8);
  estiloLocal(raiz_, "background-color: alpha(@theme_selected_bg_color, 0.06); border-radius: 10px;");

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  rotuloNivel_ = gtk_label_new("");
  gtk_widget_set_name(rotuloNivel_, "nivel-de-esforco-selecionado");
  gtk_label_set_xalign(GTK_LABEL(rotuloNivel_), 0);
  gtk_box_pack_start(GTK_BOX(textos), rotuloNivel_, FALSE, FALSE, 0);
  modelo_ = gtk_button_new_with_label("");
  gtk_widget_set_name(modelo_, "seletor-modelo-atual");
  gtk_button_set_relief(GTK_BUTTON(modelo_), GTK_RELIEF_NONE);
  gtk_widget_set_halign(modelo_, GTK_ALIGN_START);
  g_signal_connect(modelo_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* c = static_cast<CartaoDeRaciocinio*>(d);
                     if (c->aoTocarNoModelo_) c->aoTocarNoModelo_();
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(textos), modelo_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  restaurar_ = gtk_button_new_with_label(t("Restaurar padrão"));
  gtk_widget_set_name(restaurar_, "restaurar-esforco-padrao");
  gtk_widget_set_valign(restaurar_, GTK_ALIGN_CENTER);
  g_signal_connect(restaurar_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* c = static_cast<CartaoDeRaciocinio*>(d);
                     if (c->aoEscolher_) c->aoEscolher_(c->nivelPadrao_);
                   }),
                   this);
  gtk_box_pack_end(GTK_BOX(linha), restaurar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz_), linha, FALSE, FALSE, 0);

  deslizante_ = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 1);
  gtk_widget_set_name(deslizante_, "controle-deslizante-de-esforco");
  gtk_scale_set_draw_value(GTK_SCALE(deslizante_), FALSE);
  gtk_range_set_round_digits(GTK_RANGE(deslizante_), 0);
  g_signal_connect(deslizante_, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     auto* c = static_cast<CartaoDeRaciocinio*>(d);
                     c->controle_.inicioDoArrasto();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(deslizante_, "button-release-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer d) -> gboolean {
                     auto* c = static_cast<CartaoDeRaciocinio*>(d);
                     if (!c->controle_.arrastando()) return FALSE;
                     c->escolher(c->controle_.fimDoArrasto(gtk_range_get_value(GTK_RANGE(w))));
                     c->mostrar();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(deslizante_, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
                     auto* c = static_cast<CartaoDeRaciocinio*>(d);
                     if (c->ajustando_) return;
                     c->escolher(c->controle_.mudou(gtk_range_get_value(r)));
                     c->mostrar();
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(raiz_), deslizante_, FALSE, FALSE, 0);
  gtk_widget_show_all(raiz_);

  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-cartao-raciocinio", this,
                         [](gpointer p) { delete static_cast<CartaoDeRaciocinio*>(p); });
}

void CartaoDeRaciocinio::definir(std::vector<std::string> niveis, std::string nivel, std::string nivelPadrao,
                                 std::string rotuloModelo) {
  nivel_ = nivel;
  nivelPadrao_ = std::move(nivelPadrao);
  const std::size_t n = niveis.size();
  controle_.definir(std::move(niveis), std::move(nivel));
  gtk_button_set_label(GTK_BUTTON(modelo_), (rotuloModelo + "  \u203A").c_str());
  gtk_widget_set_sensitive(restaurar_, nivel_ != nivelPadrao_);
  ajustando_ = true;
  gtk_range_set_range(GTK_RANGE(deslizante_), 0, n >= 2 ? double(n - 1) : 1.0);
  gtk_scale_clear_marks(GTK_SCALE(deslizante_));
  for (std::size_t i = 0; i < n; ++i) gtk_scale_add_mark(GTK_SCALE(deslizante_), double(i), GTK_POS_BOTTOM, nullptr);
  gtk_widget_set_sensitive(deslizante_, n >= 2);
  ajustando_ = false;
  mostrar();
}

void CartaoDeRaciocinio::mostrar() {
  const auto& niveis = controle_.niveis();
  const std::size_t i = controle_.indiceMostrado();
  const std::string nivel = i < niveis.size() ? niveis[i] : std::string();
  const std::string rotulo = _maiuscula(rotuloDoNivelDeRaciocinio(nivel));
  gtk_label_set_text(GTK_LABEL(rotuloNivel_), rotulo.c_str());
  estiloLocal(rotuloNivel_, nivel == "off" ? "font-weight: bold;" : "font-weight: bold; color: @theme_selected_bg_color;");
  const std::string frase = fraseDoNivelDeRaciocinio(nivel);
  gtk_widget_set_tooltip_text(deslizante_, (frase.empty() ? rotulo : rotulo + ": " + frase).c_str());
  atk_object_set_description(gtk_widget_get_accessible(deslizante_), rotulo.c_str());
  if (!controle_.arrastando()) {
    ajustando_ = true;
    gtk_range_set_value(GTK_RANGE(deslizante_), niveis.size() >= 2 ? double(i) : 0.0);
    ajustando_ = false;
  }
}

void CartaoDeRaciocinio::escolher(const std::optional<std::string>& nivel) {
  if (nivel && aoEscolher_) aoEscolher_(*nivel);
}

} // namespace zerezi
