#include "dazudirs/mascote_desktop.hpp"

#include <stdexcept>

#include "motor/canal.hpp"
#include "motor/entrada.hpp"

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

std::function<void(GtkWidget* vista)>& montagemDaVista() {
  static std::function<void(GtkWidget*)> montar;
  return montar;
}

base::Tarefa<void> iniciarJanelaDoMascote(motor::Aplicativo& app, std::string prefixo) {
  if (prefixo.empty()) throw std::invalid_argument("mascot side-file prefix is empty");
  const auto& montar = montagemDaVista();
  if (!montar) throw std::runtime_error("the mascot view is not installed");
  montar(app.conteudo());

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
