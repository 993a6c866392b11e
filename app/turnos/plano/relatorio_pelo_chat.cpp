// A scheduled-report command typed in a chat is answered by the report
// service, not by a model: the exchange is written as an ordinary one and
// then mirrored to the account.
#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kFalhou = "Não consegui atualizar o relatório. Tente novamente.";

// The account the exchange was started for; every write after a wait checks it.
struct GuardaDaConta {
  AppState& a;
  ContextoDaContaApi contexto;
  InstantaneoDaConta instantaneo;
  std::int64_t geracao;

  explicit GuardaDaConta(AppState& estado)
      : a(estado), instantaneo(contexto.capturar()), geracao(estado.store.geracaoDaConta()) {}

  void conferir() const {
    contexto.conferir(instantaneo);
    if (a.store.geracaoDaConta() != geracao) throw ErroDeEstado(t("A conta mudou durante o envio."));
  }
  bool vale() const { return contexto.atual(instantaneo) && a.store.geracaoDaConta() == geracao; }
};

Message mensagemDoRelatorio(const std::string& conversaId, const std::string& papel, std::string texto,
                            std::int64_t criada) {
  return Message(AppState::newId(), conversaId, papel, {ContentPart::text(std::move(texto))}, criada,
                 AppState::nowMs());
}

std::string textoDasPartes(const Message& m) {
  std::string r;
  for (const auto& p : m.parts) {
    if (p.type() != "text") continue;
    if (!r.empty()) r += "\n";
    r += p.text().value_or("");
  }
  return base::aparar(r);
}

// The exchange on the service copy of the conversation. A failure only sets
// the sync notice, and only for the account it was made for.
base::Tarefa<void> espelharRelatorio(AppState& a, std::shared_ptr<GuardaDaConta> guarda, Conversation conversa,
                                     std::vector<Message> mensagens) {
  try {
    const ProviderProfile* servico = a.syncProvider();
    if (!servico) co_return;
    const std::string base = servico->baseUrl;
    auto ler = a.keyOf(servico->id());
    const std::string chave = co_await std::move(ler);
    guarda->conferir();
    ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
    std::string clientId = conversa.id();
    const std::string remoto = conversa.remoteId.value_or("");
    if (!remoto.empty()) {
      auto copia = cliente.get(remoto);
      const ZuConversation lida = co_await std::move(copia);
      guarda->conferir();
      clientId = lida.clientId;
      if (clientId.empty()) throw std::runtime_error("Conversa sem origem canônica.");
    }
    nlohmann::json corpo{{"client_id", clientId}, {"title", conversa.title}, {"model", conversa.model}};
    if (!remoto.empty()) corpo["remote_id"] = remoto;
    auto lista = nlohmann::json::array();
    for (const auto& m : mensagens) {
      if (m.role != "user" && m.role != "assistant") continue;
      lista.push_back({{"id", a._idRemotoDaMensagem(conversa, m)},
                       {"role", m.role},
                       {"content", textoDasPartes(m)},
                       {"created_at", m.createdAt / 1000}});
    }
    corpo["messages"] = std::move(lista);
    auto enviar = cliente.garantirConversaDoPlano(std::move(corpo));
    const nlohmann::json resposta = co_await std::move(enviar);
    guarda->conferir();
    if (auto it = resposta.find("conversation_id"); it != resposta.end() && it->is_string()) {
      auto ler2 = a.db.getConversation(conversa.id());
      if (auto atual = co_await std::move(ler2)) {
        guarda->conferir();
        atual->remoteId = it->get<std::string>();
        auto gravar = a.db.upsertConversation(*atual);
        co_await std::move(gravar);
        if (a.current && a.current->id() == atual->id()) a.current->remoteId = atual->remoteId;
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[sync] espelho do relatório falhou: %s", e.what());
    if (guarda->vale()) {
      a.erroDeSync = t("Não foi possível sincronizar agora");
      a.notifyListeners();
    }
  }
}

} // namespace

base::Tarefa<bool> PlanoDaConversa::_relatorioPeloChat(Conversation conversa, std::string texto,
                                                       std::function<base::Tarefa<void>()> antesDaPergunta) {
  auto& a = app();
  std::set<std::string> slugs = a.mcpsCravadosDe(&conversa);
  const auto mapa = a.store.mcpsPorConversa();
  if (auto it = mapa.find(conversa.id()); it != mapa.end()) slugs.insert(it->second.begin(), it->second.end());
  const std::optional<std::set<std::string>> conjunto =
      slugs.empty() ? std::nullopt : std::optional<std::set<std::string>>(slugs);
  auto& mcp = Mcp::instance();
  auto ferramentasDe = [&mcp](const ServidorMcp& s) {
    std::vector<std::string> nomes;
    for (const auto& f : mcp.ferramentasDe(s)) nomes.push_back(f.name);
    return nomes;
  };
  auto reconhecido = reconhecerRelatorioNoChat(texto, conjunto, ferramentasDe, mcp.servidores);
  if (!reconhecido) co_return false;

  auto guarda = std::make_shared<GuardaDaConta>(a);
  const std::string id = conversa.id();
  auto existe = a.db.conversationExists(id);
  if (!co_await std::move(existe)) {
    auto gravar = a.db.upsertConversation(conversa);
    co_await std::move(gravar);
  }
  guarda->conferir();
  if (antesDaPergunta) {
    // A busy conversation is left to the ordinary entry, which refuses the edit.
    if (a._conversaOcupada(id) || !a.filaDe(id).empty()) co_return false;
    auto cortar = antesDaPergunta();
    co_await std::move(cortar);
    guarda->conferir();
  }
  auto ler = a.db.listMessages(id);
  const std::vector<Message> antes = co_await std::move(ler);
  guarda->conferir();

  Message pergunta = mensagemDoRelatorio(id, "user", texto, AppState::_instanteDepoisDe(antes));
  auto gravarPergunta = a.db.upsertMessage(pergunta);
  co_await std::move(gravarPergunta);
  guarda->conferir();
  if (a.current && a.current->id() == id) a.messages.push_back(pergunta);
  auto titulo = a._tituloProvisorio(conversa, texto);
  co_await std::move(titulo);
  a.notifyListeners();

  std::string resposta;
  try {
    std::string fuso;
    if (reconhecido->pedido.acao == "criar") {
      auto ler = fusoDoAparelhoMcp();
      fuso = co_await std::move(ler);
    }
    guarda->conferir();
    auto executar = executarRelatorioNoChat(*reconhecido, fuso);
    resposta = co_await std::move(executar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[mcp-relatorio] %s", e.what());
    resposta = t(kFalhou);
  }

  guarda->conferir();
  auto reler = a.db.listMessages(id);
  std::vector<Message> depois = co_await std::move(reler);
  guarda->conferir();
  Message resposta_ = mensagemDoRelatorio(id, "assistant", std::move(resposta), AppState::_instanteDepoisDe(depois));
  resposta_.parentId = pergunta.id();
  auto gravarResposta = a.db.upsertMessage(resposta_);
  co_await std::move(gravarResposta);
  guarda->conferir();

  auto lerConversa = a.db.getConversation(id);
  const auto guardada = co_await std::move(lerConversa);
  Conversation atual = guardada ? *guardada : conversa;
  atual.updatedAt = AppState::nowMs();
  auto gravarConversa = a.db.upsertConversation(atual);
  co_await std::move(gravarConversa);
  guarda->conferir();
  if (a.current && a.current->id() == id) {
    a.messages.push_back(resposta_);
    a.current->updatedAt = atual.updatedAt;
  }
  auto arquivar = a._arquivarLocalmente(atual);
  co_await std::move(arquivar);
  auto lista = a.refreshConversations();
  co_await std::move(lista);
  guarda->conferir();
  a.notifyListeners();

  if (atual.sincroniza && a.syncProvider() && a.conta) {
    depois.push_back(resposta_);
    a._acompanharFinalizacaoPosResposta(espelharRelatorio(a, guarda, atual, std::move(depois)),
                                        "[mcp-relatorio] espelho da conta");
  }
  co_return true;
}

} // namespace zerezi
