// Shared queue items: a prompt (or an approved plan) sealed and added to the
// shared queue, opened on every device, run by the executor and finished
// with a sealed result; a waiting item edited.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/filas/itens_da_fila_privado.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/filas/anexos_da_fila.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/memoria_projeto/plano_do_turno.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* kItensDominio = "zerezi-prompt-queue/v1";
// 16 bytes under 256 KiB.
constexpr std::size_t kItensMaximoDoItem = 262'128;
constexpr const char* kItensAguardaExecutor = "A fila compartilhada aguarda conexão e pareamento com o executor.";
constexpr const char* kItensAtualizeExecutor = "Atualize o executor para usar o modo Plano na fila compartilhada.";
constexpr const char* kItensCopiaDoArquivo = "Use o computador executor ou envie uma cópia deste arquivo.";

std::string itensConversaRemota(const FilaRemota& remota) {
  return itens_da_fila::texto(remota.snapshot, "conversation_id");
}

std::vector<json> itensPartesJson(const Message& m) {
  std::vector<json> partes;
  for (const auto& p : m.parts) partes.emplace_back(json(p.toJson()));
  return partes;
}

std::optional<json> itensDaFila(const FilaRemota& remota, const std::string& itemId) {
  for (auto& item : remota.itens()) {
    if (itens_da_fila::texto(item, "id") == itemId) return item;
  }
  return std::nullopt;
}

// The sealed item's text is checked by byte count, as the service counts it.
std::size_t itensBytes(const ordered_json& j) { return j.dump().size(); }

// Opened with its keys in the order they were sealed in, so an edit seals
// the same shape again.
ordered_json itensAbrir(const std::string& segredo, const std::string& conversaRemota, const std::string& itemId,
                        const json& payload) {
  const ordered_json plano = CanalExecutorCrypto::decifrar(itens_da_fila::texto(payload, "nonce"),
                                                           itens_da_fila::texto(payload, "ciphertext"), segredo);
  auto texto = [&](const char* chave) {
    auto it = plano.find(chave);
    return it != plano.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (texto("domain") != kItensDominio || texto("item_id") != itemId || texto("conversation_id") != conversaRemota)
    throw std::runtime_error("queue_envelope_scope");
  return plano;
}

// The reader of a non-executor's attachments: bytes travel inside the item,
// so a large file is refused before it is read whole.
base::Tarefa<std::string> itensLerArquivo(std::shared_ptr<FilaRemota> remota, Store& store, std::string dono,
                                          std::uint64_t geracao, const EstadoFilasPrompts& estado,
                                          std::string caminho) {
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(caminho, erro);
  if (erro) throw std::runtime_error("queue_attachment_unavailable");
  if (tamanho > anexos_da_fila::kMaximoDeBytes)
    throw std::runtime_error(t("Envie anexos grandes pelo aparelho executor."));
  if (remota->fechada || store.chaveDoDonoDasTarefas() != dono || estado.geracao() != geracao)
    throw ConflitoNaFila("account_changed");
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) throw std::runtime_error("queue_attachment_unavailable");
  std::string bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  if (bytes.size() > anexos_da_fila::kMaximoDeBytes)
    throw std::runtime_error(t("Envie anexos grandes pelo aparelho executor."));
  co_return bytes;
}

} // namespace

std::optional<std::string> FilasDoEstado::_segredoDoItem(const std::string& id) const {
  auto canal = estadoFilas.canaisDaFila.find(id);
  if (canal == estadoFilas.canaisDaFila.end()) return std::nullopt;
  auto conteudo = estadoFilas.conteudos.find(canal->second.id);
  if (conteudo == estadoFilas.conteudos.end() || conteudo->second.empty()) return std::nullopt;
  return std::string(rotulos_da_fila::kItem) + conteudo->second;
}

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirarCompartilhada(Conversation conversa, std::string texto,
                                                                     std::vector<ContentPart> partes) {
  if (!filaCompartilhadaDe(conversa.id())) co_return ResultadoEnvio::indisponivel;
  std::vector<ContentPart> todas;
  if (!texto.empty()) todas.push_back(ContentPart::text(std::move(texto)));
  for (auto& p : partes) todas.push_back(std::move(p));
  const auto agora = NucleoDoEstado::nowMs();
  // Not stored here: the message appears when the queue is applied.
  Message m(NucleoDoEstado::newId(), conversa.id(), "user", std::move(todas), agora, agora);
  m.status = "queued";
  auto enfileirar = _enfileirarMensagemCompartilhada(std::move(conversa), std::move(m));
  co_return co_await std::move(enfileirar);
}

base::Tarefa<ResultadoEnvio> FilasDoEstado::_enfileirarMensagemCompartilhada(Conversation conversa, Message mensagem) {
  auto& a = app();
  const std::string id = conversa.id();
  auto remota = filaCompartilhadaDe(id);
  if (!remota || remota->fechada) co_return ResultadoEnvio::indisponivel;
  const auto requisitos = _requisitosDaMensagemNaFila(mensagem);
  if (!requisitos.empty()) _conferirSuporteAoPlanoNaFila(*remota);
  std::size_t esperando = 0;
  for (const auto& item : remota->itens()) {
    const std::string estado = itens_da_fila::texto(item, "state");
    if (estado == "queued" || estado == "pending_sync") ++esperando;
    if (itens_da_fila::texto(item, "id") != mensagem.id()) continue;
    const auto doItem = FilaRemota::requisitosDoItem(item);
    for (const auto& r : requisitos) {
      if (std::find(doItem.begin(), doItem.end(), r) == doItem.end()) throw ConflitoNaFila("unsupported_requirements");
    }
    co_return ResultadoEnvio::enfileirado;
  }
  if (static_cast<std::int64_t>(esperando) >= remota->limite()) co_return ResultadoEnvio::filaCheia;

  const std::string dono = nucleo(a).store.chaveDoDonoDasTarefas();
  const auto geracao = estadoFilas.geracao();
  auto vivo = [&] {
    return !remota->fechada && estadoFilas.geracao() == geracao && nucleo(a).store.chaveDoDonoDasTarefas() == dono;
  };
  auto selar = _selarItemDaFila(conversa, mensagem);
  json payload = co_await std::move(selar);
  if (!vivo()) co_return ResultadoEnvio::indisponivel;

  std::optional<ResultadoEnvio> recusa;
  try {
    auto adicionar = remota->adicionar(mensagem.id(), payload, requisitos);
    co_await std::move(adicionar);
  } catch (const ConflitoNaFila& e) {
    recusa = e.codigo == "queue_full" ? ResultadoEnvio::filaCheia : ResultadoEnvio::indisponivel;
  }
  if (recusa) co_return *recusa;
  if (!vivo()) co_return ResultadoEnvio::indisponivel;
  try {
    auto aplicar = _aplicarFilaCompartilhada(id, remota);
    co_await std::move(aplicar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // The item is in the queue already; the next poll shows it.
    g_debug("[fila] aplicar depois de enfileirar falhou: %s", e.what());
  }
  if (!vivo()) co_return ResultadoEnvio::indisponivel;
  _agendarFila();
  co_return remota->pausada() ? ResultadoEnvio::enfileiradoEmPausa : ResultadoEnvio::enfileirado;
}

base::Tarefa<nlohmann::json> FilasDoEstado::_selarItemDaFila(Conversation conversa, Message mensagem) {
  auto& a = app();
  const std::string id = conversa.id();
  auto remota = filaCompartilhadaDe(id);
  const auto segredo = _segredoDoItem(id);
  if (!remota || remota->fechada || !segredo) throw ConflitoNaFila("offline");
  Store& store = nucleo(a).store;
  const std::string dono = store.chaveDoDonoDasTarefas();
  const auto geracao = estadoFilas.geracao();
  const bool executor = remota->executor();

  LeitorDeAnexo ler = [remota, &store, dono, geracao, this](std::string caminho) {
    return itensLerArquivo(remota, store, dono, geracao, estadoFilas, std::move(caminho));
  };
  std::vector<json> partes;
  bool precisaDoExecutor = false;
  try {
    auto preparar = prepararAnexosDaFila(std::move(ler), executor, itensPartesJson(mensagem));
    partes = co_await std::move(preparar);
  } catch (const ConflitoNaFila&) {
    throw;
  } catch (const std::runtime_error& e) {
    if (std::string_view(e.what()) != "queue_remote_requires_local_approval") throw;
    precisaDoExecutor = true;
  }
  if (precisaDoExecutor) throw std::runtime_error(t(kItensCopiaDoArquivo));
  if (remota->fechada || store.chaveDoDonoDasTarefas() != dono || estadoFilas.geracao() != geracao)
    throw ConflitoNaFila("account_changed");

  if (executor) {
    std::vector<std::string> impressoes;
    for (const auto& p : partes) {
      if (itens_da_fila::texto(p, "type") == "arquivo_remoto" || !itens_da_fila::texto(p, "path").empty())
        impressoes.push_back(_fingerprintDoAnexoDaFila(p));
    }
    if (!impressoes.empty()) remota->autorizarAnexosLocais(mensagem.id(), impressoes);
  }

  ordered_json plano = ordered_json::object();
  plano["domain"] = kItensDominio;
  plano["conversation_id"] = itensConversaRemota(*remota);
  plano["item_id"] = mensagem.id();
  plano["source_device"] = remota->aparelhoId;
  plano["parts"] = ordered_json::array();
  for (const auto& p : partes) plano["parts"].push_back(ordered_json(p));
  plano["model"] = conversa.model;
  plano["mode"] = modoDaFila(conversa);
  if (itensBytes(plano) > kItensMaximoDoItem)
    throw std::runtime_error(t("O prompt excede o tamanho permitido na fila compartilhada."));
  co_return itens_da_fila::selado(CanalExecutorCrypto::cifrar(plano, *segredo));
}

base::Tarefa<nlohmann::json> FilasDoEstado::_abrirItemDaFila(Conversation conversa, std::string itemId,
                                                             nlohmann::json payload) {
  auto remota = filaCompartilhadaDe(conversa.id());
  const auto segredo = _segredoDoItem(conversa.id());
  if (!remota || !segredo) throw ConflitoNaFila("offline");
  co_return json(itensAbrir(*segredo, itensConversaRemota(*remota), itemId, payload));
}

base::Tarefa<bool> FilasDoEstado::_editarMensagemCompartilhada(std::string id, std::string itemId, std::string texto) {
  auto& a = app();
  auto remota = filaCompartilhadaDe(id);
  if (!remota || remota->fechada) co_return false;
  auto ler = nucleo(a).db.getConversation(id);
  const auto conversa = co_await std::move(ler);
  if (!conversa || remota->fechada) co_return false;
  const auto revisao = remota->revisao();
  const auto item = itensDaFila(*remota, itemId);
  if (!item || itens_da_fila::texto(*item, "state") != "queued") co_return false;
  const auto segredo = _segredoDoItem(id);
  if (!segredo) co_return false;
  ordered_json plano =
      itensAbrir(*segredo, itensConversaRemota(*remota), itemId, item->value("payload", json::object()));

  ordered_json partes = ordered_json::array();
  const std::string aparado = base::aparar(texto);
  if (!aparado.empty()) partes.push_back(ContentPart::text(aparado).toJson());
  if (auto antigas = plano.find("parts"); antigas != plano.end() && antigas->is_array()) {
    for (const auto& p : *antigas) {
      if (!p.is_object() || p.value("type", "") != "text") partes.push_back(p);
    }
  }
  if (partes.empty()) co_return false;
  plano["parts"] = std::move(partes);
  if (itensBytes(plano) > kItensMaximoDoItem) throw std::runtime_error("payload_too_large");
  const json payload = itens_da_fila::selado(CanalExecutorCrypto::cifrar(plano, *segredo));
  if (remota->fechada) co_return false;
  json corpo{{"item_id", itemId}, {"payload", payload}};
  auto operar = remota->operar("edit", std::move(corpo), revisao);
  co_await std::move(operar);
  auto aplicar = _aplicarFilaCompartilhada(id, remota);
  co_await std::move(aplicar);
  co_return true;
}

// ---- plan items ----

bool FilasDoEstado::_leaseDoPlanoViva(const std::string& id, const std::string& itemId) const {
  auto remota = filaCompartilhadaDe(id);
  if (!remota || remota->fechada || !remota->online || !remota->executor() || !remota->leases.count(itemId))
    return false;
  const auto item = itensDaFila(*remota, itemId);
  return item && itens_da_fila::texto(*item, "state") == "running";
}

void FilasDoEstado::_conferirSuporteAoPlanoNaFila(const FilaRemota& remota) const {
  if (!remota.suportaRequisitos({FilaRemota::kRequisitoDoPlano})) throw ErroDeEstado(t(kItensAtualizeExecutor));
}

base::Tarefa<void> FilasDoEstado::_conferirFilaDoPlano(Conversation conversa, std::shared_ptr<FilaRemota> remota) {
  const auto& a = app();
  const bool daConta = base::minusculas(base::aparar(conversa.conta)) == sincronizacaoDaConta(a).contaDasConversas();
  const auto atual = filaCompartilhadaDe(conversa.id());
  // Without a queue the plan runs here, unless the conversation must go
  // through a shared queue that is not ready yet.
  const bool semFila = !remota && !atual && !estadoFilas.filasObrigatorias.count(conversa.id());
  const bool filaPronta = remota && remota == atual && !remota->fechada && remota->online;
  if (!daConta || !(semFila || filaPronta)) throw ErroDeEstado(t(kItensAguardaExecutor));
  co_return;
}

base::Tarefa<std::shared_ptr<FilaRemota>> FilasDoEstado::_prepararFilaDoPlano(Conversation conversa) {
  const auto geracao = estadoFilas.geracao();
  auto preparar = prepararFilaCompartilhada(conversa);
  co_await std::move(preparar);
  if (estadoFilas.geracao() != geracao) throw ConflitoNaFila("account_changed");
  auto remota = filaCompartilhadaDe(conversa.id());
  if (remota) {
    auto sincronizar = remota->sincronizar();
    co_await std::move(sincronizar);
    _conferirSuporteAoPlanoNaFila(*remota);
  }
  auto conferir = _conferirFilaDoPlano(conversa, remota);
  co_await std::move(conferir);
  co_return remota;
}

base::Tarefa<void> FilasDoEstado::_enfileirarPlanoCompartilhado(Conversation conversa, PlanoDoTurno plano,
                                                                std::optional<Message> mensagem,
                                                                std::string mensagemRemotaId, std::string revisao) {
  auto remota = filaCompartilhadaDe(conversa.id());
  auto conferir = _conferirFilaDoPlano(conversa, remota);
  co_await std::move(conferir);
  if (remota && itens_da_fila::texto(remota->snapshot, "executor_id") == plano.executor) {
    if (!mensagem) {
      ordered_json fila = ordered_json::object();
      fila["message_id"] = mensagemRemotaId;
      fila["revision"] = revisao;
      fila["executor"] = plano.executor;
      const auto agora = NucleoDoEstado::nowMs();
      mensagem.emplace(plano.aprovacaoId, conversa.id(), "user",
                       std::vector<ContentPart>{ContentPart::text(plano.texto),
                                                ContentPart::metadado(plano.aprovacaoId, "plano_aprovado"),
                                                ContentPart::metadado(fila.dump(), "plano_fila")},
                       agora, agora);
      mensagem->status = "queued";
    }
    auto enfileirar = _enfileirarMensagemCompartilhada(conversa, *mensagem);
    const auto r = co_await std::move(enfileirar);
    if (r == ResultadoEnvio::enfileirado || r == ResultadoEnvio::enfileiradoEmPausa) co_return;
  }
  throw ErroDeEstado(t(kItensAguardaExecutor));
}

base::Tarefa<bool> FilasDoEstado::_materializarPlanoDaFila(Conversation conversa, Message mensagem) {
  auto& a = app();
  const std::string id = conversa.id();
  const std::string aparelho = nucleo(a).store.idAparelho();
  auto invalido = [] { return std::runtime_error("plan_queue_invalid"); };
  if (itens_da_fila::contar(mensagem, "plano_fila") != 1 || itens_da_fila::contar(mensagem, "plano_aprovado") != 1)
    throw invalido();
  std::string textoDaFila;
  for (const auto& p : mensagem.parts) {
    if (p.type() == "plano_aprovado" && p.text().value_or("") != mensagem.id()) throw invalido();
    if (p.type() == "plano_fila") textoDaFila = p.text().value_or("");
  }
  if (!_leaseDoPlanoViva(id, mensagem.id())) throw invalido();
  const json fila = json::parse(textoDaFila, nullptr, false);
  static const std::regex kIdDaMensagem("^[A-Za-z0-9._:-]{1,160}$");
  static const std::regex kRevisao("^[a-f0-9]{64}$");
  if (!fila.is_object() || fila.size() != 3 ||
      !std::regex_match(itens_da_fila::texto(fila, "message_id"), kIdDaMensagem) ||
      !std::regex_match(itens_da_fila::texto(fila, "revision"), kRevisao) || aparelho.empty() ||
      itens_da_fila::texto(fila, "executor") != aparelho)
    throw invalido();
  const std::string revisao = itens_da_fila::texto(fila, "revision");

  const std::string dono = nucleo(a).store.chaveDoDonoDasTarefas();
  auto vivo = [&] { return nucleo(a).store.chaveDoDonoDasTarefas() == dono && _leaseDoPlanoViva(id, mensagem.id()); };
  auto obter = dadosDaConta(a)._clienteDoPlano(id);
  ClienteDoPlano cliente = co_await std::move(obter);
  auto revalidar = dadosDaConta(a)._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar);
  auto lerPlano =
      cliente.cliente.lerPlanoDoTurno(cliente.conversa.remoteId.value_or(""), itens_da_fila::texto(fila, "message_id"));
  const json lido = co_await std::move(lerPlano);
  auto revalidar2 = dadosDaConta(a)._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar2);
  const std::string texto = itens_da_fila::texto(lido, "texto");
  if (!vivo() || itens_da_fila::texto(lido, "estado") != "aprovado" ||
      itens_da_fila::texto(lido, "executor") != aparelho ||
      itens_da_fila::texto(lido, "aprovacao_id") != mensagem.id() || !lido.contains("texto") ||
      !lido["texto"].is_string() || itens_da_fila::texto(lido, "revision") != revisao ||
      PlanoDaConversa::_hashDoPlano(texto) != revisao)
    throw std::runtime_error("plan_queue_conflict");

  auto listar = nucleo(a).db.listMessages(id);
  const auto mensagens = co_await std::move(listar);
  if (!vivo()) throw ConflitoNaFila("account_changed");
  if (PlanoDaConversa::_planoJaTemResposta(mensagens, mensagem)) co_return false;

  std::vector<ContentPart> outras;
  std::size_t textos = 0;
  for (const auto& p : mensagem.parts) {
    if (p.type() == "text") {
      ++textos;
      if (p.text().value_or("") != texto) throw std::runtime_error("plan_queue_content_changed");
    } else if (p.type() == "plano_aprovado" || p.type() == "plano_fila") {
      outras.push_back(p);
    } else {
      throw std::runtime_error("plan_queue_content_changed");
    }
  }
  if (textos != 1) throw std::runtime_error("plan_queue_content_changed");
  std::vector<ContentPart> novas{
      ContentPart::text(t("Execute o plano aprovado abaixo:") + std::string("\n\n") + texto)};
  for (auto& p : outras) novas.push_back(std::move(p));
  mensagem.parts = std::move(novas);
  auto gravar = nucleo(a).db.upsertMessage(mensagem);
  co_await std::move(gravar);
  co_return vivo();
}

} // namespace zerezi
