#include "dazudirs/mascote_desktop.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "motor/vista.hpp"

namespace zerezi {
namespace mascote_desktop {
namespace {

base::Tarefa<void> chamar(motor::CanalDeMetodo& canal, const char* metodo) {
  motor::Resposta r = co_await canal.chamar(metodo, motor::Valor());
  if (r.ok()) co_return;
  if (r.tipo == motor::Resposta::Tipo::naoImplementado)
    throw std::runtime_error(std::string("zerezi/dazudir_janela.") + metodo + ": not implemented");
  throw std::runtime_error(std::string("zerezi/dazudir_janela.") + metodo + ": " + r.codigo + ": " + r.mensagem);
}

} // namespace

base::Tarefa<void> iniciarJanelaDoMascote(motor::Aplicativo& app, std::string prefixo) {
  if (prefixo.empty()) throw std::invalid_argument("mascot side-file prefix is empty");
  GtkWidget* vista = app.conteudo();
  if (!vista || !GTK_IS_CONTAINER(vista)) throw std::runtime_error("the engine view is missing");
  if (motor::vista::eVista(vista) && !motor::vista::definirCorDeFundo(vista, "rgba(0,0,0,0)"))
    throw std::runtime_error("the engine view refused a transparent background");
  if (GtkWidget* antigo = gtk_bin_get_child(GTK_BIN(vista))) gtk_container_remove(GTK_CONTAINER(vista), antigo);
  // The mascot's own view arrives with the companion pages; an empty box
  // keeps the window transparent until then.
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "mascote_desktop");
  gtk_widget_set_size_request(caixa, 168, 280);
  gtk_widget_show(caixa);
  gtk_container_add(GTK_CONTAINER(vista), caixa);

  motor::CanalDeMetodo canal(app.mensageiro(), "zerezi/dazudir_janela");
  co_await chamar(canal, "transparencia");
  co_await chamar(canal, "mostrarSemFoco");
}

} // namespace mascote_desktop

MascoteDesktop& MascoteDesktop::instance() {
  static MascoteDesktop m;
  return m;
}

void MascoteDesktop::ligar(bool ligado) { ligado_ = ligado; }

} // namespace zerezi
