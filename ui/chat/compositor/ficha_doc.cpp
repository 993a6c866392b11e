#include "ui/chat/compositor/ficha_doc.hpp"

#include <gtk/gtk.h>

#include "app/galeria/documento.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/content_part.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/midias/doc_viewer.hpp"
#include "ui/menus/largura.hpp"
#include "ui/projeto_painel/menu_arquivo_desktop.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDaFichaDoc = R"(
.ficha-doc-cartao { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 12px; padding: 8px 10px; }
.ficha-doc-cartao image.ficha-doc-icone { color: @theme_selected_bg_color; }
.ficha-doc-cartao.ilegivel { border-color: @error_color; }
.ficha-doc-cartao.ilegivel image.ficha-doc-icone, .ficha-doc-cartao.ilegivel label.ficha-doc-linha { color: @error_color; }
.ficha-doc-cartao label.ficha-doc-nome { font-weight: 600; }
.ficha-doc-cartao label.ficha-doc-linha { font-size: 11px; }
.ficha-doc-remover { border-radius: 999px; min-width: 18px; min-height: 18px; padding: 1px; }
)";

std::string nomeDe(const ContentPart& p) {
  const std::string n = p.nome().value_or("");
  return n.empty() ? std::string(t("Documento")) : n;
}

struct Dados {
  AppState& estado;
  ContentPart parte;
  std::string nome;
};

Dados* dadosDe(GtkWidget* cartao) { return static_cast<Dados*>(g_object_get_data(G_OBJECT(cartao), "zerezi-ficha-doc")); }

// The desktop file menu, only for a document with a local copy.
bool abrirMenuDaFicha(GtkWidget* cartao, largura::Ponto p) {
  auto* d = dadosDe(cartao);
  if (!d || !d->parte.path() || d->parte.path()->empty()) return false;
  base::disparar(menuArquivoDesktop(d->estado, cartao, p, d->nome, [caminho = *d->parte.path()] { return caminho; }),
                 "menu do documento");
  return true;
}

GtkWidget* rotuloDaFicha(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  return l;
}

} // namespace

std::string iconeDaFichaDoc(const std::string& nome) {
  const std::string e = Documentos::extensaoDe(nome);
  if (e == "pdf") return "application-pdf-symbolic";
  if (e == "docx" || e == "doc" || e == "rtf") return "x-office-document-symbolic";
  if (e == "xlsx" || e == "xls" || e == "csv") return "x-office-spreadsheet-symbolic";
  if (e == "pptx" || e == "ppt") return "x-office-presentation-symbolic";
  return "text-x-generic-symbolic";
}

std::string linhaDaFichaDoc(const ContentPart& parte) {
  std::string r = galeria::rotuloDoDocumento(parte.nome().value_or(""));
  auto juntar = [&r](const std::string& s) {
    if (s.empty()) return;
    if (!r.empty()) r += " · ";
    r += s;
  };
  juntar(Documentos::tamanhoEscrito(parte.tamanho().value_or(0)));
  if (parte.motivo() && !parte.motivo()->empty()) juntar(t(parte.motivo()->c_str()));
  return r;
}

GtkWidget* FichaDoc(AppState& estado, const ContentPart& parte, std::function<void()> aoRemover) {
  static bool estilo = false;
  if (!estilo) estilo = gtk::instalarCss(kCssDaFichaDoc);
  const std::string nome = nomeDe(parte);
  const bool ilegivel = !parte.lido();

  GtkWidget* cartao = gtk_event_box_new();
  gtk_widget_set_name(cartao, "ficha-doc");
  gtk_widget_set_size_request(cartao, 210, -1);
  auto* ctx = gtk_widget_get_style_context(cartao);
  gtk_style_context_add_class(ctx, "ficha-doc-cartao");
  if (ilegivel) gtk_style_context_add_class(ctx, "ilegivel");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* icone = gtk_image_new_from_icon_name(iconeDaFichaDoc(nome).c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "ficha-doc-icone");
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "ficha-doc-icone");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_box_pack_start(GTK_BOX(textos), rotuloDaFicha(nome, "ficha-doc-nome"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     rotuloDaFicha(ilegivel ? std::string(t("a IA não vai conseguir ler")) : linhaDaFichaDoc(parte),
                            "ficha-doc-linha"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(cartao), linha);
  gtk_widget_set_tooltip_text(cartao, nome.c_str());

  g_object_set_data_full(G_OBJECT(cartao), "zerezi-ficha-doc", new Dados{estado, parte, nome},
                         [](gpointer p) { delete static_cast<Dados*>(p); });
  // A tap opens the viewer; the right button, the file menu at the pointer.
  g_signal_connect(cartao, "button-release-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer) -> gboolean {
                     if (e->button != GDK_BUTTON_PRIMARY) return FALSE;
                     if (auto* d = dadosDe(w)) base::disparar(abrirDocumento(w, d->parte), "abrir documento");
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(cartao, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer) -> gboolean {
                     if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_SECONDARY) return FALSE;
                     int x = 0;
                     int y = 0;
                     gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), int(e->x), int(e->y), &x, &y);
                     return abrirMenuDaFicha(w, largura::Ponto{double(x), double(y)});
                   }),
                   nullptr);

  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), cartao);
  if (aoRemover) {
    GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic", "ficha-doc-remover", t("Remover"));
    gtk_style_context_add_class(gtk_widget_get_style_context(remover), "ficha-doc-remover");
    gtk_widget_set_halign(remover, GTK_ALIGN_END);
    gtk_widget_set_valign(remover, GTK_ALIGN_START);
    gtk::aoClicar(remover, std::move(aoRemover));
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), remover);
  }
  // The keyboard opens the same menu at the chip's centre.
  return largura::ComMenuDeContexto::criar([cartao](largura::Ponto p) { abrirMenuDaFicha(cartao, p); }, sobre, false);
}

} // namespace zerezi
