// An account's record and the changes staff make to it, as the service keeps them.
#include "tests/fakes/ficha_admin_na_conta.hpp"

#include <charconv>
#include <cmath>
#include <ctime>
#include <deque>
#include <map>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

constexpr const char* kPrefixo = "/zu/admin/users/";

std::string idDe(const json& r) {
  if (!r.contains("id")) return {};
  return r["id"].is_string() ? r["id"].get<std::string>() : r["id"].dump();
}

// "1.000,50" or "1000.50" as cents, as the service reads the typed amount.
long long centavos(std::string s) {
  std::string limpo;
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == ',' || c == '.') limpo += c;
  if (limpo.find(',') != std::string::npos) {
    std::string r;
    for (char c : limpo)
      if (c != '.') r += c == ',' ? '.' : c;
    limpo = r;
  }
  // from_chars: the point is read whatever LC_NUMERIC the screens' GTK took.
  double v = 0;
  std::from_chars(limpo.data(), limpo.data() + limpo.size(), v);
  return std::llround(v * 100);
}

} // namespace

struct FichaAdminNaConta::Estado : EquipeNaConta {
  std::map<std::string, json> contas;
  std::vector<Ajuste> ajustes;
  int leituras = 0;
  unsigned statusDaRecusa = 0;
  std::string mensagemDaRecusa;
  int falhasDeLeitura = 0;
  std::deque<std::chrono::milliseconds> atrasos;

  static std::string idDoCaminho(const std::string& caminho) { return caminho.substr(std::string(kPrefixo).size()); }

  RespostaDoServico ler(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    ++leituras;
    std::chrono::milliseconds atraso{0};
    if (!atrasos.empty()) {
      atraso = atrasos.front();
      atrasos.pop_front();
    }
    RespostaDoServico r;
    if (falhasDeLeitura > 0) {
      --falhasDeLeitura;
      r = erro(500, "Falha ao ler a conta.");
    } else if (auto it = contas.find(idDoCaminho(p.caminho)); it == contas.end()) {
      r = erro(404, "Conta não encontrada.");
    } else {
      r = {200, it->second.dump()};
    }
    r.atraso = atraso;
    return r;
  }

  RespostaDoServico ajustar(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    const std::string id = idDoCaminho(p.caminho);
    const json corpo = json::parse(p.corpo, nullptr, false);
    ajustes.push_back({id, corpo});
    if (statusDaRecusa) {
      const unsigned s = std::exchange(statusDaRecusa, 0u);
      return erro(s, mensagemDaRecusa);
    }
    auto it = contas.find(id);
    if (it == contas.end()) return erro(404, "Conta não encontrada.");
    if (!corpo.is_object() || !corpo.contains("acao") || !corpo["acao"].is_string())
      return erro(400, "Pedido inválido.");
    json& c = it->second;
    const std::string acao = corpo["acao"];
    const std::string valor = corpo.value("valor", json("")).is_string() ? corpo.value("valor", "") : "";
    auto obj = [&](const char* k) -> json& {
      if (!c.contains(k) || !c[k].is_object()) c[k] = json::object();
      return c[k];
    };
    if (acao == "creditar") {
      const long long cents = centavos(valor);
      if (cents <= 0) return erro(422, "Valor inválido.");
      json& cr = obj("creditos");
      cr["saldo_centavos"] = cr.value("saldo_centavos", 0LL) + cents;
    } else if (acao == "presente_reset_uso") {
      json& r = obj("redefinicoes_uso");
      r["disponiveis"] = r.value("disponiveis", 0LL) + std::atoll(valor.c_str());
    } else if (acao == "uso_livre") {
      const long long dias = std::atoll(valor.c_str());
      obj("uso_livre") = {{"ativo", true}, {"ate", dias == 0 ? 0LL : std::time(nullptr) + dias * 86400}};
    } else if (acao == "uso_limitado") {
      obj("uso_livre") = {{"ativo", false}};
    } else if (acao == "isentar_cobranca") {
      obj("cobranca_isenta") = {{"ativa", true}, {"motivo", corpo.value("motivo", "")}};
    } else if (acao == "voltar_cobranca") {
      obj("cobranca_isenta") = {{"ativa", false}};
    } else if (acao == "brenlo_coder") {
      obj("brenlo_coder")["liberado"] = valor == "ligar";
    } else if (acao == "desativar") {
      c["papel"] = "pending";
    } else if (acao == "ativar") {
      c["papel"] = "user";
    } else if (acao == "rotulo") {
      c["rotulo"] = valor;
    } else if (acao == "rotulo_eco_atribuir" || acao == "rotulo_eco_retirar") {
      json& e = obj("rotulos_ecossistema");
      if (!e.contains("rotulos") || !e["rotulos"].is_array()) e["rotulos"] = json::array();
      json* achado = nullptr;
      for (json& r : e["rotulos"])
        if (r.is_object() && r.value("rotulo", "") == valor) achado = &r;
      if (!achado) {
        e["rotulos"].push_back({{"rotulo", valor}});
        achado = &e["rotulos"].back();
      }
      (*achado)["estado"] = acao == "rotulo_eco_atribuir" ? "ativo" : "retirado";
      (*achado)["atribuido_por"] = "admin:1";
    } else if (acao == "senha") {
      if (valor.size() < 8) return erro(422, "Senha curta demais.");
    } else if (acao != "mensagem" && acao != "reset_senha") {
      return erro(400, "Ação desconhecida.");
    }
    return {200, json{{"ok", true}}.dump()};
  }
};

FichaAdminNaConta::FichaAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responderPorPrefixo("GET", kPrefixo, [e](const PedidoAoServico& p) { return e->ler(p); });
  servico.responderPorPrefixo("POST", kPrefixo, [e](const PedidoAoServico& p) { return e->ajustar(p); });
}

// The routes keep the state alive as long as the service lives.
FichaAdminNaConta::~FichaAdminNaConta() = default;

void FichaAdminNaConta::conta(json registro) {
  const std::string id = idDe(registro);
  e_->contas[id] = std::move(registro);
}

json FichaAdminNaConta::registro(const std::string& id) const {
  auto it = e_->contas.find(id);
  return it == e_->contas.end() ? json() : it->second;
}

void FichaAdminNaConta::recusarProximoAjuste(unsigned status, std::string mensagem) {
  e_->statusDaRecusa = status;
  e_->mensagemDaRecusa = std::move(mensagem);
}

void FichaAdminNaConta::falharLeituras(int vezes) { e_->falhasDeLeitura = vezes; }

void FichaAdminNaConta::atrasarLeituras(std::vector<std::chrono::milliseconds> atrasos) {
  e_->atrasos.assign(atrasos.begin(), atrasos.end());
}

std::vector<FichaAdminNaConta::Ajuste> FichaAdminNaConta::ajustes() const { return e_->ajustes; }
int FichaAdminNaConta::leituras() const { return e_->leituras; }
int FichaAdminNaConta::recusas() const { return e_->recusas; }

void FichaAdminNaConta::exemplos() {
  const long long agora = std::time(nullptr);
  json serie = json::array();
  for (int d = 14; d >= 1; --d) {
    char dia[16];
    const std::time_t t = agora - d * 86400;
    std::strftime(dia, sizeof dia, "%Y-%m-%d", std::gmtime(&t));
    serie.push_back({{"dia", dia}, {"total", (d * 7919) % 42000 + 1200}});
  }
  // The same people as the accounts list's samples, by id.
  conta({{"id", 2},
         {"nome", "Bruno Lima"},
         {"email", "bruno.lima@gmail.com"},
         {"papel", "user"},
         {"plano", {{"nome", "Pro mensal"}, {"code", "pro"}}},
         {"criado_em", agora - 400 * 86400},
         {"ativo_em", agora - 1800},
         {"grupos", {"pro", "gratuito"}},
         {"grupo_gratuito", "gratuito"},
         {"resumo_conversas", {{"total", 238}}},
         {"uso", {{"dia", 14}, {"semana", 96}, {"mes", 410}, {"ano", 3120}}},
         {"tokens",
          {{"hoje", 48210},
           {"entrada", 30110},
           {"saida", 18100},
           {"mes", 1284000},
           {"limite", 200000},
           {"limite_mes", 4000000},
           {"serie", serie},
           {"modelos", {{{"modelo", "zerezi-pro"}, {"total", 910000}}, {{"modelo", "zerezi-rapido"}, {"total", 374000}}}}}},
         {"modelos", {{{"modelo", "zerezi-pro"}, {"respostas", 300}}, {{"modelo", "zerezi-rapido"}, {"respostas", 110}}}},
         {"externo", {{"chamadas", 12}, {"limite", 50}}},
         {"creditos", {{"saldo_centavos", 1550}}},
         {"reinicia", {{"dia_em", 3 * 3600 + 20 * 60}}},
         {"redefinicoes_uso", {{"disponiveis", 2}}},
         {"assinatura",
          {{"ativa", true}, {"plano_nome", "Pro mensal"}, {"expira_em", agora + 20 * 86400}, {"proximo_valor_centavos", 4990}}},
         {"atividade",
          {{"online", true},
           {"segundos_online", 5400},
           {"aparelhos_online", 2},
           {"linguagens", {{{"linguagem", "C++"}, {"arquivos", 182}}, {{"linguagem", "Python"}, {"arquivos", 40}}}}}},
         {"brenlo_coder",
          {{"liberado", true},
           {"uso", {{"hora", {{"usado", 2}, {"teto", 10}}}, {"dia", {{"usado", 9}, {"teto", 60}}}, {"semana", {{"usado", 31}, {"teto", 250}}}}}}},
         {"rotulos_ecossistema",
          {{"rotulos", {{{"rotulo", "pralico_produtor"}, {"estado", "ativo"}, {"atribuido_por", "admin:7"}}}},
           {"vinculos", {{{"cliente", "Padaria Sol"}, {"estado", "ativo"}}}}}}});
  conta({{"id", 4},
         {"nome", "Diego Rocha"},
         {"email", "diego@exemplo.com.br"},
         {"papel", "pending"},
         {"plano", {{"code", "gratis"}}},
         {"ativo_em", agora - 45 * 86400},
         {"assinatura", {{"vencida", true}}},
         {"externo", {{"chamadas", 30}, {"limite", 20}}}});
  conta({{"id", 1},
         {"nome", "Ana Souza"},
         {"email", "ana@zerezi.com.br"},
         {"papel", "admin"},
         {"rotulo", "gerente"},
         {"ilimitado", true},
         {"plano", {{"nome", "Equipe"}, {"categoria", "interno"}}},
         {"uso_livre", {{"ativo", true}, {"ate", 0}}},
         {"cobranca_isenta", {{"ativa", true}}},
         {"externo", {{"isento", true}}}});
  conta({{"id", 5},
         {"__legacy", true},
         {"nome", "Elisa Prado"},
         {"email", "elisa@prado.dev"},
         {"papel", "user"},
         {"grupos", {"gratuito"}},
         {"grupo_gratuito", "gratuito"},
         {"tokens", {{"hoje", 1200}, {"entrada", 800}, {"saida", 400}, {"mes", 22000}, {"limite", 5000}, {"percentual", 24}}},
         {"uso", {{"dia", 3}, {"semana", 12}, {"mes", 40}, {"ano", 90}}}});
  conta({{"id", 3},
         {"nome", "Carla Mendes"},
         {"email", "carla@empresa.com"},
         {"papel", "user"},
         {"plano", {{"nome", "Básico"}}},
         {"assinatura", {{"ativa", true}, {"cancelada", true}, {"expira_em", agora + 6 * 86400}}},
         {"tokens", {{"hoje", 90500}, {"limite", 80000}, {"mes", 310000}}},
         {"externo", {{"chamadas", 30}, {"limite", 20}}},
         {"rotulos_ecossistema",
          {{"rotulos", {{{"rotulo", "tamsel_cliente"}, {"estado", "caido"}, {"atribuido_por", "sistema:verificador"}}}}}}});
  conta({{"id", 6},
         {"nome", "QA Robô"},
         {"email", "qa@zerezi.local"},
         {"papel", "user"},
         {"plano", {{"code", "qa_interno"}}},
         {"uso_livre", {{"ativo", true}, {"ate", agora + 12 * 86400}}},
         {"cobranca_isenta", {{"ativa", true}}}});
  conta({{"id", 7}, {"nome", "convidado"}, {"email", ""}, {"papel", "user"}});
}

} // namespace fakes
