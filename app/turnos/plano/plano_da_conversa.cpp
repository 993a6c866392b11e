// Plan mode of a conversation: the switch, the edit and the approval of a
// drafted plan on the account, the start of its execution, and the recovery
// of approved plans that were never carried out.
#include "app/estado/familias/plano_da_conversa.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "base/vaga_no_conjunto.hpp"
#include "core/filas/fila_remota.hpp"
#include "core/oficial/turno/plano_do_runtime.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string planoExecutorDaFila(const FilaRemota& remota) {
  auto it = remota.snapshot.find("executor_id");
  return it != remota.snapshot.end() && it->is_string() ? it->get<std::string>() : std::string();
}

constexpr const char* kSoIndividuais = "Modo Plano está disponível em conversas individuais com ferramentas locais.";
constexpr const char* kPlanoPorSsh =
    "O Plano deste cliente por SSH ainda não tem uma ponte interna de leitura autenticada. Use uma API ou IA local.";
constexpr const char* kPlanejeComApi = "Para planejar com segurança, escolha um modelo por API ou a IA local.";
constexpr const char* kEspere = "Espere a conversa terminar antes de aprovar.";
constexpr const char* kReferencia = "Referência bloqueada.";
constexpr const char* kPlanoIndisponivel = "Este plano não está disponível para aprovação.";
constexpr const char* kContaMudou = "A conta mudou durante o envio.";
constexpr const char* kExecute = "Execute o plano aprovado abaixo:";
constexpr std::size_t kTetoDoPlano = 32000;

[[noreturn]] void recusar(const std::string& texto) { throw ErroDeEstado(t(texto)); }

// One edit or approval per conversation at a time.
using GuardaDoPlano = base::VagaNoConjunto;

std::string chaveDoPlano(const std::string& conversaId) { return "chat:" + conversaId; }

const Message* acharMensagem(const std::vector<Message>& lista, const std::string& id) {
  for (const auto& m : lista) {
    if (m.id() == id) return &m;
  }
  return nullptr;
}

bool idDeAprovacaoValido(const std::string& id) {
  if (id.size() < 20 || id.size() > 180) return false;
  for (unsigned char c : id) {
    if (!g_ascii_isalnum(c) && c != '.' && c != '_' && c != ':' && c != '-') return false;
  }
  return true;
}

bool temParte(const Message& m, const std::string& tipo, const std::string& texto) {
  for (const auto& p : m.parts) {
    if (p.type() == tipo && p.text().value_or("") == texto) return true;
  }
  return false;
}

std::string textoDe(const nlohmann::json& j, const char* chave) {
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

bool PlanoDaConversa::modoPlanoEm(const std::string& conversaId) const {
  return conversasEmModoPlano.contains(conversaId);
}

void PlanoDaConversa::_conferirMotorDoPlano(const Conversation& conversa, const ProviderProfile& perfil,
                                            const std::string& contaEsperada) {
  auto& a = app();
  a._conferirContaDoPlano(conversa, contaEsperada);
  const auto projeto = Projetos::instance().porNome(base::aparar(conversa.projeto));
  const bool ssh = projeto && projeto->remoto();
  const bool remoto = ssh || (projeto && projeto->naRede());
  const bool oficialSemPlano = perfil.usaContaOficial() && !runtimeOficialSuportaPlano(perfil.runtimeId, remoto);
  if (!conversa.zu && !oficialSemPlano && conversa.origem != "Agentes encontrados") return;
  if (!perfil.usaContaOficial()) recusar(kPlanejeComApi);
  recusar(ssh ? std::string(kPlanoPorSsh) : mensagemRuntimePlanoIndisponivel(perfil.runtimeId));
}

base::Tarefa<void> PlanoDaConversa::definirModoPlano(std::string conversaId, bool ligar) {
  auto& a = app();
  const std::string conta = a.contaDasConversas();
  if (ligar) {
    auto ler = a._abertaOuGuardada(conversaId);
    const std::optional<Conversation> conversa = co_await std::move(ler);
    if (!conversa || conversa->zu || a.ehCompartilhada(conversa->id()) || conversa->origem == "Agentes encontrados")
      recusar(kSoIndividuais);
    a._conferirContaDoPlano(*conversa, conta);
    const ProviderProfile* perfil = a.provedorDaConversa(&*conversa);
    if (perfil && perfil->usaContaOficial()) {
      const auto projeto = Projetos::instance().porNome(conversa->projeto);
      const bool ssh = projeto && projeto->onde == OndeMora::ssh;
      const bool remoto = ssh || (projeto && projeto->onde == OndeMora::rede);
      if (!runtimeOficialSuportaPlano(perfil->runtimeId, remoto))
        recusar(ssh ? std::string(kPlanoPorSsh) : mensagemRuntimePlanoIndisponivel(perfil->runtimeId));
    }
    conversasEmModoPlano.insert(conversaId);
  } else {
    conversasEmModoPlano.erase(conversaId);
  }
  a.notifyListeners();
}

base::Tarefa<void> PlanoDaConversa::editarPlano(std::string conversaId, std::string mensagemId, std::string texto) {
  auto& a = app();
  if (base::aparar(texto).empty() || base::comprimentoUtf16(texto) > kTetoDoPlano) co_return;
  GuardaDoPlano guarda(operacoesDePlano, chaveDoPlano(conversaId));
  if (!guarda.dono()) co_return;
  if (a._conversaOcupada(conversaId)) recusar(kEspere);

  const std::string conta = a.contaDasConversas();
  auto dono = a._conferirDonoDoPlano(conversaId);
  co_await std::move(dono);
  auto ler = a.db.listMessages(conversaId);
  const std::vector<Message> lista = co_await std::move(ler);
  if (a.contaDasConversas() != conta) recusar(kReferencia);
  const Message* achada = acharMensagem(lista, mensagemId);
  const auto plano = achada ? planoDe(*achada) : std::nullopt;
  if (!achada || achada->role != "assistant" || achada->status != "completed" || !plano || plano->estado != "rascunho")
    recusar(kPlanoIndisponivel);
  const Message mensagem = *achada;

  auto metadados = a._sincronizarMetadadosDePlano(conversaId);
  co_await std::move(metadados);
  auto obter = a._clienteDoPlano(conversaId);
  const ClienteDoPlano cliente = co_await std::move(obter);
  auto revalidar = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar);
  auto salvar = cliente.cliente.salvarPlanoDoTurno(cliente.conversa.remoteId.value_or(""),
                                                   a._idRemotoDaMensagem(cliente.conversa, mensagem), texto,
                                                   _hashDoPlano(plano->texto));
  co_await std::move(salvar);
  if (a.contaDasConversas() != conta) recusar(kContaMudou);
  auto gravar = _gravarPlano(mensagem, PlanoDoTurno{texto, "rascunho", "", ""});
  co_await std::move(gravar);
}

base::Tarefa<void> PlanoDaConversa::aprovarPlano(std::string conversaId, std::string mensagemId, bool recuperar) {
  auto& a = app();
  GuardaDoPlano guarda(operacoesDePlano, chaveDoPlano(conversaId));
  if (!guarda.dono()) co_return;

  const std::string conta = a.contaDasConversas();
  auto dono = a._conferirDonoDoPlano(conversaId);
  co_await std::move(dono);
  auto obter = a._clienteDoPlano(conversaId);
  ClienteDoPlano cliente = co_await std::move(obter);
  // A conversation with a shared queue hands the plan to the queue's executor.
  auto prepararFila = a._prepararFilaDoPlano(cliente.conversa);
  const std::shared_ptr<FilaRemota> remota = co_await std::move(prepararFila);
  auto revalidar = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar);

  // Without a queue shared with other devices, this computer carries the plan out.
  const std::string executor = remota ? planoExecutorDaFila(*remota) : a.store.idAparelho();
  auto livre = [&] { return !a._conversaOcupada(conversaId) && a.filaDe(conversaId).empty(); };
  if (executor.empty() || (!remota && !livre())) recusar(kEspere);

  auto ler = a.db.listMessages(conversaId);
  const std::vector<Message> lista = co_await std::move(ler);
  if (a.contaDasConversas() != conta) recusar(kReferencia);
  const Message* achada = acharMensagem(lista, mensagemId);
  if (!achada || achada->role != "assistant" || achada->status != "completed") recusar(kPlanoIndisponivel);
  const Message mensagem = *achada;
  const auto plano = planoDe(mensagem);
  const bool elegivel = plano && (plano->podeAprovar() || (recuperar && plano->estado == "aprovado" &&
                                                           plano->executor == executor && !plano->aprovacaoId.empty()));
  if (!elegivel) recusar(kPlanoIndisponivel);

  auto metadados = a._sincronizarMetadadosDePlano(conversaId);
  co_await std::move(metadados);
  auto revalidar2 = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar2);
  auto conferirFila = a._conferirFilaDoPlano(cliente.conversa, remota);
  co_await std::move(conferirFila);

  auto aprovar = cliente.cliente.aprovarPlanoDoTurno(cliente.conversa.remoteId.value_or(""),
                                                     a._idRemotoDaMensagem(cliente.conversa, mensagem),
                                                     _hashDoPlano(plano->texto), executor);
  const nlohmann::json resposta = co_await std::move(aprovar);
  const std::string aprovacaoId = textoDe(resposta, "aprovacao_id");
  if (a.contaDasConversas() != conta || textoDe(resposta, "executor") != executor ||
      textoDe(resposta, "estado") != "aprovado" || textoDe(resposta, "texto") != plano->texto ||
      !idDeAprovacaoValido(aprovacaoId))
    recusar(kReferencia);
  const PlanoDoTurno aprovado{plano->texto, "aprovado", executor, aprovacaoId};

  auto revalidar3 = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar3);
  auto reler = a.db.listMessages(conversaId);
  const std::vector<Message> atuais = co_await std::move(reler);
  const ProviderProfile* servico = a.syncProvider();
  if (a.contaDasConversas() != conta || cliente.conta != conta || !a.conta || !servico ||
      servico->baseUrl != cliente.cliente.baseAddress())
    recusar(kContaMudou);

  std::optional<Message> existente;
  for (const auto& m : atuais) {
    if (m.id() == aprovacaoId || temParte(m, "plano_aprovado", aprovacaoId)) {
      existente = m;
      break;
    }
  }
  auto conferirFila2 = a._conferirFilaDoPlano(cliente.conversa, remota);
  co_await std::move(conferirFila2);
  if (remota) {
    auto enfileirar = _aprovarPelaFila(cliente, mensagem, aprovado, existente, atuais, remota);
    co_await std::move(enfileirar);
    co_return;
  }
  if (!livre()) recusar(kEspere);
  Message execucao = existente ? *existente
                               : Message(aprovacaoId, conversaId, "user",
                                         {ContentPart::text(t(kExecute) + std::string("\n\n") + plano->texto),
                                          ContentPart::metadado(aprovacaoId, "plano_aprovado")},
                                         AppState::_instanteDepoisDe(atuais), AppState::nowMs());
  if (!existente) {
    auto gravar = a.db.upsertMessage(execucao);
    co_await std::move(gravar);
  }
  if (a.contaDasConversas() != conta) recusar(kContaMudou);
  auto gravarPlano = _gravarPlano(mensagem, aprovado);
  co_await std::move(gravarPlano);
  auto revalidar4 = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar4);
  if (a.contaDasConversas() != conta) recusar(kContaMudou);

  conversasEmModoPlano.erase(conversaId);
  if (a.current && a.current->id() == conversaId && !acharMensagem(a.messages, execucao.id())) {
    a.messages.push_back(execucao);
  }
  if (!_planoJaTemResposta(atuais, execucao)) {
    // An older execution that other messages followed is not run again out of place.
    if (existente && (atuais.empty() || atuais.back().id() != execucao.id())) recusar(kPlanoIndisponivel);
    a._dispararTurno(a._generate(cliente.conversa, execucao, std::nullopt), "execução do plano aprovado");
  }
  a.notifyListeners();
}

base::Tarefa<void> PlanoDaConversa::_aprovarPelaFila(ClienteDoPlano cliente, Message mensagem, PlanoDoTurno aprovado,
                                                     std::optional<Message> existente, std::vector<Message> atuais,
                                                     std::shared_ptr<FilaRemota> remota) {
  auto& a = app();
  const std::string conversaId = cliente.conversa.id();
  auto gravarPlano = _gravarPlano(mensagem, aprovado);
  co_await std::move(gravarPlano);
  auto revalidar = a._revalidarSincroniaDoPlano(cliente);
  co_await std::move(revalidar);
  auto conferir = a._conferirFilaDoPlano(cliente.conversa, remota);
  co_await std::move(conferir);
  conversasEmModoPlano.erase(conversaId);
  // An execution already answered, or already taken by the executor, is not queued again.
  if (existente && (_planoJaTemResposta(atuais, *existente) || existente->status != "queued")) {
    a.notifyListeners();
    co_return;
  }
  auto enfileirar = a._enfileirarPlanoCompartilhado(cliente.conversa, aprovado, existente,
                                                    a._idRemotoDaMensagem(cliente.conversa, mensagem),
                                                    _hashDoPlano(aprovado.texto));
  co_await std::move(enfileirar);
  a.notifyListeners();
}

void PlanoDaConversa::recuperarPlanosAprovadosDepois(std::string conversaId) {
  tarefasDoPlano_.disparar(_recuperarPlanosAprovados(std::move(conversaId)), "recuperar planos aprovados");
}

base::Tarefa<void> PlanoDaConversa::_recuperarPlanosAprovados(std::string conversaId) {
  auto& a = app();
  if (a._conversaOcupada(conversaId)) co_return;
  const std::string conta = a.contaDasConversas();
  auto ler = a.db.listMessages(conversaId);
  const std::vector<Message> lista = co_await std::move(ler);
  if (a.contaDasConversas() != conta) co_return;
  const std::string aparelho = a.store.idAparelho();
  for (const auto& m : lista) {
    if (m.role != "assistant") continue;
    const auto plano = planoDe(m);
    if (!plano || plano->estado != "aprovado" || plano->executor != aparelho || plano->aprovacaoId.empty()) continue;
    const Message* execucao = nullptr;
    for (const auto& x : lista) {
      if (temParte(x, "plano_aprovado", plano->aprovacaoId)) {
        execucao = &x;
        break;
      }
    }
    if (execucao && _planoJaTemResposta(lista, *execucao)) continue;
    try {
      auto aprovar = aprovarPlano(conversaId, m.id(), true);
      co_await std::move(aprovar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[plano] recuperação de %s falhou: %s", m.id().c_str(), e.what());
    }
  }
}

base::Tarefa<void> PlanoDaConversa::_gravarPlano(Message mensagem, PlanoDoTurno plano) {
  auto& a = app();
  std::vector<ContentPart> partes;
  for (auto& p : mensagem.parts) {
    if (p.type() != "plano") partes.push_back(std::move(p));
  }
  partes.push_back(ContentPart::metadado(plano.codificar(), "plano"));
  mensagem.parts = std::move(partes);
  mensagem.updatedAt = AppState::nowMs();
  mensagem.syncState = "local";
  auto gravar = a.db.upsertMessage(mensagem);
  co_await std::move(gravar);
  if (a.current && a.current->id() == mensagem.conversationId) {
    std::vector<Message> nova = a.messages;
    for (auto& m : nova) {
      if (m.id() == mensagem.id()) m = mensagem;
    }
    a.messages = std::move(nova);
  }
  auto ler = a.db.getConversation(mensagem.conversationId);
  if (auto conversa = co_await std::move(ler)) {
    auto arquivar = a._arquivarLocalmente(*conversa);
    co_await std::move(arquivar);
  }
  a.notifyListeners();
}

bool PlanoDaConversa::_planoJaTemResposta(const std::vector<Message>& lista, const Message& mensagem) {
  std::map<std::string, const Message*> porId;
  for (const auto& m : lista) porId.emplace(m.id(), &m);
  for (const auto& m : lista) {
    if (m.role != "assistant") continue;
    std::set<std::string> vistos;
    std::optional<std::string> pai = m.parentId;
    while (pai) {
      if (*pai == mensagem.id()) return true;
      auto it = porId.find(*pai);
      if (it == porId.end() || !vistos.insert(*pai).second) break;
      pai = it->second->parentId;
    }
  }
  return false;
}

std::string PlanoDaConversa::_hashDoPlano(const std::string& texto) {
  gchar* r =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string hex(r);
  g_free(r);
  return hex;
}

std::optional<PlanoDoTurno> PlanoDaConversa::planoDe(const Message& mensagem) {
  for (const auto& p : mensagem.parts) {
    if (p.type() == "plano") return PlanoDoTurno::ler(p.text());
  }
  return std::nullopt;
}

std::string PlanoDaConversa::mensagemDoErro(std::exception_ptr falha) {
  // ErroDeEstado already carries its translated sentence; t() leaves it be.
  return t(base::semPrefixoDeExcecao(textoDaFalha(falha)));
}

void PlanoDaConversa::marcarPedidoDePlano(std::vector<ContentPart>& partes) {
  std::erase_if(partes, [](const ContentPart& p) { return p.type() == "plano"; });
  partes.push_back(ContentPart::metadado(PlanoDoTurno{"", "pedido", "", ""}.codificar(), "plano"));
}

void PlanoDaConversa::_resultadoDoPlano(Message& resposta) {
  const std::string texto = resposta.text();
  if (resposta.status != "completed" || texto.empty()) return;
  if (base::comprimentoUtf16(texto) > kTetoDoPlano) {
    resposta.status = "failed";
    resposta.error = t("O plano excedeu 32 mil caracteres. Peça uma versão mais curta.");
    return;
  }
  resposta.parts.push_back(ContentPart::metadado(PlanoDoTurno{texto}.codificar(), "plano"));
}

} // namespace zerezi
