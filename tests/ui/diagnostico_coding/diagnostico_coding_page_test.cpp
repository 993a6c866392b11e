// "Segurança e diagnóstico" reached from the settings: the figures of the
// recorded coding tasks, clearing them, the switch that stops recording, the
// offline safeguard check and the sanitized export.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/governanca/conclusao/avaliador_coding.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/diagnostico_coding/diagnostico_coding_page.hpp"

using namespace zerezi;

namespace {

namespace fs = std::filesystem;

struct PaginaDeDiagnostico : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    instalarPaginaDeDiagnosticoCoding();
    original = escolhaDeOndeSalvar();
  }
  void TearDown() override {
    escolhaDeOndeSalvar() = original;
    JanelaDosAjustes::TearDown();
  }
  void abrirPagina() {
    abrir("conta", 1200);
    clicar("ajustes-desktop-Segurança e diagnóstico");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("diagnostico_coding_page"); }));
  }
  std::vector<std::string> figuras() {
    std::vector<std::string> r;
    for (const char* id : {"tarefas", "conclusao", "testes", "falhas", "fallbacks", "tempo", "rodadas", "custo"})
      r.push_back(teste::textoDe(w(std::string("diagnostico-valor-") + id)));
    return r;
  }
  void registrar(DadosDaMetricaCoding d) { base::rodar(MetricasCoding(*store).registrar(std::move(d))); }
  // Presses export on the open page and answers the chooser with a temporary
  // file; the text written there.
  std::string exportar() {
    const fs::path destino = fs::temp_directory_path() / ("diagnostico-" + std::to_string(::getpid()) + ".json");
    escolhaDeOndeSalvar() = [this, destino](GtkWidget*, std::string sugestao,
                                            std::function<void(std::optional<std::string>)> pronto) {
      sugerido = sugestao;
      pronto(destino.string());
    };
    clicar("diagnostico-exportar");
    EXPECT_TRUE(teste::esperarAte([&] { return fs::exists(destino) && fs::file_size(destino) > 0; }));
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(w("diagnostico-exportar")); }));
    const std::string texto = fs::exists(destino) ? teste::lerArquivo(destino.string()) : std::string();
    fs::remove(destino);
    return texto;
  }

  std::string sugerido;

  EscolhaDeOndeSalvar original;
};

TEST_F(PaginaDeDiagnostico, FigurasLimparEDesligarAGravacao) {
  registrar({.status = "completed", .duracaoMs = 10000, .rodadas = 2, .testes = 3});
  registrar({.status = "completed", .duracaoMs = 14690, .fallbacks = 1, .rodadas = 1, .custoCentavos = 1234});
  registrar({.status = "failed", .duracaoMs = 12345, .rodadas = 1});
  abrirPagina();
  EXPECT_EQ(figuras(), (std::vector<std::string>{"3", "67%", "3", "1", "1", "12.3 s", "1.3", "R$ 12.34"}));
  EXPECT_EQ(teste::controlesMalNomeados(w("diagnostico_coding_page")), std::vector<std::string>{});

  clicar("diagnostico-limpar");
  ASSERT_TRUE(teste::esperarAte([&] { return figuras()[0] == "0"; }));
  EXPECT_EQ(figuras(),
            (std::vector<std::string>{"0", "0%", "0", "0", "0", "0.0 s", "0.0", "Não fornecido pela API"}));
  EXPECT_FALSE(store->eventosMetricasCoding().has_value());

  GtkWidget* chave = w("diagnostico-metricas-locais");
  ASSERT_NE(chave, nullptr);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(chave))) << "recording is on by default";
  gtk_switch_set_active(GTK_SWITCH(chave), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !store->metricasCoding(); }));
  registrar({.status = "completed"});
  EXPECT_EQ(MetricasCoding(*store).eventos().size(), 0u);
}

// The five device switches start as a fresh device has them and write their
// settings; turning safe editing off asks first and "Manter modo seguro" keeps it.
TEST_F(PaginaDeDiagnostico, AsCincoProtecoesLeemEGravamOsAjustes) {
  abrirPagina();
  struct Caso {
    const char* nome;
    bool inicial;
    bool (Store::*ler)() const;
  } casos[] = {
      {"diagnostico-proteger-segredos", true, &Store::protegerSegredosApis},
      {"diagnostico-metricas-sincronizadas", false, &Store::metricasCodingSincronizadas},
      {"diagnostico-aprovar-antes", false, &Store::aprovarAntesDeGravar},
      {"diagnostico-area-isolada", false, &Store::isolamentoGit},
      {"diagnostico-metricas-locais", true, &Store::metricasCoding},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    GtkWidget* chave = w(c.nome);
    ASSERT_NE(chave, nullptr);
    EXPECT_EQ(gtk_switch_get_active(GTK_SWITCH(chave)), c.inicial);
    gtk_switch_set_active(GTK_SWITCH(chave), !c.inicial);
    if (!c.inicial || std::string(c.nome) != "diagnostico-area-isolada") {
      ASSERT_TRUE(teste::esperarAte([&] { return ((*store).*(c.ler))() == !c.inicial; }));
    }
  }

  GtkWidget* isolada = w("diagnostico-area-isolada");
  for (int resposta : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT, GTK_RESPONSE_ACCEPT}) {
    SCOPED_TRACE(resposta);
    ASSERT_TRUE(store->isolamentoGit());
    gtk_switch_set_active(GTK_SWITCH(isolada), FALSE);
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("diagnostico-confirmar-edicao-direta")); }));
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(isolada))) << "nothing changes before the answer";
    gtk_dialog_response(GTK_DIALOG(dialogo), resposta);
    teste::girar(std::chrono::milliseconds(100));
    const bool desligou = resposta == GTK_RESPONSE_ACCEPT;
    ASSERT_TRUE(teste::esperarAte([&] { return store->isolamentoGit() == !desligou; }));
    // The switch is put back after the answer's own idle turn; under load that can come later.
    EXPECT_TRUE(teste::esperarAte([&] { return bool(gtk_switch_get_active(GTK_SWITCH(isolada))) == !desligou; }));
  }
}

TEST_F(PaginaDeDiagnostico, AAvaliacaoLocalMostraOsSeisCasos) {
  abrirPagina();
  EXPECT_EQ(w("diagnostico-avaliacao-resultado"), nullptr) << "nothing before the first run";
  clicar("diagnostico-avaliar");
  EXPECT_EQ(teste::textoDe(w("diagnostico-avaliacao-resultado")), "6/6 · Aprovado");
  const auto passaram = teste::todos(w("diagnostico_coding_page"), [](GtkWidget* x) {
    return std::string("diagnostico-caso-passou") == gtk_widget_get_name(x);
  });
  EXPECT_EQ(passaram.size(), 6u);
  EXPECT_EQ(w("diagnostico-caso-falhou"), nullptr);
}

TEST_F(PaginaDeDiagnostico, OExportadoELimpoEAvaliaSemMostrar) {
  registrar({.status = "blocked", .duracaoMs = 800, .testes = 1, .tokens = 99});
  abrirPagina();
  const auto d = nlohmann::ordered_json::parse(exportar());
  EXPECT_EQ(sugerido, "zerezi-diagnostico-coding.json");
  std::vector<std::string> chaves;
  for (const auto& [k, v] : d.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"formato", "aplicativo", "preferencias", "metricas", "replay_sanitizado",
                                              "decisoes_de_permissao", "avaliacao_local", "missoes_longas"}));
  EXPECT_EQ(d["aplicativo"]["plataforma"], "linux");
  EXPECT_FALSE(d["preferencias"].contains("aprovar_antes_de_gravar"));
  EXPECT_EQ(d["preferencias"]["metricas_locais"], true);
  EXPECT_EQ(d["metricas"]["tarefas"], 1);
  EXPECT_EQ(d["metricas"]["bloqueadas"], 1);
  ASSERT_EQ(d["replay_sanitizado"].size(), 1u);
  EXPECT_EQ(d["replay_sanitizado"][0]["tokens"], 99);
  EXPECT_EQ(d["replay_sanitizado"][0]["dia"], MetricasCoding::hoje()) << "a date is not a phone number";
  EXPECT_EQ(d["avaliacao_local"]["aprovados"], 6) << "a fresh run when none was run on the page";
  EXPECT_EQ(d["missoes_longas"], MissoesLongas::instance().resumoSanitizado()) << "the missions' own summary";
  EXPECT_EQ(w("diagnostico-avaliacao-resultado"), nullptr) << "which the page does not show";
}

// Stored events come from older versions and other devices: a day that is
// not one is cleaned like any text, and the file is the diagnostics encoder's.
TEST_F(PaginaDeDiagnostico, OExportadoEOTextoDoCodificadorDeDiagnostico) {
  const std::string hoje = MetricasCoding::hoje();
  const nlohmann::ordered_json eventos = {
      {{"dia", hoje}, {"status", "completed"}},
      {{"dia", "ana.silva@exemplo.com em /home/ana/proj"}, {"status", "failed"}},
  };
  base::rodar(store->setEventosMetricasCoding(eventos.dump()));
  abrirPagina();
  const std::string texto = exportar();

  EXPECT_EQ(texto, RedatorDeSegredos::codificarDiagnostico(diagnosticoDoCoding(*store, AvaliadorCoding::executar())));
  const auto d = nlohmann::ordered_json::parse(texto);
  ASSERT_EQ(d["replay_sanitizado"].size(), 2u);
  EXPECT_EQ(d["replay_sanitizado"][0]["dia"], "[E-MAIL REDIGIDO] em [PASTA DO USUÁRIO]/proj") << "newest first";
  EXPECT_EQ(d["replay_sanitizado"][1]["dia"], hoje);
}

TEST(FigurasDoDiagnostico, ArredondamentoEDecimais) {
  struct Caso {
    ResumoMetricasCoding resumo;
    std::string conclusao, tempo, rodadas, custo;
  };
  const Caso casos[] = {
      {{.tarefas = 8, .concluidas = 1}, "13%", "0.0 s", "0.0", "Não fornecido pela API"}, // 12.5 rounds up
      {{.tarefas = 3, .concluidas = 1, .duracaoMediaMs = 999, .rodadasMedias = 2.26}, "33%", "1.0 s", "2.3", ""},
      {{.tarefas = 1, .concluidas = 1, .custoCentavos = 5, .custoInformadoPeloProvedor = true}, "100%", "0.0 s", "0.0",
       "R$ 0.05"},
  };
  for (const auto& c : casos) {
    const auto f = figurasDoDiagnostico(c.resumo);
    EXPECT_EQ(f.conclusao, c.conclusao);
    EXPECT_EQ(f.tempoMedio, c.tempo);
    EXPECT_EQ(f.rodadasMedias, c.rodadas);
    if (!c.custo.empty()) {
      EXPECT_EQ(f.custo, c.custo);
    }
  }
}

} // namespace
