#include "ui/mensagem/cartao_do_plano.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/estado/familias/plano_da_conversa.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/tipos_gio.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTetoDoPlanoNoCampo = 32000; // UTF-16 units, as the plan stores

constexpr const char* kCssDoCartaoDoPlano = R"(
.cartao-plano-do-turno { border: 1px solid alpha(currentColor, 0.16); border-radius: 10px; }
.cartao-plano-do-turno .icone-do-plano { color: @theme_selected_bg_color; }
.cartao-plano-do-turno .titulo-do-plano { font-weight: 600; }
.cartao-plano-do-turno .estado-do-plano, .cartao-plano-do-turno .dica-do-plano { font-size: smaller; }
)";

struct Cartao {
  AppState* estado = nullptr;
  std::string conversaId;
  std::string mensagemId;
  PlanoDoTurno plano;
  GtkWidget* raiz = nullptr;
  GtkWidget* miolo = nullptr; // rebuilt on every change of the card's state
  GtkTextBuffer* texto = nullptr; // the field's text, made when first edited
  bool editando = false;
  bool ocupado = false;
  bool vivo = true;

  ~Cartao() {
    if (!texto) return;
    g_signal_handlers_disconnect_by_data(texto, this);
    g_object_unref(texto);
  }
};

// What the person was typing, by message: a card drawn again for a newer
// version of its message (or after a scroll) opens the same draft.
std::map<std::string, std::string>& rascunhosEmEdicao() {
  static std::map<std::string, std::string> m;
  return m;
}

void desenharCartaoDoPlano(const std::shared_ptr<Cartao>& c);

void limparCaixaDoPlano(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

std::string textoDoCampo(GtkTextBuffer* buf) {
  GtkTextIter ini, fim;
  gtk_text_buffer_get_bounds(buf, &ini, &fim);
  gchar* s = gtk_text_buffer_get_text(buf, &ini, &fim, FALSE);
  std::string texto(s ? s : "");
  g_free(s);
  return texto;
}

// Keeps the field within what a stored plan may hold: a paste that would
// pass the limit goes in cut to what still fits.
void limitarInsercao(GtkTextBuffer* buf, GtkTextIter* onde, gchar* novo, gint tamanho, gpointer) {
  const std::size_t atual = base::comprimentoUtf16(textoDoCampo(buf));
  const std::string inserido(novo, tamanho < 0 ? std::char_traits<char>::length(novo) : std::size_t(tamanho));
  const std::size_t vaga = atual >= kTetoDoPlanoNoCampo ? 0 : kTetoDoPlanoNoCampo - atual;
  if (base::comprimentoUtf16(inserido) <= vaga) return;
  g_signal_stop_emission_by_name(buf, "insert-text");
  std::string cabe;
  std::size_t unidades = 0;
  for (const char* p = inserido.c_str(); *p;) {
    const char* seguinte = g_utf8_next_char(p);
    const std::size_t u = g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    if (unidades + u > vaga) break;
    unidades += u;
    cabe.append(p, seguinte);
    p = seguinte;
  }
  if (cabe.empty()) return;
  g_signal_handlers_block_by_func(buf, reinterpret_cast<gpointer>(&limitarInsercao), nullptr);
  gtk_text_buffer_insert(buf, onde, cabe.c_str(), static_cast<gint>(cabe.size()));
  g_signal_handlers_unblock_by_func(buf, reinterpret_cast<gpointer>(&limitarInsercao), nullptr);
}

GtkTextBuffer* campoDoPlano(Cartao& c) {
  if (!c.texto) {
    c.texto = gtk_text_buffer_new(nullptr);
    gtk_text_buffer_set_text(c.texto, c.plano.texto.c_str(), -1);
    g_signal_connect(c.texto, "insert-text", G_CALLBACK(limitarInsercao), nullptr);
    g_signal_connect(c.texto, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                       auto* cartao = static_cast<Cartao*>(d);
                       if (cartao->editando) rascunhosEmEdicao()[cartao->mensagemId] = textoDoCampo(b);
                     }),
                     &c);
  }
  return c.texto;
}

void porNoCampo(Cartao& c, const std::string& texto) {
  const bool editando = c.editando;
  c.editando = false; // not a keystroke of the person
  gtk_text_buffer_set_text(campoDoPlano(c), texto.c_str(), -1);
  c.editando = editando;
}

void pararDeEditar(Cartao& c) {
  c.editando = false;
  rascunhosEmEdicao().erase(c.mensagemId);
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

// One action at a time per card; the card may be gone when it ends. A
// failure leaves the card as it was (the edited text stays in the field)
// and shows its sentence.
base::Tarefa<void> fazer(std::shared_ptr<Cartao> c, std::function<base::Tarefa<void>()> acao,
                         std::function<void(Cartao&)> depois) {
  if (c->ocupado) co_return;
  c->ocupado = true;
  desenharCartaoDoPlano(c);
  std::exception_ptr falha;
  try {
    auto op = acao();
    co_await std::move(op);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (!c->vivo) co_return;
  c->ocupado = false;
  if (falha) {
    avisarNoTopo(c->raiz, AvisoNoTopo{.texto = PlanoDaConversa::mensagemDoErro(falha)});
  } else {
    depois(*c);
  }
  desenharCartaoDoPlano(c);
}

void salvar(const std::shared_ptr<Cartao>& c) {
  const std::string novo = textoDoCampo(campoDoPlano(*c));
  if (c->ocupado || base::aparar(novo).empty()) return;
  // Saving stores the message, and the card drawn for it must not reopen
  // the editor; a failed save keeps the text in this card's field.
  rascunhosEmEdicao().erase(c->mensagemId);
  auto acao = [c, novo] { return planoDaConversa(*c->estado).editarPlano(c->conversaId, c->mensagemId, novo); };
  base::disparar(fazer(c, acao,
                       [novo](Cartao& k) {
                         k.plano = PlanoDoTurno{novo};
                         pararDeEditar(k);
                       }),
                 "editar o plano");
}

void aprovar(const std::shared_ptr<Cartao>& c) {
  auto acao = [c] { return planoDaConversa(*c->estado).aprovarPlano(c->conversaId, c->mensagemId); };
  // The service's approval id reaches the card when the message is drawn again.
  base::disparar(fazer(c, acao, [](Cartao& k) { k.plano = PlanoDoTurno{k.plano.texto, "aprovado", "", ""}; }),
                 "aprovar o plano");
}

GtkWidget* campoDeEdicao(const std::shared_ptr<Cartao>& c, GtkWidget** editor) {
  GtkWidget* texto = gtk_text_view_new_with_buffer(campoDoPlano(*c));
  *editor = texto;
  gtk_widget_set_name(texto, "editor-do-plano");
  atk_object_set_name(gtk_widget_get_accessible(texto), t("Editar plano"));
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(texto), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_editable(GTK_TEXT_VIEW(texto), !c->ocupado);
  // Five to sixteen lines of the field's own font.
  PangoLayout* medida = gtk_widget_create_pango_layout(texto, "Ag");
  int largura = 0, linha = 0;
  pango_layout_get_pixel_size(medida, &largura, &linha);
  g_object_unref(medida);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 5 * linha);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 16 * linha);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), texto);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rotulo = gtk_label_new(t("Editar plano"));
  adicionarClasse(rotulo, "dim-label");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(rotulo), texto);
  gtk_box_pack_start(GTK_BOX(caixa), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  return caixa;
}

GtkWidget* botoesDoRascunho(const std::shared_ptr<Cartao>& c) {
  GtkWidget* acoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (c->editando) {
    GtkWidget* salvarB = botao("salvar-plano", t("Salvar"), [c] { salvar(c); });
    GtkWidget* cancelar = botao("cancelar-plano", t("Cancelar"), [c] {
      if (c->ocupado) return;
      pararDeEditar(*c);
      porNoCampo(*c, c->plano.texto);
      desenharCartaoDoPlano(c);
    });
    for (GtkWidget* b : {salvarB, cancelar}) gtk_widget_set_sensitive(b, !c->ocupado);
    gtk_box_pack_end(GTK_BOX(acoes), salvarB, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(acoes), cancelar, FALSE, FALSE, 0);
    return acoes;
  }
  GtkWidget* aprovarB = botao("aprovar-plano", t("Aprovar e executar"), [c] { aprovar(c); });
  gtk_button_set_image(GTK_BUTTON(aprovarB), gtk_image_new_from_icon_name(nomeDoIcone("play"), GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(aprovarB), TRUE);
  adicionarClasse(aprovarB, "suggested-action");
  gtk_widget_set_sensitive(aprovarB, !c->ocupado && c->plano.podeAprovar());
  GtkWidget* editarB = botao("editar-plano", t("Editar plano"), [c] {
    if (c->ocupado) return;
    c->editando = true;
    rascunhosEmEdicao()[c->mensagemId] = textoDoCampo(campoDoPlano(*c));
    desenharCartaoDoPlano(c);
  });
  gtk_widget_set_sensitive(editarB, !c->ocupado);
  gtk_box_pack_end(GTK_BOX(acoes), aprovarB, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(acoes), editarB, FALSE, FALSE, 0);
  return acoes;
}

void desenharCartaoDoPlano(const std::shared_ptr<Cartao>& c) {
  limparCaixaDoPlano(c->miolo);
  const bool rascunho = c->plano.podeEditar();
  if (!rascunho) pararDeEditar(*c);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* icone = gtk_image_new_from_icon_name(nomeDoIcone("checklist"), GTK_ICON_SIZE_MENU);
  adicionarClasse(icone, "icone-do-plano");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Plano"));
  adicionarClasse(titulo, "titulo-do-plano");
  gtk_box_pack_start(GTK_BOX(topo), titulo, FALSE, FALSE, 0);
  GtkWidget* estado =
      gtk_label_new(c->plano.estado == "aprovado" ? t("Plano aprovado") : t("Aguardando aprovação"));
  gtk_widget_set_name(estado, "estado-do-plano");
  adicionarClasse(estado, "estado-do-plano");
  adicionarClasse(estado, "dim-label");
  gtk_box_pack_end(GTK_BOX(topo), estado, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->miolo), topo, FALSE, FALSE, 0);

  GtkWidget* editor = nullptr;
  if (c->editando) {
    gtk_box_pack_start(GTK_BOX(c->miolo), campoDeEdicao(c, &editor), TRUE, TRUE, 0);
  } else {
    GtkWidget* texto = gtk_label_new(c->plano.texto.c_str());
    gtk_widget_set_name(texto, "texto-do-plano");
    gtk_label_set_xalign(GTK_LABEL(texto), 0);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
    gtk_box_pack_start(GTK_BOX(c->miolo), texto, FALSE, FALSE, 0);
  }

  if (rascunho && !c->plano.estruturaValida()) {
    GtkWidget* dica = gtk_label_new(t("Inclua passos, arquivos e riscos no plano."));
    gtk_widget_set_name(dica, "dica-do-plano");
    adicionarClasse(dica, "dica-do-plano");
    adicionarClasse(dica, "dim-label");
    gtk_label_set_xalign(GTK_LABEL(dica), 0);
    gtk_label_set_line_wrap(GTK_LABEL(dica), TRUE);
    gtk_box_pack_start(GTK_BOX(c->miolo), dica, FALSE, FALSE, 0);
  }
  if (rascunho) gtk_box_pack_start(GTK_BOX(c->miolo), botoesDoRascunho(c), FALSE, FALSE, 0);
  gtk_widget_show_all(c->miolo);
  if (editor && !c->ocupado) gtk_widget_grab_focus(editor);
}

} // namespace

GtkWidget* CartaoPlanoDoTurno(AppState& estado, const Message& mensagem) {
  if (mensagem.role != "assistant" || mensagem.status != "completed") return nullptr;
  auto plano = PlanoDaConversa::planoDe(mensagem);
  if (!plano) return nullptr;
  gtk::instalarCss(kCssDoCartaoDoPlano);
  auto c = std::make_shared<Cartao>();
  c->estado = &estado;
  c->conversaId = mensagem.conversationId;
  c->mensagemId = mensagem.id();
  c->plano = std::move(*plano);
  // A newer version of the message while the person edits: the field keeps
  // what they typed.
  if (auto r = rascunhosEmEdicao().find(c->mensagemId); r != rascunhosEmEdicao().end() && c->plano.podeEditar()) {
    const std::string emEdicao = r->second;
    c->editando = true;
    porNoCampo(*c, emEdicao);
  }
  c->raiz = gtk_frame_new(nullptr);
  gtk_widget_set_name(c->raiz, "cartao-plano-do-turno");
  adicionarClasse(c->raiz, "cartao-plano-do-turno");
  gtk_frame_set_shadow_type(GTK_FRAME(c->raiz), GTK_SHADOW_NONE);
  c->miolo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(c->miolo), 10);
  gtk_container_add(GTK_CONTAINER(c->raiz), c->miolo);
  // The card owns its state; its operations see when it is gone.
  auto* dono = new std::shared_ptr<Cartao>(c);
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao-plano-do-turno", dono, +[](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Cartao>*>(d);
    (*p)->vivo = false;
    delete p;
  });
  desenharCartaoDoPlano(c);
  return c->raiz;
}

} // namespace zerezi
