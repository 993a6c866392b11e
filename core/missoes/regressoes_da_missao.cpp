// Regression scenarios: what a poorly rated answer of a mission says about
// the failure family, kept without the request, the answer or the ids, and
// the sanitised summary of the missions for the diagnostics export.
#include <algorithm>
#include <set>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"

namespace zerezi {
using nlohmann::ordered_json;

namespace {

constexpr std::pair<EstadoRevisaoRegressao, const char*> kEstadosDeRevisao[] = {
    {EstadoRevisaoRegressao::aguardando, "aguardando"},
    {EstadoRevisaoRegressao::aprovada, "aprovada"},
    {EstadoRevisaoRegressao::descartada, "descartada"},
    {EstadoRevisaoRegressao::retirada, "retirada"},
};

const char* nomeDaRevisao(EstadoRevisaoRegressao e) {
  for (const auto& [v, nome] : kEstadosDeRevisao)
    if (v == e) return nome;
  return "aguardando";
}

// The behaviour each reason asks the missions to enforce; the only text a
// scenario carries.
constexpr std::pair<const char*, const char*> kCenarios[] = {
    {"looped", "Bloquear nova continuacao quando o checkpoint e as evidencias nao avancarem."},
    {"tool_failed", "Manter a missao bloqueada ate uma falha de ferramenta ter recuperacao comprovada."},
    {"ignored_request", "Exigir que a conclusao cubra os criterios persistidos da missao."},
    {"incorrect", "Exigir persistencia e verificacao posteriores a ultima alteracao."},
    {"unclear", "Exibir estado, checkpoint e proxima acao sem depender do texto do modelo."},
};

const char* cenarioSanitizado(const std::string& motivo) {
  for (const auto& [m, cenario] : kCenarios)
    if (motivo == m) return cenario;
  return nullptr;
}

std::string estadoDaResposta(const std::string& status) {
  for (const char* conhecido : {"completed", "blocked", "failed", "cancelled"})
    if (status == conhecido) return status;
  return "unknown";
}

// The answer is named by a hash, so the file never holds its ids.
std::string hashDaOrigem(const std::string& conversaId, const std::string& mensagemId) {
  const std::string origem = conversaId + "\n" + mensagemId;
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(origem.data()),
                                         origem.size());
  std::string r = h;
  g_free(h);
  return r;
}

std::int64_t inteiroDoCenario(const ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return 0;
  if (!it->is_number()) throw std::invalid_argument(std::string(chave) + " não é número");
  return base::campo::comoInteiro(*it).value_or(0);
}

std::vector<std::string> codigosDaMissao(const MissaoLonga& m) {
  std::set<std::string> codigos;
  for (const auto& f : m.falhas)
    if (!base::aparar(f.codigo).empty()) codigos.insert(f.codigo);
  return {codigos.begin(), codigos.end()};
}

} // namespace

CenarioRegressaoMissao CenarioRegressaoMissao::revisar(std::int64_t agora, EstadoRevisaoRegressao novo) const {
  CenarioRegressaoMissao c = *this;
  c.atualizadoEm = agora;
  c.estado = novo;
  return c;
}

ordered_json CenarioRegressaoMissao::toJson() const {
  return {{"id", id},
          {"origem_hash", origemHash},
          {"motivo", motivo},
          {"cenario", cenario},
          {"estado_resposta", estadoResposta},
          {"estado_missao", estadoMissao},
          {"ciclo", ciclo},
          {"tem_checkpoint", temCheckpoint},
          {"codigos_falha", codigosFalha},
          {"tarefas_duraveis", tarefasDuraveis},
          {"criado_em", criadoEm},
          {"atualizado_em", atualizadoEm},
          {"estado", nomeDaRevisao(estado)}};
}

std::optional<CenarioRegressaoMissao> CenarioRegressaoMissao::fromJson(const ordered_json& j) {
  CenarioRegressaoMissao c;
  c.id = base::aparar(base::campo::formaDeTexto(j, "id"));
  c.origemHash = base::aparar(base::campo::formaDeTexto(j, "origem_hash"));
  if (c.id.empty() || c.origemHash.empty()) return std::nullopt;
  c.motivo = base::campo::formaDeTexto(j, "motivo");
  c.cenario = base::campo::formaDeTexto(j, "cenario");
  c.estadoResposta = base::campo::formaDeTexto(j, "estado_resposta");
  c.estadoMissao = base::campo::formaDeTexto(j, "estado_missao");
  c.ciclo = inteiroDoCenario(j, "ciclo");
  auto tem = j.find("tem_checkpoint");
  c.temCheckpoint = tem != j.end() && tem->is_boolean() && tem->get<bool>();
  if (auto codigos = j.find("codigos_falha"); codigos != j.end() && codigos->is_array()) {
    std::set<std::string> distintos;
    for (const auto& e : *codigos)
      if (std::string codigo = base::campo::comoTexto(e); !base::aparar(codigo).empty()) distintos.insert(codigo);
    c.codigosFalha.assign(distintos.begin(), distintos.end());
  }
  c.tarefasDuraveis = inteiroDoCenario(j, "tarefas_duraveis");
  c.criadoEm = inteiroDoCenario(j, "criado_em");
  c.atualizadoEm = inteiroDoCenario(j, "atualizado_em");
  const std::string estado = base::campo::formaDeTexto(j, "estado");
  for (const auto& [v, nome] : kEstadosDeRevisao)
    if (estado == nome) c.estado = v;
  return c;
}

base::Tarefa<void> MissoesLongas::registrarFeedbackParaRegressao(std::int64_t agora, std::string avaliacao,
                                                                 std::string conversaId, std::string estadoResposta,
                                                                 std::string mensagemId, std::string motivo) {
  const std::string origem = hashDaOrigem(conversaId, mensagemId);
  auto existente = std::find_if(regressoes_.begin(), regressoes_.end(),
                                [&](const CenarioRegressaoMissao& c) { return c.origemHash == origem; });
  if (avaliacao == "down") {
    const char* cenario = cenarioSanitizado(motivo);
    auto missao = missoes_.find(conversaId);
    if (!cenario || missao == missoes_.end()) co_return;
    const MissaoLonga& m = missao->second;
    const bool novo = existente == regressoes_.end();
    CenarioRegressaoMissao c{
        .id = novo ? "reg-" + std::to_string(agora) + "-" + std::to_string(regressoes_.size() + 1) : existente->id,
        .origemHash = origem,
        .motivo = motivo,
        .cenario = cenario,
        .estadoResposta = estadoDaResposta(estadoResposta),
        .estadoMissao = nomeDoEstadoDaMissao(m.estado),
        .ciclo = m.ciclo,
        .temCheckpoint = !m.ultimoCheckpoint.empty(),
        .codigosFalha = codigosDaMissao(m),
        .tarefasDuraveis = static_cast<std::int64_t>(m.tarefas.size()),
        .criadoEm = novo ? agora : existente->criadoEm,
        .atualizadoEm = agora,
        .estado = EstadoRevisaoRegressao::aguardando,
    };
    if (novo)
      regressoes_.push_back(std::move(c));
    else
      *existente = std::move(c);
  } else {
    // Any other rating means the answer is no longer held against the mission.
    if (existente == regressoes_.end() || existente->estado == EstadoRevisaoRegressao::retirada) co_return;
    *existente = existente->revisar(agora, EstadoRevisaoRegressao::retirada);
  }
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

base::Tarefa<bool> MissoesLongas::revisarRegressao(std::int64_t agora, bool aprovar, std::string cenarioId) {
  auto c = std::find_if(regressoes_.begin(), regressoes_.end(),
                        [&](const CenarioRegressaoMissao& r) { return r.id == cenarioId; });
  if (c == regressoes_.end() || c->estado != EstadoRevisaoRegressao::aguardando) co_return false;
  *c = c->revisar(agora, aprovar ? EstadoRevisaoRegressao::aprovada : EstadoRevisaoRegressao::descartada);
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
  co_return true;
}

std::vector<CenarioRegressaoMissao> MissoesLongas::regressoes() const {
  std::vector<CenarioRegressaoMissao> r = regressoes_;
  std::stable_sort(r.begin(), r.end(), [](const CenarioRegressaoMissao& a, const CenarioRegressaoMissao& b) {
    return a.atualizadoEm > b.atualizadoEm;
  });
  return r;
}

std::vector<CenarioRegressaoMissao> MissoesLongas::aguardandoRevisao() const {
  std::vector<CenarioRegressaoMissao> r = regressoes();
  std::erase_if(r, [](const CenarioRegressaoMissao& c) { return c.estado != EstadoRevisaoRegressao::aguardando; });
  return r;
}

ordered_json MissoesLongas::resumoSanitizado() const {
  constexpr std::size_t kMissoesNoResumo = 30;
  const std::vector<MissaoLonga> todas = tudo();
  ordered_json r = ordered_json::object();
  r["total"] = todas.size();
  r["em_andamento"] = emAndamento();
  r["regressoes_aguardando_revisao"] = aguardandoRevisao().size();
  ordered_json& lista = r["missoes"] = ordered_json::array();
  const std::int64_t agora = g_get_real_time() / 1000;
  for (std::size_t i = 0; i < std::min(todas.size(), kMissoesNoResumo); ++i) {
    const MissaoLonga& m = todas[i];
    lista.push_back({{"estado", nomeDoEstadoDaMissao(m.estado)},
                     {"ciclo", m.ciclo},
                     {"duracao_segundos", m.duracao(agora) / 1000},
                     {"provedor", m.provedorId},
                     {"modelo", m.modelo},
                     {"custo_centavos", m.custoCentavos},
                     {"tarefas_rodando", std::count_if(m.tarefas.begin(), m.tarefas.end(),
                                                       [](const TarefaDaMissao& t) { return t.pendente(); })},
                     {"falhas", m.falhas.size()},
                     {"tem_checkpoint", !m.ultimoCheckpoint.empty()},
                     {"seguro_fechar", m.podeFecharComSeguranca()}});
  }
  return r;
}

} // namespace zerezi
