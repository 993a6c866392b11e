// The executions handed to external executors and their history file.
#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/executores_externos_privado.hpp"
#include "data/arquivo_atomico.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::ordered_json;
namespace campo = base::campo;
namespace fs = std::filesystem;

namespace {

constexpr const char* kEsquemaDoHistorico = "zerezi.external-executions.v1";

std::int64_t agoraEmMs() { return g_get_real_time() / 1000; }

// Outside data of the wrong kind discards the whole history.
std::int64_t inteiroDoHistorico(const ordered_json& j, const char* chave, std::int64_t padrao) {
  const ordered_json* v = campo::membro(j, chave);
  if (!v) return padrao;
  if (!v->is_number()) throw FalhaDeFormatoDoExecutor(t("Histórico de executor incompatível."));
  return campo::comoInteiro(*v).value_or(padrao);
}

std::string cortado(std::string texto, std::size_t n) {
  texto = base::aparar(texto);
  const glong tamanho = g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size()));
  if (tamanho <= static_cast<glong>(n)) return texto;
  const char* fim = g_utf8_offset_to_pointer(texto.c_str(), static_cast<glong>(n));
  return texto.substr(0, static_cast<std::size_t>(fim - texto.c_str()));
}

// Scheme, host, port and path only: user names, queries and fragments may
// carry credentials the executor put there.
std::optional<std::string> enderecoDoArtefato(const std::string& texto) {
  GUri* uri = g_uri_parse(cortado(texto, 500).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::optional<std::string> r;
  const char* host = g_uri_get_host(uri);
  if (host && *host) {
    GUri* limpo = g_uri_build(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), nullptr, host, g_uri_get_port(uri),
                              g_uri_get_path(uri), nullptr, nullptr);
    gchar* s = g_uri_to_string(limpo);
    r = s;
    g_free(s);
    g_uri_unref(limpo);
  }
  g_uri_unref(uri);
  return r;
}

} // namespace

RegistroExecucaoExterna RegistroExecucaoExterna::fromJson(const ordered_json& j) {
  RegistroExecucaoExterna r;
  r.localId = campo::formaDeTexto(j, "localId");
  r.executorId = campo::formaDeTexto(j, "executorId");
  r.remoteId = campo::formaDeTexto(j, "remoteId");
  const ordered_json* pedido = campo::membro(j, "request");
  if (pedido && !pedido->is_object()) throw FalhaDeFormatoDoExecutor(t("Histórico de executor incompatível."));
  const ordered_json p = pedido ? *pedido : ordered_json::object();
  r.request.id = campo::formaDeTexto(p, "id");
  r.request.conversationId = campo::formaDeTexto(p, "conversationId");
  r.request.repository = campo::formaDeTexto(p, "repository");
  r.request.revision = campo::formaDeTexto(p, "revision");
  r.request.platform = campo::formaDeTexto(p, "platform");
  r.request.command = campo::formaDeTexto(p, "command");
  r.request.timeoutMinutes = inteiroDoHistorico(p, "timeoutMinutes", 45);
  r.request.budgetCents = inteiroDoHistorico(p, "budgetCents", 0);
  r.request.networkAllowed = campo::booleano(p, "networkAllowed", false);
  r.state = estadoExternoDoNome(campo::formaDeTexto(j, "state"));
  r.createdAt = inteiroDoHistorico(j, "createdAt", 0);
  r.updatedAt = inteiroDoHistorico(j, "updatedAt", 0);
  r.estimatedCostCents = inteiroDoHistorico(j, "estimatedCostCents", 0);
  if (const ordered_json* lista = campo::membro(j, "artifacts")) {
    if (!lista->is_array()) throw FalhaDeFormatoDoExecutor(t("Histórico de executor incompatível."));
    for (const auto& a : *lista)
      if (a.is_object()) r.artifacts.push_back(a);
  }
  r.error = campo::formaDeTexto(j, "error");
  return r;
}

ordered_json RegistroExecucaoExterna::toJson() const {
  ordered_json artefatos = ordered_json::array();
  for (const auto& a : artifacts) artefatos.push_back(a);
  ordered_json j = {{"localId", localId},
                    {"executorId", executorId},
                    {"request", request.toJson()},
                    {"remoteId", remoteId},
                    {"state", nomeDoEstadoExterno(state)},
                    {"createdAt", createdAt},
                    {"updatedAt", updatedAt},
                    {"estimatedCostCents", estimatedCostCents},
                    {"artifacts", std::move(artefatos)}};
  if (!error.empty()) j["error"] = error;
  return j;
}

ExecucoesExternas& ExecucoesExternas::instance() {
  static ExecucoesExternas e;
  return e;
}

std::string ExecucoesExternas::_arquivo() const {
  return (fs::path(CatalogoExecutoresExternos::pastaDosExecutores()) / "execucoes.json").string();
}

std::vector<RegistroExecucaoExterna> ExecucoesExternas::registros() const {
  return {_execucoes.rbegin(), _execucoes.rend()};
}

RegistroExecucaoExterna* ExecucoesExternas::_porLocalId(const std::string& localId) {
  auto it = std::find_if(_execucoes.begin(), _execucoes.end(), [&](const auto& r) { return r.localId == localId; });
  return it == _execucoes.end() ? nullptr : &*it;
}

ClienteExecutorExterno ExecucoesExternas::_cliente(const ConfiguracaoExecutorExterno& executor) const {
  if (!criarCliente) throw FalhaDeEstadoDoExecutor(t("Transporte de executor externo indisponível."));
  return criarCliente(executor);
}

base::Tarefa<void> ExecucoesExternas::carregar() {
  _execucoes.clear();
  const std::string caminho = _arquivo();
  std::vector<RegistroExecucaoExterna> lidos;
  std::string motivo;
  try {
    const auto lista = listaDoArquivoDosExecutores(caminho, kEsquemaDoHistorico, "executions",
                                                   t("Histórico de executor incompatível."));
    if (!lista) co_return;
    for (const auto& e : *lista) {
      if (!e.is_object()) continue;
      RegistroExecucaoExterna r = RegistroExecucaoExterna::fromJson(e);
      if (!r.localId.empty() && !r.executorId.empty()) lidos.push_back(std::move(r));
    }
  } catch (const std::exception& e) {
    motivo = *e.what() ? e.what() : "falha sem texto";
  }
  if (!motivo.empty()) {
    auto preservar = preservarArquivoDosExecutores(caminho, motivo);
    co_await std::move(preservar);
  } else {
    if (lidos.size() > kMaximoNoHistorico)
      lidos.erase(lidos.begin(), lidos.end() - static_cast<std::ptrdiff_t>(kMaximoNoHistorico));
    _execucoes = std::move(lidos);
  }
  notifyListeners();
}

base::Tarefa<void> ExecucoesExternas::_persistir() {
  // Written as the records stand when this write's turn comes, so the last
  // write holds the last change.
  auto vez = co_await gravacoes_.vez();
  ordered_json lista = ordered_json::array();
  for (const auto& r : _execucoes) lista.push_back(r.toJson());
  const ordered_json j = {{"schema", kEsquemaDoHistorico}, {"executions", std::move(lista)}};
  fs::create_directories(CatalogoExecutoresExternos::pastaDosExecutores());
  auto gravar = ArquivoAtomico::gravarTexto(_arquivo(), j.dump());
  co_await std::move(gravar);
}

base::Tarefa<void> ExecucoesExternas::_falhou(const std::string& localId, const std::string& erro) {
  if (RegistroExecucaoExterna* r = _porLocalId(localId)) {
    r->error = erro;
    r->updatedAt = agoraEmMs();
  }
  try {
    auto gravar = _persistir();
    co_await std::move(gravar);
  } catch (const std::exception& e) {
    g_printerr("[executores] histórico não gravado: %s\n", e.what());
  }
  notifyListeners();
}

base::Tarefa<RegistroExecucaoExterna> ExecucoesExternas::submeter(ConfiguracaoExecutorExterno executor,
                                                                  PedidoExecucaoExterna pedido) {
  pedido.validar();
  const std::string localId = pedido.id;
  if (RegistroExecucaoExterna* r = _porLocalId(localId)) {
    if (r->executorId != executor.id || r->request.toJson().dump() != pedido.toJson().dump())
      throw FalhaDeEstadoDoExecutor(t("O identificador pertence a outra execução externa."));
    if (!base::aparar(r->remoteId).empty() || estadoExternoTerminal(r->state)) co_return *r;
  } else {
    const std::int64_t agora = agoraEmMs();
    _execucoes.push_back({.localId = localId,
                          .executorId = executor.id,
                          .request = pedido,
                          .createdAt = agora,
                          .updatedAt = agora});
    auto gravar = _persistir();
    co_await std::move(gravar);
    notifyListeners();
  }
  std::string erro;
  std::exception_ptr falha;
  try {
    ClienteExecutorExterno cliente = _cliente(executor);
    auto envio = cliente.submeter(pedido);
    const ExecucaoExterna resposta = co_await std::move(envio);
    if (base::aparar(resposta.id).empty())
      throw FalhaDeFormatoDoExecutor(t("Executor não devolveu o id da execução."));
    RegistroExecucaoExterna* r = _porLocalId(localId);
    if (!r) throw FalhaDeEstadoDoExecutor(t("A execução ainda aguarda confirmação do executor."));
    r->remoteId = resposta.id;
    r->state = resposta.state;
    r->queuePosition = resposta.queuePosition;
    r->estimatedCostCents = resposta.estimatedCostCents;
    r->updatedAt = agoraEmMs();
    r->error.clear();
    RegistroExecucaoExterna copia = *r;
    auto gravar = _persistir();
    co_await std::move(gravar);
    notifyListeners();
    co_return copia;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    erro = e.what();
    falha = std::current_exception();
  }
  // Kept waiting without a remote id: the next pass sends the same id again.
  auto registro = _falhou(localId, erro);
  co_await std::move(registro);
  std::rethrow_exception(falha);
}

base::Tarefa<PreparacaoExecucaoExterna> ExecucoesExternas::preparar(ConfiguracaoExecutorExterno executor,
                                                                    PedidoExecucaoExterna pedido) {
  pedido.validar();
  ClienteExecutorExterno cliente = _cliente(executor);
  auto leitura = cliente.capacidades();
  const CapacidadesExecutorExterno capacidades = co_await std::move(leitura);
  const auto& p = capacidades.platforms;
  if (std::find(p.begin(), p.end(), pedido.platform) == p.end())
    throw FalhaDeEstadoDoExecutor(t("O executor não oferece a plataforma solicitada."));
  PreparacaoExecucaoExterna preparacao;
  if (capacidades.costEstimate) {
    auto estimativa = cliente.estimar(pedido);
    preparacao.estimatedCostCents = co_await std::move(estimativa);
  }
  const auto& custo = preparacao.estimatedCostCents;
  if (custo && pedido.budgetCents > 0 && pedido.budgetCents < *custo)
    throw FalhaDeEstadoDoExecutor(t("A estimativa excede o orçamento informado."));
  co_return preparacao;
}

base::Tarefa<void> ExecucoesExternas::atualizar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno executor) {
  const std::string localId = registro.localId;
  const RegistroExecucaoExterna* atual = _porLocalId(localId);
  const std::string remoteId = atual ? atual->remoteId : registro.remoteId;
  if (base::aparar(remoteId).empty())
    throw FalhaDeEstadoDoExecutor(t("A execução ainda aguarda confirmação do executor."));
  std::string erro;
  std::exception_ptr falha;
  try {
    ClienteExecutorExterno cliente = _cliente(executor);
    auto consulta = cliente.estado(remoteId);
    const ExecucaoExterna resposta = co_await std::move(consulta);
    if (RegistroExecucaoExterna* r = _porLocalId(localId)) {
      r->state = resposta.state;
      r->queuePosition = resposta.queuePosition;
      if (resposta.estimatedCostCents >= 1) r->estimatedCostCents = resposta.estimatedCostCents;
      r->updatedAt = agoraEmMs();
      r->error.clear();
    }
    if (resposta.state == EstadoExecucaoExterna::concluida) {
      auto lista = cliente.artefatos(remoteId);
      auto itens = _sanitizarArtefatos(co_await std::move(lista));
      if (RegistroExecucaoExterna* r = _porLocalId(localId)) r->artifacts = std::move(itens);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    erro = e.what();
    falha = std::current_exception();
  }
  if (falha) {
    auto registrar = _falhou(localId, erro);
    co_await std::move(registrar);
    std::rethrow_exception(falha);
  }
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

base::Tarefa<void> ExecucoesExternas::reconciliar(const CatalogoExecutoresExternos& catalogo) {
  if (_reconciliando) co_return;
  _reconciliando = true;
  ++reconciliacoes_;
  struct Fim {
    bool& flag;
    ~Fim() { flag = false; }
  } fim{_reconciliando};
  std::vector<std::string> pendentes;
  for (const auto& r : _execucoes)
    if (!estadoExternoTerminal(r.state)) pendentes.push_back(r.localId);
  for (const auto& localId : pendentes) {
    const RegistroExecucaoExterna* r = _porLocalId(localId);
    if (!r || estadoExternoTerminal(r->state)) continue;
    const auto executor = catalogo.porId(r->executorId);
    if (!executor) continue;
    try {
      if (base::aparar(r->remoteId).empty()) {
        auto envio = submeter(*executor, r->request);
        co_await std::move(envio);
      }
      r = _porLocalId(localId);
      if (r && !base::aparar(r->remoteId).empty() && !estadoExternoTerminal(r->state)) {
        auto consulta = atualizar(*r, *executor);
        co_await std::move(consulta);
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // Already written into the record's error; the pass goes on.
    }
  }
}

base::Tarefa<void> ExecucoesExternas::cancelar(RegistroExecucaoExterna registro, ConfiguracaoExecutorExterno executor) {
  const RegistroExecucaoExterna* atual = _porLocalId(registro.localId);
  const std::string remoteId = atual ? atual->remoteId : registro.remoteId;
  if (!base::aparar(remoteId).empty()) {
    ClienteExecutorExterno cliente = _cliente(executor);
    auto pedido = cliente.cancelar(remoteId);
    co_await std::move(pedido);
  }
  RegistroExecucaoExterna* r = _porLocalId(registro.localId);
  if (!r) co_return;
  r->state = EstadoExecucaoExterna::cancelada;
  r->updatedAt = agoraEmMs();
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
}

std::vector<ordered_json> ExecucoesExternas::_sanitizarArtefatos(const std::vector<ordered_json>& itens) {
  std::vector<ordered_json> limpos;
  const std::size_t n = std::min<std::size_t>(itens.size(), 100);
  for (std::size_t i = 0; i < n; ++i) {
    const ordered_json& item = itens[i];
    ordered_json a = ordered_json::object();
    if (std::string id = cortado(campo::formaDeTexto(item, "id"), 160); !id.empty()) a["id"] = id;
    if (std::string nome = cortado(campo::formaDeTexto(item, "name"), 240); !nome.empty()) a["name"] = nome;
    if (auto url = enderecoDoArtefato(campo::formaDeTexto(item, "url"))) a["url"] = *url;
    const ordered_json* tamanho = campo::membro(item, "size");
    if (tamanho && tamanho->is_number()) a["size"] = campo::comoInteiro(*tamanho).value_or(0);
    if (std::string hash = cortado(campo::formaDeTexto(item, "sha256"), 128); !hash.empty()) a["sha256"] = hash;
    limpos.push_back(std::move(a));
  }
  return limpos;
}

} // namespace zerezi
