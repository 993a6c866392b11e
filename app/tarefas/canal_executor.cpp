// The executor channel: polled every 2 s once the device registered. Another
// device of the account leaves sealed operations at the service; each one is
// opened, checked against this computer and the signed-in account, run,
// sealed again and answered. A change of account drops the operation in hand.
#include "app/estado/familias/canal_do_executor.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/paralelas_no_app.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/classe_da_falha.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/paralelas/pedido_paralelo.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/arquivos_do_executor.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_ssh.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using nlohmann::ordered_json;

// Named, so the helpers of the channel meet no other file's in a unity build.
namespace detalhe_do_canal {


// Answered operations kept per pairing: enough for hours of a busy panel.
constexpr std::size_t kRespondidasPorPareamento = 4096;
constexpr std::int64_t kPareamentoSemPrazo = 8 * 3600;

// The operation in hand is dropped without an answer.
struct Descartada {};

// A refusal whose text is a code the sender reads.
class RecusaDoCanal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::int64_t agoraEmSegundos() { return NucleoDoEstado::nowMs() / 1000; }

std::string textoDe(const ordered_json& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::int64_t inteiroDe(const ordered_json& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end() || !it->is_number()) return 0;
  return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
}

std::string minusculo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Codes are short lower-case words; any other text (a path, a server's
// message) stays on this computer.
bool ehCodigo(const std::string& texto) {
  if (texto.empty() || texto.size() > 64 || !std::islower(static_cast<unsigned char>(texto[0]))) return false;
  return std::all_of(texto.begin(), texto.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' ||
           c == '.';
  });
}

ordered_json falha(const std::string& codigo) { return {{"ok", false}, {"error", codigo}}; }

ordered_json respostaDaFalha(std::exception_ptr erro, bool revisao) {
  try {
    std::rethrow_exception(erro);
  } catch (const LeituraDoCheckpointExcedida&) {
    if (revisao) return falha("review_too_large");
    return falha("executor_failed");
  } catch (const SemPermissao& e) {
    if (revisao) return falha("files_permission_denied");
    return erroParaleloSeguro(e, "parallel.error");
  } catch (const FalhaGitParalelo& e) {
    if (revisao) return falha(ehCodigo(e.codigo) ? e.codigo : "executor_failed");
    return erroParaleloSeguro(e, "parallel.error");
  } catch (const std::exception& e) {
    const std::string m = e.what();
    // The two opening failures reach the sender as they are.
    if (ehCodigo(m) || m == "envelope inválido" || m == "payload inválido") return falha(m);
    return falha("executor_failed");
  } catch (...) {
    return falha("executor_failed");
  }
}

// A task raced against a deadline: its result, or none once the deadline
// passed. The task is not cancelled; what it gives late goes to `tarde`.
template <typename T>
struct Corrida {
  std::optional<T> valor;
  std::exception_ptr erro;
  bool chegou = false;
  bool abandonada = false;
  std::function<void(T)> tarde;
  // What the task uses, kept until it ends even when the wait gave up.
  std::shared_ptr<void> manter;
  banco::Sinal pronto;
};

template <typename T>
base::Tarefa<void> correr(std::shared_ptr<Corrida<T>> c, base::Tarefa<T> tarefa) {
  try {
    c->valor.emplace(co_await std::move(tarefa));
  } catch (...) {
    c->erro = std::current_exception();
  }
  c->chegou = true;
  if (c->abandonada && c->valor && c->tarde) c->tarde(std::move(*c->valor));
  c->pronto.disparar();
}

template <typename T>
base::Tarefa<void> vigiarPrazo(std::weak_ptr<Corrida<T>> fraca, std::chrono::milliseconds prazo) {
  co_await base::esperar(prazo);
  if (auto c = fraca.lock()) c->pronto.disparar();
}

template <typename T>
base::Tarefa<std::optional<T>> noPrazo(base::EscopoDeTarefas& escopo, base::Tarefa<T> tarefa,
                                       std::chrono::milliseconds prazo, std::function<void(T)> tarde = {},
                                       std::shared_ptr<void> manter = {}) {
  auto c = std::make_shared<Corrida<T>>();
  c->tarde = std::move(tarde);
  c->manter = std::move(manter);
  escopo.disparar(correr(c, std::move(tarefa)), "operação do canal do executor");
  escopo.disparar(vigiarPrazo(std::weak_ptr<Corrida<T>>(c), prazo), "prazo do canal do executor");
  {
    auto espera = c->pronto.esperar();
    co_await espera;
  }
  if (!c->chegou) {
    c->abandonada = true;
    co_return std::nullopt;
  }
  if (c->erro) std::rethrow_exception(c->erro);
  co_return std::move(c->valor);
}

} // namespace detalhe_do_canal

struct CanalDoExecutor::EstadoDoCanal {
  guint relogio = 0;
  bool emCurso = false;
  int rodadas = 0;
  // Per pairing: answered operation ids and seal digests, each until it expires.
  std::map<std::string, std::map<std::string, std::int64_t>> respondidas;
  // Declared last, so its frames go before what they use.
  base::EscopoDeTarefas tarefas;

  // An answered operation comes back only as a replay.
  bool jaRespondida(const std::string& canal, const std::string& chave) {
    auto it = respondidas.find(canal);
    if (it == respondidas.end()) return false;
    auto r = it->second.find(chave);
    return r != it->second.end() && r->second > detalhe_do_canal::agoraEmSegundos();
  }

  void lembrar(const std::string& canal, const std::string& chave, std::int64_t ate) {
    auto& mapa = respondidas[canal];
    const std::int64_t agora = detalhe_do_canal::agoraEmSegundos();
    std::erase_if(mapa, [agora](const auto& par) { return par.second <= agora; });
    while (mapa.size() >= detalhe_do_canal::kRespondidasPorPareamento) {
      auto menor = std::min_element(mapa.begin(), mapa.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
      mapa.erase(menor);
    }
    mapa[chave] = ate;
  }

  // Pairings no longer listed take their memory with them.
  void esquecerOutros(const std::vector<Canal>& canais) {
    std::erase_if(respondidas, [&](const auto& par) {
      return std::none_of(canais.begin(), canais.end(), [&](const Canal& c) { return c.id == par.first; });
    });
  }
};

CanalDoExecutor::CanalDoExecutor() : canal_(std::make_unique<EstadoDoCanal>()) {}

CanalDoExecutor::~CanalDoExecutor() {
  if (canal_->relogio) g_source_remove(canal_->relogio);
}

int CanalDoExecutor::_rodadasDoCanal() const { return canal_->rodadas; }

void CanalDoExecutor::_iniciarCanalExecutor() {
  if (canal_->relogio) return;
  canal_->relogio = g_timeout_add_seconds(
      2,
      [](gpointer d) -> gboolean {
        auto* c = static_cast<CanalDoExecutor*>(d);
        if (!c->canal_->emCurso) c->canal_->tarefas.disparar(c->_consultarCanalExecutor(), "rodada do canal do executor");
        return G_SOURCE_CONTINUE;
      },
      this);
  canal_->tarefas.disparar(_consultarCanalExecutor(), "rodada do canal do executor");
}

// The store recomputes the key lazily; reading it changes nothing visible.
bool CanalDoExecutor::contaViva(const std::string& chaveDoDono) const {
  auto& a = const_cast<AppState&>(app());
  return !chaveDoDono.empty() && nucleo(a).store.chaveDoDonoDasTarefas() == chaveDoDono;
}

base::Tarefa<void> CanalDoExecutor::_consultarCanalExecutor() {
  using namespace detalhe_do_canal;
  auto& a = app();
  auto& estado = *canal_;
  if (estado.emCurso || !sincronizacaoDaConta(a).conta) co_return;
  const ProviderProfile* provedor = sincronizacaoDaConta(a).syncProvider();
  if (!provedor) co_return;
  const std::string provedorId = provedor->id();
  const std::string base = provedor->baseUrl;
  const std::string K = nucleo(a).store.chaveDoDonoDasTarefas();
  estado.emCurso = true;
  ++estado.rodadas;
  try {
    auto lerCanais = nucleo(a).store.canaisExecutor();
    const std::vector<Canal> canais = co_await std::move(lerCanais);
    estado.esquecerOutros(canais);
    if (canais.empty() || !contaViva(K)) throw Descartada{};
    auto lerChave = provedoresEMotores(a).keyOf(provedorId);
    const std::string chave = co_await std::move(lerChave);
    ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
    if (!contaViva(K)) throw Descartada{};
    const std::string aparelho = base::aparar(nucleo(a).store.idAparelho());
    const std::int64_t balde = NucleoDoEstado::nowMs() / 60000;
    for (const auto& canal : canais) {
      const std::string texto = std::string(CanalExecutorCrypto::kEtiquetaDaConsulta) + "|" + canal.id + "|" +
                                aparelho + "|" + std::to_string(balde);
      auto consulta = cliente.tarefasDoExecutor(canal.id, aparelho, balde, CanalExecutorCrypto::prova(texto, canal.segredo));
      const nlohmann::json resposta = co_await std::move(consulta);
      if (!contaViva(K)) throw Descartada{};
      auto it = resposta.find("data");
      if (it == resposta.end() || !it->is_array()) continue;
      for (const auto& envelope : *it) {
        if (!envelope.is_object()) continue;
        auto uma = _executarTarefaDoCanal(cliente, canal, ordered_json(envelope), K);
        co_await std::move(uma);
      }
    }
  } catch (const base::TarefaCancelada&) {
    estado.emCurso = false;
    throw;
  } catch (...) {
    // A failed round waits for the next tick; nothing is logged.
  }
  estado.emCurso = false;
}

namespace detalhe_do_canal {

// What the checks found for one operation.
struct OperacaoAberta {
  std::string id;
  ordered_json payload;
  std::string nome;
  std::optional<Conversation> conversa;
  Projeto projeto;
  ClienteSsh* ssh = nullptr;
};

// Steps 5 to 10: the conversation and the project must be this account's and
// live on this computer.
base::Tarefa<void> conferirProjeto(AppState& a, const ordered_json& envelope, OperacaoAberta& op,
                                   std::function<void()> conferirConta) {
  const std::string conversaId = textoDe(envelope, "conversation_id");
  auto porRemoto = nucleo(a).db.byRemoteId(conversaId);
  auto achada = co_await std::move(porRemoto);
  if (!achada) {
    auto porLocal = nucleo(a).db.getConversation(conversaId);
    achada = co_await std::move(porLocal);
  }
  conferirConta();
  const std::string contaLocal = minusculo(base::aparar(nucleo(a).store.contaLocal()));
  if (!achada || base::aparar(achada->projeto).empty() || minusculo(base::aparar(achada->conta)) != contaLocal)
    throw RecusaDoCanal("conversation_without_project");
  op.conversa = *achada;
  auto& projetos = Projetos::instance();
  auto projeto = projetos.porNome(base::aparar(achada->projeto));
  if (!projeto || projeto->naRede()) throw RecusaDoCanal("project_not_local");
  const std::string projectId = base::aparar(textoDe(op.payload, "projectId"));
  if (!projectId.empty()) {
    auto indicado = projetos.porIdentidade(projectId);
    if (!indicado || indicado->identidadeEstavel() != projeto->identidadeEstavel())
      throw RecusaDoCanal("project_mismatch");
  }
  if (projeto->remoto()) {
    const std::string dono = base::aparar(projeto->dono);
    if (!dono.empty() && dono != Projetos::esteAparelho()) throw RecusaDoCanal("remote_owned_by_another_device");
  } else {
    std::error_code erro;
    if (!projetos.daquiMesmo(*projeto) || !std::filesystem::is_directory(projeto->caminho, erro))
      throw RecusaDoCanal("project_not_local");
  }
  op.projeto = *projeto;
}

} // namespace detalhe_do_canal

base::Tarefa<void> CanalDoExecutor::_executarTarefaDoCanal(ZiVidu& cliente, Canal canal, ordered_json envelope,
                                                           std::string K) {
  using namespace detalhe_do_canal;
  auto& a = app();
  auto conferirConta = [this, &K] {
    if (!contaViva(K)) throw Descartada{};
  };
  OperacaoAberta op;
  ordered_json resposta;
  bool falhou = false;
  bool lembrar = false;
  std::shared_ptr<ClienteSftp> sftp;
  try {
    conferirConta();
    op.id = textoDe(envelope, "id");
    const std::string cifrado = textoDe(envelope, "ciphertext");
    op.payload = CanalExecutorCrypto::decifrar(textoDe(envelope, "nonce"), cifrado, canal.segredo);
    conferirConta();
    op.nome = textoDe(op.payload, "operation");
    const bool paralela = op.nome.starts_with("parallel.");
    const std::int64_t expiraEm = inteiroDe(envelope, "expires_at");
    if (!paralela) {
      // A captured operation must not run twice, nor after its time: the
      // parallel ones keep a journal of their own.
      const std::int64_t expiraNoSelo = inteiroDe(op.payload, "expires_at");
      const std::int64_t agora = agoraEmSegundos();
      if ((expiraEm > 0 && expiraEm <= agora) || (expiraNoSelo > 0 && expiraNoSelo <= agora))
        throw RecusaDoCanal("operation_expired");
      const std::string selo = "selo:" + CanalExecutorCrypto::digestCifrado(cifrado);
      if (canal_->jaRespondida(canal.id, "id:" + op.id) || canal_->jaRespondida(canal.id, selo))
        throw RecusaDoCanal("operation_replayed");
      lembrar = true;
    }
    auto conferir = conferirProjeto(a, envelope, op, conferirConta);
    co_await std::move(conferir);
    conferirConta();
    const bool revisao = op.nome.starts_with("review.");
    const bool arquivos = op.nome == "project.list" || op.nome == "project.read";
    if (op.projeto.remoto()) {
      Terminal* terminal = Terminais::instance().conectadoEm(op.projeto.host, op.projeto.usuario, op.projeto.porta);
      if (!terminal || !terminal->conectado() || !terminal->clienteSsh()) throw RecusaDoCanal("remote_executor_offline");
      op.ssh = terminal->clienteSsh();
      if (arquivos) {
        auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
        if (!abrir) throw RecusaDoCanal("remote_executor_offline");
        // A channel that arrives after the wait gave up is closed on arrival.
        auto abertura = noPrazo<std::unique_ptr<ClienteSftp>>(
            canal_->tarefas, abrir(*op.ssh), _prazosDoCanal.sftp,
            [](std::unique_ptr<ClienteSftp> tarde) { if (tarde) tarde->fechar(); });
        auto aberto = co_await std::move(abertura);
        if (!aberto) throw RecusaDoCanal("remote_executor_timeout");
        sftp = std::move(*aberto);
      }
    }
    if (!contaViva(K)) {
      if (sftp) sftp->fechar();
      co_return;
    }
    if (op.projeto.remoto() && !revisao) {
      // A handler that outlives the wait keeps its client and channel.
      struct Usados {
        ZiVidu cliente;
        std::shared_ptr<ClienteSftp> sftp;
      };
      auto usados = std::make_shared<Usados>(Usados{cliente, sftp});
      auto trabalho = _despacharDoCanal(usados->cliente, canal, envelope, op.id, op.nome, op.payload, *op.conversa,
                                        op.projeto, op.ssh, sftp.get(), K);
      auto espera = noPrazo<ordered_json>(canal_->tarefas, std::move(trabalho), _prazosDoCanal.operacao, {}, usados);
      auto talvez = co_await std::move(espera);
      if (!talvez) throw RecusaDoCanal("remote_executor_timeout");
      resposta = std::move(*talvez);
    } else {
      auto trabalho = _despacharDoCanal(cliente, canal, envelope, op.id, op.nome, op.payload, *op.conversa, op.projeto,
                                        op.ssh, sftp.get(), K);
      resposta = co_await std::move(trabalho);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const Descartada&) {
    if (sftp) sftp->fechar();
    co_return;
  } catch (...) {
    const std::exception_ptr erro = std::current_exception();
    try {
      std::rethrow_exception(erro);
    } catch (const std::exception& e) {
      // The same parallel operation is running here already.
      if (std::string_view(e.what()) == "executor_task_in_progress") {
        if (sftp) sftp->fechar();
        co_return;
      }
    } catch (...) {
    }
    resposta = respostaDaFalha(erro, op.nome.starts_with("review."));
    falhou = true;
  }
  // The handler may still use a late channel; one that answered is done with it.
  if (sftp) sftp->fechar();

  if (!contaViva(K)) co_return;
  const Selado selado = CanalExecutorCrypto::cifrar(resposta, canal.segredo);
  if (!contaViva(K)) co_return;
  const std::string texto = std::string(CanalExecutorCrypto::kEtiquetaDoResultado) + "|" + op.id + "|" +
                            selado.nonce + "|" + CanalExecutorCrypto::digestCifrado(selado.ciphertext);
  auto envio = cliente.concluirTarefaExecutor(selado.ciphertext, falhou, selado.nonce, canal.id,
                                              CanalExecutorCrypto::prova(texto, canal.segredo), op.id);
  co_await std::move(envio);
  if (lembrar) {
    const std::int64_t expiraEm = inteiroDe(envelope, "expires_at");
    const std::int64_t ate = expiraEm > 0 ? std::min(expiraEm, canal.expiraEm) : canal.expiraEm;
    canal_->lembrar(canal.id, "id:" + op.id, ate);
    canal_->lembrar(canal.id, "selo:" + CanalExecutorCrypto::digestCifrado(textoDe(envelope, "ciphertext")), ate);
  }
}

base::Tarefa<ordered_json> CanalDoExecutor::_despacharDoCanal(ZiVidu& cliente, Canal canal, ordered_json envelope,
                                                              std::string operacaoId, std::string nome,
                                                              ordered_json payload, Conversation conversa,
                                                              Projeto projeto, ClienteSsh* ssh, ClienteSftp* sftp,
                                                              std::string K) {
  using namespace detalhe_do_canal;
  auto& a = app();
  const std::string conversaId = conversa.id();
  static const char* const kRevisao[] = {"review.checkpoints", "review.file",      "review.acceptHunk",
                                         "review.rejectHunk",  "review.acceptAll", "review.rejectAll",
                                         "review.approvalMode"};
  // Each call is made apart from its await: GCC 12 destroys the temporaries
  // of a call inside a co_await expression twice.
  std::optional<base::Tarefa<ordered_json>> resposta;
  if (nome == "project.list") {
    resposta = ArquivosDoExecutor::listar(projeto, textoDe(payload, "path"), sftp);
  } else if (nome == "project.read") {
    resposta = ArquivosDoExecutor::ler(projeto, textoDe(payload, "path"), sftp);
  } else if (nome == "plan.execute") {
    resposta = _executarPlanoDoCanal(conversa, payload);
  } else if (nome == "project.status") {
    resposta = _estadoProjetoDoCanal(projeto, conversaId, ssh);
  } else if (nome == "task.pause" || nome == "task.resume" || nome == "task.cancel") {
    resposta = _controlarTarefaDoCanal(conversaId, textoDe(payload, "taskId"), nome);
  } else if (nome == "mission.update" || nome == "mission.pause" || nome == "mission.resume" ||
             nome == "mission.cancel") {
    resposta = _controlarMissaoDoCanal(conversaId, nome, textoDe(payload, "objective"));
  } else if (std::find(std::begin(kRevisao), std::end(kRevisao), nome) != std::end(kRevisao)) {
    std::function<bool()> viva = [this, K] { return contaViva(K); };
    resposta = _revisarPeloCanal(projeto, conversaId, payload, std::move(viva));
  } else if (nome.starts_with("parallel.")) {
    resposta = paralelasNoApp(a)._atenderParalelaUmaVez(cliente, canal, inteiroDe(envelope, "expires_at"), operacaoId,
                                                        textoDe(envelope, "ciphertext"), projeto, conversaId, payload,
                                                        K);
  }
  if (resposta) co_return co_await std::move(*resposta);
  throw RecusaDoCanal("operation_not_allowed");
}

// ---- accepting a pairing offered by a link, once the person said yes ----


base::Tarefa<bool> TrabalhoEmSegundoPlano::aceitarPareamentoExecutor(std::string conversa, std::string pareamento,
                                                                     std::string segredo) {
  using namespace detalhe_do_canal;
  auto& a = app();
  const ProviderProfile* provedor = sincronizacaoDaConta(a).syncProvider();
  const std::string aparelho = base::aparar(nucleo(a).store.idAparelho());
  if (!provedor || !sincronizacaoDaConta(a).conta || aparelho.empty()) co_return false;
  const std::string provedorId = provedor->id();
  const std::string base = provedor->baseUrl;
  // Only the pairing id and the kind of failure are written: the secret,
  // and any text that may quote it, never reach the log.
  try {
    auto lerChave = provedoresEMotores(a).keyOf(provedorId);
    const std::string chave = co_await std::move(lerChave);
    ZiVidu cliente(base, chave, ZiVidu::limitePadrao);
    auto aceite = cliente.aceitarPareamentoExecutor(aparelho, pareamento, segredo);
    const nlohmann::json r = co_await std::move(aceite);
    if (!r.is_object() || r.value("state", nlohmann::json()).get<std::string>() != "accepted") co_return false;
    auto it = r.find("expires_at");
    const std::int64_t expiraEm = it != r.end() && it->is_number() ? it->get<std::int64_t>()
                                                                   : agoraEmSegundos() + kPareamentoSemPrazo;
    std::exception_ptr naoGuardado;
    try {
      auto salvar = nucleo(a).store.salvarCanalExecutor(pareamento, segredo, expiraEm);
      co_await std::move(salvar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      naoGuardado = std::current_exception();
    }
    // A pairing this computer cannot keep is given back to the service.
    if (naoGuardado) {
      try {
        auto revogar = cliente.revogarPareamentoExecutor(pareamento);
        co_await std::move(revogar);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (...) {
      }
      std::rethrow_exception(naoGuardado);
    }
    canalDoExecutor(a)._iniciarCanalExecutor();
    auto cid = r.find("conversation_id");
    std::string abrir = cid != r.end() && cid->is_string() ? cid->get<std::string>() : std::string();
    if (base::aparar(abrir).empty()) abrir = conversa;
    abrir = base::aparar(abrir);
    if (!abrir.empty()) {
      auto abrirConversa = operacoesDaBiblioteca(a).abrirConversaPorLink(abrir);
      co_await std::move(abrirConversa);
    }
    auto registrar = aparelhoDaConta(a).registrarAparelho();
    co_await std::move(registrar);
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    LogLocal::instance().registrar(
        "pareamento_executor_falhou",
        nlohmann::json{{"pareamento", pareamento}, {"tipo", base::classeDaFalha(std::current_exception())}},
        NivelDoLog::aviso);
  }
  co_return false;
}

} // namespace zerezi
