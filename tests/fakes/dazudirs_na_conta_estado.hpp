#pragma once
// The companion service's state behind fakes::DazudirsNaConta, shared by the
// files that serve its routes.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/dazudirs_na_conta.hpp"

namespace fakes {

struct DazudirsNaConta::Estado {
  using json = nlohmann::json;

  struct Conta {
    json dazudirs = json::array();
    json preferencias = {{"revisao", 0}};
    bool relatoriosNoChat = false;
    // Reports offered per companion, and what the report routes received.
    json relatorios = json::object();
    json recebidos = {{"confirmados", json::object()}, {"atividade", json::object()}, {"importados", json::object()}};
  };
  std::map<std::string, Conta> contas; // bearer key -> account
  int proximo = 1;

  struct Falha {
    std::string metodo, sufixo;
    unsigned status;
    std::string tipo;
    int vezes;
  };
  std::deque<Falha> falhas;

  // A route of another family: answers when it is its own, with the account
  // the key opened and the path under /zu/dazudirs split at "/".
  using Extra = std::function<std::optional<RespostaDoServico>(const PedidoAoServico&, Conta&,
                                                               const std::vector<std::string>& partes)>;
  std::vector<Extra> extras;

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem);
  static RespostaDoServico ok(const json& corpo) { return {200, corpo.dump()}; }
  static json* porId(Conta& conta, const std::string& id);
  // Writes the keys of a change over the companion and moves its revision on.
  static void aplicar(json& dazudir, const json& mudanca);

  RespostaDoServico atender(const PedidoAoServico& p);
};

} // namespace fakes
