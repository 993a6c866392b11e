// The team page's header: the logo that leads to the settings, the team
// selector with its menu, the description and the one-line summary.
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::equipe_page_detalhe {

// The team selector's menu: a team id, "+nova" or "+link".
base::Tarefa<std::optional<std::string>> menuDoSeletor(GtkWidget* ancora) {
  largura::ConstrutorDeEscolha<std::string> construtor = [](std::function<void(std::string)> escolher,
                                                            std::function<void()>) {
    const auto& estado = EquipeEstado::instance();
    const ResumoEquipe* ativa = estado.ativa();
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(coluna, "equipe-seletor-menu");
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    auto entrada = [&](const std::string& chave, GtkWidget* conteudo, const std::string& acessivel, std::string valor) {
      GtkWidget* b = gtk_button_new();
      nomear(b, chave, acessivel);
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_container_add(GTK_CONTAINER(b), conteudo);
      gtk::aoClicar(b, [escolher, valor] { escolher(valor); });
      gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    };
    if (!estado.equipes().empty()) {
      GtkWidget* titulo = rotulo(t("Suas equipes"), "font-size: 11.5px; font-weight: 700; "
                                                    "color: alpha(@theme_fg_color, 0.6);");
      gtk_widget_set_size_request(titulo, -1, 30);
      gtk_widget_set_margin_start(titulo, 10);
      gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
    }
    for (const auto& e : estado.equipes()) {
      const bool eh = ativa && ativa->id == e.id;
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      gtk_widget_set_size_request(linha, -1, 58 - 12);
      OpcoesDaLogo o{e.id, e.nome, e.foto, e.cor, {}, 36};
      gtk_box_pack_start(GTK_BOX(linha), LogoDaEquipe(o), FALSE, FALSE, 0);
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
      GtkWidget* nome = rotulo(e.nome, eh ? "font-weight: 700;" : "font-weight: 600;");
      gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(textos),
                         rotulo(contagemDeMembros(e.membros) + " · " + rotuloDoPapelDaEquipe(e.papel),
                                "font-size: 12px; color: alpha(@theme_fg_color, 0.6);"),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
      if (e.naoLidas > 0) {
        GtkWidget* selo = gtk_label_new(std::to_string(e.naoLidas).c_str());
        estilizar(selo, "label { font-size: 11px; font-weight: 700; "
                        "padding: 1px 7px; border-radius: 9px; "
                        "background: @theme_selected_bg_color; "
                        "color: @theme_selected_fg_color; }");
        gtk_widget_set_valign(selo, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(linha), selo, FALSE, FALSE, 0);
      }
      if (eh) {
        GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
        estilizar(marca, "image { color: @theme_selected_bg_color; }");
        gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
      }
      entrada("equipe-opcao-" + e.id, linha, e.nome, e.id);
    }
    if (!estado.equipes().empty()) {
      GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      gtk_widget_set_margin_top(divisor, 8);
      gtk_widget_set_margin_bottom(divisor, 7);
      gtk_box_pack_start(GTK_BOX(coluna), divisor, FALSE, FALSE, 0);
    }
    auto acao = [&](const char* icone, const std::string& texto, const char* chave, const char* valor, bool realce) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
      estilizar(img, realce ? "image { color: @theme_selected_bg_color; }"
                            : "image { color: alpha(@theme_fg_color, 0.6); }");
      gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), rotulo(texto, ""), TRUE, TRUE, 0);
      entrada(chave, linha, texto, valor);
    };
    acao("list-add-symbolic", t("Nova equipe"), "equipe-opcao-nova", "+nova", true);
    acao("insert-link-symbolic", t("Entrar com convite"), "equipe-opcao-link", "+link", false);
    gtk_widget_show_all(coluna);
    return coluna;
  };
  largura::OpcoesDoDropdown opcoes{330, 480};
  auto escolha = largura::escolherNoDropdown<std::string>(ancora, std::move(construtor), opcoes);
  co_return co_await std::move(escolha);
}

base::Tarefa<void> seletor(PaginaPtr p, GtkWidget* botao) {
  auto menu = menuDoSeletor(botao);
  auto valor = co_await std::move(menu);
  if (!valor || !naTela(*p)) co_return;
  if (*valor == "+nova") {
    auto f = novaEquipe(p);
    co_await std::move(f);
  } else if (*valor == "+link") {
    auto f = entrarComLink(p);
    co_await std::move(f);
  } else {
    auto f = EquipeEstado::instance().escolher(*valor);
    co_await std::move(f);
  }
}

// ---- the header ----

// People online in the team: the others marked online in its inbox
// conversations, else the team's own count less oneself.
std::int64_t pessoasOnline(const ResumoEquipe& equipe) {
  const std::string eu = EquipeEstado::instance().contaAtual();
  std::set<std::string> ids;
  for (const auto& c : CaixaDaEquipe::instance().conversas()) {
    if (c.equipeId() != equipe.id) continue;
    const json& j = c.json();
    if (auto it = j.find("pessoas"); it != j.end() && it->is_array())
      for (const auto& pessoa : *it) {
        const std::string id = textoDe(pessoa, "id");
        if (pessoa.is_object() && pessoa.value("online", false) == true && id != eu) ids.insert(id);
      }
    if (auto it = j.find("contato"); it != j.end() && it->is_object()) {
      const std::string id = textoDe(*it, "id");
      if (it->value("online", false) == true && id != "ia") ids.insert(id);
    }
  }
  if (!ids.empty()) return static_cast<std::int64_t>(ids.size());
  return std::clamp<std::int64_t>(equipe.online - 1, 0, std::max<std::int64_t>(equipe.membros, 0));
}

void mostrarAba(Pagina& p, std::size_t i) {
  if (!p.pilha || i >= kAbas.size()) return;
  gtk_stack_set_visible_child_name(GTK_STACK(p.pilha), kAbas[i].chave);
  p.mudandoDeAba = true;
  for (std::size_t k = 0; k < p.botoesDasAbas.size(); ++k)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p.botoesDasAbas[k]), k == i);
  p.mudandoDeAba = false;
}

GtkWidget* cabecalhoDaEquipe(const PaginaPtr& p, const ResumoEquipe& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(caixa, "equipe-cabecalho");
  GtkWidget* logo = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(logo), GTK_RELIEF_NONE);
  const std::string dica = e.souAdmin() ? t("Logo e ajustes da equipe") : e.nome;
  nomear(logo, "equipe-logo", dica);
  gtk_widget_set_tooltip_text(logo, dica.c_str());
  estilizar(logo, "button { padding: 0; border-radius: 12px; }");
  OpcoesDaLogo o{e.id, e.nome, e.foto, e.cor, {}, p->estreita ? 38.0 : 44.0};
  gtk_container_add(GTK_CONTAINER(logo), LogoDaEquipe(o));
  gtk_widget_set_valign(logo, GTK_ALIGN_CENTER);
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(logo, [fraca] {
    if (auto pg = fraca.lock(); pg && pg->viva) mostrarAba(*pg, 5);
  });
  gtk_box_pack_start(GTK_BOX(caixa), logo, FALSE, FALSE, 0);

  GtkWidget* direita = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(direita, GTK_ALIGN_CENTER);
  GtkWidget* sel = gtk_button_new();
  nomear(sel, "equipe-seletor", t("Trocar de equipe"));
  gtk_widget_set_tooltip_text(sel, t("Trocar de equipe"));
  gtk_button_set_relief(GTK_BUTTON(sel), GTK_RELIEF_NONE);
  gtk_widget_set_halign(sel, GTK_ALIGN_START);
  GtkWidget* face = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* nome =
      rotulo(e.nome.empty() ? t("Equipe") : e.nome, "font-weight: 700; font-size: 15px;", "equipe-seletor-nome");
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(face), nome, FALSE, TRUE, 0);
  GtkWidget* seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(seta), 18);
  gtk_box_pack_start(GTK_BOX(face), seta, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(sel), face);
  gtk::aoClicar(sel, [fraca, sel] {
    if (auto pg = fraca.lock(); pg && pg->viva) base::disparar(seletor(pg, sel), "trocar de equipe");
  });
  gtk_box_pack_start(GTK_BOX(direita), sel, FALSE, FALSE, 0);

  if (!e.descricao.empty() && !p->estreita) {
    GtkWidget* d = rotulo(e.descricao, "font-size: 12.5px; color: alpha(@theme_fg_color, 0.6);", "equipe-descricao");
    gtk_label_set_ellipsize(GTK_LABEL(d), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(d), TRUE);
    gtk_widget_set_margin_start(d, 6);
    gtk_box_pack_start(GTK_BOX(direita), d, FALSE, FALSE, 0);
  }

  GtkWidget* resumo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(resumo, "equipe-resumo");
  gtk_widget_set_margin_start(resumo, 6);
  GtkWidget* grupo = gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(grupo), 14);
  gtk_box_pack_start(GTK_BOX(resumo), grupo, FALSE, FALSE, 0);
  const std::string muted = "font-size: 12px; color: alpha(@theme_fg_color, 0.65);";
  gtk_box_pack_start(GTK_BOX(resumo), rotulo(contagemDeMembros(e.membros), muted, "equipe-resumo-membros"), FALSE,
                     FALSE, 0);
  if (const auto online = pessoasOnline(e); online > 0) {
    GtkWidget* ponto = gtk_drawing_area_new();
    gtk_widget_set_size_request(ponto, 7, 7);
    gtk_widget_set_valign(ponto, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(ponto, 6);
    g_signal_connect(ponto, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                       const double l = gtk_widget_get_allocated_width(w);
                       const double a = gtk_widget_get_allocated_height(w);
                       cairo_set_source_rgb(cr, 0x16 / 255.0, 0xA3 / 255.0, 0x4A / 255.0);
                       cairo_arc(cr, l / 2, a / 2, std::min(l, a) / 2, 0, 2 * G_PI);
                       cairo_fill(cr);
                       return FALSE;
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(resumo), ponto, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(resumo),
                       rotulo(std::to_string(online) + " " + t("online"), muted, "equipe-resumo-online"), FALSE, FALSE,
                       0);
  }
  if (e.souAdmin()) {
    GtkWidget* papel = EtiquetaDoPapel(e.papel, false);
    gtk_widget_set_margin_start(papel, 6);
    gtk_box_pack_start(GTK_BOX(resumo), papel, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(direita), resumo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), direita, TRUE, TRUE, 0);
  return caixa;
}

} // namespace zerezi::equipe_page_detalhe
