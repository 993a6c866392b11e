// How every mission screen writes a mission: durations, cost, the summary,
// the filter and its order, the actions of each state, the executor test,
// the resource figures and the chart geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "textos/formatos.hpp"
#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"
#include "ui/tarefas_longas_textos/tarefas_longas_textos.hpp"

namespace zerezi {
namespace {

using E = EstadoMissaoLonga;
using F = FiltroDeMissoes;
using A = AcaoDaMissao;

MissaoLonga missao(std::string id, E estado, std::int64_t atualizada = 0) {
  MissaoLonga m;
  m.id = id;
  m.conversaId = "c-" + id;
  m.pedido = "Missão " + id;
  m.estado = estado;
  m.atualizadaEm = atualizada;
  return m;
}

std::vector<std::string> ids(const std::vector<MissaoLonga>& ms) {
  std::vector<std::string> r;
  for (const auto& m : ms) r.push_back(m.id);
  return r;
}

TEST(ApresentacaoDaMissao, DuracaoCurta) {
  const std::pair<std::int64_t, const char*> casos[] = {
      {0, "0s"},
      {45'000, "45s"},
      {59'999, "59s"},
      {60'000, "1min 00s"},
      {187'000, "3min 07s"},
      {3'600'000, "1h 00min"},
      {3'900'000, "1h 05min"},
      {-5'000, "0s"},
      {90'061'000, "25h 01min"},
  };
  for (const auto& [ms, esperado] : casos)
    EXPECT_EQ(duracaoCurtaDaMissao(std::chrono::milliseconds(ms)), esperado) << ms;
}

TEST(ApresentacaoDaMissao, CustoComESemTeto) {
  auto m = missao("a", E::pausada);
  m.custoCentavos = 250;
  const std::string gasto = formatos::formatarDinheiro(250);
  EXPECT_EQ(custoDaMissao(m), gasto + " gasto · sem teto de orçamento");
  m.orcamentoMaximoCentavos = 0;
  EXPECT_EQ(custoDaMissao(m), gasto + " gasto · sem teto de orçamento") << "a ceiling below 1 is none";
  m.orcamentoMaximoCentavos = 1000;
  EXPECT_EQ(custoDaMissao(m), gasto + " de " + formatos::formatarDinheiro(1000) + " · 25%");
  // The share is held at 999 % and rounded to the nearest whole number.
  const std::pair<std::int64_t, const char*> partes[] = {{25'000, "999%"}, {5, "1%"}, {4, "0%"}, {0, "0%"}};
  for (const auto& [custo, parte] : partes) {
    m.custoCentavos = custo;
    const std::string texto = custoDaMissao(m);
    EXPECT_EQ(texto.substr(texto.rfind(' ') + 1), parte) << custo;
  }
}

TEST(ApresentacaoDaMissao, ResumoDeUmaMissaoPausada) {
  auto m = missao("a", E::pausada);
  m.pedido = "  Migrar o banco ";
  m.provedorId = "p1";
  m.modelo = "m1";
  m.executor = "local";
  m.ciclo = 3;
  m.iniciadaEm = 1'000'000;
  m.atualizadaEm = 1'000'000 + 3'900'000; // a paused mission's time ends at its last change
  m.custoCentavos = 250;
  m.orcamentoMaximoCentavos = 1000;
  EXPECT_EQ(resumoDaMissao(m), "Migrar o banco\nEstado: Pausada\nModelo: p1 · m1\nExecutor: local\nCiclo 3 · 1h 05min\n"
                               "Custo: " +
                                   formatos::formatarDinheiro(250) + " de " + formatos::formatarDinheiro(1000) +
                                   " · 25%");
  m.pedido = " \t";
  m.executor = "";
  m.provedorId = "  ";
  EXPECT_EQ(tituloDaMissao(m), "Missão de Código");
  EXPECT_EQ(executorDaMissao(m), "Não informado");
  EXPECT_EQ(modeloDaMissao(m), "m1");
}

TEST(ApresentacaoDaMissao, CadaEstadoPassaEmQuaisFiltros) {
  // todas, execucao, pausadas, concluidas, falhas
  const std::pair<E, std::array<bool, 5>> casos[] = {
      {E::ativa, {true, true, false, false, false}},
      {E::aguardandoTarefa, {true, true, false, false, false}},
      {E::aguardandoRede, {true, true, false, false, false}},
      {E::aguardandoSsh, {true, true, false, false, false}},
      {E::aguardandoContinuacao, {true, false, false, false, false}},
      {E::pausada, {true, false, true, false, false}},
      {E::concluida, {true, false, false, true, false}},
      {E::limiteAtingido, {true, false, false, false, true}},
      {E::parada, {true, false, false, false, true}},
  };
  const F filtros[] = {F::todas, F::execucao, F::pausadas, F::concluidas, F::falhas};
  for (const auto& [estado, passa] : casos)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(missaoNoFiltro(missao("x", estado), filtros[i]), passa[i])
          << nomeDoEstadoDaMissao(estado) << " / " << rotuloDoFiltro(filtros[i]);
}

TEST(ApresentacaoDaMissao, FiltrarBuscaSoNosQuatroCamposEOrdenaRodandoPrimeiro) {
  auto a = missao("a", E::pausada, 500);
  a.pedido = "MIGRAÇÃO do banco";
  auto b = missao("b", E::ativa, 100);
  b.modelo = "gpt-Grande";
  auto c = missao("c", E::concluida, 900);
  c.provedorId = "Provedor-X";
  auto d = missao("d", E::aguardandoContinuacao, 700);
  d.executor = "Linux local";
  auto e = missao("e", E::aguardandoRede, 300);
  e.proximoPasso = "banco"; // not a searched field
  const std::vector<MissaoLonga> todas{a, b, c, d, e};

  EXPECT_EQ(ids(filtrarMissoes(todas, "", F::todas)), (std::vector<std::string>{"e", "b", "c", "d", "a"}))
      << "running first, then each group newest first";
  EXPECT_EQ(ids(filtrarMissoes(todas, "   ", F::todas)).size(), 5u) << "a blank search filters nothing";
  const std::pair<const char*, std::vector<std::string>> buscas[] = {
      {" migração ", {"a"}}, {"GRANDE", {"b"}}, {"provedor-x", {"c"}}, {"linux", {"d"}}, {"banco", {"a"}}, {"c-a", {}},
  };
  for (const auto& [busca, esperado] : buscas)
    EXPECT_EQ(ids(filtrarMissoes(todas, busca, F::todas)), esperado) << busca;
  EXPECT_EQ(ids(filtrarMissoes(todas, "", F::execucao)), (std::vector<std::string>{"e", "b"}));
  EXPECT_TRUE(filtrarMissoes(todas, "migração", F::execucao).empty());
}

TEST(ApresentacaoDaMissao, AcoesDeCadaEstado) {
  const std::vector<A> rodando{A::pausar, A::parar, A::abrirConversa, A::copiarResumo};
  const std::vector<A> retomavel{A::retomar, A::abrirConversa, A::copiarResumo};
  const std::vector<A> so{A::abrirConversa, A::copiarResumo};
  const std::pair<E, std::vector<A>> casos[] = {
      {E::ativa, rodando},
      {E::aguardandoTarefa, rodando},
      {E::aguardandoRede, rodando},
      {E::aguardandoSsh, rodando},
      {E::pausada, retomavel},
      {E::aguardandoContinuacao, retomavel},
      {E::limiteAtingido, so},
      {E::concluida, so},
      {E::parada, so},
  };
  for (const auto& [estado, esperado] : casos) {
    EXPECT_EQ(acoesDaMissao(missao("x", estado), true), esperado) << nomeDoEstadoDaMissao(estado);
    EXPECT_EQ(acoesDaMissao(missao("x", estado), false), so) << "no controls: " << nomeDoEstadoDaMissao(estado);
  }
}

TEST(ApresentacaoDaMissao, VisualDeCadaEstado) {
  const std::tuple<E, const char*, const char*> casos[] = {
      {E::ativa, "Em execução", nullptr},
      {E::aguardandoTarefa, "Aguardando tarefa", nullptr},
      {E::aguardandoRede, "Aguardando rede", "#F57C00"},
      {E::aguardandoSsh, "Aguardando SSH", "#F57C00"},
      {E::aguardandoContinuacao, "Aguardando continuação", nullptr},
      {E::pausada, "Pausada", nullptr},
      {E::concluida, "Concluída", "#388E3C"},
      {E::limiteAtingido, "Limite atingido", nullptr},
      {E::parada, "Parada", nullptr},
  };
  for (const auto& [estado, rotulo, cor] : casos)
    for (bool escuro : {false, true}) {
      const auto v = visualDaMissao(estado, escuro);
      EXPECT_STREQ(v.rotulo, rotulo);
      EXPECT_FALSE(v.icone.empty());
      EXPECT_EQ(v.cor.size(), 7u) << v.cor;
      if (cor) {
        EXPECT_EQ(v.cor, cor);
      }
    }
  EXPECT_EQ(visualDaMissao(E::limiteAtingido, false).cor, visualDaMissao(E::parada, false).cor)
      << "both the error colour";
}

TEST(ApresentacaoDaMissao, MissaoRodaNesteAparelho) {
  struct Caso {
    const char* executorId;
    const char* executor;
    bool esperado;
  };
  const Caso casos[] = {
      {"", "linux local", true},
      {"  ", "  LINUX Local ", true},
      {"", "linux", false},
      {"", "SSH servidor", false},
      {"local:ap1", "", true},
      {" local:ap1 ", "ssh", true},
      {"local:ap2", "linux local", false},
      {"ssh:host", "linux local", false},
  };
  for (const auto& c : casos) {
    auto m = missao("x", E::ativa);
    m.executorId = c.executorId;
    m.executor = c.executor;
    EXPECT_EQ(missaoRodaNesteAparelho(m, "ap1"), c.esperado) << "'" << c.executorId << "' '" << c.executor << "'";
  }
  auto m = missao("x", E::ativa);
  m.executorId = "local:";
  EXPECT_FALSE(missaoRodaNesteAparelho(m, "")) << "no device id matches nothing";
}

TEST(RecursosDoPainel, LeituraDaGpu) {
  const std::tuple<const char*, std::optional<double>, std::optional<double>> casos[] = {
      {"37, 1024\n", 37.0, 1024.0},
      {" 5 , 12.5 , extra\n12, 3\n", 5.0, 12.5},
      {"", std::nullopt, std::nullopt},
      {"42\n", std::nullopt, std::nullopt},
      {"[N/A], 100\n", std::nullopt, std::nullopt},
  };
  for (const auto& [saida, uso, memoria] : casos) {
    const auto g = leituraGpuDaSaida(saida);
    if (!uso) {
      EXPECT_FALSE(g) << saida;
      continue;
    }
    ASSERT_TRUE(g) << saida;
    EXPECT_EQ(g->uso, uso);
    EXPECT_EQ(g->memoriaMb, memoria);
  }
}

TEST(RecursosDoPainel, MedidaComUmaCasaEUnidade) {
  EXPECT_EQ(medidaDoPainel(12.345, "%"), formatos::formatarNumero(12.345, {.casas = 1}) + " %");
  EXPECT_EQ(medidaDoPainel(2048.0 / 1024, "GB"), formatos::formatarNumero(2.0, {.casas = 1}) + " GB");
  EXPECT_EQ(medidaDoPainel(std::nullopt, "MB"), "Sem leitura");
  EXPECT_EQ(medidaDoPainel(std::nan(""), "MB"), "Sem leitura");
  EXPECT_EQ(medidaDoPainel(INFINITY, "%"), "Sem leitura");
}

TEST(RecursosDoPainel, TracosDoGrafico) {
  using namespace graficos_de_recursos;
  auto amostra = [](std::int64_t quando, std::optional<double> cpu) {
    AmostraRecursosTarefa a;
    a.quando = quando;
    a.cpuTarefa = cpu;
    return a;
  };
  const ValorDaAmostra cpu = [](const AmostraRecursosTarefa& a) { return a.cpuTarefa; };

  // One sample: a dot at the right edge, no segment.
  auto um = tracos({amostra(1000, 50)}, cpu, 100, 200, 70);
  ASSERT_EQ(um.size(), 1u);
  ASSERT_EQ(um[0].size(), 1u);
  EXPECT_DOUBLE_EQ(um[0][0].x, 200);
  EXPECT_DOUBLE_EQ(um[0][0].y, 35);

  // 10 s apart join; 40 s apart are separate dots; a missing value breaks too.
  auto varios = tracos(
      {amostra(0, 10), amostra(10'000, 20), amostra(50'000, 30), amostra(60'000, std::nullopt), amostra(70'000, 150)},
      cpu, 100, 700, 70);
  ASSERT_EQ(varios.size(), 3u);
  EXPECT_EQ(varios[0].size(), 2u);
  EXPECT_EQ(varios[1].size(), 1u);
  EXPECT_EQ(varios[2].size(), 1u);
  EXPECT_DOUBLE_EQ(varios[0][0].x, 0);
  EXPECT_DOUBLE_EQ(varios[2][0].x, 700);
  EXPECT_DOUBLE_EQ(varios[2][0].y, 0) << "a CPU above 100 % is drawn at the top";

  // The scale grows to 1.1 times the largest value, never below 1.1.
  const ValorDaAmostra nenhum = [](const AmostraRecursosTarefa&) { return std::optional<double>(); };
  EXPECT_DOUBLE_EQ(topo({amostra(0, 0.2)}, {cpu, nenhum}, std::nullopt), 1.1);
  EXPECT_DOUBLE_EQ(topo({amostra(0, 500), amostra(1, std::nan(""))}, {cpu}, std::nullopt), 550);
  EXPECT_DOUBLE_EQ(topo({amostra(0, 500)}, {cpu}, 100.0), 100);
}

} // namespace
} // namespace zerezi
