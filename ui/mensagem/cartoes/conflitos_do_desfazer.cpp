#include "ui/mensagem/cartoes/conflitos_do_desfazer.hpp"

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "textos/idioma.hpp"

namespace zerezi {
namespace {

struct EscolhaNaTela {
  std::string caminho;
  GtkWidget* restaurar = nullptr; // the "put back" radio
};

// The question, awaited: the answers are read before the dialog goes.
class PerguntaDosConflitos {
public:
  PerguntaDosConflitos(GtkWidget* perto, const std::vector<std::string>& conflitos) : e_(std::make_shared<Estado>()) {
    e_->dialogo = criar(perto, conflitos, e_->linhas);
  }
  PerguntaDosConflitos(const PerguntaDosConflitos&) = delete;
  ~PerguntaDosConflitos() {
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
  // None when the person did not go on.
  std::optional<EscolhasDoDesfazer> await_resume() const { return e_->escolhas; }

private:
  struct Estado {
    GtkWidget* dialogo = nullptr;
    std::vector<EscolhaNaTela> linhas;
    std::coroutine_handle<> h;
    std::optional<EscolhasDoDesfazer> escolhas;
    bool vivo = true;
  };

  static void aoResponder(GtkDialog*, int resposta, gpointer d) {
    auto e = *static_cast<std::shared_ptr<Estado>*>(d);
    if (!e->dialogo) return;
    if (resposta == GTK_RESPONSE_ACCEPT) {
      e->escolhas.emplace();
      for (const auto& l : e->linhas)
        (*e->escolhas)[l.caminho] = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(l.restaurar))
                                        ? EscolhaNoConflito::sobrescrever
                                        : EscolhaNoConflito::manter;
    }
    gtk_widget_destroy(std::exchange(e->dialogo, nullptr));
    if (e->vivo) e->h.resume();
  }

  static GtkWidget* rotulo(const std::string& texto, const char* nome, bool negrito) {
    GtkWidget* l = gtk_label_new(nullptr);
    gtk_widget_set_name(l, nome);
    if (negrito) {
      char* mk = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
      gtk_label_set_markup(GTK_LABEL(l), mk);
      g_free(mk);
    } else {
      gtk_label_set_text(GTK_LABEL(l), texto.c_str());
    }
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
    return l;
  }

  static GtkWidget* criar(GtkWidget* perto, const std::vector<std::string>& conflitos,
                          std::vector<EscolhaNaTela>& linhas) {
    const std::string titulo = t("Arquivos mudaram depois do turno");
    GtkWidget* d = gtk_dialog_new();
    gtk_widget_set_name(d, "conflitos-do-desfazer");
    gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    GtkWidget* topo = perto ? gtk_widget_get_toplevel(perto) : nullptr;
    if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(area), 16);
    gtk_box_set_spacing(GTK_BOX(area), 10);
    gtk_box_pack_start(GTK_BOX(area), rotulo(titulo, "titulo-do-dialogo", true), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area),
                       rotulo(t("Você mudou estes arquivos depois do turno. Escolha o que fica em cada um."),
                              "texto-do-dialogo", false),
                       FALSE, FALSE, 0);
    GtkWidget* grade = gtk_grid_new();
    gtk_widget_set_name(grade, "arquivos-em-conflito");
    gtk_grid_set_row_spacing(GTK_GRID(grade), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grade), 12);
    int linha = 0;
    for (const auto& c : conflitos) {
      GtkWidget* nome = rotulo(c, "arquivo-em-conflito", false);
      gtk_widget_set_hexpand(nome, TRUE);
      GtkWidget* manter = gtk_radio_button_new_with_label(nullptr, t("Manter o meu"));
      gtk_widget_set_name(manter, ("manter:" + c).c_str());
      GtkWidget* restaurar =
          gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(manter), t("Voltar ao de antes do turno"));
      gtk_widget_set_name(restaurar, ("restaurar:" + c).c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manter), TRUE);
      gtk_grid_attach(GTK_GRID(grade), nome, 0, linha, 1, 1);
      gtk_grid_attach(GTK_GRID(grade), manter, 1, linha, 1, 1);
      gtk_grid_attach(GTK_GRID(grade), restaurar, 2, linha, 1, 1);
      linhas.push_back({c, restaurar});
      ++linha;
    }
    gtk_box_pack_start(GTK_BOX(area), grade, FALSE, FALSE, 0);
    gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
    GtkWidget* seguir = gtk_dialog_add_button(GTK_DIALOG(d), t("Continuar"), GTK_RESPONSE_ACCEPT);
    gtk_widget_set_name(seguir, "confirmar");
    gtk_style_context_add_class(gtk_widget_get_style_context(seguir), "suggested-action");
    return d;
  }

  std::shared_ptr<Estado> e_;
};

} // namespace

std::string textoDoDesfazer(const ResultadoDeRestauracao& r) {
  if (!r.concluiu()) return t("Não desfiz: há arquivo alterado depois deste turno.");
  return std::to_string(r.restaurados.size()) + " " + t("arquivo(s) restaurado(s).");
}

base::Tarefa<std::string> desfazerPerguntandoConflitos(GtkWidget* perto, DesfazerComEscolhas desfazer) {
  // The card may go while the vault works; the question then has no parent.
  auto alvo = std::make_shared<GtkWidget*>(perto);
  if (perto) g_object_add_weak_pointer(G_OBJECT(perto), reinterpret_cast<gpointer*>(alvo.get()));
  struct Soltar {
    std::shared_ptr<GtkWidget*> a;
    ~Soltar() {
      if (*a) g_object_remove_weak_pointer(G_OBJECT(*a), reinterpret_cast<gpointer*>(a.get()));
    }
  } soltar{alvo};

  auto primeira = desfazer({});
  ResultadoDeRestauracao r = co_await std::move(primeira);
  if (r.conflitos.empty() || !r.falhas.empty() || !*alvo) co_return textoDoDesfazer(r);
  std::optional<EscolhasDoDesfazer> escolhas;
  {
    PerguntaDosConflitos pergunta(*alvo, r.conflitos);
    escolhas = co_await pergunta;
  }
  if (!escolhas) co_return textoDoDesfazer(r);
  auto segunda = desfazer(std::move(*escolhas));
  co_return textoDoDesfazer(co_await std::move(segunda));
}

} // namespace zerezi
