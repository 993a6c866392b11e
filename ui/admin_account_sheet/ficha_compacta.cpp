// The compact one-page form of the sheet, for records the service marks
// "__legacy": tokens, answers, the models used and the basic actions.
#include <gtk/gtk.h>

#include <algorithm>

#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

namespace {

// Numbers of this form are shown as the service sent them.
std::string cru(const json& m, const char* k) {
  if (!m.is_object() || !m.contains(k) || m[k].is_null()) return "0";
  return m[k].is_string() ? m[k].get<std::string>() : m[k].dump();
}

GtkWidget* tituloCompacto(const std::string& s) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_widget_set_margin_top(l, 16);
  gtk_widget_set_margin_bottom(l, 6);
  estiloLocal(l, std::string("color: ") + kCorPrimaria + "; font-size: 11px; font-weight: bold; letter-spacing: 0.8px;");
  return l;
}

GtkWidget* selo(const std::string& s, bool alerta) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_widget_set_name(l, alerta ? "ficha-compacta-alerta" : "ficha-compacta-selo");
  const std::string cor = alerta ? adminToneColor(AdminTone::danger) : std::string(kCorPrimaria);
  estiloLocal(l, "border-radius: 8px; padding: 2px 8px; font-size: 11px; color: " + cor + "; background-color: alpha(" +
                     cor + ", 0.12);");
  return l;
}

GtkWidget* caixas(std::vector<std::pair<std::string, std::string>> valores) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  for (const auto& [valor, rotulo] : valores) {
    GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    estiloLocal(c, "border-radius: 10px; padding: 10px; background-color: alpha(@theme_fg_color, 0.04);");
    GtkWidget* v = gtk_label_new(valor.c_str());
    gtk_widget_set_name(v, "ficha-compacta-valor");
    estiloLocal(v, "font-size: 17px; font-weight: bold;");
    GtkWidget* r = gtk_label_new(rotulo.c_str());
    estiloLocal(r, "font-size: 11px; opacity: 0.7;");
    gtk_box_pack_start(GTK_BOX(c), v, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), r, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), c, TRUE, TRUE, 0);
  }
  return linha;
}

GtkWidget* linhaDeModelo(const std::string& modelo, const std::string& valor) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* m = gtk_label_new(modelo.c_str());
  gtk_label_set_xalign(GTK_LABEL(m), 0);
  gtk_label_set_ellipsize(GTK_LABEL(m), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(l), m, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(l), gtk_label_new(valor.c_str()), FALSE, FALSE, 0);
  return l;
}

} // namespace

int alturaCompacta(int alturaDaJanela) { return std::clamp(static_cast<int>(alturaDaJanela * 0.86), 360, 760); }

std::vector<std::string> gruposParaMostrar(const json& conta) {
  const std::string gratuito = texto(conta, "grupo_gratuito");
  std::vector<std::string> grupos, outros;
  if (conta.is_object() && conta.contains("grupos") && conta["grupos"].is_array())
    for (const json& g : conta["grupos"]) grupos.push_back(g.is_string() ? g.get<std::string>() : g.dump());
  for (const auto& g : grupos)
    if (g != gratuito) outros.push_back(g);
  if (marcado(conta, "ilimitado") || !outros.empty()) return outros;
  return grupos;
}

GtkWidget* fichaCompacta(const json& conta, const Operacoes& op) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = tituloCompacto(t("Detalhes da conta"));
  gtk_widget_set_margin_top(titulo, 0);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "ficha-fechar", t("Fechar"));
  gtk::aoClicar(fechar, op.aoFechar);
  gtk_box_pack_end(GTK_BOX(topo), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);

  GtkWidget* nome = gtk_label_new(texto(conta, "nome").c_str());
  gtk_widget_set_name(nome, "ficha-nome");
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  estiloLocal(nome, "font-size: 20px; font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(coluna), nome, FALSE, FALSE, 0);
  GtkWidget* email = gtk_label_new(texto(conta, "email").c_str());
  gtk_widget_set_name(email, "ficha-email");
  gtk_label_set_xalign(GTK_LABEL(email), 0);
  estiloLocal(email, "font-size: 12px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(coluna), email, FALSE, FALSE, 0);

  GtkWidget* selos = gtk_flow_box_new();
  gtk_widget_set_name(selos, "ficha-compacta-selos");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(selos), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(selos), 12);
  const std::string rotulo = texto(conta, "rotulo");
  gtk_container_add(GTK_CONTAINER(selos), selo(rotulo.empty() ? texto(conta, "papel") : rotulo, false));
  if (marcado(conta, "ilimitado")) gtk_container_add(GTK_CONTAINER(selos), selo(t("sem limite"), false));
  for (const auto& g : gruposParaMostrar(conta)) gtk_container_add(GTK_CONTAINER(selos), selo(g, false));
  if (suspensa(conta)) gtk_container_add(GTK_CONTAINER(selos), selo(t("acesso suspenso"), true));
  gtk_widget_set_halign(selos, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(coluna), selos, FALSE, FALSE, 6);

  const json tokens = mapa(conta, "tokens"), uso = mapa(conta, "uso");
  gtk_box_pack_start(GTK_BOX(coluna), tituloCompacto(t("TOKENS")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     caixas({{cru(tokens, "hoje"), "hoje"}, {cru(tokens, "entrada"), "entrada"},
                             {cru(tokens, "saida"), "saída"}, {cru(tokens, "mes"), "mês"}}),
                     FALSE, FALSE, 0);
  std::string cota;
  if (contagem(tokens, "limite") == 0) {
    cota = t("Plano sem teto diário de tokens.");
  } else {
    cota = cru(tokens, "percentual") + "% " + t("da cota de hoje") + " (" + cru(tokens, "hoje") + "/" +
           cru(tokens, "limite") + ")";
    if (contagem(tokens, "limite_mes") != 0) cota += " · " + cru(tokens, "percentual_mes") + "% " + t("do mês");
  }
  GtkWidget* linhaCota = gtk_label_new(cota.c_str());
  gtk_widget_set_name(linhaCota, "ficha-compacta-cota");
  gtk_label_set_xalign(GTK_LABEL(linhaCota), 0);
  estiloLocal(linhaCota, "font-size: 12px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(coluna), linhaCota, FALSE, FALSE, 4);
  if (auto modelos = mapas(tokens.value("modelos", json())); !modelos.empty()) {
    gtk_box_pack_start(GTK_BOX(coluna), tituloCompacto(t("TOKENS POR MODELO (30 dias)")), FALSE, FALSE, 0);
    for (const json& m : modelos)
      gtk_box_pack_start(GTK_BOX(coluna), linhaDeModelo(texto(m, "modelo"), cru(m, "total")), FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(coluna), tituloCompacto(t("RESPOSTAS")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     caixas({{cru(uso, "dia"), "hoje"}, {cru(uso, "semana"), "7 dias"}, {cru(uso, "mes"), "30 dias"},
                             {cru(uso, "ano"), "ano"}}),
                     FALSE, FALSE, 0);
  if (auto modelos = mapas(conta.is_object() ? conta.value("modelos", json()) : json()); !modelos.empty()) {
    gtk_box_pack_start(GTK_BOX(coluna), tituloCompacto(t("MODELOS QUE USA (30 dias)")), FALSE, FALSE, 0);
    for (const json& m : modelos)
      gtk_box_pack_start(GTK_BOX(coluna), linhaDeModelo(texto(m, "modelo"), cru(m, "respostas")), FALSE, FALSE, 0);
  }

  gtk_box_pack_start(GTK_BOX(coluna), tituloCompacto(t("AÇÕES")), FALSE, FALSE, 0);
  GtkWidget* botoes = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(botoes), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(botoes), 6);
  auto botao = [&](const char* nome, const std::string& rotulo, const std::function<void()>& f, bool alerta = false) {
    GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
    gtk_widget_set_name(b, nome);
    if (alerta) gtk_style_context_add_class(gtk_widget_get_style_context(b), "destructive-action");
    gtk::aoClicar(b, f);
    gtk_container_add(GTK_CONTAINER(botoes), b);
  };
  botao("ficha-acao-aviso", t("Mandar aviso"), op.mandarAviso);
  botao("ficha-acao-senha", t("Trocar senha"), op.trocarSenha);
  botao("ficha-acao-link", t("Mandar link de troca"), op.mandarLinkDeTroca);
  if (administrador(conta))
    botao("ficha-acao-rotulo", texto(conta, "rotulo") == "gerente" ? t("Mostrar como admin") : t("Mostrar como gerente"),
          op.alternarRotulo);
  else if (suspensa(conta))
    botao("ficha-acao-suspensao", "Reativar conta", op.alternarSuspensao);
  else
    botao("ficha-acao-suspensao", "Suspender conta", op.alternarSuspensao, true);
  gtk_widget_set_halign(botoes, GTK_ALIGN_START);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(botoes), 4);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r, "ficha-compacta");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(r), coluna);
  gtk_widget_set_vexpand(r, TRUE);
  return r;
}

} // namespace zerezi::ficha_conta
