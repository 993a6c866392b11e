// The inbox's service desk as the account service keeps it: who serves each
// conversation, its state and labels, assignments, website-chat transfers
// and the AI summary.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::DeskDasMensagens {
  AtendimentoNasMensagens atendimento;
  std::map<std::pair<std::string, std::string>, ConversaNoAtendimento> conversas;
  bool servindo = false;

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }

  static json corpoDe(const PedidoAoServico& p) {
    json c = p.corpo.empty() ? json::object() : json::parse(p.corpo, nullptr, false);
    return c.is_object() ? c : json::object();
  }

  static std::vector<std::string> partes(const std::string& caminho) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i <= caminho.size()) {
      std::size_t j = caminho.find('/', i);
      if (j == std::string::npos) j = caminho.size();
      r.push_back(caminho.substr(i, j - i));
      i = j + 1;
    }
    return r;
  }

  static std::vector<std::string> textos(const json& lista) {
    std::vector<std::string> r;
    if (lista.is_array())
      for (const auto& e : lista)
        if (e.is_string()) r.push_back(e.get<std::string>());
    return r;
  }

  json estadoDoSite(const std::string& caixa, const std::string& conversa) const {
    const ConversaNoAtendimento& c = conversas.at({caixa, conversa});
    return {{"conversa",
             {{"t", "estado"},
              {"conta", caixa},
              {"conversa", conversa},
              {"estado", c.estado},
              {"spam", c.spam},
              {"etiquetas", c.etiquetas},
              {"departamento", c.departamento}}}};
  }

  // /zu/mensagens/atendente/conta/<caixa>/conversa/<c>/<acao>
  RespostaDoServico atendente(const PedidoAoServico& p) {
    const auto v = partes(p.caminho.substr(std::string("/zu/mensagens/atendente/conta/").size()));
    if (v.size() != 4 || v[1] != "conversa") return erro(404, "not_found", "not found");
    ConversaNoAtendimento& c = conversas[{v[0], v[2]}];
    const json corpo = corpoDe(p);
    const std::string& acao = v[3];
    if (p.metodo == "POST" && acao == "assumir") {
      c.assumida = true;
      return {200, R"({"ok":true})"};
    }
    if (p.metodo == "POST" && acao == "devolver") {
      c.assumida = false;
      return {200, R"({"ok":true})"};
    }
    if (p.metodo == "PUT" && acao == "modo") {
      const std::string modo = corpo.value("modo", "");
      if (modo != "padrao" && modo != "desligado" && modo != "sugerir" && modo != "automatico")
        return erro(400, "modo_invalido", "Modo inválido.");
      c.modo = modo;
      return {200, json{{"ok", true}, {"aviso", atendimento.avisoDoModo}}.dump()};
    }
    if (p.metodo == "PUT" && acao == "etiquetas") {
      c.etiquetas = textos(corpo.value("etiquetas", json::array()));
      return {200, json{{"ok", true}, {"etiquetas", c.etiquetas}}.dump()};
    }
    return erro(404, "not_found", "not found");
  }

  RespostaDoServico atendenteInteiro() const {
    json porCaixa = json::object();
    for (const auto& [chave, c] : conversas) {
      json e = {{"modo", c.modo}, {"etiquetas", c.etiquetas}};
      if (c.assumida) e["precisa"] = {{"motivo", "manual"}};
      porCaixa[chave.first][chave.second] = std::move(e);
    }
    return {200, json{{"agentes", json::array()}, {"conversas", std::move(porCaixa)}}.dump()};
  }

  // /zu/mensagens/site/<site>/conversa/<c> and /zu/mensagens/site/<site>/transferencias
  RespostaDoServico site(const PedidoAoServico& p) {
    const auto v = partes(p.caminho.substr(std::string("/zu/mensagens/site/").size()));
    if (v.size() == 2 && v[1] == "transferencias" && p.metodo == "GET") return {200, atendimento.transferencias};
    if (v.size() != 3 || v[1] != "conversa") return erro(404, "not_found", "not found");
    const std::string caixa = "site:" + v[0];
    ConversaNoAtendimento& c = conversas[{caixa, v[2]}];
    if (p.metodo == "POST") {
      const json corpo = corpoDe(p);
      const std::string acao = corpo.value("acao", "");
      if (acao == "assumir") {
        c.estado = "pessoa";
      } else if (acao == "devolver_ia") {
        c.estado = "ia";
      } else if (acao == "concluir") {
        const std::string motivo = corpo.value("motivo", "");
        if (motivo != "resolvida" && motivo != "sem_resposta" && motivo != "outro")
          return erro(400, "motivo_invalido", "Motivo inválido.");
        c.estado = "concluida";
      } else if (acao == "reabrir") {
        c.estado = "aberta";
      } else if (acao == "spam") {
        c.spam = true;
      } else if (acao == "etiquetas") {
        c.etiquetas = textos(corpo.value("etiquetas", json::array()));
      } else if (acao == "transferir") {
        c.transferidaPara.clear();
        for (const char* tipo : {"departamento", "pessoa", "agente"})
          if (corpo.contains(tipo)) {
            const json& id = corpo[tipo];
            c.transferidaPara = std::string(tipo) + ":" + (id.is_string() ? id.get<std::string>() : id.dump());
            if (std::string(tipo) == "departamento") c.departamento = id.is_string() ? id.get<std::string>() : id.dump();
          }
        if (c.transferidaPara.empty()) return erro(400, "destino_invalido", "Destino inválido.");
      } else {
        return erro(400, "acao_invalida", "Ação inválida.");
      }
    } else if (p.metodo != "GET") {
      return erro(405, "metodo", "método");
    }
    return {200, estadoDoSite(caixa, v[2]).dump()};
  }
};

ServicoDeConta::AtendimentoNasMensagens& ServicoDeConta::atenderAtendimentoNasMensagens() {
  if (!deskDasMensagens_) deskDasMensagens_ = std::make_shared<DeskDasMensagens>();
  auto d = deskDasMensagens_;
  if (!d->servindo) {
    d->servindo = true;
    responder("GET", "/zu/mensagens/atendente", [d](const PedidoAoServico&) { return d->atendenteInteiro(); });
    for (const char* metodo : {"POST", "PUT"})
      responderPorPrefixo(metodo, "/zu/mensagens/atendente/conta/", [d](const PedidoAoServico& p) { return d->atendente(p); });
    for (const char* metodo : {"GET", "POST"})
      responderPorPrefixo(metodo, "/zu/mensagens/site/", [d](const PedidoAoServico& p) { return d->site(p); });
    responder("POST", "/zu/mensagens/ia/resumir", [d](const PedidoAoServico&) {
      return RespostaDoServico{200, json{{"resumo", d->atendimento.resumo}}.dump()};
    });
  }
  return d->atendimento;
}

ServicoDeConta::ConversaNoAtendimento& ServicoDeConta::conversaNoAtendimento(const std::string& caixa,
                                                                          const std::string& conversa) {
  atenderAtendimentoNasMensagens();
  auto d = deskDasMensagens_;
  auto [it, nova] = d->conversas.try_emplace({caixa, conversa});
  if (nova) {
    responder("POST", "/zu/mensagens/conta/" + caixa + "/conversa/" + conversa + "/atribuir",
              [this, d, caixa, conversa](const PedidoAoServico& p) {
                const json corpo = DeskDasMensagens::corpoDe(p);
                if (!corpo.contains("user_id") || !corpo["user_id"].is_string())
                  return DeskDasMensagens::erro(400, "pessoa_invalida", "Pessoa inválida.");
                const std::string id = corpo["user_id"].get<std::string>();
                d->conversas[{caixa, conversa}].atribuidaA = id;
                json atribuicoes = json::object();
                for (const auto& [chave, c] : d->conversas)
                  if (chave.first == caixa && !c.atribuidaA.empty())
                    atribuicoes[chave.second] = {{"id", c.atribuidaA}, {"nome", d->atendimento.nomes[c.atribuidaA]}};
                atribuicoesNasMensagens(caixa, json{{"atribuicoes", atribuicoes}}.dump());
                json para = nullptr;
                if (!id.empty()) para = {{"id", id}, {"nome", d->atendimento.nomes[id]}};
                return RespostaDoServico{200, json{{"ok", true}, {"para", para}}.dump()};
              });
  }
  return it->second;
}

} // namespace fakes
