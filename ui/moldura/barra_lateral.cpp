#include "ui/moldura/barra_lateral.hpp"

#include <gtk/gtk.h>

#include <variant>

#include "app/estado/app_state.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/rotulo_do_grupo.hpp"

namespace zerezi {

namespace {

const char* chaveDe(GtkWidget* linha) {
  return static_cast<const char*>(g_object_get_data(G_OBJECT(linha), "zerezi-chave"));
}

void mostrarTexto(GtkWidget* linha, const BarraLateral::Linha& l) {
  auto* rotulo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(linha), "zerezi-rotulo"));
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(rotulo)), l.texto.c_str()) != 0)
    gtk_label_set_text(GTK_LABEL(rotulo), l.texto.c_str());
}

GtkWidget* criarLinha(const BarraLateral::Linha& l) {
  GtkWidget* linha = gtk_list_box_row_new();
  gtk_widget_set_name(linha, l.chave.c_str());
  g_object_set_data_full(G_OBJECT(linha), "zerezi-chave", g_strdup(l.chave.c_str()), g_free);
  GtkWidget* rotulo = gtk_label_new(l.texto.c_str());
  gtk_widget_set_halign(rotulo, GTK_ALIGN_START);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(rotulo, l.cabecalho ? 8 : 14);
  gtk_widget_set_margin_end(rotulo, 8);
  gtk_widget_set_margin_top(rotulo, l.cabecalho ? 10 : 5);
  gtk_widget_set_margin_bottom(rotulo, 5);
  auto* ctx = gtk_widget_get_style_context(linha);
  gtk_style_context_add_class(ctx, l.cabecalho ? "cabecalho-de-grupo" : "linha-de-conversa");
  if (l.cabecalho) gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "dim-label");
  g_object_set_data(G_OBJECT(linha), "zerezi-rotulo", rotulo);
  if (l.cabecalho) {
    gtk_container_add(GTK_CONTAINER(linha), rotulo);
  } else {
    // A conversation row can be dragged onto the chat, carrying its id. The
    // row has no window of its own, so the press reaches the drag through an
    // event box; the press still goes on to the list, which opens the row.
    GtkWidget* alca = gtk_event_box_new();
    gtk_widget_set_name(alca, "alca-da-conversa");
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(alca), FALSE);
    gtk_container_add(GTK_CONTAINER(alca), rotulo);
    gtk_container_add(GTK_CONTAINER(linha), alca);
    gtk_drag_source_set(alca, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_text_targets(alca);
    g_signal_connect(alca, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget* w, GdkDragContext*, GtkSelectionData* dados, guint, guint, gpointer) {
                       const char* chave = chaveDe(gtk_widget_get_parent(w));
                       const std::string id = BarraLateral::idArrastado(chave ? chave : "");
                       gtk_selection_data_set_text(dados, id.c_str(), static_cast<int>(id.size()));
                     }),
                     nullptr);
  }
  gtk_widget_show_all(linha);
  return linha;
}

std::vector<BarraLateral::Linha> linhasDe(const AppState& s) {
  std::vector<BarraLateral::Linha> r;
  r.reserve(s.linhasDaLista.size());
  for (const auto& item : s.linhasDaLista) {
    if (const auto* g = std::get_if<CabecalhoDeGrupo>(&item)) {
      std::string texto = rotuloDoGrupo(g->chave) + "  ·  " + std::to_string(g->quantidade);
      r.push_back({"grupo:" + g->chave, std::move(texto), g->chave, true});
    } else {
      const auto& c = std::get<LinhaDeConversa>(item).conversa;
      r.push_back({"conversa:" + c.id(), tituloDaConversa(c.title), c.id(), false});
    }
  }
  return r;
}

} // namespace

GtkWidget* BarraLateral::criar(AppState& estado) {
  auto* b = new BarraLateral(estado);
  return b->raiz_;
}

std::string BarraLateral::idArrastado(const std::string& chave) {
  static constexpr std::string_view kPrefixo = "conversa:";
  return chave.rfind(kPrefixo, 0) == 0 ? chave.substr(kPrefixo.size()) : std::string();
}

BarraLateral* BarraLateral::de(GtkWidget* w) {
  return static_cast<BarraLateral*>(g_object_get_data(G_OBJECT(w), "zerezi-barra-lateral"));
}

BarraLateral::BarraLateral(AppState& estado) : estado_(estado) {
  raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(raiz_, "barra_lateral");
  gtk_widget_set_size_request(raiz_, 260, -1);

  GtkWidget* novo = gtk_button_new_with_label(t("Novo chat"));
  gtk_widget_set_name(novo, "novo_chat");
  gtk_widget_set_margin_start(novo, 8);
  gtk_widget_set_margin_end(novo, 8);
  gtk_widget_set_margin_top(novo, 8);
  g_signal_connect(novo, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* b = static_cast<BarraLateral*>(d);
                     base::disparar(b->estado_.newConversation(), "novo chat da barra lateral");
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(raiz_), novo, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "rolagem_da_lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  lista_ = gtk_list_box_new();
  gtk_widget_set_name(lista_, "lista_de_conversas");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista_), GTK_SELECTION_SINGLE);
  g_signal_connect(lista_, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* r, gpointer d) {
                     static_cast<BarraLateral*>(d)->aoAtivar(GTK_WIDGET(r));
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(rolagem), lista_);
  rolagem_ = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  auto rolou = G_CALLBACK(+[](GtkAdjustment*, gpointer d) { static_cast<BarraLateral*>(d)->aoRolar(); });
  g_signal_connect(rolagem_, "value-changed", rolou, this);
  g_signal_connect(rolagem_, "changed", rolou, this);
  gtk_box_pack_start(GTK_BOX(raiz_), rolagem, TRUE, TRUE, 0);

  mais_ = gtk_button_new_with_label(t("Carregar mais"));
  gtk_widget_set_name(mais_, "carregar_mais");
  gtk_button_set_relief(GTK_BUTTON(mais_), GTK_RELIEF_NONE);
  g_signal_connect(mais_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* b = static_cast<BarraLateral*>(d);
                     base::disparar(b->estado_.carregarMais(), "carregar mais conversas");
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(raiz_), mais_, FALSE, FALSE, 0);
  gtk_widget_show_all(raiz_);
  gtk_widget_set_no_show_all(mais_, TRUE);

  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-barra-lateral", this,
                         [](gpointer p) { delete static_cast<BarraLateral*>(p); });
  // Stop following the state as soon as the widget goes, not at finalize.
  g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* b = static_cast<BarraLateral*>(d);
                     if (b->ouvinte_) b->estado_.removerOuvinte(b->ouvinte_);
                     b->ouvinte_ = 0;
                     if (b->idle_) g_source_remove(b->idle_);
                     b->idle_ = 0;
                     if (b->rolagem_) g_signal_handlers_disconnect_by_data(b->rolagem_, b);
                     b->rolagem_ = nullptr;
                     b->lista_ = nullptr;
                   }),
                   this);
  ouvinte_ = estado_.adicionarOuvinte([this] { atualizar(); });
  atualizar();
}

BarraLateral::~BarraLateral() {
  if (ouvinte_) estado_.removerOuvinte(ouvinte_);
  if (idle_) g_source_remove(idle_);
}

void BarraLateral::atualizar() {
  if (!lista_) return;
  alvo_ = linhasDe(estado_);
  gtk_widget_set_visible(mais_, estado_.temMais);
  acertarAte(std::min(alvo_.size(), limite_));
}

void BarraLateral::aoRolar() {
  if (!lista_ || idle_ || pos_ >= alvo_.size()) return;
  const double fim = gtk_adjustment_get_value(rolagem_) + gtk_adjustment_get_page_size(rolagem_);
  // Within a screen of the end: make the next batch, outside the layout pass.
  if (fim + gtk_adjustment_get_page_size(rolagem_) < gtk_adjustment_get_upper(rolagem_)) return;
  idle_ = g_idle_add(&BarraLateral::aoOcioso, this);
}

int BarraLateral::aoOcioso(void* dado) {
  auto* b = static_cast<BarraLateral*>(dado);
  b->idle_ = 0;
  b->limite_ += kLote;
  b->acertarAte(std::min(b->alvo_.size(), b->limite_));
  return G_SOURCE_REMOVE;
}

void BarraLateral::acertarAte(std::size_t fim) {
  for (std::size_t i = 0; i < fim; ++i) acertar(i);
  pos_ = fim;
  auto* lista = GTK_LIST_BOX(lista_);
  while (GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, static_cast<int>(fim))) {
    porChave_.erase(chaveDe(GTK_WIDGET(r)));
    gtk_widget_destroy(GTK_WIDGET(r));
  }
  GtkWidget* atual = nullptr;
  if (estado_.current) {
    auto it = porChave_.find("conversa:" + estado_.current->id());
    if (it != porChave_.end()) atual = it->second;
  }
  if (atual) {
    if (gtk_list_box_get_selected_row(lista) != GTK_LIST_BOX_ROW(atual)) gtk_list_box_select_row(lista, GTK_LIST_BOX_ROW(atual));
  } else {
    gtk_list_box_unselect_all(lista);
  }
}

void BarraLateral::acertar(std::size_t i) {
  const Linha& l = alvo_[i];
  auto* lista = GTK_LIST_BOX(lista_);
  GtkListBoxRow* naPosicao = gtk_list_box_get_row_at_index(lista, static_cast<int>(i));
  if (naPosicao && l.chave == chaveDe(GTK_WIDGET(naPosicao))) {
    mostrarTexto(GTK_WIDGET(naPosicao), l);
    return;
  }
  auto it = porChave_.find(l.chave);
  if (it != porChave_.end()) {
    GtkWidget* w = it->second;
    g_object_ref(w);
    gtk_container_remove(GTK_CONTAINER(lista_), w);
    gtk_list_box_insert(lista, w, static_cast<int>(i));
    g_object_unref(w);
    mostrarTexto(w, l);
    return;
  }
  GtkWidget* w = criarLinha(l);
  gtk_list_box_insert(lista, w, static_cast<int>(i));
  porChave_[l.chave] = w;
}

// The tasks are not tied to the sidebar: the change they announce may
// rebuild the page that holds it.
void BarraLateral::aoAtivar(GtkWidget* linha) {
  const std::string chave = chaveDe(linha) ? chaveDe(linha) : "";
  if (chave.rfind("conversa:", 0) == 0) {
    base::disparar(estado_.openConversation(chave.substr(9)), "abrir conversa da barra lateral");
  } else if (chave.rfind("grupo:", 0) == 0) {
    base::disparar(estado_.alternarGrupo(chave.substr(6)), "recolher grupo da barra lateral");
  }
}

} // namespace zerezi
