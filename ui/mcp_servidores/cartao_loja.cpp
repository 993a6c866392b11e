#include <atk/atk.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::mcp_servidores {

namespace {

constexpr int kRespostaDaAcaoCartao = 1;

const char* iconeDoItemCartao(const ItemDaLoja& item) {
  return item.local() ? "utilities-terminal-symbolic" : "weather-overcast-symbolic";
}

// The label of the card's action button, which the sheet repeats.
std::string rotuloDaAcaoCartao(const ItemDaLoja& item) {
  if (item.exigeConfiguracao) return t("Configurar");
  return item.local() ? t("Instalar") : t("Conectar");
}

GtkWidget* lascaCartao(const std::string& texto, const char* nome) {
  GtkWidget* l = rotuloEstilizado(texto, "font-size: 11.5px; padding: 2px 8px; border-radius: 10px; "
                                         "background-color: alpha(currentColor, 0.08);");
  gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* corpoDaFichaCartao(const ItemDaLoja& item) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(corpo), 4);
  GtkWidget* descricao = gtk_label_new(item.descricao.c_str());
  gtk_widget_set_name(descricao, "mcp-loja-ficha-descricao");
  gtk_label_set_line_wrap(GTK_LABEL(descricao), TRUE);
  gtk_label_set_xalign(GTK_LABEL(descricao), 0);
  gtk_box_pack_start(GTK_BOX(corpo), descricao, FALSE, FALSE, 0);
  if (!item.plataformas.empty()) {
    GtkWidget* lascas = gtk_flow_box_new();
    gtk_widget_set_name(lascas, "mcp-loja-ficha-plataformas");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(lascas), GTK_SELECTION_NONE);
    for (const auto& p : item.plataformas)
      gtk_container_add(GTK_CONTAINER(lascas), lascaCartao(p, "mcp-loja-ficha-plataforma"));
    if (item.recomendado) gtk_container_add(GTK_CONTAINER(lascas), lascaCartao(t("Recomendado"), "mcp-loja-recomendado"));
    gtk_box_pack_start(GTK_BOX(corpo), lascas, FALSE, FALSE, 0);
  }
  if (!item.requisitos.empty()) {
    GtkWidget* req = gtk_label_new(item.requisitos.c_str());
    gtk_widget_set_name(req, "mcp-loja-ficha-requisitos");
    gtk_label_set_line_wrap(GTK_LABEL(req), TRUE);
    gtk_label_set_xalign(GTK_LABEL(req), 0);
    estilizar(req, "label { padding: 8px; border-radius: 8px; background-color: alpha(currentColor, 0.06); }");
    gtk_box_pack_start(GTK_BOX(corpo), req, FALSE, FALSE, 0);
  }
  if (!item.ferramentas.empty()) {
    GtkWidget* titulo = rotuloEstilizado(std::to_string(item.ferramentas.size()) + " " + t("ferramentas"),
                                         "font-weight: bold;");
    gtk_widget_set_name(titulo, "mcp-loja-ficha-ferramentas");
    gtk_box_pack_start(GTK_BOX(corpo), titulo, FALSE, FALSE, 0);
    for (const auto& f : item.ferramentas) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
      gtk_box_pack_start(GTK_BOX(linha), rotuloEstilizado(f.nome, "font-weight: 600;"), FALSE, FALSE, 0);
      if (!f.descricao.empty()) {
        GtkWidget* d = gtk_label_new(f.descricao.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
        gtk_label_set_xalign(GTK_LABEL(d), 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(d), "dim-label");
        gtk_box_pack_start(GTK_BOX(linha), d, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
    }
  }
  std::string revisado = std::string(t("Revisado por")) + " " + item.revisor;
  if (!item.revisadoEm.empty()) revisado += " · " + item.revisadoEm;
  GtkWidget* rev = gtk_label_new(revisado.c_str());
  gtk_widget_set_name(rev, "mcp-loja-ficha-revisao");
  gtk_label_set_xalign(GTK_LABEL(rev), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(rev), "dim-label");
  gtk_box_pack_start(GTK_BOX(corpo), rev, FALSE, FALSE, 0);
  return corpo;
}

base::Tarefa<void> abrirFichaCartao(ItemDaLoja item, std::function<void()> acao) {
  GtkWidget* d = dialogos::novoDialogo(item.nome.c_str());
  if (!d) co_return;
  gtk_widget_set_name(d, "mcp-loja-ficha");
  gtk_window_set_default_size(GTK_WINDOW(d), 520, 560);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name(iconeDoItemCartao(item), GTK_ICON_SIZE_DND), FALSE,
                     FALSE, 0);
  GtkWidget* nome = rotuloEstilizado(item.nome, "font-weight: bold; font-size: 16px;");
  gtk_widget_set_name(nome, "mcp-loja-ficha-titulo");
  gtk_box_pack_start(GTK_BOX(cabeca), nome, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), corpoDaFichaCartao(item));
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(d), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "mcp-loja-ficha-fechar");
  if (acao) {
    GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), rotuloDaAcaoCartao(item).c_str(), kRespostaDaAcaoCartao);
    gtk_widget_set_name(b, "mcp-loja-ficha-acao");
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  }
  const int resposta = co_await dialogos::AguardaResposta(d, std::nullopt);
  // The sheet is gone before the action opens anything of its own.
  if (resposta == kRespostaDaAcaoCartao && acao) acao();
}

} // namespace

GtkWidget* CartaoLoja(const ItemDaLoja& item, std::function<void()> acao) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(cartao, ("mcp-loja-slim-" + item.slug).c_str());
  const bool disponivel = item.estado() == "disponivel";
  auto abrir = [item, acao] { base::disparar(abrirFichaCartao(item, acao), "ficha do catálogo MCP"); };

  // The whole row opens the sheet; a flat button keeps it reachable by keyboard.
  GtkWidget* corpo = gtk_button_new();
  gtk_widget_set_name(corpo, "mcp-loja-abrir");
  gtk_button_set_relief(GTK_BUTTON(corpo), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(corpo), item.nome.c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* quadrado = gtk_image_new_from_icon_name(iconeDoItemCartao(item), GTK_ICON_SIZE_LARGE_TOOLBAR);
  estilizar(quadrado, "image { padding: 6px; border-radius: 8px; background-color: alpha(currentColor, 0.08); }");
  gtk_box_pack_start(GTK_BOX(linha), quadrado, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* nome = rotuloEstilizado(item.nome, "font-weight: 600;");
  gtk_widget_set_name(nome, "mcp-loja-nome");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  const std::string sub =
      disponivel ? std::to_string(item.ferramentas.size()) + " " + t("ferramentas") : std::string(t("Em implementação"));
  GtkWidget* detalhe = rotuloEstilizado(sub, "font-size: 12px;");
  gtk_widget_set_name(detalhe, "mcp-loja-detalhe");
  gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), detalhe, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(corpo), linha);
  gtk::aoClicar(corpo, abrir);
  gtk_box_pack_start(GTK_BOX(cartao), corpo, TRUE, TRUE, 0);

  GtkWidget* info = gtk::botaoDeIcone("dialog-information-symbolic", "mcp-loja-info", t("O que isto faz"));
  gtk_widget_set_valign(info, GTK_ALIGN_CENTER);
  gtk::aoClicar(info, abrir);
  gtk_box_pack_start(GTK_BOX(cartao), info, FALSE, FALSE, 0);

  if (acao) {
    const char* icone = item.exigeConfiguracao ? "emblem-system-symbolic" : "list-add-symbolic";
    const std::string rotulo = rotuloDaAcaoCartao(item);
    GtkWidget* b = gtk::botaoDeIcone(icone, "mcp-loja-acao", rotulo.c_str());
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, acao);
    gtk_box_pack_start(GTK_BOX(cartao), b, FALSE, FALSE, 0);
  } else {
    const char* dica = disponivel ? t("Incompatível neste aparelho") : t("Em breve");
    GtkWidget* i = gtk_image_new_from_icon_name(disponivel ? "dialog-information-symbolic" : "alarm-symbolic",
                                                GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_name(i, "mcp-loja-sem-acao");
    gtk_widget_set_tooltip_text(i, dica);
    atk_object_set_name(gtk_widget_get_accessible(i), dica);
    gtk_widget_set_margin_end(i, 6);
    gtk_box_pack_start(GTK_BOX(cartao), i, FALSE, FALSE, 0);
  }
  return cartao;
}

} // namespace zerezi::mcp_servidores
