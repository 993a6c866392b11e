// The chat area of the wide chat page: the open conversation, and beside it
// the conversations dropped on it from the list, each in a compact panel.
#include <gtk/gtk.h>

#include <algorithm>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "dazudirs/telas/no_chat.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/chat/painel/painel_de_chat.hpp"
#include "ui/chat/painel/regras_do_mosaico.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

void instalarEstilo() {
  static bool instalado = false;
  if (!instalado)
    instalado = gtk::instalarCss("#divisor-visivel-do-mosaico { border: 2px solid alpha(@borders, 0.48); }\n"
                                 ".celula-do-mosaico { background-color: @theme_base_color; }\n"
                                 ".dica-de-soltar { background-color: alpha(@theme_selected_bg_color, 0.08);"
                                 " border: 2px solid alpha(@theme_selected_bg_color, 0.6); }\n");
}

// Out of its container, with a reference the caller gives back.
GtkWidget* retirar(GtkWidget* w) {
  g_object_ref(w);
  if (GtkWidget* pai = gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(pai), w);
  return w;
}

void colocar(GtkWidget* caixa, GtkWidget* w) {
  gtk_box_pack_start(GTK_BOX(caixa), w, TRUE, TRUE, 0);
  gtk_widget_show(w);
}

// A cell scrolls rather than hold the window at its size, so a window made
// smaller reaches the size that lowers the ceiling.
GtkWidget* celula(GtkWidget* w) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), w);
  gtk_widget_show(w);
  if (GtkWidget* vista = gtk_bin_get_child(GTK_BIN(rolagem))) gtk_widget_show(vista);
  gtk_widget_show(rolagem);
  return rolagem;
}

GtkWidget* caixaIgual(GtkOrientation o) {
  GtkWidget* c = gtk_box_new(o, 0);
  gtk_box_set_homogeneous(GTK_BOX(c), TRUE);
  gtk_widget_show(c);
  return c;
}

std::string idSoltado(GtkSelectionData* dados) {
  guchar* texto = gtk_selection_data_get_text(dados);
  std::string id = texto ? base::aparar(reinterpret_cast<const char*>(texto)) : std::string();
  g_free(texto);
  return id;
}

} // namespace

void PaginaDoChat::montarMosaico(GtkWidget* corpo) {
  instalarEstilo();
  areaDoMosaico_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(areaDoMosaico_, "area-do-mosaico");
  gtk_box_pack_start(GTK_BOX(corpo), DazudirNoChat(estado_, areaDoMosaico_), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(areaDoMosaico_), cabecalho_, FALSE, FALSE, 0);

  alvo_ = gtk_event_box_new();
  gtk_widget_set_name(alvo_, "alvo-do-mosaico");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(alvo_), FALSE);
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(alvo_), sobre);
  conteudoDoAlvo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(sobre), conteudoDoAlvo_);
  celulaPrincipal_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(celulaPrincipal_, "celula-do-chat");
  gtk_style_context_add_class(gtk_widget_get_style_context(celulaPrincipal_), "celula-do-mosaico");
  gtk_box_pack_start(GTK_BOX(celulaPrincipal_), colunaDoChat_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(conteudoDoAlvo_), celulaPrincipal_, TRUE, TRUE, 0);

  // The hint over the whole area while a conversation that fits hovers;
  // it takes no pointer events.
  dicaDeSoltar_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(dicaDeSoltar_, "dica-de-soltar");
  gtk_style_context_add_class(gtk_widget_get_style_context(dicaDeSoltar_), "dica-de-soltar");
  GtkWidget* rotulo = gtk_label_new(t("Solte para abrir ao lado"));
  gtk_widget_set_valign(rotulo, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(rotulo, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "titulo");
  gtk_box_pack_start(GTK_BOX(dicaDeSoltar_), rotulo, TRUE, TRUE, 0);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dicaDeSoltar_);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dicaDeSoltar_, TRUE);
  gtk_box_pack_start(GTK_BOX(areaDoMosaico_), alvo_, TRUE, TRUE, 0);

  // Conversation rows carry their id as text. The id is asked for while it
  // hovers, so the hint shows only for one the mosaic would take.
  gtk_drag_dest_set(alvo_, static_cast<GtkDestDefaults>(0), nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_text_targets(alvo_);
  g_signal_connect(alvo_, "drag-motion",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint, gint, guint quando, gpointer d) -> gboolean {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     if (p->arrastado_) {
                       const bool aceita = p->aceitaNoMosaico(*p->arrastado_);
                       gdk_drag_status(ctx, aceita ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), quando);
                       p->pairarNoMosaico(p->arrastado_);
                       return TRUE;
                     }
                     GdkAtom alvo = gtk_drag_dest_find_target(w, ctx, nullptr);
                     if (alvo == GDK_NONE) return FALSE;
                     p->soltando_ = false;
                     gtk_drag_get_data(w, ctx, alvo, quando);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(alvo_, "drag-leave", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, guint, gpointer d) {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     p->arrastado_.reset();
                     p->pairarNoMosaico(std::nullopt);
                   }),
                   this);
  g_signal_connect(alvo_, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* w, GdkDragContext* ctx, gint, gint, guint quando, gpointer d) -> gboolean {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     GdkAtom alvo = gtk_drag_dest_find_target(w, ctx, nullptr);
                     if (alvo == GDK_NONE) return FALSE;
                     p->soltando_ = true;
                     gtk_drag_get_data(w, ctx, alvo, quando);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(alvo_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* ctx, gint, gint, GtkSelectionData* dados, guint, guint quando,
                                  gpointer d) {
                     auto* p = static_cast<PaginaDoChat*>(d);
                     const std::string id = idSoltado(dados);
                     if (p->soltando_) {
                       p->soltando_ = false;
                       p->arrastado_.reset();
                       p->pairarNoMosaico(std::nullopt);
                       gtk_drag_finish(ctx, p->soltarNoMosaico(id), FALSE, quando);
                       return;
                     }
                     p->arrastado_ = id;
                     const bool aceita = p->aceitaNoMosaico(id);
                     gdk_drag_status(ctx, aceita ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0), quando);
                     p->pairarNoMosaico(id);
                   }),
                   this);

  // The ceiling follows the area's size, after each layout.
  g_signal_connect(areaDoMosaico_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
                     static_cast<PaginaDoChat*>(d)->aoAlocarMosaico();
                   }),
                   this);
  ouvinteDaArea_ = AreaTrabalho::instance().adicionarOuvinte([this] { atualizarMosaico(); });
}

bool PaginaDoChat::mosaicoAtivo() const { return modo_ != ModoLateral::oculta; }

void PaginaDoChat::aoAlocarMosaico() {
  if (teto_ || !raiz_) return;
  teto_ = g_idle_add(
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<PaginaDoChat*>(d);
        p->teto_ = 0;
        if (!p->raiz_ || !p->mosaicoAtivo()) return G_SOURCE_REMOVE;
        const int largura = gtk_widget_get_allocated_width(p->areaDoMosaico_);
        const int altura = gtk_widget_get_allocated_height(p->areaDoMosaico_);
        AreaTrabalho::instance().ajustarTetoDoMosaico(area_trabalho::tetoDoMosaicoParaEspaco(largura, altura));
        return G_SOURCE_REMOVE;
      },
      this);
}

bool PaginaDoChat::aceitaNoMosaico(const std::string& id) const {
  if (!mosaicoAtivo()) return false;
  const auto& area = AreaTrabalho::instance();
  const std::optional<std::string> aberta =
      nucleo(estado_).current ? std::optional<std::string>(nucleo(estado_).current->id()) : std::nullopt;
  return mosaico::aceitaSoltar(id, aberta, area.mosaico(), area.tetoDoMosaico());
}

bool PaginaDoChat::soltarNoMosaico(const std::string& id) {
  if (!aceitaNoMosaico(id)) return false;
  return AreaTrabalho::instance().abrirNoMosaico(id);
}

void PaginaDoChat::pairarNoMosaico(const std::optional<std::string>& id) {
  if (!dicaDeSoltar_) return;
  gtk_widget_set_visible(dicaDeSoltar_, id && aceitaNoMosaico(*id));
}

void PaginaDoChat::atualizarMosaico() {
  if (!raiz_ || !areaDoMosaico_) return;
  std::vector<std::string> novas;
  if (mosaicoAtivo()) {
    const std::optional<std::string> aberta =
        nucleo(estado_).current ? std::optional<std::string>(nucleo(estado_).current->id()) : std::nullopt;
    novas = mosaico::outrasCelulas(AreaTrabalho::instance().mosaico(), aberta);
    if (novas.size() > mosaico::kOutrasNoMaximo) novas.resize(mosaico::kOutrasNoMaximo);
  }

  // With other cells the header sits in the main cell, over its chat;
  // without them it spans the area, over the drop target.
  GtkWidget* lugarDoCabecalho = novas.empty() ? areaDoMosaico_ : celulaPrincipal_;
  if (gtk_widget_get_parent(cabecalho_) != lugarDoCabecalho) {
    retirar(cabecalho_);
    gtk_box_pack_start(GTK_BOX(lugarDoCabecalho), cabecalho_, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(lugarDoCabecalho), cabecalho_, 0);
    g_object_unref(cabecalho_);
  }
  gtk_widget_set_name(celulaPrincipal_, novas.empty() ? "celula-do-chat" : "celula-principal-do-mosaico");
  if (novas == celulas_ && gtk_widget_get_parent(celulaPrincipal_)) return;
  celulas_ = novas;

  // The cells move into a new grid; the panels keep their state.
  retirar(celulaPrincipal_);
  for (auto& [id, painel] : paineis_)
    if (GtkWidget* pai = gtk_widget_get_parent(painel)) gtk_container_remove(GTK_CONTAINER(pai), painel);
  if (grade_) gtk_widget_destroy(grade_);
  grade_ = nullptr;
  for (auto it = paineis_.begin(); it != paineis_.end();) {
    if (std::find(novas.begin(), novas.end(), it->first) != novas.end()) {
      ++it;
      continue;
    }
    gtk_widget_destroy(it->second);
    g_object_unref(it->second);
    it = paineis_.erase(it);
  }
  if (novas.empty()) {
    gtk_box_pack_start(GTK_BOX(conteudoDoAlvo_), celulaPrincipal_, TRUE, TRUE, 0);
    g_object_unref(celulaPrincipal_);
    return;
  }
  std::vector<GtkWidget*> outras;
  for (const auto& id : novas) {
    auto it = paineis_.find(id);
    if (it == paineis_.end()) {
      PainelDeChat* painel = PainelDeChat::criar({.estado = estado_, .conversaId = id, .aoAvisos = [this] { abrirAvisos(); }});
      GtkWidget* w = painel->widget();
      gtk_widget_set_name(w, ("mosaico-" + id).c_str());
      gtk_style_context_add_class(gtk_widget_get_style_context(w), "celula-do-mosaico");
      g_object_ref_sink(w);
      it = paineis_.emplace(id, w).first;
    }
    outras.push_back(it->second);
  }

  grade_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(grade_, "divisor-visivel-do-mosaico");
  switch (mosaico::formaDaGrade(outras.size())) {
  case mosaico::FormaDaGrade::sozinha: colocar(grade_, celula(celulaPrincipal_)); break;
  case mosaico::FormaDaGrade::umaLinha: {
    GtkWidget* linha = caixaIgual(GTK_ORIENTATION_HORIZONTAL);
    colocar(linha, celula(celulaPrincipal_));
    colocar(linha, celula(outras[0]));
    colocar(grade_, linha);
    break;
  }
  case mosaico::FormaDaGrade::linhaEColuna: {
    GtkWidget* linha = caixaIgual(GTK_ORIENTATION_HORIZONTAL);
    GtkWidget* coluna = caixaIgual(GTK_ORIENTATION_VERTICAL);
    colocar(linha, celula(celulaPrincipal_));
    colocar(coluna, celula(outras[0]));
    colocar(coluna, celula(outras[1]));
    colocar(linha, coluna);
    colocar(grade_, linha);
    break;
  }
  case mosaico::FormaDaGrade::duasLinhas: {
    GtkWidget* colunaDeLinhas = caixaIgual(GTK_ORIENTATION_VERTICAL);
    GtkWidget* cima = caixaIgual(GTK_ORIENTATION_HORIZONTAL);
    GtkWidget* baixo = caixaIgual(GTK_ORIENTATION_HORIZONTAL);
    colocar(cima, celula(celulaPrincipal_));
    colocar(cima, celula(outras[0]));
    colocar(baixo, celula(outras[1]));
    colocar(baixo, celula(outras[2]));
    colocar(colunaDeLinhas, cima);
    colocar(colunaDeLinhas, baixo);
    colocar(grade_, colunaDeLinhas);
    break;
  }
  }
  gtk_box_pack_start(GTK_BOX(conteudoDoAlvo_), grade_, TRUE, TRUE, 0);
  gtk_widget_show(grade_);
  g_object_unref(celulaPrincipal_);
}

} // namespace zerezi
