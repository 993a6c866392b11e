#include "app/estado/familias/aplicacao_remota.hpp"

#include <utility>

#include "app/estado/familias/duplicadas.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/retomada_remota.hpp"
#include "data/banco/db.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/log_local.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

struct AplicacaoRemota::AplicacaoEmCurso {
  banco::Sinal fim;
};

using MapaDeAplicacoes = std::map<std::string, std::shared_ptr<AplicacaoRemota::AplicacaoEmCurso>>;

struct AplicacaoRemota::Internos {
  // Shared with the running applications, which may outlive the state.
  std::shared_ptr<MapaDeAplicacoes> emCurso = std::make_shared<MapaDeAplicacoes>();
};

namespace {

// Ends one application however its frame ends (done, failed or destroyed):
// the next of the same id may go on, and the entry goes only while it is ours.
class FimDaAplicacao {
public:
  FimDaAplicacao(std::weak_ptr<MapaDeAplicacoes> mapa, std::string id,
                 std::shared_ptr<AplicacaoRemota::AplicacaoEmCurso> minha)
      : mapa_(std::move(mapa)), id_(std::move(id)), minha_(std::move(minha)) {}
  ~FimDaAplicacao() {
    minha_->fim.disparar();
    if (auto mapa = mapa_.lock()) {
      auto it = mapa->find(id_);
      if (it != mapa->end() && it->second == minha_) mapa->erase(it);
    }
  }
  FimDaAplicacao(const FimDaAplicacao&) = delete;
  FimDaAplicacao& operator=(const FimDaAplicacao&) = delete;

private:
  std::weak_ptr<MapaDeAplicacoes> mapa_;
  std::string id_;
  std::shared_ptr<AplicacaoRemota::AplicacaoEmCurso> minha_;
};

void acrescentarPartesDoTipo(Message& nova, const Message& local, const std::string& tipo) {
  for (const auto& p : nova.parts)
    if (p.type() == tipo) return;
  for (const auto& p : local.parts)
    if (p.type() == tipo) nova.parts.push_back(p);
}

} // namespace

AplicacaoRemota::AplicacaoRemota() : internos_(std::make_unique<Internos>()) {}
AplicacaoRemota::~AplicacaoRemota() = default;

const MapaDeAplicacoes& AplicacaoRemota::_aplicacoesEmCurso() const { return *internos_->emCurso; }

void preservarMetadadosLocais(Message& nova, const Message* local) {
  if (!local) return;
  if (!nova.parentId) nova.parentId = local->parentId;
  if (nova.reasoning.empty()) nova.reasoning = local->reasoning;
  if (!nova.tokensIn) nova.tokensIn = local->tokensIn;
  if (!nova.tokensOut) nova.tokensOut = local->tokensOut;
  if (!nova.duracaoMs) nova.duracaoMs = local->duracaoMs;
  if (nova.sources.empty() && !local->sources.empty()) nova.sources = local->sources;
  if (nova.acoes.empty() && !local->acoes.empty()) nova.acoes = local->acoes;
  // The server keeps no rating of an answer: the local one stays.
  for (const char* tipo : {"plano", "mencao", "plano_aprovado", "plano_fila", "response_feedback"})
    acrescentarPartesDoTipo(nova, *local, tipo);
  retomada_duravel::reconciliarConclusaoRemota(nova, *local);
  if (!nova.execucao) nova.execucao = local->execucao;
  nova.compacted = nova.compacted || local->compacted;
}

std::string origemAoReconstruir(const std::string& origemLocal, const std::string& origemDoServidor) {
  return origemDoServidor.empty() ? origemLocal : origemDoServidor;
}

std::string origemRemotaAoReconstruir(const std::string& clientId, const std::string& idLocal,
                                      const std::string& idRemoto, const std::string& origemRemotaLocal) {
  if (!origemRemotaLocal.empty()) return origemRemotaLocal;
  if (!clientId.empty() && clientId == idLocal) return "";
  return idRemoto;
}

bool codigoAoReconstruir(bool zu, const std::string& projeto) { return !base::aparar(projeto).empty() && !zu; }

base::Tarefa<void> AplicacaoRemota::aplicarConversaDaConta(const ProviderProfile* provedor, ZuConversation conversa) {
  // The profile may leave the list while this waits its turn.
  std::optional<ProviderProfile> perfil;
  if (provedor) perfil = *provedor;
  auto mapa = internos_->emCurso;
  const std::string id = conversa.id;
  std::shared_ptr<AplicacaoEmCurso> anterior;
  if (auto it = mapa->find(id); it != mapa->end()) anterior = it->second;
  auto minha = std::make_shared<AplicacaoEmCurso>();
  (*mapa)[id] = minha;
  FimDaAplicacao fim(mapa, id, minha);
  // Only its end matters here: a failure belongs to its own caller.
  if (anterior) co_await anterior->fim.esperar();
  auto gravacao = _gravarRemotaUmaVez(perfil ? &*perfil : nullptr, std::move(conversa));
  co_await std::move(gravacao);
}

base::Tarefa<std::optional<Conversation>> AplicacaoRemota::_localDaRemota(ZuConversation conversa) {
  auto& s = app();
  auto porRemoto = nucleo(s).db.byRemoteId(conversa.id);
  std::optional<Conversation> ligada = co_await std::move(porRemoto);
  if (!ligada) {
    if (conversa.clientId.empty()) {
      auto gemea = _gemeaPendente(std::move(conversa));
      co_return co_await std::move(gemea);
    }
    auto porCliente = nucleo(s).db.getConversation(conversa.clientId);
    std::optional<Conversation> c = co_await std::move(porCliente);
    if (!c || !c->sincroniza) co_return std::nullopt;
    const std::string remoto = base::aparar(c->remoteId.value_or(""));
    if (!remoto.empty() && remoto != conversa.id) co_return std::nullopt;
    if (!c->conta.empty() && c->conta != sincronizacaoDaConta(s).contaDasConversas()) co_return std::nullopt;
    co_return c;
  }
  if (!conversa.clientId.empty() && conversa.clientId != ligada->id()) {
    auto porCliente = nucleo(s).db.getConversation(conversa.clientId);
    std::optional<Conversation> pendente = co_await std::move(porCliente);
    if (pendente && podeSerGemeaPendente(*pendente, sincronizacaoDaConta(s).contaDasConversas())) {
      auto juntar = duplicadasDaConta(s)._juntarDuplicadas(*pendente, *ligada, "chegada", "client_id");
      std::optional<Conversation> mantida = co_await std::move(juntar);
      if (mantida) co_return mantida;
    }
  }
  co_return ligada;
}

base::Tarefa<void> AplicacaoRemota::_puxarUma(const ProviderProfile* provedor, ZiVidu cliente, std::string idRemoto,
                                              std::int64_t revisao) {
  auto& s = app();
  std::optional<ProviderProfile> perfil;
  if (provedor) perfil = *provedor;
  if (idRemoto.empty() || sincronizacaoDaConta(s)._idRemotoFoiApagado(idRemoto)) co_return;
  bool ausente = false;
  try {
    auto desmarcar = sincronizacaoDaConta(s)._desmarcarRemotaAusente(idRemoto);
    co_await std::move(desmarcar);
    auto busca = nucleo(s).db.byRemoteId(idRemoto);
    std::optional<Conversation> local = co_await std::move(busca);
    if (local && revisao >= 1 && local->revision >= revisao) co_return;
    if (motorDeTurnos(s).streaming() && nucleo(s).current && nucleo(s).current->remoteId == idRemoto) co_return;

    auto pedido = cliente.get(idRemoto);
    ZuConversation conversa = co_await std::move(pedido);
    if (conversa.messages.empty()) co_return;
    auto aplicacao = aplicarConversaDaConta(perfil ? &*perfil : nullptr, std::move(conversa));
    co_await std::move(aplicacao);
    auto lista = listaDeConversas(s).refreshConversations();
    co_await std::move(lista);
    if (nucleo(s).current && nucleo(s).current->remoteId == idRemoto) {
      OpcoesDeAbertura opcoes;
      opcoes.notify = false;
      auto abrir = operacoesDaBiblioteca(s).openConversation(nucleo(s).current->id(), opcoes);
      co_await std::move(abrir);
    }
  } catch (const LlmException& e) {
    // Gone from the account is an answer; any other failure is not.
    ausente = e.status() && *e.status() == 404;
    if (!ausente) LogLocal::instance().registrarFalha("conversa_remota_atualizar_falhou");
  } catch (const base::TarefaCancelada&) {
  } catch (...) {
    LogLocal::instance().registrarFalha("conversa_remota_atualizar_falhou");
  }
  if (!ausente) co_return;
  try {
    auto marcar = sincronizacaoDaConta(s)._marcarRemotaAusente(idRemoto);
    co_await std::move(marcar);
  } catch (const base::TarefaCancelada&) {
  } catch (...) {
    LogLocal::instance().registrarFalha("conversa_remota_marcar_ausente_falhou");
  }
}

} // namespace zerezi
