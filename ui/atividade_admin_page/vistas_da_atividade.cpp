#include "ui/atividade_admin_page/vistas_da_atividade.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/pecas/marca_do_provedor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atividade {

namespace vistas_da_atividade_detalhe {

// Classes rather than a provider per widget: a page of 500 rows would parse
// a style sheet for every one of them.
constexpr const char* kCss = R"(
.atividade-filtro { border-radius: 999px; min-height: 30px; padding: 0 12px; border: 1px solid @borders;
  background: none; box-shadow: none; }
.atividade-filtro .atividade-filtro-icone { opacity: 0.6; }
.atividade-filtro label { font-size: 0.9em; font-weight: 600; }
.atividade-filtro.ativo { background-color: alpha(@theme_selected_bg_color, 0.08);
  border-color: alpha(@theme_selected_bg_color, 0.25); }
.atividade-filtro.ativo .atividade-filtro-icone { opacity: 1; color: @theme_selected_bg_color; }
.atividade-menu-item { min-height: 48px; }
.atividade-privacidade { border-radius: 12px; padding: 10px 14px; border: none; box-shadow: none;
  background-image: none; background-color: alpha(@theme_selected_bg_color, 0.06); }
.atividade-privacidade .atividade-privacidade-icone { color: @theme_selected_bg_color; }
.atividade-cabecalho label { font-size: 0.85em; font-weight: 700; opacity: 0.65; }
.atividade-cartao { border: 1px solid alpha(@borders, 0.6); border-radius: 12px; }
.atividade-conta-cabeca { border: none; box-shadow: none; background-image: none; background-color: transparent;
  border-radius: 12px; padding: 8px 12px; }
.atividade-conta-cabeca:checked { background-color: alpha(@theme_selected_bg_color, 0.04); }
.atividade-avatar { min-width: 34px; min-height: 34px; border-radius: 10px;
  background-color: alpha(@theme_selected_bg_color, 0.14); color: @theme_selected_bg_color; font-weight: 700; }
.atividade-nome { font-weight: 700; }
.atividade-mudo { font-size: 0.85em; opacity: 0.7; }
.atividade-posicao { font-size: 0.85em; font-weight: 800; opacity: 0.6; }
.atividade-posicao.podio { opacity: 1; color: @theme_selected_bg_color; }
.atividade-barra trough { min-height: 6px; border-radius: 3px; background-color: alpha(@theme_selected_bg_color, 0.08); }
.atividade-barra progress { min-height: 6px; border-radius: 3px; background-color: @theme_selected_bg_color; }
.atividade-ladrilho { min-width: 28px; min-height: 28px; border-radius: 9px;
  background-color: alpha(@theme_selected_bg_color, 0.11); color: @theme_selected_bg_color; }
.atividade-erro-cartao { border: 1px solid alpha(@error_color, 0.4); border-radius: 12px; padding: 16px; }
.atividade-erro-cartao .atividade-erro-icone { color: @error_color; }
)";

GtkWidget* rotulo(const std::string& texto, const char* c = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (c) classe(l, c);
  return l;
}


// A menu item that runs `f` when chosen.
GtkWidget* itemDoMenu(const std::string& nome, const std::string& texto, std::function<void()> f) {
  GtkWidget* item = gtk_menu_item_new_with_label(texto.c_str());
  gtk_widget_set_name(item, nome.c_str());
  classe(item, "atividade-menu-item");
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
      new std::function<void()>(std::move(f)),
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
  return item;
}

GtkWidget* botaoComMenu(GtkWidget* face, GtkWidget* menu, const std::string& dica) {
  gtk_widget_show_all(menu);
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(face), menu);
  gtk_widget_set_tooltip_text(face, dica.c_str());
  return face;
}

} // namespace vistas_da_atividade_detalhe
using namespace vistas_da_atividade_detalhe;

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

void instalarEstilo() {
  static bool feito = false;
  if (!feito) feito = gtk::instalarCss(kCss);
}

GtkWidget* BarraPrivacidade(bool mascarado, std::function<void()> aoTocar) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, "atividade-barra-privacidade");
  classe(b, "atividade-privacidade");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_BUTTON);
  classe(icone, "atividade-privacidade-icone");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  const char* texto = mascarado ? t("Privacidade ativa: nomes mascarados e nenhum conteúdo de conversa, arquivo ou "
                                    "identificador é exibido.")
                                : t("Nomes e e-mails visíveis para você (administrador). Conteúdo de conversa, "
                                    "arquivos e aparelhos nunca são exibidos.");
  GtkWidget* l = rotulo(texto);
  gtk_widget_set_name(l, "atividade-barra-privacidade-texto");
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  GtkWidget* tag = mascarado ? AdminStatusTag(t("Protegido"), AdminTone::success, "security-high-symbolic")
                             : AdminStatusTag(t("Nomes visíveis"), AdminTone::warning, "view-reveal-symbolic");
  gtk_widget_set_valign(tag, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), tag, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  atk_object_set_name(gtk_widget_get_accessible(b), texto);
  gtk::aoClicar(b, std::move(aoTocar));
  return b;
}

GtkWidget* FiltroBotao(const char* nome, const char* icone, const std::string& texto, bool ativo) {
  GtkWidget* b = gtk_menu_button_new();
  gtk_widget_set_name(b, nome);
  classe(b, "atividade-filtro");
  if (ativo) classe(b, "ativo");
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(b, -1, 34);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  classe(i, "atividade-filtro-icone");
  gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  GtkWidget* l = rotulo(texto);
  gtk_widget_set_name(l, (std::string(nome) + "-texto").c_str());
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 28);
  gtk_box_pack_start(GTK_BOX(linha), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  return b;
}

GtkWidget* FiltroMenu(const char* nome, const char* icone, const std::string& rotulo, const std::string& valor,
                      const std::string& todosRotulo, const std::vector<std::string>& opcoes,
                      std::function<void(std::string)> aoEscolher) {
  GtkWidget* face = FiltroBotao(nome, icone, valor.empty() ? rotulo : valor, !valor.empty());
  // The button's name says which menu it is, the text alone would not.
  atk_object_set_name(gtk_widget_get_accessible(face),
                      (valor.empty() ? rotulo : rotulo + ": " + valor).c_str());
  auto escolher = std::make_shared<std::function<void(std::string)>>(std::move(aoEscolher));
  GtkWidget* menu = gtk_menu_new();
  const std::string base = nome;
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), itemDoMenu(base + "-opcao-0", todosRotulo, [escolher] { (*escolher)(""); }));
  for (std::size_t i = 0; i < opcoes.size(); ++i)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), itemDoMenu(base + "-opcao-" + std::to_string(i + 1), opcoes[i],
                                                           [escolher, v = opcoes[i]] { (*escolher)(v); }));
  return botaoComMenu(face, menu, rotulo);
}

GtkWidget* FiltroOrdem(OrdemAtividade ordem, std::function<void(OrdemAtividade)> aoEscolher) {
  const std::string texto = std::string(t("Ordenar")) + ": " + t(rotuloDaOrdem(ordem));
  GtkWidget* face = FiltroBotao("filtro-ordem", "view-sort-descending-symbolic", texto, true);
  auto escolher = std::make_shared<std::function<void(OrdemAtividade)>>(std::move(aoEscolher));
  GtkWidget* menu = gtk_menu_new();
  int i = 0;
  for (OrdemAtividade o : kOrdens)
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), itemDoMenu("filtro-ordem-opcao-" + std::to_string(i++),
                                                           t(rotuloDaOrdem(o)), [escolher, o] { (*escolher)(o); }));
  return botaoComMenu(face, menu, t("Ordenar por"));
}

GtkWidget* CabecalhoContas() {
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "atividade-cabecalho");
  classe(grade, "atividade-cabecalho");
  gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 8);
  gtk_widget_set_margin_start(grade, 58);
  gtk_widget_set_margin_end(grade, 46);
  const char* titulos[] = {"Conta", "Plano", "Tempo online", "Aparelhos", "Tokens hoje", "Tokens no período"};
  int coluna = 0;
  for (std::size_t i = 0; i < std::size(titulos); ++i) {
    GtkWidget* l = rotulo(t(titulos[i]));
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_grid_attach(GTK_GRID(grade), l, coluna, 0, kPesosDasColunas[i], 1);
    coluna += kPesosDasColunas[i];
  }
  return grade;
}

GtkWidget* TagPlano(const std::string& plano) {
  GtkWidget* tag = AdminStatusTag(plano, tomDoPlano(plano), "starred-symbolic");
  gtk_widget_set_halign(tag, GTK_ALIGN_START);
  gtk_widget_set_valign(tag, GTK_ALIGN_CENTER);
  return tag;
}

namespace vistas_da_atividade_detalhe {

GtkWidget* marcaDaLinha(const RankingData& d) {
  if (!d.linguagem) return MarcaDoProvedor(d.modelo, nullptr, 28);
  GtkWidget* ladrilho = gtk_image_new_from_icon_name("text-x-script-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(ladrilho), 16);
  classe(ladrilho, "atividade-ladrilho");
  gtk_widget_set_size_request(ladrilho, 28, 28);
  return ladrilho;
}

GtkWidget* LinhaRanking(const RankingData& d, long long maior) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, ("ranking-linha-" + std::to_string(d.posicao)).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  GtkWidget* pos = rotulo("#" + std::to_string(d.posicao), "atividade-posicao");
  gtk_widget_set_name(pos, "ranking-posicao");
  if (d.posicao <= 3) classe(pos, "podio");
  gtk_widget_set_size_request(pos, 30, -1);
  gtk_box_pack_start(GTK_BOX(linha), pos, FALSE, FALSE, 0);
  GtkWidget* marca = marcaDaLinha(d);
  gtk_widget_set_valign(marca, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* nome = rotulo(d.nome, "atividade-nome");
  gtk_widget_set_name(nome, "ranking-nome");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(topo), nome, TRUE, TRUE, 0);
  GtkWidget* valor = rotulo(d.textoDoValor, "atividade-nome");
  gtk_widget_set_name(valor, "ranking-valor");
  gtk_box_pack_end(GTK_BOX(topo), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), topo, FALSE, FALSE, 0);
  GtkWidget* barra = gtk_level_bar_new_for_interval(0, 1);
  gtk_widget_set_name(barra, "ranking-barra");
  classe(barra, "atividade-barra");
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_LOW);
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_HIGH);
  gtk_level_bar_remove_offset_value(GTK_LEVEL_BAR(barra), GTK_LEVEL_BAR_OFFSET_FULL);
  gtk_level_bar_set_value(GTK_LEVEL_BAR(barra),
                          std::clamp(static_cast<double>(d.valor) / static_cast<double>(std::max(1LL, maior)), 0.0, 1.0));
  gtk_box_pack_start(GTK_BOX(corpo), barra, FALSE, FALSE, 0);
  std::string detalhes;
  for (std::size_t i = 0; i < d.detalhes.size(); ++i) detalhes += (i ? " · " : "") + d.detalhes[i];
  GtkWidget* det = rotulo(detalhes, "atividade-mudo");
  gtk_widget_set_name(det, "ranking-detalhes");
  gtk_label_set_line_wrap(GTK_LABEL(det), TRUE);
  gtk_box_pack_start(GTK_BOX(corpo), det, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), corpo, TRUE, TRUE, 0);
  return linha;
}

} // namespace vistas_da_atividade_detalhe
using namespace vistas_da_atividade_detalhe;

GtkWidget* CartaoDeRanking(const char* nome, const RankingCard& card, bool aberto, std::function<void(bool)> aoAbrir) {
  if (card.vazio) {
    GtkWidget* v = AdminEmptyState("view-list-ordered-symbolic", card.mensagem);
    gtk_widget_set_name(v, nome);
    return v;
  }
  GtkWidget* quadro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(quadro, nome);
  classe(quadro, "atividade-cartao");
  gtk_container_set_border_width(GTK_CONTAINER(quadro), 8);
  const long long maior = maiorValor(card);
  for (std::size_t i = 0; i < card.linhas.size() && i < kLinhasDoRanking; ++i)
    gtk_box_pack_start(GTK_BOX(quadro), LinhaRanking(card.linhas[i], maior), FALSE, FALSE, 0);
  if (card.linhas.size() > kLinhasDoRanking) {
    const std::string titulo = std::string(t("Ver ranking completo")) + " · " + std::to_string(card.linhas.size());
    GtkWidget* exp = gtk_expander_new(nullptr);
    GtkWidget* l = rotulo(titulo, "atividade-mudo");
    gtk_widget_set_name(l, "ranking-completo-titulo");
    gtk_expander_set_label_widget(GTK_EXPANDER(exp), l);
    gtk_widget_set_name(exp, "ranking-completo");
    GtkWidget* resto = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    for (std::size_t i = kLinhasDoRanking; i < card.linhas.size() && i < kLinhasDoRankingCompleto; ++i)
      gtk_box_pack_start(GTK_BOX(resto), LinhaRanking(card.linhas[i], maior), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(exp), resto);
    gtk_expander_set_expanded(GTK_EXPANDER(exp), aberto);
    g_signal_connect_data(
        exp, "notify::expanded", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
          (*static_cast<std::function<void(bool)>*>(d))(gtk_expander_get_expanded(GTK_EXPANDER(o)));
        }),
        new std::function<void(bool)>(std::move(aoAbrir)),
        [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); }, GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(quadro), exp, FALSE, FALSE, 0);
  }
  return quadro;
}

} // namespace zerezi::atividade
