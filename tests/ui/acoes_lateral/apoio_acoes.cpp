#include "tests/ui/acoes_lateral/apoio_acoes.hpp"

#include <chrono>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"

using namespace std::chrono_literals;

namespace teste {

void AcoesTeste::SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

void AcoesTeste::SetUp() {
  ComServico::SetUp();
  zerezi::GanchosDasAcoes::instance() = {};
  zerezi::instalarAcoesDaLateral(*estado);
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
  GtkWidget* sobre = gtk_overlay_new();
  lateral = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(lateral, "barra_lateral");
  linha = gtk_button_new_with_label("linha");
  cabecalho = gtk_button_new_with_label("cabecalho");
  gtk_box_pack_start(GTK_BOX(lateral), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lateral), linha, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(sobre), lateral);
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  gtk_widget_show_all(janela);
  EXPECT_TRUE(esperarAte([&] { return gtk_widget_get_mapped(linha); }));
  girar(50ms);
}

void AcoesTeste::TearDown() {
  // Whatever is still open goes first, with the actions waiting on it.
  zerezi::instalarAcoesDaLateral(*estado);
  GList* lista = gtk_window_list_toplevels();
  for (GList* l = lista; l; l = l->next) g_object_ref(l->data);
  for (GList* l = lista; l; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (GTK_IS_DIALOG(w) || g_strcmp0(gtk_widget_get_name(w), "painel-mover-para-pasta") == 0) gtk_widget_destroy(w);
  }
  g_list_free_full(lista, g_object_unref);
  gtk_widget_destroy(janela);
  girar(30ms);
  zerezi::GanchosDasAcoes::instance() = {};
  ComServico::TearDown();
}

GtkWidget* AcoesTeste::aberto(const std::string& nome) {
  GtkWidget* achado = nullptr;
  GList* lista = gtk_window_list_toplevels();
  for (GList* l = lista; l && !achado; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (!gtk_widget_get_visible(w)) continue;
    for (GtkWidget* c : todos(w, [&](GtkWidget* x) { return nome == gtk_widget_get_name(x); })) {
      if (gtk_widget_is_visible(c)) {
        achado = c;
        break;
      }
    }
  }
  g_list_free(lista);
  return achado;
}

GtkWidget* AcoesTeste::esperarAberto(const std::string& nome) {
  GtkWidget* w = nullptr;
  esperarAte([&] { return (w = aberto(nome)) != nullptr; }, 3000ms);
  return w;
}

void AcoesTeste::escolher(const std::string& menu, const std::string& item) {
  GtkWidget* m = esperarAberto(menu);
  ASSERT_NE(m, nullptr) << menu;
  GtkWidget* i = achar(m, item);
  ASSERT_NE(i, nullptr) << item;
  if (GTK_IS_MENU_SHELL(m)) gtk_menu_shell_activate_item(GTK_MENU_SHELL(m), i, TRUE);
  else gtk_button_clicked(GTK_BUTTON(i));
  girar(30ms);
}

void AcoesTeste::responder(const std::string& dialogo, const std::string& resposta, const char* texto) {
  GtkWidget* d = esperarAberto(dialogo);
  ASSERT_NE(d, nullptr) << dialogo;
  if (texto) gtk_entry_set_text(GTK_ENTRY(achar(d, "dialogo-campo")), texto);
  GtkWidget* b = achar(d, "dialogo-botao-" + resposta);
  ASSERT_NE(b, nullptr) << resposta;
  gtk_button_clicked(GTK_BUTTON(b));
  girar(30ms);
}

std::string AcoesTeste::textoDoDialogo(const std::string& dialogo) {
  GtkWidget* d = esperarAberto(dialogo);
  return d ? textoDe(achar(d, "dialogo-texto")) : "";
}

std::vector<std::string> AcoesTeste::rotulos(GtkWidget* raiz) {
  std::vector<std::string> r;
  for (GtkWidget* w : todos(raiz, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r.push_back(textoDe(w));
  return r;
}

bool AcoesTeste::avisou(const std::string& texto) const {
  return !todos(janela, [&](GtkWidget* w) {
            return GTK_IS_LABEL(w) && textoDe(w).find(texto) != std::string::npos;
          }).empty();
}

void AcoesTeste::esconderTodos() { zerezi::esconderAvisos(lateral); }

void AcoesTeste::recarregar() { base::rodar(listaDeConversas(*estado).refreshConversations()); }

} // namespace teste
