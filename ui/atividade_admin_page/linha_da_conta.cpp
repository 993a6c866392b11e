#include "ui/atividade_admin_page/linha_da_conta.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/atividade_admin_page/regras_da_atividade.hpp"
#include "ui/atividade_admin_page/vistas_da_atividade.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atividade {

namespace linha_da_conta_detalhe {

GtkWidget* rotuloDaLinha(const char* nome, const char* c = nullptr) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (c) classe(l, c);
  return l;
}

// A tag made once and then only relabelled.
GtkWidget* tagComTexto(const char* nome, AdminTone tom, const char* icone) {
  GtkWidget* tag = AdminStatusTag("", tom, icone);
  gtk_widget_set_name(tag, nome);
  gtk_widget_set_halign(tag, GTK_ALIGN_START);
  return tag;
}

GtkWidget* textoDaTag(GtkWidget* tag) {
  GtkWidget* achado = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(tag));
  for (GList* f = filhos; f; f = f->next)
    if (GTK_IS_LABEL(f->data)) achado = GTK_WIDGET(f->data);
  g_list_free(filhos);
  return achado;
}

void trocar(GtkWidget* lugar, GtkWidget* novo) {
  gtk::esvaziar(lugar);
  if (novo) {
    gtk_box_pack_start(GTK_BOX(lugar), novo, FALSE, FALSE, 0);
    gtk_widget_show_all(novo);
  }
}

GtkWidget* fluxo() {
  GtkWidget* f = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(f), FALSE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 30);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), 6);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), 6);
  return f;
}

void noFluxo(GtkWidget* f, GtkWidget* w) {
  gtk_container_add(GTK_CONTAINER(f), w);
  // Tags are not choices: the flow box's children take no focus.
  if (GtkWidget* pai = gtk_widget_get_parent(w)) gtk_widget_set_can_focus(pai, FALSE);
}

} // namespace linha_da_conta_detalhe
using namespace linha_da_conta_detalhe;

LinhaDaConta::LinhaDaConta(bool largo) : largo_(largo), conta_(std::make_unique<nlohmann::json>()) {
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  classe(raiz_, "atividade-cartao");
  cabeca_ = gtk_toggle_button_new();
  gtk_widget_set_name(cabeca_, "atividade-conta-cabeca");
  classe(cabeca_, "atividade-conta-cabeca");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);

  avatar_ = gtk_stack_new();
  gtk_widget_set_name(avatar_, "atividade-avatar");
  classe(avatar_, "atividade-avatar");
  gtk_widget_set_size_request(avatar_, 34, 34);
  gtk_widget_set_valign(avatar_, GTK_ALIGN_CENTER);
  gtk_stack_add_named(GTK_STACK(avatar_), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_MENU),
                      "escudo");
  iniciais_ = gtk_label_new("");
  gtk_widget_set_name(iniciais_, "atividade-iniciais");
  gtk_stack_add_named(GTK_STACK(avatar_), iniciais_, "iniciais");
  gtk_box_pack_start(GTK_BOX(linha), avatar_, FALSE, FALSE, 0);

  // The name with its category tag, the e-mail under them.
  GtkWidget* identidade = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* primeira = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  nome_ = rotuloDaLinha("atividade-nome", "atividade-nome");
  gtk_box_pack_start(GTK_BOX(primeira), nome_, FALSE, TRUE, 0);
  lugarDaCategoria_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(primeira), lugarDaCategoria_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(identidade), primeira, FALSE, FALSE, 0);
  email_ = rotuloDaLinha("atividade-email", "atividade-mudo");
  gtk_widget_set_no_show_all(email_, TRUE);
  gtk_box_pack_start(GTK_BOX(identidade), email_, FALSE, FALSE, 0);
  lugarDoPlano_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(lugarDoPlano_, "atividade-plano");

  if (largo_) {
    GtkWidget* grade = gtk_grid_new();
    gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
    gtk_grid_set_column_spacing(GTK_GRID(grade), 8);
    tempo_ = rotuloDaLinha("atividade-tempo");
    aparelhos_ = rotuloDaLinha("atividade-aparelhos");
    hoje_ = rotuloDaLinha("atividade-tokens-hoje");
    periodo_ = rotuloDaLinha("atividade-tokens-periodo");
    GtkWidget* colunas[] = {identidade, lugarDoPlano_, tempo_, aparelhos_, hoje_, periodo_};
    int x = 0;
    for (std::size_t i = 0; i < std::size(colunas); ++i) {
      gtk_widget_set_valign(colunas[i], GTK_ALIGN_CENTER);
      gtk_grid_attach(GTK_GRID(grade), colunas[i], x, 0, kPesosDasColunas[i], 1);
      x += kPesosDasColunas[i];
    }
    gtk_box_pack_start(GTK_BOX(linha), grade, TRUE, TRUE, 0);
  } else {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(coluna), identidade, FALSE, FALSE, 0);
    GtkWidget* tags = fluxo();
    noFluxo(tags, lugarDoPlano_);
    tempo_ = tagComTexto("atividade-tempo", AdminTone::success, "alarm-symbolic");
    noFluxo(tags, tempo_);
    hoje_ = tagComTexto("atividade-tokens-hoje", AdminTone::neutral, "network-transmit-receive-symbolic");
    noFluxo(tags, hoje_);
    gtk_box_pack_start(GTK_BOX(coluna), tags, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  }
  seta_ = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_valign(seta_, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), seta_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(cabeca_), linha);
  gtk_box_pack_start(GTK_BOX(raiz_), cabeca_, FALSE, FALSE, 0);

  // Shown and hidden plainly: a revealer asks its flow box for the height of
  // one tag per line.
  detalhe_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(detalhe_, "atividade-detalhe");
  gtk_container_set_border_width(GTK_CONTAINER(detalhe_), 12);
  gtk_box_pack_start(GTK_BOX(raiz_), detalhe_, FALSE, FALSE, 0);
  g_signal_connect(cabeca_, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                     auto* l = static_cast<LinhaDaConta*>(d);
                     const bool aberta = gtk_toggle_button_get_active(b);
                     if (aberta) l->preencherDetalhe();
                     gtk_widget_set_visible(l->detalhe_, aberta);
                     gtk_image_set_from_icon_name(GTK_IMAGE(l->seta_), aberta ? "pan-up-symbolic" : "pan-down-symbolic",
                                                  GTK_ICON_SIZE_MENU);
                   }),
                   this);
  gtk_widget_show_all(raiz_);
  gtk_widget_hide(detalhe_);
  gtk_widget_set_no_show_all(detalhe_, TRUE);
}

LinhaDaConta::~LinhaDaConta() = default;

bool LinhaDaConta::aberta() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(cabeca_)); }

bool LinhaDaConta::mostrar(const nlohmann::json& conta, std::size_t indice, bool mascarado, bool aberta) {
  if (indice == indice_ && mascarado == mascarado_ && aberta == this->aberta() && *conta_ == conta) return false;
  indice_ = indice;
  *conta_ = conta;
  mascarado_ = mascarado;
  chave_ = texto(conta, "email");
  if (chave_.empty()) chave_ = texto(conta, "nome");
  // A new name restyles the whole card: only when its place changed.
  const std::string nomeDoCartao = "atividade-conta-" + std::to_string(indice);
  if (nomeDoCartao != gtk_widget_get_name(raiz_)) gtk_widget_set_name(raiz_, nomeDoCartao.c_str());
  const std::string n = nome(conta, indice, mascarado);
  gtk::definirTexto(nome_, n);
  gtk::definirTexto(iniciais_, iniciais(n));
  gtk_stack_set_visible_child_name(GTK_STACK(avatar_), mascarado ? "escudo" : "iniciais");
  const std::string email = mascarado ? std::string() : texto(conta, "email");
  gtk::definirTexto(email_, email);
  gtk_widget_set_visible(email_, !email.empty());

  std::string categoria = texto(conta, "categoria");
  if (categoria != categoria_) {
    categoria_ = categoria;
    const char* r = rotuloDaCategoria(categoria);
    trocar(lugarDaCategoria_, r ? AdminStatusTag(t(r), AdminTone::neutral) : nullptr);
  }
  std::string plano = texto(conta, "plano");
  if (plano != plano_) {
    plano_ = plano;
    trocar(lugarDoPlano_, plano.empty() ? nullptr : TagPlano(plano));
    gtk_widget_set_visible(largo_ ? lugarDoPlano_ : gtk_widget_get_parent(lugarDoPlano_), largo_ || !plano.empty());
  }

  const std::string tempo = duracao(membro(conta, "segundos_online"));
  const std::string hoje = numero(membro(conta, "tokens_hoje"));
  if (largo_) {
    gtk::definirTexto(tempo_, tempo);
    gtk::definirTexto(aparelhos_, numero(membro(conta, "aparelhos_online")));
    gtk::definirTexto(hoje_, hoje);
    gtk::definirTexto(periodo_, numero(membro(conta, "tokens_periodo")));
  } else {
    gtk::definirTexto(textoDaTag(tempo_), tempo);
    gtk::definirTexto(textoDaTag(hoje_), hoje + " " + t("tokens hoje"));
  }
  // What a screen reader says for the card: the name as shown, never the hidden one.
  const std::string falado = n + ", " + tempo + ", " + hoje + " " + t("tokens hoje");
  AtkObject* acessivel = gtk_widget_get_accessible(cabeca_);
  if (const char* antes = atk_object_get_name(acessivel); !antes || falado != antes)
    atk_object_set_name(acessivel, falado.c_str());

  if (aberta != this->aberta()) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cabeca_), aberta);
  else if (aberta) preencherDetalhe();
  return true;
}

void LinhaDaConta::preencherDetalhe() {
  const std::string feito = conta_->dump() + (mascarado_ ? "1" : "0");
  if (feito == detalheFeito_) return;
  detalheFeito_ = feito;
  gtk::esvaziar(detalhe_);
  gtk_box_pack_start(GTK_BOX(detalhe_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* tags = fluxo();
  gtk_widget_set_name(tags, "atividade-detalhe-tags");
  noFluxo(tags, AdminStatusTag(numero(membro(*conta_, "chamadas_periodo")) + " " + t("chamadas no período"),
                               AdminTone::neutral, "weather-storm-symbolic"));
  noFluxo(tags, AdminStatusTag(std::string(t("Último sinal")) + " " + hora(membro(*conta_, "vista_em")),
                               AdminTone::success, "network-wireless-symbolic"));
  for (const nlohmann::json& a : lista(*conta_, "ambientes"))
    noFluxo(tags, AdminStatusTag(textoDoAmbiente(a), AdminTone::success, iconePlataforma(texto(a, "plataforma"))));
  for (const std::string& l : textosDasLinguagens(*conta_))
    noFluxo(tags, AdminStatusTag(l, AdminTone::brand, "text-x-script-symbolic"));
  gtk_box_pack_start(GTK_BOX(detalhe_), tags, FALSE, FALSE, 0);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(detalhe_));
  for (GList* f = filhos; f; f = f->next) gtk_widget_show_all(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

} // namespace zerezi::atividade
