// The account's Google connection as the account service reports it.
#include "tests/fakes/google_na_conta.hpp"

#include <nlohmann/json.hpp>

namespace fakes {

struct GoogleNaConta::Estado {
  bool conectado = false;
  std::vector<std::string> escopos;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  int consultas = 0;
  std::function<void()> aoConsultar;

  RespostaDoServico atender(const PedidoAoServico& p) {
    ++consultas;
    if (aoConsultar) aoConsultar();
    const auto chave = p.cabecalho("authorization");
    if (!chave || chave->rfind("Bearer ", 0) != 0 || chave->size() <= 7)
      return {401, R"({"error":{"type":"nao_autorizado","message":"Entre na sua conta."}})"};
    if (falhas > 0) {
      --falhas;
      return {statusDaFalha, R"({"error":{"type":"google","message":"Falha do Google."}})"};
    }
    nlohmann::json corpo = {{"conectado", conectado}};
    if (conectado) {
      std::string texto;
      for (const auto& e : escopos) texto += (texto.empty() ? "" : " ") + e;
      corpo["escopos"] = texto;
    }
    return {200, corpo.dump()};
  }
};

GoogleNaConta::GoogleNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  servico.responder("GET", "/zu/google", [e](const PedidoAoServico& p) { return e->atender(p); });
}

// The route keeps the state alive as long as the service lives.
GoogleNaConta::~GoogleNaConta() = default;

void GoogleNaConta::conectar(std::vector<std::string> escopos) {
  e_->conectado = true;
  e_->escopos = std::move(escopos);
}

void GoogleNaConta::desconectar() {
  e_->conectado = false;
  e_->escopos.clear();
}

void GoogleNaConta::falhar(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
}

void GoogleNaConta::aoConsultar(std::function<void()> f) { e_->aoConsultar = std::move(f); }

int GoogleNaConta::consultas() const { return e_->consultas; }

} // namespace fakes
