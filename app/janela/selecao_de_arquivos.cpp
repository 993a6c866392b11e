#include "app/janela/selecao_de_arquivos.hpp"

#include <stdexcept>

#include "app/janela/canal_do_plugin.hpp"

namespace zerezi {

namespace {
CanalDoPlugin& plugin() {
  static CanalDoPlugin p("selecao_de_arquivos");
  return p;
}
} // namespace

SelecaoDeArquivos& SelecaoDeArquivos::instance() {
  static SelecaoDeArquivos s;
  return s;
}

void SelecaoDeArquivos::usarMensageiro(const motor::Mensageiro& m) { plugin().usarMensageiro(m); }

base::Tarefa<std::vector<std::string>> SelecaoDeArquivos::escolher(PedidoDeSelecao pedido) {
  motor::CanalDeMetodo* canal = plugin().canal();
  if (!canal) throw std::runtime_error("seletor de arquivos indisponível");
  motor::Lista grupos;
  for (auto& g : pedido.grupos) {
    motor::Lista mimes;
    for (auto& m : g.mimes) mimes.emplace_back(std::move(m));
    grupos.emplace_back(motor::Mapa{{"rotulo", std::move(g.rotulo)}, {"mimes", std::move(mimes)}});
  }
  auto espera = canal->chamar("abrir", motor::Mapa{{"titulo", std::move(pedido.titulo)},
                                                   {"varios", pedido.varios},
                                                   {"grupos", std::move(grupos)}});
  motor::Resposta r = co_await espera;
  if (!r.ok()) throw std::runtime_error(r.mensagem.empty() ? "seletor de arquivos indisponível" : r.mensagem);
  std::vector<std::string> caminhos;
  if (r.valor.eLista())
    for (const auto& c : r.valor.lista())
      if (c.eTexto() && !c.texto().empty()) caminhos.push_back(c.texto());
  co_return caminhos;
}

} // namespace zerezi
