// The quit confirmation while chats are working.
#include <gtk/gtk.h>

#include <coroutine>
#include <memory>
#include <optional>

#include "app/desktop/bandeja.hpp"
#include "textos/idioma.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {

namespace {

enum Resposta { continuar = 1, sair = 2 };

// Waits for the dialog's answer; a frame destroyed meanwhile closes the dialog.
class EsperaDoDialogo {
public:
  explicit EsperaDoDialogo(GtkWidget* dialogo) : e_(std::make_shared<Estado>()) { e_->dialogo = dialogo; }
  EsperaDoDialogo(const EsperaDoDialogo&) = delete;
  ~EsperaDoDialogo() {
    e_->vivo = false;
    if (e_->dialogo) gtk_widget_destroy(std::exchange(e_->dialogo, nullptr));
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    e_->h = h;
    g_signal_connect_data(e_->dialogo, "response", G_CALLBACK(aoResponder), new std::shared_ptr<Estado>(e_),
                          [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Estado>*>(d); },
                          G_CONNECT_DEFAULT);
    gtk_widget_show_all(e_->dialogo);
  }
  int await_resume() const { return e_->resposta; }

private:
  struct Estado {
    GtkWidget* dialogo = nullptr;
    std::coroutine_handle<> h;
    int resposta = GTK_RESPONSE_NONE;
    bool vivo = true;
  };

  static void aoResponder(GtkDialog*, int resposta, gpointer d) {
    auto e = *static_cast<std::shared_ptr<Estado>*>(d);
    if (!e->dialogo) return;
    e->resposta = resposta;
    // Destroying the dialog frees this handler's data; `e` keeps the state.
    gtk_widget_destroy(std::exchange(e->dialogo, nullptr));
    if (e->vivo) e->h.resume();
  }

  std::shared_ptr<Estado> e_;
};

GtkWidget* criarDialogo(GtkWindow* pai, int quantidade) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "alerta_saida_zerezi");
  gtk_window_set_title(GTK_WINDOW(d), t("Sair do Zerezi?"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (pai) gtk_window_set_transient_for(GTK_WINDOW(d), pai);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);

  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 18);
  gtk_box_set_spacing(GTK_BOX(area), 12);
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "error");
  GtkWidget* titulo = gtk_label_new(t("Sair do Zerezi?"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title");
  std::string texto = bandeja::mensagemChatsTrabalhando(quantidade) + "\n\n" +
                      t("Se sair, as respostas e ferramentas em execução serão interrompidas. Realmente deseja fechar o Zerezi?");
  GtkWidget* corpo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(corpo, "alerta_saida_zerezi_texto");
  gtk_label_set_line_wrap(GTK_LABEL(corpo), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(corpo), 48);
  gtk_box_pack_start(GTK_BOX(area), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), corpo, FALSE, FALSE, 0);

  GtkWidget* ficar = gtk_dialog_add_button(GTK_DIALOG(d), t("Continuar trabalhando"), continuar);
  gtk_widget_set_name(ficar, "alerta_saida_zerezi_continuar");
  GtkWidget* sairBotao = gtk_dialog_add_button(GTK_DIALOG(d), t("Sair do Zerezi"), sair);
  gtk_widget_set_name(sairBotao, "alerta_saida_zerezi_sair");
  gtk_style_context_add_class(gtk_widget_get_style_context(sairBotao), "destructive-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), continuar);
  return d;
}

} // namespace

base::Tarefa<bool> perguntarSaidaNoDialogo(GtkWindow* pai, int quantidade) {
  EsperaDoDialogo espera(criarDialogo(pai, quantidade));
  int resposta = co_await espera;
  co_return resposta == sair;
}

} // namespace zerezi
