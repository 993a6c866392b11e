#include "ui/chat/fila/etiqueta_da_fila.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "app/chat/fila/fila_do_chat.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

void acaoNaFila(GtkWidget* tela, std::function<base::Tarefa<void>(GtkWidget* const& tela)> operacao) {
  auto* vivo = new GtkWidget*(tela);
  if (tela) g_object_add_weak_pointer(G_OBJECT(tela), reinterpret_cast<gpointer*>(vivo));
  base::disparar(
      [](GtkWidget** vivo, std::function<base::Tarefa<void>(GtkWidget* const&)> operacao) -> base::Tarefa<void> {
        co_await base::esperar(std::chrono::milliseconds(0));
        bool falhou = false;
        try {
          auto op = operacao(*vivo);
          co_await std::move(op);
        } catch (const std::exception& e) {
          g_debug("[fila] a operação da fila falhou: %s", e.what());
          falhou = true;
        }
        GtkWidget* tela = *vivo;
        if (tela) g_object_remove_weak_pointer(G_OBJECT(tela), reinterpret_cast<gpointer*>(vivo));
        delete vivo;
        if (falhou && tela && gtk_widget_get_mapped(tela))
          avisarNoTopo(tela, AvisoNoTopo{.texto = t("A fila mudou ou está offline. Confira a ordem e tente novamente."),
                                         .duracao = std::chrono::milliseconds(2000)});
      }(vivo, std::move(operacao)),
      "operação da fila");
}

namespace {

// A widget that may be destroyed while a dialog or menu is open: reads null
// once it is gone.
using Vigiado = std::shared_ptr<GtkWidget*>;
Vigiado vigiar(GtkWidget* w) {
  Vigiado v(new GtkWidget*(w), [](GtkWidget** p) {
    if (*p) g_object_remove_weak_pointer(G_OBJECT(*p), reinterpret_cast<gpointer*>(p));
    delete p;
  });
  g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(v.get()));
  return v;
}

void avisar(GtkWidget* tela, const char* texto) {
  if (tela && gtk_widget_get_mapped(tela))
    avisarNoTopo(tela, AvisoNoTopo{.texto = t(texto), .duracao = std::chrono::milliseconds(2000)});
}

GtkWidget* janelaDe(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  return GTK_IS_WINDOW(topo) ? topo : nullptr;
}

// A modal dialog over the label's window that calls `aoResponder` once with
// whether the person confirmed; closing it is a no.
GtkWidget* dialogo(GtkWidget* origem, const char* titulo, const char* nao, const char* sim, bool perigoso,
                   GtkWidget* corpo, std::function<void(GtkWidget* dialogo, bool sim)> aoResponder) {
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), t(titulo));
  if (GtkWidget* j = janelaDe(origem)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(j));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_dialog_add_button(GTK_DIALOG(d), t(nao), GTK_RESPONSE_CANCEL);
  GtkWidget* confirmar = gtk_dialog_add_button(GTK_DIALOG(d), t(sim), GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(confirmar),
                              perigoso ? "destructive-action" : "suggested-action");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_pack_start(GTK_BOX(area), corpo, TRUE, TRUE, 0);
  auto* f = new std::function<void(GtkWidget*, bool)>(std::move(aoResponder));
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer dado) {
        auto& f = *static_cast<std::function<void(GtkWidget*, bool)>*>(dado);
        if (f) {
          auto chamar = std::move(f);
          f = nullptr;
          chamar(GTK_WIDGET(d), resposta == GTK_RESPONSE_ACCEPT);
        }
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      f, [](gpointer dado, GClosure*) { delete static_cast<std::function<void(GtkWidget*, bool)>*>(dado); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show_all(d);
  return d;
}

void cancelar(AppState& estado, GtkWidget* tela, std::string conversa, std::string mensagem) {
  GtkWidget* texto = gtk_label_new(t("Ela ainda não foi enviada. As outras mensagens da fila serão preservadas."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 48);
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  GtkWidget* d = dialogo(tela, "Cancelar mensagem?", "Voltar", "Cancelar mensagem", true, texto,
                         [&estado, tela = vigiar(tela), conversa, mensagem](GtkWidget*, bool sim) {
                           if (!sim) return;
                           acaoNaFila(*tela, [&estado, conversa, mensagem](GtkWidget* const&) -> base::Tarefa<void> {
                             auto remover = filasDoEstado(estado).removerDaFilaEm(conversa, mensagem);
                             co_await std::move(remover);
                           });
                         });
  gtk_widget_set_name(d, "confirmar-cancelar-da-fila");
}

void editar(AppState& estado, GtkWidget* tela, std::string conversa, const Message& m) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 66);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 220);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_widget_set_size_request(rolagem, 420, -1);
  GtkWidget* campo = gtk_text_view_new();
  gtk_widget_set_name(campo, "texto-da-fila-editado");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_WORD_CHAR);
  const std::string atual = m.text();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), atual.c_str(), -1);
  gtk_container_add(GTK_CONTAINER(rolagem), campo);
  GtkWidget* d = dialogo(tela, "Editar mensagem da fila", "Cancelar", "Salvar", false, rolagem,
                         [&estado, tela = vigiar(tela), conversa, id = m.id(), campo](GtkWidget*, bool sim) {
                           if (!sim) return;
                           GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
                           GtkTextIter i, f;
                           gtk_text_buffer_get_bounds(b, &i, &f);
                           char* c = gtk_text_buffer_get_text(b, &i, &f, FALSE);
                           std::string texto = c;
                           g_free(c);
                           acaoNaFila(*tela, [&estado, conversa, id, texto](GtkWidget* const& tela) -> base::Tarefa<void> {
                             auto salvar = filasDoEstado(estado).editarMensagemNaFila(conversa, id, texto);
                             const bool salvou = co_await std::move(salvar);
                             if (!salvou) avisar(tela, "A mensagem vazia não foi salva.");
                           });
                         });
  gtk_widget_set_name(d, "editar-da-fila");
  gtk_widget_grab_focus(campo);
}

void orientar(AppState& estado, GtkWidget* tela, std::string conversa, std::string mensagem) {
  acaoNaFila(tela, [&estado, conversa, mensagem](GtkWidget* const& tela) -> base::Tarefa<void> {
    auto redirecionar = filasDoEstado(estado).redirecionarMensagemDaFila(conversa, mensagem);
    const bool foi = co_await std::move(redirecionar);
    avisar(tela, foi ? "Mensagem priorizada e enviada como próxima."
                     : "A mensagem foi priorizada e aguarda a resposta atual encerrar.");
  });
}

GtkWidget* itemDoMenu(const char* icone, const std::string& texto, const char* nome) {
  return gtk::botaoDeLinha(nome, icone, texto);
}

// What a chosen menu entry does; `tela` is the label, checked after each wait.
void escolherNoMenu(AppState& estado, GtkWidget* tela, const std::string& valor, const std::string& conversa,
                    const std::string& id, const Message& m) {
  if (valor == "editar") {
    editar(estado, tela, conversa, m);
  } else if (valor == "lateral") {
    acaoNaFila(tela, [&estado, conversa, id](GtkWidget* const& tela) -> base::Tarefa<void> {
      auto abrir = abrirMensagemDaFilaEmNovoChat(estado, conversa, id);
      const auto nova = co_await std::move(abrir);
      if (nova && tela && gtk_widget_get_mapped(tela)) AreaTrabalho::instance().abrirNoMosaico(*nova);
    });
  } else if (valor == "alternar") {
    acaoNaFila(tela, [&estado, conversa](GtkWidget* const&) -> base::Tarefa<void> {
      if ([&] {
        auto p = filasDoEstado(estado).filaParadaDe(conversa);
        return p && p->motivo == MotivoDaParada::desativada;
      }()) {
        auto retomar = filasDoEstado(estado).retomarFilaEm(conversa);
        co_await std::move(retomar);
      } else {
        auto desativar = filasDoEstado(estado).desativarFilaEm(conversa);
        co_await std::move(desativar);
      }
    });
  } else if (valor == "baixo") {
    acaoNaFila(tela, [&estado, conversa, id](GtkWidget* const& tela) -> base::Tarefa<void> {
      auto mover = filasDoEstado(estado).moverMensagemDaFilaParaBaixo(conversa, id);
      if (!co_await std::move(mover)) avisar(tela, "Esta já é a última mensagem da fila.");
    });
  } else if (valor == "cancelar") {
    cancelar(estado, tela, conversa, id);
  }
}

// The label's menu: edit, open beside, pause or resume the queue, move
// down, cancel.
void abrirMenu(AppState& estado, GtkWidget* botao, GtkWidget* tela, const Message& m) {
  const std::string conversa = m.conversationId;
  const std::string id = m.id();
  GtkWidget* menu = gtk_popover_new(botao);
  gtk_widget_set_name(menu, "menu-da-fila");
  // Reachable from its button (tests look for it there).
  g_object_set_data(G_OBJECT(botao), "zerezi-menu", menu);
  auto* dono = new GtkWidget*(botao);
  g_object_add_weak_pointer(G_OBJECT(botao), reinterpret_cast<gpointer*>(dono));
  g_signal_connect_data(
      menu, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* dono = static_cast<GtkWidget**>(d);
        if (*dono) {
          g_object_set_data(G_OBJECT(*dono), "zerezi-menu", nullptr);
          g_object_remove_weak_pointer(G_OBJECT(*dono), reinterpret_cast<gpointer*>(dono));
          *dono = nullptr;
        }
      }),
      dono,
      [](gpointer d, GClosure*) {
        auto* dono = static_cast<GtkWidget**>(d);
        if (*dono) g_object_remove_weak_pointer(G_OBJECT(*dono), reinterpret_cast<gpointer*>(dono));
        delete dono;
      },
      static_cast<GConnectFlags>(0));
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 4);
  const bool desativada = [&] {
        auto p = filasDoEstado(estado).filaParadaDe(conversa);
        return p && p->motivo == MotivoDaParada::desativada;
      }();
  // Hidden, not destroyed, from inside a click: the button being clicked is
  // the menu's own; it goes after "closed".
  auto fechar = [menu] { gtk_popover_popdown(GTK_POPOVER(menu)); };
  for (const auto& e : fila_do_chat::entradasDoMenuDaFila({.compartilhada = temFilaCompartilhada(estado, conversa),
                                                           .desativada = desativada})) {
    const char* nome = e.valor == "editar"     ? "fila-editar"
                       : e.valor == "lateral"  ? "fila-lateral"
                       : e.valor == "baixo"    ? "fila-mover-para-baixo"
                       : e.valor == "cancelar" ? "fila-cancelar-no-menu"
                       : desativada            ? "fila-ativar"
                                               : "fila-desativar";
    GtkWidget* b = itemDoMenu(e.icone.c_str(), e.rotulo, nome);
    if (e.perigo) gtk_style_context_add_class(gtk_widget_get_style_context(b), "destructive-action");
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    gtk::aoClicar(b, [&estado, tela, conversa, id, m, fechar, valor = e.valor] {
      fechar();
      escolherNoMenu(estado, tela, valor, conversa, id, m);
    });
  }
  gtk_container_add(GTK_CONTAINER(menu), coluna);
  // The row may be rebuilt while the menu is open: the menu goes with it.
  g_signal_connect_object(botao, "destroy", G_CALLBACK(gtk_widget_destroy), menu, G_CONNECT_SWAPPED);
  g_signal_connect(menu, "closed", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     // Destroyed after its own signal.
                     g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer w) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(w));
                       return G_SOURCE_REMOVE;
                     }, g_object_ref(w), g_object_unref);
                   }),
                   nullptr);
  gtk_widget_show_all(coluna);
  gtk_popover_popup(GTK_POPOVER(menu));
}

GtkWidget* botaoDaEtiqueta(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, t(dica));
  gtk_widget_set_size_request(b, 30, 30);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

} // namespace

GtkWidget* EtiquetaDaFila(AppState& estado, const Message& mensagem, bool compacto) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, ("linha-fila-" + mensagem.id()).c_str());
  gtk_widget_set_size_request(linha, -1, 42);
  gtk_widget_set_margin_start(linha, compacto ? 8 : 10);
  gtk_widget_set_margin_end(linha, 4);

  GtkWidget* alca = gtk_event_box_new();
  gtk_widget_set_name(alca, "alca-da-fila");
  gtk_widget_set_tooltip_text(alca, t("Arraste para reordenar"));
  gtk_container_add(GTK_CONTAINER(alca), gtk_image_new_from_icon_name("list-drag-handle-symbolic", GTK_ICON_SIZE_MENU));
  gtk_box_pack_start(GTK_BOX(linha), alca, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(linha), "zerezi-alca", alca);

  // The queue's own count: 0 once the prompt has left it.
  const std::size_t naFila = posicaoNaFila(estado, mensagem);
  GtkWidget* lugar = gtk_label_new(std::to_string(naFila).c_str());
  gtk_widget_set_name(lugar, "lugar-na-fila");
  gtk_widget_set_size_request(lugar, 19, -1);
  gtk_style_context_add_class(gtk_widget_get_style_context(lugar), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), lugar, FALSE, FALSE, 0);
  gtk_widget_set_margin_end(lugar, compacto ? 0 : 3);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const std::string texto = base::aparar(mensagem.text());
  GtkWidget* rotulo = gtk_label_new(texto.empty() ? t("Mensagem com anexos") : texto.c_str());
  gtk_widget_set_name(rotulo, "texto-na-fila");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  if (!texto.empty()) gtk_widget_set_tooltip_text(rotulo, texto.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), rotulo, FALSE, FALSE, 0);
  GtkWidget* previsao = gtk_label_new(rotuloPrevisaoDaFila(estado, mensagem.conversationId, mensagem.id()).c_str());
  gtk_widget_set_name(previsao, "previsao-na-fila");
  gtk_label_set_ellipsize(GTK_LABEL(previsao), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(previsao), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(previsao), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), previsao, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(linha), "zerezi-previsao", previsao);
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);

  // "Próxima na fila" / "Na fila · 3", only on a wide, full-size label.
  GtkWidget* posicaoTexto = gtk_label_new(fila_do_chat::rotuloDaPosicao(naFila).c_str());
  gtk_widget_set_name(posicaoTexto, "posicao-na-fila");
  // It never holds the row wider than it is given.
  gtk_label_set_ellipsize(GTK_LABEL(posicaoTexto), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(posicaoTexto), "dim-label");
  gtk_widget_set_no_show_all(posicaoTexto, TRUE);
  gtk_box_pack_start(GTK_BOX(linha), posicaoTexto, FALSE, FALSE, 0);
  if (!compacto) {
    g_signal_connect(linha, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                       const bool mostra = fila_do_chat::mostraPosicao(false, a->width);
                       GtkWidget* texto = static_cast<GtkWidget*>(d);
                       if (mostra == static_cast<bool>(gtk_widget_get_visible(texto))) return;
                       // Shown or hidden after this allocation, not inside it.
                       g_object_set_data(G_OBJECT(texto), "zerezi-mostra", GINT_TO_POINTER(mostra ? 1 : 2));
                       g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer w) -> gboolean {
                         const int mostra = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-mostra"));
                         if (mostra) gtk_widget_set_visible(GTK_WIDGET(w), mostra == 1);
                         return G_SOURCE_REMOVE;
                       }, g_object_ref(texto), g_object_unref);
                     }),
                     posicaoTexto);
  }

  const std::string conversa = mensagem.conversationId;
  const std::string id = mensagem.id();
  GtkWidget* bOrientar = gtk_button_new_with_label(fila_do_chat::rotuloDeOrientar(temFilaCompartilhada(estado, conversa)).c_str());
  gtk_widget_set_size_request(bOrientar, 32, 30);
  gtk_widget_set_name(bOrientar, ("orientar-" + id).c_str());
  gtk_button_set_image(GTK_BUTTON(bOrientar), gtk_image_new_from_icon_name("go-bottom-symbolic", GTK_ICON_SIZE_MENU));
  gtk_button_set_always_show_image(GTK_BUTTON(bOrientar), TRUE);
  gtk_button_set_relief(GTK_BUTTON(bOrientar), GTK_RELIEF_NONE);
  gtk_widget_set_valign(bOrientar, GTK_ALIGN_CENTER);
  gtk::aoClicar(bOrientar, [&estado, linha, conversa, id] { orientar(estado, linha, conversa, id); });
  gtk_box_pack_start(GTK_BOX(linha), bOrientar, FALSE, FALSE, 0);
  GtkWidget* bCancelar = botaoDaEtiqueta("user-trash-symbolic", "fila-cancelar", "Cancelar mensagem");
  gtk::aoClicar(bCancelar, [&estado, linha, conversa, id] { cancelar(estado, linha, conversa, id); });
  gtk_box_pack_start(GTK_BOX(linha), bCancelar, FALSE, FALSE, 0);
  GtkWidget* bMenu = botaoDaEtiqueta("view-more-symbolic", "fila-opcoes", "Opções da fila");
  gtk::aoClicar(bMenu, [&estado, bMenu, linha, m = mensagem] { abrirMenu(estado, bMenu, linha, m); });
  gtk_box_pack_start(GTK_BOX(linha), bMenu, FALSE, FALSE, 0);
  return linha;
}

} // namespace zerezi
