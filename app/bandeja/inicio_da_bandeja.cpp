#include "app/bandeja/inicio_da_bandeja.hpp"

#include <glib-object.h>
#include <glib.h>

#include <exception>

#include "app/desktop/bandeja.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/espacos.hpp"
#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// The usage page pushed as a full page, while it is open.
GtkWidget* paginaDeUsoAberta = nullptr;

base::Tarefa<void> ignorandoFalhas(std::function<base::Tarefa<void>()>& passo, const char* oque) {
  if (!passo) co_return;
  try {
    co_await passo();
  } catch (const std::exception& e) {
    g_message("[bandeja] %s: %s", oque, e.what());
  }
}

base::Tarefa<void> manterEmSegundoPlano() {
  auto& g = ganchosDaBandeja();
  if (g.definirInicioComSistema) co_await g.definirInicioComSistema(true);
  co_await AppState::instance().store.setFecharNaBandeja(true);
}

base::Tarefa<void> encerrarTudo() {
  auto& g = ganchosDaBandeja();
  co_await ignorandoFalhas(g.desligarMascote, "mascote");
  co_await ignorandoFalhas(g.fecharJanelasFlutuantes, "janelas flutuantes");
  co_await ignorandoFalhas(g.encerrarIaLocal, "IA local");
  co_await AppState::instance().encerrar();
}

base::Tarefa<void> recarregarSeAberta(std::set<std::string> ids) {
  AppState& a = AppState::instance();
  if (!a.current || !ids.contains(a.current->id())) co_return;
  co_await a.recarregarConversaExterna(a.current->id());
}

base::Tarefa<void> ligarEAtualizar() {
  bool ligou = co_await Bandeja::instance().ligar();
  if (ligou) co_await AppState::instance().atualizarBandeja(true);
}

gboolean aoRelogioDaBandeja(gpointer) {
  AppState::instance().atualizarBandejaDepois(true, "atualizar a bandeja");
  return G_SOURCE_CONTINUE;
}

base::Tarefa<void> mostrarIgnorandoFalhas() {
  try {
    co_await Bandeja::instance().mostrar();
  } catch (...) {
    LogLocal::instance().registrarFalha("bandeja_mostrar_falhou");
  }
}

base::Tarefa<void> tocouNoAviso() {
  co_await mostrarIgnorandoFalhas();
  auto& g = ganchosDaBandeja();
  if (g.haVersaoNova && g.haVersaoNova()) abrirTelaDaAtualizacao();
}

} // namespace

GanchosDaBandeja& ganchosDaBandeja() {
  static GanchosDaBandeja g;
  return g;
}

std::function<base::Tarefa<void>()>& acaoDeManterEmSegundoPlano() {
  static std::function<base::Tarefa<void>()> acao;
  return acao;
}

base::Tarefa<void> _ligarBandeja() {
  auto& g = ganchosDaBandeja();
  co_await ignorandoFalhas(g.carregarInicioComSistema, "início com o sistema");
  acaoDeManterEmSegundoPlano() = manterEmSegundoPlano;

  Bandeja& b = Bandeja::instance();
  b.fecharNaBandejaAtivo = [] { return AppState::instance().store.fecharNaBandeja(); };
  b.confirmarSaida = _confirmarSaidaDoZerezi;
  b.aoSair = encerrarTudo;
  b.abrirUso = _abrirUsoDaBandeja;

  if (g.aoMudaremConversasFlutuantes) {
    g.aoMudaremConversasFlutuantes([](const std::set<std::string>& ids) {
      base::disparar(recarregarSeAberta(ids), "recarregar a conversa mudada numa janela flutuante");
    });
  }
  base::disparar(ligarEAtualizar(), "ligar a bandeja");
  // Never cancelled: the tray lives until the process ends.
  g_timeout_add_seconds(120, aoRelogioDaBandeja, nullptr);
}

base::Tarefa<bool> _confirmarSaidaDoZerezi() {
  int n = AppState::instance().quantidadeConversasComTrabalhoAtivo();
  if (n <= 0) co_return true;
  co_await mostrarIgnorandoFalhas();
  if (!Navegador::raiz()) co_return false;
  co_return co_await mostrarAlertaSaidaZerezi(n);
}

void _sairSemPerguntar() {
  Bandeja& b = Bandeja::instance();
  if (!b.aoSair) b.aoSair = encerrarTudo;
  base::disparar(b.sairSemPerguntar(), "sair sem perguntar");
}

std::string corpoDoAvisoDeEspera(const std::string& texto) {
  std::string unido = base::comEspacosUnidos(base::aparar(texto));
  if (base::comprimentoUtf16(unido) <= 140) return unido;
  return base::cortarUtf16(unido, 140) + "…";
}

std::string chaveDoAvisoDeEspera(const std::string& conversaId, const std::string& texto, std::int64_t agoraMs) {
  // Stable across runs, unlike std::hash.
  std::uint32_t h = g_str_hash(texto.c_str()) & 0x7fffffffu;
  return "aprovacao#" + conversaId + "#" + std::to_string(h) + "#" + std::to_string(agoraMs / 60000);
}

base::Tarefa<void> _avisarQuePrecisaDeVoce(std::string texto) {
  AppState& a = AppState::instance();
  if (a.emPrimeiroPlano) co_return;
  // The notice leaves this computer (the push service, the desktop's
  // history): a command or a question may carry a key.
  std::string unido = base::comEspacosUnidos(base::aparar(RedatorDeSegredos::redigir(texto)));
  std::string corpo = corpoDoAvisoDeEspera(unido);
  std::string conversa = a.current ? a.current->id() : "";
  std::string chave = chaveDoAvisoDeEspera(conversa, unido, AppState::nowMs());
  std::string link = conversa.empty() ? "" : "zerezi://conversa/" + conversa;
  std::string titulo = t("O Zerezi está esperando você");
  auto& g = ganchosDaBandeja();
  if (g.avisarDoAparelho) {
    co_await g.avisarDoAparelho(chave, link, corpo, titulo);
  } else {
    // Without the push service, at least this computer is told.
    co_await Notificacoes::instance().avisar(titulo, corpo, 4400);
  }
}

void _tocouNoAvisoDoComputador() { base::disparar(tocouNoAviso(), "aviso do computador tocado"); }

void abrirTelaDaAtualizacao() {
  auto& g = ganchosDaBandeja();
  if (g.paginasDeAtualizacaoAbertas && g.paginasDeAtualizacaoAbertas() > 0) return;
  if (!Navegador::raiz() || !g.criarPaginaDeAtualizacao || !g.abrirTelaNoLayout) return;
  g.abrirTelaNoLayout("atualizacao", g.criarPaginaDeAtualizacao());
}

void _abrirVersaoNova() { abrirTelaDaAtualizacao(); }

void _abrirLinkDoAviso(const std::string& link) {
  auto& g = ganchosDaBandeja();
  if (!Navegador::raiz() || !g.abrirDestinoDoLink) return;
  g.abrirDestinoDoLink(link);
}

void _abrirUsoDaBandeja() {
  Navegador* nav = Navegador::raiz();
  auto& g = ganchosDaBandeja();
  if (!nav || paginaDeUsoAberta || !g.criarPaginaDeUso) return;
  if (g.layoutEmUso && g.layoutEmUso() && g.abrirTelaNoLayout) {
    g.abrirTelaNoLayout("uso", g.criarPaginaDeUso());
    return;
  }
  GtkWidget* pagina = g.criarPaginaDeUso();
  paginaDeUsoAberta = pagina;
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { paginaDeUsoAberta = nullptr; }),
                   nullptr);
  nav->empilhar(pagina);
}

} // namespace zerezi
