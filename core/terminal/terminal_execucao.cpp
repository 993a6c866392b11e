// Command runs and typed replies in a conversation's terminal.
#include <chrono>
#include <coroutine>

#include <glib.h>

#include "base/texto.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/captura_de_comando.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/emulador.hpp"
#include "core/terminal/tela_da_execucao.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::steady_clock;

// Resumes after `limite`, or as soon as the capture sees a chunk that may
// hold the end marker; always from the main loop, never inside the write.
class EsperaDaCaptura {
public:
  EsperaDaCaptura(CapturaDeComando& captura, std::chrono::milliseconds limite) : c_(captura), limite_(limite) {}
  ~EsperaDaCaptura() {
    soltarFonte();
    c_.aviso = nullptr;
  }
  EsperaDaCaptura(const EsperaDaCaptura&) = delete;
  EsperaDaCaptura& operator=(const EsperaDaCaptura&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    h_ = h;
    armar(g_timeout_source_new(static_cast<guint>(limite_.count())));
    c_.aviso = [this] { armar(g_idle_source_new()); };
  }
  void await_resume() noexcept { c_.aviso = nullptr; }

private:
  void armar(GSource* fonte) {
    soltarFonte();
    fonte_ = fonte;
    g_source_set_priority(fonte_, G_PRIORITY_DEFAULT);
    g_source_set_callback(fonte_, &EsperaDaCaptura::retomar, this, nullptr);
    g_source_attach(fonte_, g_main_context_default());
  }
  void soltarFonte() noexcept {
    if (!fonte_) return;
    g_source_destroy(fonte_);
    g_source_unref(std::exchange(fonte_, nullptr));
  }
  static int retomar(void* dado) {
    auto* e = static_cast<EsperaDaCaptura*>(dado);
    g_source_unref(std::exchange(e->fonte_, nullptr));
    e->h_.resume();
    return G_SOURCE_REMOVE;
  }

  CapturaDeComando& c_;
  std::chrono::milliseconds limite_;
  std::coroutine_handle<> h_;
  GSource* fonte_ = nullptr;
};

struct ContarExecucao {
  int& n;
  explicit ContarExecucao(int& contador) : n(contador) { ++n; }
  ~ContarExecucao() { --n; }
};

} // namespace

base::Tarefa<std::optional<SaidaDoComando>> Terminal::rodar(std::string comando, std::optional<std::string> pasta,
                                                            std::string escopo) {
  ContarExecucao contar(execucoes_);
  checkpointPendente_.reset();
  if (Permissoes::naCercaDaDazudir()) {
    if (destino == Destino::ssh) throw std::runtime_error(t("A Dazudir só usa pastas locais liberadas."));
    if (!pasta || base::aparar(*pasta).empty()) pasta = Projetos::instance().pastaDeTrabalhoDe(std::nullopt);
    if (!Permissoes::instance().dentroDaCerca(*pasta))
      throw std::runtime_error(t("A Dazudir só usa pastas locais liberadas."));
  }
  const std::string aparado = base::aparar(comando);
  const std::string linha = comandoNaPasta(aparado, pasta);
  if (linha.empty()) co_return std::nullopt;

  const Capacidade cap = capacidade();
  // The risk is the command's own, never the folder prefix's: a folder named
  // "gh tools" does not make every command reach the network.
  auto exigencia = Permissoes::instance().exigirComando(cap, aparado, escopo, linha);
  co_await std::move(exigencia);
  CheckpointsComandos::instance().validarEscopo(escopo);

  const std::string pastaAparada = pasta ? base::aparar(*pasta) : std::string();
  std::optional<TicketCheckpointComando> ticket;
  if (!pastaAparada.empty()) {
    std::optional<SnapshotDoProjeto> snapshot;
    if (destino == Destino::local) {
      auto foto = SnapshotsProjeto::instance().antesDeComandoLocal(pastaAparada);
      snapshot = co_await std::move(foto);
    } else if (cliente_) {
      auto foto = SnapshotsProjeto::instance().antesDeComandoRemoto(cliente_.get(), pastaAparada);
      snapshot = co_await std::move(foto);
    }
    auto pedido = CheckpointsComandos::instance().antes(snapshot ? snapshot->id : std::string(), escopo, pastaAparada,
                                                        snapshot);
    ticket = co_await std::move(pedido);
    if (ticket) checkpointPendente_ = TicketPendente{ticket->comando, ticket->id};
  }

  if (!aberto) {
    auto abertura = abrir(pastaAparada.empty() ? std::nullopt : std::optional<std::string>(pastaAparada));
    const bool abriu = co_await std::move(abertura);
    if (!abriu) co_return std::nullopt;
  }
  auto nota = Permissoes::instance().anotar(cap, linha, "executado pela IA");
  co_await std::move(nota);

  // Every run carries an id of its own, so output that merely prints a marker
  // (a log of an earlier run, a hostile file) cannot end it.
  const std::string id = ticket ? ticket->id : novoIdDaExecucao();
  auto prompt = esperarOPrompt();
  co_await std::move(prompt);
  auto captura = std::make_shared<CapturaDeComando>(CapturaDeComando::kTetoPadrao);
  ultimoComando = linha;
  ocultador().esperar(linha.substr(0, linha.size() - aparado.size()), id);
  emulador_->digitar(comandoComMarca(linha, id) + "\r");
  // Only what the shell prints after the line went in counts.
  capturar(captura);

  const auto t0 = Relogio::now();
  const auto silencio = limites.silencio ? limites.silencio(aparado) : silencioMaximoParaComando(aparado);
  auto ultimaAtividade = t0;
  std::size_t vistos = 0;
  SaidaDoComando saida;
  saida.id = id;
  for (;;) {
    {
      EsperaDaCaptura espera(*captura, limites.passo);
      co_await espera;
    }
    const std::string cauda = captura->cauda();
    if (auto codigo = codigoDaExecucao(cauda, id)) {
      saida.codigo = codigo;
      if (haTextoAposAMarca(cauda, id)) promptAposSaida_.reset();
      else promptAposSaida_ = saidas_;
      break;
    }
    if (!aberto || descartado_) {
      saida.terminalCaiu = true;
      break;
    }
    const auto agora = Relogio::now();
    if (captura->recebidos() != vistos) {
      vistos = captura->recebidos();
      ultimaAtividade = agora;
    }
    const bool calado = agora - ultimaAtividade > silencio;
    if (calado || agora - t0 > limites.total) {
      if (calado && pareceEsperandoResposta(cauda)) {
        saida.esperandoResposta = true;
      } else {
        emulador_->digitar("\x03");
        saida.expirou = true;
      }
      break;
    }
  }
  if (captura_ == captura) {
    captura_.reset();
    capturaAposEscrita_.reset();
  }
  if (destino == Destino::ssh)
    anotar(static_cast<int>(EventoDeConexao::comando), std::nullopt,
           std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t0).count(), saida.codigo);
  if (saida.codigo && ticket) {
    if (checkpointPendente_ == TicketPendente{ticket->comando, ticket->id}) checkpointPendente_.reset();
    auto fim = CheckpointsComandos::instance().finalizarComando(ticket->comando);
    co_await std::move(fim);
  }
  saida.texto = captura->toString();
  co_return saida;
}

base::Tarefa<void> Terminal::esperarOPrompt() {
  using namespace std::chrono_literals;
  if (semPrompt_) promptAposSaida_.reset();
  const auto ate = Relogio::now() + 3s;
  while (promptAposSaida_ && saidas_ == *promptAposSaida_ && aberto && !descartado_) {
    if (Relogio::now() > ate) {
      semPrompt_ = true;
      break;
    }
    auto pausa = base::esperar(10ms);
    co_await pausa;
  }
  promptAposSaida_.reset();
}

base::Tarefa<std::string> Terminal::responder(std::string texto, bool enter) {
  if (!aberto) co_return t("O terminal não está aberto.");
  ContarExecucao contar(execucoes_);
  auto captura = std::make_shared<CapturaDeComando>(40000);
  auto anterior = captura_;
  auto anteriorAposEscrita = capturaAposEscrita_;
  const auto pendente = checkpointPendente_;
  emulador_->digitar(enter ? texto + "\r" : texto);
  capturar(captura);

  const auto t0 = Relogio::now();
  auto ultimaAtividade = t0;
  std::size_t vistos = 0;
  while (Relogio::now() - t0 < limites.resposta && aberto && !descartado_) {
    auto pausa = base::esperar(limites.passo);
    co_await pausa;
    const auto agora = Relogio::now();
    if (captura->recebidos() != vistos) {
      vistos = captura->recebidos();
      ultimaAtividade = agora;
    } else if (agora - ultimaAtividade > limites.quietudeDaResposta) {
      break;
    }
  }
  if (captura_ == captura) {
    captura_ = anterior;
    capturaAposEscrita_ = anteriorAposEscrita;
  }
  if (pendente && checkpointPendente_ == pendente && codigoDaExecucao(captura->cauda(), pendente->id)) {
    checkpointPendente_.reset();
    auto fim = CheckpointsComandos::instance().finalizarComando(pendente->chave);
    co_await std::move(fim);
  }
  co_return captura->toString();
}

} // namespace zerezi
