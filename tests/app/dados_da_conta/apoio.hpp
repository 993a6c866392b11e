#pragma once
// A signed-in account on the fake service, and short views of what it received.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace teste {

class ComConta : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    base::rodar(store->setContaLocal("ana@exemplo.com"));
    entrarNaConta();
    zerezi::ZuAccount conta;
    conta.id = "conta-ana";
    conta.email = "ana@exemplo.com";
    sincronizacaoDaConta(*estado).conta = conta;
  }

  // "METHOD /path" and " @rev" when If-Match went.
  std::vector<std::string> resumo() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos()) {
      auto im = p.cabecalho("If-Match");
      r.push_back(p.metodo + " " + p.caminho + (im ? " @" + *im : ""));
    }
    return r;
  }

  std::vector<fakes::PedidoAoServico> pedidosA(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(p);
    return r;
  }

  // Answers in turn, the last one repeated.
  static fakes::ServicoDeConta::Manipulador emSequencia(std::vector<fakes::RespostaDoServico> respostas) {
    auto n = std::make_shared<std::size_t>(0);
    return [respostas, n](const fakes::PedidoAoServico&) {
      const auto& r = respostas[std::min(*n, respostas.size() - 1)];
      ++*n;
      return r;
    };
  }
};

} // namespace teste
