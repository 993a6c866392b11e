#include "core/registro_da_tarefa/tarefa.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kTetoDoBuffer = 60000;
constexpr char kMarcaDeCorte[] = "[... início cortado ...]\n";

// Any JSON value as text: strings as they are, the rest in their JSON form.
std::string tarefaTexto(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// A number field: missing or null is none; any other non-number makes the
// file unreadable.
std::optional<std::int64_t> tarefaNumero(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string("campo ") + chave + " não é número");
  if (it->is_number_float()) return static_cast<std::int64_t>(std::trunc(it->get<double>()));
  if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
  return it->get<std::int64_t>();
}

bool tarefaHex(const std::string& s) {
  return (s.size() == 40 || s.size() == 64) &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A branch name git would take and that cannot pass for an option.
bool tarefaRefSegura(const std::string& r) {
  if (r.empty() || r.front() == '-' || r.front() == '/' || r.back() == '/' || r.back() == '.') return false;
  if (r.find("..") != std::string::npos || r.find("@{") != std::string::npos || r.find("//") != std::string::npos)
    return false;
  if (r.ends_with(".lock")) return false;
  for (unsigned char c : r)
    if (c < 0x20 || c == 0x7f || c == ' ' || c == '~' || c == '^' || c == ':' || c == '?' || c == '*' || c == '[' ||
        c == '\\')
      return false;
  return true;
}

// The area is kept only when it is whole and its references are safe.
std::string tarefaAreaDeJson(const nlohmann::json& j) {
  if (!j.is_object()) return "";
  for (const char* chave : {"id", "origem", "caminho", "branch", "branch_base", "commit_base"}) {
    auto it = j.find(chave);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) return "";
  }
  if (!tarefaHex(j["commit_base"].get<std::string>())) return "";
  if (!tarefaRefSegura(j["branch"].get<std::string>()) || !tarefaRefSegura(j["branch_base"].get<std::string>()))
    return "";
  nlohmann::ordered_json area;
  for (const char* chave : {"id", "origem", "caminho", "branch", "branch_base", "commit_base"}) area[chave] = j[chave];
  return area.dump();
}

} // namespace

const char* nomeDoEstado(EstadoTarefa estado) {
  switch (estado) {
    case EstadoTarefa::rodando: return "rodando";
    case EstadoTarefa::pausada: return "pausada";
    case EstadoTarefa::terminou: return "terminou";
    case EstadoTarefa::falhou: return "falhou";
    case EstadoTarefa::parada: return "parada";
  }
  return "";
}

EstadoTarefa estadoDeNome(const std::string& nome) {
  for (auto e : {EstadoTarefa::rodando, EstadoTarefa::pausada, EstadoTarefa::terminou, EstadoTarefa::falhou})
    if (nome == nomeDoEstado(e)) return e;
  return EstadoTarefa::parada;
}

std::string rotuloDaConsultaDeTarefa(const Tarefa& tarefa) {
  std::string estado;
  switch (tarefa.estado) {
    case EstadoTarefa::rodando: estado = "rodando"; break;
    case EstadoTarefa::pausada: estado = "pausada"; break;
    case EstadoTarefa::terminou:
    case EstadoTarefa::falhou:
      if (tarefa.codigoSaida && *tarefa.codigoSaida != 0)
        estado = "falhou (saída " + std::to_string(*tarefa.codigoSaida) + ")";
      else
        estado = tarefa.estado == EstadoTarefa::terminou ? "concluída" : "falhou";
      break;
    case EstadoTarefa::parada: estado = "parada"; break;
  }
  return tarefa.titulo + " — " + estado;
}

bool Tarefa::permiteFerramenta(const std::string& nome) const {
  if (ferramentasPermitidas &&
      std::find(ferramentasPermitidas->begin(), ferramentasPermitidas->end(), nome) == ferramentasPermitidas->end())
    return false;
  return !perfilAgente || perfilAgente->permiteFerramenta(nome);
}

void Tarefa::_escrever(std::string_view texto) {
  if (!texto.empty()) ultimaSaida = g_get_monotonic_time();
  // The marker is not content: what follows it is what the cut kept.
  if (saida.starts_with(kMarcaDeCorte)) saida.erase(0, sizeof kMarcaDeCorte - 1);
  saida += texto;
  if (base::comprimentoUtf16(saida) <= kTetoDoBuffer) return;
  // Keep the newest characters (UTF-16 units), cut at a character boundary.
  std::size_t corte = saida.size();
  std::size_t unidades = 0;
  while (corte > 0) {
    std::size_t inicio = corte - 1;
    while (inicio > 0 && (static_cast<unsigned char>(saida[inicio]) & 0xC0) == 0x80) --inicio;
    const std::size_t custo = (corte - inicio) == 4 ? 2 : 1;
    if (unidades + custo > kTetoDoBuffer) break;
    unidades += custo;
    corte = inicio;
  }
  saida = kMarcaDeCorte + saida.substr(corte);
}

nlohmann::ordered_json Tarefa::toJson() const {
  nlohmann::ordered_json j;
  j["id"] = id;
  j["titulo"] = titulo;
  j["comando"] = comando;
  j["conversa_id"] = conversaId;
  j["dono_local"] = dono;
  if (limitesAdmitidos) j["limites_admitidos"] = limitesAdmitidos->toJson();
  if (niceSolicitado) j["nice_solicitado"] = *niceSolicitado;
  j["remota"] = remoto;
  j["tipo"] = agente ? "agente" : "comando";
  j["conversa_filha_id"] = conversaFilhaId;
  j["modelo"] = modelo;
  j["estado"] = nomeDoEstado(estado);
  j["codigo_saida"] = codigoSaida ? nlohmann::ordered_json(*codigoSaida) : nlohmann::ordered_json(nullptr);
  j["inicio"] = criadaEm;
  j["fim"] = fim ? nlohmann::ordered_json(*fim) : nlohmann::ordered_json(nullptr);
  j["pid"] = pidOs ? nlohmann::ordered_json(*pidOs) : nlohmann::ordered_json(nullptr);
  j["saida_arquivo"] = saidaArquivo;
  j["estado_arquivo"] = estadoArquivo;
  j["pasta_trabalho"] = pasta;
  if (!areaParalela.empty()) {
    try {
      j["area_paralela"] = nlohmann::ordered_json::parse(areaParalela);
    } catch (const std::exception&) {
    }
  }
  if (aguardandoVaga) j["aguardando_vaga"] = true;
  j["politica_rede"] = politicaRede;
  j["nivel_isolamento"] = nivelIsolamento;
  j["mecanismo_isolamento"] = mecanismoIsolamento;
  j["diagnostico_isolamento"] = diagnosticoIsolamento;
  j["alvo_isolamento"] = alvoIsolamento;
  j["escopo"] = escopo;
  j["orcamento_tokens"] = orcamentoTokens;
  j["tokens_usados"] = tokensUsados;
  if (perfilAgente) j["perfil_agente"] = perfilAgente->toJson();
  if (ferramentasPermitidas) j["ferramentas_herdadas"] = *ferramentasPermitidas;
  nlohmann::ordered_json permissoes = nlohmann::ordered_json::object();
  for (const auto& [k, v] : permissoesHerdadas) permissoes[k] = v;
  j["permissoes_herdadas"] = std::move(permissoes);
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& e : eventos) {
    nlohmann::ordered_json ev;
    ev["tipo"] = e.tipo;
    ev["rotulo"] = e.rotulo;
    if (!e.detalhe.empty()) ev["detalhe"] = e.detalhe;
    ev["quando"] = e.quando;
    lista.push_back(std::move(ev));
  }
  j["eventos"] = std::move(lista);
  if (agente) j["saida"] = saida;
  return j;
}

Tarefa Tarefa::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("tarefa não é objeto");
  Tarefa t;
  t.id = tarefaTexto(j, "id");
  t.titulo = tarefaTexto(j, "titulo");
  t.comando = tarefaTexto(j, "comando");
  t.conversaId = tarefaTexto(j, "conversa_id");
  if (auto it = j.find("dono_local"); it != j.end() && it->is_string()) t.dono = it->get<std::string>();
  if (auto it = j.find("limites_admitidos"); it != j.end()) t.limitesAdmitidos = LimitesTarefaLonga::deJson(*it);
  if (auto it = j.find("nice_solicitado"); it != j.end() && it->is_number_integer()) {
    const auto n = it->get<std::int64_t>();
    if (n >= 10 && n <= 19) t.niceSolicitado = static_cast<int>(n);
  }
  if (auto it = j.find("remota"); it != j.end()) t.remoto = it->is_boolean() && it->get<bool>();
  t.agente = tarefaTexto(j, "tipo") == "agente";
  t.conversaFilhaId = tarefaTexto(j, "conversa_filha_id");
  t.modelo = tarefaTexto(j, "modelo");
  t.estado = estadoDeNome(tarefaTexto(j, "estado"));
  if (auto c = tarefaNumero(j, "codigo_saida")) t.codigoSaida = static_cast<int>(*c);
  t.criadaEm = tarefaNumero(j, "inicio").value_or(0);
  t.fim = tarefaNumero(j, "fim");
  if (auto p = tarefaNumero(j, "pid")) t.pidOs = *p;
  t.saidaArquivo = tarefaTexto(j, "saida_arquivo");
  t.estadoArquivo = tarefaTexto(j, "estado_arquivo");
  t.pasta = tarefaTexto(j, "pasta_trabalho");
  if (auto it = j.find("area_paralela"); it != j.end()) t.areaParalela = tarefaAreaDeJson(*it);
  if (auto it = j.find("aguardando_vaga"); it != j.end()) t.aguardandoVaga = it->is_boolean() && it->get<bool>();
  auto textoOu = [&](const char* chave, const char* padrao) {
    auto it = j.find(chave);
    return it == j.end() || it->is_null() ? std::string(padrao) : tarefaTexto(j, chave);
  };
  t.politicaRede = textoOu("politica_rede", "permissoes");
  t.nivelIsolamento = textoOu("nivel_isolamento", "monitorado");
  t.mecanismoIsolamento = textoOu("mecanismo_isolamento", "monitor Zerezi");
  t.diagnosticoIsolamento = tarefaTexto(j, "diagnostico_isolamento");
  t.alvoIsolamento = tarefaTexto(j, "alvo_isolamento");
  t.escopo = tarefaTexto(j, "escopo");
  t.orcamentoTokens = tarefaNumero(j, "orcamento_tokens").value_or(0);
  t.tokensUsados = tarefaNumero(j, "tokens_usados").value_or(0);
  if (auto it = j.find("perfil_agente"); it != j.end() && it->is_object())
    t.perfilAgente = PerfilAgenteSnapshot::fromJson(nlohmann::ordered_json::parse(it->dump()));
  if (auto it = j.find("ferramentas_herdadas"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("ferramentas_herdadas não é lista");
    std::vector<std::string> nomes;
    std::set<std::string> vistos;
    for (const auto& e : *it) {
      std::string nome = e.is_string() ? e.get<std::string>() : e.is_null() ? "" : e.dump();
      if (vistos.insert(nome).second) nomes.push_back(std::move(nome));
    }
    t.ferramentasPermitidas = std::move(nomes);
  }
  if (auto it = j.find("permissoes_herdadas"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::invalid_argument("permissoes_herdadas não é objeto");
    for (const auto& [k, v] : it->items()) t.permissoesHerdadas[k] = v.is_string() ? v.get<std::string>() : v.dump();
  }
  if (auto it = j.find("eventos"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("eventos não é lista");
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      t.eventos.push_back(EventoTarefa{.tipo = tarefaTexto(e, "tipo"),
                                       .rotulo = tarefaTexto(e, "rotulo"),
                                       .detalhe = tarefaTexto(e, "detalhe"),
                                       .quando = tarefaNumero(e, "quando").value_or(0)});
    }
  }
  t.saida = tarefaTexto(j, "saida");
  return t;
}

} // namespace zerezi
