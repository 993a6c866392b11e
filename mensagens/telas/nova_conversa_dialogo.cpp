#include "mensagens/telas/nova_conversa_dialogo.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace nova_conversa_dialogo_detalhe {

struct Estado {
  std::vector<ContaMensageiro> contas;
  std::size_t escolhida = 0;
  GtkWidget* campo = nullptr;
  GtkWidget* nota = nullptr;
};

void rotular(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::string rotuloDaConta(const ContaMensageiro& c) {
  std::string canal = c.canalNome();
  if (canal.empty()) canal = c.canal();
  std::string apelido = c.apelido();
  if (apelido.empty()) apelido = Mensageiros::de(c.canal())->nome();
  return canal + " · " + apelido;
}

// The hint and the template note follow the chosen account.
void seguirConta(Estado& e) {
  auto m = Mensageiros::de(e.contas[e.escolhida].canal());
  gtk_entry_set_placeholder_text(GTK_ENTRY(e.campo), m->dicaNovaConversa().c_str());
  gtk_widget_set_visible(e.nota, m->usaModelos());
}

} // namespace nova_conversa_dialogo_detalhe

GtkWidget* ConteudoNovaConversa(std::vector<ContaMensageiro> contas, std::function<void(EscolhaNovaConversa)> abrir,
                                std::function<void()> cancelar) {
  using namespace nova_conversa_dialogo_detalhe;
  auto e = std::make_shared<Estado>();
  e->contas = std::move(contas);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  rotular(raiz, "mensagens-nova-conversa", t("Nova conversa"));
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 18);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-nova-conversa", new std::shared_ptr<Estado>(e),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Estado>*>(d); });
  GtkWidget* titulo = gtk_label_new(t("Nova conversa"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  estilizar(titulo, "label { font-size: 17px; font-weight: 700; }");
  gtk_box_pack_start(GTK_BOX(raiz), titulo, FALSE, FALSE, 4);
  if (e->contas.empty()) return raiz;

  if (e->contas.size() > 1) {
    GtkWidget* lista = gtk_combo_box_text_new();
    rotular(lista, "mensagens-nova-conta", t("Conta"));
    for (const auto& c : e->contas) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(lista), rotuloDaConta(c).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(lista), 0);
    gtk_box_pack_start(GTK_BOX(raiz), lista, FALSE, FALSE, 0);
    g_signal_connect(lista, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                       auto& e = **static_cast<std::shared_ptr<Estado>*>(d);
                       const int i = gtk_combo_box_get_active(c);
                       // No choice keeps the current account.
                       if (i < 0 || static_cast<std::size_t>(i) >= e.contas.size()) return;
                       e.escolhida = static_cast<std::size_t>(i);
                       seguirConta(e);
                     }),
                     g_object_get_data(G_OBJECT(raiz), "zerezi-nova-conversa"));
  }
  GtkWidget* rotulo = gtk_label_new(t("Número com DDI e DDD"));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(raiz), rotulo, FALSE, FALSE, 0);
  e->campo = gtk_entry_new();
  rotular(e->campo, "mensagens-novo-numero", t("Número com DDI e DDD"));
  gtk_entry_set_input_purpose(GTK_ENTRY(e->campo), GTK_INPUT_PURPOSE_PHONE);
  gtk_entry_set_activates_default(GTK_ENTRY(e->campo), TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), e->campo, FALSE, FALSE, 0);
  e->nota = gtk_label_new(
      t("Para falar primeiro com alguém, a Meta exige um modelo aprovado. Depois que a pessoa responder, a conversa "
        "fica livre por 24 horas."));
  gtk_widget_set_name(e->nota, "mensagens-nova-nota-modelo");
  gtk_label_set_line_wrap(GTK_LABEL(e->nota), TRUE);
  gtk_label_set_xalign(GTK_LABEL(e->nota), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(e->nota), 48);
  gtk_widget_set_margin_top(e->nota, 10);
  estilizar(e->nota, "label { font-size: 12px; color: alpha(@theme_fg_color, 0.7); }");
  gtk_widget_set_no_show_all(e->nota, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), e->nota, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(acoes), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(acoes), 8);
  gtk_widget_set_margin_top(acoes, 12);
  GtkWidget* nao = gtk_button_new_with_label(t("Cancelar"));
  rotular(nao, "mensagens-nova-cancelar", t("Cancelar"));
  GtkWidget* sim = gtk_button_new_with_label(t("Abrir"));
  rotular(sim, "mensagens-nova-abrir", t("Abrir"));
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_widget_set_can_default(sim, TRUE);
  gtk_container_add(GTK_CONTAINER(acoes), nao);
  gtk_container_add(GTK_CONTAINER(acoes), sim);
  gtk_box_pack_end(GTK_BOX(raiz), acoes, FALSE, FALSE, 0);
  gtk::aoClicar(nao, [cancelar = std::move(cancelar)] {
    if (cancelar) cancelar();
  });
  std::weak_ptr<Estado> fraco = e;
  gtk::aoClicar(sim, [fraco, abrir = std::move(abrir)] {
    auto e = fraco.lock();
    if (!e || !abrir) return;
    abrir(EscolhaNovaConversa{e->contas[e->escolhida], gtk::textoDoCampo(e->campo)});
  });
  // Enter in the field opens, as the default button would.
  g_signal_connect(e->campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer b) { gtk_button_clicked(GTK_BUTTON(b)); }), sim);
  gtk_widget_show_all(raiz);
  seguirConta(*e);
  gtk_widget_grab_focus(e->campo);
  g_signal_connect(raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer c) { gtk_widget_grab_focus(GTK_WIDGET(c)); }), e->campo);
  return raiz;
}

base::Tarefa<std::optional<EscolhaNovaConversa>> dialogoNovaConversa(std::vector<ContaMensageiro> contas) {
  largura::ConstrutorDeEscolha<EscolhaNovaConversa> construtor =
      [contas = std::move(contas)](std::function<void(EscolhaNovaConversa)> escolher, std::function<void()> fechar) {
        return ConteudoNovaConversa(contas, std::move(escolher), std::move(fechar));
      };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 440;
  opcoes.altura = 300;
  opcoes.nome = "mensagens-nova-conversa-dialogo";
  auto painel = largura::escolherNoPainel<EscolhaNovaConversa>(std::move(construtor), std::move(opcoes));
  co_return co_await std::move(painel);
}

} // namespace zerezi
