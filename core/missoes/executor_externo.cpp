// One executor: its configuration, the wire records and the client.
#include <glib.h>

#include <algorithm>
#include <regex>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/executores_externos_privado.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::ordered_json;
namespace campo = base::campo;

namespace {

constexpr const char* kNomesDosEstados[] = {"aguardando", "rodando", "pausada", "concluida", "falhou", "cancelada"};

// A numeric key that holds something else fails the whole answer.
std::optional<std::int64_t> inteiroEstrito(const ordered_json& j, const char* chave) {
  const ordered_json* v = campo::membro(j, chave);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
  return campo::comoInteiro(*v);
}

bool verdadeiro(const ordered_json& j, const char* chave) {
  const ordered_json* v = campo::membro(j, chave);
  return v && v->is_boolean() && v->get<bool>();
}

} // namespace

bool hostDoProprioAparelho(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

std::optional<UriDoExecutor> lerUriDoExecutor(const std::string& texto) {
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  UriDoExecutor u;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const char* caminho = g_uri_get_path(uri);
  if (esquema) {
    gchar* minusculo = g_ascii_strdown(esquema, -1);
    u.esquema = minusculo;
    g_free(minusculo);
  }
  u.host = host ? host : "";
  u.porta = g_uri_get_port(uri);
  u.caminho = caminho ? caminho : "";
  g_uri_unref(uri);
  return u;
}

void ConfiguracaoExecutorExterno::validar() const {
  static const std::regex kId("^[a-z0-9][a-z0-9._-]{2,127}$");
  if (!std::regex_match(id, kId)) throw FalhaDeFormatoDoExecutor(t("ID de executor inválido."));
  const auto uri = lerUriDoExecutor(endpoint);
  if (base::aparar(name).empty() || !uri || uri->host.empty())
    throw FalhaDeFormatoDoExecutor(t("Executor sem nome ou endpoint."));
  if (uri->esquema == "https") return;
  if (uri->esquema == "http" && hostDoProprioAparelho(uri->host)) return;
  throw FalhaDeFormatoDoExecutor(t("Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho."));
}

ConfiguracaoExecutorExterno ConfiguracaoExecutorExterno::fromJson(const ordered_json& j) {
  ConfiguracaoExecutorExterno c;
  c.id = base::aparar(campo::formaDeTexto(j, "id"));
  c.name = base::aparar(campo::formaDeTexto(j, "name"));
  c.endpoint = campo::formaDeTexto(j, "endpoint");
  if (!lerUriDoExecutor(c.endpoint)) throw FalhaDeFormatoDoExecutor(t("Executor sem nome ou endpoint."));
  c.vaultReference = base::aparar(campo::formaDeTexto(j, "vaultReference"));
  c.networkAllowed = verdadeiro(j, "networkAllowed");
  c.validar();
  return c;
}

ordered_json ConfiguracaoExecutorExterno::toJson() const {
  ordered_json j = {{"id", id}, {"name", name}, {"endpoint", endpoint}};
  if (!vaultReference.empty()) j["vaultReference"] = vaultReference;
  j["networkAllowed"] = networkAllowed;
  return j;
}

const char* nomeDoEstadoExterno(EstadoExecucaoExterna estado) { return kNomesDosEstados[static_cast<int>(estado)]; }

EstadoExecucaoExterna estadoExternoDoNome(const std::string& nome) {
  for (int i = 0; i < 6; ++i)
    if (nome == kNomesDosEstados[i]) return static_cast<EstadoExecucaoExterna>(i);
  return EstadoExecucaoExterna::falhou;
}

bool estadoExternoTerminal(EstadoExecucaoExterna estado) {
  return estado == EstadoExecucaoExterna::concluida || estado == EstadoExecucaoExterna::falhou ||
         estado == EstadoExecucaoExterna::cancelada;
}

void PedidoExecucaoExterna::validar() const {
  static const std::regex kId("^[a-zA-Z0-9][a-zA-Z0-9._-]{2,127}$");
  const bool ok = std::regex_match(id, kId) && !base::aparar(conversationId).empty() &&
                  !base::aparar(repository).empty() && !base::aparar(revision).empty() &&
                  !base::aparar(platform).empty() && !base::aparar(command).empty() &&
                  g_utf8_strlen(command.c_str(), static_cast<gssize>(command.size())) <= 4000 && timeoutMinutes >= 1 &&
                  timeoutMinutes <= 1440 && budgetCents >= 0;
  if (!ok) throw FalhaDeFormatoDoExecutor(t("Pedido de execução externa inválido."));
}

ordered_json PedidoExecucaoExterna::toJson() const {
  return {{"id", id},
          {"conversationId", conversationId},
          {"repository", repository},
          {"revision", revision},
          {"platform", platform},
          {"command", command},
          {"timeoutMinutes", std::clamp<std::int64_t>(timeoutMinutes, 1, 1440)},
          {"budgetCents", std::max<std::int64_t>(budgetCents, 0)},
          {"networkAllowed", networkAllowed}};
}

ExecucaoExterna ExecucaoExterna::fromJson(const ordered_json& j) {
  ExecucaoExterna e;
  e.id = campo::formaDeTexto(j, "id");
  const ordered_json* estado = campo::membro(j, "state");
  e.state = estado && estado->is_string() ? estadoExternoDoNome(estado->get<std::string>())
                                          : EstadoExecucaoExterna::falhou;
  e.estimatedCostCents = inteiroEstrito(j, "estimatedCostCents").value_or(0);
  e.eventsUrl = campo::formaDeTexto(j, "eventsUrl");
  e.queuePosition = inteiroEstrito(j, "queuePosition").value_or(0);
  return e;
}

CapacidadesExecutorExterno CapacidadesExecutorExterno::fromJson(const ordered_json& j) {
  CapacidadesExecutorExterno c;
  if (const ordered_json* p = campo::membro(j, "platforms")) {
    if (!p->is_array()) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
    for (const auto& e : *p) {
      std::string nome = campo::comoTexto(e);
      if (std::find(c.platforms.begin(), c.platforms.end(), nome) == c.platforms.end())
        c.platforms.push_back(std::move(nome));
    }
  }
  c.concurrencyLimit = inteiroEstrito(j, "concurrencyLimit").value_or(0);
  c.artifacts = verdadeiro(j, "artifacts");
  c.cancellation = verdadeiro(j, "cancellation");
  c.costEstimate = verdadeiro(j, "costEstimate");
  c.name = base::aparar(campo::formaDeTexto(j, "name"));
  c.executorVersion = base::aparar(campo::formaDeTexto(j, "executorVersion"));
  c.system = base::aparar(campo::formaDeTexto(j, "system"));
  c.architecture = base::aparar(campo::formaDeTexto(j, "architecture"));
  c.maxMinutes = inteiroEstrito(j, "maxMinutes");
  c.freeDiskBytes = inteiroEstrito(j, "freeDiskBytes").value_or(0);
  if (const ordered_json* cpu = campo::membro(j, "cpuPerJob")) {
    if (!cpu->is_number()) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
    c.cpuPerJob = cpu->get<double>();
  }
  c.memoryPerJobBytes = inteiroEstrito(j, "memoryPerJobBytes");
  c.diskPerJobBytes = inteiroEstrito(j, "diskPerJobBytes");
  return c;
}

ClienteExecutorExterno::ClienteExecutorExterno(ConfiguracaoExecutorExterno c, TransporteExecutorExterno tr)
    : configuracao(std::move(c)), transporte(std::move(tr)) {}

base::Tarefa<ordered_json> ClienteExecutorExterno::_chamar(std::string metodo, ordered_json payload) {
  ordered_json corpo = {{"protocol", kProtocoloExecutorExterno}};
  for (auto& [chave, valor] : payload.items()) corpo[chave] = valor;
  if (!transporte) throw FalhaDeEstadoDoExecutor(t("Transporte de executor externo indisponível."));
  auto envio = transporte(configuracao.endpoint, std::move(metodo), std::move(corpo), configuracao.vaultReference);
  const ordered_json resposta = co_await std::move(envio);
  const ordered_json* protocolo = campo::membro(resposta, "protocol");
  if (!protocolo || !protocolo->is_string() || protocolo->get<std::string>() != kProtocoloExecutorExterno)
    throw FalhaDeFormatoDoExecutor(t("Executor respondeu com protocolo inválido."));
  if (verdadeiro(resposta, "ok")) {
    const ordered_json* resultado = campo::membro(resposta, "result");
    if (!resultado) co_return ordered_json::object();
    if (!resultado->is_object()) throw FalhaDeFormatoDoExecutor(t("Resposta do executor não é um objeto."));
    co_return *resultado;
  }
  const ordered_json* erro = campo::membro(resposta, "error");
  throw FalhaDeEstadoDoExecutor(erro ? campo::comoTexto(*erro) : t("Executor recusou o pedido."));
}

void ClienteExecutorExterno::_conferirPedido(const PedidoExecucaoExterna& pedido) const {
  pedido.validar();
  if (pedido.networkAllowed && !configuracao.networkAllowed)
    throw FalhaDeEstadoDoExecutor(t("Este executor não recebeu permissão de rede."));
}

base::Tarefa<CapacidadesExecutorExterno> ClienteExecutorExterno::capacidades() {
  auto chamada = _chamar("capabilities", ordered_json::object());
  co_return CapacidadesExecutorExterno::fromJson(co_await std::move(chamada));
}

base::Tarefa<std::optional<std::int64_t>> ClienteExecutorExterno::estimar(PedidoExecucaoExterna pedido) {
  _conferirPedido(pedido);
  auto chamada = _chamar("execution.estimate", {{"execution", pedido.toJson()}});
  const ordered_json r = co_await std::move(chamada);
  co_return inteiroEstrito(r, "estimatedCostCents");
}

base::Tarefa<ExecucaoExterna> ClienteExecutorExterno::submeter(PedidoExecucaoExterna pedido) {
  _conferirPedido(pedido);
  auto chamada = _chamar("execution.submit", {{"execution", pedido.toJson()}});
  co_return ExecucaoExterna::fromJson(co_await std::move(chamada));
}

base::Tarefa<ExecucaoExterna> ClienteExecutorExterno::estado(std::string executionId) {
  auto chamada = _chamar("execution.status", {{"executionId", executionId}});
  co_return ExecucaoExterna::fromJson(co_await std::move(chamada));
}

base::Tarefa<std::vector<ordered_json>> ClienteExecutorExterno::artefatos(std::string executionId) {
  auto chamada = _chamar("execution.artifacts", {{"executionId", executionId}});
  const ordered_json r = co_await std::move(chamada);
  std::vector<ordered_json> itens;
  const ordered_json* lista = campo::membro(r, "items");
  if (lista && lista->is_array())
    for (const auto& e : *lista)
      if (e.is_object()) itens.push_back(e);
  co_return itens;
}

base::Tarefa<void> ClienteExecutorExterno::cancelar(std::string executionId) {
  auto chamada = _chamar("execution.cancel", {{"executionId", executionId}});
  co_await std::move(chamada);
}

base::Tarefa<DiagnosticoExecutorExterno> ClienteExecutorExterno::diagnosticar() {
  const auto inicio = std::chrono::steady_clock::now();
  DiagnosticoExecutorExterno d;
  try {
    auto chamada = capacidades();
    d.capacidades = co_await std::move(chamada);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    d.erro = base::aparar(e.what());
  }
  d.latencia = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  co_return d;
}

} // namespace zerezi
