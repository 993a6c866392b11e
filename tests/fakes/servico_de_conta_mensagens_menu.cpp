// The people of the inbox's accounts and the 30-day report, as the account
// service keeps them: one list of people and candidates per account.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::EquipeDasMensagens {
  struct Caixa {
    json pessoas = json::array();
    json candidatos = json::array();
    std::string meuPapel;
  };
  std::map<std::string, Caixa> caixas;
  std::string relatorio = "{}";

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }

  static json corpoDe(const PedidoAoServico& p) {
    json c = p.corpo.empty() ? json::object() : json::parse(p.corpo, nullptr, false);
    return c.is_object() ? c : json::object();
  }

  static json::iterator achar(json& lista, const std::string& id) {
    for (auto it = lista.begin(); it != lista.end(); ++it)
      if (it->is_object() && it->value("id", "") == id) return it;
    return lista.end();
  }

  RespostaDoServico atender(const std::string& conta, const PedidoAoServico& p) {
    Caixa& c = caixas[conta];
    const std::string base = "/zu/mensagens/conta/" + conta + "/pessoas";
    if (p.caminho == base && p.metodo == "GET")
      return {200, json{{"pessoas", c.pessoas}, {"candidatos", c.candidatos}, {"meu_papel", c.meuPapel}}.dump()};
    if (p.caminho == base && p.metodo == "POST") {
      const json corpo = corpoDe(p);
      const std::string id = corpo.value("user_id", "");
      const std::string papel = corpo.value("papel", "");
      if (id.empty() || papel.empty()) return erro(400, "pessoa_invalida", "Pessoa ou papel faltando.");
      if (auto it = achar(c.pessoas, id); it != c.pessoas.end()) {
        if ((*it).value("papel", "") == "dono") return erro(403, "dono", "A dona da caixa não muda de papel.");
        (*it)["papel"] = papel;
      } else if (auto k = achar(c.candidatos, id); k != c.candidatos.end()) {
        json nova = *k;
        nova["papel"] = papel;
        c.candidatos.erase(k);
        c.pessoas.push_back(std::move(nova));
      } else {
        return erro(404, "pessoa_desconhecida", "Essa pessoa não está na sua equipe.");
      }
      return {200, R"({"ok":true})"};
    }
    if (p.metodo == "DELETE" && p.caminho.rfind(base + "/", 0) == 0) {
      const std::string id = p.caminho.substr(base.size() + 1);
      auto it = achar(c.pessoas, id);
      if (it == c.pessoas.end()) return erro(404, "pessoa_desconhecida", "Essa pessoa não está nesta caixa.");
      json saiu = *it;
      saiu.erase("papel");
      c.pessoas.erase(it);
      c.candidatos.push_back(std::move(saiu));
      return {200, R"({"ok":true})"};
    }
    if (p.metodo == "PATCH" && p.caminho == "/zu/mensagens/conta/" + conta) {
      if (corpoDe(p).value("apelido", "").empty()) return erro(400, "apelido_vazio", "Nome vazio.");
      return {200, R"({"ok":true})"};
    }
    return erro(404, "not_found", "not found");
  }
};

namespace {

ServicoDeConta::EquipeDasMensagens& equipeDe(std::shared_ptr<ServicoDeConta::EquipeDasMensagens>& e) {
  if (!e) e = std::make_shared<ServicoDeConta::EquipeDasMensagens>();
  return *e;
}

} // namespace

void ServicoDeConta::pessoasNasMensagens(const std::string& conta, const std::string& pessoas,
                                         const std::string& candidatos, const std::string& meuPapel) {
  auto& e = equipeDe(equipeDasMensagens_);
  auto& c = e.caixas[conta];
  c.pessoas = json::parse(pessoas);
  c.candidatos = json::parse(candidatos);
  c.meuPapel = meuPapel;
  std::weak_ptr<EquipeDasMensagens> fraco = equipeDasMensagens_;
  Manipulador atender = [fraco, conta](const PedidoAoServico& p) -> RespostaDoServico {
    auto e = fraco.lock();
    if (!e) return {404, "{}"};
    return e->atender(conta, p);
  };
  const std::string base = "/zu/mensagens/conta/" + conta;
  responder("GET", base + "/pessoas", atender);
  responder("POST", base + "/pessoas", atender);
  responderPorPrefixo("DELETE", base + "/pessoas/", atender);
  responder("PATCH", base, atender);
}

std::string ServicoDeConta::pessoasDaCaixaNasMensagens(const std::string& conta) const {
  if (!equipeDasMensagens_) return "[]";
  auto it = equipeDasMensagens_->caixas.find(conta);
  return it == equipeDasMensagens_->caixas.end() ? "[]" : it->second.pessoas.dump();
}

void ServicoDeConta::relatorioNasMensagens(const std::string& resposta) {
  auto& e = equipeDe(equipeDasMensagens_);
  e.relatorio = resposta;
  std::weak_ptr<EquipeDasMensagens> fraco = equipeDasMensagens_;
  responder("GET", "/zu/mensagens/relatorio", [fraco](const PedidoAoServico&) -> RespostaDoServico {
    auto e = fraco.lock();
    return {200, e ? e->relatorio : "{}"};
  });
}

} // namespace fakes
