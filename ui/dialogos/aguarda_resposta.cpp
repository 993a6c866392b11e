#include <gio/gio.h>

#include "ui/dialogos/aguarda_resposta.hpp"

#include "app/janela/navegador.hpp"

namespace zerezi::dialogos {

AguardaResposta::AguardaResposta(GtkWidget* dialogo, std::optional<base::Cancelamento> cancelamento)
    : dialogo_(dialogo), cancelamento_(std::move(cancelamento)), vivo_(std::make_shared<Vivo>(Vivo{this})) {
  g_object_ref_sink(dialogo_);
}

AguardaResposta::~AguardaResposta() {
  vivo_->self = nullptr;
  inscricao_ = {};
  // A dialog destroyed with its window (the window closed while it waited)
  // has already dropped its handlers.
  if (sinal_ && g_signal_handler_is_connected(dialogo_, sinal_)) g_signal_handler_disconnect(dialogo_, sinal_);
  gtk_widget_destroy(dialogo_);
  g_object_unref(dialogo_);
}

void AguardaResposta::await_suspend(std::coroutine_handle<> h) {
  h_ = h;
  sinal_ = g_signal_connect(dialogo_, "response", G_CALLBACK(&AguardaResposta::aoResponder), this);
  if (cancelamento_) {
    // The token may fire on any thread: the dialog is answered from the loop.
    inscricao_ = cancelamento_->aoCancelar([vivo = vivo_] { agendar(vivo, &AguardaResposta::cancelar); });
  }
  gtk_widget_show_all(dialogo_);
}

void AguardaResposta::agendar(const std::shared_ptr<Vivo>& vivo, GSourceFunc fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, fn, new std::shared_ptr<Vivo>(vivo),
                  [](gpointer d) { delete static_cast<std::shared_ptr<Vivo>*>(d); });
}

void AguardaResposta::aoResponder(GtkDialog*, int resposta, gpointer dado) {
  auto* self = static_cast<AguardaResposta*>(dado);
  if (self->respondeu_) return;
  self->respondeu_ = true;
  self->resposta_ = resposta;
  gtk_widget_hide(self->dialogo_);
  // Resumed from the loop, not inside the dialog's own signal.
  agendar(self->vivo_, &AguardaResposta::retomar);
}

gboolean AguardaResposta::retomar(gpointer dado) {
  auto* self = (*static_cast<std::shared_ptr<Vivo>*>(dado))->self;
  if (self) {
    if (auto h = std::exchange(self->h_, {})) h.resume();
  }
  return G_SOURCE_REMOVE;
}

gboolean AguardaResposta::cancelar(gpointer dado) {
  auto* self = (*static_cast<std::shared_ptr<Vivo>*>(dado))->self;
  if (self && !self->respondeu_) gtk_dialog_response(GTK_DIALOG(self->dialogo_), GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

GtkWidget* novoDialogo(const char* titulo) {
  Navegador* raiz = Navegador::raiz();
  if (!raiz || !raiz->temTelaAtual()) return nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), titulo);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (GtkWindow* janela = raiz->janela()) gtk_window_set_transient_for(GTK_WINDOW(d), janela);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  return d;
}

GtkWidget* novoDialogoComTitulo(const char* titulo) {
  GtkWidget* d = novoDialogo(titulo);
  if (!d) return nullptr;
  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(conteudo), 16);
  gtk_box_set_spacing(GTK_BOX(conteudo), 8);
  GtkWidget* cabeca = gtk_label_new(titulo);
  gtk_widget_set_name(cabeca, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabeca), "titulo");
  gtk_box_pack_start(GTK_BOX(conteudo), cabeca, FALSE, FALSE, 0);
  return d;
}

} // namespace zerezi::dialogos
