#include "core/ferramentas/ferramentas.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

Ferramentas& Ferramentas::instance() {
  static Ferramentas f;
  return f;
}

base::Tarefa<RespostaFerramenta> Ferramentas::atender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto* f = CatalogoDeFerramentas::instance().porNome(pedido.nome);
  if (!f || !f->atender || !ferramentaDisponivelNestaPlataforma(pedido.nome)) {
    RespostaFerramenta r;
    r.id = pedido.id;
    r.nome = pedido.nome;
    r.ok = false;
    r.texto = "Ferramenta desconhecida: " + pedido.nome + ". Use apenas as ferramentas oferecidas.";
    r.rotulo = "Ferramenta desconhecida: " + pedido.nome;
    co_return r;
  }
  // The handler is copied: a tool registered again meanwhile must not pull
  // the running one from under its call.
  AtenderFerramenta atender = f->atender;
  const std::string id = pedido.id;
  const std::string nome = pedido.nome;
  RespostaFerramenta r = co_await atender(std::move(pedido), std::move(chamada));
  if (r.id.empty()) r.id = id;
  if (r.nome.empty()) r.nome = nome;
  co_return r;
}

} // namespace zerezi
