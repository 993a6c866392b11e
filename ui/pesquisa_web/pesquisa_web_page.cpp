#include "ui/pesquisa_web/pesquisa_web_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pesquisa_web/dialogo_do_servidor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using conta_extra::rotulo;

struct PaginaDePesquisa {
  AppState& estado;
  PesquisaWeb& web = PesquisaWeb::instance();
  GtkWidget* raiz = nullptr;
  GtkWidget* quando = nullptr;   // the card of the default search mode
  GtkWidget* dinamica = nullptr; // what follows the list and the active id
  base::Ouvivel::Id ouvinte = 0;
  // Work started here outlives the page; it only touches the page while this lives.
  std::shared_ptr<int> vida = std::make_shared<int>(0);
  // Set while widgets are filled in, so that their signals do not act.
  bool montando = false;
  guint pendente = 0;

  explicit PaginaDePesquisa(AppState& e) : estado(e) {}
  ~PaginaDePesquisa() {
    if (ouvinte) web.removerOuvinte(ouvinte);
    if (pendente) g_source_remove(pendente);
  }
  GtkWindow* janela() const {
    GtkWidget* topo = raiz ? gtk_widget_get_toplevel(raiz) : nullptr;
    return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  }
  // Redraws from the main loop: a change may come inside the signal of a
  // widget that the redraw replaces.
  void pedirRedesenho() {
    if (pendente || !dinamica) return;
    pendente = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* p = static_cast<PaginaDePesquisa*>(d);
          p->pendente = 0;
          p->desenharQuando();
          p->desenhar();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  void desenharQuando();
  void desenhar();

private:
  struct CartaoDoServidor {
    GtkWidget* toque;
    GtkWidget* radio;
  };
  GtkWidget* linhaDoAtivo(const std::vector<ServidorPesquisa>& lista, const std::string& ativo);
  GtkWidget* informacao();
  GtkWidget* menuDoServidor(const ServidorPesquisa& s);
  CartaoDoServidor cartaoDoServidor(const ServidorPesquisa& s, const std::string& ativo, GtkWidget* grupo);
};

void selecionarServidor(const std::string& id) {
  if (id.empty()) return;
  base::disparar(PesquisaWeb::instance().selecionar(id), "escolher o servidor de pesquisa");
}

base::Tarefa<void> editarServidor(PaginaDePesquisa* p, std::weak_ptr<int> vida, std::optional<ServidorPesquisa> servidor) {
  bool possui = false;
  auto& web = PesquisaWeb::instance();
  if (servidor) {
    auto ler = web.possuiChave(servidor->id);
    possui = co_await std::move(ler);
    if (vida.expired()) co_return;
  }
  auto dialogo = DialogoDoServidorDePesquisa(p->janela(), std::move(servidor), possui);
  std::optional<ServidorEditado> editado = co_await std::move(dialogo);
  if (!editado || vida.expired()) co_return;
  std::optional<std::string> falha;
  try {
    std::optional<std::string> chave;
    if (!editado->first.empty()) chave = editado->first;
    auto salvar = web.salvar(editado->second, chave);
    co_await std::move(salvar);
    auto escolher = web.selecionar(editado->second.id);
    co_await std::move(escolher);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (vida.expired()) co_return;
  avisarNoTopo(p->raiz, AvisoNoTopo{.texto = falha ? std::string(t("Não foi possível salvar")) + ": " + *falha
                                                    : std::string(t("Servidor de pesquisa salvo e ativado."))});
}

// Answers true only on "Remover".
base::Tarefa<bool> confirmarRemocao(GtkWindow* pai, const std::string& nome) {
  struct Pergunta {
    largura::EsperaDoFechamento fechou;
    std::function<void()> avisar = fechou.aviso();
    bool confirmou = false;
    GtkWidget* janela = nullptr;
    ~Pergunta() {
      if (!janela) return;
      g_signal_handlers_disconnect_by_data(janela, this);
      gtk_widget_destroy(janela);
    }
  };
  auto q = std::make_shared<Pergunta>();
  q->janela = gtk_message_dialog_new(pai, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                     GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", t("Remover servidor de pesquisa?"));
  gtk_widget_set_name(q->janela, "dialogo-remover-servidor-pesquisa");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(q->janela), "%s\n\n%s", nome.c_str(),
                                           t("A configuração e a chave guardada neste aparelho serão apagadas."));
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(q->janela), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "remover-servidor-cancelar");
  GtkWidget* remover = gtk_dialog_add_button(GTK_DIALOG(q->janela), t("Remover"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(remover, "remover-servidor-confirmar");
  g_signal_connect(q->janela, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer dado) {
                     static_cast<Pergunta*>(dado)->confirmou = resposta == GTK_RESPONSE_ACCEPT;
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   q.get());
  g_signal_connect(q->janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     auto* x = static_cast<Pergunta*>(dado);
                     x->janela = nullptr;
                     x->avisar();
                   }),
                   q.get());
  gtk_widget_show_all(q->janela);
  co_await q->fechou;
  co_return q->confirmou;
}

// Once confirmed, the removal finishes even when the page has closed.
base::Tarefa<void> removerServidor(GtkWindow* janela, ServidorPesquisa servidor) {
  auto pergunta = confirmarRemocao(janela, servidor.nome);
  const bool confirmou = co_await std::move(pergunta);
  if (!confirmou) co_return;
  auto remover = PesquisaWeb::instance().remover(servidor.id);
  co_await std::move(remover);
}

GtkWidget* linhaDeTitulo(const char* nome, const std::string& titulo, const std::string& subtitulo) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(coluna, nome);
  GtkWidget* t1 = gtk_label_new(nullptr);
  gchar* marcado = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(t1), marcado);
  g_free(marcado);
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
  GtkWidget* t2 = gtk_label_new(subtitulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t2), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
  gtk_label_set_lines(GTK_LABEL(t2), 2);
  gtk_label_set_ellipsize(GTK_LABEL(t2), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(t2), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), t2, FALSE, FALSE, 0);
  return coluna;
}

GtkWidget* cartao(const char* nome) {
  GtkWidget* c = gtk_frame_new(nullptr);
  gtk_widget_set_name(c, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "cartao");
  return c;
}

// The list's own button, inside it, is what a screen reader lands on.
void nomearBotaoDaLista(GtkWidget* w, const char* nome) {
  if (GTK_IS_TOGGLE_BUTTON(w)) atk_object_set_name(gtk_widget_get_accessible(w), nome);
  if (!GTK_IS_CONTAINER(w)) return;
  GList* filhos = nullptr;
  gtk_container_forall(GTK_CONTAINER(w), +[](GtkWidget* f, gpointer d) {
    *static_cast<GList**>(d) = g_list_prepend(*static_cast<GList**>(d), f);
  }, &filhos);
  for (GList* l = filhos; l; l = l->next) nomearBotaoDaLista(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
}

struct ModoDePesquisa {
  const char* valor;
  const char* titulo;
  const char* subtitulo;
};

void PaginaDePesquisa::desenharQuando() {
  if (!quando) return;
  montando = true;
  gtk::esvaziar(quando);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  g_object_set(coluna, "margin", 12, nullptr);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* marcado = g_markup_printf_escaped("<small><b>%s</b></small>", t("Quando pesquisar"));
  gtk_label_set_markup(GTK_LABEL(titulo), marcado);
  g_free(marcado);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  const ModoDePesquisa modos[] = {
      {"auto", t("Automática"), t("A IA pesquisa quando a resposta depende de informação atual.")},
      {"on", t("Ligada"), t("Mantém a pesquisa disponível em toda mensagem.")},
      {"off", t("Desligada"), t("Não pesquisa, e a IA não pode pedir para pesquisar.")},
  };
  const std::string atual = estado.store.defaultWebMode();
  GtkWidget* anterior = nullptr;
  for (const auto& m : modos) {
    GtkWidget* r = anterior ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(anterior))
                            : gtk_radio_button_new(nullptr);
    gtk_widget_set_name(r, (std::string("pesquisa-quando-") + m.valor).c_str());
    gtk_container_add(GTK_CONTAINER(r), linhaDeTitulo("pesquisa-quando-texto", m.titulo, m.subtitulo));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(r), atual == m.valor);
    g_object_set_data_full(G_OBJECT(r), "zerezi-modo", g_strdup(m.valor), g_free);
    g_signal_connect(r, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* p = static_cast<PaginaDePesquisa*>(d);
                       if (p->montando || !gtk_toggle_button_get_active(b)) return;
                       const std::string modo = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-modo"));
                       auto gravar = [](PaginaDePesquisa* p, std::weak_ptr<int> vida, std::string modo) -> base::Tarefa<void> {
                         auto escrita = p->estado.store.setDefaultWebMode(modo);
                         co_await std::move(escrita);
                         if (!vida.expired()) p->pedirRedesenho();
                       };
                       base::disparar(gravar(p, p->vida, modo), "guardar quando pesquisar");
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
    anterior = r;
  }
  gtk_container_add(GTK_CONTAINER(quando), coluna);
  gtk_widget_show_all(quando);
  montando = false;
}

// The active server: automatic mode, then the servers that may be chosen.
GtkWidget* PaginaDePesquisa::linhaDoAtivo(const std::vector<ServidorPesquisa>& lista, const std::string& ativo) {
  GtkWidget* linhaAtivo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linhaAtivo), gtk_image_new_from_icon_name("system-search-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* colunaAtivo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rotuloAtivo = gtk_label_new(t("Servidor ativo"));
  gtk_label_set_xalign(GTK_LABEL(rotuloAtivo), 0);
  gtk_box_pack_start(GTK_BOX(colunaAtivo), rotuloAtivo, FALSE, FALSE, 0);
  GtkWidget* escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(escolha, "pesquisa-servidor-ativo");
  atk_object_set_name(gtk_widget_get_accessible(escolha), t("Servidor ativo"));
  nomearBotaoDaLista(escolha, t("Servidor ativo"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolha), kPesquisaDaCasa, t("Automático da casa"));
  for (const auto& s : lista)
    if (s.ativo)
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolha), s.id.c_str(),
                                (s.nome + " · " + rotuloDoTipo(s.tipo)).c_str());
  GList* celulas = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(escolha));
  for (GList* c = celulas; c; c = c->next)
    if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  g_list_free(celulas);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(escolha), ativo.c_str());
  g_signal_connect(escolha, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     if (static_cast<PaginaDePesquisa*>(d)->montando) return;
                     const char* id = gtk_combo_box_get_active_id(c);
                     selecionarServidor(id ? id : "");
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(colunaAtivo), escolha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaAtivo), colunaAtivo, TRUE, TRUE, 0);
  return linhaAtivo;
}

GtkWidget* PaginaDePesquisa::informacao() {
  GtkWidget* info = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(info, "pesquisa-informacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(info), "cartao");
  gtk_box_pack_start(GTK_BOX(info), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(info),
      rotulo("pesquisa-informacao-texto",
             web.usaPesquisaDaCasa()
                 ? t("No automático, o Zerezi pesquisa pelo SearXNG privado da Tamsel, usa fontes gratuitas e "
                     "recorre ao DuckDuckGo se necessário. Nenhum servidor interno é exposto.")
                 : t("A busca sai diretamente deste aparelho para o servidor escolhido. A chave fica no cofre "
                     "local e nunca é enviada ao Zerezi.")),
      TRUE, TRUE, 0);
  return info;
}

GtkWidget* cabecaDaLista(std::size_t quantidade) {
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* seus = gtk_label_new(nullptr);
  gchar* marcado = g_markup_printf_escaped("<b>%s</b>", t("Seus servidores"));
  gtk_label_set_markup(GTK_LABEL(seus), marcado);
  g_free(marcado);
  gtk_box_pack_start(GTK_BOX(cabeca), seus, FALSE, FALSE, 0);
  GtkWidget* quantos = gtk_label_new(std::to_string(quantidade).c_str());
  gtk_widget_set_name(quantos, "pesquisa-quantidade");
  gtk_box_pack_end(GTK_BOX(cabeca), quantos, FALSE, FALSE, 0);
  return cabeca;
}

GtkWidget* listaVazia() {
  GtkWidget* vazia = cartao("pesquisa-vazia");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  g_object_set(dentro, "margin", 18, nullptr);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("network-server-symbolic", GTK_ICON_SIZE_DND),
                     FALSE, FALSE, 0);
  GtkWidget* nenhum = gtk_label_new(t("Nenhum servidor personalizado cadastrado."));
  gtk_box_pack_start(GTK_BOX(dentro), nenhum, FALSE, FALSE, 0);
  GtkWidget* dica = gtk_label_new(
      t("Adicione SearXNG, OpenWebUI, Brave ou Tavily e escolha quando quiser usar sua própria pesquisa."));
  gtk_label_set_line_wrap(GTK_LABEL(dica), TRUE);
  gtk_label_set_justify(GTK_LABEL(dica), GTK_JUSTIFY_CENTER);
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(dica), a);
  pango_attr_list_unref(a);
  gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
  gtk_box_pack_start(GTK_BOX(dentro), dica, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(vazia), dentro);
  return vazia;
}

// The card's menu: edit or remove the server.
GtkWidget* PaginaDePesquisa::menuDoServidor(const ServidorPesquisa& s) {
  GtkWidget* menu = gtk_menu_button_new();
  gtk_widget_set_name(menu, "pesquisa-servidor-menu");
  gtk_widget_set_valign(menu, GTK_ALIGN_CENTER);
  gtk_button_set_image(GTK_BUTTON(menu), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_style_context_add_class(gtk_widget_get_style_context(menu), "flat");
  atk_object_set_name(gtk_widget_get_accessible(menu), t("Mais opções"));
  GtkWidget* pop = gtk_popover_new(menu);
  GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  g_object_set(itens, "margin", 6, nullptr);
  GtkWidget* editar = gtk_button_new_with_label(t("Editar"));
  gtk_widget_set_name(editar, "pesquisa-servidor-editar");
  GtkWidget* remover = gtk_button_new_with_label(t("Remover"));
  gtk_widget_set_name(remover, "pesquisa-servidor-remover");
  for (GtkWidget* b : {editar, remover}) {
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "flat");
    gtk_box_pack_start(GTK_BOX(itens), b, FALSE, FALSE, 0);
  }
  PaginaDePesquisa* p = this;
  gtk::aoClicar(editar, [p, pop, s] {
    gtk_popover_popdown(GTK_POPOVER(pop));
    base::disparar(editarServidor(p, p->vida, s), "editar o servidor de pesquisa");
  });
  gtk::aoClicar(remover, [p, pop, s] {
    gtk_popover_popdown(GTK_POPOVER(pop));
    base::disparar(removerServidor(p->janela(), s), "remover o servidor de pesquisa");
  });
  gtk_widget_show_all(itens);
  gtk_container_add(GTK_CONTAINER(pop), itens);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(menu), pop);
  return menu;
}

// One server's card, its radio joined to `grupo`'s group.
PaginaDePesquisa::CartaoDoServidor PaginaDePesquisa::cartaoDoServidor(const ServidorPesquisa& s, const std::string& ativo,
                                                                     GtkWidget* grupo) {
  GtkWidget* toque = gtk_event_box_new();
  gtk_widget_set_name(toque, "pesquisa-servidor");
  g_object_set_data_full(G_OBJECT(toque), "zerezi-servidor", g_strdup(s.id.c_str()), g_free);
  g_signal_connect(toque, "button-release-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent* e, gpointer) -> gboolean {
                     // Opening the card's menu is not choosing it.
                     for (GtkWidget* x = gtk_get_event_widget(e); x && x != w; x = gtk_widget_get_parent(x))
                       if (GTK_IS_MENU_BUTTON(x)) return FALSE;
                     selecionarServidor(static_cast<const char*>(g_object_get_data(G_OBJECT(w), "zerezi-servidor")));
                     return FALSE;
                   }),
                   nullptr);
  GtkWidget* c = cartao("pesquisa-servidor-cartao");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  g_object_set(linha, "margin", 10, nullptr);
  GtkWidget* radio = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(grupo));
  gtk_widget_set_name(radio, "pesquisa-servidor-radio");
  atk_object_set_name(gtk_widget_get_accessible(radio), s.nome.c_str());
  gtk_widget_set_valign(radio, GTK_ALIGN_CENTER);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), s.id == ativo);
  g_object_set_data_full(G_OBJECT(radio), "zerezi-servidor", g_strdup(s.id.c_str()), g_free);
  g_signal_connect(radio, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                     if (static_cast<PaginaDePesquisa*>(d)->montando || !gtk_toggle_button_get_active(b)) return;
                     selecionarServidor(static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-servidor")));
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(linha), radio, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha),
                     linhaDeTitulo("pesquisa-servidor-texto", s.nome, std::string(rotuloDoTipo(s.tipo)) + " · " + s.endpoint),
                     TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), menuDoServidor(s), FALSE, FALSE, 0);

  gtk_container_add(GTK_CONTAINER(c), linha);
  gtk_container_add(GTK_CONTAINER(toque), c);
  return {.toque = toque, .radio = radio};
}

void PaginaDePesquisa::desenhar() {
  if (!dinamica) return;
  montando = true;
  gtk::esvaziar(dinamica);
  const std::vector<ServidorPesquisa> lista = web.servidores();
  const std::string ativo = web.idAtivo();

  gtk_box_pack_start(GTK_BOX(dinamica), linhaDoAtivo(lista, ativo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dinamica), informacao(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dinamica), cabecaDaLista(lista.size()), FALSE, FALSE, 0);
  if (lista.empty()) gtk_box_pack_start(GTK_BOX(dinamica), listaVazia(), FALSE, FALSE, 0);

  GtkWidget* grupo = nullptr;
  GtkWidget* primeiro = nullptr;
  // A radio never shown holds the group's choice in automatic mode.
  GtkWidget* nenhumDaLista = g_object_ref_sink(gtk_radio_button_new(nullptr));
  for (const auto& s : lista) {
    const CartaoDoServidor feito = cartaoDoServidor(s, ativo, grupo ? grupo : nenhumDaLista);
    grupo = feito.radio;
    if (!primeiro) primeiro = feito.radio;
    gtk_box_pack_start(GTK_BOX(dinamica), feito.toque, FALSE, FALSE, 0);
  }
  if (ativo == kPesquisaDaCasa || !web.servidorAtivo())
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(nenhumDaLista), TRUE);
  if (primeiro)
    g_object_set_data_full(G_OBJECT(primeiro), "zerezi-grupo", nenhumDaLista, g_object_unref);
  else
    g_object_unref(nenhumDaLista);
  gtk_widget_show_all(dinamica);
  montando = false;
}

} // namespace

GtkWidget* PesquisaWebPage(AppState& estado, bool embutida) {
  auto* p = new PaginaDePesquisa(estado);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "pesquisa-titulo");
  gchar* marcado = g_markup_printf_escaped("<span size='x-large' weight='ultrabold'>%s</span>", t("Pesquisa na internet"));
  gtk_label_set_markup(GTK_LABEL(titulo), marcado);
  g_free(marcado);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotulo("pesquisa-explicacao",
                            t("Use a pesquisa automática da casa ou conecte a sua própria API. O servidor "
                              "escolhido vale para qualquer modelo com suporte a ferramentas.")),
                     FALSE, FALSE, 0);
  p->quando = cartao("pesquisa-quando");
  gtk_box_pack_start(GTK_BOX(coluna), p->quando, FALSE, FALSE, 0);
  p->dinamica = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(coluna), p->dinamica, FALSE, FALSE, 0);
  // Room under the last card for the floating button.
  gtk_widget_set_margin_bottom(coluna, 72);

  GtkWidget* conteudo = conta_extra::pagina("pesquisa_web_conteudo",
                                            conta_extra::cabecalho(t("Servidores de pesquisa"), embutida),
                                            Miolo(coluna, 880));
  GtkWidget* raiz = gtk_overlay_new();
  gtk_widget_set_name(raiz, "pesquisa_web_page");
  gtk_container_add(GTK_CONTAINER(raiz), conteudo);
  GtkWidget* adicionar = gtk_button_new_with_label(t("Adicionar servidor"));
  gtk_widget_set_name(adicionar, "pesquisa-adicionar");
  gtk_button_set_image(GTK_BUTTON(adicionar), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(adicionar), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(adicionar), "suggested-action");
  gtk_widget_set_halign(adicionar, GTK_ALIGN_END);
  gtk_widget_set_valign(adicionar, GTK_ALIGN_END);
  g_object_set(adicionar, "margin", 24, nullptr);
  gtk::aoClicar(adicionar, [p] { base::disparar(editarServidor(p, p->vida, std::nullopt), "adicionar servidor de pesquisa"); });
  gtk_overlay_add_overlay(GTK_OVERLAY(raiz), adicionar);
  p->raiz = raiz;

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pesquisa-web", p,
                         [](gpointer d) { delete static_cast<PaginaDePesquisa*>(d); });
  // The widget may be kept past its destruction; the client stops drawing into it then.
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* self = static_cast<PaginaDePesquisa*>(d);
                     if (self->ouvinte) self->web.removerOuvinte(self->ouvinte);
                     self->ouvinte = 0;
                     if (self->pendente) g_source_remove(self->pendente);
                     self->pendente = 0;
                     self->quando = self->dinamica = nullptr;
                     self->vida.reset();
                   }),
                   p);
  p->ouvinte = p->web.adicionarOuvinte([p] { p->pedirRedesenho(); });
  p->desenharQuando();
  p->desenhar();
  gtk_widget_show_all(raiz);
  return raiz;
}

void instalarPaginaDePesquisaWeb() {
  PaginasDosAjustes::registrar("pesquisa", [](AppState& estado, bool embutida) { return PesquisaWebPage(estado, embutida); });
}

} // namespace zerezi
