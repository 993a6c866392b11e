// The account's charges, receipts and credit as the account service keeps them.
#include "tests/fakes/faturas_na_conta.hpp"

#include <map>
#include <optional>

namespace fakes {

using nlohmann::json;

struct FaturasNaConta::Estado {
  struct Conta {
    std::vector<json> faturas;
    std::map<std::string, json> comprovantes;
    std::int64_t saldo = 0;
    std::vector<json> lancamentos;
    std::optional<json> creditosForcados;
  };
  std::map<std::string, Conta> contas;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  std::string mensagemDaFalha;
  std::chrono::milliseconds atraso{0};
  int atrasos = 0;
  std::function<void()> aoComprovante;
  int listagens = 0;
  int leiturasDeCreditos = 0;
  std::vector<std::string> chavesDosComprovantes;
  int recusas = 0;

  static std::string chaveDe(const PedidoAoServico& p) {
    const auto v = p.cabecalho("authorization");
    if (!v || v->rfind("Bearer ", 0) != 0) return {};
    return v->substr(7);
  }
  // The account of the request's key, or none (the request is refused).
  Conta* contaDe(const PedidoAoServico& p) {
    const auto c = contas.find(chaveDe(p));
    if (c == contas.end()) {
      ++recusas;
      return nullptr;
    }
    return &c->second;
  }
  RespostaDoServico responder(RespostaDoServico r) {
    if (atrasos > 0) {
      --atrasos;
      r.atraso = atraso;
    }
    return r;
  }
  // The scripted failure, when one is due.
  std::optional<RespostaDoServico> falha() {
    if (falhas <= 0) return std::nullopt;
    --falhas;
    return RespostaDoServico{statusDaFalha,
                             json{{"error", {{"type", "cobranca"}, {"message", mensagemDaFalha}}}}.dump()};
  }
  RespostaDoServico atender(const PedidoAoServico& p, const std::function<RespostaDoServico(Conta&)>& f) {
    Conta* c = contaDe(p);
    if (!c) return responder({401, R"({"error":{"type":"nao_autorizado","message":"Entre na sua conta."}})"});
    if (auto x = falha()) return responder(*x);
    return responder(f(*c));
  }
};

FaturasNaConta::FaturasNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  servico.responder("GET", "/zu/payments", [e](const PedidoAoServico& p) {
    ++e->listagens;
    return e->atender(p, [](Estado::Conta& c) {
      json data = json::array();
      for (const auto& f : c.faturas) data.push_back(f);
      return RespostaDoServico{200, json{{"data", data}}.dump()};
    });
  });
  servico.responderPorPrefixo("GET", "/zu/payments/", [e](const PedidoAoServico& p) {
    const std::string prefixo = "/zu/payments/", fim = "/comprovante";
    const std::string& caminho = p.caminho;
    if (caminho.size() <= prefixo.size() + fim.size() || caminho.compare(caminho.size() - fim.size(), fim.size(), fim) != 0)
      return RespostaDoServico{404, R"({"error":{"type":"nao_encontrado","message":"Rota desconhecida."}})"};
    const std::string id = caminho.substr(prefixo.size(), caminho.size() - prefixo.size() - fim.size());
    e->chavesDosComprovantes.push_back(Estado::chaveDe(p));
    if (e->aoComprovante) e->aoComprovante();
    return e->atender(p, [&id](Estado::Conta& c) {
      const auto r = c.comprovantes.find(id);
      if (r == c.comprovantes.end())
        return RespostaDoServico{404, R"({"error":{"type":"nao_encontrado","message":"Comprovante não encontrado."}})"};
      return RespostaDoServico{200, r->second.dump()};
    });
  });
  servico.responder("GET", "/zu/creditos", [e](const PedidoAoServico& p) {
    ++e->leiturasDeCreditos;
    return e->atender(p, [](Estado::Conta& c) {
      if (c.creditosForcados) {
        json corpo = std::move(*c.creditosForcados);
        c.creditosForcados.reset();
        return RespostaDoServico{200, corpo.dump()};
      }
      json lancamentos = json::array();
      for (const auto& l : c.lancamentos) lancamentos.push_back(l);
      return RespostaDoServico{200, json{{"saldo_centavos", c.saldo}, {"lancamentos", lancamentos}}.dump()};
    });
  });
}

FaturasNaConta::~FaturasNaConta() = default;

void FaturasNaConta::conta(const std::string& chave) { e_->contas[chave]; }
void FaturasNaConta::fatura(const std::string& chave, json fatura) {
  e_->contas[chave].faturas.push_back(std::move(fatura));
}
void FaturasNaConta::comprovante(const std::string& chave, const std::string& id, json comprovante) {
  e_->contas[chave].comprovantes[id] = std::move(comprovante);
}
void FaturasNaConta::saldo(const std::string& chave, std::int64_t centavos) { e_->contas[chave].saldo = centavos; }
std::int64_t FaturasNaConta::saldo(const std::string& chave) const {
  auto it = e_->contas.find(chave);
  return it == e_->contas.end() ? 0 : it->second.saldo;
}
void FaturasNaConta::lancamento(const std::string& chave, json lancamento) {
  e_->contas[chave].lancamentos.push_back(std::move(lancamento));
}
void FaturasNaConta::responderCreditos(const std::string& chave, json corpo) {
  e_->contas[chave].creditosForcados = std::move(corpo);
}
void FaturasNaConta::falhar(unsigned status, int vezes, std::string mensagem) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
  e_->mensagemDaFalha = std::move(mensagem);
}
void FaturasNaConta::atrasar(std::chrono::milliseconds atraso, int vezes) {
  e_->atraso = atraso;
  e_->atrasos = vezes;
}
void FaturasNaConta::aoPedirComprovante(std::function<void()> f) { e_->aoComprovante = std::move(f); }
int FaturasNaConta::listagens() const { return e_->listagens; }
int FaturasNaConta::leiturasDeCreditos() const { return e_->leiturasDeCreditos; }
std::vector<std::string> FaturasNaConta::chavesDosComprovantes() const { return e_->chavesDosComprovantes; }
int FaturasNaConta::recusas() const { return e_->recusas; }

void FaturasNaConta::exemplos(const std::string& chave) {
  conta(chave);
  const std::int64_t agora =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::int64_t dia = 86400;
  // A month of a plan each, newest first: a waiting Pix, then paid months
  // with a few expired and one of a status the page does not know.
  fatura(chave, {{"id", "fat-0"}, {"status", "waiting"}, {"criado_em", agora - dia}, {"valor_centavos", 4990},
                 {"metodo", "pix"}});
  fatura(chave, {{"id", "fat-1"}, {"status", "pending"}, {"criado_em", agora - 3 * dia}, {"valor_centavos", 1990},
                 {"metodo", "card"}});
  for (int i = 2; i < 48; ++i) {
    const std::string id = "fat-" + std::to_string(i);
    const char* status = i % 11 == 0 ? "expired" : i == 17 ? "refunded" : "paid";
    const bool pix = i % 3 == 0;
    const std::int64_t valor = i % 5 == 0 ? 9990 : 4990;
    const std::int64_t criado = agora - std::int64_t(i) * 30 * dia;
    fatura(chave, {{"id", id}, {"status", status}, {"criado_em", criado}, {"valor_centavos", valor},
                   {"metodo", pix ? "pix" : "card"}});
    if (std::string(status) == "paid" && i != 4)
      comprovante(chave, id,
                  {{"produto", valor == 9990 ? "Plano Pro — mensal" : "Plano Plus — mensal"},
                   {"numero", "ZR-2026-" + std::to_string(100000 + i)},
                   {"valor_centavos", valor},
                   {"metodo", pix ? "pix" : "card"},
                   {"pago_em", criado + 600},
                   {"emitente", "Varnoque Serviços Digitais Ltda. · CNPJ 00.000.000/0001-00 · São Paulo, SP"}});
  }
  saldo(chave, 2375);
  lancamento(chave, {{"tipo", "credito"}, {"centavos", 5000}, {"quando", agora - 10 * dia}, {"origem", "recarga-pix"}});
  lancamento(chave, {{"tipo", "uso"},
                     {"centavos", 412},
                     {"entrada", 120000},
                     {"saida", 8200},
                     {"quando", agora - 2 * dia},
                     {"modelo", "zerezi-pro"},
                     {"origem", "app"}});
  lancamento(chave, {{"tipo", "uso"},
                     {"centavos", 1890},
                     {"entrada", 640000},
                     {"saida", 51000},
                     {"quando", agora - dia},
                     {"modelo", "zerezi-codigo"},
                     {"origem", "chave-api"}});
  lancamento(chave, {{"tipo", "credito"}, {"centavos", 500}, {"quando", agora - 3600}, {"origem", "Bônus de boas-vindas"}});
  lancamento(chave, {{"tipo", "uso"}, {"centavos", 823}, {"quando", agora - 600}, {"origem", "app"}});
}

} // namespace fakes
