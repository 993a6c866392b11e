// Renaming, pinning, archiving, deleting and sharing conversations.
#include <nlohmann/json.hpp>

#include "app/biblioteca/operacoes_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using biblioteca::GuardaDaConta;
using biblioteca::pertence;

namespace {

base::Tarefa<std::optional<std::int64_t>> revisaoRemota(ZiVidu cliente, std::string idRemoto) {
  auto pedido = cliente.get(idRemoto);
  ZuConversation c = co_await std::move(pedido);
  co_return c.revision;
}

// The service copy goes first; nothing local changes when it refuses.
base::Tarefa<void> apagarNoServidor(AppState& s, ZiVidu cliente, Conversation c) {
  std::optional<std::string> remoto = c.remoteId && !c.remoteId->empty() ? c.remoteId : std::nullopt;
  const bool proprio = remoto.has_value();
  if (!remoto) {
    auto vinculo = cliente.vinculoConfirmado(c.id());
    remoto = co_await std::move(vinculo);
  }
  if (!remoto) co_return;
  std::optional<std::int64_t> revisao;
  if (proprio && c.revision > 0) revisao = c.revision;
  std::optional<LlmException> conflito;
  try {
    auto apagar = cliente.delete_(*remoto, revisao);
    co_await std::move(apagar);
  } catch (const LlmException& e) {
    if (!e.status() || *e.status() != 409) throw;
    conflito = e;
  }
  if (conflito) {
    auto denovo = sincronizacaoDaConta(s)._apagarRemotaReaplicando(cliente, *remoto, *conflito);
    co_await std::move(denovo);
  }
}

} // namespace

base::Tarefa<void> OperacoesDaBiblioteca::renameConversation(std::string id, std::string titulo) {
  auto& s = app();
  const GuardaDaConta guarda = GuardaDaConta::de(s, true);
  auto leitura = nucleo(s).db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);
  if (!guarda.vale() || !c || !pertence(*c, guarda.conta)) co_return;

  std::string novo = base::aparar(titulo);
  if (novo.empty()) novo = "Sem título";
  c->title = novo;
  c->tituladaPorIa = true;
  c->updatedAt = NucleoDoEstado::nowMs();
  auto escrita = nucleo(s).db.upsertConversation(*c);
  co_await std::move(escrita);

  if (guarda.vale() && c->remoteId && !c->remoteId->empty() && sincronizacaoDaConta(s).syncProvider() &&
      !sincronizacaoDaConta(s).remotaAusenteNoServidor(*c->remoteId)) {
    auto pedidoCliente = sincronizacaoDaConta(s).clienteDaConta();
    std::optional<ZiVidu> cliente = co_await std::move(pedidoCliente);
    if (!guarda.vale()) co_return;
    if (cliente) {
      const std::string remoto = *c->remoteId;
      ZiVidu z = *cliente;
      auto enviar = [z, remoto, novo](std::optional<std::int64_t> r) { return z.rename(remoto, novo, r); };
      auto ler = [z, remoto]() { return revisaoRemota(z, remoto); };
      auto aindaValido = [guarda]() { return guarda.vale(); };
      AppState* estado = &s;
      auto desistir = [guarda, estado]() {
        if (guarda.vale()) nucleo(*estado).erro = t("O nome mudou aqui, mas não no servidor.");
      };
      auto patch =
          sincronizacaoDaConta(s)._patchComRevisao(remoto, enviar, c->revision, ler, "nome", aindaValido, desistir);
      std::optional<ZuConversation> resposta = co_await std::move(patch);
      if (!guarda.vale()) co_return;
      if (resposta) {
        auto guardar = sincronizacaoDaConta(s)._guardarRevisao(id, resposta->revision, aindaValido);
        co_await std::move(guardar);
        c->revision = resposta->revision;
        if (!guarda.vale()) co_return;
      }
    }
  }
  if (!guarda.vale()) co_return;
  if (nucleo(s).current && nucleo(s).current->id() == id) nucleo(s).current->title = novo;
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
}

base::Tarefa<bool> OperacoesDaBiblioteca::deleteConversation(std::string id, OpcoesDeExclusao opcoes) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);

  if (opcoes.noServidor && c) {
    if (!sincronizacaoDaConta(s).syncProvider()) {
      nucleo(s).erro = t("Não apaguei: conecte a conta para confirmar a exclusão em todos os aparelhos.");
      nucleo(s).notifyListeners();
      co_return false;
    }
    std::optional<std::string> falha;
    try {
      auto pedidoCliente = sincronizacaoDaConta(s).clienteDaConta();
      std::optional<ZiVidu> cliente = co_await std::move(pedidoCliente);
      if (!cliente) co_return false;
      auto apagar = apagarNoServidor(s, *cliente, *c);
      co_await std::move(apagar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const LlmException& e) {
      if (e.status() && *e.status() == 409) {
        falha = t("A conversa estava mudando em outro aparelho e ainda não foi apagada. Tente apagar de novo em instantes.");
      } else {
        falha = t("Não apaguei: a conta não confirmou a exclusão. ") + e.error();
      }
    } catch (const std::exception& e) {
      falha = std::string(t("Não apaguei: a conta não confirmou a exclusão. ")) + e.what();
    }
    if (falha) {
      nucleo(s).erro = *falha;
      nucleo(s).notifyListeners();
      co_return false;
    }
  }

  if (c && c->sincroniza) {
    std::string tumulo = opcoes.remoteTombstone;
    if (tumulo.empty() && c->remoteId) tumulo = *c->remoteId;
    auto lapides = sincronizacaoDaConta(s)._guardarLapides(id, tumulo);
    co_await std::move(lapides);
  }

  if (nucleo(s).current && nucleo(s).current->id() == id) {
    motorDeTurnos(s).stop();
    nucleo(s).current.reset();
    nucleo(s).messages.clear();
    auto ativa = nucleo(s).store.setActiveConversation(std::nullopt);
    co_await std::move(ativa);
  }

  filasDoEstado(s).filas.erase(id);
  filasDoEstado(s).paradas.erase(id);
  Navegadores::instance().descartar(id);
  if (nucleo(s).resumosConversas.erase(id)) {
    auto resumos = nucleo(s).store.setResumosConversas(nucleo(s).resumosConversas);
    co_await std::move(resumos);
  }
  modosDaConversa(s).mcpsEscolhidos.erase(id);
  auto mcps = nucleo(s).store.mcpsPorConversa();
  mcps.erase(id);
  auto gravarMcps = nucleo(s).store.setMcpsPorConversa(mcps);
  co_await std::move(gravarMcps);
  auto cravados = nucleo(s).store.mcpsCravados();
  if (cravados.erase(id)) {
    auto gravarCravados = nucleo(s).store.setMcpsCravados(cravados);
    co_await std::move(gravarCravados);
  }

  if (motorDeTurnos(s).sessoes.contains(id)) {
    motorDeTurnos(s).stopEm(id);
    auto no = motorDeTurnos(s).sessoes.extract(id);
    if (no.mapped()) no.mapped()->cancelada = true;
  }
  // After the turns stopped, so none opens a new shell for it; its jobs go too.
  auto terminal = Terminais::instance().descartar(id);
  co_await std::move(terminal);

  auto apagar = nucleo(s).db.deleteConversation(id);
  co_await std::move(apagar);
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
  co_return true;
}

base::Tarefa<void> OperacoesDaBiblioteca::togglePin(std::string id) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);
  if (!c) co_return;
  // The update time stays, so it keeps its place among its peers.
  c->pinned = !c->pinned;
  auto escrita = nucleo(s).db.upsertConversation(*c);
  co_await std::move(escrita);
  if (nucleo(s).current && nucleo(s).current->id() == id) nucleo(s).current->pinned = c->pinned;
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
}

base::Tarefa<void> OperacoesDaBiblioteca::definirConversaArquivada(std::string id, bool arquivada) {
  auto& s = app();
  const GuardaDaConta guarda = GuardaDaConta::de(s);
  auto leitura = nucleo(s).db.getConversation(id);
  std::optional<Conversation> c = co_await std::move(leitura);
  if (!guarda.vale() || !c || !pertence(*c, guarda.conta)) co_return;
  auto escrita = nucleo(s).store.definirConversaArquivada(id, arquivada);
  co_await std::move(escrita);
  if (!guarda.vale()) co_return;
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
}

base::Tarefa<nlohmann::json> OperacoesDaBiblioteca::compartilharConversa() {
  auto& s = app();
  if (!nucleo(s).current) throw LlmException(t("Abra uma conversa primeiro."));
  if (!sincronizacaoDaConta(s).syncProvider())
    throw LlmException(t("Entre na sua conta para compartilhar uma conversa."));
  const Conversation c = *nucleo(s).current;
  auto pedidoCliente = sincronizacaoDaConta(s).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(pedidoCliente);
  if (!cliente) throw LlmException(t("Entre na sua conta para compartilhar uma conversa."));
  std::optional<std::string> remoto = c.remoteId && !c.remoteId->empty() ? c.remoteId : std::nullopt;
  if (!remoto) {
    auto vinculo = cliente->vinculo(c.id());
    remoto = co_await std::move(vinculo);
  }
  if (!remoto) throw LlmException(t("Esta conversa ainda não subiu para a sua conta."));
  auto pedido = cliente->compartilhar(*remoto);
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<FimDoCompartilhamento> OperacoesDaBiblioteca::descompartilharConversa() {
  auto& s = app();
  if (!nucleo(s).current) co_return FimDoCompartilhamento::semConversa;
  if (!sincronizacaoDaConta(s).syncProvider()) co_return FimDoCompartilhamento::semConta;
  const Conversation c = *nucleo(s).current;
  auto pedidoCliente = sincronizacaoDaConta(s).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(pedidoCliente);
  if (!cliente) co_return FimDoCompartilhamento::semConta;
  // Found the same way sharing finds it, so a link made for a conversation
  // not yet linked here can be taken down too.
  std::optional<std::string> remoto = c.remoteId && !c.remoteId->empty() ? c.remoteId : std::nullopt;
  if (!remoto) {
    auto vinculo = cliente->vinculo(c.id());
    remoto = co_await std::move(vinculo);
  }
  if (!remoto) co_return FimDoCompartilhamento::semCopiaNoServidor;
  auto pedido = cliente->descompartilhar(*remoto);
  co_await std::move(pedido);
  co_return FimDoCompartilhamento::derrubado;
}

} // namespace zerezi
