// The neighbour services the boot and the shutdown call.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/janela/avisos_de_tarefas.hpp"
#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/chat/midias/guardar_imagem_gerada.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "app/midias/arquivos_da_midia.hpp"
#include "app/sugestoes/sugestoes_de_chat.hpp"
#include "app/video/cliente_do_video.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/documentos/cofre_obsidian.hpp"
#include "core/ferramentas/conversa/conversa_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/pesquisa_web.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_estado.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/missoes/executores_externos.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/deve_avisar_fim_da_tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/provider_profile.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/missoes.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi::boot {

namespace {

base::Ouvivel::Id g_ouvinteDasMissoes = 0;
base::Ouvivel::Id g_ouvinteDaPesquisa = 0;
base::Ouvivel::Id g_ouvinteDoMcp = 0;
guint g_relogioExternos = 0;

std::string juntar(const std::vector<std::string>& itens, const char* sep) {
  std::string r;
  for (const auto& i : itens) {
    if (!r.empty()) r += sep;
    r += i;
  }
  return r;
}

// The last `n` UTF-16 units of `s`, never cutting a character.
std::string ultimosUtf16(const std::string& s, std::size_t n) {
  std::size_t unidades = 0;
  std::size_t i = s.size();
  while (i > 0) {
    std::size_t inicio = i - 1;
    while (inicio > 0 && (static_cast<unsigned char>(s[inicio]) & 0xC0) == 0x80) --inicio;
    std::size_t u = (static_cast<unsigned char>(s[inicio]) >= 0xF0) ? 2 : 1;
    if (unidades + u > n) break;
    unidades += u;
    i = inicio;
  }
  return s.substr(i);
}

// The last 200 characters of a long output, else all of it, else the command.
std::string corpoDaTarefa(const Tarefa& t) {
  if (t.saida.empty()) return t.comando;
  if (base::comprimentoUtf16(t.saida) > 200) return ultimosUtf16(t.saida, 200);
  return t.saida;
}

} // namespace

// The services that read the settings, in the order they are handed them;
// one list, so handing and taking back cannot drift apart.
template <typename Acao>
void cadaServicoDasPreferencias(Acao acao) {
  acao(Projetos::instance());
  acao(Mcp::instance());
  acao(McpEventosApi::instance());
  acao(Automacoes::instance());
  acao(Permissoes::instance());
  acao(Tarefas::instance());
  acao(Ferramentas::instance());
  acao(ServidorDePasta::instance());
  acao(Terminais::instance());
  acao(PerfisAgente::instance());
}

void entregarOStore(Store& store) {
  cadaServicoDasPreferencias([&](auto& servico) { servico.usar(store); });
}

void recolherOStore() {
  cadaServicoDasPreferencias([](auto& servico) { servico.soltar(); });
}

void esquecerMemoriaDosProjetosAoTrocarDeConta(AppState& s) {
  // The state's own listener: it goes with the state.
  s.adicionarOuvinte([&s, geracao = s.store.geracaoDaConta()]() mutable {
    if (s.store.geracaoDaConta() == geracao) return;
    geracao = s.store.geracaoDaConta();
    CoordenadorMemoriaProjeto::instance().limpar();
  });
}

void instalarGanchosGlobais(AppState& s) {
  esquecerMemoriaDosProjetosAoTrocarDeConta(s);
  s._instalarGanchosDosProjetos();
  s.instalarEntregaEmOutroChat();
  ligarConvitesDasFerramentas();
}

void comecarPerfisDeAgente(AppState& s) {
  base::disparar(PerfisAgente::instance().carregar(s.store), "carregar os perfis de agente");
}

base::Tarefa<void> carregarMissoesLongas(AppState& s) {
  auto& m = MissoesLongas::instance();
  if (g_ouvinteDasMissoes) m.removerOuvinte(g_ouvinteDasMissoes);
  g_ouvinteDasMissoes = 0;
  co_await m.carregar();
  g_ouvinteDasMissoes = m.adicionarOuvinte([&s] { s._aoMudarMissoesLongas(); });
}

base::Tarefa<void> carregarPesquisaWeb(AppState& s) {
  auto& p = PesquisaWeb::instance();
  if (g_ouvinteDaPesquisa) p.removerOuvinte(g_ouvinteDaPesquisa);
  g_ouvinteDaPesquisa = 0;
  co_await p.carregar(s.store);
  g_ouvinteDaPesquisa = p.adicionarOuvinte([&s] { s.notifyListeners(); });
}

void comecarProjetos() {
  auto carregar = []() -> base::Tarefa<void> {
    co_await Projetos::instance().carregar();
    co_await Projetos::instance().conferirPastas();
  };
  base::disparar(carregar(), "carregar os projetos");
}

void darGanchosDeTrabalhadores(AppState& s) {
  auto& t = Tarefas::instance();
  t.executarTrabalhador = [&s](Tarefa x) { return s._executarTrabalhador(std::move(x)); };
  t.orientarTrabalhador = [&s](Tarefa x, std::string texto) { return s._orientarTrabalhador(std::move(x), std::move(texto)); };
  t.retomarTrabalhador = [&s](Tarefa x) { return s._retomarTrabalhador(std::move(x)); };
  t.pausarTrabalhador = [&s](Tarefa x) { return s._pausarTrabalhador(std::move(x)); };
  t.cancelarTrabalhador = [&s](Tarefa x) { return s._cancelarTrabalhador(std::move(x)); };
  t.fotografarDelegacao = [&s](std::string id) { return s._fotografarDelegacao(std::move(id)); };
  t.validarAreaParalela = [](const Tarefa& x) { return GitParalelo().validarGravada(x.areaParalela); };
  // A conversation of the loaded list or the open one, of the signed-in
  // local account (a conversation without one belongs to a device-local account).
  t.visivel = [&s](const std::string& id) {
    const std::string local = base::minusculas(base::aparar(s.store.contaLocal()));
    const auto daConta = [&local](const Conversation& c) {
      const std::string conta = base::minusculas(base::aparar(c.conta));
      return conta.empty() ? local.empty() || donoConvidado(local) : conta == local;
    };
    if (s.current && s.current->id() == id) return daConta(*s.current);
    for (const auto& c : s.conversations)
      if (c.id() == id) return daConta(c);
    return false;
  };
  t.contaDaConversa = [&s](std::string id) -> base::Tarefa<std::optional<std::string>> {
    auto ler = s.db.getConversation(std::move(id));
    const auto conversa = co_await std::move(ler);
    if (!conversa) co_return std::nullopt;
    co_return conversa->conta;
  };
}

base::Tarefa<void> carregarTarefas(Db& db) {
  co_await Tarefas::instance().carregarComandos();
  co_await Tarefas::instance().carregarAgentes(&db);
}

base::Tarefa<void> carregarEquipesDeAgentes(AppState&) {
  auto& c = CoordenadorEquipes::instance();
  // The awaited task is named first: GCC 12 miscompiles `co_return co_await`
  // of a temporary. Fronts started after the team's turn ended keep its
  // settings.
  c.iniciarTrabalhador = [](const PlanoEquipeAgentes& plano, const FrenteAgente& frente,
                            std::string instrucao) -> base::Tarefa<Tarefa> {
    auto iniciar = Tarefas::instance().iniciarTrabalhador(
        plano.conversaId, std::move(instrucao), frente.titulo, juntar(frente.ownership, ", "), frente.orcamentoTokens,
        plano.permissoesHerdadas.empty() ? Permissoes::instance().fotografia() : plano.permissoesHerdadas,
        frente.perfilId);
    Tarefa t = co_await std::move(iniciar);
    co_return t;
  };
  co_await c.carregar();
}

base::Tarefa<void> carregarCatalogoDePlugins() { co_await CatalogoPluginsZerezi::instance().carregar(); }

base::Tarefa<void> carregarHooks(AppState&) { co_await CatalogoHooksZerezi::instance().carregar(); }

base::Tarefa<void> carregarExecutoresExternos(AppState& s) {
  auto& catalogo = CatalogoExecutoresExternos::instance();
  co_await catalogo.carregar();
  auto& execucoes = ExecucoesExternas::instance();
  execucoes.criarCliente = [&s](const ConfiguracaoExecutorExterno& c) {
    c.validar();
    return ClienteExecutorExterno(c, transporteHttpExecutorExterno(cofreDoExecutorNaLoja(s.store).ler));
  };
  // The home cloud is one more executor once the account connects it.
  projetosRemotos(s).registrarNuvemDaCasa = [](std::string baseUrl) -> base::Tarefa<void> {
    co_await CatalogoExecutoresExternos::instance().registrarNuvemDaCasa(std::move(baseUrl));
  };
  co_await execucoes.carregar();
  if (!g_relogioExternos) {
    g_relogioExternos = g_timeout_add_seconds(
        10,
        [](gpointer) -> gboolean {
          base::disparar(ExecucoesExternas::instance().reconciliar(CatalogoExecutoresExternos::instance()),
                         "reconciliar as execuções externas");
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
  // Unconfirmed submissions from before a restart go out again now, without
  // holding up the start.
  base::disparar(execucoes.reconciliar(catalogo), "reconciliar as execuções externas");
}

base::Tarefa<void> carregarAutomacoes(AppState& s, const std::string& idAparelho) {
  auto& automacoes = Automacoes::instance();
  // The automation is copied in: the store's record may change while the
  // worker starts. Empty profile, provider and model: the conversation's own.
  automacoes.executor = [](const Automacao& a) -> base::Tarefa<std::string> {
    const Automacao automacao = a;
    auto montar = MissoesDaDazudir::instrucao(automacao);
    std::string instrucao = co_await std::move(montar);
    std::map<std::string, std::string> semPermissoesHerdadas;
    auto iniciar = Tarefas::instance().iniciarTrabalhador(automacao.conversaId, std::move(instrucao), automacao.titulo,
                                                          std::string(), 0, std::move(semPermissoesHerdadas),
                                                          automacao.perfil, automacao.provedorId, automacao.modelo);
    Tarefa t = co_await std::move(iniciar);
    co_return t.id;
  };
  automacoes.podeDespachar = [&s](const Automacao& a) -> std::optional<bool> {
    if (!s.prontoParaAutomacoes) return false;
    if (!a.dazudirId.empty()) return DazudirsEstado::instance().podeExecutarRotina(a);
    return true;
  };
  automacoes.aparelhoId = idAparelho;
  automacoes.sincronizarConta = [&s] {
    base::disparar([](AppState* e) -> base::Tarefa<void> { co_await e->sincronizarAutomacoesConta(); }(&s),
                   "sincronizar as automações");
  };
  co_await automacoes.carregar();
}

void carregarChavesConhecidas(AppState& s) {
  auto& chaves = ChavesConhecidas::instance();
  chaves.carregar(s.store.chavesConhecidas());
  chaves.aoGravar = [&s](std::string texto) { return s.store.setChavesConhecidas(texto); };
}

void ganchoDeTarefaConcluida(AppState& s) {
  Tarefas::aoConcluir() = [&s](const Tarefa& t) {
    CoordenadorEquipes::instance().sincronizarTarefa(t);
    // Every task that ends, also the person's own automations' runs: the
    // companion's report first, then the store's record of the end.
    base::disparar(DazudirsEstado::instance().finalizarTarefaDaRotina(t), "fim da tarefa da rotina");
    base::disparar(s._aoTerminarTarefaDaMissao(t), "fim da tarefa da missão");
    bool daAutomacao = false;
    for (const auto& a : Automacoes::instance().itens()) {
      if (!a.dazudirId.empty() && a.ultimaTarefaId == t.id) daAutomacao = true;
    }
    if (!deveAvisarFimDaTarefa(t, {.emPrimeiroPlano = s.emPrimeiroPlano, .daAutomacao = daAutomacao})) return;
    std::string titulo = t.titulo + (t.terminouBem() ? " — pronto" : std::string(" — ") + nomeDoEstado(t.estado));
    base::disparar(Notificacoes::instance().avisar(titulo, corpoDaTarefa(t), idDoAvisoDaTarefa(t.conversaId)),
                   "aviso de fim da tarefa");
  };
}

void prepararCasa() { base::disparar(CasaZerezi::preparar(), "preparar a casa"); }
void comecarMcp(AppState& s) {
  auto& m = Mcp::instance();
  m.aoMudarFilaDaConta = [&s]() -> base::Tarefa<void> { co_await s.sincronizarMcps(); };
  m.escopoDaConversa = [&s](std::string id) { return s.escopoMcpDaConversa(std::move(id)); };
  m.gravarCopiaNaCasa = [](std::string texto) {
    base::disparar(CasaZerezi::gravarRetrato("mcps", "servidores.json", std::move(texto)), "copiar os servidores MCP");
  };
  if (g_ouvinteDoMcp) m.removerOuvinte(g_ouvinteDoMcp);
  g_ouvinteDoMcp = m.adicionarOuvinte([&s] { s.notifyListeners(); });
  auto carregar = []() -> base::Tarefa<void> {
    co_await Mcp::instance().carregar();
    Mcp::instance().acordar();
  };
  base::disparar(carregar(), "carregar os servidores MCP");
}
void darCredencialAsMensagens(AppState& s) {
  MensagensApi::instance().usar([&s]() -> base::Tarefa<std::optional<MensagensApi::Credencial>> {
    const ProviderProfile* p = s.syncProvider();
    if (!p) co_return std::nullopt;
    std::string endereco = p->baseUrl;
    auto leitura = s.keyOf(p->id());
    std::string chave = co_await std::move(leitura);
    if (chave.empty()) co_return std::nullopt;
    MensagensApi::Credencial credencial{std::move(endereco), std::move(chave)};
    co_return credencial;
  });
  // Bridged site-chat sends carry the sender's name.
  MensagensApi::usarNome([&s] { return s.conta ? s.conta->nome : std::string(); });
  // The MCP events client speaks to the service with the same credential.
  McpEventosApi::usarCredencial([]() -> base::Tarefa<std::optional<McpEventosApi::Credencial>> {
    auto c = co_await MensagensApi::instance().credencial();
    if (!c) co_return std::nullopt;
    co_return McpEventosApi::Credencial{std::move(c->endereco), std::move(c->chave)};
  });
}
namespace equipe_no_boot {

constexpr const char* kEquipeAtiva = "equipe_ativa";

// A store not open yet keeps nothing; the choice still holds in memory.
base::Tarefa<void> gravarEquipeAtiva(Store& store, std::string id) {
  if (!store.pronto()) co_return;
  auto gravar = store.preferencias().gravar(kEquipeAtiva, std::move(id));
  co_await std::move(gravar);
}

} // namespace equipe_no_boot

void darContaAEquipe(AppState& s) {
  EquipeApi::usarChave([&s](std::string provedor) { return s.keyOf(std::move(provedor)); });
  EquipeEstado::instance().usar({
      .contaAtual = [&s]() -> std::optional<std::string> {
        if (!s.conta || s.conta->id.empty()) return std::nullopt;
        return s.conta->id;
      },
      .ouvirConta = [&s](std::function<void()> ouvinte) { nucleo(s).adicionarOuvinte(std::move(ouvinte)); },
      .lerEquipeAtiva = [&s]() -> std::optional<std::string> {
        if (!s.store.pronto()) return std::nullopt;
        return s.store.preferencias().texto(equipe_no_boot::kEquipeAtiva);
      },
      .gravarEquipeAtiva = [&s](std::string id) { return equipe_no_boot::gravarEquipeAtiva(s.store, std::move(id)); },
  });
}
void ligarChatDaSala(AppState& s) {
  ChatCompartilhado& chat = ChatCompartilhado::instance();
  filasDoEstado(s).ligarChatCompartilhado(chat);
  // The media hooks come from families the queues' room does not reach.
  ChatCompartilhado::Ganchos g = chat.ganchos();
  g.pastasDeMidia = [] {
    std::vector<std::string> pastas = biblioteca::raizesDasMidias();
    for (auto pasta : {&midias::pastaPrivadaDasMidias, &pastaPrivadaDaBiblioteca, &pastaDosVideosGerados}) {
      try {
        pastas.push_back(pasta());
      } catch (const std::exception&) {
        // A folder that cannot be made holds nothing to publish.
      }
    }
    return pastas;
  };
  g.baixarMidiaPrivada = [&s](std::string fonte) { return midias::baixarMidiaPrivadaDaConta(s, std::move(fonte)); };
  chat.usar(std::move(g));
}
void carregarCofreDeNotas(AppState& s) {
  base::disparar(CofreObsidian::instance().carregar(s.store), "carregar o cofre de notas");
}
base::Tarefa<void> verificarAutomacoesVencidas() { co_await Automacoes::instance().verificarVencidas(); }

void soltarGanchos(AppState& s) {
  if (g_ouvinteDasMissoes) MissoesLongas::instance().removerOuvinte(g_ouvinteDasMissoes);
  if (g_ouvinteDaPesquisa) PesquisaWeb::instance().removerOuvinte(g_ouvinteDaPesquisa);
  if (g_ouvinteDoMcp) Mcp::instance().removerOuvinte(g_ouvinteDoMcp);
  g_ouvinteDasMissoes = g_ouvinteDaPesquisa = g_ouvinteDoMcp = 0;
  Tarefas::aoConcluir() = nullptr;
  // Desk clients made after this state is gone must not listen to it.
  if (AtendimentoCliente::fonteDaConta() == &nucleo(s)) AtendimentoCliente::usarFonteDaConta(nullptr);
  filasDoEstado(s).desligarChatCompartilhado();
  EquipeEstado::instance().dispose();
  EquipeEstado::instance().usar({});
  EquipeApi::usarChave({});
  recolherOStore();
  auto& t = Tarefas::instance();
  t.executarTrabalhador = nullptr;
  t.orientarTrabalhador = nullptr;
  t.retomarTrabalhador = nullptr;
  t.pausarTrabalhador = nullptr;
  t.cancelarTrabalhador = nullptr;
  t.fotografarDelegacao = nullptr;
  t.validarAreaParalela = nullptr;
  t.contaDaConversa = nullptr;
  t.visivel = nullptr;
  t.chaveDoDono = nullptr;
  t.contaLocal = nullptr;
  Ferramentas::instance().entregarEmOutroChat = nullptr;
  registroDeConvitesDeChat() = nullptr;
  Automacoes::instance().podeDespachar = [](const Automacao&) -> std::optional<bool> { return false; };
  Automacoes::instance().sincronizarConta = nullptr;
  ExecucoesExternas::instance().criarCliente = nullptr;
  projetosRemotos(s).registrarNuvemDaCasa = nullptr;
  soltarArquivoDaCasa(s);
  Mcp::instance().aoMudarFilaDaConta = nullptr;
  Mcp::instance().escopoDaConversa = nullptr;
  Mcp::instance().gravarCopiaNaCasa = nullptr;
  if (g_relogioExternos) g_source_remove(g_relogioExternos);
  g_relogioExternos = 0;
}

void pararDeOuvirMissoes(AppState&) {
  if (g_ouvinteDasMissoes) MissoesLongas::instance().removerOuvinte(g_ouvinteDasMissoes);
  g_ouvinteDasMissoes = 0;
}

void cancelarTemporizadores(AppState& s) {
  if (g_relogioExternos) g_source_remove(g_relogioExternos);
  g_relogioExternos = 0;
  // The event stream, its reconnect and the device heartbeat end with the state.
  s.desligarEventos();
  s._pararBatimento();
}

base::Tarefa<void> encerrarServicos(AppState&) {
  co_await Automacoes::instance().encerrar();
  co_await CoordenadorEquipes::instance().aguardarPendencias();
  co_await Tarefas::instance().pararTudo();
  co_await MissoesLongas::instance().salvamentoPendente();
  co_await Mcp::instance().fecharTodos();
  co_await Terminais::instance().fecharTodos();
  co_await Projetos::instance().fechar();
  // PHP preview children would outlive the application otherwise.
  co_await ServidorPrevia::encerrar();
}

} // namespace zerezi::boot
