// The AI attendant's settings, agents and per-conversation state as the
// account service keeps them.
#include "tests/fakes/atendente_na_conta.hpp"

#include <algorithm>
#include <deque>
#include <map>

namespace fakes {

using nlohmann::json;

struct AtendenteNaConta::Estado {
  json agentes = json::array();
  json padrao;
  json contas = json::object();
  json conversas = json::object();
  json conectores = json::array();
  std::map<std::string, json> ferramentasPorUrl;     // url -> {ferramentas, erro}
  std::map<std::string, json> ferramentasPorSlug;    // slug -> ferramentas
  std::map<std::pair<std::string, std::string>, std::string> tokens; // (agent, mcp) -> token
  std::string avisoDoModo;
  json respostaDoTeste = {{"acao", "responder"}, {"resposta", "Olá!"}};
  std::vector<std::string> perguntas;
  int proximo = 1;

  struct Falha {
    std::string metodo, sufixo;
    unsigned status;
    std::string mensagem;
    int vezes;
  };
  std::deque<Falha> falhas;

  static RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
    return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
  }
  static RespostaDoServico naoEncontrado() { return erro(404, "nao_encontrado", "Não encontrado."); }
  static RespostaDoServico invalido(const std::string& m) { return erro(400, "pedido_invalido", m); }
  static RespostaDoServico ok(const json& corpo = json{{"ok", true}}) { return {200, corpo.dump()}; }

  static std::vector<std::string> partes(const std::string& resto) {
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < resto.size()) {
      std::size_t j = resto.find('/', i);
      if (j == std::string::npos) j = resto.size();
      r.push_back(resto.substr(i, j - i));
      i = j + 1;
    }
    return r;
  }

  static std::string aparado(const std::string& t) {
    const auto a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
  }

  static std::string texto(const json& obj, const char* chave) {
    auto it = obj.is_object() ? obj.find(chave) : obj.end();
    return obj.is_object() && it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  std::string novoId(const char* prefixo) { return std::string(prefixo) + "-" + std::to_string(proximo++); }

  json* agente(const std::string& id) {
    for (auto& a : agentes)
      if (texto(a, "id") == id) return &a;
    return nullptr;
  }

  static bool temInformacao(const json& a) {
    if (a.contains("negocio") && a["negocio"].is_object())
      for (const auto& [k, v] : a["negocio"].items())
        if (v.is_string() && !aparado(v.get<std::string>()).empty()) return true;
    if (a.contains("faq") && a["faq"].is_array())
      for (const auto& par : a["faq"])
        if (!aparado(texto(par, "r")).empty()) return true;
    for (const char* lista : {"arquivos", "conectores", "mcps"})
      if (a.contains(lista) && a[lista].is_array() && !a[lista].empty()) return true;
    return false;
  }

  // The writable keys of a body over a stored record; the service's own
  // keys are never taken from the client.
  static void mesclar(json& agente, const json& corpo) {
    for (const auto& [k, v] : corpo.items())
      if (k != "id" && k != "mcps" && k != "aprendizados" && k != "tem_informacao") agente[k] = v;
    agente["tem_informacao"] = temInformacao(agente);
  }

  json ferramentasDe(const json& agente) const {
    json proprios = json::array();
    for (const auto& m : agente.value("mcps", json::array())) {
      json p = {{"id", texto(m, "id")}, {"ferramentas", json::array()}, {"escrita", m.value("escrita", json::array())}};
      if (auto it = ferramentasPorUrl.find(texto(m, "url")); it != ferramentasPorUrl.end()) {
        p["ferramentas"] = it->second["ferramentas"];
        if (!it->second["erro"].get<std::string>().empty()) p["erro"] = it->second["erro"];
      }
      proprios.push_back(std::move(p));
    }
    json porConector = json::array();
    for (const auto& c : conectores) {
      auto it = ferramentasPorSlug.find(texto(c, "slug"));
      porConector.push_back({{"slug", texto(c, "slug")}, {"ferramentas", it == ferramentasPorSlug.end() ? json::array() : it->second}});
    }
    return {{"proprios", std::move(proprios)}, {"conectores", std::move(porConector)}};
  }

  static bool modoValido(const std::string& m, bool comPadrao) {
    return m == "desligado" || m == "sugerir" || m == "automatico" || (comPadrao && m == "padrao");
  }

  static std::optional<RespostaDoServico> configuracaoInvalida(const json& c) {
    if (!c.is_object()) return invalido("Configuração inválida.");
    if (!modoValido(c.value("modo", "desligado"), false)) return invalido("Modo inválido.");
    return std::nullopt;
  }

  RespostaDoServico inteiro() const {
    return ok({{"agentes", agentes},
               {"padrao", padrao},
               {"contas", contas},
               {"conversas", conversas},
               {"conectores", conectores}});
  }

  RespostaDoServico conversa(const PedidoAoServico& p, const std::string& caixa, const std::string& id,
                             const std::string& acao, const json& corpo) {
    json& c = conversas[caixa][id];
    if (!c.is_object()) c = json::object();
    if (p.metodo == "POST" && acao == "assumir") {
      c["precisa"] = {{"motivo", "manual"}};
      return ok();
    }
    if (p.metodo == "POST" && acao == "devolver") {
      c.erase("precisa");
      return ok();
    }
    if (p.metodo == "PUT" && acao == "modo") {
      const std::string modo = texto(corpo, "modo");
      if (!modoValido(modo, true)) return invalido("Modo inválido.");
      if (modo == "padrao")
        c.erase("modo");
      else
        c["modo"] = modo;
      return ok({{"ok", true}, {"aviso", avisoDoModo}});
    }
    if (p.metodo == "PUT" && acao == "etiquetas") {
      json lista = json::array();
      for (const auto& e : corpo.value("etiquetas", json::array()))
        if (e.is_string() && !e.get<std::string>().empty()) lista.push_back(e);
      c["etiquetas"] = lista;
      return ok({{"ok", true}, {"etiquetas", lista}});
    }
    return naoEncontrado();
  }

  RespostaDoServico doAgente(const PedidoAoServico& p, const std::vector<std::string>& v, const json& corpo) {
    // v: ["agentes", <id>, ...]
    json* a = agente(v[1]);
    if (!a) return naoEncontrado();
    const std::string& id = v[1];
    if (v.size() == 2) {
      if (p.metodo == "PATCH") {
        if (corpo.contains("nome") && aparado(texto(corpo, "nome")).empty()) return invalido("Dê um nome ao agente.");
        mesclar(*a, corpo);
        return ok(*a);
      }
      if (p.metodo == "DELETE") {
        for (auto& [caixa, entrada] : contas.items())
          if (entrada.contains("config") && texto(entrada["config"], "agente") == id) {
            entrada["config"]["modo"] = "desligado";
            entrada["config"]["agente"] = "";
          }
        if (padrao.is_object() && texto(padrao, "agente") == id) {
          padrao["modo"] = "desligado";
          padrao["agente"] = "";
        }
        agentes.erase(std::remove_if(agentes.begin(), agentes.end(), [&](const json& x) { return texto(x, "id") == id; }),
                      agentes.end());
        return ok();
      }
      return naoEncontrado();
    }
    const std::string& parte = v[2];
    if (parte == "ferramentas" && v.size() == 3 && p.metodo == "GET") return ok(ferramentasDe(*a));
    if (parte == "testar" && v.size() == 3 && p.metodo == "POST") {
      if (!corpo.contains("pergunta") || !corpo["pergunta"].is_string()) return invalido("Pergunta inválida.");
      perguntas.push_back(corpo["pergunta"].get<std::string>());
      return ok(respostaDoTeste);
    }
    if (parte == "mcp") {
      json& mcps = (*a)["mcps"];
      if (!mcps.is_array()) mcps = json::array();
      if (v.size() == 3 && p.metodo == "POST") {
        const std::string url = texto(corpo, "url");
        if (url.empty()) return invalido("Endereço inválido.");
        json mcp = {{"id", novoId("mcp")}, {"nome", texto(corpo, "nome")}, {"url", url}};
        tokens[{id, mcp["id"].get<std::string>()}] = texto(corpo, "token");
        mcps.push_back(mcp);
        (*a)["tem_informacao"] = temInformacao(*a);
        return ok({{"ok", true}, {"mcp", mcp}});
      }
      if (v.size() == 4) {
        auto it = std::find_if(mcps.begin(), mcps.end(), [&](const json& m) { return texto(m, "id") == v[3]; });
        if (it == mcps.end()) return naoEncontrado();
        if (p.metodo == "PATCH") {
          if (!corpo.contains("escrita") || !corpo["escrita"].is_array()) return invalido("Lista inválida.");
          (*it)["escrita"] = corpo["escrita"];
          return ok();
        }
        if (p.metodo == "DELETE") {
          tokens.erase({id, v[3]});
          mcps.erase(it);
          (*a)["tem_informacao"] = temInformacao(*a);
          return ok();
        }
      }
      return naoEncontrado();
    }
    if (parte == "aprendizados") {
      json& lista = (*a)["aprendizados"];
      if (!lista.is_array()) lista = json::array();
      if (v.size() == 3 && p.metodo == "POST") {
        const std::string t = aparado(texto(corpo, "texto"));
        if (t.empty()) return invalido("Escreva o que o agente aprendeu.");
        json novo = {{"id", novoId("apr")}, {"texto", t}, {"conta", texto(corpo, "conta")}};
        lista.push_back(novo);
        return ok({{"ok", true}, {"aprendizado", novo}});
      }
      if (v.size() == 4) {
        auto it = std::find_if(lista.begin(), lista.end(), [&](const json& x) { return texto(x, "id") == v[3]; });
        if (it == lista.end()) return naoEncontrado();
        if (p.metodo == "PATCH") {
          const std::string t = aparado(texto(corpo, "texto"));
          if (t.empty()) return invalido("Escreva o que o agente aprendeu.");
          (*it)["texto"] = t;
          return ok();
        }
        if (p.metodo == "DELETE") {
          lista.erase(it);
          return ok();
        }
      }
    }
    return naoEncontrado();
  }

  RespostaDoServico atender(const PedidoAoServico& p) {
    const std::string base = "/zu/mensagens/atendente";
    const auto autorizacao = p.cabecalho("Authorization");
    if (!autorizacao || !autorizacao->starts_with("Bearer ") || autorizacao->size() <= 7)
      return erro(401, "nao_autorizado", "Entre na sua conta.");
    for (auto it = falhas.begin(); it != falhas.end(); ++it)
      if (it->metodo == p.metodo && p.caminho.ends_with(it->sufixo)) {
        auto r = erro(it->status, "falha", it->mensagem);
        if (--it->vezes <= 0) falhas.erase(it);
        return r;
      }
    if (p.caminho == base && p.metodo == "GET") return inteiro();
    if (!p.caminho.starts_with(base + "/")) return naoEncontrado();
    const auto v = partes(p.caminho.substr(base.size() + 1));
    json corpo = p.corpo.empty() ? json::object() : json::parse(p.corpo, nullptr, false);
    if (corpo.is_discarded()) return invalido("JSON inválido.");
    if (v.empty()) return naoEncontrado();
    if (v[0] == "padrao" && v.size() == 1 && p.metodo == "PUT") {
      if (auto r = configuracaoInvalida(corpo)) return *r;
      padrao = corpo;
      return ok();
    }
    if (v[0] == "conta" && v.size() == 2 && p.metodo == "PUT") {
      if (auto r = configuracaoInvalida(corpo)) return *r;
      auto it = contas.find(v[1]);
      if (it == contas.end()) return naoEncontrado();
      const std::string papel = texto(*it, "papel");
      if (papel != "dono" && papel != "administrar")
        return erro(403, "sem_permissao", "Só quem administra a caixa pode mudar o atendente.");
      (*it)["config"] = corpo;
      return ok();
    }
    // The path arrives decoded: a conversation id may hold "/" itself.
    if (v[0] == "conta" && v.size() >= 5 && v[2] == "conversa") {
      const std::string prefixo = base + "/conta/" + v[1] + "/conversa/";
      const std::string resto = p.caminho.substr(prefixo.size());
      const auto corte = resto.rfind('/');
      return conversa(p, v[1], resto.substr(0, corte), resto.substr(corte + 1), corpo);
    }
    if (v[0] == "agentes" && v.size() == 1 && p.metodo == "POST") {
      if (aparado(texto(corpo, "nome")).empty()) return invalido("Dê um nome ao agente.");
      json a = {{"id", novoId("ag")}, {"mcps", json::array()}, {"aprendizados", json::array()}};
      mesclar(a, corpo);
      agentes.push_back(a);
      return ok(a);
    }
    if (v[0] == "agentes" && v.size() >= 2) return doAgente(p, v, corpo);
    return naoEncontrado();
  }
};

AtendenteNaConta::AtendenteNaConta(ServicoDeConta& servico) : e_(std::make_shared<Estado>()) {
  auto e = e_;
  auto atender = [e](const PedidoAoServico& p) { return e->atender(p); };
  servico.responder("GET", "/zu/mensagens/atendente", atender);
  for (const char* metodo : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    servico.responderPorPrefixo(metodo, "/zu/mensagens/atendente/", atender);
    servico.responderPorPrefixo(metodo, "/zu/mensagens/atendente/conta/", atender);
  }
}

// The routes keep the state alive as long as the service lives.
AtendenteNaConta::~AtendenteNaConta() = default;

std::string& AtendenteNaConta::avisoDoModo() { return e_->avisoDoModo; }
json& AtendenteNaConta::respostaDoTeste() { return e_->respostaDoTeste; }

void AtendenteNaConta::caixa(const std::string& id, const std::string& papel, json campos) {
  json entrada = {{"papel", papel}};
  for (const auto& [k, v] : campos.items()) entrada[k] = v;
  e_->contas[id] = std::move(entrada);
}

std::string AtendenteNaConta::agente(json registro) {
  if (!registro.contains("id")) registro["id"] = e_->novoId("ag");
  for (const char* lista : {"mcps", "aprendizados"})
    if (!registro.contains(lista)) registro[lista] = json::array();
  registro["tem_informacao"] = Estado::temInformacao(registro);
  e_->agentes.push_back(registro);
  return registro["id"].get<std::string>();
}

const json* AtendenteNaConta::agenteGuardado(const std::string& id) const { return e_->agente(id); }

json& AtendenteNaConta::agentes() { return e_->agentes; }
json& AtendenteNaConta::padrao() { return e_->padrao; }
json& AtendenteNaConta::contas() { return e_->contas; }
json& AtendenteNaConta::conversas() { return e_->conversas; }
json& AtendenteNaConta::conectores() { return e_->conectores; }

void AtendenteNaConta::ferramentasDoMcp(const std::string& url, json ferramentas, const std::string& erro) {
  e_->ferramentasPorUrl[url] = {{"ferramentas", std::move(ferramentas)}, {"erro", erro}};
}

void AtendenteNaConta::ferramentasDoConector(const std::string& slug, json ferramentas) {
  e_->ferramentasPorSlug[slug] = std::move(ferramentas);
}

std::optional<std::string> AtendenteNaConta::tokenDoMcp(const std::string& agente, const std::string& mcp) const {
  auto it = e_->tokens.find({agente, mcp});
  if (it == e_->tokens.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> AtendenteNaConta::perguntas() const { return e_->perguntas; }

void AtendenteNaConta::falhar(const std::string& metodo, const std::string& sufixo, unsigned status,
                              const std::string& mensagem, int vezes) {
  e_->falhas.push_back({metodo, sufixo, status, mensagem, vezes});
}

} // namespace fakes
