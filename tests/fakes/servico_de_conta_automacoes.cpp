// The account's copy of each device's automations on the fake service.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::AutomacoesDaConta {
  std::vector<json> registros;

  static std::string texto(const json& m, const char* chave) {
    auto it = m.find(chave);
    if (it == m.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
  }
  static std::int64_t inteiro(const json& m, const char* chave) {
    auto it = m.find(chave);
    return it != m.end() && it->is_number() ? it->get<std::int64_t>() : 0;
  }
  static bool apagado(const json& m) { return m.value("apagada", json(false)) == json(true); }

  json* achar(const std::string& aparelho, const std::string& id) {
    for (auto& r : registros)
      if (texto(r, "aparelho_id") == aparelho && texto(r, "id") == id) return &r;
    return nullptr;
  }

  json sincronizar(const json& corpo) {
    const std::string aparelho = texto(corpo, "aparelho_id");
    for (const auto& e : corpo.value("automacoes", json::array())) {
      if (!e.is_object()) continue;
      const std::string id = texto(e, "id");
      json* atual = achar(aparelho, id);
      const std::int64_t revisao = inteiro(e, "revisao");
      if (apagado(e)) {
        // An edit made elsewhere after the deletion wins.
        json lapide = {{"id", id}, {"apagada", true}, {"aparelho_id", aparelho}, {"revisao", revisao}};
        if (!atual) registros.push_back(std::move(lapide));
        else if (apagado(*atual) || inteiro(*atual, "revisao") <= revisao) *atual = std::move(lapide);
        continue;
      }
      if (atual && apagado(*atual) && inteiro(*atual, "revisao") >= revisao) continue;
      if (atual && !apagado(*atual) && inteiro(*atual, "revisao") > revisao) {
        // Edited elsewhere since: that edit stays, the device's confirmation counts.
        (*atual)["executar_agora_confirmado_em"] =
            std::max(inteiro(*atual, "executar_agora_confirmado_em"), inteiro(e, "executar_agora_confirmado_em"));
        continue;
      }
      json novo = e;
      novo["aparelho_id"] = aparelho;
      novo.erase("pendente_sync");
      if (atual && !apagado(*atual)) {
        for (const char* marca : {"executar_agora_em", "executar_agora_confirmado_em"})
          novo[marca] = std::max(inteiro(*atual, marca), inteiro(e, marca));
      }
      if (atual) *atual = std::move(novo);
      else registros.push_back(std::move(novo));
    }
    return json{{"data", registros}};
  }
};

ServicoDeConta::AutomacoesDaConta& ServicoDeConta::contaDeAutomacoes() {
  if (!automacoes_) automacoes_ = {new AutomacoesDaConta, [](AutomacoesDaConta* a) { delete a; }};
  return *automacoes_;
}

void ServicoDeConta::atenderAutomacoes() {
  contaDeAutomacoes();
  responder("POST", "/zu/automacoes/sync", [a = automacoes_.get()](const PedidoAoServico& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return RespostaDoServico{400, R"({"error":{"message":"corpo inválido"}})"};
    return RespostaDoServico{200, a->sincronizar(corpo).dump()};
  });
}

std::vector<json>& ServicoDeConta::automacoesNaConta() {
  return contaDeAutomacoes().registros;
}

json* ServicoDeConta::automacaoNaConta(const std::string& aparelho, const std::string& id) {
  return contaDeAutomacoes().achar(aparelho, id);
}

void ServicoDeConta::pedirParaRodarAgora(const std::string& aparelho, const std::string& id, std::int64_t marca) {
  if (json* r = automacaoNaConta(aparelho, id)) (*r)["executar_agora_em"] = marca;
}

} // namespace fakes
