#include "inicio/arranque.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "base/linha_de_comando.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/db.hpp"
#include "data/ligacao/endpoint_banco_ipc.hpp"
#include "data/log_local.hpp"
#include "inicio/arranque_destinos.hpp"
#include "inicio/arranque_privado.hpp"
#include "motor/entrada.hpp"
#include "novidades/novidades.hpp"
#include "novidades/telas/novidades_page.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/terminal/emulador_na_tela.hpp"

namespace zerezi::arranque {

namespace {

using Relogio = std::chrono::steady_clock;

std::int64_t msDesde(Relogio::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t).count();
}

// The stack where a failure was caught: the nearest we have to where it began.
std::string pilhaAqui() {
  void* quadros[48];
  int n = backtrace(quadros, 48);
  char** nomes = backtrace_symbols(quadros, n);
  std::string r;
  for (int i = 1; nomes && i < n; ++i) {
    r += nomes[i];
    r += '\n';
  }
  free(nomes);
  return r;
}

struct Relogios {
  Relogio::time_point inicio = Relogio::now();
};

GLogFunc g_tratadorAnterior = nullptr;

void aoErroDaInterface(const gchar* dominio, GLogLevelFlags nivel, const gchar* mensagem, gpointer dados) {
  if (nivel & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
    std::string pilha = pilhaAqui();
    LogLocal::instance().registrar("interface_erro_nao_tratado",
                                   {{"erro", mensagem ? mensagem : ""}, {"pilha", pilha}}, NivelDoLog::erro);
    contarRelato(mensagem ? mensagem : "", pilha, dominio ? dominio : "gtk", "crash");
  }
  if (g_tratadorAnterior) g_tratadorAnterior(dominio, nivel, mensagem, dados);
}

void instalarGanchosDeErro() {
  g_tratadorAnterior = g_log_set_default_handler(aoErroDaInterface, nullptr);
  base::definirRelatorDeFalhas(relatarFalhaSolta);
  ArquivoAtomico::aoRelatar([](const std::string& evento, const nlohmann::json& dados) {
    LogLocal::instance().registrar(evento, dados, NivelDoLog::erro);
  });
}

void depoisDoPrimeiroQuadro(const std::shared_ptr<Relogios>& r, const std::optional<ConfigFlutuante>& flutuante,
                            std::vector<std::string> args) {
  auto& s = AppState::instance();
  const auto& tempos = processo::tempos();
  LogLocal::instance().registrar("aplicativo_pronto", {{"total_ms", msDesde(r->inicio)},
                                                       {"versao_ms", tempos.versaoMs},
                                                       {"boot_ms", tempos.bootMs},
                                                       {"plataforma", "linux"},
                                                       {"janela_flutuante", flutuante.has_value()}});
  if (Idioma::revisar()) s.notifyListeners();
  // A floating window's settings open the found agents too.
  darGanchosAosAgentesEncontrados(s);
  if (flutuante) return;
  ligarServicosDepoisDoQuadro(s);
  iniciarDeepLinks(s, args);
  darLinkDoAvisoAoPush();
  ligarDestinosDosAvisos();
  ligarAtualizador();
}

base::Tarefa<void> recarregarFlutuante(std::string id) {
  for (;;) {
    co_await base::esperar(std::chrono::seconds(2));
    base::disparar(AppState::instance().recarregarConversaExterna(id), "recarregar a conversa da janela flutuante");
  }
}


base::Tarefa<void> principalOuFlutuante(motor::Aplicativo* app, std::vector<std::string> args) {
  auto relogios = std::make_shared<Relogios>();
  instalarProvedorDaSobreposicao();
  instalarLeitorDaConta();
  instalarGanchosDaLateral();
  instalarPaginasDosAjustes();
  instalarTelasDasNovidades();
  instalarGanchosDeErro();
  instalarEmuladorDeTerminal();
  runtime_oficial::instalarTurnoDoRuntimeOficial();

  const auto flutuante = configFlutuante(args);
  processo::definirJanelaSecundaria(flutuante.has_value());
  // SSH connections belong to the main window's process.
  if (!flutuante) instalarClienteLibssh();
  if (flutuante) {
    Db::instance().usarEscritorRemoto(EndpointBancoIpc{flutuante->portaDoBanco, flutuante->tokenDoBanco});
  }
  co_await GerenciadorDeJanelas::instance().garantirIniciado();

  prepararBandeja(base::emSegundoPlano(args) && !flutuante);
  if (!flutuante) prepararAvisosLocais();

  co_await mostrarArranque(app);

  auto& s = AppState::instance();
  try {
    LogLocal::instance().registrar("aplicativo_inicio", {{"janela_flutuante", flutuante.has_value()}});
    auto t = Relogio::now();
    co_await carregarVersao();
    processo::tempos().versaoMs = msDesde(t);
    t = Relogio::now();
    co_await s.boot();
    processo::tempos().bootMs = msDesde(t);
    processo::definirBoasVindasFeitas(s.configured() || s.store.pulaBoasVindas());
    NovidadesDoZerezi::definirBoasVindasFeitas(processo::boasVindasFeitas());

    if (flutuante) {
      co_await s.openConversation(flutuante->conversaId, {.notify = true, .persistirComoAtiva = false});
      escopoDoArranque().disparar(recarregarFlutuante(flutuante->conversaId), "recarga da janela flutuante");
    }
    darGanchosAoAtualizador(s);
    prepararAtualizador(s);
    if (!flutuante) {
      iniciarIaLocal();
      iniciarAtualizadorDeProvedores();
    }
    prepararPermissoes(s);
    prepararFerramentasDeArquivo();
    prepararPerguntas(s);
    vigiarStatusDasConversas(s);
    co_await prepararAreaDeTrabalho(s);
    iniciarIntegracaoNavegador();
    darOperacoesDoNavegador(s);
    if (!flutuante) {
      try {
        co_await restaurarJanela();
      } catch (const std::exception& e) {
        g_debug("[janela] não restaurei a geometria: %s", e.what());
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    std::string erro = textoDaFalha(std::current_exception());
    mostrarArranqueQuebrado(app, erro, pilhaAqui());
    co_return;
  }

  if (!flutuante) {
    try {
      co_await ocultarBarraDoSistema();
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("ocultar_barra_do_sistema_falhou");
    }
  }
  rodarVista(app, flutuante);
  if (!flutuante) {
    iniciarVigiaDeTravamento(s, app);
    sairAosSinaisDeFim();
  } else {
    vigiarJanelaPrincipal(*flutuante);
  }
  app->aposOProximoQuadro([relogios, flutuante, args] { depoisDoPrimeiroQuadro(relogios, flutuante, args); });
}

base::Tarefa<void> mascote(motor::Aplicativo* app, std::string caminho) {
  try {
    co_await iniciarMascote(app, caminho);
  } catch (...) {
    std::string erro = textoDaFalha(std::current_exception());
    std::fprintf(stderr, "[dazudir-mascote] %s\n%s", erro.c_str(), pilhaAqui().c_str());
    std::fflush(stderr);
    _exit(kSaidaMascote);
  }
}

} // namespace

void relatarFalhaSolta(std::string_view oque, std::string_view erro, std::exception_ptr excecao) {
  std::string pilha = pilhaAqui();
  LogLocal::instance().registrar("processo_erro_nao_tratado",
                                 {{"erro", std::string(erro)}, {"pilha", pilha}, {"onde", std::string(oque)}},
                                 NivelDoLog::erro);
  contarFalhaSolta(excecao, std::string(erro), pilha);
  g_warning("%.*s: %.*s", static_cast<int>(oque.size()), oque.data(), static_cast<int>(erro.size()), erro.data());
}

void principal(motor::Aplicativo* app) {
  processo::definirAplicativo(app);
  GerenciadorDeJanelas::instance().usarMensageiro(app->mensageiro());
  instalarDialogosDosServicos();
  const auto& args = app->argumentos();

  try {
    if (tentarJanelaDeMensagens(app, args)) return;
  } catch (const ErroDeArgumentosDeMensagens&) {
    _exit(kSaidaArgumentosDeMensagens);
  }

  if (auto caminho = base::caminhoDoMascote(args)) {
    escopoDoArranque().disparar(mascote(app, *caminho), "janela do mascote");
    return;
  }
  escopoDoArranque().disparar(principalOuFlutuante(app, args), "arranque");
}

} // namespace zerezi::arranque
