// The answer-ratings scoreboard as the account service answers staff.
#include "tests/fakes/feedback_admin_na_conta.hpp"

#include <map>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

struct FeedbackAdminNaConta::Estado : EquipeNaConta {
  json padrao = json::object();
  std::map<std::string, json> porPeriodo; // by the `days` text
  std::vector<std::string> dias;
  FalhasPlanejadas planejadas;

  RespostaDoServico responder(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const auto campos = camposDaConsulta(p.consulta);
    const std::string d = campos.count("days") ? campos.at("days") : "";
    dias.push_back(d);
    RespostaDoServico r;
    if (auto f = planejadas.proxima("Falha ao montar o placar.", r.atraso)) return *f;
    const auto it = porPeriodo.find(d);
    r.corpo = (it != porPeriodo.end() ? it->second : padrao).dump();
    return r;
  }
};

FeedbackAdminNaConta::FeedbackAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/feedback", [e](const PedidoAoServico& p) { return e->responder(p); });
}

// The route keeps the state alive as long as the service lives.
FeedbackAdminNaConta::~FeedbackAdminNaConta() = default;

void FeedbackAdminNaConta::placar(json resposta) { e_->padrao = std::move(resposta); }

void FeedbackAdminNaConta::placar(int dias, json resposta) { e_->porPeriodo[std::to_string(dias)] = std::move(resposta); }

void FeedbackAdminNaConta::falhar(unsigned status, int vezes) { e_->planejadas.falhar(status, vezes); }

void FeedbackAdminNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->planejadas.atraso = atraso; }

std::vector<std::string> FeedbackAdminNaConta::diasPedidos() const { return e_->dias; }

int FeedbackAdminNaConta::recusas() const { return e_->recusas; }

namespace {

// One group of a breakdown, its rate computed as the service does.
json grupo(const std::string& nome, int up, int down) {
  const int total = up + down;
  return {{"name", nome},
          {"total", total},
          {"up", up},
          {"down", down},
          {"positive_rate", total ? static_cast<double>(up) / total : 0.0}};
}

// A scoreboard whose totals are the sums of its groups, every group scaled by `f`.
json placarEm(int f) {
  const std::vector<std::tuple<std::string, int, int>> modelos = {
      {"zerezi-pro", 140, 12}, {"gpt-4.1", 61, 9}, {"claude-sonnet-4", 52, 4}, {"gemini-2.5-flash", 23, 7},
      {"unknown", 3, 2}};
  int up = 0, down = 0;
  json lista = json::array();
  for (const auto& [nome, u, d] : modelos) {
    lista.push_back(grupo(nome, u * f, d * f));
    up += u * f;
    down += d * f;
  }
  const int total = up + down;
  return {{"total", total},
          {"up", up},
          {"down", down},
          {"positive_rate", static_cast<double>(up) / total},
          {"models", lista},
          {"providers", json::array({grupo("zerezi", 140 * f, 12 * f), grupo("openai", 61 * f, 9 * f),
                                     grupo("anthropic", 52 * f, 4 * f), grupo("gemini", 23 * f, 7 * f),
                                     grupo("", 3 * f, 2 * f)})},
          {"platforms", json::array({grupo("linux", 121 * f, 11 * f), grupo("windows", 98 * f, 14 * f),
                                     grupo("macos", 60 * f, 9 * f)})},
          {"modes", json::array({grupo("chat", 190 * f, 19 * f), grupo("coder", 74 * f, 12 * f),
                                 grupo("missao", 15 * f, 3 * f)})},
          {"reasons", json::array({grupo("incorrect", 0, 11 * f), grupo("tool_failed", 0, 8 * f),
                                   grupo("ignored_request", 0, 6 * f), grupo("looped", 0, 4 * f),
                                   grupo("unclear", 0, 3 * f), grupo("without_reason", 0, 2 * f)})}};
}

} // namespace

void FeedbackAdminNaConta::exemplos() {
  placar(7, placarEm(1));
  placar(30, placarEm(4));
  placar(90, placarEm(11));
}

} // namespace fakes
