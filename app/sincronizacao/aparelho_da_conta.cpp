#include "app/estado/familias/aparelho_da_conta.hpp"

#include "app/desktop/vigia_de_tarefas_longas.hpp"

#include <glib.h>

#include <exception>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/eventos_relogio.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/registry.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

// One creation of the device id that every caller waits on.
struct Criacao {
  // Cancelled when the creation ends: the waiters' wake-up.
  base::Cancelamento fim;
  std::string id;
  std::exception_ptr falha;
};

std::string nomeDoAparelho() {
  const char* h = g_get_host_name();
  return h ? h : "";
}

} // namespace

std::string linkDoAvisoParaAConta(const std::vector<Conversation>& conversas, std::string link) {
  for (const auto& c : conversas) {
    if (!c.remoteId || c.remoteId->empty()) continue;
    const std::string local = "/" + c.id();
    const auto onde = link.find(local);
    if (onde == std::string::npos) continue;
    link.replace(onde, local.size(), "/" + *c.remoteId);
    return link;
  }
  return link;
}

struct AparelhoDaConta::Internos {
  std::shared_ptr<Criacao> criacao;
  Agendado batimento;
  // Declared last, so its frames go before what they use.
  base::EscopoDeTarefas tarefas;
};

AparelhoDaConta::AparelhoDaConta() : internos_(std::make_unique<Internos>()) {}
AparelhoDaConta::~AparelhoDaConta() { push::desligarPushDoEstado(*this); }

base::Tarefa<std::string> AparelhoDaConta::garantirIdAparelho() {
  auto& s = app();
  if (auto id = base::aparar(nucleo(s).store.idAparelho()); !id.empty()) co_return id;
  if (auto pendente = internos_->criacao) {
    while (!pendente->fim.cancelado()) {
      try {
        co_await base::esperar(std::chrono::hours(1), pendente->fim);
      } catch (const base::TarefaCancelada&) {
        // The creation ended: read its outcome.
      }
    }
    if (pendente->falha) std::rethrow_exception(pendente->falha);
    co_return pendente->id;
  }

  auto criacao = std::make_shared<Criacao>();
  internos_->criacao = criacao;
  try {
    if (auto lido = base::aparar(nucleo(s).store.idAparelho()); !lido.empty()) {
      criacao->id = lido;
    } else {
      std::string novo = NucleoDoEstado::newId() + NucleoDoEstado::newId();
      std::erase(novo, '-');
      auto escrita = nucleo(s).store.setIdAparelho(novo);
      co_await std::move(escrita);
      criacao->id = novo;
    }
  } catch (...) {
    criacao->falha = std::current_exception();
  }
  if (internos_->criacao == criacao) internos_->criacao.reset();
  criacao->fim.cancelar();
  if (criacao->falha) std::rethrow_exception(criacao->falha);
  co_return criacao->id;
}

bool AparelhoDaConta::batimentoLigado() const { return static_cast<bool>(internos_->batimento); }

void AparelhoDaConta::_pararBatimento() { internos_->batimento.cancelar(); }

void AparelhoDaConta::_agendarBatimento() {
  internos_->batimento = eventosDaConta(app()).relogioDaConta->agendar(kIntervaloDoBatimento, [this] {
    _agendarBatimento();
    internos_->tarefas.disparar(registrarAparelho(), "batimento do aparelho");
  });
}

base::Tarefa<void> AparelhoDaConta::registrarAparelho(bool sincronizarAutomacoes) {
  auto& s = app();
  const ProviderProfile* provedor = sincronizacaoDaConta(s).syncProvider();
  if (!provedor || !sincronizacaoDaConta(s).conta) co_return;
  // Queued before the device report; on this desktop it asks nothing.
  base::disparar(PushZerezi::instance().registrar(), "registro do push");
  const std::string provedorId = provedor->id();
  const std::string base = provedor->baseUrl;

  auto pedirId = garantirIdAparelho();
  const std::string idAparelho = co_await std::move(pedirId);
  if (!internos_->batimento) _agendarBatimento();

  try {
    auto leitura = provedoresEMotores(s).keyOf(provedorId);
    const std::string chave = co_await std::move(leitura);
    ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
    nlohmann::json linguagens = nlohmann::json::object();
    for (const auto& [linguagem, vezes] : InteligenciaProjeto::instance().linguagensRecentes()) linguagens[linguagem] = vezes;
    auto envio = cliente.registrarSessao(idAparelho, linguagens, nomeDoAparelho(), registry::versaoDoApp());
    co_await std::move(envio);

    canalDoExecutor(s)._iniciarCanalExecutor();
    filasDoEstado(s).iniciarFilasCompartilhadas();
    if (sincronizarAutomacoes) {
      auto automacoes = dadosDaConta(s).sincronizarAutomacoesConta();
      co_await std::move(automacoes);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("[sessao] nao registrei: %s", e.what());
  }
}

base::Tarefa<void> AparelhoDaConta::atualizarNaoLidas() {
  auto& s = app();
  if (!sincronizacaoDaConta(s).syncProvider()) {
    sincronizacaoDaConta(s).naoLidas = 0;
    co_return;
  }
  try {
    auto criar = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(criar);
    if (!cliente) co_return;
    auto pedido = cliente->inbox();
    const nlohmann::json r = co_await std::move(pedido);
    sincronizacaoDaConta(s).naoLidas = NucleoDoEstado::_num(&r, {"nao_lidas"}).value_or(0);
    nucleo(s).notifyListeners();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[conta] nao li as notificacoes: %s", e.what());
  }
}

base::Tarefa<void> AparelhoDaConta::contarUsoDaIaLocal(std::int64_t tokensEntrada, std::int64_t tokensSaida) {
  auto& s = app();
  if (!sincronizacaoDaConta(s).syncProvider() || !sincronizacaoDaConta(s).conta || !nucleo(s).store.contarUsoIaLocal())
    co_return;
  try {
    auto criar = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(criar);
    if (!cliente) co_return;
    auto envio = cliente->registrarUsoIaLocal(tokensEntrada, tokensSaida);
    co_await std::move(envio);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // A usage report never reaches the person.
    LogLocal::instance().registrarFalha("uso_ia_local_falhou", std::current_exception(), NivelDoLog::info);
  }
}

base::Tarefa<void> AparelhoDaConta::contarUsoDeRecurso() {
  auto& s = app();
  if (!sincronizacaoDaConta(s).syncProvider()) co_return;
  try {
    auto criar = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(criar);
    if (!cliente) co_return;
    auto envio = cliente->registrarUsoDeRecurso("comando_salvo");
    co_await std::move(envio);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("uso_de_recurso_falhou", std::current_exception(), NivelDoLog::info);
  }
}

void AparelhoDaConta::_ligarPush() { push::ligarPushAoEstado(app()); }

} // namespace zerezi
