#include "data/preferencias/store.hpp"

#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/registros/provider_profile.hpp"
#include "store_fixture.hpp"

namespace {

using teste::StoreTest;
using zerezi::PerfilTarefaLonga;
using zerezi::Store;
using zerezi::ValorDePreferencia;

TEST_F(StoreTest, PadroesSemNadaGuardado) {
  struct Caso {
    const char* nome;
    std::function<ValorDePreferencia(Store&)> ler;
    ValorDePreferencia esperado;
  };
  const Caso casos[] = {
      {"autoSync", [](Store& s) { return s.autoSync(); }, true},
      {"chaveNaNuvem", [](Store& s) { return s.chaveNaNuvem(); }, false},
      {"defaultZu", [](Store& s) { return s.defaultZu(); }, false},
      {"defaultVision", [](Store& s) { return s.defaultVision(); }, true},
      {"sendOnEnter", [](Store& s) { return s.sendOnEnter(); }, true},
      {"ocultarConteudoDosAvisos", [](Store& s) { return s.ocultarConteudoDosAvisos(); }, false},
      {"pushLigado", [](Store& s) { return s.pushLigado("tarefa"); }, true},
      {"defaultWeb", [](Store& s) { return s.defaultWeb(); }, true},
      {"compactLimit", [](Store& s) { return s.compactLimit(); }, std::int64_t{12000}},
      {"memoriaCada", [](Store& s) { return s.memoriaCada(); }, std::int64_t{8}},
      {"worktreesLimite", [](Store& s) { return s.worktreesLimite(); }, std::int64_t{15}},
      {"duracao", [](Store& s) { return s.duracaoMaximaTarefaLongaMinutos(); }, std::int64_t{480}},
      {"orcamento", [](Store& s) { return s.orcamentoTarefaLongaCentavos(); }, std::int64_t{0}},
      {"fontScale", [](Store& s) { return s.fontScale(); }, 1.0},
      {"defaultThinking", [](Store& s) { return s.defaultThinking(); }, std::string("auto")},
      {"defaultWebMode", [](Store& s) { return s.defaultWebMode(); }, std::string("auto")},
      {"destinoPrevia", [](Store& s) { return s.destinoPrevia(); }, std::string("zerezi")},
      {"ultimoAbrirCom", [](Store& s) { return s.ultimoAbrirCom(); }, std::string("zerezi")},
      {"politicaSites", [](Store& s) { return s.politicaSitesNavegador(); }, std::string("perguntar")},
      {"perdaSsh", [](Store& s) { return s.perdaSshTarefaLonga(); }, std::string("aguardar")},
      {"politicaRede", [](Store& s) { return s.politicaRedeTarefaLonga(); }, std::string("permissoes")},
      {"personalidade", [](Store& s) { return s.personalidade(); }, std::string("amigavel")},
      {"estiloLista", [](Store& s) { return s.estiloLista(); }, std::string("nativo")},
      {"idioma", [](Store& s) { return s.idioma(); }, std::string()},
  };
  for (const auto& c : casos) EXPECT_EQ(c.ler(*store), c.esperado) << c.nome;

  EXPECT_EQ(store->themeMode(), zerezi::ModoDoTema::system);
  EXPECT_EQ(store->janela(), std::nullopt);
  EXPECT_EQ(store->activeProviderId(), std::nullopt);
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::recomendado);
  const auto& padrao = store->personalidadePersonalizada();
  EXPECT_EQ(padrao, Store::personalidadePersonalizadaPadrao());
  EXPECT_EQ(padrao.rfind("Você é o Zerezi, o assistente da casa.", 0), 0u);
  EXPECT_EQ(padrao.find("\n\n- Puxe assunto"), padrao.find('\n'));
  EXPECT_EQ(padrao.back(), '\n');
}

TEST_F(StoreTest, InteirosGuardadosSaoLimitadosNaLeitura) {
  struct Caso {
    const char* chave;
    std::int64_t guardado;
    std::function<std::int64_t(Store&)> ler;
    std::int64_t esperado;
  };
  const Caso casos[] = {
      {"worktrees_limite", 0, [](Store& s) { return s.worktreesLimite(); }, 15},
      {"worktrees_limite", -4, [](Store& s) { return s.worktreesLimite(); }, 15},
      {"worktrees_limite", 500, [](Store& s) { return s.worktreesLimite(); }, 100},
      {"worktrees_limite", 42, [](Store& s) { return s.worktreesLimite(); }, 42},
      {"tarefa_longa_orcamento_centavos", -1, [](Store& s) { return s.orcamentoTarefaLongaCentavos(); }, 0},
      {"tarefa_longa_orcamento_centavos", 1LL << 40, [](Store& s) { return s.orcamentoTarefaLongaCentavos(); },
       1073741824},
      {"tarefa_longa_duracao_minutos", 29, [](Store& s) { return s.duracaoMaximaTarefaLongaMinutos(); }, 30},
      {"tarefa_longa_duracao_minutos", 2881, [](Store& s) { return s.duracaoMaximaTarefaLongaMinutos(); }, 2880},
  };
  for (const auto& c : casos) {
    (void)prefs().gravar(c.chave, c.guardado);
    EXPECT_EQ(c.ler(*store), c.esperado) << c.chave << " = " << c.guardado;
  }
}

TEST_F(StoreTest, SettersLimitamAntesDeGuardar) {
  struct Caso {
    std::function<base::Tarefa<void>(Store&)> gravar;
    const char* chave;
    std::int64_t guardado;
  };
  const Caso casos[] = {
      {[](Store& s) { return s.setWorktreesLimite(0); }, "worktrees_limite", 15},
      {[](Store& s) { return s.setWorktreesLimite(500); }, "worktrees_limite", 100},
      {[](Store& s) { return s.setOrcamentoTarefaLongaCentavos(-250); }, "tarefa_longa_orcamento_centavos", 0},
      {[](Store& s) { return s.setDuracaoMaximaTarefaLongaMinutos(1); }, "tarefa_longa_duracao_minutos", 30},
  };
  for (const auto& c : casos) {
    base::rodar(c.gravar(*store));
    EXPECT_EQ(prefs().inteiro(c.chave), c.guardado) << c.chave;
  }
}

TEST_F(StoreTest, TextosEnumeradosVoltamAoPadrao) {
  struct Caso {
    const char* chave;
    const char* guardado;
    std::function<std::string(Store&)> ler;
    const char* esperado;
  };
  const Caso casos[] = {
      {"tamanho_cartoes_de_fontes", "large", [](Store& s) { return s.tamanhoDosCartoesDeFontes(); }, "medium"},
      {"tamanho_cartoes_de_fontes", "small", [](Store& s) { return s.tamanhoDosCartoesDeFontes(); }, "small"},
      {"estilo_links_da_conversa", "Tag", [](Store& s) { return s.estiloDosLinksDaConversa(); }, "subtle"},
      {"densidade_da_conversa", "compact", [](Store& s) { return s.densidadeDaConversa(); }, "compact"},
      {"layout_da_conversa", "wide", [](Store& s) { return s.layoutDaConversa(); }, "boxed"},
      {"tarefa_longa_politica_rede", "BLOQUEADA", [](Store& s) { return s.politicaRedeTarefaLonga(); }, "permissoes"},
      {"tarefa_longa_politica_rede", "bloqueada", [](Store& s) { return s.politicaRedeTarefaLonga(); }, "bloqueada"},
      {"tarefa_longa_perda_rede", "pausar", [](Store& s) { return s.perdaRedeTarefaLonga(); }, "pausar"},
      {"tarefa_longa_perda_ssh", "parar", [](Store& s) { return s.perdaSshTarefaLonga(); }, "aguardar"},
      {"estilo_lista", "grade", [](Store& s) { return s.estiloLista(); }, "nativo"},
      {"personalidade", "sarcastica", [](Store& s) { return s.personalidade(); }, "amigavel"},
      {"personalidade", "fria", [](Store& s) { return s.personalidade(); }, "fria"},
      {"tarefa_longa_perfil_v1", "turbo", [](Store& s) { return std::string(zerezi::nomeDoPerfil(s.perfilTarefaLonga())); },
       "recomendado"},
  };
  for (const auto& c : casos) {
    (void)prefs().gravar(c.chave, std::string(c.guardado));
    EXPECT_EQ(c.ler(*store), c.esperado) << c.chave << " = " << c.guardado;
  }

  (void)prefs().gravar("theme", std::string("Dark"));
  EXPECT_EQ(store->themeMode(), zerezi::ModoDoTema::system);
  (void)prefs().gravar("theme", std::string("dark"));
  EXPECT_EQ(store->themeMode(), zerezi::ModoDoTema::dark);

  base::rodar(store->setTamanhoDosCartoesDeFontes("enorme"));
  EXPECT_EQ(prefs().texto("tamanho_cartoes_de_fontes"), "medium");
  base::rodar(store->setPoliticaRedeTarefaLonga("Bloqueada"));
  EXPECT_EQ(prefs().texto("tarefa_longa_politica_rede"), "permissoes");
  base::rodar(store->setLateralMovel("flutuante"));
  EXPECT_EQ(prefs().texto("lateral_movel"), "");
}

TEST_F(StoreTest, ModoDeBuscaPadraoLeOLegadoENormaliza) {
  EXPECT_EQ(store->defaultWebMode(), "auto");
  (void)prefs().gravar("def_web", true);
  EXPECT_EQ(store->defaultWebMode(), "on");
  (void)prefs().gravar("def_web_mode", std::string("  OFF "));
  EXPECT_EQ(store->defaultWebMode(), "off");
  EXPECT_FALSE(store->defaultWeb());

  base::rodar(store->setDefaultWebMode("sempre"));
  EXPECT_EQ(prefs().texto("def_web_mode"), "auto");
  EXPECT_EQ(prefs().booleano("def_web"), true);
  base::rodar(store->setDefaultWebMode("off"));
  EXPECT_EQ(prefs().booleano("def_web"), false);
}

TEST_F(StoreTest, LeitoresEstruturadosNuncaFalham) {
  const char* ruins[] = {"", "não é json", "[1,2]", "\"texto\"", "{\"a\": \"x\"}", "{\"a\": {}}", "null"};
  for (const char* texto : ruins) {
    for (const char* chave : {"conversas_apagadas", "mcp_conversas", "resumos_conversas", "search_servers",
                              "providers", "area_trabalho", "mcp_categorias", "mcp_fila_sync", "executor_channels"})
      (void)prefs().gravar(chave, std::string(texto));
    SCOPED_TRACE(texto);
    EXPECT_TRUE(store->conversasApagadas().empty());
    EXPECT_TRUE(store->loadSearchServers().empty());
    EXPECT_TRUE(store->loadProviders().empty());
    if (texto[0] != '{') {
      EXPECT_EQ(store->areaTrabalho(), std::nullopt);
    }
    EXPECT_TRUE(store->filaSyncMcp().empty());
    EXPECT_FALSE(store->canalExecutorAtivo("a"));
  }
  // A value of another type under the key reads as absent, never as an error.
  (void)prefs().gravar("conversas_apagadas", true);
  EXPECT_TRUE(store->conversasApagadas().empty());
  (void)prefs().gravar("def_zu", std::string("true"));
  EXPECT_FALSE(store->defaultZu());
}

TEST_F(StoreTest, LeitoresEstruturadosAproveitamOQueSabemLer) {
  (void)prefs().gravar("pastas_em", std::string(R"({"a": 1.9, "b": -2})"));
  EXPECT_EQ(store->pastasEm(), (std::map<std::string, std::int64_t>{{"a", 1}, {"b", -2}}));
  (void)prefs().gravar("mcp_conversas", std::string(R"({"": ["x", 3, true], "c": null})"));
  EXPECT_EQ(store->mcpsPorConversa(),
            (std::map<std::string, std::vector<std::string>>{{"", {"x", "3", "true"}}, {"c", {}}}));
  (void)prefs().gravar("resumos_conversas", std::string(R"({"a": "  resumo ", "b": "   ", "c": 7})"));
  EXPECT_EQ(store->resumosConversas(), (std::map<std::string, std::string>{{"a", "resumo"}, {"c", "7"}}));
  (void)prefs().gravar("search_servers", std::string(R"([{"id": "s"}, 4, {"id": "t"}])"));
  EXPECT_EQ(store->loadSearchServers().size(), 2u);
  // One bad provider hides the whole list, and the text stays until the next save.
  for (const char* lista : {R"([{"id": "p"}, 1])", R"([{"id": "p"}, {"name": "sem id"}])"}) {
    (void)prefs().gravar("providers", std::string(lista));
    EXPECT_TRUE(store->loadProviders().empty()) << lista;
    EXPECT_EQ(prefs().texto("providers"), lista);
  }
  (void)prefs().gravar("mcp_categorias", std::string(R"({"srv": 3})"));
  EXPECT_EQ(store->categoriasMcp(), (std::map<std::string, std::string>{{"srv", "3"}}));
}

TEST_F(StoreTest, ProvedoresVoltamComoForamGuardados) {
  zerezi::ProviderProfile a("p1");
  a.name = "Um";
  a.model = "m";
  zerezi::ProviderProfile b("p2");
  b.kind = zerezi::ProviderKind::anthropic;
  base::rodar(store->saveProviders({a, b}));
  store.reset();
  store = abrirStore();
  auto lidos = store->loadProviders();
  ASSERT_EQ(lidos.size(), 2u);
  EXPECT_EQ(lidos[0].toJson(), a.toJson());
  EXPECT_EQ(lidos[1].toJson(), b.toJson());
}

TEST_F(StoreTest, ListasDosSettersSaoLimpas) {
  std::vector<std::string> grupos;
  for (int i = 0; i < 250; ++i) grupos.push_back("g" + std::to_string(i));
  base::rodar(store->setGruposRecolhidos(grupos));
  EXPECT_EQ(store->gruposRecolhidos().size(), 200u);
  EXPECT_EQ(store->gruposRecolhidos().back(), "g199");

  base::rodar(store->setSitesBloqueadosNavegador({"  Exemplo.COM ", "exemplo.com", "", "outro.org"}));
  EXPECT_EQ(store->sitesBloqueadosNavegador(), (std::vector<std::string>{"exemplo.com", "outro.org"}));

  base::rodar(store->setFontesDeImportacaoSincronizadas({" zeta", "alfa", "", "alfa"}));
  EXPECT_EQ(prefs().lista("fontes_importacao_sincronizadas"), (std::vector<std::string>{"alfa", "zeta"}));

  base::rodar(store->setRaizWorktrees("  /tmp/areas  "));
  EXPECT_EQ(store->raizWorktrees(), "/tmp/areas");
  base::rodar(store->setPersonalidadePersonalizada("\n  meu tom  \n"));
  EXPECT_EQ(store->personalidadePersonalizada(), "meu tom");
}

TEST_F(StoreTest, ChaveDoDonoSemContaNaoEVazia) {
  const std::string semConta = "9982b117e712b8a15daa5dc38c82854191ec1f3833b33600f2ee414db365ce55";
  EXPECT_EQ(store->chaveDoDonoDasTarefas(), semConta);
  base::rodar(store->definirConversaArquivada("c2", true));
  base::rodar(store->definirConversaArquivada("c1", true));
  EXPECT_EQ(prefs().lista("conversas_arquivadas_v1_" + semConta), (std::vector<std::string>{"c1", "c2"}));

  base::rodar(store->setContaLocal("ana@ex.com"));
  EXPECT_EQ(store->chaveDoDonoDasTarefas(), Store::chaveDasTarefasDaConta("  ANA@ex.com "));
  EXPECT_NE(store->chaveDoDonoDasTarefas(), semConta);
  // Another account sees none of the first one's archive.
  EXPECT_TRUE(store->conversasArquivadas().empty());
}

TEST_F(StoreTest, GeracaoDaContaSobeSoQuandoAContaMuda) {
  base::rodar(store->setContaLocal("ana@ex.com"));
  const auto g = store->geracaoDaConta();
  base::rodar(store->setContaLocal("  ANA@EX.com "));
  EXPECT_EQ(store->geracaoDaConta(), g);
  EXPECT_EQ(store->contaLocal(), "  ANA@EX.com ");
  base::rodar(store->setContaLocal("bia@ex.com"));
  EXPECT_EQ(store->geracaoDaConta(), g + 1);
  base::rodar(store->setContaLocal(""));
  EXPECT_EQ(store->geracaoDaConta(), g + 2);
}

TEST_F(StoreTest, PermissoesDoProjetoCaemNasDaConta) {
  EXPECT_EQ(store->lerPermissoesDoProjeto("p"), std::nullopt);
  EXPECT_EQ(store->lerPermissoesDoProjeto(""), std::nullopt);
  base::rodar(store->gravarPermissoesDoProjeto("", "conta"));
  EXPECT_EQ(store->lerPermissoesDoProjeto("p"), "conta");
  base::rodar(store->gravarPermissoesDoProjeto("p", "proprias"));
  EXPECT_EQ(store->lerPermissoesDoProjeto("p"), "proprias");
  Store naoIniciado(std::make_unique<teste::CofreNaMemoria>(cofre));
  EXPECT_EQ(naoIniciado.lerPermissoesDoProjeto("p"), std::nullopt);
  EXPECT_EQ(naoIniciado.donoDasPermissoes(), "");
  EXPECT_TRUE(naoIniciado.mensagensFixadas("sala").empty());
  EXPECT_FALSE(naoIniciado.canalExecutorAtivo("x"));
}

TEST_F(StoreTest, MigracoesDePermissoesEPersonalidade) {
  comPreferencias({{"permissoes", std::string("legado")}, {"system_prompt", std::string("  seja breve  ")}});
  EXPECT_EQ(store->lerPermissoesDoProjeto(""), "legado");
  EXPECT_EQ(prefs().booleano("permissoes_legado_adotado"), true);
  EXPECT_EQ(prefs().texto("permissoes"), "legado");
  EXPECT_EQ(store->personalidade(), "personalizada");
  EXPECT_EQ(store->personalidadePersonalizada(), "seja breve");
  EXPECT_EQ(store->globalSystemPrompt(), "  seja breve  ");

  // Later starts leave what the person changed since.
  base::rodar(store->gravarPermissoesDoProjeto("", "nova"));
  base::rodar(store->setPersonalidade("direta"));
  store.reset();
  store = abrirStore();
  EXPECT_EQ(store->lerPermissoesDoProjeto(""), "nova");
  EXPECT_EQ(store->personalidade(), "direta");
}

TEST_F(StoreTest, PersonalidadeSemPromptFicaAmigavel) {
  EXPECT_EQ(prefs().texto("personalidade"), "amigavel");
  EXPECT_FALSE(prefs().contem("personalidade_prompt"));
  EXPECT_EQ(prefs().booleano("personalidade_migrada_v1"), true);
}

TEST_F(StoreTest, PerfilDeTarefaLongaMigradoDosValoresAntigos) {
  EXPECT_EQ(prefs().texto("tarefa_longa_perfil_v1"), "recomendado");
  comPreferencias({{"tarefas_longas_simultaneas", std::int64_t{4}}, {"tarefa_longa_reserva_disco_mb", std::int64_t{2048}}});
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::recomendado);
  comPreferencias({{"tarefa_longa_cpu_por_tarefa_percentual", std::int64_t{70}}});
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::personalizado);
  EXPECT_EQ(store->cpuMaximaPorTarefaLongaPercentual(), 70);
}

TEST_F(StoreTest, PrimeiroValorProprioSemeiaOsSeisDoPerfilEmVigor) {
  const auto antes = zerezi::LimitesTarefaLonga::calcular(store->hardware(), PerfilTarefaLonga::recomendado);
  EXPECT_EQ(store->maxTarefasLongasSimultaneas(), antes.simultaneas);
  base::rodar(store->setCpuMaximaPorTarefaLongaPercentual(150));
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::personalizado);
  EXPECT_EQ(prefs().inteiro("tarefa_longa_cpu_por_tarefa_percentual"), 100);
  EXPECT_EQ(prefs().inteiro("tarefas_longas_simultaneas"), antes.simultaneas);
  EXPECT_EQ(prefs().inteiro("tarefa_longa_processos_por_tarefa"), antes.processosPorTarefa);
  EXPECT_EQ(prefs().inteiro("tarefa_longa_memoria_por_tarefa_mb"), antes.memoriaMb);
  EXPECT_EQ(prefs().inteiro("tarefa_longa_reserva_disco_mb"), antes.reservaDiscoMb);
  EXPECT_EQ(store->cpuMaximaPorTarefaLongaPercentual(), 100);

  base::rodar(store->registrarProtecaoTarefaLonga());
  EXPECT_EQ(store->perfilTarefaLonga(), PerfilTarefaLonga::foco);
  EXPECT_EQ(store->cpuMaximaPorTarefaLongaPercentual(), 25);
  EXPECT_EQ(store->avisoProtecaoTarefaLonga(), "Modo foco ativado para proteger este computador.");
}

TEST_F(StoreTest, MemoriaDoProjetoSoAceitaDoisNomes) {
  (void)prefs().gravar("memoria_projeto_v1_" + Store::hash(std::string(1, '\0') + "p"),
                       std::string(R"({"checkpoints": null})"));
  auto p = store->preferenciasMemoriaProjeto("p");
  EXPECT_FALSE(p.automatica);
  EXPECT_TRUE(p.checkpoints);
  EXPECT_THROW((void)store->setPreferenciaMemoriaProjeto("p", "outra", true), zerezi::ErroDeFormato);
  EXPECT_TRUE(store->preferenciasMemoriaProjeto("p").checkpoints);
  base::rodar(store->setPreferenciaMemoriaProjeto("p", "checkpoints", false));
  EXPECT_FALSE(store->preferenciasMemoriaProjeto("p").checkpoints);
}

} // namespace
