// The boot of the main process's state: the local part awaited in a fixed
// order, then the network part in the background.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/presets/presets.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string nomeDaCasa() {
  const Preset* p = presets::presetById("zerezi");
  if (p && !p->nome.empty()) return std::string(p->nome);
  return "Zerezi (Tamsel)";
}

} // namespace

namespace boot {

void seguirEnderecoDoServico(std::vector<ProviderProfile>& providers, const std::string& endereco) {
  if (endereco.empty()) return;
  for (auto& p : providers) {
    if (p.ziVidu || p.presetId == "zerezi") p.baseUrl = endereco;
  }
}

} // namespace boot

void AppState::passo(const char* nome) {
  if (aoPassoDoBoot) aoPassoDoBoot(nome);
}

base::Tarefa<void> AppState::boot() {
  passo("ganchos");
  boot::instalarGanchosGlobais(*this);

  passo("preferencias");
  co_await store.init();

  passo("perfis_agente");
  boot::comecarPerfisDeAgente(*this);

  passo("missoes_longas");
  co_await boot::carregarMissoesLongas(*this);

  passo("id_aparelho");
  std::string idAparelho = co_await garantirIdAparelho();

  passo("pesquisa_web");
  co_await boot::carregarPesquisaWeb(*this);

  passo("projetos");
  boot::comecarProjetos();

  resumosConversas = store.resumosConversas();

  passo("execucoes_interrompidas");
  co_await recuperarExecucoesInterrompidas();

  passo("tarefas");
  boot::darGanchosDeTrabalhadores(*this);
  co_await boot::carregarTarefas(db);

  passo("equipes_de_agentes");
  co_await boot::carregarEquipesDeAgentes(*this);

  passo("plugins");
  co_await boot::carregarCatalogoDePlugins();

  passo("hooks");
  _registrarExecutoresDeHook();
  co_await boot::carregarHooks(*this);

  passo("executores_externos");
  co_await boot::carregarExecutoresExternos(*this);

  passo("automacoes");
  co_await boot::carregarAutomacoes(*this, idAparelho);

  passo("chaves_conhecidas");
  boot::carregarChavesConhecidas(*this);

  if (std::string dono = contaDasConversas(); !dono.empty()) {
    passo("adotar_sem_dono");
    co_await db.adotarSemDono(dono);
  }

  passo("push");
  _ligarPush();
  boot::ganchoDeTarefaConcluida(*this);
  boot::prepararCasa();
  boot::instalarArquivoDaCasa(*this);

  passo("mcp");
  boot::comecarMcp(*this);
  boot::darCredencialAsMensagens(*this);
  boot::darContaAEquipe(*this);
  boot::ligarChatDaSala(*this);
  if (!store.mcpConversasLegadas()) {
    std::vector<std::string> legadas;
    for (const auto& [id, servidores] : store.mcpsPorConversa()) {
      if (!id.empty() && !servidores.empty()) legadas.push_back(id);
    }
    co_await store.setMcpConversasLegadas(legadas);
  }

  passo("idioma");
  Idioma::iniciar(store);
  boot::carregarCofreDeNotas(*this);

  passo("provedores");
  themeMode = store.themeMode();
  providers = store.loadProviders();
  boot::seguirEnderecoDoServico(providers, enderecoDoServicoPeloAmbiente());

  passo("retrato_da_conta");
  const bool temSync = syncProvider() != nullptr;
  std::optional<std::string> retrato;
  if (auto r = store.retratoConta()) retrato = r->dump();
  conta = contaDoRetratoLocal(store.contaLocal(), retrato, temSync);
  avatar = conta ? _lerAvatar(conta->avatarUrl) : std::nullopt;
  restaurandoConta = temSync && !conta;

  if (const ProviderProfile* casa = provedorDaCasa()) {
    const std::string nome = nomeDaCasa();
    if (casa->name != nome) {
      passo("renomear_casa");
      for (auto& p : providers) {
        if (p.id() == casa->id()) p.name = nome;
      }
      co_await store.saveProviders(providers);
    }
  }

  passo("agrupamento");
  // Always by project after a start.
  agrupamento = Agrupamento::projeto;
  if (store.agrupamentoSalvo().value_or("projeto") != "projeto") co_await store.setAgrupamento("projeto");
  {
    auto recolhidos = store.gruposRecolhidos();
    gruposRecolhidos = std::set<std::string>(recolhidos.begin(), recolhidos.end());
  }

  passo("espaco");
  base::disparar(sincronizarEspaco(), "sincronizar o espaço no boot");

  passo("memorias");
  totalMemorias = co_await db.countMemorias(contaDasConversas());

  passo("lista");
  co_await refreshConversations();

  base::disparar(sincronizarImportacoesExternas(), "reimportar as conversas de fora");

  passo("ultima_conversa");
  if (auto ativa = store.activeConversationId(); ativa && !ativa->empty()) {
    if (co_await db.conversationExists(*ativa)) {
      co_await openConversation(*ativa, {.notify = false, .persistirComoAtiva = true});
    }
  }

  passo("pronto");
  prontoParaAutomacoes = true;
  co_await boot::verificarAutomacoesVencidas();
  notifyListeners();

  _recuperarMissoesLongas();

  passo("fim");
  escopo_.disparar(_capacidadesEParteDeRede(), "parte de rede do boot");
}

base::Tarefa<void> AppState::_capacidadesEParteDeRede() {
  try {
    co_await revisarCapacidades();
    co_await _parteDeRede();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (restaurandoConta) {
      restaurandoConta = false;
      notifyListeners();
    }
    g_debug("[conta] não concluí a restauração no boot: %s", e.what());
  }
}

base::Tarefa<void> AppState::_parteDeRede() {
  if (const ProviderProfile* ativo = activeProvider(); ativo && ehDaCasa(*ativo)) {
    try {
      ProviderProfile* alvo = nullptr;
      for (auto& p : providers) {
        if (p.id() == ativo->id()) alvo = &p;
      }
      if (alvo) co_await fetchModels(alvo);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[modelos] nao atualizei o contexto no boot: %s", e.what());
    }
  }
  if (!syncProvider()) {
    if (restaurandoConta) {
      restaurandoConta = false;
      notifyListeners();
    }
    passo("rede_sem_sync");
    co_return;
  }
  passo("rede_conta");
  auto carregada = co_await carregarConta(true);
  co_await sincronizarMcps();
  base::disparar(registrarAparelho(), "registrar o aparelho");
  if (carregada && syncProvider()) base::disparar(conferirServidorDoDitado(), "conferir o servidor de ditado");
  _ligarServidorDaCasa();

  if (store.autoSync()) {
    passo("rede_sincronizar");
    // Without an account (or its count) a short walk, as after saving the provider.
    const int paginas =
        paginasParaSincronizarConta(carregada && carregada->conversationCount ? *carregada->conversationCount : 0);
    co_await sincronizar(paginas);
  } else {
    co_await sincronizarEspaco();
  }
  co_await sincronizarMemorias();
  if (store.tempoReal()) co_await ligarEventos();
  co_await atualizarNaoLidas();
  passo("rede_fim");
}

} // namespace zerezi
