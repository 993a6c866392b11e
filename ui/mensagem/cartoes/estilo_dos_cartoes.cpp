#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"

#include "ui/vista/ajudas_gtk.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>

namespace zerezi {

namespace {
constexpr const char* kCss = R"(
.corpo-com-regua { border-left: 2px solid alpha(currentColor, 0.18); padding-left: 10px; margin-left: 8px; }
.linha-de-bloco, .linha-de-acao { padding: 2px 4px; min-height: 24px; }
.titulo-do-bloco { font-size: 12px; font-weight: 600; }
.resumo-do-bloco { font-size: 11px; }
.detalhe-com-erro, .texto-com-erro, .icone-com-erro, .tom-falha { color: #B3261E; }
.tom-sucesso { color: #328465; }
.tom-atencao { color: #B45309; }
.texto-esmaecido { opacity: 0.85; }
.monoespacado { font-family: monospace; font-size: 12px; }
.rotulo-em-curso { color: @theme_selected_bg_color; }
.figura-da-diferenca { font-size: 11px; font-weight: 700; }
.figura-da-diferenca.destaque { font-size: 12.5px; padding: 0 6px; border-radius: 6px; }
.figura-mais { color: #1E7B45; }
.figura-menos { color: #B3261E; }
.figura-mais.destaque { background-color: alpha(#1E7B45, 0.14); }
.figura-menos.destaque { background-color: alpha(#B3261E, 0.14); }
.escuro .figura-mais, .figura-mais.escuro { color: #6FCF97; }
.escuro .figura-menos, .figura-menos.escuro { color: #EB8686; }
.figura-mais.destaque.escuro { background-color: alpha(#6FCF97, 0.14); }
.figura-menos.destaque.escuro { background-color: alpha(#EB8686, 0.14); }
.diff-colorido { border: 1px solid alpha(currentColor, 0.12); border-radius: 8px; }
.diff-colorido text { background-color: #F6F8FA; font-family: monospace; font-size: 11.5px; }
.diff-colorido.escuro text { background-color: #11151C; }
.cartao-de-plano { background-color: alpha(currentColor, 0.04); border: 1px solid alpha(currentColor, 0.14);
                   border-radius: 10px; padding: 8px 10px; margin-bottom: 8px; }
.titulo-do-plano-de-passos { font-size: 11.5px; font-weight: 700; letter-spacing: 0.3px; }
.contagem-do-plano { font-weight: 600; }
.texto-do-passo { font-size: 12.5px; }
.passo-feito image { color: @theme_selected_bg_color; }
.passo-feito label { opacity: 0.7; }
.passo-fazendo image { color: #7D5260; }
.passo-fazendo label { font-weight: 600; }
.passo-pendente image { opacity: 0.45; }
.botao-da-entrega { font-size: 11px; font-weight: 600; min-height: 30px; padding: 0 6px; }
.balao-da-atividade { background-color: alpha(currentColor, 0.06); border-radius: 14px; padding: 8px 12px; }
.texto-da-atividade { font-size: 12px; }
.miniaturas-da-acao { font-size: 12px; opacity: 0.8; }
.botao-pequeno { font-size: 12px; padding: 0 6px; min-height: 22px; }
)";
} // namespace

void instalarEstiloDosCartoes() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

std::uint32_t corDeErro(bool escuro) { return escuro ? 0xFFF2B8B5 : 0xFFB3261E; }

std::uint32_t corDoTexto(GtkWidget* w) {
  GdkRGBA c{0, 0, 0, 1};
  if (w) gtk_style_context_get_color(gtk_widget_get_style_context(w), gtk_widget_get_state_flags(w), &c);
  auto canal = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255.0)) & 0xFF; };
  return canal(c.alpha) << 24 | canal(c.red) << 16 | canal(c.green) << 8 | canal(c.blue);
}

GdkRGBA rgbaDe(std::uint32_t argb, double alfa) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, alfa};
}

std::string corDeMarcacao(std::uint32_t argb) {
  char s[8];
  std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(argb & 0xFFFFFF));
  return s;
}

void pintarRotulo(GtkWidget* rotulo, const std::string& texto, const std::uint32_t* cor) {
  GtkStyleContext* estilo = gtk_widget_get_style_context(rotulo);
  if (!cor) {
    gtk_label_set_text(GTK_LABEL(rotulo), texto.c_str());
    gtk_style_context_add_class(estilo, "dim-label");
    return;
  }
  gtk_style_context_remove_class(estilo, "dim-label");
  char* mk = g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", corDeMarcacao(*cor).c_str(), texto.c_str());
  gtk_label_set_markup(GTK_LABEL(rotulo), mk);
  g_free(mk);
}

} // namespace zerezi
