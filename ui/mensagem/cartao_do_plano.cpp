#include "ui/mensagem/cartao_do_plano.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "app/estado/familias/plano_da_conversa.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "base/tipos_gio.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

namespace {

struct Cartao {
  AppState* estado = nullptr;
  std::string conversaId;
  std::string mensagemId;
  PlanoDoTurno plano;
  GtkWidget* raiz = nullptr;
  GtkWidget* miolo = nullptr; // rebuilt on every change of the plan
  bool vivo = true;
  bool ocupado = false;
};

void desenharCartaoDoPlano(const std::shared_ptr<Cartao>& c);

void limparCaixaDoPlano(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

GtkWidget* botao(const char* nome, const std::string& rotulo, std::function<void()> aoClicar) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome);
  auto* f = new std::function<void()>(std::move(aoClicar));
  g_signal_connect_data(
      b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), f,
      +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags(0));
  return b;
}

// The card may be gone when the operation ends; a failure is one top notice.
base::Tarefa<void> operar(std::shared_ptr<Cartao> c, base::Tarefa<void> op, PlanoDoTurno depois) {
  c->ocupado = true;
  desenharCartaoDoPlano(c);
  std::optional<std::string> falha;
  try {
    co_await std::move(op);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!c->vivo) co_return;
  c->ocupado = false;
  if (falha) {
    avisarNoTopo(c->raiz, AvisoNoTopo{.texto = *falha});
  } else {
    c->plano = std::move(depois);
  }
  desenharCartaoDoPlano(c);
}

void editar(const std::shared_ptr<Cartao>& c) {
  limparCaixaDoPlano(c->miolo);
  GtkWidget* texto = gtk_text_view_new();
  gtk_widget_set_name(texto, "editor-do-plano");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(texto), GTK_WRAP_WORD_CHAR);
  GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(texto));
  gtk_text_buffer_set_text(buf, c->plano.texto.c_str(), -1);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 160);
  gtk_container_add(GTK_CONTAINER(rolagem), texto);
  gtk_box_pack_start(GTK_BOX(c->miolo), rolagem, TRUE, TRUE, 0);
  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_end(GTK_BOX(acoes), botao("salvar-plano", t("Salvar"), [c, buf] {
                     GtkTextIter ini, fim;
                     gtk_text_buffer_get_bounds(buf, &ini, &fim);
                     gchar* s = gtk_text_buffer_get_text(buf, &ini, &fim, FALSE);
                     std::string novo(s);
                     g_free(s);
                     auto op = planoDaConversa(*c->estado).editarPlano(c->conversaId, c->mensagemId, novo);
                     base::disparar(operar(c, std::move(op), PlanoDoTurno{novo}), "editar o plano");
                   }),
                   FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(acoes), botao("cancelar-plano", t("Cancelar"), [c] { desenharCartaoDoPlano(c); }), FALSE,
                   FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->miolo), acoes, FALSE, FALSE, 0);
  gtk_widget_show_all(c->miolo);
  gtk_widget_grab_focus(texto);
}

void desenharCartaoDoPlano(const std::shared_ptr<Cartao>& c) {
  limparCaixaDoPlano(c->miolo);
  const bool aprovado = c->plano.estado == "aprovado";
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* titulo = gtk_label_new(t("Plano"));
  adicionarClasse(titulo, "titulo-do-plano");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  GtkWidget* estado = gtk_label_new(aprovado ? t("Aprovado") : t("Rascunho"));
  gtk_widget_set_name(estado, "estado-do-plano");
  adicionarClasse(estado, "dim-label");
  gtk_box_pack_start(GTK_BOX(topo), estado, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->miolo), topo, FALSE, FALSE, 0);

  GtkWidget* texto = gtk_label_new(c->plano.texto.c_str());
  gtk_widget_set_name(texto, "texto-do-plano");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(c->miolo), texto, FALSE, FALSE, 0);

  if (!aprovado) {
    GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* aprovar = botao("aprovar-plano", t("Aprovar"), [c] {
      auto op = planoDaConversa(*c->estado).aprovarPlano(c->conversaId, c->mensagemId);
      // The service's approval id reaches the card when the message is drawn again.
      base::disparar(operar(c, std::move(op), PlanoDoTurno{c->plano.texto, "aprovado", "", ""}), "aprovar o plano");
    });
    gtk_widget_set_sensitive(aprovar, !c->ocupado && c->plano.podeAprovar());
    if (!c->plano.podeAprovar())
      gtk_widget_set_tooltip_text(aprovar, t("O plano precisa das seções de passos, arquivos e riscos."));
    gtk_box_pack_end(GTK_BOX(acoes), aprovar, FALSE, FALSE, 0);
    GtkWidget* editarB = botao("editar-plano", t("Editar"), [c] { editar(c); });
    gtk_widget_set_sensitive(editarB, !c->ocupado);
    gtk_box_pack_end(GTK_BOX(acoes), editarB, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c->miolo), acoes, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(c->miolo);
}

} // namespace

GtkWidget* CartaoDoPlano(AppState& estado, const Message& mensagem) {
  if (mensagem.role != "assistant" || mensagem.status != "completed") return nullptr;
  auto plano = PlanoDaConversa::planoDe(mensagem);
  if (!plano || (plano->estado != "rascunho" && plano->estado != "aprovado")) return nullptr;
  auto c = std::make_shared<Cartao>();
  c->estado = &estado;
  c->conversaId = mensagem.conversationId;
  c->mensagemId = mensagem.id();
  c->plano = std::move(*plano);
  c->raiz = gtk_frame_new(nullptr);
  gtk_widget_set_name(c->raiz, "cartao-do-plano");
  adicionarClasse(c->raiz, "cartao-do-plano");
  c->miolo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(c->miolo), 10);
  gtk_container_add(GTK_CONTAINER(c->raiz), c->miolo);
  // The card owns its state; its operations see when it is gone.
  auto* dono = new std::shared_ptr<Cartao>(c);
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-do-plano", dono, +[](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Cartao>*>(d);
    (*p)->vivo = false;
    delete p;
  });
  desenharCartaoDoPlano(c);
  return c->raiz;
}

} // namespace zerezi
