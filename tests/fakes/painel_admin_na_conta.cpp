// The operations panel as the account service answers staff.
#include "tests/fakes/painel_admin_na_conta.hpp"

#include <cctype>
#include <map>
#include <optional>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

const std::string kPrefixo = "/zu/admin/painel/";

} // namespace

struct PainelAdminNaConta::Estado : EquipeNaConta {
  PainelAdminNaConta* dono = nullptr; // gone with the fake; the routes outlive it
  std::map<std::string, json> secoes;
  std::map<std::string, std::string> capacidadeDe{{"motor_agente", "edit"}};
  std::function<void(PainelAdminNaConta&, const std::string&, const json&)> depois;
  std::vector<Acao> acoes;
  std::vector<std::string> leituras;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  bool soAcoes = false;
  std::chrono::milliseconds atraso{0};

  // A failure owed to this request, if any.
  std::optional<RespostaDoServico> falhaDevida(bool acao) {
    if (falhas <= 0 || (soAcoes && !acao)) return std::nullopt;
    --falhas;
    return erro(statusDaFalha, acao ? "Falha ao aplicar a alteração." : "Falha ao ler o painel.");
  }

  RespostaDoServico ler(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const std::string secao = p.caminho.substr(kPrefixo.size());
    leituras.push_back(secao);
    const auto espera = std::exchange(atraso, std::chrono::milliseconds{0});
    RespostaDoServico r;
    if (auto f = falhaDevida(false)) {
      r = *f;
    } else {
      const auto it = secoes.find(secao);
      if (it == secoes.end())
        r = erro(404, "Seção desconhecida.");
      else
        r.corpo = it->second.dump();
    }
    r.atraso = espera;
    return r;
  }

  // The capabilities the stored reply grants, whatever their kind.
  bool concede(const std::string& secao, const std::string& capacidade) const {
    const auto it = secoes.find(secao);
    if (it == secoes.end() || !it->second.is_object() || !it->second.contains("_capabilities") ||
        !it->second["_capabilities"].is_array())
      return false;
    for (const json& c : it->second["_capabilities"])
      if (c.is_string() && c.get<std::string>() == capacidade) return true;
    return false;
  }

  RespostaDoServico agir(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    std::string secao = p.caminho.substr(kPrefixo.size());
    secao = secao.substr(0, secao.size() - std::string("/acao").size());
    Acao a{secao, json::parse(p.corpo, nullptr, false), false};
    const auto espera = std::exchange(atraso, std::chrono::milliseconds{0});
    RespostaDoServico r;
    const std::string acao = a.corpo.is_object() && a.corpo.contains("acao") && a.corpo["acao"].is_string()
                                 ? a.corpo["acao"].get<std::string>()
                                 : "";
    const auto mapa = capacidadeDe.find(acao);
    const std::string precisa = mapa == capacidadeDe.end() ? acao : mapa->second;
    if (acao.empty() || !concede(secao, precisa)) {
      r = erro(403, "Ação não permitida nesta seção.");
    } else if (auto f = falhaDevida(true)) {
      r = *f;
    } else {
      a.aceita = true;
      r.corpo = R"({"ok": true})";
    }
    acoes.push_back(a);
    if (a.aceita && depois && dono) depois(*dono, secao, a.corpo);
    r.atraso = espera;
    return r;
  }
};

PainelAdminNaConta::PainelAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  e_->dono = this;
  auto e = e_;
  servico.responderPorPrefixo("GET", kPrefixo, [e](const PedidoAoServico& p) { return e->ler(p); });
  servico.responderPorPrefixo("POST", kPrefixo, [e](const PedidoAoServico& p) {
    const std::string fim = "/acao";
    if (p.caminho.size() <= kPrefixo.size() + fim.size() ||
        p.caminho.compare(p.caminho.size() - fim.size(), fim.size(), fim) != 0)
      return EquipeNaConta::erro(404, "sem rota");
    return e->agir(p);
  });
}

// The routes keep the state alive as long as the service lives.
PainelAdminNaConta::~PainelAdminNaConta() { e_->dono = nullptr; }

void PainelAdminNaConta::secao(const std::string& secao, json resposta) { e_->secoes[secao] = std::move(resposta); }

json PainelAdminNaConta::secao(const std::string& secao) const {
  const auto it = e_->secoes.find(secao);
  return it == e_->secoes.end() ? json() : it->second;
}

void PainelAdminNaConta::capacidadeDaAcao(const std::string& acao, const std::string& capacidade) {
  e_->capacidadeDe[acao] = capacidade;
}

void PainelAdminNaConta::aoAgir(std::function<void(PainelAdminNaConta&, const std::string&, const json&)> f) {
  e_->depois = std::move(f);
}

void PainelAdminNaConta::falhar(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
  e_->soAcoes = false;
}

void PainelAdminNaConta::falharAcoes(unsigned status, int vezes) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
  e_->soAcoes = true;
}

void PainelAdminNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->atraso = atraso; }

std::vector<PainelAdminNaConta::Acao> PainelAdminNaConta::acoes() const { return e_->acoes; }

std::vector<std::string> PainelAdminNaConta::leituras() const { return e_->leituras; }

int PainelAdminNaConta::recusas() const { return e_->recusas; }

namespace {

// The element of `lista` whose `chave` reads `valor`, or null.
json* achar(json& lista, const char* chave, const std::string& valor) {
  if (!lista.is_array()) return nullptr;
  for (json& e : lista)
    if (e.is_object() && e.contains(chave) && e[chave].is_string() && e[chave].get<std::string>() == valor) return &e;
  return nullptr;
}

std::string texto(const json& m, const char* chave) {
  return m.is_object() && m.contains(chave) && m[chave].is_string() ? m[chave].get<std::string>() : "";
}

// Only false is off, so anything else turns off.
void virar(json& item, const char* chave) { item[chave] = item.contains(chave) && item[chave] == false; }

// The sample service applies what the pages send, as the real one would.
void aplicar(PainelAdminNaConta& f, const std::string& secao, const json& corpo) {
  json r = f.secao(secao);
  const std::string acao = texto(corpo, "acao");
  const json dados = corpo.contains("dados") && corpo["dados"].is_object() ? corpo["dados"] : json::object();
  if (secao == "frota") {
    json& agentes = r["agents"];
    if (acao == "toggle") {
      if (json* a = achar(agentes, "id", texto(dados, "id"))) virar(*a, "enabled");
    } else if (acao == "edit") {
      if (json* a = achar(agentes, "id", texto(dados, "id")))
        for (const auto& [k, v] : dados["agent"].items()) (*a)[k] = v;
    } else if (acao == "add" && dados.contains("agent")) {
      json novo = dados["agent"];
      novo["enabled"] = true;
      novo["controlavel"] = true;
      novo["status"] = "online";
      agentes.push_back(novo);
      r["total"] = agentes.size();
    } else if (acao == "avatar") {
      if (json* a = achar(agentes, "id", texto(dados, "id"))) (*a)["foto"] = dados["dataurl"];
    }
  } else if (secao == "motores") {
    json& motores = r["motores"];
    if (acao == "toggle") {
      if (json* m = achar(motores, "nome", texto(dados, "nome"))) virar(*m, "ativo");
    } else if (acao == "edit") {
      if (json* m = achar(motores, "nome", texto(dados, "nome")))
        for (const auto& [k, v] : dados["motor"].items()) (*m)[k] = v;
    } else if (acao == "add" && dados.contains("motor")) {
      motores.push_back(dados["motor"]);
    } else if (acao == "motor_agente") {
      json frota = f.secao("frota");
      for (json& a : frota["agents"])
        if (a.is_object() && a.contains("id") && a["id"].is_string()) {
          std::string id = a["id"].get<std::string>();
          for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (id == texto(dados, "agente")) a["motor"] = texto(dados, "motor");
        }
      f.secao("frota", frota);
    }
  } else if (secao == "regras" && r.contains("rules") && r["rules"].is_object()) {
    json& regras = r["rules"]["managed"];
    if (acao == "toggle") {
      if (json* g = achar(regras, "id", texto(dados, "id"))) virar(*g, "enabled");
    } else if (acao == "delete") {
      for (auto it = regras.begin(); it != regras.end(); ++it)
        if (it->is_object() && texto(*it, "id") == texto(dados, "id")) {
          regras.erase(it);
          break;
        }
    } else if (acao == "add") {
      json nova = dados;
      nova["id"] = "r-" + std::to_string(regras.size() + 1);
      regras.push_back(nova);
    } else if (acao == "edit") {
      if (json* g = achar(regras, "id", texto(dados, "id")))
        for (const auto& [k, v] : dados.items()) (*g)[k] = v;
    }
  } else if (secao == "mcps") {
    json& itens = r["itens"];
    if (acao == "toggle") {
      if (json* m = achar(itens, "slug", texto(dados, "slug"))) virar(*m, "enabled");
    } else if (acao == "edit") {
      if (json* m = achar(itens, "slug", texto(dados, "slug")))
        for (const auto& [k, v] : dados.items()) (*m)[k] = v;
    } else if (acao == "add") {
      json novo = dados;
      novo["configurable"] = true;
      novo["draft"] = true;
      novo["responde"] = false;
      itens.push_back(novo);
      r["total"] = itens.size();
    }
  } else if (secao == "tarefas") {
    if (json* b = achar(r["bugs"], "id", texto(dados, "id"))) {
      if (acao == "approve") (*b)["status"] = "approved";
      if (acao == "requeue") (*b)["status"] = "pending";
      if (acao == "complete") (*b)["status"] = "done";
    }
  }
  if (secao != "motores" || acao != "motor_agente") f.secao(secao, r);
}

json agente(const char* id, const char* nome, const char* emoji, const char* tipo, const char* grupo, const char* desc,
            json extra) {
  json a{
      {"id", id},     {"nome", nome},          {"emoji", emoji},           {"tipo", tipo},        {"grupo", grupo},
      {"desc", desc}, {"visivel", true},       {"enabled", true},          {"controlavel", true}, {"status", "online"},
      {"motor", ""},  {"motor_fixavel", true}, {"cuida_de", json::array()}};
  for (const auto& [k, v] : extra.items()) a[k] = v;
  return a;
}

} // namespace

void PainelAdminNaConta::exemplos() {
  const json todas = json::array({"add", "edit", "toggle", "avatar"});
  secao(
      "frota",
      {{"agents",
        json::array(
            {agente("brenlo", "Brenlo", "🧠", "persona", "principal", "O assistente de conversa da casa.",
                    {{"cuida_de", {"conversa", "resumos", "traduções"}}, {"controlavel", false}}),
             agente("Coder-Zu", "Coder Zu", "💻", "persona", "codigo", "Escreve e revisa código nos projetos.",
                    {{"motor", "claude-principal"}, {"cuida_de", {"código", "revisão"}}}),
             agente("vigia", "Vigia", "🛰️", "bastidores", "bastidores", "Observa a saúde dos servidores MCP.",
                    {{"visivel", false}, {"status", "degraded"}}),
             agente("tradutor", "Tradutor", "🌐", "persona", "idiomas", "", {{"enabled", false}, {"status", "offline"}}),
             agente("triagem", "Triagem", "🧭", "bastidores", "bastidores", "Classifica os relatos que chegam.",
                    {{"motor_fixavel", false}, {"cuida_de", {"relatos"}}})})},
       {"total", 5},
       {"por_tipo", {{"persona", 3}, {"bastidores", 2}}},
       {"motores_disponiveis", {"claude-principal", "gpt-rapido", "gemini-longo", "local-qwen"}},
       {"motor_padrao", "brenlo"},
       {"_capabilities", todas}});
  secao("motores", {{"motores", json::array({{{"nome", "claude-principal"},
                                              {"tipo", "claude-cli"},
                                              {"provedor", "anthropic"},
                                              {"model", "claude-sonnet-4"},
                                              {"base_url", "https://api.anthropic.com"},
                                              {"obs", "Primeira rota da frota."},
                                              {"ativo", true},
                                              {"ordem", 1}},
                                             {{"nome", "gpt-rapido"},
                                              {"tipo", "provedor"},
                                              {"provedor", "openai"},
                                              {"model", "gpt-4o-mini"},
                                              {"base_url", "https://api.openai.com/v1"},
                                              {"obs", ""},
                                              {"ativo", true},
                                              {"ordem", 2}},
                                             {{"nome", "gemini-longo"},
                                              {"tipo", "provedor"},
                                              {"provedor", "gemini"},
                                              {"model", "gemini-2.5-pro"},
                                              {"base_url", "https://generativelanguage.googleapis.com"},
                                              {"obs", "Contextos longos."},
                                              {"ativo", false},
                                              {"ordem", 3}},
                                             {{"nome", "local-qwen"},
                                              {"tipo", "ollama"},
                                              {"provedor", "ollama"},
                                              {"model", "qwen2.5-coder:14b"},
                                              {"base_url", "http://127.0.0.1:11434"},
                                              {"obs", "Servidor da casa."},
                                              {"prioridade", "baixa"}}})},
                    {"_capabilities", {"add", "edit", "toggle"}}});
  secao("regras", {{"rules",
                    {{"core", json::array({{{"titulo", "Nunca revelar chaves"},
                                            {"scope", "geral"},
                                            {"source", "core"},
                                            {"body", "Chaves, senhas e tokens nunca aparecem numa resposta."}},
                                           {{"titulo", "Pedir antes de apagar"},
                                            {"scope", "codigo"},
                                            {"source", "core"},
                                            {"body", "Apagar arquivos exige a confirmação da pessoa."}}})},
                     {"managed", json::array({{{"id", "r-1"},
                                               {"title", "Responder no idioma da pessoa"},
                                               {"scope", "geral"},
                                               {"body", "Use o idioma da última mensagem."},
                                               {"enabled", true}},
                                              {{"id", "r-2"},
                                               {"title", "Testes antes do commit"},
                                               {"scope", "codigo"},
                                               {"body", "Rode os testes do projeto antes de propor um commit."},
                                               {"enabled", false}}})}}},
                   {"tools", json::array({{{"name", "ler_arquivo"},
                                           {"args", {"caminho"}},
                                           {"groups", {"arquivos"}},
                                           {"write", false},
                                           {"doc", "Lê um arquivo do projeto."},
                                           {"default", true}},
                                          {{"name", "escrever_arquivo"},
                                           {"args", {"caminho", "conteudo"}},
                                           {"groups", {"arquivos"}},
                                           {"write", true},
                                           {"doc", "Grava um arquivo do projeto."},
                                           {"default", true}},
                                          {{"name", "rodar_comando"},
                                           {"args", {"comando"}},
                                           {"groups", {"terminal"}},
                                           {"write", true},
                                           {"doc", "Roda um comando no terminal do projeto."}}})},
                   {"total_tools", 3},
                   {"_capabilities", {"add", "edit", "toggle", "delete"}}});
  secao("mcps", {{"itens", json::array({{{"slug", "arquivos"},
                                         {"nome", "Arquivos"},
                                         {"descricao", "Pastas dos projetos."},
                                         {"rota", "/mcp/arquivos"},
                                         {"url", "https://mcp.zerezi.example/arquivos"},
                                         {"servico", "mcp-arquivos"},
                                         {"porta", 7101},
                                         {"habilidade", "arquivos"},
                                         {"fonte", "disco"},
                                         {"grupo", "base"},
                                         {"responde", true},
                                         {"configurable", true},
                                         {"enabled", true}},
                                        {{"slug", "agenda"},
                                         {"nome", "Agenda"},
                                         {"descricao", "Compromissos da conta."},
                                         {"rota", "/mcp/agenda"},
                                         {"url", "https://mcp.zerezi.example/agenda"},
                                         {"servico", "mcp-agenda"},
                                         {"porta", 7102},
                                         {"habilidade", "agenda"},
                                         {"fonte", "calendario"},
                                         {"grupo", "pessoal"},
                                         {"responde", false},
                                         {"configurable", true},
                                         {"enabled", true}},
                                        {{"slug", "busca-web"},
                                         {"nome", "Busca na web"},
                                         {"descricao", "Pesquisa na internet."},
                                         {"rota", "/mcp/busca"},
                                         {"servico", "mcp-busca"},
                                         {"porta", 7103},
                                         {"grupo", "base"},
                                         {"responde", true},
                                         {"configurable", false}}})},
                 {"total", 3},
                 {"no_ar", 2},
                 {"fora", 1},
                 {"_capabilities", {"add", "edit", "toggle"}}});
  secao("runtime",
        {{"runtime", {{"api", "online"}, {"fila", "online"}, {"banco", "degraded"}, {"mcp-agenda", "offline"}}},
         {"inputs", {{"webhooks", true}, {"email", false}, {"uploads", "online"}}},
         {"capacidades", {{"vision", true}, {"audio", false}, {"tools", true}}},
         {"maquina", {{"cpu_pct", 37.5}, {"memoria", "11.2 / 32 GB"}, {"disco", "412 / 1024 GB"}, {"carga_1m", 1.8}}},
         {"cache_age_s", 12}});
  secao("uso",
        {{"resumo",
          {{"requests", 18423}, {"in_tok", 9214400}, {"out_tok", 2210500}, {"custo_usd", 128.42}, {"media_seg", 3.4}}},
         {"por_modelo", json::array({{{"model", "claude-sonnet-4"},
                                      {"requests", 8210},
                                      {"in_tok", 5100000},
                                      {"out_tok", 1200000},
                                      {"custo_usd", 86.2}},
                                     {{"model", "gpt-4o-mini"},
                                      {"requests", 9120},
                                      {"in_tok", 3600000},
                                      {"out_tok", 910000},
                                      {"custo_usd", 12.9}},
                                     {{"model", "qwen2.5-coder:14b"},
                                      {"requests", 1093},
                                      {"in_tok", 514400},
                                      {"out_tok", 100500},
                                      {"custo_usd", 0}}})},
         {"recentes",
          json::array(
              {{{"role", "coder"}, {"ts", "2026-12-31 22:10"}, {"elapsed", 4.2}, {"in_tok", 3200}, {"out_tok", 800}},
               {{"role", "chat"}, {"ts", "2026-12-31 22:09"}, {"elapsed", 1.1}, {"in_tok", 900}, {"out_tok", 240}}})}});
  secao("tarefas",
        {{"bugs",
          json::array(
              {{{"id", "b-101"},
                {"title", "Anexo PDF não abre no Windows"},
                {"from", "relato automático"},
                {"status", "pending"}},
               {{"id", "b-102"},
                {"title", "Resumo corta a última frase"},
                {"from", "ana@exemplo.com"},
                {"status", "approved"}},
               {{"id", "b-103"}, {"title", "Servidor MCP de agenda fora"}, {"from", "vigia"}, {"status", "failed"}}})},
         {"_capabilities", {"approve", "requeue", "complete"}}});
  aoAgir(aplicar);
}

} // namespace fakes
