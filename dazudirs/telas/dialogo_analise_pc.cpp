#include "dazudirs/telas/dialogo_analise_pc.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace {

struct CaixaDoEscopo {
  bool EscopoDaAnalise::*campo;
  const char* nome;
  const char* rotulo;
};
constexpr CaixaDoEscopo kCaixasDoEscopo[] = {
    {&EscopoDaAnalise::pastas, "dazudir-analise-pastas", "Pastas liberadas para a Dazudir"},
    {&EscopoDaAnalise::downloads, "dazudir-analise-downloads", "Downloads dos últimos 7 dias"},
    {&EscopoDaAnalise::tarefas, "dazudir-analise-tarefas", "Tarefas pendentes"},
    {&EscopoDaAnalise::email, "dazudir-analise-email", "E-mails sem resposta e anexos prometidos"},
    {&EscopoDaAnalise::navegador, "dazudir-analise-navegador", "Sites visitados (extensão do navegador)"},
};

// Lives as long as the dialog's task; the collection it starts goes with it.
struct DialogoDaAnalise {
  Dazudir dazudir;
  std::vector<std::string> pastas;
  AnaliseDoPc analise;
  EscopoDaAnalise escopo;
  bool historicoPermitido = false;
  bool coletando = false;
  std::optional<std::string> previa;
  std::optional<std::string> erro;
  GtkWidget* dialogo = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* escolha = nullptr;
  GtkWidget* caixas[5] = {};
  GtkWidget* avisoDoNavegador = nullptr;
  GtkWidget* textoDaPrevia = nullptr;
  GtkWidget* rotuloDoErro = nullptr;
  GtkWidget* acao = nullptr;
  base::EscopoDeTarefas tarefas;

  DialogoDaAnalise(Dazudir d, std::vector<std::string> p, FontesDaAnalise f)
      : dazudir(std::move(d)), pastas(std::move(p)), analise(std::move(f)) {}

  void atualizar() {
    gtk_label_set_text(GTK_LABEL(titulo), previa ? t("Prévia da análise") : t("Analisar meu computador"));
    gtk_window_set_title(GTK_WINDOW(dialogo), previa ? t("Prévia da análise") : t("Analisar meu computador"));
    gtk_widget_set_visible(escolha, !previa);
    for (std::size_t i = 0; i < std::size(kCaixasDoEscopo); ++i) {
      const bool doNavegador = kCaixasDoEscopo[i].campo == &EscopoDaAnalise::navegador;
      gtk_widget_set_sensitive(caixas[i], !coletando && !previa && (!doNavegador || historicoPermitido));
    }
    gtk_widget_set_visible(avisoDoNavegador, !historicoPermitido);
    gtk_widget_set_visible(textoDaPrevia, previa.has_value());
    if (previa) gtk_label_set_text(GTK_LABEL(textoDaPrevia), previa->c_str());
    gtk_widget_set_visible(rotuloDoErro, erro.has_value());
    if (erro) gtk_label_set_text(GTK_LABEL(rotuloDoErro), erro->c_str());
    gtk_button_set_label(GTK_BUTTON(acao), previa ? t("Enviar para a Dazudir") : t("Ver prévia"));
    gtk_widget_set_name(acao, previa ? "dazudir-analise-enviar" : "dazudir-analise-previa");
    gtk_widget_set_sensitive(acao, previa || (!coletando && escopo.algum()));
  }

  base::Tarefa<void> coletar() {
    coletando = true;
    erro.reset();
    atualizar();
    std::optional<std::string> texto;
    try {
      auto coleta = analise.coletar(escopo, dazudir, pastas);
      texto = co_await std::move(coleta);
    } catch (const std::exception&) {
      // The reason stays here: the person is told to review the scope.
    }
    // Reached only while the dialog is open: closing it destroys this task.
    if (texto)
      previa = std::move(texto);
    else
      erro = t("Não foi possível coletar este escopo. Revise as permissões e tente novamente.");
    coletando = false;
    atualizar();
  }

  base::Tarefa<void> perguntarHistorico() {
    if (!analise.fontes().permiteHistorico) co_return;
    bool permitido = false;
    try {
      auto pergunta = analise.fontes().permiteHistorico();
      permitido = co_await std::move(pergunta);
    } catch (const std::exception&) {
      permitido = false;
    }
    historicoPermitido = permitido;
    atualizar();
  }
};

} // namespace

base::Tarefa<std::optional<std::string>> DialogoAnaliseDoPc(GtkWidget* origem, Dazudir dazudir,
                                                            std::vector<std::string> pastas, FontesDaAnalise fontes) {
  auto e = std::make_unique<DialogoDaAnalise>(std::move(dazudir), std::move(pastas), std::move(fontes));
  DialogoDaAnalise* s = e.get();

  GtkWidget* d = gtk_dialog_new();
  s->dialogo = d;
  gtk_widget_set_name(d, "dazudir-analise");
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr; topo && GTK_IS_WINDOW(topo))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  s->titulo = gtk_label_new("");
  gtk_widget_set_name(s->titulo, "dazudir-analise-titulo");
  gtk_label_set_xalign(GTK_LABEL(s->titulo), 0);
  estiloLocal(s->titulo, "font-weight: bold; font-size: 1.2em;");
  gtk_box_pack_start(GTK_BOX(coluna), s->titulo, FALSE, FALSE, 0);

  s->escolha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* explicacao = gtk_label_new(t("Escolha o que compartilhar. Nenhum conteúdo de arquivo será lido."));
  gtk_label_set_xalign(GTK_LABEL(explicacao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(explicacao), TRUE);
  gtk_box_pack_start(GTK_BOX(s->escolha), explicacao, FALSE, FALSE, 0);
  for (std::size_t i = 0; i < std::size(kCaixasDoEscopo); ++i) {
    const auto& c = kCaixasDoEscopo[i];
    GtkWidget* caixa = gtk_check_button_new_with_label(t(c.rotulo));
    gtk_widget_set_name(caixa, c.nome);
    s->caixas[i] = caixa;
    g_object_set_data(G_OBJECT(caixa), "indice", GINT_TO_POINTER(static_cast<int>(i)));
    g_signal_connect(caixa, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
                       auto* s = static_cast<DialogoDaAnalise*>(p);
                       const int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "indice"));
                       s->escopo.*kCaixasDoEscopo[i].campo = gtk_toggle_button_get_active(b);
                       s->atualizar();
                     }),
                     s);
    gtk_box_pack_start(GTK_BOX(s->escolha), caixa, FALSE, FALSE, 0);
    if (c.campo == &EscopoDaAnalise::navegador) {
      s->avisoDoNavegador = gtk_label_new(t("Pareie a extensão e permita o histórico no popup do navegador."));
      gtk_widget_set_name(s->avisoDoNavegador, "dazudir-analise-navegador-aviso");
      gtk_label_set_xalign(GTK_LABEL(s->avisoDoNavegador), 0);
      gtk_label_set_line_wrap(GTK_LABEL(s->avisoDoNavegador), TRUE);
      gtk_widget_set_margin_start(s->avisoDoNavegador, 28);
      gtk_style_context_add_class(gtk_widget_get_style_context(s->avisoDoNavegador), "dim-label");
      gtk_box_pack_start(GTK_BOX(s->escolha), s->avisoDoNavegador, FALSE, FALSE, 0);
    }
  }
  gtk_box_pack_start(GTK_BOX(coluna), s->escolha, FALSE, FALSE, 0);

  s->textoDaPrevia = gtk_label_new("");
  gtk_widget_set_name(s->textoDaPrevia, "dazudir-analise-texto");
  gtk_label_set_selectable(GTK_LABEL(s->textoDaPrevia), TRUE);
  gtk_label_set_xalign(GTK_LABEL(s->textoDaPrevia), 0);
  gtk_label_set_line_wrap(GTK_LABEL(s->textoDaPrevia), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(s->textoDaPrevia), PANGO_WRAP_WORD_CHAR);
  atk_object_set_name(gtk_widget_get_accessible(s->textoDaPrevia), t("Prévia da análise"));
  gtk_box_pack_start(GTK_BOX(coluna), s->textoDaPrevia, FALSE, FALSE, 0);

  s->rotuloDoErro = gtk_label_new("");
  gtk_widget_set_name(s->rotuloDoErro, "dazudir-analise-erro");
  gtk_label_set_xalign(GTK_LABEL(s->rotuloDoErro), 0);
  gtk_label_set_line_wrap(GTK_LABEL(s->rotuloDoErro), TRUE);
  estiloLocal(s->rotuloDoErro, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(coluna), s->rotuloDoErro, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 480);
  gtk_widget_set_size_request(rolagem, 560, -1);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  gtk_container_set_border_width(GTK_CONTAINER(botoes), 12);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(cancelar, "dazudir-analise-cancelar");
  s->acao = gtk_button_new_with_label("");
  gtk_style_context_add_class(gtk_widget_get_style_context(s->acao), "suggested-action");
  gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), s->acao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), botoes, FALSE, FALSE, 0);
  gtk::aoClicar(cancelar, [s] { gtk_dialog_response(GTK_DIALOG(s->dialogo), GTK_RESPONSE_CANCEL); });
  gtk::aoClicar(s->acao, [s] {
    if (s->previa) {
      gtk_dialog_response(GTK_DIALOG(s->dialogo), GTK_RESPONSE_ACCEPT);
      return;
    }
    if (s->coletando || !s->escopo.algum()) return;
    s->tarefas.disparar(s->coletar(), "coleta da análise do computador");
  });

  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  s->atualizar();
  s->tarefas.disparar(s->perguntarHistorico(), "histórico do navegador");
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT || !e->previa) co_return std::nullopt;
  co_return std::move(e->previa);
}

} // namespace zerezi
