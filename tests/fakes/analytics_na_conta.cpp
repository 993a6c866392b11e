// The staff analytics of the account service: one stored reply per tab.
#include "tests/fakes/analytics_na_conta.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

std::string diaIso(std::time_t quando) {
  std::tm tm{};
  localtime_r(&quando, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// Noon of a YYYY-MM-DD day, so shifting by whole days never crosses a date line.
std::time_t meioDia(const std::string& dia) {
  std::tm tm{};
  if (std::sscanf(dia.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3) return std::time(nullptr);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

constexpr std::time_t kDia = 24 * 3600;

// The period and the one before it, as the service writes them.
json periodoDaConsulta(const std::map<std::string, std::string>& q) {
  const auto campo = [&](const char* k) { return q.count(k) ? q.at(k) : std::string(); };
  std::time_t de, ate;
  if (!campo("de").empty() && !campo("ate").empty()) {
    de = meioDia(campo("de"));
    ate = meioDia(campo("ate"));
  } else {
    const int dias = std::max(1, std::atoi(campo("dias").c_str()));
    ate = meioDia(diaIso(std::time(nullptr)));
    de = ate - (dias - 1) * kDia;
  }
  const std::time_t duracao = ate - de + kDia;
  return {{"de", diaIso(de)},
          {"ate", diaIso(ate)},
          {"anterior_de", diaIso(de - duracao)},
          {"anterior_ate", diaIso(de - kDia)}};
}

} // namespace

struct AnalyticsNaConta::Estado : EquipeNaConta {
  std::map<std::string, json> respostas;
  std::vector<std::map<std::string, std::string>> consultas;
  unsigned statusDaFalha = 0;
  int falhas = 0;
  std::string abaDaFalha;
  std::chrono::milliseconds atraso{0};

  RespostaDoServico responder(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    auto q = camposDaConsulta(p.consulta);
    consultas.push_back(q);
    const std::string aba = q.count("aba") ? q.at("aba") : "";
    const auto atrasoDesta = std::exchange(atraso, std::chrono::milliseconds{0});
    if (falhas > 0 && (abaDaFalha.empty() || abaDaFalha == aba)) {
      --falhas;
      auto f = erro(statusDaFalha, "Não foi possível calcular os números.");
      f.atraso = atrasoDesta;
      return f;
    }
    auto achada = respostas.find(aba);
    if (achada == respostas.end()) {
      auto f = erro(400, "Aba desconhecida.");
      f.atraso = atrasoDesta;
      return f;
    }
    json r = achada->second;
    if (r.is_object() && !r.contains("periodo")) r["periodo"] = periodoDaConsulta(q);
    RespostaDoServico resposta{200, r.dump()};
    resposta.atraso = atrasoDesta;
    return resposta;
  }
};

AnalyticsNaConta::AnalyticsNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/analytics", [e](const PedidoAoServico& p) { return e->responder(p); });
}

// The route keeps the state alive as long as the service lives.
AnalyticsNaConta::~AnalyticsNaConta() = default;

void AnalyticsNaConta::aba(const std::string& aba, json resposta) { e_->respostas[aba] = std::move(resposta); }

void AnalyticsNaConta::falhar(unsigned status, int vezes, const std::string& aba) {
  e_->statusDaFalha = status;
  e_->falhas = vezes;
  e_->abaDaFalha = aba;
}

void AnalyticsNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->atraso = atraso; }

std::vector<std::map<std::string, std::string>> AnalyticsNaConta::pedidos() const { return e_->consultas; }

int AnalyticsNaConta::recusas() const { return e_->recusas; }

namespace {

json comparado(double valor, double anterior) {
  json c{{"valor", valor}, {"anterior", anterior}};
  if (anterior > 0) c["variacao"] = (valor - anterior) / anterior * 100.0;
  return c;
}

// Thirty days up to today, each row made by `linha` from its index.
template <typename F> json serie(F linha) {
  json s = json::array();
  const std::time_t hoje = meioDia(diaIso(std::time(nullptr)));
  for (int i = 29; i >= 0; --i) {
    json l = linha(29 - i);
    l["dia"] = diaIso(hoje - i * kDia);
    s.push_back(std::move(l));
  }
  return s;
}

json motores() {
  return json::array({
      {{"motor", "zerezi-rapido"}, {"pedidos", 18420}, {"falhas", 37}, {"taxa_falha", 0.2}, {"tempo_medio_s", 4.1},
       {"primeira_palavra_s", 0.62}},
      {{"motor", "zerezi-pensante"}, {"pedidos", 5210}, {"falhas", 61}, {"taxa_falha", 1.17}, {"tempo_medio_s", 14.8},
       {"primeira_palavra_s", 1.85}},
  });
}

json linhaDeCusto(const char* nome, const char* provedor, const char* custo, int pedidos, double entrada, double saida,
                  double usd, double tempo) {
  return {{"nome", nome}, {"provedor", provedor}, {"custo", custo}, {"pedidos", pedidos}, {"entrada", entrada},
          {"entrada_sem_cache", entrada * 0.6}, {"cache_leitura", entrada * 0.35}, {"cache_criacao", entrada * 0.05},
          {"saida", saida}, {"custo_usd", usd}, {"tempo_medio_s", tempo},
          {"quem_usou", json::array({{{"papel", "atendente"}, {"pedidos", pedidos / 2}},
                                     {{"papel", "revisor"}, {"pedidos", pedidos / 3}}})}};
}

} // namespace

void AnalyticsNaConta::exemplos() {
  aba("geral",
      {{"kpis",
        {{"receita_centavos", comparado(1289400, 1104300)},
         {"mrr_centavos", 987600},
         {"assinantes", 214},
         {"novos_pagantes", comparado(38, 31)},
         {"expirados", comparado(12, 15)},
         {"dau", comparado(412.6, 388.1)},
         {"wau", 1120},
         {"mau", 2890},
         {"mensagens", comparado(184230, 160400)},
         {"tokens", comparado(412500000, 380200000)},
         {"visitantes", comparado(640, 0)},
         {"custo_api_usd", comparado(1843.27, 1702.9)},
         {"custo_assinatura_usd", comparado(520.0, 520.0)},
         {"margem_centavos", 348300},
         {"cambio", 5.42}}},
       {"assinantes_por_plano", json::array({{{"plano", "Plus"}, {"n", 151}}, {{"plano", "Pro"}, {"n", 63}}})},
       {"fora_da_conta", json::array({{{"classe", "equipe"}, {"n", 9}}, {{"classe", "teste_loja"}, {"n", 2}}})},
       {"receita_fora", json::array({{{"classe", "cortesia"}, {"centavos", 4990}}})},
       {"serie", serie([](int i) {
          return json{{"receita_centavos", 30000 + (i * 7919) % 25000},
                      {"ativos", 360 + (i * 37) % 90},
                      {"mensagens", 5200 + (i * 311) % 1800},
                      {"visitantes", 14 + (i * 13) % 20}};
        })}});

  const auto compra = [](int haDias, const char* nome, const char* email, const char* produto, const char* canal,
                          int centavos, const char* classe, const char* status, const char* motivo) {
    return json{{"dia", diaIso(std::time(nullptr) - haDias * kDia)}, {"nome", nome}, {"email", email},
                {"produto", produto}, {"canal", canal}, {"valor_centavos", centavos}, {"classe", classe},
                {"status", status}, {"motivo", motivo}};
  };
  aba("vendas",
      {{"receita_centavos", comparado(1289400, 1104300)},
       {"funil", {{"contas_novas", 284}, {"usaram", 231}, {"pagaram", 38}}},
       {"renovacao", {{"ativas_reais", 214}, {"expiraram", 12}}},
       {"por_canal", json::array({{{"canal", "pix"}, {"centavos", 702300}}, {{"canal", "cartao"}, {"centavos", 441100}},
                                  {{"canal", "google"}, {"centavos", 146000}}})},
       {"assinaturas", json::array({{{"nome", "Ana Souza"}, {"email", "ana@exemplo.com"}, {"plano_nome", "Pro mensal"},
                                     {"canal", "pix"}, {"motivo", "compra"}, {"classe", "real"}},
                                    {{"nome", "Revisor da loja"}, {"email", "revisao@loja.exemplo"},
                                     {"plano_nome", "Pro mensal"}, {"canal", "google"}, {"motivo", "revisão"},
                                     {"classe", "revisao_loja"}}})},
       {"compras", json::array({compra(0, "Ana Souza", "ana@exemplo.com", "Pro mensal", "pix", 4990, "real", "paga", "compra"),
                                compra(1, "Bruno Lima", "bruno@exemplo.com", "Plus mensal", "cartao", 2990, "real", "paga",
                                       "renovação"),
                                compra(2, "Revisor da loja", "revisao@loja.exemplo", "Pro mensal", "google", 0,
                                       "revisao_loja", "paga", "teste"),
                                compra(4, "Carla Dias", "carla@exemplo.com", "Pro anual", "cartao", 47900, "real",
                                       "reembolsada", "compra"),
                                compra(6, "Equipe Zerezi", "equipe@zerezi.exemplo", "Pro mensal", "cortesia", 0, "equipe",
                                       "paga", "cortesia")})},
       {"observacoes", json::array({"Compras da loja chegam com até um dia de atraso."})},
       {"pessoas_visiveis", true}});

  aba("uso",
      {{"serie", serie([](int i) {
          return json{{"entrada", 9000000 + (i * 104729) % 4000000},
                      {"saida", 3000000 + (i * 7919) % 1500000},
                      {"chamadas", 5400 + (i * 311) % 1800}};
        })},
       {"visitantes", {{"aparelhos", 640}, {"respostas", 8120}, {"tokens", 9100000}}},
       {"por_modelo", json::array({{{"modelo", "zerezi-rapido"}, {"provedor", "casa"}, {"contas", 1810}, {"chamadas", 121400},
                                    {"entrada", 250000000}, {"saida", 61000000}},
                                   {{"modelo", "zerezi-pensante"}, {"provedor", "casa"}, {"contas", 640}, {"chamadas", 30210},
                                    {"entrada", 72000000}, {"saida", 29500000}}})},
       {"por_plano", json::array({{{"plano", "Plus"}, {"tokens", 198000000}}, {{"plano", "Pro"}, {"tokens", 171000000}},
                                  {{"plano", "Grátis"}, {"tokens", 43500000}}})},
       {"por_plataforma", json::array({{{"plataforma", "linux"}, {"chamadas", 64000}},
                                       {{"plataforma", "android"}, {"chamadas", 51200}},
                                       {{"plataforma", "windows"}, {"chamadas", 36410}}})},
       {"por_modo", json::array({{{"modo", "chat"}, {"chamadas", 98000}}, {{"modo", "agente"}, {"chamadas", 41200}},
                                 {{"modo", "codigo"}, {"chamadas", 12410}}})},
       {"por_pais", json::array({{{"pais", "BR"}, {"nome", {{"pt", "Brasil"}, {"en", "Brazil"}}}, {"chamadas", 139000}},
                                 {{"pais", "PT"}, {"nome", {{"pt", "Portugal"}, {"en", "Portugal"}}}, {"chamadas", 8400}},
                                 {{"pais", "US"}, {"nome", {{"pt", "Estados Unidos"}, {"en", "United States"}}},
                                  {"chamadas", 4210}}})},
       {"por_cidade", json::array({{{"cidade", "São Paulo"}, {"chamadas", 41000}}, {{"cidade", "Recife"}, {"chamadas", 18200}},
                                   {{"cidade", "Porto Alegre"}, {"chamadas", 12050}}})},
       {"por_hora", [] {
          json h = json::array();
          for (int i = 0; i < 24; ++i) h.push_back({{"hora", i}, {"pedidos", 800 + ((i - 14) * (i - 14) < 40 ? 5200 : 900) + i * 40}});
          return h;
        }()},
       {"top_usuarios", json::array({{{"nome", "Ana Souza"}, {"email", "ana@exemplo.com"}, {"plano", "Pro"},
                                      {"tokens", 8200000}, {"chamadas", 2410}},
                                     {{"nome", "Bruno Lima"}, {"email", "bruno@exemplo.com"}, {"plano", "Plus"},
                                      {"tokens", 5100000}, {"chamadas", 1820}},
                                     {{"nome", "Eva Martins"}, {"email", ""}, {"plano", "Pro"}, {"tokens", 4700000},
                                      {"chamadas", 1210}}})},
       {"motores", motores()},
       {"pessoas_visiveis", true}});

  aba("modelos",
      {{"ranking", json::array({{{"modelo", "zerezi-rapido"}, {"provedor", "casa"}, {"contas", 1810}, {"entrada", 250000000},
                                 {"saida", 61000000}},
                                {{"modelo", "zerezi-pensante"}, {"provedor", "casa"}, {"contas", 640}, {"entrada", 72000000},
                                 {"saida", 29500000}}})},
       {"custos", json::array({linhaDeCusto("claude-sonnet", "anthropic", "assinatura", 4210, 31000000, 2100000, 0, 9.4),
                               linhaDeCusto("gpt-4.1-mini", "openai", "api", 1210, 8200000, 610000, 14.2, 3.1)})},
       {"brenlo", json::array({{{"motor", "zerezi-rapido"}, {"respondeu", 18383}, {"falhou", 37}, {"tempo_medio_s", 4.1}},
                               {{"motor", "reserva-externa"}, {"respondeu", 35}, {"falhou", 2}, {"tempo_medio_s", 6.8}}})},
       {"trocas", json::array({{{"troca", "zerezi-rapido → reserva-externa"}, {"vezes", 37}}})},
       {"motivos_falha", json::array({{{"motivo", "tempo esgotado"}, {"vezes", 24}}, {{"motivo", "resposta vazia"}, {"vezes", 13}}})},
       {"motores_clientes", motores()}});

  aba("acessos",
      {{"logins", comparado(1320, 1190)},
       {"contas_novas", 284},
       {"aparelhos_ativos", 3120},
       {"serie", serie([](int i) { return json{{"logins", 30 + (i * 17) % 40}, {"contas_novas", 5 + (i * 7) % 12}}; })},
       {"logins_por_plataforma", json::array({{{"plataforma", "android"}, {"n", 610}}, {{"plataforma", "linux"}, {"n", 402}},
                                              {{"plataforma", "windows"}, {"n", 221}}, {{"plataforma", "ios"}, {"n", 87}}})},
       {"contas_por_classe", json::array({{{"classe", "real"}, {"n", 2874}}, {{"classe", "equipe"}, {"n", 9}},
                                          {{"classe", "cortesia"}, {"n", 14}}, {{"classe", "teste_loja"}, {"n", 2}},
                                          {{"classe", "qa_interno"}, {"n", 3}}})},
       {"versoes", json::array({{{"plataforma", "android"}, {"versao", "4.12.0"}, {"aparelhos", 1410}},
                                {{"plataforma", "linux"}, {"versao", "4.12.1"}, {"aparelhos", 980}},
                                {{"plataforma", "linux"}, {"versao", "4.11.3"}, {"aparelhos", 212}},
                                {{"plataforma", "windows"}, {"versao", "4.12.1"}, {"aparelhos", 518}}})},
       {"coortes", json::array({{{"semana", diaIso(std::time(nullptr) - 35 * kDia)}, {"contas", 71},
                                 {"retencao", json::array({62.0, 48.5, 41.2, 37.0})}},
                                {{"semana", diaIso(std::time(nullptr) - 28 * kDia)}, {"contas", 64},
                                 {"retencao", json::array({58.1, 45.0, 39.9})}},
                                {{"semana", diaIso(std::time(nullptr) - 14 * kDia)}, {"contas", 80},
                                 {"retencao", json::array({60.0})}},
                                {{"semana", diaIso(std::time(nullptr) - 7 * kDia)}, {"contas", 69}}})}});

  aba("recursos",
      {{"equipe", {{"equipes", 41}, {"membros", 188}, {"mensagens", 9120}}},
       {"ia_local", {{"respostas", 3120}, {"contas", 96}}},
       {"mensagens", {{"contas_conectadas", 57},
                      {"por_canal", json::array({{{"canal", "whatsapp"}, {"recebidas", 5310}, {"enviadas", 4120}, {"pela_ia", 3010}},
                                                 {{"canal", "instagram"}, {"recebidas", 1502}, {"enviadas", 1280}, {"pela_ia", 870}}})}}},
       {"video", json::array({{{"plano", "Pro"}, {"videos", 210}, {"prontos", 198}, {"segundos", 4120}},
                              {{"plano", "Plus"}, {"videos", 64}, {"prontos", 60}, {"segundos", 990}}})},
       {"recursos", json::array({{{"recurso", "Pesquisa na web"}, {"contas", 840}, {"vezes", 12400}},
                                 {{"recurso", "Imagens"}, {"contas", 512}, {"vezes", 3120}},
                                 {{"recurso", "Voz"}, {"contas", 201}, {"vezes", 980}}})}});

  const auto linhaDeMensagens = [](const char* nome, json pessoas, int recebidas, int enviadas, double pct, int passagens) {
    return json{{"nome", nome}, {"pessoas", std::move(pessoas)}, {"recebidas", recebidas}, {"enviadas", enviadas},
                {"pct_ia", pct}, {"passagens", passagens}};
  };
  aba("mensagens",
      {{"usuarios_com_mensagens", 57},
       {"conversas", 2140},
       {"total", {{"recebidas", 6812}, {"enviadas", 5400}, {"enviadas_ia", 3880}, {"pct_ia", 71.9}, {"passagens", 212},
                  {"tempo_1a_resposta_s", 48}, {"tempo_1a_ia_s", 6}, {"tempo_1a_humano_s", 410}}},
       {"agentes", {{"total", 83}, {"pessoas_com_agente", 49}, {"caixas_automatico", 31}, {"caixas_sugerir", 18}}},
       {"conexoes", serie([](int i) { return json{{"conectou", i % 4}, {"desconectou", i % 3 == 0 ? 1 : 0}}; })},
       {"por_canal", json::array({linhaDeMensagens("whatsapp", 51, 5310, 4120, 73.1, 170),
                                  linhaDeMensagens("instagram", 12, 1502, 1280, 68.0, 42)})},
       {"por_plano", json::array({linhaDeMensagens("Pro", 40, 5900, 4700, 74.2, 160),
                                  linhaDeMensagens("Plus", 17, 912, 700, 56.3, 52)})},
       {"por_pais", json::array({linhaDeMensagens("Brasil", 55, 6700, 5310, 72.0, 208),
                                 linhaDeMensagens("Portugal", nullptr, 112, 90, 66.1, 4)})},
       {"passagens_por_motivo", json::array({{{"rotulo", "Pediu uma pessoa"}, {"n", 120}}, {{"rotulo", "Assunto sensível"}, {"n", 92}}})},
       {"pessoas_visiveis", false}});

  aba("dazudirs",
      {{"dazudirs",
        {{"total", 1840},
         {"contas", 1210},
         {"ativas", 1502},
         {"pausadas", 338},
         {"objetivos", 4210},
         {"periodo", {{"criadas", 212}, {"excluidas", 31}, {"pc_ok", 8420}, {"pc_erro", 97}, {"nuvem_ok", 3110}, {"nuvem_erro", 44}}},
         {"rotinas", {{"pc", 2310}, {"nuvem", 905}}},
         {"dias", serie([](int i) { return json{{"pc", 260 + (i * 31) % 70}, {"nuvem", 95 + (i * 17) % 30}, {"criadas", 4 + i % 9}}; })},
         {"aparencias", json::array({{{"aparencia", "raposa"}, {"dazudirs", 512}}, {{"aparencia", "coruja"}, {"dazudirs", 401}},
                                     {{"aparencia", "gato"}, {"dazudirs", 388}}, {{"aparencia", "robo"}, {"dazudirs", 290}},
                                     {{"aparencia", "polvo"}, {"dazudirs", 249}}})}}}});

  aba("custos",
      {{"fonte", "Custos medidos pelo registro de cada pedido."},
       {"custo_api_usd", comparado(1843.27, 1702.9)},
       {"custo_api_centavos", 999052},
       {"cambio", 5.42},
       {"custo_assinatura_usd", comparado(520.0, 520.0)},
       {"pedidos", comparado(23630, 21012)},
       {"entrada", 322000000},
       {"saida", 90500000},
       {"serie", serie([](int i) { return json{{"api", 52.0 + (i * 7) % 30}, {"assinatura", 17.3}}; })},
       {"modelos", json::array({linhaDeCusto("gpt-4.1-mini", "openai", "api", 1210, 8200000, 610000, 14.2, 3.1),
                                linhaDeCusto("claude-sonnet", "anthropic", "assinatura", 4210, 31000000, 2100000, 0, 9.4),
                                linhaDeCusto("qwen-local", "casa", "local", 820, 4100000, 390000, 0, 5.2)})},
       {"por_papel", json::array({{{"papel", "atendente"}, {"pedidos", 14210}}, {{"papel", "revisor"}, {"pedidos", 6120}}})},
       {"explicacao", {{"api", "Pago por token ao provedor."}, {"assinatura", "Coberto pelo plano fixo."},
                       {"local", "Roda nas máquinas da casa."}}}});
}

} // namespace fakes
