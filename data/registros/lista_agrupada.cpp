#include "data/registros/lista_agrupada.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>

namespace zerezi {
namespace {

struct DataLocal {
  int ano;
  int mes; // 1..12
  int dia;
};

DataLocal dataLocal(std::int64_t ms) {
  // Floor division so times before the epoch land on the right day.
  std::int64_t s = ms / 1000;
  if (ms % 1000 < 0) --s;
  std::time_t t = static_cast<std::time_t>(s);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t diasCivis(const DataLocal& d) {
  using namespace std::chrono;
  return sys_days(year(d.ano) / month(static_cast<unsigned>(d.mes)) / day(static_cast<unsigned>(d.dia)))
      .time_since_epoch()
      .count();
}

std::int64_t agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::string_view nomeDoValor(Agrupamento agrupamento) {
  switch (agrupamento) {
  case Agrupamento::data: return "data";
  case Agrupamento::projeto: return "projeto";
  case Agrupamento::nenhum: break;
  }
  return "nenhum";
}

std::string paraLog(Agrupamento agrupamento) { return "Agrupamento." + std::string(nomeDoValor(agrupamento)); }

Agrupamento agrupamentoDeTexto(std::string_view texto) {
  if (texto == "data") return Agrupamento::data;
  if (texto == "projeto") return Agrupamento::projeto;
  return Agrupamento::nenhum;
}

std::string chaveDeData(std::int64_t updatedAt, std::int64_t agora) {
  const DataLocal quando = dataLocal(updatedAt);
  const DataLocal hoje = dataLocal(agora);
  // Calendar days, not elapsed time over 24 h: a day that a daylight-saving
  // change makes 23 h long is still a whole day.
  const std::int64_t dias = diasCivis(hoje) - diasCivis(quando);
  if (dias < 1) return "hoje";
  if (dias == 1) return "ontem";
  if (dias < 7) return "semana";
  if (quando.ano == hoje.ano && quando.mes == hoje.mes) return "mes";
  return "m:" + std::to_string(quando.ano) + (quando.mes < 10 ? "-0" : "-") + std::to_string(quando.mes);
}

std::vector<LinhaDaLista> agruparConversas(const std::vector<Conversation>& conversas, Agrupamento agrupamento,
                                           const std::vector<std::string>& ordemPastas,
                                           const std::vector<std::string>& pastas,
                                           const std::set<std::string>& recolhidos,
                                           std::optional<std::int64_t> agora) {
  std::vector<LinhaDaLista> linhas;
  if (agrupamento == Agrupamento::nenhum) {
    linhas.reserve(conversas.size());
    for (const auto& c : conversas) linhas.emplace_back(LinhaDeConversa{c});
    return linhas;
  }

  const std::int64_t instante = agora ? *agora : agoraMs();
  // Groups in the order of their first insertion.
  std::vector<std::pair<std::string, std::vector<const Conversation*>>> grupos;
  std::map<std::string, std::size_t, std::less<>> indice;
  auto grupo = [&](const std::string& chave) -> std::vector<const Conversation*>& {
    auto [it, novo] = indice.try_emplace(chave, grupos.size());
    if (novo) grupos.emplace_back(chave, std::vector<const Conversation*>{});
    return grupos[it->second].second;
  };

  if (agrupamento == Agrupamento::projeto) {
    for (const auto& nome : pastas) {
      if (!nome.empty()) grupo("p:" + nome);
    }
  }
  for (const auto& c : conversas) {
    std::string chave;
    if (c.pinned)
      chave = "fixadas";
    else if (agrupamento == Agrupamento::data)
      chave = chaveDeData(c.updatedAt, instante);
    else
      chave = "p:" + c.projeto;
    grupo(chave).push_back(&c);
  }

  if (agrupamento == Agrupamento::projeto) {
    auto peso = [&](const std::string& chave) -> std::int64_t {
      if (chave == "fixadas") return -1;
      if (chave == "p:") return std::int64_t{1} << 30;
      auto nome = std::string_view(chave).substr(2);
      auto it = std::find(ordemPastas.begin(), ordemPastas.end(), nome);
      return static_cast<std::int64_t>(it - ordemPastas.begin());
    };
    std::stable_sort(grupos.begin(), grupos.end(),
                     [&](const auto& a, const auto& b) { return peso(a.first) < peso(b.first); });
  }

  for (const auto& [chave, membros] : grupos) {
    const bool recolhido = recolhidos.contains(chave);
    linhas.emplace_back(CabecalhoDeGrupo{chave, static_cast<std::int64_t>(membros.size()), recolhido});
    if (recolhido) continue;
    for (const auto* c : membros) linhas.emplace_back(LinhaDeConversa{*c});
  }
  return linhas;
}

} // namespace zerezi
