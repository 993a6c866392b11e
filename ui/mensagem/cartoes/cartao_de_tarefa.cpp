#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"

#include <gtk/gtk.h>

#include <optional>

#include "app/chat/cartoes_da_resposta.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/registros/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/cartoes/linha_de_bloco.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

using cartoes::TomDaLinha;

struct Cartao {
  GtkWidget* raiz = nullptr;
  std::optional<ExecucaoDaTarefa> execucao;
  std::string mensagemId;
  cartoes::EtapaDoCartao etapa;
  bool aberto = false;
};

struct Secao {
  GtkWidget* raiz = nullptr;
  cartoes::SecaoDaTarefa dados;
  bool aberta = true;
};

Cartao* de(GtkWidget* w) { return static_cast<Cartao*>(g_object_get_data(G_OBJECT(w), "cartao-de-tarefa")); }

std::string chaveDe(const Cartao* c) { return c->mensagemId + "#tarefa"; }

const char* iconeDoTom(TomDaLinha tom) {
  switch (tom) {
  case TomDaLinha::sucesso: return "emblem-ok-symbolic";
  case TomDaLinha::atencao: return "dialog-warning-symbolic";
  case TomDaLinha::falha: return "dialog-error-symbolic";
  case TomDaLinha::neutro: break;
  }
  return "radio-symbolic";
}

const char* classeDoTom(TomDaLinha tom) {
  switch (tom) {
  case TomDaLinha::sucesso: return "tom-sucesso";
  case TomDaLinha::atencao: return "tom-atencao";
  case TomDaLinha::falha: return "tom-falha";
  case TomDaLinha::neutro: break;
  }
  return "dim-label";
}

void desenharSecao(Secao* s) {
  limparCaixa(s->raiz);
  const auto& d = s->dados;
  const std::string titulo = d.recolhida ? d.titulo + " · " + std::to_string(d.linhas.size()) : d.titulo;
  GtkWidget* rotulo = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(rotulo), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_widget_set_name(rotulo, "titulo-da-secao");
  if (d.recolhida) {
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, "alternar-secao");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha),
                       gtk_image_new_from_icon_name(s->aberta ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    gtk_widget_set_halign(botao, GTK_ALIGN_START);
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                       auto* s = static_cast<Secao*>(p);
                       s->aberta = !s->aberta;
                       EstadoDasSanfonas::instance().definir(s->dados.identidade, s->aberta);
                       desenharSecao(s);
                     }),
                     s);
    gtk_box_pack_start(GTK_BOX(s->raiz), botao, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(s->raiz), rotulo, FALSE, FALSE, 0);
  }
  if (s->aberta) {
    for (const auto& l : d.linhas) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(linha, "linha-da-secao");
      GtkWidget* icone = gtk_image_new_from_icon_name(iconeDoTom(l.tom), GTK_ICON_SIZE_MENU);
      adicionarClasse(icone, classeDoTom(l.tom));
      gtk_widget_set_valign(icone, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
      GtkWidget* texto = gtk_label_new(l.texto.c_str());
      gtk_widget_set_name(texto, "texto-da-linha");
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
      adicionarClasse(texto, l.tom == TomDaLinha::falha ? "texto-com-erro" : "texto-esmaecido");
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(s->raiz), linha, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(s->raiz);
}

void desenhar(Cartao* c) {
  limparCaixa(c->raiz);
  const ExecucaoDaTarefa& x = *c->execucao;
  GtkWidget* cab = LinhaDeBloco({.icone = IconeDeAtividade({.ferramenta = "tarefa"}),
                                 .titulo = cartoes::rotuloDaEtapa(c->etapa.etapaVisual),
                                 .detalhe = cartoes::resumoDaTarefa(x),
                                 .aberto = c->aberto,
                                 .aoTocar = [c] {
                                   c->aberto = !c->aberto;
                                   EstadoDasSanfonas::instance().definir(chaveDe(c), c->aberto);
                                   desenhar(c);
                                 }});
  gtk_box_pack_start(GTK_BOX(c->raiz), cab, FALSE, FALSE, 0);
  if (c->aberto) {
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(corpo, "corpo-do-cartao");
    adicionarClasse(corpo, "corpo-com-regua");
    for (const auto& s : cartoes::secoesDaTarefa(x, c->mensagemId))
      gtk_box_pack_start(GTK_BOX(corpo), SecaoDaTarefa(s), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c->raiz), corpo, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(c->raiz);
}

} // namespace

GtkWidget* SecaoDaTarefa(const cartoes::SecaoDaTarefa& secao) {
  auto* s = new Secao;
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(s->raiz, "secao-da-tarefa");
  g_object_set_data_full(G_OBJECT(s->raiz), "secao-da-tarefa", s, [](gpointer d) { delete static_cast<Secao*>(d); });
  s->dados = secao;
  s->aberta = EstadoDasSanfonas::instance().aberta(secao.identidade, !secao.recolhida);
  desenharSecao(s);
  return s->raiz;
}

GtkWidget* CartaoDeTarefa(const EntradasDoCartaoDeTarefa& e) {
  auto* c = new Cartao;
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(c->raiz, "cartao-de-tarefa");
  adicionarClasse(c->raiz, "cartao-de-tarefa");
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-de-tarefa", c, [](gpointer d) { delete static_cast<Cartao*>(d); });
  c->execucao = *e.execucao;
  c->mensagemId = e.mensagemId;
  c->etapa = cartoes::EtapaDoCartao::de(*e.execucao);
  c->aberto = EstadoDasSanfonas::instance().aberta(chaveDe(c), false);
  desenhar(c);
  return c->raiz;
}

void atualizarCartaoDeTarefa(GtkWidget* w, const EntradasDoCartaoDeTarefa& e) {
  Cartao* c = de(w);
  if (!c || !e.execucao) return;
  if (c->execucao && *c->execucao == *e.execucao && c->mensagemId == e.mensagemId) return;
  c->execucao = *e.execucao;
  c->mensagemId = e.mensagemId;
  c->etapa.receber(*e.execucao);
  desenhar(c);
}

} // namespace zerezi
