#include "equipe/telas/linha_de_ajuste.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "equipe/equipe_api.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace linha_de_ajuste_detalhe {

constexpr int kLarguraDaLinhaLarga = 360;

constexpr const char* kCss = R"(
.linha-de-ajuste { padding: 12px 16px; border-radius: 10px; }
.linha-de-ajuste label.ajuste-rotulo { font-weight: 600; }
.linha-de-ajuste label.ajuste-descricao { font-size: 12px; }
.escolha-de-ajuste label.titulo { font-weight: 600; padding: 8px 12px; }
.escolha-de-ajuste button { padding: 8px 12px; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

struct Partes {
  GtkWidget* grade = nullptr;
  GtkWidget* rotulo = nullptr;
  GtkWidget* valor = nullptr;
  GtkWidget* chevron = nullptr; // none when not tappable
  bool larga = true;
};

void arrumar(Partes& p, bool larga) {
  p.larga = larga;
  GtkContainer* g = GTK_CONTAINER(p.grade);
  gtk_container_child_set(g, p.rotulo, "width", larga ? 3 : 5, nullptr);
  gtk_container_child_set(g, p.valor, "left-attach", larga ? 3 : 0, "top-attach", larga ? 0 : 1, "width", larga ? 2 : 5,
                          nullptr);
  gtk_label_set_xalign(GTK_LABEL(p.valor), larga ? 1.0f : 0.0f);
  gtk_grid_set_row_spacing(GTK_GRID(p.grade), larga ? 0 : 4);
  if (p.chevron) gtk_widget_set_visible(p.chevron, larga);
}

// The width the row is given decides its form; moved after the allocation,
// as a relayout inside one confuses GTK.
void aoAlocar(GtkWidget* linha, GdkRectangle* area, gpointer dado) {
  auto* p = static_cast<Partes*>(dado);
  const bool larga = area->width >= kLarguraDaLinhaLarga;
  if (larga == p->larga) return;
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer l) -> gboolean {
        GtkWidget* w = GTK_WIDGET(l);
        auto* p = static_cast<Partes*>(g_object_get_data(G_OBJECT(w), "zerezi-partes"));
        if (p) {
          const bool larga = gtk_widget_get_allocated_width(w) >= kLarguraDaLinhaLarga;
          if (larga != p->larga) arrumar(*p, larga);
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(linha), g_object_unref);
}

GtkWidget* rotulo(const std::string& texto, const char* nome, const char* classe) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  return r;
}

} // namespace linha_de_ajuste_detalhe

GtkWidget* LinhaDeAjuste(CamposDaLinhaDeAjuste c) {
  using namespace linha_de_ajuste_detalhe;
  instalarEstilo();
  auto* p = new Partes;
  p->grade = gtk_grid_new();
  gtk_grid_set_column_homogeneous(GTK_GRID(p->grade), TRUE);
  gtk_grid_set_column_spacing(GTK_GRID(p->grade), 12);
  gtk_widget_set_hexpand(p->grade, TRUE);
  p->rotulo = rotulo(c.rotulo, "ajuste-rotulo", "ajuste-rotulo");
  gtk_label_set_line_wrap(GTK_LABEL(p->rotulo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(p->rotulo), PANGO_WRAP_WORD_CHAR);
  p->valor = rotulo(c.valor, "ajuste-valor", "dim-label");
  gtk_label_set_ellipsize(GTK_LABEL(p->valor), PANGO_ELLIPSIZE_END);
  gtk_grid_attach(GTK_GRID(p->grade), p->rotulo, 0, 0, 3, 1);
  gtk_grid_attach(GTK_GRID(p->grade), p->valor, 3, 0, 2, 1);

  GtkWidget* linhaDeCima = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(linhaDeCima), p->grade, TRUE, TRUE, 0);
  if (c.aoTocar) {
    p->chevron = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(p->chevron), 18);
    gtk_widget_set_no_show_all(p->chevron, TRUE);
    gtk_widget_show(p->chevron);
    gtk_style_context_add_class(gtk_widget_get_style_context(p->chevron), "dim-label");
    gtk_box_pack_start(GTK_BOX(linhaDeCima), p->chevron, FALSE, FALSE, 0);
  }

  arrumar(*p, true);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDeCima, FALSE, FALSE, 0);
  if (!c.descricao.empty()) {
    GtkWidget* d = rotulo(c.descricao, "ajuste-descricao", "ajuste-descricao");
    gtk_style_context_add_class(gtk_widget_get_style_context(d), "dim-label");
    gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), d, FALSE, FALSE, 0);
  }

  GtkWidget* linha;
  if (c.aoTocar) {
    linha = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(linha), coluna);
    auto aoTocar = std::move(c.aoTocar);
    gtk::aoClicar(linha, [linha, aoTocar] { aoTocar(linha); });
  } else {
    linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(linha), coluna, FALSE, FALSE, 0);
  }
  gtk_widget_set_name(linha, c.chave.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "linha-de-ajuste");
  AtkObject* acessivel = gtk_widget_get_accessible(linha);
  atk_object_set_name(acessivel, c.rotulo.c_str());
  atk_object_set_description(acessivel, c.valor.c_str());
  g_object_set_data_full(G_OBJECT(linha), "zerezi-partes", p, [](gpointer d) { delete static_cast<Partes*>(d); });
  g_signal_connect(linha, "size-allocate", G_CALLBACK(aoAlocar), p);
  return linha;
}

namespace linha_de_ajuste {

base::Tarefa<std::optional<std::size_t>> escolherIndice(GtkWidget* contexto, std::vector<OpcaoDoAjuste> opcoes,
                                                        std::optional<std::size_t> atual, std::string titulo) {
  using namespace linha_de_ajuste_detalhe;
  if (!contexto) co_return std::nullopt;
  instalarEstilo();
  const auto conta = EquipeApi::guarda().capturar();
  gtk::WidgetVivo vivo(contexto);
  largura::ConstrutorDeEscolha<std::size_t> construtor =
      [opcoes, atual, titulo](std::function<void(std::size_t)> escolher, std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(caixa, "escolha-de-ajuste");
    gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "escolha-de-ajuste");
    GtkWidget* cabeca = rotulo(titulo, "ajuste-titulo", "titulo");
    gtk_label_set_line_wrap(GTK_LABEL(cabeca), TRUE);
    gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 0);
    for (std::size_t i = 0; i < opcoes.size(); ++i) {
      GtkWidget* b = gtk_button_new();
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_widget_set_name(b, ("ajuste-opcao-" + opcoes[i].chave).c_str());
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      GtkWidget* texto = gtk_label_new(opcoes[i].rotulo.c_str());
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      if (atual && *atual == i) {
        GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
        gtk_widget_set_name(marca, "ajuste-opcao-marcada");
        gtk_box_pack_end(GTK_BOX(linha), marca, FALSE, FALSE, 0);
        atk_object_set_description(gtk_widget_get_accessible(b), t("Escolhido"));
      }
      gtk_container_add(GTK_CONTAINER(b), linha);
      atk_object_set_name(gtk_widget_get_accessible(b), opcoes[i].rotulo.c_str());
      gtk::aoClicar(b, [escolher, i] { escolher(i); });
      gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
    }
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
    gtk_widget_set_name(cancelar, "ajuste-cancelar");
    if (GtkWidget* r = gtk_bin_get_child(GTK_BIN(cancelar)); GTK_IS_LABEL(r)) gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk::aoClicar(cancelar, fechar);
    gtk_box_pack_start(GTK_BOX(caixa), cancelar, FALSE, FALSE, 0);
    return caixa;
  };
  auto escolha = largura::escolherNoDropdown<std::size_t>(contexto, std::move(construtor), {.largura = 360});
  const std::optional<std::size_t> i = co_await std::move(escolha);
  if (!i || !vivo.naTela() || !EquipeApi::guarda().atual(conta)) co_return std::nullopt;
  co_return i;
}

} // namespace linha_de_ajuste

} // namespace zerezi
