#include "ui/mensagem/midias/doc_viewer.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

#include "app/galeria/documento.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "data/registros/content_part.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/galeria/paginas_da_galeria.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* rotulo(const std::string& texto, const char* classe) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* naoDeu(const ContentPart& parte) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(c, "visualizador-doc-nao-deu");
  gtk_widget_set_halign(c, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(c, GTK_ALIGN_CENTER);
  g_object_set(c, "margin", 28, nullptr);
  GtkWidget* olho = gtk_image_new_from_icon_name("view-conceal-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(olho), 40);
  gtk_box_pack_start(GTK_BOX(c), olho, FALSE, FALSE, 0);
  GtkWidget* titulo = rotulo(t("O app não conseguiu ler este arquivo"), "doc-titulo-falha");
  gtk_widget_set_margin_top(titulo, 14);
  gtk_box_pack_start(GTK_BOX(c), titulo, FALSE, FALSE, 0);
  // The reason recorded on attaching, not one from reading again here.
  if (parte.motivo() && !parte.motivo()->empty()) {
    GtkWidget* m = rotulo(t(*parte.motivo()), "dim-label");
    gtk_widget_set_name(m, "visualizador-doc-motivo");
    gtk_widget_set_margin_top(m, 6);
    gtk_box_pack_start(GTK_BOX(c), m, FALSE, FALSE, 0);
  }
  GtkWidget* nota = rotulo(t("A IA não enxerga o conteúdo dele — só o nome do arquivo."), "dim-label");
  gtk_widget_set_margin_top(nota, 10);
  gtk_box_pack_start(GTK_BOX(c), nota, FALSE, FALSE, 0);
  for (GtkWidget* l : {titulo, nota}) gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
  return c;
}

GtkWidget* comTexto(const std::string& texto) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  g_object_set(col, "margin-start", 16, "margin-end", 16, "margin-top", 12, "margin-bottom", 32, nullptr);
  GtkWidget* nota = rotulo(t("É este o texto que a IA recebeu deste arquivo."), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  GtkWidget* corpo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(corpo, "visualizador-doc-texto");
  gtk_label_set_selectable(GTK_LABEL(corpo), TRUE);
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(corpo), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(corpo), 0);
  gtk_box_pack_start(GTK_BOX(col), nota, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), corpo, FALSE, FALSE, 0);
  GtkWidget* rolo = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolo), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolo), col);
  return Miolo(rolo, 1180);
}

base::Tarefa<void> carregar(GtkWidget* corpo, std::shared_ptr<bool> vivo, ContentPart parte) {
  std::optional<std::string> texto = co_await galeria::textoDoDocumento(parte);
  if (!*vivo) co_return;
  gtk::esvaziar(corpo);
  gtk_box_pack_start(GTK_BOX(corpo), texto ? comTexto(*texto) : naoDeu(parte), TRUE, TRUE, 0);
  gtk_widget_show_all(corpo);
}

base::Tarefa<void> abrirDocumentoFora(GtkWidget* tela, std::shared_ptr<bool> vivo, std::string caminho) {
  std::optional<std::string> recusa;
  try {
    co_await AberturaDeUrls::instance().abrirArquivo(caminho);
  } catch (const std::invalid_argument& e) {
    // A program or script is never run from here; the reason is shown.
    recusa = e.what();
  } catch (const std::exception&) {
  }
  if (recusa && *vivo) avisarNoTopo(tela, AvisoNoTopo{*recusa});
}

} // namespace

GtkWidget* criarVisualizadorDoc(const ContentPart& parte, std::function<void()> aoFechar) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "visualizador-doc");
  auto vivo = galeria::vidaDe(pagina);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  g_object_set(barra, "margin", 8, nullptr);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "visualizador-doc-voltar", t("Voltar"));
  gtk::aoClicar(voltar, std::move(aoFechar));
  GtkWidget* titulos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const std::string nome = parte.nome().value_or("");
  GtkWidget* titulo = gtk_label_new(nome.empty() ? t("Documento") : nome.c_str());
  gtk_widget_set_name(titulo, "visualizador-doc-titulo");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  GtkWidget* sub = gtk_label_new(galeria::subtituloDoDocumento(parte).c_str());
  gtk_widget_set_name(sub, "visualizador-doc-subtitulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_box_pack_start(GTK_BOX(titulos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(titulos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(barra), titulos, TRUE, TRUE, 0);
  if (parte.path()) {
    GtkWidget* fora = gtk::botaoDeIcone("document-open-symbolic", "visualizador-doc-abrir-fora", t("Abrir fora do app"));
    std::string caminho = *parte.path();
    gtk::aoClicar(fora, [pagina, vivo, caminho] {
      base::disparar(abrirDocumentoFora(pagina, vivo, caminho), "abrir o documento fora do app");
    });
    gtk_box_pack_end(GTK_BOX(barra), fora, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(pagina), barra, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(corpo, TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), galeria::spinnerDaGaleria(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), corpo, TRUE, TRUE, 0);
  base::disparar(carregar(corpo, vivo, parte), "mostrar o texto do documento");
  gtk_widget_show_all(pagina);
  return pagina;
}

GtkWidget* FichaDoc(const ContentPart& parte) {
  GtkWidget* b = gtk_button_new_with_label(("📄 " + parte.nome().value_or(t("arquivo"))).c_str());
  gtk_widget_set_name(b, "ficha-doc");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "ficha-doc");
  gtk::aoClicar(b, [b, parte] { base::disparar(abrirDocumento(b, parte), "abrir o documento"); });
  return b;
}

base::Tarefa<void> abrirDocumento(GtkWidget*, ContentPart parte) {
  Navegador* nav = Navegador::raiz();
  if (!nav) co_return;
  GtkWidget* pagina = criarVisualizadorDoc(parte, [nav] { nav->desempilhar(); });
  auto vivo = galeria::vidaDe(pagina);
  nav->empilhar(pagina);
  while (*vivo) co_await base::esperar(std::chrono::milliseconds(100));
}

} // namespace zerezi
