// Parallel requests of a paired device: read, checked against the pairing,
// the account and the device before and during the work, and, for those that
// change something, run at most once through the journal.
#include "app/estado/familias/paralelas_no_app.hpp"

#include <glib.h>

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/paralelas/pedido_paralelo.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {
namespace {

// What a request compares to notice a sign-out or another account.
struct RetratoDaConta {
  std::optional<std::string> conta;
  std::string contaDasConversas;
  std::optional<std::string> provedor;
  std::optional<std::string> endereco;
  bool operator==(const RetratoDaConta&) const = default;
};

RetratoDaConta retratoDaConta(const AppState& a) {
  const auto& s = sincronizacaoDaConta(a);
  RetratoDaConta r;
  if (s.conta) r.conta = s.conta->id;
  r.contaDasConversas = s.contaDasConversas();
  if (const ProviderProfile* p = s.syncProvider()) {
    r.provedor = p->id();
    r.endereco = p->baseUrl;
  }
  return r;
}

std::int64_t agoraEmSegundos() { return g_get_real_time() / 1000000; }

} // namespace

// The receipts are sealed as the channel seals its answers; tests put their own in.
CifraDoCanalParalelo& cifraDoCanalParalelo() {
  static CifraDoCanalParalelo cifra{
      [](const std::string& segredo) {
        return SeloDoRecibo{[segredo](const nlohmann::ordered_json& resposta) {
                              auto s = CanalExecutorCrypto::cifrar(resposta, segredo);
                              return SeloDoRecibo::Selado{std::move(s.nonce), std::move(s.ciphertext)};
                            },
                            [segredo](const std::string& nonce, const std::string& ciphertext) {
                              return CanalExecutorCrypto::decifrar(nonce, ciphertext, segredo);
                            }};
      },
      [](const std::string& ciphertext) { return CanalExecutorCrypto::digestCifrado(ciphertext); }};
  return cifra;
}

base::Tarefa<nlohmann::ordered_json> ParalelasNoApp::_atenderParalelaUmaVez(ZiVidu& cliente, Canal canal,
                                                                            std::int64_t expiraEm,
                                                                            std::string operacaoId,
                                                                            std::string ciphertext, Projeto projeto,
                                                                            std::string conversaId,
                                                                            nlohmann::ordered_json pedido,
                                                                            std::string chaveDoDono) {
  const PedidoParalelo lido = PedidoParalelo::ler(pedido);
  AppState& a = app();
  Store& store = nucleo(a).store;
  const std::string aparelho = store.idAparelho();
  const RetratoDaConta retrato = retratoDaConta(a);

  auto conferirValidade = [&a, &store, retrato, expiraEm, canal, chaveDoDono, aparelho, conversaId] {
    if (retratoDaConta(a) != retrato) throw ErroDeFormato("account_changed");
    const std::int64_t agora = agoraEmSegundos();
    if (agora >= expiraEm || agora >= canal.expiraEm || !store.canalExecutorAtivo(canal.id) ||
        store.chaveDoDonoDasTarefas() != chaveDoDono || store.idAparelho() != aparelho ||
        !Tarefas::instance().conversaVisivel(conversaId))
      throw ErroDeFormato("executor_pairing_expired");
  };
  auto conferir = [&store, conferirValidade, chaveDoDono, aparelho] {
    conferirValidade();
    if (chaveDoDono.empty() || aparelho.empty() || store.chaveDoDonoDasTarefas() != chaveDoDono ||
        store.idAparelho() != aparelho)
      throw ErroDeFormato("account_changed");
  };
  // The service must still hold this pairing, accepted, for this
  // conversation and this device.
  auto validarCanal = [&a, &cliente, conferirValidade, canal, conversaId, aparelho]() -> base::Tarefa<void> {
    conferirValidade();
    auto perguntar = cliente.estadoPareamentoExecutor(canal.id);
    const nlohmann::json resposta = co_await std::move(perguntar);
    conferirValidade();
    auto ler = nucleo(a).db.getConversation(conversaId);
    const auto conversa = co_await std::move(ler);
    conferirValidade();
    const bool envolto = resposta.contains("data") && resposta["data"].is_object();
    const nlohmann::json& estado = envolto ? resposta["data"] : resposta;
    auto texto = [&](const nlohmann::json& j, const char* chave) {
      return j.is_object() && j.contains(chave) && j[chave].is_string() ? j[chave].get<std::string>() : std::string();
    };
    const std::string daConversa = texto(estado, "conversation_id");
    const bool conversaCerta =
        conversa && !daConversa.empty() && (daConversa == conversa->id() || daConversa == conversa->remoteId);
    const auto device = estado.is_object() ? estado.value("device", nlohmann::json()) : nlohmann::json();
    if (texto(estado, "id") != canal.id || texto(estado, "state") != "accepted" || !conversaCerta ||
        !device.is_object() || texto(device, "aparelho_id") != aparelho)
      throw ErroDeFormato("executor_pairing_mismatch");
  };

  auto validar = validarCanal();
  co_await std::move(validar);

  auto operacao = [this, projeto, conversaId, pedido, conferirValidade, chaveDoDono,
                   validarCanal]() -> base::Tarefa<nlohmann::ordered_json> {
    try {
      auto atender = _atenderParalelaDoCanal(projeto, conversaId, pedido, conferirValidade, chaveDoDono, validarCanal);
      co_return co_await std::move(atender);
    } catch (const FalhaGitParalelo& e) {
      co_return erroParaleloSeguro(e, pedido.value("operation", ""));
    } catch (const SemPermissao& e) {
      co_return erroParaleloSeguro(e, pedido.value("operation", ""));
    } catch (const ErroDeFormato& e) {
      co_return erroParaleloSeguro(e, pedido.value("operation", ""));
    }
  };
  if (!lido.escreve()) {
    auto ler = operacao();
    co_return co_await std::move(ler);
  }
  const auto& cifra = cifraDoCanalParalelo();
  if (!cifra.selo || !cifra.digest) throw std::runtime_error("executor channel cipher not installed");
  EntradaDoDiario entrada{chaveDoDono, aparelho, canal.id, operacaoId, cifra.digest(ciphertext)};
  ExecucaoUnicaParalela diario(CasaZerezi::raiz() + "/executor-receipts");
  auto executar = diario.executar(operacao, std::move(entrada), conferir, cifra.selo(canal.segredo));
  co_return co_await std::move(executar);
}

} // namespace zerezi
