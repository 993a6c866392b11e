// The usage routes as the account service answers its owner.
#include "tests/fakes/uso_na_conta.hpp"

#include <algorithm>
#include <ctime>
#include <utility>

namespace fakes {

using nlohmann::json;

namespace {

std::string diaLocal(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

RespostaDoServico erro(unsigned status, const std::string& tipo, const std::string& mensagem) {
  json e = {{"message", mensagem}};
  if (!tipo.empty()) e["type"] = tipo;
  return {status, json{{"error", e}}.dump()};
}

json cortar(const json& serie, const std::optional<std::string>& dias, const std::optional<std::string>& de,
            const std::optional<std::string>& ate) {
  if (!serie.is_array()) return json::array();
  json r = json::array();
  if (de && ate) {
    for (const json& d : serie)
      if (d.value("dia", "") >= *de && d.value("dia", "") <= *ate) r.push_back(d);
    return r;
  }
  const std::size_t k = dias ? static_cast<std::size_t>(std::max(0, std::atoi(dias->c_str()))) : serie.size();
  const std::size_t inicio = serie.size() > k ? serie.size() - k : 0;
  for (std::size_t i = inicio; i < serie.size(); ++i) r.push_back(serie[i]);
  return r;
}

} // namespace

struct UsoNaConta::Estado {
  std::string chave;
  json mapa = json::object();
  std::vector<json> redefinicoes;
  std::vector<Leitura> leituras;
  std::vector<std::string> redencoes;
  int recusas = 0;
  unsigned statusDaFalha = 0;
  std::string tipoDaFalha, mensagemDaFalha;
  int falhas = 0;
  unsigned statusDaRedencao = 0;
  std::string mensagemDaRedencao;
  std::chrono::milliseconds atraso{0};
  std::function<std::int64_t()> saldo;
  std::string marca;

  bool daConta(const PedidoAoServico& p) {
    const auto auth = p.cabecalho("authorization");
    if (auth && *auth == "Bearer " + chave) return true;
    ++recusas;
    return false;
  }

  RespostaDoServico ler(const PedidoAoServico& p) {
    if (!daConta(p)) return erro(401, "unauthorized", "Sessão inválida.");
    const auto campos = camposDaConsulta(p.consulta);
    auto campo = [&](const char* c) -> std::optional<std::string> {
      if (!campos.count(c)) return std::nullopt;
      return campos.at(c);
    };
    Leitura l{campo("dias"), campo("de"), campo("ate")};
    leituras.push_back(l);
    if (falhas > 0) {
      --falhas;
      return erro(statusDaFalha, tipoDaFalha, mensagemDaFalha);
    }
    json r = mapa;
    r["serie"] = cortar(mapa.value("serie", json::array()), l.dias, l.de, l.ate);
    r["serie_tokens"] = cortar(mapa.value("serie_tokens", json::array()), l.dias, l.de, l.ate);
    if (l.de && l.ate) r["periodo"] = {{"dias", r["serie_tokens"].size()}, {"personalizado", true}, {"de", *l.de}, {"ate", *l.ate}};
    else r["periodo"] = {{"dias", l.dias ? std::max(1, std::atoi(l.dias->c_str())) : 30}, {"personalizado", false}};
    r["redefinicoes_uso"] = {{"data", redefinicoes}};
    if (saldo) r["creditos"]["saldo_centavos"] = saldo();
    if (!marca.empty()) r["aviso"] = std::exchange(marca, std::string());
    RespostaDoServico resposta{200, r.dump()};
    resposta.atraso = std::exchange(atraso, std::chrono::milliseconds{0});
    return resposta;
  }

  RespostaDoServico resgatar(const PedidoAoServico& p) {
    if (!daConta(p)) return erro(401, "unauthorized", "Sessão inválida.");
    // /zu/usage/resets/<id>/redeem
    const std::string prefixo = "/zu/usage/resets/", sufixo = "/redeem";
    if (p.caminho.size() <= prefixo.size() + sufixo.size() ||
        p.caminho.compare(p.caminho.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
      return erro(404, "not_found", "Rota desconhecida.");
    const std::string id = p.caminho.substr(prefixo.size(), p.caminho.size() - prefixo.size() - sufixo.size());
    redencoes.push_back(id);
    if (statusDaRedencao) return erro(std::exchange(statusDaRedencao, 0u), "", mensagemDaRedencao);
    auto it = std::find_if(redefinicoes.begin(), redefinicoes.end(), [&](const json& r) { return r.value("id", "") == id; });
    if (it == redefinicoes.end()) return erro(404, "not_found", "Redefinição não encontrada.");
    if ((*it).value("estado", "") != "disponivel") return erro(409, "already_used", "Esta redefinição já foi usada.");
    (*it)["estado"] = "usada";
    // The current limits start again.
    if (mapa.contains("hoje") && mapa["hoje"].is_object()) mapa["hoje"]["tokens"] = 0;
    return {200, json{{"ok", true}}.dump()};
  }
};

UsoNaConta::UsoNaConta(ServicoDeConta& servico, std::string chave) : e_(std::make_shared<Estado>()) {
  e_->chave = std::move(chave);
  auto e = e_;
  servico.responder("GET", "/zu/usage", [e](const PedidoAoServico& p) { return e->ler(p); });
  servico.responderPorPrefixo("POST", "/zu/usage/resets/", [e](const PedidoAoServico& p) { return e->resgatar(p); });
}

// The routes keep the state alive as long as the service lives.
UsoNaConta::~UsoNaConta() = default;

void UsoNaConta::uso(json mapa) { e_->mapa = std::move(mapa); }

json UsoNaConta::series(int dias, std::int64_t respostasPorDia, std::int64_t tokensPorDia) {
  json serie = json::array(), tokens = json::array();
  const std::time_t agora = std::time(nullptr);
  for (int i = dias - 1; i >= 0; --i) {
    const std::string dia = diaLocal(agora - static_cast<std::time_t>(i) * 86400);
    serie.push_back({{"dia", dia}, {"respostas", respostasPorDia}});
    tokens.push_back({{"dia", dia}, {"total", tokensPorDia}});
  }
  return {{"serie", serie}, {"serie_tokens", tokens}};
}

void UsoNaConta::redefinicao(std::string id, std::string estado, std::int64_t expiraEm) {
  e_->redefinicoes.push_back({{"id", std::move(id)}, {"estado", std::move(estado)}, {"expira_em", expiraEm}});
}

std::string UsoNaConta::estadoDaRedefinicao(const std::string& id) const {
  for (const json& r : e_->redefinicoes)
    if (r.value("id", "") == id) return r.value("estado", "");
  return {};
}

void UsoNaConta::falharLeituras(unsigned status, std::string tipo, std::string mensagem, int vezes) {
  e_->statusDaFalha = status;
  e_->tipoDaFalha = std::move(tipo);
  e_->mensagemDaFalha = std::move(mensagem);
  e_->falhas = vezes;
}

void UsoNaConta::falharRedencao(unsigned status, std::string mensagem) {
  e_->statusDaRedencao = status;
  e_->mensagemDaRedencao = std::move(mensagem);
}

void UsoNaConta::atrasarProximaLeitura(std::chrono::milliseconds atraso, std::string marca) {
  e_->atraso = atraso;
  e_->marca = std::move(marca);
}

void UsoNaConta::saldoDe(std::function<std::int64_t()> saldo) { e_->saldo = std::move(saldo); }

std::vector<UsoNaConta::Leitura> UsoNaConta::leituras() const { return e_->leituras; }
std::vector<std::string> UsoNaConta::redencoes() const { return e_->redencoes; }
int UsoNaConta::recusas() const { return e_->recusas; }

void UsoNaConta::exemplos() {
  json mapa = series(60, 0, 0);
  // Uneven days, so the charts read as real ones.
  for (std::size_t i = 0; i < mapa["serie"].size(); ++i) {
    mapa["serie"][i]["respostas"] = static_cast<int>((i * 37) % 23 + (i % 7 == 0 ? 0 : 4));
    mapa["serie_tokens"][i]["total"] = static_cast<int>(((i * 7919) % 48000) + 2000);
  }
  mapa.update(json{
      {"hoje", {{"tokens", 152300}, {"limite_tokens", 200000}, {"tokens_entrada", 120500}, {"tokens_saida", 31800}}},
      {"semana", {{"tokens", 812000}}},
      {"mes_tokens", {{"tokens", 2450000}, {"limite_tokens", 4000000}}},
      {"ilimitado", false},
      {"reinicia", {{"dia_em", 5 * 3600 + 12 * 60}, {"mes_em", 12 * 86400}}},
      {"creditos", {{"saldo_centavos", 4590}}},
      {"externo", {{"isento", false}, {"chamadas", 18}, {"limite", 50}}},
      {"aviso", "Manutenção programada no domingo, das 2h às 4h."},
      {"mes", 1234},
      {"total", 18422},
      {"modelos_tokens",
       json::array({{{"nome", "Claude Sonnet"}, {"modelo", "claude-sonnet"}, {"provedor", "anthropic"}, {"total", 1450000},
                     {"entrada", 1100000}, {"saida", 350000}, {"chamadas", 412}, {"custo_centavos", 8120}, {"cobrado_centavos", 0}},
                    {{"nome", "GPT-4o mini"}, {"modelo", "gpt-4o-mini"}, {"provedor", "openai"}, {"total", 820000},
                     {"entrada", 700000}, {"saida", 120000}, {"chamadas", 230}, {"custo_centavos", 950}, {"cobrado_centavos", 120}},
                    {{"nome", "IA local: Qwen 7B"}, {"modelo", "qwen-7b"}, {"icone", "local"}, {"total", 180000},
                     {"entrada", 150000}, {"saida", 30000}, {"chamadas", 0}, {"custo_centavos", 0}, {"cobrado_centavos", 0}}})},
      {"modelos", json::array({{{"nome", "Claude Sonnet"}, {"modelo", "claude-sonnet"}, {"respostas", 640}},
                               {{"nome", "GPT-4o mini"}, {"modelo", "gpt-4o-mini"}, {"respostas", 410}}})},
      {"automacoes", json::array({{{"tipo", "atendimento"}, {"nome", "Atendente"}, {"icone", "operador"}, {"respostas", 52}},
                                  {{"tipo", "aviso"}, {"nome", "Zerezi"}, {"icone", "zerezi"}, {"respostas", 9}}})},
      {"cobranca", {{"modo", "credito"}}},
  });
  uso(std::move(mapa));
  const std::int64_t agora = static_cast<std::int64_t>(std::time(nullptr));
  redefinicao("r-exemplo-1", "disponivel", agora + 20 * 86400);
  redefinicao("r-exemplo-2", "disponivel", 0);
  redefinicao("r-exemplo-velha", "usada", agora - 86400);
}

} // namespace fakes
