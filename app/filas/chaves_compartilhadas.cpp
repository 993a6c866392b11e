// The keys of the shared queues: a conversation's binding and pairing, this
// device's public key on the service, the pairing secrets sealed by the
// executor to every other device and opened by them.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/chaves_da_fila.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;

constexpr std::int64_t kChavesEspacoMs = 10000;

// One key synchronisation: the client, who this device is and its own key,
// and whether the run still belongs to the state it started in.
struct ChavesDaRodada {
  ZiVidu cliente;
  std::string contaId;
  std::string aparelhoId;
  Bytes privada;
  std::string digest;
  std::function<bool()> viva;
};

bool chavesTodosZero(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// A device's announced key as 32 usable bytes, or none.
std::optional<Bytes> chavesPublicaDoAparelho(const nlohmann::json& aparelho) {
  try {
    auto bytes = ChavesDaFila::deB64(campo::texto(aparelho, "public_key"));
    if (bytes.size() != 32 || chavesTodosZero(bytes)) return std::nullopt;
    return bytes;
  } catch (const ChaveDaFilaInvalida&) {
    return std::nullopt;
  }
}

struct ChavesRecebidas {
  std::string auth;
  std::string conteudo;
};

// The opened secret: an authentication secret of at least 32 characters and
// a 32-byte content key that is not the same text.
std::optional<ChavesRecebidas> chavesLerSegredo(const std::string& segredo) {
  auto j = campo::deFora<nlohmann::json>(segredo);
  if (!j.is_object()) return std::nullopt;
  ChavesRecebidas r{campo::texto(j, "auth_secret"), campo::texto(j, "content_key")};
  if (base::comprimentoUtf16(r.auth) < 32 || r.auth == r.conteudo) return std::nullopt;
  if (ChavesDaFila::deB64(r.conteudo).size() != 32) return std::nullopt;
  return r;
}

// Opens one envelope addressed to this device and keeps its keys; returns
// quietly for whatever does not belong here. Any failure skips the envelope.
base::Tarefa<void> chavesAbrirEnvelope(AppState& s, const ChavesDaRodada& rodada, const nlohmann::json& envelope) {
  auto& estado = filasDoEstado(s).estadoFilas;
  auto& store = nucleo(s).store;
  const std::string marca = Store::hash(envelope.dump());
  if (estado.envelopesAbertos.contains(marca)) co_return;
  if (campo::texto(envelope, "account_id") != rodada.contaId ||
      campo::texto(envelope, "device_id") != rodada.aparelhoId ||
      campo::texto(envelope, "public_key_digest") != rodada.digest)
    co_return;
  const std::string conversaId = campo::texto(envelope, "conversation_id");
  const std::string pareamento = campo::texto(envelope, "pairing_id");
  const auto expiraEmMs = campo::inteiro(envelope, "expires_at_ms");
  if (!expiraEmMs) co_return;

  auto leitura = rodada.cliente.vinculoDaFila(conversaId, rodada.aparelhoId);
  const nlohmann::json vinculo = co_await std::move(leitura);
  if (!rodada.viva()) co_return;
  if (campo::texto(vinculo, "pairing_id") != pareamento || campo::texto(vinculo, "conversation_id") != conversaId)
    co_return;
  if (*expiraEmMs > campo::inteiro(vinculo, "expires_at").value_or(0) * 1000) co_return;

  const EscopoDaChaveDaFila escopo(rodada.contaId, rodada.aparelhoId, conversaId, pareamento, *expiraEmMs,
                                   rodada.digest);
  const auto recebidas = chavesLerSegredo(ChavesDaFila::abrir(escopo, envelope, rodada.privada));
  if (!recebidas) co_return;

  // The executor never changes a pairing's keys: a different one can only
  // come from the service, which would then read what this device seals.
  auto leituraDoConteudo = store.lerConteudoDaFila(pareamento);
  const auto conteudo = co_await std::move(leituraDoConteudo);
  if (!rodada.viva()) co_return;
  auto leituraDosCanais = store.canaisFilaPrompts();
  const auto canais = co_await std::move(leituraDosCanais);
  if (!rodada.viva()) co_return;
  const auto canal = std::find_if(canais.begin(), canais.end(), [&](const Canal& c) { return c.id == pareamento; });
  const bool outroConteudo = conteudo && *conteudo != recebidas->conteudo;
  const bool outroSegredo = canal != canais.end() && canal->segredo != recebidas->auth;
  if (outroConteudo || outroSegredo) {
    LogLocal::instance().registrar("fila_chave_recusada",
                                   {{"conversation_id", conversaId},
                                    {"pairing_id", pareamento},
                                    {"content_key", outroConteudo ? "diferente" : "igual"},
                                    {"auth_secret", outroSegredo ? "diferente" : "igual"}},
                                   NivelDoLog::aviso);
    estado.envelopesAbertos.insert(marca);
    co_return;
  }

  if (!conteudo) {
    auto gravacao = store.salvarConteudoDaFila(pareamento, recebidas->conteudo);
    co_await std::move(gravacao);
    if (!rodada.viva()) co_return;
  }
  // A channel stored here keeps its later expiry.
  std::int64_t expiraEm = *expiraEmMs / 1000;
  if (canal != canais.end()) expiraEm = std::max(expiraEm, canal->expiraEm);
  auto canalNovo = store.salvarCanalDaFila(pareamento, recebidas->auth, expiraEm);
  co_await std::move(canalNovo);
  if (!rodada.viva()) co_return;
  estado.envelopesAbertos.insert(marca);
}

base::Tarefa<void> chavesReceber(AppState& s, const ChavesDaRodada& rodada) {
  auto pedido = rodada.cliente.chavesDaFila(rodada.aparelhoId);
  const nlohmann::json resposta = co_await std::move(pedido);
  if (!rodada.viva()) co_return;
  const auto* lista = campo::membro(resposta, "keys");
  if (!lista || !lista->is_array()) co_return;
  for (const auto& envelope : *lista) {
    if (!envelope.is_object()) continue;
    try {
      auto abertura = chavesAbrirEnvelope(s, rodada, envelope);
      co_await std::move(abertura);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // Another envelope may still be good: this one is dropped.
    }
    if (!rodada.viva()) co_return;
  }
}

// Conversations whose keys the other devices need now.
bool chavesConversaEmUso(const AppState& s, const Conversation& conversa) {
  const auto& filas = filasDoEstado(s);
  if (!conversa.remoteId || conversa.remoteId->empty() || !conversa.sincroniza) return false;
  if (operacoesDaBiblioteca(s).ehCompartilhada(conversa.id())) return false;
  const auto& atual = nucleo(s).current;
  if (atual && atual->id() == conversa.id()) return true;
  if (!filas.filaDe(conversa.id()).empty()) return true;
  if (auto remota = filas.filaCompartilhadaDe(conversa.id())) {
    for (const auto& item : remota->itens())
      if (campo::texto(item, "state") == "running") return true;
  }
  return false;
}

// Seals the pairing's keys to every other device of the account that has not
// had them in this generation.
base::Tarefa<void> chavesEntregarAosAparelhos(AppState& s, const ChavesDaRodada& rodada, const nlohmann::json& aparelhos,
                                              const nlohmann::json& vinculo, const Canal& canal,
                                              const std::string& conteudo) {
  auto& estado = filasDoEstado(s).estadoFilas;
  const std::int64_t expiraEmMs = campo::inteiro(vinculo, "expires_at").value_or(0) * 1000;
  const std::string segredo = nlohmann::json{{"auth_secret", canal.segredo}, {"content_key", conteudo}}.dump();
  for (const auto& aparelho : aparelhos) {
    const std::string outro = campo::texto(aparelho, "device_id");
    if (outro.empty() || outro == rodada.aparelhoId) continue;
    // One device's broken key must not keep the keys from the others.
    const auto publica = chavesPublicaDoAparelho(aparelho);
    if (!publica) continue;
    const std::string digest = ChavesDaFila::digestPublica(*publica);
    if (campo::texto(aparelho, "public_key_digest") != digest) continue;
    const std::string marca = canal.id + "|" + outro + "|" + digest + "|" + std::to_string(expiraEmMs);
    if (estado.chavesEntregues.contains(marca)) continue;

    const EscopoDaChaveDaFila escopo(rodada.contaId, outro, campo::texto(vinculo, "conversation_id"), canal.id,
                                     expiraEmMs, digest);
    nlohmann::json corpo;
    try {
      corpo = ChavesDaFila::selar(escopo, *publica, segredo);
    } catch (const ChaveDaFilaInvalida&) {
      // A binding the seal refuses (its expiry past or too far ahead, an id
      // out of shape) waits for the next run; the other conversations and
      // devices still get their keys. Said once, not every run.
      if (estado.chavesEntregues.insert("recusada|" + marca).second)
        LogLocal::instance().registrar("fila_chave_nao_selada",
                                       {{"conversation_id", campo::texto(vinculo, "conversation_id")},
                                        {"pairing_id", canal.id},
                                        {"device_id", outro},
                                        {"expires_at_ms", expiraEmMs}},
                                       NivelDoLog::aviso);
      continue;
    }
    corpo["op_id"] = Store::hash(marca);
    ZiVidu::OpcoesDaFilaAssinada opcoes;
    opcoes.operacao = &corpo;
    opcoes.rota = "/prompt-queue-keys";
    auto envio = rodada.cliente._pedirFilaAssinada("keys", rodada.aparelhoId, canal.id, canal.segredo, opcoes);
    co_await std::move(envio);
    if (!rodada.viva()) co_return;
    estado.chavesEntregues.insert(marca);
  }
}

base::Tarefa<void> chavesEntregar(AppState& s, const ChavesDaRodada& rodada) {
  auto& store = nucleo(s).store;
  auto leituraDosAparelhos = rodada.cliente.aparelhosDaFila(rodada.aparelhoId);
  const nlohmann::json resposta = co_await std::move(leituraDosAparelhos);
  if (!rodada.viva()) co_return;
  auto leituraDosCanais = store.canaisFilaPrompts();
  auto canais = co_await std::move(leituraDosCanais);
  if (!rodada.viva()) co_return;
  auto leituraDasConversas = nucleo(s).db.listConversationsDaConta(sincronizacaoDaConta(s).contaDasConversas());
  const auto conversas = co_await std::move(leituraDasConversas);
  if (!rodada.viva()) co_return;
  const auto* aparelhos = campo::membro(resposta, "devices");
  const nlohmann::json nenhum = nlohmann::json::array();
  if (!aparelhos || !aparelhos->is_array()) aparelhos = &nenhum;

  for (const auto& conversa : conversas) {
    if (!chavesConversaEmUso(s, conversa)) continue;
    std::optional<nlohmann::json> vinculo;
    try {
      auto leitura = rodada.cliente.vinculoDaFila(*conversa.remoteId, rodada.aparelhoId);
      vinculo = co_await std::move(leitura);
    } catch (const LlmException&) {
      // A queue the service cannot answer for now waits for the next run.
    }
    if (!rodada.viva()) co_return;
    if (!vinculo || campo::texto(*vinculo, "executor_id") != rodada.aparelhoId) continue;
    const std::string pareamento = campo::texto(*vinculo, "pairing_id");
    auto canal = std::find_if(canais.begin(), canais.end(), [&](const Canal& c) { return c.id == pareamento; });
    if (canal == canais.end()) continue;
    const std::int64_t expiraEm = campo::inteiro(*vinculo, "expires_at").value_or(0);
    if (expiraEm > canal->expiraEm) {
      auto renovacao = store.salvarCanalDaFila(canal->id, canal->segredo, expiraEm);
      co_await std::move(renovacao);
      if (!rodada.viva()) co_return;
      canal->expiraEm = expiraEm;
    }
    auto leituraDoConteudo = store.lerConteudoDaFila(pareamento);
    const auto conteudo = co_await std::move(leituraDoConteudo);
    if (!rodada.viva()) co_return;
    if (!conteudo) continue;
    auto entrega = chavesEntregarAosAparelhos(s, rodada, *aparelhos, *vinculo, *canal, *conteudo);
    co_await std::move(entrega);
    if (!rodada.viva()) co_return;
  }
}

// Where a run starts: the account it serves and how it tells it is still current.
struct ChavesDoInicio {
  std::string contaId;
  std::string base;
  std::string provedorId;
  std::function<bool()> viva;
};

base::Tarefa<void> chavesRodar(AppState& s, ChavesDoInicio inicio) {
  auto leituraDaChave = provedoresEMotores(s).keyOf(inicio.provedorId);
  const std::string chave = co_await std::move(leituraDaChave);
  if (!inicio.viva()) co_return;
  auto pedirId = aparelhoDaConta(s).garantirIdAparelho();
  const std::string aparelhoId = co_await std::move(pedirId);
  if (!inicio.viva()) co_return;

  std::function<base::Tarefa<Bytes>()> criar = []() -> base::Tarefa<Bytes> { co_return ChavesDaFila::novoPar().privada; };
  auto leituraDaPrivada = nucleo(s).store.privadaFilaPrompts(inicio.contaId, aparelhoId, std::move(criar));
  Bytes privada = co_await std::move(leituraDaPrivada);
  if (!inicio.viva()) co_return;
  const Bytes publica = ChavesDaFila::publicaDe(privada);
  const ChavesDaRodada rodada{ZiVidu(inicio.base, chave, ZiVidu::limitePadrao), inicio.contaId, aparelhoId,
                              std::move(privada), ChavesDaFila::digestPublica(publica), inicio.viva};

  auto registro = rodada.cliente.registrarChavePublicaDaFila(rodada.aparelhoId, ChavesDaFila::b64(publica));
  co_await std::move(registro);
  if (!rodada.viva()) co_return;
  auto recepcao = chavesReceber(s, rodada);
  co_await std::move(recepcao);
  if (!rodada.viva()) co_return;
  auto entrega = chavesEntregar(s, rodada);
  co_await std::move(entrega);
  if (!rodada.viva()) co_return;
  filasDoEstado(s).estadoFilas.ultimaSincronizacaoDeChaves = NucleoDoEstado::nowMs();
}

// Creates the conversation's pairing with this device as its executor and
// keeps its channel; the fresh binding, or none when the run went stale or
// the service did not accept.
base::Tarefa<std::optional<nlohmann::json>> chavesCriarPareamento(AppState& s, const ZiVidu& cliente, std::string remoto,
                                                                  std::string aparelhoId, std::function<bool()> vivo) {
  auto criacao = cliente.criarPareamentoDaFila(remoto, aparelhoId);
  const nlohmann::json par = co_await std::move(criacao);
  if (!vivo()) co_return std::nullopt;
  const std::string id = campo::texto(par, "id");
  const std::string segredo = campo::texto(par, "secret");
  auto aceite = cliente.aceitarPareamentoExecutor(aparelhoId, id, segredo);
  const nlohmann::json aceito = co_await std::move(aceite);
  if (!vivo() || campo::texto(aceito, "state") != "accepted") co_return std::nullopt;
  const std::int64_t expiraEm = campo::inteiro(aceito, "expires_at").value_or(0);
  auto gravacao = nucleo(s).store.salvarCanalDaFila(id, segredo, expiraEm);
  co_await std::move(gravacao);
  if (!vivo()) co_return std::nullopt;
  auto leitura = cliente.vinculoDaFila(remoto, aparelhoId);
  nlohmann::json vinculo = co_await std::move(leitura);
  if (!vivo()) co_return std::nullopt;
  co_return vinculo;
}

} // namespace

base::Tarefa<void> FilasDoEstado::_prepararVinculoDaFila(Conversation conversa, const ZiVidu& cliente,
                                                         std::string aparelhoId, std::function<bool()> vivo,
                                                         bool criar) {
  if (!conversa.remoteId || conversa.remoteId->empty()) co_return;
  const std::string remoto = *conversa.remoteId;
  const std::string id = conversa.id();

  std::optional<nlohmann::json> vinculo;
  std::exception_ptr naoHa;
  try {
    auto leitura = cliente.vinculoDaFila(remoto, aparelhoId);
    vinculo = co_await std::move(leitura);
  } catch (const LlmException& e) {
    if (e.status() != 404) throw;
    naoHa = std::current_exception();
  }
  // A late 404 is the caller's to judge; a late binding is simply dropped.
  if (naoHa && !vivo()) std::rethrow_exception(naoHa);
  if (!vivo()) co_return;

  bool criado = false;
  if (naoHa) {
    // A queue that existed here and now has no binding may still hold work:
    // its prompts must not slip into the local queue.
    if (estadoFilas.vinculos.contains(id) || !nucleo(app()).store.filaPromptsSalva(id).empty()) {
      estadoFilas.filasObrigatorias.insert(id);
      co_return;
    }
    if (!criar) co_return;
    auto criacao = chavesCriarPareamento(app(), cliente, remoto, aparelhoId, vivo);
    vinculo = co_await std::move(criacao);
    if (!vinculo) co_return;
    criado = true;
  }

  estadoFilas.vinculos[id] = *vinculo;
  _atualizarObrigatoriedadeDaFila(conversa, std::nullopt, *vinculo);
  // The other devices need the new pairing's keys now, not in 10 s.
  if (criado) estadoFilas.ultimaSincronizacaoDeChaves = 0;
  auto sincronizacao = _sincronizarChavesDaFila();
  co_await std::move(sincronizacao);
}

base::Tarefa<void> FilasDoEstado::_sincronizarChavesDaFila() {
  auto& s = app();
  auto& conta = sincronizacaoDaConta(s);
  const ProviderProfile* provedor = conta.syncProvider();
  if (estadoFilas.sincronizandoChaves || !conta.conta || !provedor) co_return;
  if (NucleoDoEstado::nowMs() - estadoFilas.ultimaSincronizacaoDeChaves < kChavesEspacoMs) co_return;

  const std::uint64_t geracao = estadoFilas.geracao();
  const std::string contaId = conta.conta->id;
  const std::string dono = nucleo(s).store.chaveDoDonoDasTarefas();
  auto viva = [this, contas = &conta, geracao, contaId, dono] {
    return estadoFilas.geracao() == geracao && contas->conta && contas->conta->id == contaId &&
           nucleo(app()).store.chaveDoDonoDasTarefas() == dono;
  };
  ChavesDoInicio inicio{contaId, provedor->baseUrl, provedor->id(), viva};
  estadoFilas.sincronizandoChaves = true;
  std::exception_ptr falha;
  try {
    auto rodar = chavesRodar(s, std::move(inicio));
    co_await std::move(rodar);
  } catch (...) {
    falha = std::current_exception();
  }
  // A reset meanwhile already cleared the flag, and a new run may hold it.
  if (viva()) estadoFilas.sincronizandoChaves = false;
  if (falha) std::rethrow_exception(falha);
}

} // namespace zerezi
