// Every account's charges as the account service lists them for staff.
#include "tests/fakes/faturas_admin_na_conta.hpp"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

struct FaturasAdminNaConta::Estado : EquipeNaConta {
  std::vector<json> cobrancas; // newest first
  std::vector<std::string> limites;
  FalhasPlanejadas planejadas;
  std::string moeda = "BRL";
  std::optional<std::string> cru;

  RespostaDoServico listar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    const std::string limite = campos.count("limite") ? campos.at("limite") : "";
    limites.push_back(limite);
    std::chrono::milliseconds atrasoDesta{0};
    if (auto f = planejadas.proxima("Falha ao listar as cobranças.", atrasoDesta)) return *f;
    if (cru) {
      RespostaDoServico r{200, *cru};
      r.atraso = atrasoDesta;
      return r;
    }
    const std::size_t maximo = limite.empty() ? 50 : static_cast<std::size_t>(std::max(0, std::atoi(limite.c_str())));
    json lista = json::array();
    long long faturado = 0, pendente = 0;
    for (const json& c : cobrancas) {
      if (lista.size() >= maximo) break;
      lista.push_back(c);
      const std::string status = c.value("status", "");
      const long long valor = c.contains("valor_centavos") && c["valor_centavos"].is_number()
                                  ? c["valor_centavos"].get<long long>()
                                  : 0;
      if (status == "paid") faturado += valor;
      if (status == "pending" || status == "waiting") pendente += valor;
    }
    RespostaDoServico r{200, json{{"data", lista},
                                  {"moeda", moeda},
                                  {"faturado_centavos", faturado},
                                  {"pendente_centavos", pendente}}
                                 .dump()};
    r.atraso = atrasoDesta;
    return r;
  }
};

FaturasAdminNaConta::FaturasAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/faturas", [e](const PedidoAoServico& p) { return e->listar(p); });
}

// The route keeps the state alive as long as the service lives.
FaturasAdminNaConta::~FaturasAdminNaConta() = default;

void FaturasAdminNaConta::cobranca(json cobranca) {
  e_->cobrancas.insert(e_->cobrancas.begin(), std::move(cobranca));
}

void FaturasAdminNaConta::moeda(std::string codigo) { e_->moeda = std::move(codigo); }

void FaturasAdminNaConta::respostaCrua(std::optional<std::string> corpo) { e_->cru = std::move(corpo); }

void FaturasAdminNaConta::falhar(unsigned status, int vezes) { e_->planejadas.falhar(status, vezes); }

void FaturasAdminNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->planejadas.atraso = atraso; }

std::vector<std::string> FaturasAdminNaConta::limitesPedidos() const { return e_->limites; }

int FaturasAdminNaConta::recusas() const { return e_->recusas; }

void FaturasAdminNaConta::exemplos() {
  const long long agora = static_cast<long long>(std::time(nullptr));
  const long long dia = 24 * 3600;
  struct Linha {
    const char* id;
    const char* nome;
    const char* email;
    const char* plano;
    const char* planoNome;
    long long valor;
    const char* status;
    const char* metodo;
    long long haDias;
  };
  // Oldest first: each is listed before the earlier ones.
  const Linha linhas[] = {
      {"cob_1001", "Ana Souza", "ana@exemplo.com", "pro", "Pro mensal", 4990, "paid", "pix", 40},
      {"cob_1002", "Bruno Lima", "bruno@exemplo.com", "plus", "Plus mensal", 2990, "expired", "pix", 33},
      {"cob_1003", "Carla Dias", "carla@exemplo.com", "pro_anual", "Pro anual", 47900, "paid", "cartao", 21},
      {"cob_1004", "Diego Alves", "diego@exemplo.com", "plus", "Plus mensal", 2990, "canceled", "cartao", 14},
      {"cob_1005", "Eva Martins", "eva@exemplo.com", "pro", "Pro mensal", 4990, "paid", "cartao", 9},
      {"cob_1006", "Fábio Rocha", "fabio@exemplo.com", "pro", "Pro mensal", 4990, "waiting", "cartao", 3},
      {"cob_1007", "Gabi Nunes", "gabi@exemplo.com", "plus", "Plus mensal", 2990, "pending", "pix", 1},
      {"cob_1008", "Helena Castro", "helena@exemplo.com", "equipe", "Equipe mensal", 19900, "pending", "pix", 0},
  };
  for (const Linha& l : linhas)
    cobranca({{"id", l.id},
              {"nome", l.nome},
              {"email", l.email},
              {"plano", l.plano},
              {"plano_nome", l.planoNome},
              {"criado_em", agora - l.haDias * dia - 3600},
              {"valor_centavos", l.valor},
              {"status", l.status},
              {"metodo", l.metodo}});
}

} // namespace fakes
