// The resource panels: a real running task's charts from the samples in the
// sampler, "Sem leitura" for what a sample lacks, the empty cards, this
// computer measured by the local executor panel, and the paired computer's
// snapshot read value by value.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/tarefas_longas_central/com_missoes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class PainelDeRecursos : public teste_missoes::ComMissoes {
protected:
  GtkWidget* mostrar(GtkWidget* painel) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 640, 900);
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
    return painel;
  }
  std::string texto(GtkWidget* dentro, const std::string& nome) { return teste::textoDe(teste::achar(dentro, nome)); }
  int quantos(GtkWidget* raiz, const std::string& nome) {
    return static_cast<int>(teste::todos(raiz, [&](GtkWidget* w) {
                              return gtk_widget_get_name(w) == nome && gtk_widget_get_mapped(w);
                            }).size());
  }
};

TEST_F(PainelDeRecursos, UmaTarefaDeVerdadeComSuasAmostras) {
  const Tarefa t = iniciarTarefa("c-r");
  ASSERT_EQ(t.estado, EstadoTarefa::rodando);
  auto& recursos = RecursosTarefaLonga::instance();
  // The task engine samples the real task too; ours come after its own, so
  // the sampler's clock runs ahead of them (it leaves out future samples).
  struct RelogioAdiante {
    RecursosTarefaLonga& r;
    ~RelogioAdiante() { r.relogio = agoraDaAmostraMs; }
  } adiante{recursos};
  recursos.relogio = [this] { return agora + 200'000; };
  AmostraRecursosTarefa antiga;
  antiga.quando = agora + 120'000;
  antiga.cpuPc = 40;
  antiga.cpuTarefa = 12.5;
  antiga.memoryPcMb = 2048;
  antiga.memoriaTarefaMb = 100;
  antiga.freeDiskMb = 10240;
  recursos.registrar(t.id, antiga);
  GtkWidget* painel = mostrar(painelRecursosTarefa("c-r"));
  GtkWidget* cartao = teste::achar(painel, "recursos-tarefa-" + t.id);
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(texto(painel, "recursos-titulo"), "Recursos ao vivo · últimos 30 minutos");
  EXPECT_EQ(texto(cartao, "recursos-tarefa-titulo"), "dormir · Em andamento");
  EXPECT_EQ(texto(cartao, "recursos-cpu"),
            "CPU · Tarefa: " + medidaDoPainel(12.5, "%") + " · Computador: " + medidaDoPainel(40.0, "%"));
  EXPECT_EQ(texto(cartao, "recursos-disco"), "Disco livre no computador: " + medidaDoPainel(10.0, "GB"));
  EXPECT_EQ(quantos(cartao, "recursos-grafico"), 3);
  GtkAllocation onde;
  gtk_widget_get_allocation(cartao, &onde);
  EXPECT_LT(onde.y, 120) << "the task follows the heading, not the foot of the window";
  EXPECT_EQ(teste::achar(cartao, "recursos-saida"), nullptr) << "no task disk figure yet";

  // A newer sample without memory: the panel follows the sampler.
  AmostraRecursosTarefa nova;
  nova.quando = agora + 130'000;
  nova.cpuPc = 50;
  nova.cpuTarefa = std::nan("");
  nova.discoTarefaMb = 3.5;
  recursos.registrar(t.id, nova);
  recursos.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = teste::achar(painel, "recursos-tarefa-" + t.id);
    return c && teste::achar(c, "recursos-saida");
  }));
  cartao = teste::achar(painel, "recursos-tarefa-" + t.id);
  EXPECT_EQ(texto(cartao, "recursos-memoria"), "Memória · Tarefa: Sem leitura · Computador: Sem leitura");
  EXPECT_EQ(texto(cartao, "recursos-cpu"), "CPU · Tarefa: Sem leitura · Computador: " + medidaDoPainel(50.0, "%"));
  EXPECT_EQ(texto(cartao, "recursos-saida"), "Saída da tarefa em disco: " + medidaDoPainel(3.5, "MB"));

  // The task stops: the panel says so.
  ASSERT_TRUE(base::rodar(Tarefas::instance().parar(t.id)));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* c = teste::achar(painel, "recursos-tarefa-" + t.id);
    return c && texto(c, "recursos-tarefa-titulo") == "dormir · Parada";
  }));
}

TEST_F(PainelDeRecursos, CartoesSemTarefas) {
  GtkWidget* semMissao = mostrar(painelRecursosTarefa("c-nada", false));
  EXPECT_EQ(texto(semMissao, "recursos-vazio-mensagem"), "Abra o Zerezi no seu PC ou ligue um SSH para executar.");
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(semMissao, "recursos-titulo")));
  gtk_widget_destroy(janela);

  std::ofstream(MissoesLongas::instance().caminhoDoArquivo()) << Json{
      {"versao", 2},
      {"missoes",
       Json::array({Json{
           {"id", "p"}, {"conversa_id", "c-p"}, {"estado", "pausada"}, {"iniciada_em", 1}, {"atualizada_em", 2}}})},
      {"regressoes", Json::array()}}.dump();
  base::rodar(MissoesLongas::instance().carregar());
  GtkWidget* pausada = mostrar(painelRecursosTarefa("c-p"));
  EXPECT_EQ(texto(pausada, "recursos-vazio-mensagem"), "Esta missão não está em execução agora.");
}

TEST_F(PainelDeRecursos, ExecutorLocalMedeEGuardaNoAmostrador) {
  int medidas = 0;
  FontesDoExecutorLocal fontes;
  fontes.periodo = 80ms;
  fontes.coletar = [&]() -> base::Tarefa<std::optional<AmostraRecursosTarefa>> {
    AmostraRecursosTarefa a;
    a.quando = g_get_real_time() / 1000 + 1000 * medidas;
    a.cpuPc = 30 + medidas;
    a.memoryPcMb = 4096;
    a.freeDiskMb = 2048;
    ++medidas;
    co_return a;
  };
  fontes.lerGpu = []() -> base::Tarefa<std::optional<LeituraGpu>> { co_return std::nullopt; };
  const std::size_t jaHavia = RecursosTarefaLonga::instance().de(kExecutorLocal).size();
  GtkWidget* painel = mostrar(recursosDoExecutorLocal(fontes));
  EXPECT_EQ(texto(painel, "executor-local-titulo"), "Este computador · executor local");
  ASSERT_TRUE(teste::esperarAte([&] { return medidas >= 1 && teste::achar(painel, "medida-gpu"); }));
  EXPECT_EQ(texto(teste::achar(painel, "medida-gpu"), "medida-valor"), "Sem leitor de GPU neste computador");
  EXPECT_EQ(texto(teste::achar(painel, "medida-disco"), "medida-valor"), medidaDoPainel(2.0, "GB"));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(teste::achar(painel, "medida-cpu"), "medida-serie"); }))
      << "from the second sample on, the CPU row draws its history";
  EXPECT_NE(teste::achar(teste::achar(painel, "medida-memoria"), "medida-serie"), nullptr);
  EXPECT_EQ(teste::achar(teste::achar(painel, "medida-gpu"), "medida-serie"), nullptr);
  EXPECT_GT(RecursosTarefaLonga::instance().de(kExecutorLocal).size(), jaHavia);

  // Gone, the panel measures no more.
  gtk_widget_destroy(janela);
  janela = nullptr;
  const int feitas = medidas;
  teste::girar(300ms);
  EXPECT_EQ(medidas, feitas);
}

TEST_F(PainelDeRecursos, ComputadorPareadoLidoValorAValor) {
  Json tarefas = Json::array();
  for (int i = 0; i < 6; ++i) tarefas.push_back(Json{{"state", "rodando"}});
  tarefas[0] = Json{{"state", "pausada"},
                    {"missionState", "ativa"},
                    {"cycle", 3},
                    {"completed", 7},
                    {"total", 5},
                    {"costCentavos", 250},
                    {"resources", Json::array({Json{{"at", agora - 1000}, {"cpuPc", 20.5}, {"cpuTarefa", 900}},
                                               Json{{"at", agora + 600'000}, {"cpuPc", 10}}, "nem objeto"})},
                    {"timeline", Json::array({Json{{"at", agora - 5000}, {"cycle", 2}, {"checkpoint", true}},
                                              Json{{"at", -1}, {"cycle", 1}}})}};
  const Json retrato{{"metricsEnabled", true}, {"tasks", tarefas}};
  auto buscar = [retrato]() -> base::Tarefa<std::optional<Json>> { co_return retrato; };
  GtkWidget* painel = mostrar(painelRecursosPareados(buscar));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(painel, "pareado-tarefa-1"); }));
  EXPECT_EQ(quantos(painel, "pareado-tarefa-titulo"), 4) << "the first four tasks";
  GtkWidget* primeira = teste::achar(painel, "pareado-tarefa-1");
  EXPECT_EQ(texto(primeira, "pareado-tarefa-titulo"), "Tarefa 1 · Pausada");
  EXPECT_EQ(texto(primeira, "pareado-missao"), "Tarefa longa: Em andamento");
  EXPECT_EQ(texto(primeira, "pareado-concluidas"), "Tarefas concluídas: 5/5");
  EXPECT_EQ(texto(primeira, "recursos-cpu"), "CPU · Tarefa: Sem leitura · Computador: " + medidaDoPainel(20.5, "%"))
      << "a task CPU above 100 is dropped, the sample from the future is not drawn";
  EXPECT_EQ(quantos(primeira, "pareado-marco"), 1) << "an entry without a valid time is skipped";
  gtk_widget_destroy(janela);

  const std::tuple<std::optional<Json>, EstadoDoPareado, const char*> casos[] = {
      {retrato, {.conectado = false}, "Abra o Zerezi no seu PC ou ligue um SSH para executar."},
      {retrato, {.suportaMedicoes = false}, "Atualize o Zerezi do computador executor para acompanhar as medições."},
      {std::nullopt, {}, "Aguardando a primeira medição."},
      {Json{{"metricsEnabled", true}, {"tasks", Json::array()}}, {}, "Nenhuma tarefa nesta pasta compartilhada."},
      {Json{{"metricsEnabled", false}, {"tasks", tarefas}},
       {},
       "Ative “Mostrar métricas no painel pareado” no computador executor."},
  };
  for (const auto& [foto, estado, mensagem] : casos) {
    auto busca = [foto]() -> base::Tarefa<std::optional<Json>> { co_return foto; };
    painel = mostrar(painelRecursosPareados(busca, estado));
    EXPECT_EQ(texto(painel, "pareado-mensagem"), mensagem);
    gtk_widget_destroy(janela);
  }
  janela = nullptr;
}

} // namespace
} // namespace zerezi
