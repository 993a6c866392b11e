#include "app/desktop/vigia_de_tarefas_longas.hpp"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

VigiaDeTarefasLongas::VigiaDeTarefasLongas(Emitir emitir, Missoes missoes, TituloDaConversa tituloDaConversa)
    : emitir_(std::move(emitir)), missoes_(std::move(missoes)), tituloDaConversa_(std::move(tituloDaConversa)) {}

void VigiaDeTarefasLongas::conferir() {
  const auto missoes = missoes_ ? missoes_() : std::vector<MissaoLonga>{};
  if (!primeiraVista_) {
    // What was already so at start-up was told before, or never will be.
    primeiraVista_ = true;
    for (const auto& m : missoes) vistos_[m.id] = m.estado;
    return;
  }
  for (const auto& m : missoes) {
    std::optional<EstadoMissaoLonga> anterior;
    if (auto it = vistos_.find(m.id); it != vistos_.end()) anterior = it->second;
    vistos_[m.id] = m.estado;
    if (!anterior && m.estado != EstadoMissaoLonga::ativa) continue;
    const std::string titulo = tituloDaConversa_ ? tituloDaConversa_(m.conversaId) : std::string();
    if (auto e = push::eventoDaTarefaLonga(anterior, m, titulo); e && emitir_) emitir_(std::move(*e));
  }
}

namespace push {

base::Tarefa<nlohmann::json> requisitarPushDaConta(AppState& s, std::string metodo, std::string caminho,
                                                    nlohmann::json corpo) {
  auto& sinc = sincronizacaoDaConta(s);
  auto& p = PushZerezi::instance();
  const ProviderProfile* perfil = sinc.syncProvider();
  if (!perfil || !sinc.conta || sinc.conta->id.empty()) throw std::runtime_error("sem conta confirmada");
  // Taking a device's token off the service needs no session: it only
  // stops pushes that would reach this device.
  const bool soTiraOToken = metodo == "DELETE" && caminho == "aparelho" && corpo.is_object() && corpo.size() == 1 &&
                            corpo.contains("token") && corpo["token"].is_string() &&
                            !corpo["token"].get<std::string>().empty();
  const auto confirmada = p.contaConfirmadaDosAvisos();
  if (!soTiraOToken && (!confirmada || sinc.saindoDaConta)) throw std::runtime_error("sem conta confirmada");

  const std::int64_t contador = p.contadorDaSessao();
  const std::string conta = sinc.conta->id;
  const std::string provedorId = perfil->id();
  const std::string endereco = perfil->baseUrl;
  auto leitura = provedoresEMotores(s).keyOf(provedorId);
  std::string chave = co_await std::move(leitura);

  // Whatever changed while the key was read, this request is not for it.
  const ProviderProfile* agora = sinc.syncProvider();
  if (p.contadorDaSessao() != contador || p.contaConfirmadaDosAvisos() != confirmada || !sinc.conta ||
      sinc.conta->id != conta || !agora || agora->id() != provedorId || agora->baseUrl != endereco)
    throw std::runtime_error("sessão alterada durante leitura do cofre");

  ZiVidu cliente(endereco, chave, ZiVidu::limitePadrao);
  OpcoesDoEnvio o;
  if (!corpo.is_null()) o.body = &corpo;
  if (confirmada) o.cabecalhos.emplace_back("X-Zerezi-Conta-Avisos", *confirmada);
  auto pedido = cliente._send(std::move(metodo), cliente._url("/push/" + caminho), std::move(o));
  co_return co_await std::move(pedido);
}

namespace {
// The state push is wired to, and the one the watcher reads: each is let go
// when that state goes away (tests make many), so nothing reads a dead one.
const AparelhoDaConta* donoDasChamadas = nullptr;
const AparelhoDaConta* donoDoVigia = nullptr;
AppState* estadoDoVigia = nullptr;
} // namespace

void ligarPushAoEstado(AppState& s) {
  auto& p = PushZerezi::instance();
  donoDasChamadas = &aparelhoDaConta(s);
  p.store = &nucleo(s).store;
  p.requisitar = [&s](std::string metodo, std::string caminho, nlohmann::json corpo) {
    return requisitarPushDaConta(s, std::move(metodo), std::move(caminho), std::move(corpo));
  };
  p.contaAtual = [&s]() -> std::string {
    const auto& conta = sincronizacaoDaConta(s).conta;
    return conta ? conta->id : std::string();
  };
  p.idDoAparelho = [&s]() -> base::Tarefa<std::optional<std::string>> {
    auto id = aparelhoDaConta(s).garantirIdAparelho();
    co_return co_await std::move(id);
  };
  p.emPrimeiroPlano = [&s] { return nucleo(s).emPrimeiroPlano; };

  // The watcher lives for the process; the state it reads is the one wired last.
  static bool vigiando = false;
  estadoDoVigia = &s;
  donoDoVigia = &aparelhoDaConta(s);
  if (vigiando) return;
  vigiando = true;
  auto titulo = [](const std::string& id) -> std::string {
    if (!estadoDoVigia) return {};
    for (const auto& c : listaDeConversas(*estadoDoVigia).conversations)
      if (c.id() == id) return c.title;
    return {};
  };
  auto emitir = [](EventoDeTarefaLonga e) {
    if (!estadoDoVigia) return;
    // The other devices know the conversation by its server id.
    std::string link = linkDoAvisoParaAConta(listaDeConversas(*estadoDoVigia).conversations, std::move(e.link));
    base::disparar(PushZerezi::instance().avisarDoAparelho(std::move(e.chave), std::move(link), std::move(e.texto),
                                                           std::move(e.titulo)),
                   "aviso da tarefa longa");
  };
  static VigiaDeTarefasLongas vigia(std::move(emitir), [] { return MissoesLongas::instance().tudo(); },
                                    std::move(titulo));
  vigia.conferir();
  MissoesLongas::instance().adicionarOuvinte([] { vigia.conferir(); });
}

void desligarPushDoEstado(const AparelhoDaConta& familia) {
  if (donoDoVigia == &familia) {
    donoDoVigia = nullptr;
    estadoDoVigia = nullptr;
  }
  if (donoDasChamadas != &familia) return;
  donoDasChamadas = nullptr;
  auto& p = PushZerezi::instance();
  p.requisitar = nullptr;
  p.contaAtual = nullptr;
  p.idDoAparelho = nullptr;
  p.emPrimeiroPlano = nullptr;
  p.store = nullptr;
}

} // namespace push

} // namespace zerezi
