#include "ui/mensagem/corpo/bloco_de_texto_editavel.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_de_copia.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {
namespace {

struct CartaoDoBlocoEditavel {
  EstadoDoBlocoEditavel estado;
  GtkWidget* raiz = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* campo = nullptr; // while editing
  base::EscopoDeTarefas tarefas;

  CartaoDoBlocoEditavel(std::string t, SalvarTextoEditavel s) : estado(std::move(t), std::move(s)) {}
};

void redesenhar(CartaoDoBlocoEditavel& c);

GtkWidget* botao(const char* nome, const char* rotulo, const char* icone, const char* dica, GCallback f,
                 CartaoDoBlocoEditavel* c) {
  GtkWidget* b = rotulo ? gtk_button_new_with_label(rotulo) : gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  if (rotulo && icone)
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  if (!rotulo) gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_name(b, nome);
  if (dica) gtk_widget_set_tooltip_text(b, dica);
  g_signal_connect(b, "clicked", f, c);
  return b;
}

std::string textoDoCampo(CartaoDoBlocoEditavel& c) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c.campo));
  GtkTextIter a, z;
  gtk_text_buffer_get_bounds(b, &a, &z);
  char* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
  std::string r = s;
  g_free(s);
  return r;
}

void falhou(CartaoDoBlocoEditavel& c) {
  AvisoNoTopo a;
  a.texto = t("Não consegui salvar a edição");
  avisarNoTopo(c.raiz, std::move(a));
}

base::Tarefa<void> executar(CartaoDoBlocoEditavel* c, base::Tarefa<bool> operacao, bool mantemCampo) {
  redesenhar(*c);
  const bool ok = co_await std::move(operacao);
  if (!ok && (mantemCampo ? c->estado.editando() : true)) falhou(*c);
  redesenhar(*c);
}

void aoCopiar(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  copiarComAviso(c->raiz, c->estado.editando() && c->campo ? textoDoCampo(*c) : c->estado.texto(), t("Texto copiado"));
}

void aoEditar(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  c->estado.comecarEdicao();
  redesenhar(*c);
  if (c->campo) gtk_widget_grab_focus(c->campo);
}

void aoCancelar(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  c->estado.cancelarEdicao();
  redesenhar(*c);
}

void aoSalvar(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  std::string novo = textoDoCampo(*c);
  c->tarefas.disparar(executar(c, c->estado.salvar(std::move(novo)), true), "salvar um bloco de texto");
}

void aoDesfazer(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  c->tarefas.disparar(executar(c, c->estado.desfazer(), false), "desfazer um bloco de texto");
}

void aoRefazer(GtkButton*, gpointer d) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(d);
  c->tarefas.disparar(executar(c, c->estado.refazer(), false), "refazer um bloco de texto");
}

void redesenhar(CartaoDoBlocoEditavel& c) {
  // The edit field keeps what was typed across the redraw of a running save.
  std::string digitado;
  const bool tinhaCampo = c.campo != nullptr;
  if (tinhaCampo) digitado = textoDoCampo(c);
  for (GtkWidget* caixa : {c.barra, c.corpo}) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
    for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
    g_list_free(filhos);
  }
  c.campo = nullptr;
  const auto& e = c.estado;
  GtkBox* barra = GTK_BOX(c.barra);
  if (e.editando()) {
    GtkWidget* salvar = e.salvando() ? gtk_button_new() : gtk_button_new_with_label(t("Salvar"));
    if (e.salvando()) {
      GtkWidget* s = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(s));
      gtk_container_add(GTK_CONTAINER(salvar), s);
    }
    gtk_widget_set_name(salvar, "salvar-bloco-texto");
    gtk_widget_set_sensitive(salvar, !e.salvando());
    g_signal_connect(salvar, "clicked", G_CALLBACK(aoSalvar), &c);
    gtk_box_pack_start(barra, salvar, FALSE, FALSE, 0);
    GtkWidget* cancelar = botao("cancelar-bloco-texto", t("Cancelar"), nullptr, nullptr, G_CALLBACK(aoCancelar), &c);
    gtk_button_set_relief(GTK_BUTTON(cancelar), GTK_RELIEF_NONE);
    gtk_widget_set_sensitive(cancelar, !e.salvando());
    gtk_box_pack_start(barra, cancelar, FALSE, FALSE, 0);
  } else if (e.podeEditar()) {
    gtk_box_pack_start(barra, botao("editar-bloco-texto", t("Editar"), "document-edit-symbolic", nullptr,
                                    G_CALLBACK(aoEditar), &c),
                       FALSE, FALSE, 0);
  }
  GtkWidget* copiar =
      botao("copiar-bloco-texto", nullptr, "edit-copy-symbolic", t("Copiar texto"), G_CALLBACK(aoCopiar), &c);
  gtk_box_pack_end(barra, copiar, FALSE, FALSE, 0);
  if (!e.editando() && e.podeEditar()) {
    GtkWidget* refazer =
        botao("refazer-bloco-texto", nullptr, "edit-redo-symbolic", t("Refazer"), G_CALLBACK(aoRefazer), &c);
    gtk_widget_set_sensitive(refazer, e.podeRefazer());
    GtkWidget* desfazer =
        botao("desfazer-bloco-texto", nullptr, "edit-undo-symbolic", t("Desfazer"), G_CALLBACK(aoDesfazer), &c);
    gtk_widget_set_sensitive(desfazer, e.podeDesfazer());
    gtk_box_pack_end(barra, refazer, FALSE, FALSE, 0);
    gtk_box_pack_end(barra, desfazer, FALSE, FALSE, 0);
  }
  if (e.editando()) {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    c.campo = gtk_text_view_new();
    gtk_widget_set_name(c.campo, "campo-bloco-texto");
    adicionarClasse(c.campo, "texto");
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(c.campo), GTK_WRAP_WORD_CHAR);
    const std::string inicial = tinhaCampo ? digitado : e.texto();
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c.campo));
    gtk_text_buffer_set_text(b, inicial.c_str(), int(inicial.size()));
    GtkTextIter fim;
    gtk_text_buffer_get_end_iter(b, &fim);
    gtk_text_buffer_place_cursor(b, &fim);
    const auto linhas = linhasDoCampoDeEdicao(e.texto());
    constexpr int kAlturaDaLinha = 23; // 15 px at a line height of 1.55
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), linhas.minimo * kAlturaDaLinha);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), linhas.maximo * kAlturaDaLinha);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
    gtk_widget_set_sensitive(c.campo, !e.salvando());
    gtk_container_add(GTK_CONTAINER(rolagem), c.campo);
    gtk_container_add(GTK_CONTAINER(c.corpo), rolagem);
  } else {
    GtkWidget* l = gtk_label_new(e.texto().c_str());
    gtk_widget_set_name(l, "texto-bloco-texto");
    adicionarClasse(l, "texto");
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 80);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    gtk_container_add(GTK_CONTAINER(c.corpo), l);
  }
  gtk_widget_show_all(c.raiz);
}

} // namespace

GtkWidget* BlocoDeTextoEditavel(const std::string& texto, SalvarTextoEditavel aoSalvar) {
  instalarEstiloDaMensagem();
  auto* c = new CartaoDoBlocoEditavel(texto, std::move(aoSalvar));
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(c->raiz, "bloco-texto-editavel");
  adicionarClasse(c->raiz, "bloco-texto-editavel");
  c->barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  c->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz), c->corpo, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(c->raiz), "cartao", c,
                         [](gpointer d) { delete static_cast<CartaoDoBlocoEditavel*>(d); });
  redesenhar(*c);
  return c->raiz;
}

void atualizarBlocoDeTextoEditavel(GtkWidget* bloco, const std::string& texto) {
  auto* c = static_cast<CartaoDoBlocoEditavel*>(g_object_get_data(G_OBJECT(bloco), "cartao"));
  if (!c || texto == c->estado.texto()) return;
  c->estado.textoDeFora(texto);
  if (c->estado.texto() == texto) redesenhar(*c);
}

} // namespace zerezi
