#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "data/preferencias/store.hpp"

using namespace zerezi;

TEST(MosaicoDaAreaDeTrabalho, TheCeilingFollowsTheSpace) {
  struct Caso {
    int largura, altura;
    std::size_t teto;
  };
  const Caso casos[] = {
      {679, 900, 0}, {680, 299, 0}, {680, 300, 1}, {1200, 599, 1}, {680, 600, 3}, {2000, 1400, 3}, {0, 0, 0},
  };
  for (const auto& c : casos)
    EXPECT_EQ(area_trabalho::tetoDoMosaicoParaEspaco(c.largura, c.altura), c.teto) << c.largura << "×" << c.altura;
}

TEST(MosaicoDaAreaDeTrabalho, OpeningRefusesDuplicatesAndAFullListAndNotifiesOnlyOnChange) {
  AreaTrabalho a;
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });
  EXPECT_TRUE(a.abrirNoMosaico("a"));
  EXPECT_FALSE(a.abrirNoMosaico("a"));
  EXPECT_FALSE(a.abrirNoMosaico(""));
  EXPECT_TRUE(a.abrirNoMosaico("b"));
  EXPECT_TRUE(a.abrirNoMosaico("c"));
  EXPECT_FALSE(a.abrirNoMosaico("d")) << "three is the most";
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(avisos, 3);

  a.fecharDoMosaico("x");
  EXPECT_EQ(avisos, 3) << "closing what is not there changes nothing";
  a.fecharDoMosaico("b");
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(avisos, 4);
}

TEST(MosaicoDaAreaDeTrabalho, ALowerCeilingDropsFromTheEndAndARaisedOneBringsNothingBack) {
  AreaTrabalho a;
  for (const char* id : {"a", "b", "c"}) a.abrirNoMosaico(id);
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });
  a.ajustarTetoDoMosaico(3);
  EXPECT_EQ(avisos, 0) << "an unchanged ceiling does nothing";
  a.ajustarTetoDoMosaico(1);
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"a"}));
  a.ajustarTetoDoMosaico(0);
  EXPECT_TRUE(a.mosaico().empty());
  EXPECT_FALSE(a.abrirNoMosaico("a")) << "a ceiling of 0 takes nothing";
  a.ajustarTetoDoMosaico(3);
  EXPECT_TRUE(a.mosaico().empty());
  EXPECT_EQ(avisos, 3);
  EXPECT_TRUE(a.abrirNoMosaico("b"));
}

namespace {

std::string nomes(const std::vector<area_trabalho::BotaoDaBancada>& botoes) {
  std::string r;
  for (const auto& b : botoes) r += (r.empty() ? "" : " ") + std::string(area_trabalho::nomeDoPainel(b.painel));
  return r;
}

} // namespace

TEST(BotoesDaBancada, EachKindOfConversationGetsItsPanelsInOrder) {
  struct Caso {
    const char* oque;
    bool codigo, zu;
    const char* botoes;
  };
  const Caso casos[] = {
      {"chat", false, false, "arquivo biblioteca resumo navegador tarefas"},
      {"code", true, false, "projeto arquivo biblioteca resumo terminal navegador tarefas"},
      {"ZU", false, true, "arquivo biblioteca resumo navegador tarefas"},
      {"code in ZU mode", true, true, "arquivo biblioteca resumo navegador tarefas"},
  };
  for (const auto& c : casos) {
    area_trabalho::EntradaDaBancada e{.modoCodigo = c.codigo, .modoZu = c.zu};
    const auto botoes = area_trabalho::botoesDaBancada(e);
    EXPECT_EQ(nomes(botoes), c.botoes) << c.oque;
    for (const auto& b : botoes) EXPECT_EQ(b.chave, std::string("painel-") + area_trabalho::nomeDoPainel(b.painel));
  }
}

TEST(BotoesDaBancada, OpenFollowsTheSidePanelOrTheDockAndActivityGoesToItsPanel) {
  area_trabalho::EntradaDaBancada e{.modoCodigo = true, .lateralAberto = Painel::resumo, .docaAberta = true};
  e.atividade.ferramentasRodando = {"editar_arquivo"};
  e.atividade.tarefasRodando = 2;
  e.atividade.falhasNaoVistas = 1;
  e.atividade.terminalConectando = true;
  e.atividade.abaCarregando = true;
  std::string abertos, ocupados;
  for (const auto& b : area_trabalho::botoesDaBancada(e)) {
    if (b.aberto) abertos += std::string(area_trabalho::nomeDoPainel(b.painel)) + " ";
    if (b.atividade.ocupado || b.atividade.terminalConectando)
      ocupados += std::string(area_trabalho::nomeDoPainel(b.painel)) + " ";
    if (b.painel == Painel::tarefas) {
      EXPECT_EQ(b.atividade.tarefasRodando, 2u);
      EXPECT_TRUE(b.atividade.falhaNaoVista);
    } else {
      EXPECT_EQ(b.atividade.tarefasRodando, 0u) << area_trabalho::nomeDoPainel(b.painel);
      EXPECT_FALSE(b.atividade.falhaNaoVista) << area_trabalho::nomeDoPainel(b.painel);
    }
  }
  EXPECT_EQ(abertos, "resumo terminal ");
  EXPECT_EQ(ocupados, "projeto terminal navegador ");
}

TEST(BotaoDePainel, ColourRingTooltipAndMarkFollowTheActivity) {
  using area_trabalho::CorDoBotao;
  using area_trabalho::MarcaDoBotao;
  struct Caso {
    const char* oque;
    bool aberto;
    AtividadeDoPainel a;
    CorDoBotao cor;
    bool anel;
    MarcaDoBotao marca;
    const char* contador;
    const char* dica;
  };
  const Caso casos[] = {
      {"idle", false, {}, CorDoBotao::apagada, false, MarcaDoBotao::nenhuma, "", "Tarefas"},
      {"open", true, {}, CorDoBotao::aberto, false, MarcaDoBotao::nenhuma, "", "Tarefas"},
      {"busy", true, {.ocupado = true}, CorDoBotao::primaria, true, MarcaDoBotao::nenhuma, "", "Tarefas"},
      {"150 running", false, {.tarefasRodando = 150}, CorDoBotao::apagada, false, MarcaDoBotao::contador, "99+",
       "Tarefas · 99 em andamento"},
      {"100 running", false, {.tarefasRodando = 100}, CorDoBotao::apagada, false, MarcaDoBotao::contador, "99+",
       "Tarefas · 99 em andamento"},
      {"99 running", false, {.tarefasRodando = 99}, CorDoBotao::apagada, false, MarcaDoBotao::contador, "99",
       "Tarefas · 99 em andamento"},
      {"failed terminal", false, {.terminalFalhou = true}, CorDoBotao::erro, false, MarcaDoBotao::pontoDoTerminal, "",
       "Tarefas"},
      {"failed terminal and tasks", false, {.tarefasRodando = 1, .terminalFalhou = true}, CorDoBotao::erro, false,
       MarcaDoBotao::contador, "1", "Tarefas · 1 em andamento"},
      {"failure over connected", false, {.terminalLigado = true, .terminalFalhou = true}, CorDoBotao::erro, false,
       MarcaDoBotao::pontoDoTerminal, "", "Tarefas"},
      {"connecting", false, {.terminalConectando = true}, CorDoBotao::primaria, true, MarcaDoBotao::nenhuma, "",
       "Tarefas"},
      {"connected", true, {.terminalLigado = true}, CorDoBotao::verde, false, MarcaDoBotao::pontoDoTerminal, "",
       "Tarefas"},
      {"unseen failure", false, {.falhaNaoVista = true}, CorDoBotao::apagada, false, MarcaDoBotao::falhaNaoVista, "",
       "Tarefas"},
      {"unseen failure while running", false, {.tarefasRodando = 3, .falhaNaoVista = true}, CorDoBotao::apagada, false,
       MarcaDoBotao::contador, "3", "Tarefas · 3 em andamento"},
      {"unseen failure over the terminal dot", false, {.terminalLigado = true, .falhaNaoVista = true},
       CorDoBotao::verde, false, MarcaDoBotao::falhaNaoVista, "", "Tarefas"},
  };
  for (const auto& c : casos) {
    const auto ap = area_trabalho::aparenciaDoBotao("Tarefas", c.aberto, c.a);
    EXPECT_EQ(ap.cor, c.cor) << c.oque;
    EXPECT_EQ(ap.anel, c.anel) << c.oque;
    EXPECT_EQ(ap.marca, c.marca) << c.oque;
    EXPECT_EQ(ap.contador, c.contador) << c.oque;
    EXPECT_EQ(ap.dica, c.dica) << c.oque;
  }
}

TEST(LayoutDaBancada, SidePanelsToggleWhereAllowedAndEachConversationKeepsItsOwn) {
  AreaTrabalho a;
  std::optional<std::string> aberta = "c1";
  bool codigo = false;
  a.conversaAtual = [&] { return aberta; };
  a.modoCodigo = [&] { return codigo; };
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });

  a.abrirPainelEm(Painel::projeto);
  a.alternarDoca();
  EXPECT_FALSE(a.lateralAberto()) << "no project panel outside code mode";
  EXPECT_FALSE(a.docaAberta());
  EXPECT_EQ(avisos, 0);

  a.abrirPainelEm(Painel::resumo);
  EXPECT_EQ(a.lateralAberto(), Painel::resumo);
  a.mostrarPainelEm(Painel::resumo);
  EXPECT_EQ(a.lateralAberto(), Painel::resumo) << "showing the open panel keeps it";
  a.abrirPainelEm(Painel::resumo);
  EXPECT_FALSE(a.lateralAberto()) << "a second tap closes it";

  codigo = true;
  a.abrirPainelEm(Painel::projeto);
  a.abrirPainelEm(Painel::terminal);
  EXPECT_EQ(a.lateralAberto(), Painel::projeto);
  EXPECT_TRUE(a.docaAberta()) << "the terminal goes to the dock, beside the side panel";

  aberta = "c2";
  EXPECT_FALSE(a.lateralAberto());
  EXPECT_FALSE(a.docaAberta());
  aberta = "c1";
  EXPECT_EQ(a.lateralAberto(), Painel::projeto);
  codigo = false;
  EXPECT_FALSE(a.lateralAberto()) << "a stored project panel does not show outside code mode";
  EXPECT_FALSE(a.docaAberta());
}

namespace {

// A settings store in a temporary folder, read back as the next start reads it.
struct StoreDaAreaDeTrabalho {
  std::string pasta;
  Store store;
  StoreDaAreaDeTrabalho() {
    char* p = g_dir_make_tmp("area-trabalho-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    base::rodar(store.init(pasta + "/configuracoes.json"));
  }
  ~StoreDaAreaDeTrabalho() { std::filesystem::remove_all(pasta); }
};

} // namespace

TEST(LayoutDaBancada, StoredSizesAreClampedAndMalformedLayoutsReadAsDefaults) {
  struct Caso {
    const char* oque;
    const char* salvo;
    double altura, largura, explorador;
    LayoutConversa c1;
  };
  const Caso casos[] = {
      {"nothing stored", "null", 260, 380, 280, {}},
      {"out of range", R"({"altura":1000,"largura":100})", 700, 280, 280, {}},
      {"integers and a text", R"({"altura":300,"largura":"500","larguraExplorador":201})", 300, 380, 201, {}},
      {"unknown kind, doca as text",
       R"({"porConversa":{"c1":{"doca":"true","painel":true,"qual":"nada"},"c2":3}})", 260, 380, 280,
       {.doca = false, .painel = true, .qual = Painel::resumo}},
      {"the first stored form", R"({"c1":{"lateral":"tarefas","doca":true}})", 260, 380, 280,
       {.doca = true, .painel = true, .qual = Painel::tarefas}},
  };
  for (const auto& c : casos) {
    StoreDaAreaDeTrabalho s;
    base::rodar(s.store.setAreaTrabalho(nlohmann::json::parse(c.salvo)));
    AreaTrabalho a;
    a.conversaAtual = [] { return std::optional<std::string>("c1"); };
    base::rodar(a.carregar(s.store));
    EXPECT_EQ(a.altura(), c.altura) << c.oque;
    EXPECT_EQ(a.largura(), c.largura) << c.oque;
    EXPECT_EQ(a.larguraExplorador(), c.explorador) << c.oque;
    EXPECT_EQ(a.layoutAtual(), c.c1) << c.oque;
    EXPECT_EQ(a.tetoDoMosaico(), 3u) << c.oque;
  }
}

TEST(LayoutDaBancada, DragsClampSaveTheWholeStateAndANewStartReadsItBack) {
  StoreDaAreaDeTrabalho s;
  AreaTrabalho a;
  bool codigo = true;
  a.conversaAtual = [] { return std::optional<std::string>("c1"); };
  a.modoCodigo = [&] { return codigo; };
  base::rodar(a.carregar(s.store));
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });

  a.redimensionarPainel(-320); // 380 + 320 → 700
  a.redimensionarPainel(-50);
  EXPECT_EQ(a.largura(), 720) << "a drag to the left widens the panel up to its most";
  a.redimensionarExplorador(-500);
  EXPECT_EQ(a.larguraExplorador(), 200);
  a.redimensionarDoca(-100);
  EXPECT_EQ(a.altura(), 360) << "a drag upwards makes the dock taller";
  a.abrirPainelEm(Painel::projeto);
  a.alternarDoca();
  EXPECT_EQ(avisos, 6) << "every step saves and notifies";

  base::rodar(s.store.persistido());
  base::rodar(s.store.init(s.pasta + "/configuracoes.json"));
  AreaTrabalho depois;
  depois.conversaAtual = a.conversaAtual;
  depois.modoCodigo = a.modoCodigo;
  base::rodar(depois.carregar(s.store));
  EXPECT_EQ(depois.largura(), 720);
  EXPECT_EQ(depois.altura(), 360);
  EXPECT_EQ(depois.larguraExplorador(), 200);
  EXPECT_EQ(depois.lateralAberto(), Painel::projeto);
  EXPECT_TRUE(depois.docaAberta());

  codigo = false;
  EXPECT_FALSE(depois.lateralAberto()) << "the stored layout stays, hidden outside code mode";
  EXPECT_EQ(depois.layoutAtual().qual, Painel::projeto);
  codigo = true;
  depois.abrirPainelEm(Painel::projeto);
  EXPECT_FALSE(depois.lateralAberto());
  EXPECT_EQ(depois.layoutAtual().qual, Painel::projeto) << "closing keeps the kind";
}

TEST(LayoutDaBancada, ForgettingADeletedConversationRewritesOnlyWhenItHadALayout) {
  StoreDaAreaDeTrabalho s;
  AreaTrabalho a;
  std::optional<std::string> aberta = "c1";
  a.conversaAtual = [&] { return aberta; };
  base::rodar(a.carregar(s.store));
  a.abrirPainelEm(Painel::resumo);
  a.abrirNoMosaico("c1");
  a.abrirNoMosaico("c2");
  int avisos = 0;
  a.adicionarOuvinte([&] { ++avisos; });

  a.descartar("c2");
  EXPECT_EQ(a.mosaico(), (std::vector<std::string>{"c1"}));
  EXPECT_EQ(avisos, 1) << "only the mosaic changed";
  a.descartar("c1");
  EXPECT_TRUE(a.mosaico().empty());
  EXPECT_FALSE(a.lateralAberto());
  const auto salvo = s.store.areaTrabalho();
  ASSERT_TRUE(salvo);
  EXPECT_FALSE((*salvo)["porConversa"].contains("c1"));

  aberta = std::nullopt;
  a.abrirPainelEm(Painel::resumo);
  a.abrirPainelEm(Painel::projeto);
  EXPECT_EQ(a.lateralAberto(), Painel::resumo) << "without a conversation the loose layout holds the panel";
  EXPECT_TRUE(s.store.areaTrabalho()->at("porConversa").contains("_avulsa"));
  base::rodar(s.store.persistido());
}
