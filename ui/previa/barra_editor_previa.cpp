#include "ui/previa/barra_editor_previa.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/previa/previa_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::previa_page {
namespace {

constexpr int kLarguraDoIcone = 390;
constexpr int kLarguraDoRotulo = 520;

struct EstadoDaBarraEditor {
  CamposDaBarraEditorPrevia campos;
  GtkWidget* barra = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* ponto = nullptr;
  GtkWidget* testar = nullptr;
  GtkWidget* selo = nullptr;
  GtkWidget* salvar = nullptr;
  GtkWidget* salvarIcone = nullptr;
  GtkWidget* salvarGiro = nullptr;
  GtkWidget* salvarRotulo = nullptr;
  int faixa = -1; // 0 narrow, 1 from 390, 2 from 520
  guint adiado = 0;
  ~EstadoDaBarraEditor() {
    if (adiado) g_source_remove(adiado);
  }
};

void barraEditorDispor(EstadoDaBarraEditor* e) {
  gtk_widget_set_visible(e->icone, e->faixa >= 1);
  gtk_widget_set_visible(e->selo, e->faixa >= 2);
  if (!e->salvar) return;
  const bool largo = e->faixa >= 2;
  gtk_widget_set_visible(e->salvarRotulo, largo);
  auto* estilo = gtk_widget_get_style_context(e->salvar);
  if (largo) gtk_style_context_add_class(estilo, "editor-salvar-tonal");
  else gtk_style_context_remove_class(estilo, "editor-salvar-tonal");
  gtk_button_set_relief(GTK_BUTTON(e->salvar), largo ? GTK_RELIEF_NORMAL : GTK_RELIEF_NONE);
}

// Laid out again only when the width crosses a threshold, after the
// allocation that told it: changing children inside it would loop.
void barraEditorAlocada(GtkWidget*, GdkRectangle* r, gpointer d) {
  auto* e = static_cast<EstadoDaBarraEditor*>(d);
  const int faixa = r->width >= kLarguraDoRotulo ? 2 : r->width >= kLarguraDoIcone ? 1 : 0;
  if (faixa == e->faixa) return;
  e->faixa = faixa;
  if (e->adiado) return;
  e->adiado = g_idle_add(+[](gpointer d) -> gboolean {
    auto* e = static_cast<EstadoDaBarraEditor*>(d);
    e->adiado = 0;
    barraEditorDispor(e);
    return G_SOURCE_REMOVE;
  }, e);
}

} // namespace

std::string rotuloDoArquivo(const std::string& nome) {
  const std::size_t ponto = nome.rfind('.');
  if (ponto == std::string::npos || ponto + 1 == nome.size()) return t("Texto");
  gchar* maiusculas = g_utf8_strup(nome.c_str() + ponto + 1, -1);
  std::string r = maiusculas ? maiusculas : "";
  g_free(maiusculas);
  return r;
}

GtkWidget* botaoTestarArquivo(std::function<void(GtkWidget* botao)> aoTestar) {
  GtkWidget* b = gtk_button_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(b, "acao-previa-projeto");
  gtk_widget_set_tooltip_text(b, t("Testar arquivo"));
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk::aoClicar(b, [b, aoTestar = std::move(aoTestar)] {
    if (aoTestar) aoTestar(b);
  });
  return b;
}

base::Tarefa<void> testarArquivoDoEditor(GtkWidget* botao, std::string caminho,
                                         std::optional<std::string> conteudoAtual, std::string raizProjeto) {
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  const std::string endereco = uri ? uri : "";
  g_free(uri);
  if (endereco.empty()) co_return;
  auto menu = mostrarAbrirCom(botao, endereco, caminho,
                              OpcoesDoAbrirCom{.conteudoAtual = std::move(conteudoAtual),
                                               .raizProjeto = std::move(raizProjeto)});
  co_await std::move(menu);
}

namespace {

// Everything that follows the fields; the layout by width stays with
// barraEditorDispor.
void barraEditorAplicar(EstadoDaBarraEditor* e) {
  const auto& c = e->campos;
  gtk_label_set_text(GTK_LABEL(e->selo), c.rotulo.c_str());
  if (c.soOQueFalta) return;
  gtk_label_set_text(GTK_LABEL(e->nome), c.nome.c_str());
  gtk_widget_set_visible(e->ponto, c.alterado);
  // Only a page has the button at all: there is no hidden one to find.
  if (c.visivel && !e->testar) {
    e->testar = botaoTestarArquivo([e](GtkWidget* b) {
      if (e->campos.aoTestar) e->campos.aoTestar(b);
    });
    g_signal_connect(e->testar, "destroy", G_CALLBACK(gtk_widget_destroyed), &e->testar);
    gtk_box_pack_start(GTK_BOX(e->barra), e->testar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(e->barra), e->testar, 4);
    gtk_widget_show(e->testar);
  } else if (!c.visivel && e->testar) {
    gtk_widget_destroy(e->testar);
  }
  const char* texto = c.salvando ? t("Salvando...") : t("Salvar");
  gtk_widget_set_tooltip_text(e->salvar, texto);
  gtk_label_set_text(GTK_LABEL(e->salvarRotulo), texto);
  gtk_widget_set_visible(e->salvarGiro, c.salvando);
  gtk_widget_set_visible(e->salvarIcone, !c.salvando);
  if (c.salvando) gtk_spinner_start(GTK_SPINNER(e->salvarGiro));
  else gtk_spinner_stop(GTK_SPINNER(e->salvarGiro));
  gtk_widget_set_sensitive(e->salvar, c.podeSalvar && c.alterado && !c.salvando);
}

} // namespace

GtkWidget* BarraEditorPrevia(CamposDaBarraEditorPrevia campos) {
  static const bool estilo = gtk::instalarCss(
      "#editor-barra-compacta { padding: 0 6px; border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
      "#editor-tipo { border-radius: 4px; padding: 0 5px; font-size: 10px; font-weight: bold; "
      "background-color: alpha(@theme_fg_color, 0.08); }\n"
      ".editor-salvar-tonal { background-image: none; background-color: alpha(@theme_selected_bg_color, 0.16); "
      "border-color: transparent; }\n");
  (void)estilo;
  auto* e = new EstadoDaBarraEditor{.campos = std::move(campos)};
  const bool completa = !e->campos.soOQueFalta;
  GtkWidget* barra = e->barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "editor-barra-compacta");
  // The strip under an editor's own bar takes only the height of what it
  // shows, so a narrow panel that shows neither icon nor badge keeps no band.
  if (completa) gtk_widget_set_size_request(barra, -1, 44);
  g_object_set_data_full(G_OBJECT(barra), "zerezi-barra-editor", e,
                         +[](gpointer d) { delete static_cast<EstadoDaBarraEditor*>(d); });

  if (completa) {
    GtkWidget* voltar = gtk_button_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(voltar, "editor-voltar");
    gtk_widget_set_tooltip_text(voltar, t("Voltar aos arquivos"));
    gtk_button_set_relief(GTK_BUTTON(voltar), GTK_RELIEF_NONE);
    gtk::aoClicar(voltar, [e] {
      if (e->campos.aoVoltar) e->campos.aoVoltar();
    });
    gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);
  }

  e->icone = gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(e->icone, "editor-icone-do-arquivo");
  gtk_widget_set_no_show_all(e->icone, TRUE);
  gtk_box_pack_start(GTK_BOX(barra), e->icone, FALSE, FALSE, 0);

  if (completa) {
    e->nome = gtk_label_new("");
    gtk_widget_set_name(e->nome, "editor-nome-compacto");
    gtk_label_set_ellipsize(GTK_LABEL(e->nome), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(e->nome), TRUE);
    gtk_label_set_xalign(GTK_LABEL(e->nome), 0);
    gtk_box_pack_start(GTK_BOX(barra), e->nome, TRUE, TRUE, 0);
    e->ponto = gtk_label_new("●");
    gtk_widget_set_name(e->ponto, "editor-alterado-compacto");
    gtk_widget_set_tooltip_text(e->ponto, t("Alterações não salvas"));
    gtk_widget_set_no_show_all(e->ponto, TRUE);
    gtk_box_pack_start(GTK_BOX(barra), e->ponto, FALSE, FALSE, 0);
  }

  e->selo = gtk_label_new("");
  gtk_widget_set_name(e->selo, "editor-tipo");
  gtk_style_context_add_class(gtk_widget_get_style_context(e->selo), "dim-label");
  gtk_widget_set_no_show_all(e->selo, TRUE);
  gtk_box_pack_start(GTK_BOX(barra), e->selo, FALSE, FALSE, 0);

  if (completa) {
    e->salvar = gtk_button_new();
    gtk_widget_set_name(e->salvar, "acao-salvar-projeto");
    GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    e->salvarGiro = gtk_spinner_new();
    gtk_widget_set_no_show_all(e->salvarGiro, TRUE);
    gtk_box_pack_start(GTK_BOX(miolo), e->salvarGiro, FALSE, FALSE, 0);
    e->salvarIcone = gtk_image_new_from_icon_name("document-save-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_no_show_all(e->salvarIcone, TRUE);
    gtk_box_pack_start(GTK_BOX(miolo), e->salvarIcone, FALSE, FALSE, 0);
    e->salvarRotulo = gtk_label_new("");
    gtk_widget_set_no_show_all(e->salvarRotulo, TRUE);
    gtk_box_pack_start(GTK_BOX(miolo), e->salvarRotulo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(e->salvar), miolo);
    gtk::aoClicar(e->salvar, [e] {
      if (e->campos.aoSalvar) e->campos.aoSalvar();
    });
    gtk_box_pack_end(GTK_BOX(barra), e->salvar, FALSE, FALSE, 0);
  }

  barraEditorAplicar(e);
  g_signal_connect(barra, "size-allocate", G_CALLBACK(barraEditorAlocada), e);
  e->faixa = 0;
  barraEditorDispor(e);
  gtk_widget_show_all(barra);
  return barra;
}

void atualizarBarraEditorPrevia(GtkWidget* barra, CamposDaBarraEditorPrevia campos) {
  auto* e = static_cast<EstadoDaBarraEditor*>(g_object_get_data(G_OBJECT(barra), "zerezi-barra-editor"));
  if (!e) return;
  campos.soOQueFalta = e->campos.soOQueFalta;
  e->campos = std::move(campos);
  barraEditorAplicar(e);
}

} // namespace zerezi::previa_page
