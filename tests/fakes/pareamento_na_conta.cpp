// Pairing boxes as the account service keeps them: opaque text under an opaque id.
#include "tests/fakes/pareamento_na_conta.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

namespace fakes {

namespace {

constexpr const char* kRota = "/v1/zu/pareamento";

bool levaChave(const PedidoAoServico& p) {
  for (const auto& [nome, valor] : p.cabecalhos) {
    std::string n;
    for (char c : nome) n.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (n == "authorization" || n == "x-zerezi-key" || n == "x-api-key" || n.find("chave") != std::string::npos)
      return true;
  }
  return false;
}

} // namespace

struct PareamentoNaConta::Estado {
  std::map<std::string, std::string> caixas;
  int conflitos = 0;
  bool conflitoComCorpo = true;
  int semCaixa = 0;
  bool tokenVazio = false;
  long vida = 120;
  int publicacoes = 0, buscas = 0, apagamentos = 0, comChave = 0;
  long ultimaExpiracao = 0;

  void anotar(const PedidoAoServico& p) {
    if (levaChave(p)) ++comChave;
  }

  RespostaDoServico publicar(const PedidoAoServico& p) {
    anotar(p);
    ++publicacoes;
    if (conflitos > 0) {
      --conflitos;
      if (!conflitoComCorpo) return {409, ""};
      return {409, R"({"error":{"type":"pairing_id_taken","message":"Este código já está em uso."}})"};
    }
    const auto j = nlohmann::json::parse(p.corpo, nullptr, false);
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("token") ||
        !j["token"].is_string())
      return {400, R"({"error":{"type":"invalid_request","message":"Pedido inválido."}})"};
    const std::string id = j["id"];
    if (caixas.count(id))
      return {409, R"({"error":{"type":"pairing_id_taken","message":"Este código já está em uso."}})"};
    caixas[id] = j["token"];
    const auto agora = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    ultimaExpiracao = static_cast<long>(agora) + vida;
    return {201, nlohmann::json{{"ok", true}, {"expira_em", ultimaExpiracao}}.dump()};
  }

  std::string idDe(const PedidoAoServico& p) const { return p.caminho.substr(std::string(kRota).size() + 1); }

  RespostaDoServico buscar(const PedidoAoServico& p) {
    anotar(p);
    ++buscas;
    if (semCaixa > 0) {
      --semCaixa;
      return {404, ""};
    }
    const auto it = caixas.find(idDe(p));
    if (it == caixas.end())
      return {404, R"({"error":{"type":"pairing_not_found","message":"Pareamento não encontrado."}})"};
    if (tokenVazio) return {200, "{}"};
    return {200, nlohmann::json{{"token", it->second}}.dump()};
  }

  RespostaDoServico apagar(const PedidoAoServico& p) {
    anotar(p);
    ++apagamentos;
    caixas.erase(idDe(p));
    return {204, ""};
  }
};

PareamentoNaConta::PareamentoNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  servico.responder("POST", kRota, [e](const PedidoAoServico& p) { return e->publicar(p); });
  const std::string prefixo = std::string(kRota) + "/";
  servico.responderPorPrefixo("GET", prefixo, [e](const PedidoAoServico& p) { return e->buscar(p); });
  servico.responderPorPrefixo("DELETE", prefixo, [e](const PedidoAoServico& p) { return e->apagar(p); });
  base_ = servico.endereco() + "/v1";
}

// The routes keep the state alive as long as the service lives.
PareamentoNaConta::~PareamentoNaConta() = default;

std::string PareamentoNaConta::base() const { return base_; }

void PareamentoNaConta::conflitar(int vezes, bool comCorpo) {
  e_->conflitos = vezes;
  e_->conflitoComCorpo = comCorpo;
}

void PareamentoNaConta::naoEncontrar(int vezes) { e_->semCaixa = vezes; }
void PareamentoNaConta::tokenVazio(bool vazio) { e_->tokenVazio = vazio; }
void PareamentoNaConta::vida(long segundos) { e_->vida = segundos; }

const std::map<std::string, std::string>& PareamentoNaConta::caixas() const { return e_->caixas; }
int PareamentoNaConta::publicacoes() const { return e_->publicacoes; }
int PareamentoNaConta::buscas() const { return e_->buscas; }
int PareamentoNaConta::apagamentos() const { return e_->apagamentos; }
int PareamentoNaConta::comChave() const { return e_->comChave; }
long PareamentoNaConta::ultimaExpiracao() const { return e_->ultimaExpiracao; }

} // namespace fakes
