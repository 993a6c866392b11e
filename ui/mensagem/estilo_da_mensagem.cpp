#include "ui/mensagem/estilo_da_mensagem.hpp"

#include "ui/mensagem/codigo/codigo_realce.hpp"
#include "ui/vista/ajudas_gtk.hpp"

#include <gtk/gtk.h>

#include <string>

namespace zerezi {

namespace {

constexpr const char* kCssDaMensagem = R"(
.resposta-transmitida textview, .resposta-transmitida textview text,
.bolha-do-usuario textview, textview.texto-da-resposta, textview.texto-da-resposta text {
  background-color: transparent;
}
textview.texto-da-resposta { font-size: 15px; }
textview.texto-da-resposta.compacto { font-size: 14px; }
.codigo-em-transmissao { font-family: monospace; padding: 8px; border-radius: 8px;
  background-color: alpha(currentColor, 0.06); }
.bloco-texto-editavel { margin: 9px 0; padding: 8px 12px; border-radius: 20px;
  border: 1px solid alpha(currentColor, 0.25); background-color: alpha(currentColor, 0.04); }
.bloco-texto-editavel .texto { font-size: 15px; }
.tabela-da-conversa { margin: 3px 0; border: 1px solid alpha(currentColor, 0.25); }
.tabela-da-conversa .celula { padding: 6px 8px; border-right: 1px solid alpha(currentColor, 0.25);
  border-bottom: 1px solid alpha(currentColor, 0.25); }
.tabela-da-conversa .cabecalho { background-color: alpha(currentColor, 0.08); }
.cabecalho-da-resposta .modelo, .meta-da-mensagem, .hora-da-mensagem { font-size: 11px; opacity: 0.7; }
.cabecalho-da-resposta .modelo { font-weight: 600; }
.meta-da-mensagem { font-size: 10.5px; }
.bolha-do-usuario { border-radius: 18px 18px 4px 18px; padding: 8px 12px; font-size: 15px;
  background-color: @theme_selected_bg_color; color: @theme_selected_fg_color; }
.bolha-do-usuario label { color: @theme_selected_fg_color; }
.falha-da-mensagem { border-radius: 12px; padding: 10px; background-color: alpha(#b3261e, 0.12); }
.falha-da-mensagem label { font-size: 13px; }
.interrompido { font-style: italic; font-size: 12px; opacity: 0.7; }
.aviso-compartilhado { border-radius: 10px; padding: 4px 10px; font-size: 11.5px; opacity: 0.7;
  background-color: alpha(currentColor, 0.06); }
.acao-da-mensagem { padding: 2px; min-height: 0; min-width: 0; opacity: 0.7; }
.acao-da-mensagem.ativo { opacity: 1; color: @theme_selected_bg_color; }
.parar-resposta { color: #b3261e; background-color: alpha(#b3261e, 0.10); min-width: 40px; min-height: 40px; }
.imagem-externa { border: 1px dashed alpha(currentColor, 0.35); border-radius: 10px; padding: 8px; }
.cartao-internet { border: 1px solid alpha(currentColor, 0.25); border-radius: 14px; padding: 12px; }
.cartao-internet .titulo { font-weight: 700; font-size: 14px; }
.cartao-internet .corpo { font-size: 12.5px; opacity: 0.7; }
.resumo-da-conversa { font-size: 12px; opacity: 0.7; }
.frase-do-estado { font-size: 13.5px; font-weight: 500; opacity: 0.75; }
.relogio-do-estado { font-size: 12px; font-weight: 600; opacity: 0.6; font-feature-settings: "tnum"; }
)";

GtkTextTag* nova(GtkTextTagTable* t, const char* nome) {
  GtkTextTag* e = gtk_text_tag_new(nome);
  gtk_text_tag_table_add(t, e);
  g_object_unref(e);
  return e;
}

GtkTextTagTable* criar(bool compacto) {
  GtkTextTagTable* t = gtk_text_tag_table_new();
  g_object_set(nova(t, "paragrafo"), "pixels-below-lines", compacto ? 6 : 8, "pixels-inside-wrap", compacto ? 3 : 4,
               nullptr);
  static const double kEscalas[] = {1.45, 1.3, 1.15, 1.05, 1.0, 0.95};
  for (int n = 1; n <= 6; ++n) {
    g_object_set(nova(t, ("titulo-" + std::to_string(n)).c_str()), "weight", 600, "scale", kEscalas[n - 1],
                 "pixels-above-lines", compacto ? 7 : 10, "pixels-below-lines", compacto ? 3 : 5, nullptr);
  }
  g_object_set(nova(t, "negrito"), "weight", PANGO_WEIGHT_BOLD, nullptr);
  g_object_set(nova(t, "italico"), "style", PANGO_STYLE_ITALIC, nullptr);
  g_object_set(nova(t, "riscado"), "strikethrough", TRUE, nullptr);
  GdkRGBA fundo{0.5, 0.5, 0.5, 0.16};
  g_object_set(nova(t, "codigo"), "family", "monospace", "background-rgba", &fundo, nullptr);
  GdkRGBA azul{0.16, 0.45, 0.9, 1};
  g_object_set(nova(t, "link"), "underline", PANGO_UNDERLINE_SINGLE, "foreground-rgba", &azul, nullptr);
  g_object_set(nova(t, "citacao-fonte"), "rise", 4 * PANGO_SCALE, "scale", 0.75, "foreground-rgba", &azul,
               "weight", 600, nullptr);
  GdkRGBA apagado{0.5, 0.5, 0.5, 1};
  g_object_set(nova(t, "citacao"), "foreground-rgba", &apagado, nullptr);
  g_object_set(nova(t, "regua"), "foreground-rgba", &apagado, "justification", GTK_JUSTIFY_CENTER, nullptr);
  return t;
}

} // namespace

void instalarEstiloDaMensagem() {
  static bool instalado = false;
  if (instalado) return;
  instalado = gtk::instalarCss(kCssDaMensagem);
  instalarEstiloDoCodigo();
}

GtkTextTagTable* etiquetasDaResposta(bool compacto) {
  static GtkTextTagTable* tabelas[2] = {nullptr, nullptr};
  GtkTextTagTable*& t = tabelas[compacto ? 1 : 0];
  if (!t) t = criar(compacto);
  return t;
}

GtkTextTag* etiquetaDeRecuo(bool compacto, int citacao, int lista) {
  GtkTextTagTable* t = etiquetasDaResposta(compacto);
  const std::string nome = "recuo-" + std::to_string(citacao) + "-" + std::to_string(lista);
  if (GtkTextTag* e = gtk_text_tag_table_lookup(t, nome.c_str())) return e;
  GtkTextTag* e = nova(t, nome.c_str());
  // Items hang: the marker sits in the margin of the text that follows it.
  g_object_set(e, "left-margin", 14 * citacao + 22 * lista, nullptr);
  if (lista > 0) g_object_set(e, "indent", -16, nullptr);
  return e;
}

void adicionarClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
}

} // namespace zerezi
