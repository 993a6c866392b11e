#include "ui/moldura/paineis/painel_lateral_dados.hpp"

#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDoPainelDeDados = R"(
.painel-dados label.painel-dados-nome { font-size: 20px; font-weight: 700; }
.painel-dados .acao-rapida .circulo { border-radius: 999px; min-width: 44px; min-height: 44px;
  background-color: alpha(@theme_fg_color, 0.08); }
.painel-dados .acao-rapida.ativa .circulo { background-color: alpha(@theme_selected_bg_color, 0.22); }
.painel-dados .acao-rapida.ativa .circulo image { color: @theme_selected_bg_color; }
.painel-dados .acao-do-rodape.perigo label, .painel-dados .acao-do-rodape.perigo image { color: @error_color; }
.painel-dados .painel-dados-foto { border-radius: 999px; min-width: 24px; min-height: 24px; padding: 2px; }
.secao-do-painel label.secao-do-painel-titulo { font-weight: 700; }
)";

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCssDoPainelDeDados);
}

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

GtkWidget* rotulo(const std::string& texto, const char* c, float xalign = 0.5f) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), xalign);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_justify(GTK_LABEL(l), xalign == 0.5f ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
  if (c) classe(l, c);
  return l;
}

GtkWidget* foto(const CamposDoPainelLateralDeDados& c) {
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_halign(sobre, GTK_ALIGN_CENTER);
  if (c.foto) gtk_container_add(GTK_CONTAINER(sobre), c.foto);
  if (c.aoMudarFoto) {
    GtkWidget* b = gtk::botaoDeIcone("camera-photo-symbolic", "painel-dados-foto", t("Mudar a foto"));
    classe(b, "painel-dados-foto");
    gtk_widget_set_halign(b, GTK_ALIGN_END);
    gtk_widget_set_valign(b, GTK_ALIGN_END);
    gtk::aoClicar(b, c.aoMudarFoto);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), b);
  }
  return sobre;
}

GtkWidget* descricao(const CamposDoPainelLateralDeDados& c) {
  const bool tem = c.descricao && !base::aparar(*c.descricao).empty();
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "painel-dados-descricao");
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* l = rotulo(tem ? *c.descricao : std::string(t("Adicionar descrição")), "painel-dados-descricao-texto");
  if (!tem) classe(l, "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  if (c.aoEditarDescricao) {
    gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
    gtk::aoClicar(b, c.aoEditarDescricao);
  }
  gtk_container_add(GTK_CONTAINER(b), linha);
  return b;
}

GtkWidget* acaoRapida(const AcaoRapidaDoPainel& a) {
  GtkWidget* b = gtk_button_new();
  if (!a.chave.empty()) gtk_widget_set_name(b, a.chave.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  classe(b, "acao-rapida");
  if (a.ativa) classe(b, "ativa");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* circulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  classe(circulo, "circulo");
  gtk_widget_set_halign(circulo, GTK_ALIGN_CENTER);
  GtkWidget* icone = gtk_image_new_from_icon_name(a.icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_box_set_center_widget(GTK_BOX(circulo), icone);
  gtk_box_pack_start(GTK_BOX(coluna), circulo, FALSE, FALSE, 0);
  GtkWidget* l = rotulo(a.rotulo, nullptr);
  gtk_label_set_lines(GTK_LABEL(l), 2);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 10);
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), coluna);
  if (a.aoTocar) gtk::aoClicar(b, a.aoTocar);
  return b;
}

GtkWidget* acaoDoRodape(const AcaoDoRodapeDoPainel& a) {
  GtkWidget* b = gtk_button_new();
  if (!a.chave.empty()) gtk_widget_set_name(b, a.chave.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  classe(b, "acao-do-rodape");
  if (a.perigo) classe(b, "perigo");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(a.icone.c_str(), GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(a.rotulo, nullptr, 0), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  if (a.aoTocar) gtk::aoClicar(b, a.aoTocar);
  return b;
}

} // namespace

std::string tituloDaSecaoDoPainel(const std::string& titulo, std::optional<std::int64_t> contagem) {
  return contagem ? titulo + " · " + std::to_string(*contagem) : titulo;
}

GtkWidget* PainelLateralDeDados::criar(CamposDoPainelLateralDeDados c) {
  instalarEstilo();
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  classe(coluna, "painel-dados");
  if (c.aoFechar) {
    GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(barra, "painel-dados-cabecalho");
    gtk_container_set_border_width(GTK_CONTAINER(barra), 6);
    GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "painel-dados-fechar", t("Fechar"));
    gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
    gtk::aoClicar(fechar, c.aoFechar);
    gtk_box_pack_start(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
    GtkWidget* titulo = gtk_label_new(c.tituloDoPainel.c_str());
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
    classe(titulo, "title");
    gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(coluna), barra, FALSE, FALSE, 0);
  }

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(lista, "painel-dados");
  gtk_container_set_border_width(GTK_CONTAINER(lista), 16);
  auto por = [lista](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(lista), w, FALSE, FALSE, 0); };

  por(foto(c));
  GtkWidget* nome = rotulo(c.nome, "painel-dados-nome");
  gtk_widget_set_name(nome, "painel-dados-nome");
  por(nome);
  if (!c.subtitulo.empty()) {
    GtkWidget* s = rotulo(c.subtitulo, nullptr);
    gtk_widget_set_name(s, "painel-dados-subtitulo");
    if (c.corDoSubtitulo) {
      gchar* mk = g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", corCss(*c.corDoSubtitulo).c_str(),
                                          c.subtitulo.c_str());
      gtk_label_set_markup(GTK_LABEL(s), mk);
      g_free(mk);
    } else {
      classe(s, "dim-label");
    }
    por(s);
  }
  if ((c.descricao && !base::aparar(*c.descricao).empty()) || c.aoEditarDescricao) por(descricao(c));
  if (!c.acoesRapidas.empty()) {
    GtkWidget* grade = gtk_flow_box_new();
    gtk_widget_set_name(grade, "painel-dados-acoes-rapidas");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(grade), TRUE);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(grade), 6);
    gtk_widget_set_halign(grade, GTK_ALIGN_CENTER);
    for (const auto& a : c.acoesRapidas) gtk_flow_box_insert(GTK_FLOW_BOX(grade), acaoRapida(a), -1);
    por(grade);
  }
  for (GtkWidget* s : c.secoes) por(s);
  if (!c.acoesDoRodape.empty()) {
    GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(rodape, "painel-dados-rodape");
    gtk_widget_set_margin_top(rodape, 8);
    for (const auto& a : c.acoesDoRodape) gtk_box_pack_start(GTK_BOX(rodape), acaoDoRodape(a), FALSE, FALSE, 0);
    por(rodape);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(coluna);
  return coluna;
}

GtkWidget* SecaoDoPainel::criar(CamposDaSecaoDoPainel c) {
  instalarEstilo();
  GtkWidget* secao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  classe(secao, "secao-do-painel");
  gtk_widget_set_margin_top(secao, 8);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* titulo = rotulo(tituloDaSecaoDoPainel(c.titulo, c.contagem), "secao-do-painel-titulo", 0);
  gtk_widget_set_name(titulo, "secao-do-painel-titulo");
  gtk_box_pack_start(GTK_BOX(cabecalho), titulo, TRUE, TRUE, 0);
  if (c.rotuloDaAcao) {
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, "secao-do-painel-acao");
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(c.rotuloDaAcao->c_str()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    if (c.aoTocarAcao) gtk::aoClicar(b, c.aoTocarAcao);
    gtk_box_pack_end(GTK_BOX(cabecalho), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(secao), cabecalho, FALSE, FALSE, 0);
  for (GtkWidget* f : c.filhos) {
    gtk_widget_set_hexpand(f, TRUE);
    gtk_box_pack_start(GTK_BOX(secao), f, FALSE, FALSE, 0);
  }
  return secao;
}

} // namespace zerezi
