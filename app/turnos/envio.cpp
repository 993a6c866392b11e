// The door through which a person's message enters a conversation: refused,
// queued, or stored as a user message that starts a turn.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glib.h>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTituloProvisorio = 48;

struct Entrada {
  std::int64_t geracaoDaConta = 0; // of the settings store, when the entry began
  Conversation conversa;
  std::string texto;
  std::vector<ContentPart> anexos;
  bool enfileirar = false;
  bool aguardar = false;
  bool aberta = false; // `send`: the open conversation, re-stored when missing
  std::function<base::Tarefa<void>()> antesDaPergunta;
  // Plan mode: the owner noted when the entry began.
  std::optional<std::string> donoDoPlano;
};

// Nothing is written for an account that changed while the entry waited.
void conferirConta(const AppState& a, const Entrada& e) {
  if (a.store.geracaoDaConta() != e.geracaoDaConta) throw ErroDeEstado(t("A conta mudou durante o envio."));
}

// A turn that plans runs read-only and needs a conversation of its own with
// local tools; its owner is checked again before anything is written.
void conferirPlano(AppState& a, Entrada& e) {
  if (!a.modoPlanoEm(e.conversa.id())) return;
  e.donoDoPlano = a._conferirContaDoPlano(e.conversa);
  if (e.conversa.zu || a.ehCompartilhada(e.conversa.id()) || e.conversa.origem == "Agentes encontrados")
    throw ErroDeEstado(t("Modo Plano está disponível em conversas individuais com ferramentas locais."));
  a._conferirContaDoPlano(e.conversa, e.donoDoPlano);
  PlanoDaConversa::marcarPedidoDePlano(e.anexos);
}

void conferirDonoDoPlano(const AppState& a, const Entrada& e) {
  if (e.donoDoPlano) a._conferirContaDoPlano(e.conversa, e.donoDoPlano);
}

// Runs what the entry deletes, once. False when the entry must be refused
// instead: the conversation got busy or lost its engine while it waited.
base::Tarefa<bool> cortarAntesDaPergunta(AppState& a, Entrada& e) {
  if (!e.antesDaPergunta) co_return true;
  const std::string id = e.conversa.id();
  conferirConta(a, e);
  if (a._conversaOcupada(id) || !a.filaDe(id).empty() || a.porQueNaoDaParaConversar()) co_return false;
  auto corte = std::exchange(e.antesDaPergunta, nullptr);
  auto cortar = corte();
  co_await std::move(cortar);
  conferirConta(a, e);
  co_return true;
}

enum class DestinoNaFila { indisponivel, compartilhada, local };

// Where a prompt that cannot be sent at once goes; none: it is sent now.
std::optional<DestinoNaFila> destinoNaFila(AppState& a, const Entrada& e, bool esperavaAntes, bool esperar,
                                           const std::shared_ptr<FilaRemota>& remotaAntes) {
  const std::string& id = e.conversa.id();
  const bool obrigatoria = a.estadoFilas.filasObrigatorias.count(id) > 0;
  const auto remota = a.filaCompartilhadaDe(id);
  const bool pelaConta = e.conversa.sincroniza && a.syncProvider();
  // Another device runs this queue: a prompt queued here would run out of turn.
  if (e.enfileirar && esperar && !obrigatoria && remota && !remota->executor() && pelaConta)
    return DestinoNaFila::indisponivel;
  const bool executaAqui = remota && remota->executor() && (!remotaAntes || remotaAntes->executor());
  if (obrigatoria || (e.enfileirar && pelaConta && e.conversa.remoteId && !e.conversa.remoteId->empty()) ||
      (esperavaAntes && executaAqui))
    return DestinoNaFila::compartilhada;
  if (e.enfileirar || esperar) return DestinoNaFila::local;
  return std::nullopt;
}

base::Tarefa<ResultadoEnvio> entrar(AppState& a, Entrada e) {
  const std::string id = e.conversa.id();
  conferirConta(a, e);
  conferirPlano(a, e);
  if (auto bloqueio = a._bloqueioDePesquisa(e.conversa, e.texto)) {
    auto cortar = cortarAntesDaPergunta(a, e);
    if (!co_await std::move(cortar)) co_return ResultadoEnvio::indisponivel;
    auto registrar = a._registrarBloqueioDePesquisa(e.conversa, e.texto, std::move(e.anexos), *bloqueio);
    co_await std::move(registrar);
    co_return *bloqueio;
  }
  // A team room's chat goes to the room's queue; it answers in its turn.
  if (a.ehCompartilhada(id)) {
    auto enviar = a._enviarCompartilhada(e.conversa, e.texto, std::move(e.anexos));
    co_return co_await std::move(enviar);
  }
  const auto geracao = a.estadoFilas.geracao();
  auto deveEsperar = [&] {
    return a._conversaOcupada(id) || !a.filaDe(id).empty() || a._deveAguardarVagaDaMissao(e.conversa);
  };
  const bool esperavaAntes = deveEsperar();
  const auto remotaAntes = a.filaCompartilhadaDe(id);
  auto preparar =
      a.prepararFilaCompartilhada(e.conversa, OpcoesDoPreparo{.criarFila = e.enfileirar || esperavaAntes, .atualizar = true});
  co_await std::move(preparar);
  // The queue state was reset under the entry.
  if (geracao != a.estadoFilas.geracao()) co_return ResultadoEnvio::indisponivel;
  conferirDonoDoPlano(a, e);
  const bool esperar = esperavaAntes || deveEsperar();
  conferirConta(a, e);
  if (auto destino = destinoNaFila(a, e, esperavaAntes, esperar, remotaAntes)) {
    // An edit queued behind others would land after the answers it replaces.
    if (e.antesDaPergunta) co_return ResultadoEnvio::indisponivel;
    if (*destino == DestinoNaFila::indisponivel) co_return ResultadoEnvio::indisponivel;
    if (*destino == DestinoNaFila::compartilhada) {
      auto compartilhar = a._enfileirarCompartilhada(e.conversa, e.texto, std::move(e.anexos));
      co_return co_await std::move(compartilhar);
    }
    auto fila = a._enfileirar(e.conversa, e.texto, std::move(e.anexos));
    co_return co_await std::move(fila);
  }

  if (e.aberta) {
    auto existe = a.db.conversationExists(id);
    const bool existia = co_await std::move(existe);
    conferirConta(a, e);
    if (!existia) {
      g_debug("[envio] conversa %s nao estava no banco; regravando", id.c_str());
      auto gravar = a.db.upsertConversation(e.conversa);
      co_await std::move(gravar);
    }
  }
  auto cortar = cortarAntesDaPergunta(a, e);
  if (!co_await std::move(cortar)) co_return ResultadoEnvio::indisponivel;
  auto lidas = a.db.listMessages(id);
  auto guardadas = co_await std::move(lidas);
  conferirConta(a, e);
  std::vector<ContentPart> partes;
  if (!e.texto.empty()) partes.push_back(ContentPart::text(e.texto));
  const std::vector<ContentPart> anexos = e.anexos;
  for (auto& p : e.anexos) partes.push_back(std::move(p));
  Message pergunta(AppState::newId(), id, "user", std::move(partes), AppState::_instanteDepoisDe(guardadas),
                   AppState::nowMs());
  conferirDonoDoPlano(a, e);
  auto gravar = a.db.upsertMessage(pergunta);
  co_await std::move(gravar);
  if (e.aberta && a.current && a.current->id() == id) a.messages.push_back(pergunta);

  auto titulo = a._tituloProvisorio(e.conversa, e.texto);
  co_await std::move(titulo);
  auto ler = a.db.getConversation(id);
  if (auto c = co_await std::move(ler)) e.conversa = *c;
  auto arquivar = a._arquivarLocalmente(e.conversa);
  co_await std::move(arquivar);
  a.notifyListeners();

  // The agent that raised a notice takes the reply first.
  auto entregar = a._entregarAoAgenteDaVps(e.conversa, e.texto, anexos, pergunta.id());
  if (co_await std::move(entregar)) co_return ResultadoEnvio::enviado;
  auto turno = a._generate(e.conversa, pergunta, std::nullopt);
  if (e.aguardar) {
    co_await std::move(turno);
  } else {
    a._dispararTurno(std::move(turno), "turno da conversa");
  }
  co_return ResultadoEnvio::enviado;
}

// The open conversation, a new one when none is open.
base::Tarefa<bool> abrirOuCriar(AppState& a) {
  if (!a.current) {
    auto nova = a.newConversation({.reaproveitarVazia = false});
    Conversation c = co_await std::move(nova);
    if (!a.current || a.current->id() != c.id()) {
      auto abrir = a.openConversation(c.id(), {.notify = false});
      co_await std::move(abrir);
    }
  }
  co_return a.current.has_value();
}

} // namespace

base::Tarefa<ResultadoEnvio> MotorDeTurnos::send(std::string texto, std::vector<ContentPart> anexos,
                                                 ModoDeEnvio modo) {
  auto& a = app();
  const std::int64_t conta = a.store.geracaoDaConta();
  texto = base::aparar(texto);
  if (texto.empty() && anexos.empty()) co_return ResultadoEnvio::vazio;
  if (anexos.empty() && reconhecerPedidoLocalDeRelatorio(texto)) {
    auto aberta = abrirOuCriar(a);
    if (!co_await std::move(aberta)) co_return ResultadoEnvio::indisponivel;
    // A report asked for in an edit replaces what followed, as any edit, but
    // only once the report takes it; otherwise the entry below decides.
    auto relatorio = a._relatorioPeloChat(*a.current, texto, modo.antesDaPergunta);
    if (co_await std::move(relatorio)) co_return ResultadoEnvio::enviado;
  }
  if (porQueNaoDaParaConversar()) co_return ResultadoEnvio::indisponivel;
  auto aberta = abrirOuCriar(a);
  if (!co_await std::move(aberta)) co_return ResultadoEnvio::indisponivel;
  Entrada e{conta, *a.current, std::move(texto), std::move(anexos), modo.enfileirar, modo.aguardarConclusao, true,
            std::move(modo.antesDaPergunta)};
  auto r = entrar(a, std::move(e));
  co_return co_await std::move(r);
}

base::Tarefa<ResultadoEnvio> MotorDeTurnos::sendEm(std::string id, std::string texto, std::vector<ContentPart> anexos,
                                                   ModoDeEnvio modo) {
  auto& a = app();
  const std::int64_t conta = a.store.geracaoDaConta();
  texto = base::aparar(texto);
  if (texto.empty() && anexos.empty()) co_return ResultadoEnvio::vazio;
  if (a.current && a.current->id() == id) {
    auto r = send(std::move(texto), std::move(anexos), modo);
    co_return co_await std::move(r);
  }
  auto ler = a.db.getConversation(id);
  auto conversa = co_await std::move(ler);
  if (!conversa) co_return ResultadoEnvio::vazio;
  if (anexos.empty()) {
    auto relatorio = a._relatorioPeloChat(*conversa, texto, modo.antesDaPergunta);
    if (co_await std::move(relatorio)) co_return ResultadoEnvio::enviado;
  }
  // Another conversation's turn is never waited for.
  Entrada e{conta, *conversa, std::move(texto), std::move(anexos), modo.enfileirar, false, false,
            std::move(modo.antesDaPergunta)};
  auto r = entrar(a, std::move(e));
  co_return co_await std::move(r);
}

base::Tarefa<void> MotorDeTurnos::_tituloProvisorio(Conversation conversa, std::string texto) {
  auto& a = app();
  texto = base::aparar(texto);
  if (!a.store.titulosAutomaticos() || conversa.title != "Nova conversa" || texto.empty()) co_return;
  const std::string titulo =
      base::comprimentoUtf16(texto) > kTituloProvisorio ? base::cortarUtf16(texto, kTituloProvisorio) + "..." : texto;
  // The copy may be stale: the title alone is written.
  auto gravar = a.db.trocarTituloSeAinda(conversa.id(), conversa.title, titulo);
  co_await std::move(gravar);
  if (a.current && a.current->id() == conversa.id() && a.current->title == conversa.title) a.current->title = titulo;
}

std::optional<MotivoSemConversa> MotorDeTurnos::porQueNaoDaParaConversar() const {
  const auto& a = app();
  const ProviderProfile* ativo = a.activeProvider();
  if (a.providers.empty() || !ativo) {
    return MotivoSemConversa{t("Nenhum modelo configurado."), t("Escolha um provedor de IA para começar."),
                             t("Configurar")};
  }
  if (ativo->presetId == "zerezi" && ativo->ziVidu && !a.conta) {
    if (a.restaurandoConta) {
      return MotivoSemConversa{t("Reconectando sua conta…"),
                               t("Restaurando o login da última sessão. Aguarde um instante."), std::nullopt};
    }
    return MotivoSemConversa{t("Não conectado à sua conta Zerezi."),
                             t("Entre na conta para o chat e o histórico voltarem."), t("Entrar")};
  }
  if (a.current && a.modoCodigoDe(&*a.current) && !a.current->zu && a.current->projeto.empty() && a.messages.empty()) {
    return MotivoSemConversa{t("Escolha a pasta do projeto."),
                             // clang-format off
                             t("No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma pasta deste aparelho, de um servidor por SSH ou de outro aparelho seu."),
                             // clang-format on
                             t("Escolher pasta")};
  }
  return std::nullopt;
}

} // namespace zerezi
