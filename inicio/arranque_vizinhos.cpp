// The services the entry wires, each reached through one function.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/janela/avisos_de_tarefas.hpp"
#include "app/ambiente/ambiente.hpp"
#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/chat/midias/imagem_compacta.hpp"
#include "app/desktop/bandeja.hpp"
#include "app/desktop/inicio_com_sistema.hpp"
#include "app/desktop/janelas_flutuantes.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/desktop/push_zerezi.hpp"
#include "app/desktop/diagnostico_comprovante.hpp"
#include "app/desktop/diagnostico_de_travamento.hpp"
#include "app/desktop/relato_automatico.hpp"
#include "app/desktop/updater.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/janela/abertura_no_aparelho.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "app/janela/guarda_janela.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"
#include "app/provedores/runtime_oficial_nos_provedores.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/copias_temporarias.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/documentos/cofre_obsidian.hpp"
#include "core/ferramentas/aparelho/ferramentas_do_aparelho.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/comando/validar_projeto.hpp"
#include "core/ferramentas/conversa/conversa_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/git/git_ferramentas.hpp"
#include "core/ferramentas/linguagem/linguagem_ferramentas.hpp"
#include "core/ferramentas/navegacao/captura_local.hpp"
#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "core/ferramentas/navegacao/navegador_ferramentas.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/ferramentas/navegacao/pagina_ferramentas.hpp"
#include "core/ferramentas/navegacao/pesquisa_internet.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"
#include "core/ferramentas/trabalho/trabalho_ferramentas.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "core/oficial/conta/atualizador_de_provedores.hpp"
#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/modelos_do_runtime.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/segundo_plano.hpp"
#include "dazudirs/telas/fonte_dos_alertas.hpp"
#include "dazudirs/telas/personalizar.hpp"
#include "app/chat/vida_da_pagina.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/avisos_da_equipe.hpp"
#include "ia_local/ia_local.hpp"
#include "inicio/arranque_privado.hpp"
#include "inicio/janela_mensagens.hpp"
#include "inicio/manipuladores.hpp"
#include "llm/transportes/registry.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/janela_mensagens_protocolo.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/automacoes_painel/automacoes_painel.hpp"
#include "ui/biblioteca/biblioteca_page.hpp"
#include "ui/importar_page/importar_page.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/ponte/ia_do_meu_pc_page.hpp"
#include "ui/memoria_page/memoria_page.hpp"
#include "ui/personalidade_page/personalidade_page.hpp"
#include "ui/personalizar/personalizar_page.hpp"
#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"
#include "ui/loja_plugins_page/loja_plugins_page.hpp"
#include "ui/plugins_acoes/acoes_de_plugins.hpp"
#include "ui/pareamento_page/pareamento_page.hpp"
#include "ui/sessoes_page/sessoes_page.hpp"
#include "ui/faturas_page/faturas_page.hpp"
#include "ui/creditos_page/creditos_page.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/trilho/menus_da_conta.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/comandos_page/comandos_page.hpp"
#include "ui/conexoes_page/conexoes_page.hpp"
#include "ui/conta/logins_vinculados.hpp"
#include "ui/conta_extra/paginas_da_conta_extra.hpp"
#include "ui/diagnostico_coding/diagnostico_coding_page.hpp"
#include "ui/ferramentas_sistema/ferramentas_sistema_page.hpp"
#include "ui/galeria/leitores_das_ferramentas.hpp"
#include "ui/governanca/dialogos.hpp"
#include "ui/governanca/perfis_agentes_page.hpp"
#include "ui/habilidades/habilidades_page.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"
#include "ui/moldura/lateral/painel_da_conta.hpp"
#include "ui/navegadores/navegadores_page.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"
#include "ui/pesquisa_web/pesquisa_web_page.hpp"
#include "ui/profile_page/profile_page.hpp"
#include "ui/provedores/paginas_dos_provedores.hpp"
#include "ui/raiz/varnoque_ze_rav.hpp"
#include "ui/raiz/vigia_de_quadros.hpp"
#include "ui/settings_page/publico/settings_page.hpp"
#include "ui/tecnologia/tecnologia_page.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"
#include "ui/uso/uso_page.hpp"
#include "ui/vista/telas_de_arranque.hpp"
#include "ui/tarefas_longas_page/tarefas_longas_page.hpp"
#include "ui/worktrees_page/worktrees_page.hpp"
#include "vexo/relatar_page.hpp"

namespace zerezi::arranque {

namespace {


std::optional<std::string> conversaEmFoco() {
  const auto& s = AppState::instance();
  if (!s.current) return std::nullopt;
  return s.current->id();
}

} // namespace

base::EscopoDeTarefas& escopoDoArranque() {
  static auto* e = new base::EscopoDeTarefas(); // lives to the end of the process
  return *e;
}

bool tentarJanelaDeMensagens(motor::Aplicativo* app, const std::vector<std::string>& args) {
  std::optional<ConfiguracaoJanelaMensagens> config;
  try {
    config = analisarArgumentosJanelaMensagens(args);
  } catch (const ErroDeFormato& e) {
    throw ErroDeArgumentosDeMensagens(e.what());
  }
  if (!config) return false;
  escopoDoArranque().disparar(_iniciarJanelaMensagens(app, *config), "janela de mensagens");
  return true;
}

base::Tarefa<void> iniciarMascote(motor::Aplicativo* app, std::string caminho) {
  montarMascoteDoDesktop();
  co_await mascote_desktop::iniciarJanelaDoMascote(*app, std::move(caminho));
}

std::optional<ConfigFlutuante> configFlutuante(const std::vector<std::string>& args) {
  auto c = janelas_flutuantes::configJanelaFlutuante(args);
  if (!c) return std::nullopt;
  return ConfigFlutuante{c->conversaId, c->heartbeat, c->banco.porta, c->banco.token};
}

void instalarProvedorDaSobreposicao() {
  FaixasDoTopo::instalar([]() -> GtkWidget* {
    Navegador* n = Navegador::raiz();
    return n ? n->sobreposicao() : nullptr;
  });
}

void instalarDialogosDosServicos() {
  auto& p = perguntasNaTela();
  p.pareamento = perguntarPareamentoNoDialogo;
  p.chaveNaNuvem = perguntarChaveNaNuvemNoDialogo;
  p.pedidoParalelo = perguntarPedidoParaleloNoDialogo;
  p.saidaDoZerezi = perguntarSaidaNoDialogo;
  ganchosDaBandeja().criarPaginaDeUso = [] { return UsoPage::criar(AppState::instance()); };
}

void instalarPaginasDosAjustes() {
  instalarPaginasDoLoginSocial();
  instalarPaginaDoPerfil();
  instalarPaginasDaContaExtra();
  instalarPaginaDeSessoes();
  instalarPaginaDeFaturas();
  instalarPaginaDeCreditos();
  instalarPaginaDePareamento();
  instalarPaginasDosProvedores();
  instalarPaginaDeHabilidades();
  instalarPaginaDaBiblioteca();
  instalarPaginaDeMemoria();
  instalarPaginaDePersonalidade();
  instalarPaginaDeImportar();
  instalarPaginaDePersonalizar();
  instalarPaginaDeIaLocal();
  instalarPaginaDoIaDoMeuPc();
  instalarPaginaDosNavegadores();
  instalarPaginaDePesquisaWeb();
  instalarPaginaDeDiagnosticoCoding();
  instalarPaginaDeFerramentasDoSistema();
  instalarPaginaDeTecnologia();
  instalarPaginaDaAtualizacao();
  instalarPaginaDosPerfisDeAgentes();
  instalarPaginaDosComandos();
  instalarPaginaDeConexoes();
  instalarPaginaDeWorktrees();
  instalarPaginaDeTarefasLongas();
  instalarPaginaDeAutomacoes();
  instalarPaginaDeAutomacoesZerezi();
  instalarAcoesDePlugins();
  instalarLojaDePlugins();
}

void instalarGanchosDaLateral() {
  instalarAcoesDaLateral(AppState::instance());
  instalarContaDaLateral(AppState::instance());
  // The rail's administration menu offers the staff console's pages.
  paginasDoMenuAdmin() = [](AppState& s) {
    std::vector<PaginaDoMenuAdmin> paginas;
    for (auto& a : atalhosAdministracaoZerezi(s)) paginas.push_back({a.titulo, a.icone, std::move(a.pagina)});
    return paginas;
  };
}

void instalarLeitorDaConta() {
  RelatoAutomatico::usar(&AppState::instance());
  MissoesLongas::instance().aoTerminarSemComprovante = [](const ExecucaoDaTarefa* e, std::size_t materiais) {
    const auto d = DiagnosticoDeComprovante::daExecucao(e, static_cast<std::int64_t>(materiais));
    RelatoAutomatico::contar("missao longa terminou sem comprovante verificavel", "", "missao_longa", "tarefa_longa", &d);
  };
  ContextoDaContaApi::definirLeitor([] {
    const AppState& s = AppState::instance();
    ContaEmUso agora;
    if (const ProviderProfile* p = s.syncProvider()) {
      agora.baseUrl = p->baseUrl;
      agora.provedor = p->id();
    }
    if (s.conta) agora.conta = s.conta->id;
    return agora;
  });
}

void contarRelato(const std::string& erro, const std::string& pilha, const std::string& origem,
                  const std::string& tipo) {
  RelatoAutomatico::contar(erro, pilha, origem, tipo);
}

void contarFalhaSolta(std::exception_ptr excecao, const std::string& erro, const std::string& pilha) {
  if (RelatoAutomatico::ficaForaDaContagem(excecao)) return;
  RelatoAutomatico::contar(erro, pilha, "processo", RelatoAutomatico::tipoDoErroSolto(excecao));
}


void prepararBandeja(bool iniciarOculta) {
  auto& g = ganchosDaBandeja();
  InicioComSistema::instance().guardarEscolha = [](bool ligado) {
    return AppState::instance().store.setIniciarComSistema(ligado);
  };
  g.carregarInicioComSistema = []() -> base::Tarefa<void> { co_await InicioComSistema::instance().carregar(); };
  g.definirInicioComSistema = [](bool ligado) { return InicioComSistema::instance().definir(ligado); };
  // The companion panel's switches read and change the same two settings.
  EstadoDoSegundoPlano::instance().usar({
      .lerInicioComSistema = [] { return InicioComSistema::instance().carregar(); },
      .definirInicioComSistema = [](bool ligado) { return InicioComSistema::instance().definir(ligado); },
      .fecharNaBandeja = [] { return AppState::instance().store.fecharNaBandeja(); },
      .definirFecharNaBandeja = [](bool ligado) { return AppState::instance().store.setFecharNaBandeja(ligado); },
  });
  g.desligarMascote = []() -> base::Tarefa<void> { co_await MascoteDesktop::instance().ligar(false); };
  g.fecharJanelasFlutuantes = [] { return JanelasFlutuantes::instance().fecharTodas(); };
  g.encerrarIaLocal = [] { return encerrarIaLocal(); };
  g.aoMudaremConversasFlutuantes = [](std::function<void(const std::set<std::string>&)> f) {
    JanelasFlutuantes::instance().aoMudarConversas = std::move(f);
  };
  g.avisarDoAparelho = [](std::string chave, std::string link, std::string texto, std::string titulo) {
    return PushZerezi::instance().avisarDoAparelho(std::move(chave), std::move(link), std::move(texto),
                                                   std::move(titulo));
  };

  auto& b = Bandeja::instance();
  b.iniciarOculta = iniciarOculta;
  if (Bandeja::suportado()) escopoDoArranque().disparar(b.prepararFechamento(), "fechamento pela bandeja");
  // The first companion keeps its routines going: start with the system, close to the tray.
  if (!processo::janelaSecundaria())
    personalizar::acaoDeSegundoPlano() = []() -> base::Tarefa<void> {
      co_await InicioComSistema::instance().definir(true);
      co_await AppState::instance().store.setFecharNaBandeja(true);
    };
}

void prepararAvisosLocais() {
  auto preparar = []() -> base::Tarefa<void> {
    if (co_await Notificacoes::instance().iniciar("Chat Zerezi IA")) {
      Notificacoes::instance().aoTocar = [](std::int64_t id) {
        _tocouNoAvisoDoComputador();
        if (tocouNoAvisoDeMensagens(AppState::instance(), id)) return;
        // A task's notice opens its conversation's tasks.
        if (auto conversa = conversaDoAvisoDaTarefa(id); conversa && abrirPaginaDeTarefas())
          abrirPaginaDeTarefas()(std::move(conversa));
      };
      abrirPaginaDeTarefas() = [](std::optional<std::string> conversa) {
        if (Navegador* n = Navegador::raiz())
          abrirTela("tarefas", [conversa] { return PaginaDeTarefas(AppState::instance(), conversa); }, *n, std::nullopt);
      };
    }
  };
  escopoDoArranque().disparar(preparar(), "avisos locais");
}

base::Tarefa<void> mostrarArranque(motor::Aplicativo* app) {
  zerezi::mostrarArranque(app);
  struct Espera {
    motor::Aplicativo* app;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      app->aposOProximoQuadro([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
  };
  co_await Espera{app};
}

base::Tarefa<void> carregarVersao() { co_await registry::carregarVersao(); }

void darGanchosAoAtualizador(AppState& s) {
  auto& u = Updater::instance();
  u.temTrabalho = [&s] { return s._algoAndando() || JanelasFlutuantes::instance().temTrabalhoAtivo(); };
  u.antesDeEncerrar = [&s]() -> base::Tarefa<void> {
    IntegracaoNavegador::instance().parar();
    co_await encerrarIaLocal();
    co_await s.encerrar();
  };
}

void iniciarAtualizadorDeProvedores() {
  auto& a = AtualizadorDeProvedores::instance();
  a.aviso = [](std::string texto) {
    avisarNoTopo(AvisoNoTopo{.texto = std::move(texto), .duracao = std::chrono::seconds(6)});
  };
  a.emUso = [] {
    std::vector<std::string> ids;
    for (const auto& p : AppState::instance().providers)
      if (p.usaContaOficial() && !p.runtimeId.empty()) ids.push_back(p.runtimeId);
    return ids;
  };
  a.ocupado = [](const std::string& id) {
    auto& s = AppState::instance();
    const std::string programa = RuntimeOficial::executavel(id);
    for (const auto& c : s.conversations) {
      const auto sessao = s.sessoes.find(c.id());
      if (sessao == s.sessoes.end() || !sessao->second || !sessao->second->gerando) continue;
      const ProviderProfile* p = s.provedorDaConversa(&c);
      if (p && p->usaContaOficial() && RuntimeOficial::executavel(p->runtimeId) == programa) return true;
    }
    return false;
  };
  // A new version may list other models; the model that answered an alias names it.
  a.aoAtualizar = [](const std::string& id) {
    base::disparar(recarregarModelosDoRuntime(AppState::instance(), id), "ler os modelos do cliente atualizado");
  };
  aoRodarModeloDoRuntime() = [](const std::string& perfilId, const std::string& pedido, const std::string& rodou) {
    base::disparar(registrarModeloQueRodouNosProvedores(AppState::instance(), perfilId, pedido, rodou),
                   "registrar o modelo que respondeu");
  };
  a.iniciar(AppState::instance().store);
}

void prepararPermissoes(AppState&) {
  auto& p = Permissoes::instance();
  p.carregar();
  // The catalogue offers only what the project's permissions and plan mode allow.
  ligarZonaDoCatalogo();
  // A planning turn's reads answer through the bounded plan reads only.
  ligarModoPlanoNoExecutor();
  ligarMcpNoExecutor();
  // The notes vault answers its own tools; its writes ask through this gate.
  Ferramentas::instance().vizinhos.obsidian = [](std::string nome,
                                                 nlohmann::ordered_json args) -> base::Tarefa<ResultadoDeModulo> {
    auto chamada = CofreObsidian::instance().executar(std::move(nome), std::move(args));
    CofreObsidian::Resultado r = co_await std::move(chamada);
    co_return ResultadoDeModulo{r.ok, std::move(r.rotulo), std::move(r.saida)};
  };
  ferramentas::efeitoDoCofre = [](const std::string& nome) { return CofreObsidian::escreve(nome); };
  // The inbox tools read this process's inbox; a send asks the person through the gate's question.
  FerramentasDeMensagens::instance().usar(MensagensEstado::instance());
  Ferramentas::instance().vizinhos.mensagens = [](std::string nome,
                                                  nlohmann::ordered_json args) -> base::Tarefa<ResultadoDeModulo> {
    auto chamada = FerramentasDeMensagens::instance().executar(std::move(nome), std::move(args));
    FerramentasDeMensagens::Resultado r = co_await std::move(chamada);
    co_return ResultadoDeModulo{r.ok, std::move(r.rotulo), std::move(r.saida)};
  };
  p.aoPerguntar = [](Capacidade c, std::string motivo) -> base::Tarefa<bool> {
    Navegador* n = Navegador::raiz();
    if (!n || !n->temTelaAtual()) co_return false;
    co_await _avisarQuePrecisaDeVoce(motivo);
    auto pedido = permissoes_page::pedirAutorizacao(n, c, motivo, ContextoDeEdicao::cancelamento());
    co_return co_await StatusDasConversas::instance().aguardandoEnquanto(std::move(pedido));
  };
  p.aoAprovarEdicao = [](std::string oque, std::string porque) -> base::Tarefa<bool> {
    Navegador* n = Navegador::raiz();
    if (!n || !n->temTelaAtual()) co_return false;
    co_await _avisarQuePrecisaDeVoce(t("Aprovar antes de gravar"));
    auto pedido = permissoes_page::pedirAutorizacao(n, Capacidade::arquivos, oque + "\n\n" + porque,
                                                    ContextoDeEdicao::cancelamento(), true);
    co_return co_await StatusDasConversas::instance().aguardandoEnquanto(std::move(pedido));
  };
}

void prepararFerramentasDeArquivo() {
  registrarFerramentaDeComando();
  // Which program a failed command lacked is known only to the app layer.
  Ferramentas::instance().vizinhos.ferramentaAusente = [](const std::string& comando, const std::string& saida) {
    return ferramentaAusenteEm(comando, saida);
  };
  registrarFerramentasDePagina();
  registrarFerramentaDeValidacao();
  registrarFerramentasDoAparelho();
  ligarControleAparelhoDaPlataforma();
  aberturaNoAparelho() = [](std::string uri) {
    return abrirUriNoAparelho(std::move(uri), cartoes::lancarDesanexado);
  };
  registrarFerramentasDoNavegador();
  galeria::instalarLeitoresDasFerramentas();
  registrarFerramentasDeConversa();
  registrarFerramentasDeTrabalho();
  registrarFerramentasDeLinguagem();
  registrarPesquisaNaInternet();
  registrarCapturaLocal();
  registrarFerramentasDoProjeto();
  registrarFerramentasDeGit();
  try {
    iniciarFerramentasDeArquivo();
  } catch (const std::exception& e) {
    // A vault that cannot be read now leaves the tools usable; undo says why later.
    g_warning("[ferramentas] cofre dos turnos: %s", e.what());
  }
}

void prepararPerguntas(AppState&) {
  PerguntasAPessoa::instance().mostrarPergunta = [](PerguntaParaPessoa p) -> base::Tarefa<std::optional<std::string>> {
    Navegador* n = Navegador::raiz();
    if (!n || !n->temTelaAtual()) co_return std::nullopt;
    co_await _avisarQuePrecisaDeVoce(p.pergunta);
    auto pedido = pergunta_pessoa_dialogo::pedirRespostaDaPessoa(n, std::move(p));
    co_return co_await StatusDasConversas::instance().aguardandoEnquanto(std::move(pedido));
  };
}

void vigiarStatusDasConversas(AppState& s) {
  static auto* missoes = new base::OuvivelPorFuncoes(
      [](base::Ouvivel::Ouvinte o) { return MissoesLongas::instance().adicionarOuvinte(std::move(o)); },
      [](base::Ouvivel::Id id) { MissoesLongas::instance().removerOuvinte(id); });
  StatusDasConversas::instance().vigiar({&s, &Tarefas::instance(), missoes}, conversaEmFoco,
                                        [&s] { return s.trabalhoDasConversasNaLista(); });
}

base::Tarefa<void> prepararAreaDeTrabalho(AppState& s) {
  auto& a = AreaTrabalho::instance();
  a.conversaAtual = conversaEmFoco;
  a.modoZu = [&s] { return s.zu(); };
  a.modoCodigo = [&s] { return s.current && s.modoCodigoDe(&*s.current); };
  // Copies of remote files an earlier run left behind.
  copias_temporarias::limparSobras();
  co_await a.carregar(s.store);
}

void iniciarIntegracaoNavegador() {
  IntegracaoNavegador::instance().aoInvalidarCodigo = [] {
    avisarNoTopo(AvisoNoTopo{.texto = t("O código de pareamento foi cancelado depois de tentativas erradas. Gere um novo código se você está conectando um navegador."),
                             .duracao = std::chrono::seconds(8)});
  };
  base::disparar(IntegracaoNavegador::instance().iniciar(AppState::instance().store), "integração com o navegador");
}

void darOperacoesDoNavegador(AppState& s) {
  auto& f = Ferramentas::instance();
  f.pesquisarNaConta = [&s](std::string consulta, int limite) -> base::Tarefa<nlohmann::json> {
    auto resultados = co_await s._pesquisarInternetNaCasa(std::move(consulta), limite);
    nlohmann::json lista = nlohmann::json::array();
    for (const auto& r : resultados)
      lista.push_back({{"titulo", r.titulo}, {"url", r.url}, {"trecho", r.trecho}, {"fonte", r.fonte}});
    co_return lista;
  };
  f.lerAbaAtiva = [](std::optional<std::string> conversa) -> base::Tarefa<std::optional<std::string>> {
    auto lida = co_await IntegracaoNavegador::instance().lerAbaAtiva();
    if (lida) co_return lida;
    auto doApp = Navegadores::instance().de(conversa).conteudoDaAbaAtiva();
    auto conteudo = co_await std::move(doApp);
    co_return conteudo;
  };
  f.agirNoNavegador = [](std::string acao, nlohmann::json argumentos) {
    return IntegracaoNavegador::instance().agir(std::move(acao), std::move(argumentos));
  };
  f.capturarAbaAtiva = []() -> base::Tarefa<std::optional<std::string>> {
    auto png = co_await IntegracaoNavegador::instance().capturarAbaAtiva();
    if (!png) co_return std::nullopt;
    auto salva = co_await imagem_compacta::guardarImagemCompactada(std::move(*png));
    co_return nlohmann::json{{"path", salva.caminho}, {"mime", salva.mime}, {"bytes", salva.tamanho}}.dump();
  };
}

base::Tarefa<void> restaurarJanela() { co_await _restaurarJanela(); }

void mostrarArranqueQuebrado(motor::Aplicativo* app, const std::string& erro, const std::string& pilha) {
  zerezi::mostrarArranqueQuebrado(app, erro, pilha);
}

base::Tarefa<void> ocultarBarraDoSistema() { co_await GerenciadorDeJanelas::instance().ocultarBarraDeTitulo(false); }

void rodarVista(motor::Aplicativo* app, const std::optional<ConfigFlutuante>& flutuante) {
  OpcoesDaVista o;
  o.barraPropria = !flutuante;
  o.versao = registry::versaoDoApp();
  // Ctrl+, opens the same settings as the rail's button.
  o.paginaDeAjustes = [] { return SettingsPage(AppState::instance(), "conta"); };
  o.relatarProblema = [] { RelatarPage::abrir(Navegador::raiz()); };
  if (flutuante) o.paginaInicial = ChatPage(AppState::instance(), FormaDoChat::flutuante);
  zerezi::rodarVista(app, std::move(o));
}

void iniciarVigiaDeTravamento(AppState& s, motor::Aplicativo* app) {
  auto& v = VigiaDeTravamento::instance();
  v.retrato = [&s] { return s.retratoParaVigia(); };
  // A stall is diagnosed, reported and, while tasks run, protects the computer.
  DiagnosticoDeTravamento::ligar();
  vigiarQuadrosDaJanela(app->conteudo());
  v.iniciar();
}

void sairAosSinaisDeFim() {
  // Left to their default, these end the process with the database's WAL
  // beside it and without the last backup.
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        sinal,
        [](gpointer) -> gboolean {
          _sairSemPerguntar();
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
}

void vigiarJanelaPrincipal(const ConfigFlutuante& config) {
  ConfigJanelaFlutuante c;
  c.conversaId = config.conversaId;
  c.heartbeat = config.arquivoDoPulso;
  c.banco.porta = config.portaDoBanco;
  c.banco.token = config.tokenDoBanco;
  escopoDoArranque().disparar(janelas_flutuantes::vigiarJanelaPrincipal(
                        c, [] { base::disparar(GerenciadorDeJanelas::instance().destruir(), "fechar a janela"); }),
                    "vigia da janela principal");
}

void ligarServicosDepoisDoQuadro(AppState& s) {
  // The main window's focus and minimising drive the live stream and the catch-up on return.
  if (!processo::janelaSecundaria()) {
    static auto* ciclo [[maybe_unused]] = new OuvinteDoCicloDaJanela(s);
  }
  escopoDoArranque().disparar(_ligarBandeja(), "bandeja");
  EquipeEstado::instance().ligar();
  avisos_da_equipe::ligarCaixaDaEquipe(Navegador::raiz());
  escopoDoArranque().disparar(ChatCompartilhado::instance().ligar(), "chat compartilhado");
  // The chat page paces its typing signal; the service sends it to the room.
  vida_da_pagina::DigitacaoNoCompartilhado::envio() = [](const std::string& sala) {
    ChatCompartilhado::instance().digitandoNaSala(sala);
  };
  ligarMensagens(s);
  ligarEquipe(s);
  ligarMascoteDoDesktop(s);
  ligarRotinasDasDazudirs(s);
  darGanchosAsDazudirs(s);
  ligarAlertasEHumorDasDazudirs(s);
  DazudirsEstado::instance().instalarPreferencias();
  darGanchosAConversaDaDazudir(s);
  DazudirsEstado::instance().ligar();
}

void iniciarDeepLinks(AppState& s, const std::vector<std::string>& args) {
  auto& d = DeepLinks::instance();
  d.abrirVersaoNova = [] { _abrirVersaoNova(); };
  d.abrirLinkDoAviso = [](std::string link) { _abrirLinkDoAviso(link); };
  escopoDoArranque().disparar(zerezi::iniciarDeepLinks(s, args), "links do aplicativo");
}

void darLinkDoAvisoAoPush() {
  PushZerezi::instance().abrirLink = [](std::string link) { _abrirLinkDoAviso(link); };
}

} // namespace zerezi::arranque
