// The services the entry wires, each reached through one function.
#include <gtk/gtk.h>

#include "app/estado/app_state.hpp"
#include "app/inicio/arranque_privado.hpp"
#include "base/linha_de_comando.hpp"
#include "motor/entrada.hpp"

namespace zerezi::arranque {

namespace {
void encher(motor::Aplicativo* app, GtkWidget* w) {
  GtkWidget* bin = app->conteudo();
  if (GtkWidget* velho = gtk_bin_get_child(GTK_BIN(bin))) gtk_container_remove(GTK_CONTAINER(bin), velho);
  gtk_widget_show_all(w);
  gtk_container_add(GTK_CONTAINER(bin), w);
}
} // namespace

bool tentarJanelaDeMensagens(motor::Aplicativo*, const std::vector<std::string>& args) {
  if (base::mencionaJanelaDeMensagens(args)) throw ErroDeArgumentosDeMensagens("janela de mensagens");
  return false;
}

base::Tarefa<void> iniciarMascote(motor::Aplicativo*, std::string) {
  throw std::runtime_error("janela do mascote indisponível");
  co_return;
}

std::optional<ConfigFlutuante> configFlutuante(const std::vector<std::string>&) { return std::nullopt; }
void instalarProvedorDaSobreposicao() {}
void contarRelato(const std::string&, const std::string&, const std::string&, const std::string&) {}
std::string tipoDoErroSolto(const std::string&) { return "crash"; }
void instalarErroNaTela() {}
void prepararBandeja(bool) {}
void prepararAvisosLocais() {}

base::Tarefa<void> mostrarArranque(motor::Aplicativo* app) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "tela_arranque");
  encher(app, caixa);
  co_return;
}

base::Tarefa<void> carregarVersao() { co_return; }
void darGanchosAoAtualizador(AppState&) {}
void iniciarIaLocal() {}
void iniciarAtualizadorDeProvedores() {}
void prepararPermissoes(AppState&) {}
void prepararPerguntas(AppState&) {}
void vigiarStatusDasConversas(AppState&) {}
base::Tarefa<void> prepararAreaDeTrabalho(AppState&) { co_return; }
void iniciarIntegracaoNavegador() {}
void darOperacoesDoNavegador(AppState&) {}
base::Tarefa<void> restaurarJanela() { co_return; }

void mostrarArranqueQuebrado(motor::Aplicativo* app, const std::string& erro, const std::string&) {
  GtkWidget* l = gtk_label_new(erro.c_str());
  gtk_widget_set_name(l, "arranque_quebrado");
  encher(app, l);
}

base::Tarefa<void> ocultarBarraDoSistema() { co_return; }

void rodarVista(motor::Aplicativo* app, const std::optional<ConfigFlutuante>&) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "conteudo_do_app");
  encher(app, caixa);
}

void iniciarVigiaDeTravamento(AppState&) {}
void vigiarJanelaPrincipal(const ConfigFlutuante&) {}
void ligarServicosDepoisDoQuadro(AppState&) {}
void iniciarDeepLinks(AppState&, const std::vector<std::string>&) {}
void darLinkDoAvisoAoPush() {}

} // namespace zerezi::arranque
