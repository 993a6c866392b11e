#include "dazudirs/telas/painel_de_ajustes.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/rotinas_aprovadas.hpp"
#include "dazudirs/telas/segundo_plano.hpp"
#include "textos/idioma.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"

namespace zerezi {

namespace {

struct SecaoDosAjustesDaDazudir {
  GtkWidget* lista = nullptr;  // the switch of "Mostrar na lista"
  GtkWidget* seguir = nullptr; // the switch of "Olhos acompanham o cursor"
  GtkWidget* linhaDaEscolha = nullptr;
  GtkWidget* escolha = nullptr;
  std::vector<std::pair<std::string, std::string>> opcoes; // id, name, as in the drop-down now
  bool sincronizando = false;
};

GtkWidget* acharNosAjustesDaDazudir(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharNosAjustesDaDazudir(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

void mudarPreferenciaDaDazudir(DazudirsEstado::MudancaDePreferencias m) {
  base::disparar(DazudirsEstado::instance().preferencias(std::move(m)), "preferências das Dazudirs");
}

void atualizarAjustesDaDazudir(SecaoDosAjustesDaDazudir& s) {
  auto& motor = DazudirsEstado::instance();
  s.sincronizando = true;
  if (gtk_switch_get_active(GTK_SWITCH(s.lista)) != motor.mostrarNaLista)
    gtk_switch_set_active(GTK_SWITCH(s.lista), motor.mostrarNaLista);
  if (gtk_switch_get_active(GTK_SWITCH(s.seguir)) != motor.seguirMouse)
    gtk_switch_set_active(GTK_SWITCH(s.seguir), motor.seguirMouse);
  std::vector<std::pair<std::string, std::string>> opcoes;
  for (const auto& d : motor.dazudirs) opcoes.emplace_back(d.id, d.nome);
  if (opcoes != s.opcoes) {
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(s.escolha));
    for (const auto& [id, nome] : opcoes)
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(s.escolha), id.c_str(), nome.c_str());
    s.opcoes = std::move(opcoes);
  }
  const auto escolhida = motor.escolhida();
  const char* atual = gtk_combo_box_get_active_id(GTK_COMBO_BOX(s.escolha));
  if (escolhida && g_strcmp0(atual, escolhida->id.c_str()) != 0)
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(s.escolha), escolhida->id.c_str());
  gtk_widget_set_visible(s.linhaDaEscolha, !motor.dazudirs.empty());
  s.sincronizando = false;
}

} // namespace

GtkWidget* AjustesDasDazudirs(AppState&) {
  auto s = std::make_shared<SecaoDosAjustesDaDazudir>();
  std::weak_ptr<SecaoDosAjustesDaDazudir> fraca = s;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(coluna, "ajustes-dazudirs");
  auto& motor = DazudirsEstado::instance();

  GtkWidget* lista = linhaDeChave("ajustes-dazudirs-lista", t("Mostrar na lista"), t("Em todos os seus aparelhos"),
                                  "view-list-symbolic", motor.mostrarNaLista, [fraca](bool v) {
                                    auto s = fraca.lock();
                                    if (!s || s->sincronizando) return;
                                    mudarPreferenciaDaDazudir({.mostrarNaLista = v});
                                  });
  s->lista = acharNosAjustesDaDazudir(lista, "ajustes-dazudirs-lista");
  juntar(coluna, lista);
  GtkWidget* presenca =
      linhaInformativa(t("Presença das Dazudirs"), t("Escolha onde cada Dazudir aparece em Personalizar › Presença."),
                       "preferences-desktop-display-symbolic");
  gtk_widget_set_name(presenca, "ajustes-dazudirs-presenca");
  juntar(coluna, presenca);
  GtkWidget* nota = gtk_label_new(t("Desligar o mascote vale em todos os seus aparelhos."));
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_widget_set_margin_start(nota, 6);
  juntar(coluna, nota);

  juntar(coluna, SegundoPlanoDaDazudir());

  GtkWidget* seguir =
      linhaDeChave("ajustes-dazudirs-seguir-mouse", t("Olhos acompanham o cursor"), t("Só neste computador"),
                   "find-location-symbolic", motor.seguirMouse, [fraca](bool v) {
                     auto s = fraca.lock();
                     if (!s || s->sincronizando) return;
                     mudarPreferenciaDaDazudir({.seguirMouse = v});
                   });
  s->seguir = acharNosAjustesDaDazudir(seguir, "ajustes-dazudirs-seguir-mouse");
  juntar(coluna, seguir);

  s->escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(s->escolha, "ajustes-dazudirs-escolhida");
  gtk_widget_set_valign(s->escolha, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(s->escolha), t("Qual mascote aparece"));
  g_signal_connect_data(
      s->escolha, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
        auto s = static_cast<std::weak_ptr<SecaoDosAjustesDaDazudir>*>(p)->lock();
        if (!s || s->sincronizando) return;
        if (const char* id = gtk_combo_box_get_active_id(c)) mudarPreferenciaDaDazudir({.mascoteEscolhida = std::string(id)});
      }),
      new std::weak_ptr<SecaoDosAjustesDaDazudir>(fraca), +[](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<SecaoDosAjustesDaDazudir>*>(p); },
      GConnectFlags(0));
  s->linhaDaEscolha = linhaComControle("face-smile-symbolic", t("Qual mascote aparece"), s->escolha);
  gtk_widget_set_name(s->linhaDaEscolha, "ajustes-dazudirs-linha-escolhida");
  juntar(coluna, s->linhaDaEscolha);
  juntar(coluna, RotinasAprovadasNosAjustes());
  gtk_widget_show_all(coluna);
  gtk_widget_set_no_show_all(s->linhaDaEscolha, TRUE);

  g_object_set_data_full(
      G_OBJECT(coluna), "secao", new std::shared_ptr<SecaoDosAjustesDaDazudir>(s),
      +[](gpointer p) { delete static_cast<std::shared_ptr<SecaoDosAjustesDaDazudir>*>(p); });
  dazudir_page::ouvir(coluna, motor, [fraca] {
    if (auto s = fraca.lock()) atualizarAjustesDaDazudir(*s);
  });
  atualizarAjustesDaDazudir(*s);
  return coluna;
}

} // namespace zerezi
