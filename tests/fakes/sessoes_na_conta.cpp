// The account's devices as the account service keeps them.
#include "tests/fakes/sessoes_na_conta.hpp"

#include <chrono>
#include <map>
#include <optional>

namespace fakes {

using nlohmann::json;

struct SessoesNaConta::Estado {
  std::map<std::string, std::vector<json>> porChave;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  std::optional<json> listaForcada;
  std::function<void()> aoListar;
  int listagens = 0;
  int remocoes = 0;

  static std::optional<std::string> chaveDe(const PedidoAoServico& p) {
    const auto v = p.cabecalho("authorization");
    if (!v || v->rfind("Bearer ", 0) != 0 || v->size() <= 7) return std::nullopt;
    return v->substr(7);
  }
  static RespostaDoServico recusa() {
    return {401, R"({"error":{"type":"nao_autorizado","message":"Entre na sua conta."}})"};
  }
  std::optional<RespostaDoServico> falha() {
    if (falhas <= 0) return std::nullopt;
    --falhas;
    return RespostaDoServico{statusDaFalha, R"({"error":{"type":"sessoes","message":"Não deu para ler os aparelhos."}})"};
  }
  void guardar(const std::string& chave, json a) {
    auto& lista = porChave[chave];
    for (auto& x : lista)
      if (x.value("aparelho_id", "") == a.value("aparelho_id", "")) {
        x = std::move(a);
        return;
      }
    lista.push_back(std::move(a));
  }
  static std::int64_t agora() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
};

SessoesNaConta::SessoesNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  servico.responder("POST", "/zu/sessoes", [e](const PedidoAoServico& p) {
    const auto chave = Estado::chaveDe(p);
    if (!chave) return Estado::recusa();
    if (auto f = e->falha()) return *f;
    json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.contains("aparelho_id"))
      return RespostaDoServico{400, R"({"error":{"type":"pedido","message":"Falta o aparelho."}})"};
    json a = {{"aparelho_id", corpo["aparelho_id"]}, {"nome", corpo.value("nome", "")},
              {"plataforma", corpo.value("plataforma", "")}, {"versao", corpo.value("versao", "")},
              {"vista_em", Estado::agora()}};
    e->guardar(*chave, std::move(a));
    return RespostaDoServico{200, R"({"ok":true})"};
  });
  servico.responder("GET", "/zu/sessoes", [e](const PedidoAoServico& p) {
    ++e->listagens;
    if (e->aoListar) e->aoListar();
    const auto chave = Estado::chaveDe(p);
    if (!chave) return Estado::recusa();
    if (auto f = e->falha()) return *f;
    if (e->listaForcada) {
      json corpo = std::move(*e->listaForcada);
      e->listaForcada.reset();
      return RespostaDoServico{200, corpo.dump()};
    }
    const std::string este = p.cabecalho("x-zerezi-aparelho").value_or("");
    json data = json::array();
    for (json a : e->porChave[*chave]) {
      a["este"] = !este.empty() && a.value("aparelho_id", "") == este;
      data.push_back(std::move(a));
    }
    return RespostaDoServico{200, json{{"data", data}}.dump()};
  });
  servico.responder("DELETE", "/zu/sessoes", [e](const PedidoAoServico& p) {
    const auto chave = Estado::chaveDe(p);
    if (!chave) return Estado::recusa();
    if (auto f = e->falha()) return *f;
    ++e->remocoes;
    const std::string este = p.cabecalho("x-zerezi-aparelho").value_or("");
    std::erase_if(e->porChave[*chave], [&](const json& a) { return a.value("aparelho_id", "") != este; });
    return RespostaDoServico{200, R"({"ok":true})"};
  });
  servico.responderPorPrefixo("DELETE", "/zu/sessoes/", [e](const PedidoAoServico& p) {
    const auto chave = Estado::chaveDe(p);
    if (!chave) return Estado::recusa();
    if (auto f = e->falha()) return *f;
    ++e->remocoes;
    const std::string id = p.caminho.substr(std::string("/zu/sessoes/").size());
    auto& lista = e->porChave[*chave];
    const auto antes = lista.size();
    std::erase_if(lista, [&](const json& a) { return a.value("aparelho_id", "") == id; });
    if (lista.size() == antes)
      return RespostaDoServico{404, R"({"error":{"type":"nao_encontrado","message":"Aparelho não encontrado."}})"};
    return RespostaDoServico{200, R"({"ok":true})"};
  });
}

// The routes keep the state alive as long as the service lives.
SessoesNaConta::~SessoesNaConta() = default;

void SessoesNaConta::adicionar(const std::string& chave, json aparelho) { e_->guardar(chave, std::move(aparelho)); }

std::vector<json> SessoesNaConta::aparelhos(const std::string& chave) const {
  auto it = e_->porChave.find(chave);
  return it == e_->porChave.end() ? std::vector<json>{} : it->second;
}

void SessoesNaConta::falhar(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
}

void SessoesNaConta::responderLista(json corpo) { e_->listaForcada = std::move(corpo); }

void SessoesNaConta::aoListar(std::function<void()> f) { e_->aoListar = std::move(f); }

int SessoesNaConta::listagens() const { return e_->listagens; }

int SessoesNaConta::remocoes() const { return e_->remocoes; }

} // namespace fakes
