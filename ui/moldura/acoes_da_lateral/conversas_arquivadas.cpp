#include "ui/moldura/acoes_da_lateral/conversas_arquivadas.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/pastas/opcoes_do_menu.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

class Arquivadas;
using DadosDaLinha = std::pair<Arquivadas*, Conversation>;

class Arquivadas {
public:
  Arquivadas(AppState& estado, GtkWidget* raiz, GtkWidget* corpo) : estado_(estado), raiz_(raiz), corpo_(corpo) {
    ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { aoMudar(); });
  }
  ~Arquivadas() { nucleo(estado_).removerOuvinte(ouvinte_); }

  void carregar() { escopo_.disparar(_carregar(), "carregar as arquivadas"); }

private:
  void aoMudar() {
    if (sincronizacaoDaConta(estado_).contaDasConversas() == conta_ &&
        nucleo(estado_).store.conversasArquivadas() == ids_)
      return;
    carregar();
  }

  base::Tarefa<void> _carregar() {
    conta_ = sincronizacaoDaConta(estado_).contaDasConversas();
    ids_ = nucleo(estado_).store.conversasArquivadas();
    const auto geracao = ++geracao_;
    if (ids_.empty()) {
      mostrarVazia();
      co_return;
    }
    mostrarCarregando();
    std::vector<Conversation> lista;
    try {
      FiltroDeConversas filtro;
      filtro.conta = conta_;
      filtro.somenteIds = ids_;
      auto consulta = nucleo(estado_).db.listConversations(filtro);
      lista = co_await std::move(consulta);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      if (geracao == geracao_) mostrarFalha();
      co_return;
    }
    if (geracao != geracao_) co_return;
    // Without an account the query keeps every owner: the others' go here.
    std::erase_if(lista, [&](const Conversation& c) { return !biblioteca::pertence(c, conta_); });
    if (lista.empty()) mostrarVazia();
    else mostrarLista(lista);
  }

  void trocar(GtkWidget* conteudo) {
    gtk::esvaziar(corpo_);
    gtk_box_pack_start(GTK_BOX(corpo_), conteudo, TRUE, TRUE, 0);
    gtk_widget_show_all(corpo_);
  }

  static GtkWidget* centro(GtkWidget* w) {
    gtk_widget_set_halign(w, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);
    return w;
  }

  void mostrarCarregando() {
    GtkWidget* anel = gtk_spinner_new();
    gtk_widget_set_name(anel, "arquivadas-carregando");
    gtk_spinner_start(GTK_SPINNER(anel));
    trocar(centro(anel));
  }

  void mostrarVazia() {
    GtkWidget* r = gtk_label_new(t("Nenhuma conversa arquivada"));
    gtk_widget_set_name(r, "arquivadas-vazia");
    trocar(centro(r));
  }

  void mostrarFalha() {
    GtkWidget* b = gtk::botaoDeIcone("view-refresh-symbolic", "arquivadas-tentar", t("Tentar novamente"));
    gtk::aoClicar(b, [this] { carregar(); });
    trocar(centro(b));
  }

  void mostrarLista(const std::vector<Conversation>& lista) {
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    GtkWidget* caixa = gtk_list_box_new();
    gtk_widget_set_name(caixa, "arquivadas-lista");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(caixa), GTK_SELECTION_NONE);
    for (const auto& c : lista) {
      GtkWidget* linha = gtk_list_box_row_new();
      gtk_widget_set_name(linha, ("arquivada-" + c.id()).c_str());
      GtkWidget* h = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_container_set_border_width(GTK_CONTAINER(h), 4);
      gtk_box_pack_start(GTK_BOX(h), gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_MENU),
                         FALSE, FALSE, 0);
      GtkWidget* titulo = gtk_label_new(c.title.c_str());
      gtk_label_set_xalign(GTK_LABEL(titulo), 0);
      gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(h), titulo, TRUE, TRUE, 0);
      GtkWidget* restaurar =
          gtk::botaoDeIcone("edit-undo-symbolic", ("desarquivar-" + c.id()).c_str(), t("Desarquivar"));
      gtk::aoClicar(restaurar, [this, c] { escopo_.disparar(_restaurar(c), "desarquivar"); });
      gtk_box_pack_end(GTK_BOX(h), restaurar, FALSE, FALSE, 0);
      // Right clicks reach the row through an event box around it.
      GtkWidget* eventos = gtk_event_box_new();
      gtk_container_add(GTK_CONTAINER(eventos), h);
      auto* dados = new DadosDaLinha(this, c);
      g_object_set_data_full(G_OBJECT(linha), "zerezi-arquivada", dados,
                             [](gpointer d) { delete static_cast<DadosDaLinha*>(d); });
      g_signal_connect(eventos, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer) -> gboolean {
                         if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_SECONDARY) return FALSE;
                         GtkWidget* l = gtk_widget_get_ancestor(w, GTK_TYPE_LIST_BOX_ROW);
                         auto* d = static_cast<DadosDaLinha*>(
                             g_object_get_data(G_OBJECT(l), "zerezi-arquivada"));
                         if (d) d->first->menu(l, d->second, {true, e->x_root, e->y_root});
                         return TRUE;
                       }),
                       nullptr);
      gtk_container_add(GTK_CONTAINER(linha), eventos);
      gtk_container_add(GTK_CONTAINER(caixa), linha);
    }
    g_signal_connect(caixa, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* l, gpointer) {
                       auto* d = static_cast<DadosDaLinha*>(
                           g_object_get_data(G_OBJECT(l), "zerezi-arquivada"));
                       if (d) d->first->abrir(d->second);
                     }),
                     nullptr);
    gtk_container_add(GTK_CONTAINER(rolagem), caixa);
    trocar(rolagem);
  }

public:
  void abrir(const Conversation& c) { escopo_.disparar(_abrir(c), "abrir arquivada"); }
  void menu(GtkWidget* linha, const Conversation& c, acoes::LugarDoMenu lugar) {
    escopo_.disparar(_menu(linha, c, lugar), "menu da arquivada");
  }

private:
  base::Tarefa<void> _abrir(Conversation c) {
    if (sincronizacaoDaConta(estado_).contaDasConversas() != conta_) co_return;
    if (!nucleo(estado_).store.conversasArquivadas().contains(c.id())) co_return;
    if (!biblioteca::pertence(c, sincronizacaoDaConta(estado_).contaDasConversas())) co_return;
    const std::string conta = conta_;
    auto abrir = operacoesDaBiblioteca(estado_).openConversation(c.id());
    co_await std::move(abrir);
    if (sincronizacaoDaConta(estado_).contaDasConversas() != conta) co_return;
    fecharPagina();
  }

  base::Tarefa<void> _restaurar(Conversation c) {
    if (sincronizacaoDaConta(estado_).contaDasConversas() != conta_) co_return;
    auto arquivar = operacoesDaBiblioteca(estado_).definirConversaArquivada(c.id(), false);
    co_await std::move(arquivar);
  }

  base::Tarefa<void> _menu(GtkWidget* linha, Conversation c, acoes::LugarDoMenu lugar) {
    std::vector<pastas::OpcaoDoMenu> opcoes = {{"abrir", t("Abrir"), "", "document-open-symbolic"},
                                               {"restaurar", t("Desarquivar"), "", "edit-undo-symbolic"}};
    const std::string conta = conta_;
    auto menu = acoes::escolherNoMenu(linha, std::move(opcoes), lugar,
                                            "menu-arquivada-item-");
    auto v = co_await std::move(menu);
    if (!v || sincronizacaoDaConta(estado_).contaDasConversas() != conta) co_return;
    auto acao = *v == "abrir" ? _abrir(c) : _restaurar(c);
    if (*v == "abrir" || *v == "restaurar") co_await std::move(acao);
  }

  void fecharPagina() {
    if (TelasNoLayout::voltar()) return;
    if (auto* pilha = dynamic_cast<PilhaDePaginas*>(Navegador::raiz())) {
      if (pilha->paginaAtual() == raiz_ && pilha->podeVoltar()) pilha->desempilhar();
    }
  }

  AppState& estado_;
  GtkWidget* raiz_;
  GtkWidget* corpo_;
  base::Ouvivel::Id ouvinte_ = 0;
  std::string conta_;
  std::set<std::string> ids_;
  std::uint64_t geracao_ = 0;
  // Last: whatever has not finished goes before the fields it uses.
  base::EscopoDeTarefas escopo_;
};

} // namespace

GtkWidget* ConversasArquivadasPage(AppState& estado) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "conversas-arquivadas");
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 8);
  GtkWidget* titulo = gtk_label_new(t("Arquivadas"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(raiz), corpo, TRUE, TRUE, 0);
  auto* a = new Arquivadas(estado, raiz, corpo);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-arquivadas", a,
                         [](gpointer d) { delete static_cast<Arquivadas*>(d); });
  a->carregar();
  gtk_widget_show_all(raiz);
  return raiz;
}

void abrirConversasArquivadas(AppState& estado) {
  if (Navegador* n = Navegador::raiz())
    abrirTela("arquivadas", [&estado] { return ConversasArquivadasPage(estado); }, *n, std::nullopt);
}

} // namespace zerezi
