#include "core/governanca/conclusao/metricas_coding.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

constexpr std::string_view kStatusDasMetricas[] = {"completed", "blocked", "failed", "cancelled"};

bool statusDaMetrica(std::string_view s) {
  return std::find(std::begin(kStatusDasMetricas), std::end(kStatusDasMetricas), s) != std::end(kStatusDasMetricas);
}

std::int64_t limiteDaMetrica(std::int64_t v, std::int64_t maximo) { return std::clamp<std::int64_t>(v, 0, maximo); }

// The integer part of a stored number; absent or null reads 0.
std::optional<std::int64_t> contagemGuardada(const nlohmann::ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number()) {
    const double d = std::trunc(it->get<double>());
    if (!std::isfinite(d)) throw std::invalid_argument(chave);
    return static_cast<std::int64_t>(std::clamp(d, -9.2e18, 9.2e18));
  }
  throw std::invalid_argument(chave);
}

std::string textoGuardado(const nlohmann::ordered_json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

nlohmann::ordered_json EventoMetricaCoding::toJson() const {
  nlohmann::ordered_json j;
  j["dia"] = dia;
  j["status"] = status;
  j["ferramentas"] = ferramentas;
  j["testes"] = testes;
  j["falhas"] = falhas;
  j["fallbacks"] = fallbacks;
  j["duracao_ms"] = duracaoMs;
  j["rodadas"] = rodadas;
  j["tokens"] = tokens;
  if (custoCentavos) j["custo_centavos"] = *custoCentavos;
  return j;
}

std::optional<EventoMetricaCoding> EventoMetricaCoding::fromJson(const nlohmann::ordered_json& j) {
  if (!j.is_object()) return std::nullopt;
  EventoMetricaCoding e;
  e.status = textoGuardado(j, "status");
  if (!statusDaMetrica(e.status)) return std::nullopt;
  e.dia = textoGuardado(j, "dia");
  e.ferramentas = contagemGuardada(j, "ferramentas").value_or(0);
  e.testes = contagemGuardada(j, "testes").value_or(0);
  e.falhas = contagemGuardada(j, "falhas").value_or(0);
  e.fallbacks = contagemGuardada(j, "fallbacks").value_or(0);
  e.duracaoMs = contagemGuardada(j, "duracao_ms").value_or(0);
  e.rodadas = contagemGuardada(j, "rodadas").value_or(0);
  e.tokens = contagemGuardada(j, "tokens").value_or(0);
  e.custoCentavos = contagemGuardada(j, "custo_centavos");
  return e;
}

nlohmann::ordered_json ResumoMetricasCoding::toJson() const {
  nlohmann::ordered_json j;
  j["tarefas"] = tarefas;
  j["concluidas"] = concluidas;
  j["bloqueadas"] = bloqueadas;
  j["falhas"] = falhas;
  j["testes"] = testes;
  j["fallbacks"] = fallbacks;
  j["duracao_media_ms"] = duracaoMediaMs;
  j["rodadas_medias"] = rodadasMedias;
  j["tokens"] = tokens;
  if (custoInformadoPeloProvedor) j["custo_centavos"] = custoCentavos;
  j["custo_informado_pelo_provedor"] = custoInformadoPeloProvedor;
  return j;
}

std::string MetricasCoding::hoje() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  char dia[16];
  std::strftime(dia, sizeof dia, "%Y-%m-%d", &local);
  return dia;
}

base::Tarefa<void> MetricasCoding::registrar(DadosDaMetricaCoding d) {
  if (!store_.metricasCoding()) co_return;
  EventoMetricaCoding e;
  e.dia = hoje();
  e.status = statusDaMetrica(d.status) ? d.status : "failed";
  e.ferramentas = limiteDaMetrica(d.ferramentas, 10000);
  e.testes = limiteDaMetrica(d.testes, 10000);
  e.falhas = limiteDaMetrica(d.falhas, 10000);
  e.fallbacks = limiteDaMetrica(d.fallbacks, 1000);
  e.duracaoMs = limiteDaMetrica(d.duracaoMs, 86400000);
  e.rodadas = limiteDaMetrica(d.rodadas, 10000);
  e.tokens = limiteDaMetrica(d.tokens, 1000000000);
  if (d.custoCentavos) e.custoCentavos = limiteDaMetrica(*d.custoCentavos, 1000000000);
  auto lista = eventos();
  lista.push_back(std::move(e));
  const std::size_t de = lista.size() > kMaximoDeEventos ? lista.size() - kMaximoDeEventos : 0;
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (std::size_t i = de; i < lista.size(); ++i) arr.push_back(lista[i].toJson());
  auto gravar = store_.setEventosMetricasCoding(arr.dump());
  co_await std::move(gravar);
}

std::vector<EventoMetricaCoding> MetricasCoding::eventos() const {
  const auto texto = store_.eventosMetricasCoding();
  if (!texto || texto->empty()) return {};
  const auto j = nlohmann::ordered_json::parse(*texto, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<EventoMetricaCoding> r;
  try {
    for (const auto& item : j)
      if (auto e = EventoMetricaCoding::fromJson(item)) r.push_back(std::move(*e));
  } catch (const std::invalid_argument&) {
    return {};
  }
  return r;
}

ResumoMetricasCoding MetricasCoding::resumo() const {
  const auto lista = eventos();
  ResumoMetricasCoding r;
  std::int64_t duracao = 0, rodadas = 0;
  for (const auto& e : lista) {
    ++r.tarefas;
    if (e.status == "cancelled") continue;
    if (e.status == "completed") ++r.concluidas;
    if (e.status == "blocked") ++r.bloqueadas;
    if (e.status == "failed") ++r.falhas;
    r.testes += e.testes;
    r.fallbacks += e.fallbacks;
    duracao += e.duracaoMs;
    rodadas += e.rodadas;
    r.tokens += e.tokens;
    if (e.custoCentavos) {
      r.custoCentavos += *e.custoCentavos;
      r.custoInformadoPeloProvedor = true;
    }
  }
  if (r.tarefas > 0) {
    r.duracaoMediaMs = duracao / r.tarefas;
    r.rodadasMedias = static_cast<double>(rodadas) / static_cast<double>(r.tarefas);
  }
  return r;
}

std::vector<nlohmann::ordered_json> MetricasCoding::replaySanitizado() const {
  const auto lista = eventos();
  std::vector<nlohmann::ordered_json> r;
  for (auto it = lista.rbegin(); it != lista.rend() && r.size() < kEventosNoReplay; ++it) r.push_back(it->toJson());
  return r;
}

base::Tarefa<void> MetricasCoding::limpar() { return store_.limparEventosMetricasCoding(); }

} // namespace zerezi
