// The companions' reports, activity and conversation registration as the
// account service keeps them.
#include <algorithm>

#include "tests/fakes/dazudirs_na_conta.hpp"
#include "tests/fakes/dazudirs_na_conta_estado.hpp"

namespace fakes {

using nlohmann::json;

namespace {

json corpoDoRelato(const PedidoAoServico& p) {
  if (p.corpo.empty()) return json::object();
  return json::parse(p.corpo, nullptr, false);
}

std::string comoTextoDoRelato(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

} // namespace

void DazudirsNaConta::servirRelatorios() {
  using Conta = Estado::Conta;
  e_->extras.push_back([](const PedidoAoServico& p, Conta& conta,
                          const std::vector<std::string>& partes) -> std::optional<RespostaDoServico> {
    if (partes.size() < 2) return std::nullopt;
    const std::string& id = partes[0];
    json* dazudir = Estado::porId(conta, id);
    const json corpo = corpoDoRelato(p);
    auto guardar = [&](const char* onde, const json& lista) { conta.recebidos[onde][id].push_back(lista); };
    if (partes.size() == 2 && partes[1] == "relatorios" && p.metodo == "GET") {
      if (!dazudir) return Estado::erro(404, "nao_encontrado", "Dazudir não encontrada.");
      return Estado::ok({{"relatorios", conta.relatorios.value(id, json::array())}});
    }
    if (partes.size() == 3 && partes[1] == "relatorios" && partes[2] == "confirmar" && p.metodo == "POST") {
      const json ids = corpo.value("ids", json::array());
      guardar("confirmados", ids);
      json& oferecidos = conta.relatorios[id];
      if (oferecidos.is_array()) {
        json ficam = json::array();
        for (const auto& r : oferecidos)
          if (std::find(ids.begin(), ids.end(), json(comoTextoDoRelato(r.value("id", json())))) == ids.end())
            ficam.push_back(r);
        oferecidos = ficam;
      }
      return Estado::ok({{"ok", true}});
    }
    if (partes.size() == 2 && partes[1] == "atividade" && p.metodo == "POST") {
      if (!dazudir) return Estado::erro(404, "nao_encontrado", "Dazudir não encontrada.");
      const json itens = corpo.value("itens", json::array());
      if (!itens.is_array() || itens.size() > 20) return Estado::erro(400, "pedido_invalido", "Itens demais.");
      guardar("atividade", itens);
      json atividade = json::array();
      for (auto it = itens.rbegin(); it != itens.rend(); ++it) atividade.push_back(*it);
      for (const auto& a : (*dazudir)["atividade"]) atividade.push_back(a);
      (*dazudir)["atividade"] = atividade;
      return Estado::ok({{"ok", true}});
    }
    if (partes.size() == 2 && partes[1] == "conversa" && p.metodo == "POST") {
      if (!dazudir) return Estado::erro(404, "nao_encontrado", "Dazudir não encontrada.");
      if (corpo.contains("mensagens")) {
        const json mensagens = corpo["mensagens"];
        if (!mensagens.is_array() || mensagens.size() > 50)
          return Estado::erro(400, "pedido_invalido", "Mensagens demais.");
        guardar("importados", mensagens);
        return Estado::ok({{"conversa_remota", "remota-" + id}});
      }
      (*dazudir)["conversa_id"] = corpo.value("conversa_id", "");
      return Estado::ok({{"dazudir", *dazudir}});
    }
    return std::nullopt;
  });
}

void DazudirsNaConta::oferecerRelatorio(const std::string& dazudirId, json relatorio, const std::string& chave) {
  e_->contas[chave].relatorios[dazudirId].push_back(std::move(relatorio));
}

json& DazudirsNaConta::recebidos(const std::string& chave) { return e_->contas[chave].recebidos; }

} // namespace fakes
