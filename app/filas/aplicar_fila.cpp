// A shared queue shown in this device's copy of the conversation: each item
// a queued user message while it waits, results opened, and on the executor
// the prompts that waited here moved into the shared queue.
#include <glib.h>

#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/filas/itens_da_fila_privado.hpp"
#include "base/fluxo.hpp"
#include "core/filas/anexos_da_fila.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

bool aplicarTemPlano(const std::vector<ContentPart>& partes) {
  return std::any_of(partes.begin(), partes.end(), [](const ContentPart& p) {
    return p.type() == "plano" || p.type() == "plano_aprovado" || p.type() == "plano_fila";
  });
}

// Names that become one folder level: nothing that could climb out of it.
bool aplicarSegmentoSeguro(const std::string& s) {
  static const std::regex kSegmento("^[A-Za-z0-9._:-]+$");
  return s != "." && s != ".." && std::regex_match(s, kSegmento);
}

// Files are named after their bytes, so a poll that sees the item again
// finds the file and writes nothing.
base::Tarefa<std::string> aplicarGravarAnexo(Store& store, std::string dono, std::string itemId, std::size_t indice,
                                             std::string bytes, std::string extensao) {
  const std::string raiz = plataforma::pastaDeSuporteDoAplicativo();
  if (raiz.empty() || !aplicarSegmentoSeguro(dono) || !aplicarSegmentoSeguro(itemId))
    throw std::runtime_error("queue_attachment_unavailable");
  const std::filesystem::path pasta = std::filesystem::path(raiz) / "prompt-queue" / dono / ("item-" + itemId);
  const std::filesystem::path caminho =
      pasta / ("anexo-" + std::to_string(indice) + "-" + biblioteca::sha256Hex(bytes) + extensao);
  std::error_code erro;
  if (std::filesystem::exists(caminho, erro)) co_return caminho.string();
  if (store.chaveDoDonoDasTarefas() != dono) throw ConflitoNaFila("account_changed");
  std::filesystem::create_directories(pasta);
  std::vector<std::uint8_t> conteudo(bytes.begin(), bytes.end());
  auto gravar = ArquivoAtomico::gravarBytes(caminho.string(), std::move(conteudo));
  co_await std::move(gravar);
  if (store.chaveDoDonoDasTarefas() != dono) throw ConflitoNaFila("account_changed");
  co_return caminho.string();
}

// An item's result counts only when it was sealed for this item of this
// conversation as a result.
std::optional<json> aplicarResultado(const std::optional<std::string>& segredo, const std::string& conversaRemota,
                                     const std::string& itemId, const json& selado) {
  if (!segredo) return std::nullopt;
  const json aberto = json(CanalExecutorCrypto::decifrar(itens_da_fila::texto(selado, "nonce"),
                                                         itens_da_fila::texto(selado, "ciphertext"), *segredo));
  if (itens_da_fila::texto(aberto, "item_id") != itemId ||
      itens_da_fila::texto(aberto, "domain") != "zerezi-prompt-queue-result/v1" ||
      itens_da_fila::texto(aberto, "conversation_id") != conversaRemota)
    return std::nullopt;
  return aberto;
}

} // namespace

base::Tarefa<void> FilasDoEstado::_aplicarFilaCompartilhada(std::string id, std::shared_ptr<FilaRemota> remota) {
  auto& a = app();
  auto& n = nucleo(a);
  if (!remota) co_return;
  const auto revisao = remota->revisao();
  _lembrarItensRemotosDaFila(id, *remota);
  std::optional<Conversation> conversa;
  if (n.current && n.current->id() == id) {
    conversa = n.current;
  } else {
    auto ler = n.db.getConversation(id);
    conversa = co_await std::move(ler);
  }
  if (!conversa || remota->fechada) co_return;
  _atualizarObrigatoriedadeDaFila(*conversa, remota);
  const std::pair<std::int64_t, std::size_t> par{revisao, remota->outbox.size()};
  if (auto it = estadoFilas.aplicadas.find(id); it != estadoFilas.aplicadas.end() && it->second == par) co_return;

  const std::string dono = n.store.chaveDoDonoDasTarefas();
  auto vivo = [&] {
    return !remota->fechada && remota->revisao() == revisao && n.store.chaveDoDonoDasTarefas() == dono &&
           filaCompartilhadaDe(id) == remota;
  };
  auto listar = n.db.listMessages(id);
  std::vector<Message> mensagens = co_await std::move(listar);
  if (!vivo()) co_return;
  std::map<std::string, Message> porId;
  // Only the newest message decides when a new one is dated.
  std::vector<Message> maisNova;
  for (const auto& m : mensagens) {
    porId.emplace(m.id(), m);
    if (maisNova.empty() || m.createdAt > maisNova[0].createdAt) maisNova = {m};
  }

  const auto itens = remota->itens();
  std::set<std::string> presentes;
  for (const auto& item : itens) presentes.insert(itens_da_fila::texto(item, "id"));
  const std::set<std::string> remotos = estadoFilas.itensRemotos[id];
  for (const auto& rid : remotos) {
    auto local = porId.find(rid);
    if (presentes.count(rid) || local == porId.end() || local->second.status != "queued") continue;
    local->second.status = "completed";
    auto gravar = n.db.upsertMessageRow(local->second.toRow());
    co_await std::move(gravar);
    if (!vivo()) co_return;
  }

  const bool executor = remota->executor();
  const std::string conversaRemota = itens_da_fila::texto(remota->snapshot, "conversation_id");
  Store& store = n.store;
  std::vector<Message> novaFila;
  for (const auto& item : itens) {
    const std::string itemId = itens_da_fila::texto(item, "id");
    const std::string estado = itens_da_fila::texto(item, "state");
    const auto resultado = item.find("result");
    const bool temResultado = resultado != item.end() && resultado->is_object();
    if ((estado == "queued" || estado == "running") && !temResultado) estadoFilas.resultados.erase(itemId);
    if (estado == "removed" || estado == "expired") {
      if (auto local = porId.find(itemId); local != porId.end() && local->second.status == "queued") {
        auto apagar = n.db.deleteMessage(itemId);
        co_await std::move(apagar);
        porId.erase(itemId);
        if (!vivo()) co_return;
      }
      continue;
    }
    const json payload = item.value("payload", json::object());
    if (payload.is_object() && payload.empty()) continue;
    auto abrir = _abrirItemDaFila(*conversa, itemId, payload);
    const json plano = co_await std::move(abrir);
    if (!vivo()) co_return;
    if (temResultado) {
      if (auto aberto = aplicarResultado(_segredoDoItem(id), conversaRemota, itemId, *resultado))
        estadoFilas.resultados[itemId] = std::move(*aberto);
    }
    std::vector<json> partesDoItem;
    if (auto p = plano.find("parts"); p != plano.end() && p->is_array()) partesDoItem.assign(p->begin(), p->end());
    GravadorDeAnexo gravar = [&store, dono, itemId](std::size_t i, std::string bytes, std::string extensao) {
      return aplicarGravarAnexo(store, dono, itemId, i, std::move(bytes), std::move(extensao));
    };
    AutorizadorDeAnexo autorizado = [remota, itemId](const json& parte) {
      return remota->anexoLocalAutorizado(itemId, _fingerprintDoAnexoDaFila(parte));
    };
    auto anexos = abrirAnexosDaFila(t("Use o computador executor ou envie uma cópia deste arquivo."), executor,
                                    std::move(gravar), std::move(partesDoItem), std::move(autorizado));
    const auto abertas = co_await std::move(anexos);
    if (!vivo()) co_return;
    std::vector<ContentPart> partes;
    for (const auto& p : abertas) partes.push_back(ContentPart::fromJson(nlohmann::ordered_json(p)));

    const auto requisitos = FilaRemota::requisitosDoItem(item);
    const bool exigePlano = std::find(requisitos.begin(), requisitos.end(), FilaRemota::kRequisitoDoPlano) !=
                            requisitos.end();
    if (aplicarTemPlano(partes) != exigePlano) {
      // Until the next good sync the executor claims nothing of this queue.
      remota->online = false;
      throw std::runtime_error("plan_queue_requirement_missing");
    }

    auto local = porId.find(itemId);
    if (local == porId.end()) {
      Message nova(itemId, id, "user", partes, OperacoesDaBiblioteca::_instanteDepoisDe(maisNova),
                   NucleoDoEstado::nowMs());
      nova.status = "queued";
      maisNova = {nova};
      local = porId.emplace(itemId, std::move(nova)).first;
    }
    Message& m = local->second;
    if (estado == "queued" || estado == "pending_sync") {
      m.parts = partes;
      m.status = "queued";
      novaFila.push_back(m);
    } else if (m.status == "queued") {
      m.status = "completed";
    }
    estadoFilas.mensagensDaFila.insert_or_assign(itemId, m);
    auto gravarMensagem = n.db.upsertMessageRow(m.toRow());
    co_await std::move(gravarMensagem);
    if (!vivo()) co_return;
  }

  const auto& lembrados = estadoFilas.itensRemotos[id];
  for (const auto& m : filaDe(id)) {
    if (!lembrados.count(m.id())) novaFila.push_back(m);
  }
  if (novaFila.empty()) {
    filas.erase(id);
    std::erase(ordemDasFilas, id);
  } else {
    if (!filas.count(id)) ordemDasFilas.push_back(id);
    filas[id] = std::move(novaFila);
  }

  if (remota->pausada()) {
    estadoFilas.pausadasPelaFila.insert(id);
    paradas[id] = ParadaDaFila{.detalhe = "", .motivo = MotivoDaParada::desativada};
  } else if (estadoFilas.pausadasPelaFila.erase(id)) {
    paradas.erase(id);
  } else if (auto p = paradas.find(id); p != paradas.end() && p->second.motivo == MotivoDaParada::reaberta) {
    const auto& fila = filaDe(id);
    if (std::all_of(fila.begin(), fila.end(), [&](const Message& m) { return lembrados.count(m.id()) > 0; }))
      paradas.erase(p);
  }

  if (n.current && n.current->id() == id) {
    auto reler = n.db.listMessages(id);
    auto lista = co_await std::move(reler);
    if (!vivo()) co_return;
    if (n.current && n.current->id() == id) {
      const Message* viva = motorDeTurnos(a).mensagemViva(id);
      n.messages = viva ? NucleoDoEstado::retratoComMensagemViva(lista, *viva) : std::move(lista);
    }
  }
  estadoFilas.aplicadas[id] = par;
  n.notifyListeners();
}

base::Tarefa<void> FilasDoEstado::_migrarEsperaLocalDaFila(Conversation conversa, std::shared_ptr<FilaRemota> remota) {
  if (!remota || !remota->executor() || remota->fechada) co_return;
  const std::string id = conversa.id();
  _lembrarItensRemotosDaFila(id, *remota);
  const std::vector<Message> esperando = filaDe(id);
  for (const auto& m : esperando) {
    if (remota->fechada || filaCompartilhadaDe(id) != remota) break;
    if (_itemFoiRemotoDaFila(id, m.id())) continue;
    auto selar = _selarItemDaFila(conversa, m);
    json payload = co_await std::move(selar);
    auto adicionar = remota->adicionar(m.id(), std::move(payload), _requisitosDaMensagemNaFila(m));
    co_await std::move(adicionar);
  }
}

void FilasDoEstado::_lembrarItensRemotosDaFila(const std::string& id, const FilaRemota& remota) {
  auto& ids = estadoFilas.itensRemotos[id];
  for (const auto& item : remota.itens()) {
    const std::string itemId = itens_da_fila::texto(item, "id");
    if (!itemId.empty()) ids.insert(itemId);
  }
}

bool FilasDoEstado::_itemFoiRemotoDaFila(const std::string& id, const std::string& mensagemId) const {
  if (auto it = estadoFilas.itensRemotos.find(id); it != estadoFilas.itensRemotos.end() && it->second.count(mensagemId))
    return true;
  auto remota = filaCompartilhadaDe(id);
  if (!remota) return false;
  for (const auto& item : remota->itens()) {
    if (itens_da_fila::texto(item, "id") == mensagemId) return true;
  }
  return false;
}

std::vector<std::string> FilasDoEstado::_requisitosDaMensagemNaFila(const Message& mensagem) {
  if (aplicarTemPlano(mensagem.parts)) return {FilaRemota::kRequisitoDoPlano};
  return {};
}

} // namespace zerezi
