#include "ui/moldura/lateral/barra_lateral.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "ui/moldura/lateral/linha_da_barra.hpp"

// How the sidebar's list follows the scroll: rows made near the viewport a
// few at a time, trimmed far above, and the person's place kept over a new list.
namespace zerezi {

namespace ldb = linha_da_barra;

void BarraLateral::aoRolar() {
  if (!lista_ || idle_ || tique_) return;
  const double valor = gtk_adjustment_get_value(rolagem_);
  const double pagina = gtk_adjustment_get_page_size(rolagem_);
  const double fim = valor + pagina;
  // Within a screen of the end, or of the rows dropped above: make the next
  // batch, outside the layout pass.
  const bool abaixo = pos_ < total_ && (pos_ < limite_ || fim + pagina >= gtk_adjustment_get_upper(rolagem_));
  const bool acima = inicio_ > 0 && valor < acima_ + pagina;
  if (abaixo || acima) idle_ = g_idle_add(&BarraLateral::aoOcioso, this);
}

int BarraLateral::aoOcioso(void* dado) {
  auto* b = static_cast<BarraLateral*>(dado);
  b->idle_ = 0;
  const double valor = gtk_adjustment_get_value(b->rolagem_);
  const double pagina = gtk_adjustment_get_page_size(b->rolagem_);
  if (b->inicio_ > 0 && valor < b->acima_ + pagina) {
    b->subir();
    if (b->inicio_ > 0 && valor < b->acima_ + pagina) b->continuarDepoisDoQuadro();
  } else if (b->pos_ < b->total_ &&
             (b->pos_ < b->limite_ || valor + 2 * pagina >= gtk_adjustment_get_upper(b->rolagem_))) {
    // Trimmed first: the rows made before have been laid out since.
    b->aparar();
    if (b->pos_ >= b->limite_) b->limite_ = b->pos_ + kLote;
    // A few rows at a time, one step per frame: no frame lays out many new rows.
    b->acertarAte(std::min({b->total_, b->limite_, b->pos_ + kPasso}), b->pos_);
    if (b->pos_ < std::min(b->total_, b->limite_)) b->continuarDepoisDoQuadro();
  }
  return G_SOURCE_REMOVE;
}

void BarraLateral::continuarDepoisDoQuadro() {
  if (tique_ || !lista_) return;
  // Called as the next frame begins; the step runs once that frame is drawn.
  tique_ = gtk_widget_add_tick_callback(
      lista_,
      [](GtkWidget*, GdkFrameClock*, gpointer d) -> gboolean {
        auto* b = static_cast<BarraLateral*>(d);
        b->tique_ = 0;
        if (!b->idle_) b->idle_ = g_idle_add(&BarraLateral::aoOcioso, b);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// Only rows near the viewport exist: those well above it are dropped and
// stand as a top margin of their measured height, so nothing moves. They
// stay in the list, sorted after the rows in place, for the rows the next
// step makes below.
void BarraLateral::aparar() {
  if (pos_ - inicio_ <= kMaxFeitas) return;
  const double topo = gtk_adjustment_get_value(rolagem_) - 2 * gtk_adjustment_get_page_size(rolagem_);
  int margem = acima_;
  auto* lista = GTK_LIST_BOX(lista_);
  if (alturas_.size() < total_) alturas_.resize(total_, 0);
  for (int k = 0; pos_ - inicio_ > kMaxFeitas; ++k) {
    GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k);
    if (!r) break;
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(r), &a);
    // Not laid out yet: its height is unknown. The space above is in the
    // list, so a row's place is where it is drawn.
    if (a.y < 0 || a.height <= 1 || a.y + a.height > topo) break;
    alturas_[inicio_] = a.height;
    margem += a.height;
    porChave_.erase(ldb::chaveDaLinha(GTK_WIDGET(r)));
    // Kept in the list for the rows the step below makes: drawn again there
    // instead of taken out and made anew.
    ldb::definirOrdem(GTK_WIDGET(r), ldb::kOrdemDaReciclada);
    recicladas_.push_back(GTK_WIDGET(r));
    reordenar_ = true;
    ++inicio_;
  }
  ordenar();
  definirAcima(margem);
}

// Out of the list at once, destroyed after the frame: destroying is two
// thirds of what dropping a row costs.
void BarraLateral::descartar(GtkWidget* linha) {
  g_object_ref(linha);
  gtk_container_remove(GTK_CONTAINER(lista_), linha);
  descartadas_.push_back(linha);
  if (!destruir_)
    destruir_ = g_idle_add_full(G_PRIORITY_LOW, &BarraLateral::destruirDescartadas, this, nullptr);
}

int BarraLateral::destruirDescartadas(void* dado) {
  auto* b = static_cast<BarraLateral*>(dado);
  // A few per pass, so that no frame waits for a whole list of them.
  for (int n = 0; n < 8 && !b->descartadas_.empty(); ++n) {
    GtkWidget* w = b->descartadas_.back();
    b->descartadas_.pop_back();
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
  if (!b->descartadas_.empty()) return G_SOURCE_CONTINUE;
  b->destruir_ = 0;
  return G_SOURCE_REMOVE;
}

void BarraLateral::destruirTodasAsDescartadas() {
  if (destruir_) g_source_remove(destruir_);
  destruir_ = 0;
  for (GtkWidget* w : descartadas_) {
    gtk_widget_destroy(w);
    g_object_unref(w);
  }
  descartadas_.clear();
}

void BarraLateral::soltarEspaco() {
  if (donoDoEspaco_) {
    auto* dono = GTK_LIST_BOX_ROW(donoDoEspaco_);
    if (gtk_list_box_row_get_header(dono) == espacoAcima_) gtk_list_box_row_set_header(dono, nullptr);
    g_object_remove_weak_pointer(G_OBJECT(donoDoEspaco_), reinterpret_cast<gpointer*>(&donoDoEspaco_));
    donoDoEspaco_ = nullptr;
  }
  if (gtk_widget_get_parent(espacoAcima_)) gtk_widget_unparent(espacoAcima_);
}

void BarraLateral::definirAcima(int altura) {
  const bool mudou = (acima_ > 0) != (altura > 0);
  acima_ = altura;
  gtk_widget_set_size_request(espacoAcima_, -1, altura);
  if (mudou && lista_) gtk_list_box_invalidate_headers(GTK_LIST_BOX(lista_));
}

// Makes again a few of the rows just above the first one made, a step per
// frame as going down does; a whole batch when the view is far above them
// (a jump of the scroll bar), where a screen of rows is missing anyway. The
// rows are drawn over those the end drops and the hidden spares, moved up in
// the list's order: a row put in first moves every row after it in the
// style tree, which works out all their styles again.
void BarraLateral::subir() {
  const double valor = gtk_adjustment_get_value(rolagem_);
  const std::size_t passo = valor + gtk_adjustment_get_page_size(rolagem_) < acima_ ? kLote : kPasso;
  const std::size_t novo = inicio_ > passo ? inicio_ - passo : 0;
  // Far below the viewport now: the rows at the end go, as many as come above.
  if (pos_ - novo > kMaxFeitas) {
    limite_ = novo + kMaxFeitas;
    acertarAte(std::min(total_, limite_), pos_);
  }
  reserva_.clear();
  auto* lista = GTK_LIST_BOX(lista_);
  for (int k = static_cast<int>(pos_ - inicio_); GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k); ++k)
    if (ldb::ordemDaLinha(r) == ldb::kOrdemDaReserva) reserva_.push_back(GTK_WIDGET(r));
  int margem = acima_;
  const std::size_t velho = inicio_;
  inicio_ = novo;
  for (std::size_t i = novo; i < velho; ++i) {
    acertar(i, true);
    margem -= i < alturas_.size() && alturas_[i] > 0 ? alturas_[i] : 33;
  }
  reserva_.clear();
  ordenar();
  definirAcima(novo == 0 ? 0 : std::max(0, margem));
}

// Puts the rows in the order of their places with as few moves as it can:
// the rows of the longest run already in order stay, each other row is moved
// on its own. Sorting the whole list again re-heads every row and lays them
// all out; a step of the scroll moves a few.
void BarraLateral::ordenar() {
  if (!reordenar_ || !lista_) return;
  reordenar_ = false;
  auto* lista = GTK_LIST_BOX(lista_);
  std::vector<GtkListBoxRow*> linhas;
  std::vector<std::size_t> ordens;
  for (int k = 0; GtkListBoxRow* r = gtk_list_box_get_row_at_index(lista, k); ++k) {
    linhas.push_back(r);
    ordens.push_back(ldb::ordemDaLinha(r));
  }
  // The longest non-decreasing run, by patience: fins[n] ends the best run of n + 1.
  std::vector<std::size_t> fins, antes(linhas.size(), SIZE_MAX);
  for (std::size_t j = 0; j < linhas.size(); ++j) {
    auto it = std::upper_bound(fins.begin(), fins.end(), ordens[j],
                               [&](std::size_t o, std::size_t f) { return o < ordens[f]; });
    if (it != fins.begin()) antes[j] = *std::prev(it);
    if (it == fins.end()) fins.push_back(j);
    else *it = j;
  }
  std::vector<bool> fica(linhas.size(), false);
  for (std::size_t j = fins.empty() ? SIZE_MAX : fins.back(); j != SIZE_MAX; j = antes[j]) fica[j] = true;
  const std::size_t movidas = linhas.size() - fins.size();
  if (movidas == 0) return;
  if (movidas > kMaxMovidas) {
    gtk_list_box_invalidate_sort(lista);
    return;
  }
  // Each row to move first takes the place of the row before it that stays,
  // so the rows left to move never break the order a move searches.
  std::size_t anterior = 0;
  std::vector<std::pair<GtkListBoxRow*, std::size_t>> mover;
  for (std::size_t j = 0; j < linhas.size(); ++j) {
    if (fica[j]) {
      anterior = ordens[j];
      continue;
    }
    mover.emplace_back(linhas[j], ordens[j]);
    ldb::definirOrdem(GTK_WIDGET(linhas[j]), anterior);
  }
  for (const auto& [r, o] : mover) {
    ldb::definirOrdem(GTK_WIDGET(r), o);
    gtk_list_box_row_changed(r);
  }
}

std::optional<BarraLateral::Ancora> BarraLateral::ancoraDaVista() const {
  if (!rolagem_ || gtk_adjustment_get_value(rolagem_) <= 0) return std::nullopt;
  const double valor = gtk_adjustment_get_value(rolagem_);
  for (int k = 0; GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(lista_), k); ++k) {
    const std::size_t ordem = ldb::ordemDaLinha(r);
    const char* chave = ldb::chaveDaLinha(GTK_WIDGET(r));
    if (ordem >= ldb::kOrdemDaReciclada || !chave || !gtk_widget_get_visible(GTK_WIDGET(r))) break;
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(r), &a);
    if (a.height <= 1) break;
    if (a.y + a.height > valor) return Ancora{chave, ordem, a.y - valor};
  }
  return std::nullopt;
}

std::size_t BarraLateral::seguirAncora(const Ancora& a) {
  // Near its old place first: a new list moves a row by a few places.
  const std::size_t n = itens_ ? itens_->size() : 0;
  std::size_t achado = SIZE_MAX;
  const std::size_t de = a.indice > kMaxFeitas ? a.indice - kMaxFeitas : 0;
  for (std::size_t j = de; j < std::min(n, a.indice + kMaxFeitas) && achado == SIZE_MAX; ++j)
    if (chaveDe(j) == a.chave) achado = j;
  for (std::size_t j = 0; j < n && achado == SIZE_MAX; ++j)
    if (chaveDe(j) == a.chave) achado = j;
  if (achado == SIZE_MAX) return SIZE_MAX;
  // The rows made stay around it, as many above it as before; the heights of
  // the rows above them follow their places.
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(achado) - static_cast<std::ptrdiff_t>(a.indice);
  if (inicio_ > 0) {
    const std::ptrdiff_t novo = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(inicio_) + delta);
    if (delta > 0) alturas_.insert(alturas_.begin(), static_cast<std::size_t>(delta), 0);
    else alturas_.erase(alturas_.begin(), alturas_.begin() + std::min<std::size_t>(-delta, alturas_.size()));
    inicio_ = static_cast<std::size_t>(novo);
    if (inicio_ == 0) definirAcima(0);
  }
  // As many rows to make as before at least, the anchor's row and a batch below it among them.
  limite_ = std::max({limite_, delta > 0 ? limite_ + static_cast<std::size_t>(delta) : 0, achado + kLote});
  ancora_ = Ancora{a.chave, achado, a.deslocamento};
  // Laid out again in the next frame even when no row changed size, so the
  // anchor is settled then and not at some later layout.
  gtk_widget_queue_allocate(lista_);
  return achado;
}

void BarraLateral::aoAlocar() {
  if (!ancora_) return;
  const Ancora a = std::move(*ancora_);
  ancora_.reset();
  auto it = porChave_.find(a.chave);
  if (it == porChave_.end()) return;
  GtkAllocation r;
  gtk_widget_get_allocation(it->second, &r);
  if (r.height <= 1 || !gtk_widget_get_visible(it->second)) return;
  const double alvo = r.y - a.deslocamento;
  if (alvo != gtk_adjustment_get_value(rolagem_)) gtk_adjustment_set_value(rolagem_, alvo);
}

} // namespace zerezi
