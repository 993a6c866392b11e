#include "ui/pecas/superficies.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::string corCssDaSuperficie(std::uint32_t cor, double opacidade, const char* doTema) {
  // The style sheet reads a point whatever the locale.
  if (cor == 0) return std::string("alpha(@") + doTema + ", " + base::decimalFixo(opacidade, 3) + ")";
  char b[64];
  std::snprintf(b, sizeof b, "rgba(%u, %u, %u, ", (cor >> 16) & 0xFF, (cor >> 8) & 0xFF, cor & 0xFF);
  return b + base::decimalFixo(((cor >> 24) & 0xFF) / 255.0 * opacidade, 3) + ")";
}

void estilizar(GtkWidget* w, const std::string& css) {
  // One sheet per widget, reloaded when restyled.
  auto* p = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(w), "zerezi-css"));
  if (!p) {
    p = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(w), "zerezi-css", p, g_object_unref);
  }
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
}

namespace {

std::string hexDaSuperficie(std::uint32_t cor) {
  char b[8];
  std::snprintf(b, sizeof b, "#%06X", cor & 0xFFFFFF);
  return b;
}

const char* papelDoTom(TomDaSuperficie tom) {
  switch (tom) {
  case TomDaSuperficie::neutro: return "theme_unfocused_fg_color";
  case TomDaSuperficie::erro: return "error_color";
  default: break;
  }
  return "theme_selected_bg_color";
}

} // namespace

std::string marcacaoDoRotuloZerezi(ContextoVisual contexto, double tamanho, bool escuro) {
  const auto e = etiquetaDoAssistente(contexto);
  const int size = static_cast<int>(tamanho * PANGO_SCALE);
  // Light: the tag on its colour in dark grey; dark: a faint tag in its colour.
  const std::string tag = escuro ? "<span background=\"" + hexDaSuperficie(e.cor) + "\" bgalpha=\"28%\" foreground=\"" +
                                       hexDaSuperficie(e.cor) + "\"> " + e.tag + " </span>"
                                 : "<span background=\"" + hexDaSuperficie(e.cor) + "\" foreground=\"#1F2937\"> " + e.tag +
                                       " </span>";
  return "<span weight=\"bold\" size=\"" + std::to_string(size) + "\">Zerezi " + tag + "</span>";
}

namespace {

struct DadosDoRotuloZerezi {
  ContextoVisual c;
  double t;
};

DadosDoRotuloZerezi* dadosDoRotuloZerezi(GtkWidget* l) {
  return static_cast<DadosDoRotuloZerezi*>(g_object_get_data(G_OBJECT(l), "zerezi-rotulo-zerezi"));
}

void pintarRotuloZerezi(GtkWidget* l) {
  const auto* d = dadosDoRotuloZerezi(l);
  const std::string m = marcacaoDoRotuloZerezi(d->c, d->t, gtk::textoClaro(l));
  if (m != gtk_label_get_label(GTK_LABEL(l))) gtk_label_set_markup(GTK_LABEL(l), m.c_str());
  atk_object_set_name(gtk_widget_get_accessible(l), (std::string("Zerezi ") + etiquetaDoAssistente(d->c).tag).c_str());
}

} // namespace

GtkWidget* RotuloZerezi(ContextoVisual contexto, double tamanho) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, "rotulo-zerezi");
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  g_object_set_data_full(G_OBJECT(l), "zerezi-rotulo-zerezi", new DadosDoRotuloZerezi{contexto, tamanho},
                         [](gpointer p) { delete static_cast<DadosDoRotuloZerezi*>(p); });
  pintarRotuloZerezi(l);
  // The theme may change under it (a dark theme chosen later).
  g_signal_connect(l, "style-updated", G_CALLBACK(+[](GtkWidget* l, gpointer) { pintarRotuloZerezi(l); }), nullptr);
  return l;
}

void mudarContextoDoRotuloZerezi(GtkWidget* rotulo, ContextoVisual contexto) {
  auto* d = dadosDoRotuloZerezi(rotulo);
  if (!d || d->c == contexto) return;
  d->c = contexto;
  pintarRotuloZerezi(rotulo);
}

bool estadoEhRegiaoViva(const DadosDoEstado& d) { return d.ocupado || d.tom == TomDaSuperficie::erro; }

GtkWidget* EstadoDaSuperficie(DadosDoEstado d) {
  const auto visual = visualDoTom(d.tom);
  const char* papel = papelDoTom(d.tom);
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(moldura, "estado-da-superficie");
  gtk_widget_set_hexpand(moldura, TRUE);
  const int margem = d.compacto ? 10 : 13;
  estilizar(moldura, "* { padding: " + std::to_string(margem) + "px; border-radius: " + (d.compacto ? "12" : "14") +
                         "px; background-color: " + corCssDaSuperficie(visual.cor, 0.075, papel) +
                         "; border: 1px solid " + corCssDaSuperficie(visual.cor, 0.22, papel) + "; }");

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, d.compacto ? 9 : 11);
  gtk_box_pack_start(GTK_BOX(moldura), linha, FALSE, FALSE, 0);
  GtkWidget* marca = nullptr;
  if (d.ocupado) {
    marca = gtk_spinner_new();
    gtk_widget_set_name(marca, "estado-da-superficie-ocupado");
    gtk_widget_set_size_request(marca, d.compacto ? 17 : 20, d.compacto ? 17 : 20);
    gtk_spinner_start(GTK_SPINNER(marca));
  } else {
    marca = gtk_image_new_from_icon_name(d.icone ? d.icone->c_str() : visual.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_image_set_pixel_size(GTK_IMAGE(marca), d.compacto ? 18 : 21);
    estilizar(marca, "* { color: " + corCssDaSuperficie(visual.cor, 1, papel) + "; }");
  }
  gtk_widget_set_valign(marca, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  GtkWidget* titulo = gtk_label_new(d.titulo.c_str());
  gtk_widget_set_name(titulo, "estado-da-superficie-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  estilizar(titulo, std::string("* { font-weight: bold; font-size: ") + (d.compacto ? "12px" : "13.5px") + "; }");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  const std::string detalhe = base::aparar(d.detalhe);
  if (!detalhe.empty()) {
    GtkWidget* texto = gtk_label_new(d.detalhe.c_str());
    gtk_widget_set_name(texto, "estado-da-superficie-detalhe");
    gtk_label_set_xalign(GTK_LABEL(texto), 0);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
    estilizar(texto, std::string("* { font-size: ") + (d.compacto ? "10.8px" : "12px") + "; }");
    gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);

  const bool temAcao = d.rotuloDaAcao && (d.acao || d.acaoComContexto);
  if (temAcao) {
    GtkWidget* botao = gtk_button_new_with_label(d.rotuloDaAcao->c_str());
    gtk_widget_set_name(botao, "estado-da-superficie-acao");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    gtk_widget_set_valign(botao, GTK_ALIGN_START);
    estilizar(botao, "* { color: " + corCssDaSuperficie(visual.cor, 1, papel) + "; }");
    auto acao = d.acao;
    auto comContexto = d.acaoComContexto;
    gtk::aoClicar(botao, [botao, acao, comContexto] {
      if (comContexto) {
        comContexto(botao);
      } else if (acao) {
        acao();
      }
    });
    gtk_box_pack_end(GTK_BOX(linha), botao, FALSE, FALSE, 0);
    // Narrow cards put the button under the text, at the right.
    GtkWidget* embaixo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(moldura), embaixo, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(moldura), "zerezi-linha", linha);
    g_object_set_data(G_OBJECT(moldura), "zerezi-embaixo", embaixo);
    g_object_set_data(G_OBJECT(moldura), "zerezi-botao", botao);
    g_signal_connect(moldura, "size-allocate", G_CALLBACK(+[](GtkWidget* m, GdkRectangle* a, gpointer) {
                       const bool estreito = a->width < kLarguraEstreitaDoEstado;
                       auto* botao = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(m), "zerezi-botao"));
                       auto* destino = static_cast<GtkWidget*>(
                           g_object_get_data(G_OBJECT(m), estreito ? "zerezi-embaixo" : "zerezi-linha"));
                       if (gtk_widget_get_parent(botao) == destino) return;
                       g_object_set_data(G_OBJECT(m), "zerezi-destino", destino);
                       // Moved after this allocation, not inside it.
                       g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer p) -> gboolean {
                         auto* m = static_cast<GtkWidget*>(p);
                         auto* botao = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(m), "zerezi-botao"));
                         auto* destino = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(m), "zerezi-destino"));
                         if (!destino || gtk_widget_get_parent(botao) == destino) return G_SOURCE_REMOVE;
                         g_object_ref(botao);
                         gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(botao)), botao);
                         gtk_box_pack_end(GTK_BOX(destino), botao, FALSE, FALSE, 0);
                         g_object_unref(botao);
                         return G_SOURCE_REMOVE;
                       }, g_object_ref(m), g_object_unref);
                     }),
                     nullptr);
  }

  AtkObject* a = gtk_widget_get_accessible(moldura);
  atk_object_set_name(a, (d.titulo + ". " + d.detalhe).c_str());
  // A status bar is what assistive tools read out as it changes.
  atk_object_set_role(a, estadoEhRegiaoViva(d) ? ATK_ROLE_STATUSBAR : ATK_ROLE_PANEL);
  gtk_widget_show_all(moldura);
  return moldura;
}

} // namespace zerezi
