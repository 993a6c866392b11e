#include "ui/mensagem/mensagem_viva.hpp"

#include <gtk/gtk.h>

#include "data/registros/message.hpp"
#include "ui/mensagem/message_view.hpp"

namespace zerezi {

// ---- MemoriaDaConversa ----

MemoriaDaConversa& MemoriaDaConversa::instancia() {
  static MemoriaDaConversa* m = new MemoriaDaConversa();
  return *m;
}

void MemoriaDaConversa::tocar(const std::string& id, std::function<void()> aoSoltar) {
  aoSoltar_[id] = std::move(aoSoltar);
  if (auto it = posicao_.find(id); it != posicao_.end()) ordem_.erase(it->second);
  ordem_.push_back(id);
  posicao_[id] = std::prev(ordem_.end());
  vivas_.insert(id);
  if (ordem_.size() > kLimite) agendarVarredura();
}

void MemoriaDaConversa::esquecer(const std::string& id) {
  if (auto it = posicao_.find(id); it != posicao_.end()) {
    ordem_.erase(it->second);
    posicao_.erase(it);
  }
  vivas_.erase(id);
  aoSoltar_.erase(id);
}

void MemoriaDaConversa::agendarVarredura() {
  if (varredura_) return;
  // After the frame, so no item changes its keep-alive during a layout pass.
  varredura_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        static_cast<MemoriaDaConversa*>(d)->varrerAgora();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void MemoriaDaConversa::varrerAgora() {
  if (varredura_) g_source_remove(varredura_);
  varredura_ = 0;
  while (ordem_.size() > kLimite) {
    const std::string id = ordem_.front();
    ordem_.pop_front();
    posicao_.erase(id);
    vivas_.erase(id);
    auto it = aoSoltar_.find(id);
    if (it == aoSoltar_.end()) continue;
    auto aoSoltar = std::move(it->second);
    aoSoltar_.erase(it);
    if (aoSoltar) aoSoltar();
  }
}

// ---- EstadoVisualMonotonicoDaConversa ----

bool EstadoVisualMonotonicoDaConversa::estaTransmitindo(const Message& mensagem, bool candidata) {
  if (mensagemTemEstadoVisualFinal(mensagem)) finais_.insert(mensagem.id());
  if (!candidata || finais_.count(mensagem.id())) return false;
  // A blocked request or the person's own message is never drawn as being written.
  return mensagem.role == "assistant" && mensagem.status != "blocked" &&
         respostaEstaVisualmenteEmStreaming(mensagem, true);
}

// ---- MensagemViva ----

MensagemViva::MensagemViva(std::string id) : id_(std::move(id)) {
  slot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(slot_, ("viva-" + id_).c_str());
}

MensagemViva* MensagemViva::criar(std::string id) {
  auto* v = new MensagemViva(std::move(id));
  g_object_set_data_full(G_OBJECT(v->slot_), "zerezi-viva", v, [](gpointer p) { delete static_cast<MensagemViva*>(p); });
  g_signal_connect(v->slot_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* v = static_cast<MensagemViva*>(d);
                     if (v->aplicacao_) g_source_remove(v->aplicacao_);
                     v->aplicacao_ = 0;
                     v->conteudo_ = nullptr;
                     MemoriaDaConversa::instancia().esquecer(v->id_);
                   }),
                   v);
  return v;
}

MensagemViva* MensagemViva::de(GtkWidget* slot) {
  return slot ? static_cast<MensagemViva*>(g_object_get_data(G_OBJECT(slot), "zerezi-viva")) : nullptr;
}

MensagemViva::~MensagemViva() {
  if (aplicacao_) g_source_remove(aplicacao_);
  MemoriaDaConversa::instancia().esquecer(id_);
}

void MensagemViva::definir(Filho filho) {
  filho_ = std::move(filho);
  if (conteudo_ && foraDaTela()) {
    segurando_ = true;
    return;
  }
  if (!conteudo_ && solta_ && foraDaTela()) {
    segurando_ = true;
    return;
  }
  aplicar();
}

void MensagemViva::aplicar() {
  segurando_ = false;
  solta_ = false;
  if (!filho_.criar) return;
  if (!conteudo_) {
    conteudo_ = filho_.criar();
    gtk_box_pack_start(GTK_BOX(slot_), conteudo_, FALSE, FALSE, 0);
    gtk_widget_show(conteudo_);
    gtk_widget_set_size_request(slot_, -1, -1);
  } else if (filho_.atualizar) {
    filho_.atualizar(conteudo_);
  }
  MemoriaDaConversa::instancia().tocar(id_, [this] { soltar(); });
}

void MensagemViva::voltouAMedir() {
  if (foraDaTela()) {
    aoSairDaTela();
    return;
  }
  if (!segurando_ || aplicacao_) return;
  // After the frame: the item takes its newest content on the next pass.
  aplicacao_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* v = static_cast<MensagemViva*>(d);
        v->aplicacao_ = 0;
        if (v->segurando_) v->aplicar();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void MensagemViva::aoSairDaTela() {
  if (solta_ && conteudo_) descartar();
}

void MensagemViva::soltar() {
  solta_ = true;
  if (foraDaTela()) descartar();
}

void MensagemViva::descartar() {
  if (!conteudo_) return;
  // The slot keeps the height it had, so nothing around it moves.
  GtkAllocation a;
  gtk_widget_get_allocation(slot_, &a);
  if (a.height > 1) gtk_widget_set_size_request(slot_, -1, a.height);
  gtk_widget_destroy(conteudo_);
  conteudo_ = nullptr;
  segurando_ = true;
}

bool MensagemViva::foraDaTela() const {
  GtkWidget* rolagem = gtk_widget_get_ancestor(slot_, GTK_TYPE_SCROLLED_WINDOW);
  if (!rolagem || !gtk_widget_get_realized(slot_)) return false;
  GtkWidget* janelinha = gtk_bin_get_child(GTK_BIN(rolagem));
  if (!janelinha) return false;
  GtkAllocation a;
  gtk_widget_get_allocation(slot_, &a);
  if (a.height <= 1 && a.width <= 1) return false;
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(slot_, janelinha, 0, 0, &x, &y)) return false;
  const int pagina = gtk_widget_get_allocated_height(janelinha);
  const int margem = pagina / 2;
  return y + a.height < -margem || y > pagina + margem;
}

} // namespace zerezi
