// The WhatsApp templates of the inbox's accounts as the service passes them
// to and from Meta: kept per account, with Meta's review state.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::ModelosDoWhatsapp {
  std::map<std::string, json> contas; // account id -> array of templates
  struct Falha {
    std::string metodo;
    unsigned status;
    std::string corpo;
    int vezes;
  };
  std::vector<Falha> falhas;
  int proximoId = 1;

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }

  std::optional<RespostaDoServico> falha(const std::string& metodo) {
    for (auto& f : falhas)
      if (f.metodo == metodo && f.vezes > 0) {
        --f.vezes;
        return RespostaDoServico{f.status, f.corpo};
      }
    return std::nullopt;
  }

  RespostaDoServico atender(ServicoDeConta& s, const std::string& conta, const PedidoAoServico& p) {
    if (!p.cabecalho("Authorization")) return erro(401, "unauthorized", "sem chave");
    if (auto f = falha(p.metodo)) return *f;
    json& lista = contas[conta];
    const std::string base = "/zu/mensagens/conta/" + conta + "/modelos";
    if (p.metodo == "GET") {
      // Without todos=1 the service lists only what may be sent now.
      const bool todos = camposDaConsulta(p.consulta)["todos"] == "1";
      json r = json::array();
      for (const auto& m : lista)
        if (todos || m.value("estado", "PENDING") == "APPROVED") r.push_back(m);
      return {200, json{{"modelos", r}}.dump()};
    }
    if (p.metodo == "POST") {
      json corpo = p.corpo.empty() ? json() : json::parse(p.corpo, nullptr, false);
      if (!corpo.is_object() || !corpo.value("nome", "").size() || !corpo.value("texto", "").size())
        return erro(400, "modelo_invalido", "Modelo incompleto.");
      const std::string nome = corpo.value("nome", "");
      const std::string idioma = corpo.value("idioma", "");
      for (auto it = lista.begin(); it != lista.end();)
        it = it->value("nome", "") == nome && it->value("idioma", "") == idioma ? lista.erase(it) : it + 1;
      const std::string id = std::to_string(proximoId++);
      corpo["id"] = id;
      corpo["estado"] = "PENDING";
      lista.push_back(corpo);
      registrarApagar(s, conta, nome);
      return {200, json{{"id", id}, {"estado", "PENDING"}}.dump()};
    }
    // DELETE .../modelos/<nome>: every language of the name goes.
    const std::string nome = p.caminho.substr(base.size() + 1);
    const auto antes = lista.size();
    for (auto it = lista.begin(); it != lista.end();)
      it = it->value("nome", "") == nome ? lista.erase(it) : it + 1;
    if (lista.size() == antes) return erro(404, "modelo_desconhecido", "Modelo não encontrado.");
    return {200, R"({"ok":true})"};
  }

  void registrarApagar(ServicoDeConta& s, const std::string& conta, const std::string& nome) {
    s.responder("DELETE", "/zu/mensagens/conta/" + conta + "/modelos/" + nome,
                [this, &s, conta](const PedidoAoServico& p) { return atender(s, conta, p); });
  }
};

void ServicoDeConta::modelosDoWhatsapp(const std::string& conta, const std::string& modelos) {
  if (!modelosDoWhatsapp_) modelosDoWhatsapp_ = std::make_shared<ModelosDoWhatsapp>();
  ModelosDoWhatsapp* m = modelosDoWhatsapp_.get();
  m->contas[conta] = json::parse(modelos);
  const std::string base = "/zu/mensagens/conta/" + conta + "/modelos";
  for (const char* metodo : {"GET", "POST"})
    responder(metodo, base, [this, m, conta](const PedidoAoServico& p) { return m->atender(*this, conta, p); });
  for (const auto& t : m->contas[conta])
    if (t.is_object()) m->registrarApagar(*this, conta, t.value("nome", ""));
}

std::string ServicoDeConta::modelosDoWhatsappAgora(const std::string& conta) const {
  if (!modelosDoWhatsapp_ || !modelosDoWhatsapp_->contas.contains(conta)) return "[]";
  return modelosDoWhatsapp_->contas.at(conta).dump();
}

void ServicoDeConta::falharNosModelos(const std::string& metodo, unsigned status, const std::string& corpo, int vezes) {
  if (!modelosDoWhatsapp_) modelosDoWhatsapp_ = std::make_shared<ModelosDoWhatsapp>();
  modelosDoWhatsapp_->falhas.push_back({metodo, status, corpo, vezes});
}

} // namespace fakes
