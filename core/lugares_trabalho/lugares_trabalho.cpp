#include "core/lugares_trabalho/lugares_trabalho.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/projetos/diario_de_conexoes.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kEventosNoDiagnostico = 50;

bool idDeSalaValido(const std::string& id) {
  return id.size() == 32 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool textoNaoVazio(const nlohmann::json& o, const char* chave) {
  auto it = o.find(chave);
  return it != o.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

bool verdadeiro(const nlohmann::json& o, const char* chave) {
  auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A room's time: a number truncated, a missing one none, anything else a
// failure of the whole listing.
std::optional<std::int64_t> segundosDaSala(const nlohmann::json& o, const char* chave) {
  const auto* v = base::campo::membro(o, chave);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw std::invalid_argument(std::string("sala_") + chave + "_invalida");
  return base::campo::comoInteiro(*v);
}

std::string emIsoUtc(std::int64_t ms) {
  std::int64_t segundos = ms / 1000;
  std::int64_t resto = ms % 1000;
  if (resto < 0) {
    resto += 1000;
    --segundos;
  }
  const auto t = static_cast<std::time_t>(segundos);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(resto));
  return buf;
}

} // namespace

const char* nomeDoTipoDeLugar(TipoDeLugar tipo) {
  switch (tipo) {
  case TipoDeLugar::projeto: return "projeto";
  case TipoDeLugar::pasta: return "pasta";
  case TipoDeLugar::ssh: return "ssh";
  case TipoDeLugar::compartilhada: return "compartilhada";
  }
  return "projeto";
}

const char* nomeDoEstadoDoLugar(EstadoDoLugar estado) {
  switch (estado) {
  case EstadoDoLugar::conectado: return "conectado";
  case EstadoDoLugar::conectando: return "conectando";
  case EstadoDoLugar::desconectado: return "desconectado";
  case EstadoDoLugar::erro: return "erro";
  case EstadoDoLugar::desconhecido: return "desconhecido";
  }
  return "desconhecido";
}

bool abaMostraTipo(AbaDeLugares aba, TipoDeLugar tipo) {
  switch (aba) {
  case AbaDeLugares::projetos: return tipo == TipoDeLugar::projeto;
  // Folders and projects both group conversations.
  case AbaDeLugares::pastas: return tipo == TipoDeLugar::pasta || tipo == TipoDeLugar::projeto;
  case AbaDeLugares::ssh: return tipo == TipoDeLugar::ssh;
  case AbaDeLugares::compartilhadas: return tipo == TipoDeLugar::compartilhada;
  case AbaDeLugares::todas: return true;
  }
  return true;
}

std::string idDeLugarDoProjeto(const std::string& identidadeNoCatalogo) {
  return kPrefixoLugarProjeto + identidadeNoCatalogo;
}
std::string idDeLugarDaPasta(const std::string& nomeDaPasta) { return kPrefixoLugarPasta + nomeDaPasta; }
std::string idDeLugarDoPcDaEquipe(const std::string& equipeId, const std::string& hostId) {
  return kPrefixoLugarEquipePc + equipeId + ":" + hostId;
}

std::vector<SalaNoPcCompartilhado> salasNoPcAutorizadas(const nlohmann::json& resposta) {
  std::vector<SalaNoPcCompartilhado> salas;
  if (!resposta.is_object()) return salas;
  auto lista = resposta.find("conversas");
  if (lista == resposta.end() || !lista->is_array()) return salas;
  std::set<std::string> vistas;
  for (const auto& e : *lista) {
    if (!e.is_object()) continue;
    if (base::campo::texto(e, "tipo") != "ia" || base::campo::texto(e, "onde") != "pc") continue;
    const auto id = base::campo::texto(e, "id");
    if (!idDeSalaValido(id) || !textoNaoVazio(e, "host_id") || !textoNaoVazio(e, "equipe_id")) continue;
    if (verdadeiro(e, "arquivada") || verdadeiro(e, "arquivada_sala")) continue;
    if (!vistas.insert(id).second) continue;
    SalaNoPcCompartilhado s;
    s.id = id;
    s.equipeId = base::campo::texto(e, "equipe_id");
    s.hostId = base::campo::texto(e, "host_id");
    s.nome = base::campo::formaDeTexto(e, "nome");
    s.hostNome = base::campo::formaDeTexto(e, "host_nome");
    if (auto a = segundosDaSala(e, "atividade"))
      s.atividade = *a;
    else if (auto c = segundosDaSala(e, "criada_em"))
      s.atividade = *c;
    salas.push_back(std::move(s));
  }
  return salas;
}

bool sessaoSshDoDestino(const nlohmann::json& sessao, const std::string& host, int porta, const std::string& usuario) {
  if (!sessao.is_object()) return false;
  auto id = sessao.find("conexao_id");
  if (id == sessao.end() || !id->is_string() || base::aparar(id->get_ref<const std::string&>()).empty()) return false;
  auto h = sessao.find("host");
  if (h == sessao.end() || !h->is_string()) return false;
  if (base::minusculas(base::aparar(h->get_ref<const std::string&>())) != base::minusculas(base::aparar(host)))
    return false;
  auto u = sessao.find("usuario");
  if (u == sessao.end() || !u->is_string() || u->get_ref<const std::string&>() != usuario) return false;
  auto p = sessao.find("porta");
  return p != sessao.end() && p->is_number() && p->get<double>() == static_cast<double>(porta);
}

std::vector<LugarDeTrabalho> filtrarLugares(const std::vector<LugarDeTrabalho>& lugares, const FiltroDeLugares& filtro) {
  const auto busca = base::minusculas(base::aparar(filtro.busca));
  std::vector<LugarDeTrabalho> r;
  for (const auto& l : lugares) {
    if (!abaMostraTipo(filtro.aba, l.tipo)) continue;
    if (filtro.estado && l.estado != *filtro.estado) continue;
    if (filtro.tipo && l.tipo != *filtro.tipo) continue;
    if (!busca.empty() && base::minusculas(l.titulo + " " + l.detalhe + " " + l.dono).find(busca) == std::string::npos)
      continue;
    r.push_back(l);
  }
  // Lower-cased once, not on every comparison.
  std::vector<std::pair<std::string, std::size_t>> chaves;
  chaves.reserve(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) chaves.emplace_back(base::minusculas(r[i].titulo), i);
  std::sort(chaves.begin(), chaves.end(), [&](const auto& a, const auto& b) {
    const auto& la = r[a.second];
    const auto& lb = r[b.second];
    if (filtro.recentes) {
      const auto ta = la.ultimaAtividade.value_or(0);
      const auto tb = lb.ultimaAtividade.value_or(0);
      if (ta != tb) return ta > tb;
    }
    if (a.first != b.first) return a.first < b.first;
    return la.id < lb.id;
  });
  std::vector<LugarDeTrabalho> ordenados;
  ordenados.reserve(r.size());
  for (const auto& c : chaves) ordenados.push_back(std::move(r[c.second]));
  return ordenados;
}

std::string diagnosticoDoLugar(const LugarDeTrabalho& lugar, const std::vector<RegistroDeConexao>& registros) {
  nlohmann::ordered_json o;
  o["formato"] = "zerezi-conexoes-v1";
  o["tipo"] = nomeDoTipoDeLugar(lugar.tipo);
  o["estado"] = nomeDoEstadoDoLugar(lugar.estado);
  o["conversas"] = lugar.conversas;
  o["tarefas"] = lugar.tarefas;
  auto eventos = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < registros.size() && i < kEventosNoDiagnostico; ++i) {
    const auto& r = registros[i];
    nlohmann::ordered_json e;
    e["evento"] = nomeDoEventoDeConexao(r.evento);
    e["em"] = emIsoUtc(r.em);
    if (r.falha) e["falha"] = nomeDaFalhaDeConexao(*r.falha);
    if (r.duracao) e["duracao_ms"] = *r.duracao;
    if (r.codigo) e["codigo"] = *r.codigo;
    eventos.push_back(std::move(e));
  }
  o["eventos"] = std::move(eventos);
  return o.dump();
}

} // namespace zerezi
