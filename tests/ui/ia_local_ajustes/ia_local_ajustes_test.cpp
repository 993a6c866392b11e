// The local-AI settings tab, the computer tab, the context selector and the
// suggestion card, each over a service of its own with the stand-in engine
// and a computer described by the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/provedores/ganchos_da_ia_local.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/planejamento.hpp"
#include "ia_local/vitrine.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

// What the analyser reads of the computer: /proc/meminfo in kB, and the
// nvidia-smi lines when there are NVIDIA cards.
struct Computador {
  std::int64_t ramTotalKb = 16LL * 1024 * 1024;
  std::int64_t ramLivreKb = 8LL * 1024 * 1024;
  std::string nvidiaSmi;
  // How long each probe takes, so a test can watch an analysis under way.
  std::chrono::milliseconds demora{0};
  std::string cpuinfo = "processor\t: 0\nmodel name\t: Processador de Teste\ncpu cores\t: 4\nflags\t\t: fpu avx2\n";
};

struct AjustesDaIaLocalTest : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  std::shared_ptr<zerezi::EstadoDaPaginaIaLocal> p;
  std::shared_ptr<Computador> computador = std::make_shared<Computador>();
  fs::path pasta;
  GtkWidget* caixa = nullptr;
  std::function<zerezi::Secoes(zerezi::EstadoDaPaginaIaLocal&)> aba;
  std::vector<zerezi::AbaDaIaLocal> idasPara;
  zerezi::IaLocal::Id ouvinte = 0;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    pasta = fs::temp_directory_path() / ("ia-local-ajustes-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    auto c = computador;
    ia->fabricaDoAnalisador = [c] {
      return zerezi::AnalisadorDoComputador(
          [c](std::string comando, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> {
            if (c->demora.count() > 0) co_await base::esperar(c->demora);
            if (comando == "nvidia-smi" && !c->nvidiaSmi.empty()) co_return c->nvidiaSmi;
            co_return std::nullopt;
          },
          [c](const std::string& caminho) -> std::optional<std::string> {
            if (caminho == "/proc/meminfo")
              return "MemTotal:       " + std::to_string(c->ramTotalKb) + " kB\nMemAvailable:    " +
                     std::to_string(c->ramLivreKb) + " kB\n";
            if (caminho == "/proc/cpuinfo") return c->cpuinfo;
            return std::nullopt;
          });
    };
    ia->fabricaDoMotor = [] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.passoDaCarga = 50ms;
      o.esperaDoTerm = 2s;
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
    // A download a test starts must never reach the real hub.
    ia->baixador().endereco = [](const std::string&, const std::string& nome) { return "https://127.0.0.1:9/" + nome; };
    ia->ganchos = zerezi::ganchosDaIaLocal(*estado);
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
  }

  void TearDown() override {
    fecharAba();
    if (ia) {
      // A download started by a test ends before its service goes.
      for (const auto& d : ia->baixador().downloads) ia->baixador().pausar(d->modelo.id);
      base::rodar(ia->baixador().ocioso());
      base::rodar(ia->encerrar());
    }
    JanelaDosAjustes::TearDown();
    ia.reset();
    fs::remove_all(pasta);
  }

  // The tab in a window of its own, rebuilt at every change of the service
  // as the page frame does.
  void abrir(std::function<zerezi::Secoes(zerezi::EstadoDaPaginaIaLocal&)> qual, int largura = 1100) {
    aba = std::move(qual);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 20);
    gtk_container_add(GTK_CONTAINER(rolagem), caixa);
    gtk_container_add(GTK_CONTAINER(janela), rolagem);
    p = std::make_shared<zerezi::EstadoDaPaginaIaLocal>(*estado, *ia);
    p->raiz = caixa;
    p->_repintar = [this] { repintarDepois(); };
    p->_irPara = [this](zerezi::AbaDaIaLocal a) { idasPara.push_back(a); };
    ouvinte = ia->adicionarOuvinte([this] { repintarDepois(); });
    repintar();
    gtk_widget_show_all(janela);
    teste::girar(60ms);
  }
  // As the frame does: once at the next idle moment, never inside the
  // handler of a control the repaint replaces.
  guint repintura = 0;
  void repintarDepois() {
    if (repintura) return;
    repintura = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* self = static_cast<AjustesDaIaLocalTest*>(d);
          self->repintura = 0;
          self->repintar();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  void repintar() {
    if (!caixa) return;
    zerezi::reconciliarSecoes(caixa, aba(*p));
    gtk_widget_show_all(caixa);
  }
  void fecharAba() {
    if (repintura) g_source_remove(repintura);
    repintura = 0;
    if (ouvinte) ia->removerOuvinte(ouvinte);
    ouvinte = 0;
    if (p) p->raiz = nullptr;
    caixa = nullptr;
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    teste::girar(30ms);
  }
  GtkWidget* x(const std::string& nome) { return caixa ? teste::achar(caixa, nome) : nullptr; }
  std::string texto(const std::string& nome) {
    GtkWidget* w = x(nome);
    return w ? teste::textoDe(w) : "<" + nome + " missing>";
  }
  void tocar(const std::string& nome) {
    GtkWidget* b = x(nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_get_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(30ms);
  }
  void analisar() {
    base::rodar(ia->analisar());
    teste::girar(30ms);
  }
  void fotografar(const std::string& nome) { teste::fotografar(janela, "ZEREZI_FOTOS_DOS_AJUSTES", "shot-" + nome + ".png"); }

  fs::path gguf(const std::string& nome, std::size_t bytes = 4096, const fs::path& onde = {}) {
    const fs::path c = (onde.empty() ? pasta / "modelos" : onde) / nome;
    std::ofstream f(c, std::ios::binary);
    f << "GGUF" << std::string(bytes - 4, '\0');
    return c;
  }
  // A curated catalogue entry with one file.
  static zerezi::ModeloParaBaixar entrada(const std::string& id, const std::string& arquivo, std::int64_t tamanho,
                                         double bilhoes, std::optional<std::int64_t> maximo,
                                         std::vector<std::string> tags = {}) {
    zerezi::ModeloParaBaixar m;
    m.id = id;
    m.nome = id;
    m.repo = "teste/" + id;
    m.arquivos = {zerezi::ArquivoDoModelo{arquivo, tamanho, ""}};
    m.familia = "Qwen";
    m.parametrosB = bilhoes;
    m.camadas = 28;
    m.kvBytesPorToken = 114688;
    m.contextoMaximo = maximo;
    m.tags = std::move(tags);
    m.curado = true;
    return m;
  }
  // A model of the catalogue on disk, made active.
  zerezi::ModeloNoPc modeloAtivo(std::optional<std::int64_t> maximo) {
    ia->catalogo = {entrada("ativo-3b", "ativo-3b-Q4_K_M.gguf", 2 * kGiB, 3, maximo)};
    gguf("ativo-3b-Q4_K_M.gguf");
    base::rodar(ia->atualizarModelosNoPc());
    EXPECT_EQ(ia->modelosNoPc().size(), 1u);
    const zerezi::ModeloNoPc m = ia->modelosNoPc().at(0);
    ia->config().modeloAtivo = m.caminho;
    return m;
  }
  std::vector<std::int64_t> tamanhosOferecidos() {
    std::vector<std::int64_t> r;
    for (GtkWidget* w : teste::todos(caixa, [](GtkWidget* w) {
           const std::string n = gtk_widget_get_name(w);
           return GTK_IS_BUTTON(w) && n.rfind("ia-local-contexto-", 0) == 0;
         }))
      r.push_back(std::stoll(std::string(gtk_widget_get_name(w)).substr(std::string("ia-local-contexto-").size())));
    return r;
  }
  // The stored settings; an empty object before the first save.
  nlohmann::json configGravada() {
    std::ifstream f(*ia->pastaDaIaLocal() + "/config.json");
    auto j = nlohmann::json::parse(f, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
  }
  // The usage switch is another piece's, named by it.
  std::vector<std::string> malNomeadosMeus() {
    std::vector<std::string> r;
    for (auto& m : teste::controlesMalNomeados(caixa))
      if (m.rfind("ia-local-contar-uso ", 0) != 0) r.push_back(m);
    return r;
  }
  GtkWidget* dialogoDoRegistro() { return teste::janelaChamada("ia-local-registro"); }
  std::string textoDoRegistro() {
    GtkWidget* d = dialogoDoRegistro();
    if (!d) return "<no dialog>";
    return zerezi::gtk::textoDoCampo(teste::achar(d, "ia-local-registro-texto"));
  }
};

zerezi::Secoes soSeletor(zerezi::EstadoDaPaginaIaLocal& p) { return {zerezi::seletorDeContexto(p)}; }
zerezi::Secoes soSugestao(zerezi::EstadoDaPaginaIaLocal& p) { return {zerezi::cartaoDaSugestao(p)}; }

// ---- the context selector ----

TEST_F(AjustesDaIaLocalTest, TheOptionsFollowTheModelsMaximumAndMarkTheStoredSize) {
  const struct {
    std::optional<std::int64_t> maximo;
    std::int64_t guardado;
    std::vector<std::int64_t> tamanhos;
    std::optional<std::int64_t> marcado;
  } casos[] = {
      {std::nullopt, 8192, {4096, 8192}, 8192},
      {40960, 16384, {4096, 8192, 16384, 32768, 40960}, 16384},
      {2048, 2048, {2048}, 2048},
      // A size stored by an older setting matches no option.
      {32768, 10000, {4096, 8192, 16384, 32768}, std::nullopt},
  };
  analisar();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.maximo ? std::to_string(*c.maximo) : "no maximum");
    fs::remove_all(pasta / "modelos");
    fs::create_directories(pasta / "modelos");
    modeloAtivo(c.maximo);
    ia->config().contexto = c.guardado;
    abrir(soSeletor);
    EXPECT_EQ(tamanhosOferecidos(), c.tamanhos);
    EXPECT_EQ(x("ia-local-contexto-sem-maximo") != nullptr, !c.maximo.has_value());
    for (std::int64_t n : c.tamanhos) {
      const std::string chave = "ia-local-contexto-" + std::to_string(n);
      const bool maximo = c.maximo && n == *c.maximo;
      EXPECT_EQ(texto(chave + "-titulo").find(t("Máximo do modelo")) != std::string::npos, maximo) << n;
      const bool marcado = c.marcado && *c.marcado == n;
      EXPECT_EQ(gtk_style_context_has_class(gtk_widget_get_style_context(x(chave)), "selecionado"), marcado) << n;
      EXPECT_EQ(texto(chave + "-marca"), marcado ? "◉" : "○") << n;
      EXPECT_EQ(texto(chave + "-velocidade"), t("Velocidade: teste para medir")) << "the engine is off";
      EXPECT_NE(texto(chave + "-memoria").find(" GB"), std::string::npos);
    }
    EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
    fecharAba();
  }
}

TEST_F(AjustesDaIaLocalTest, WithoutAModelOrAProfileOnlyTheHintShows) {
  modeloAtivo(32768);
  abrir(soSeletor);
  EXPECT_TRUE(x("ia-local-contexto-sem-modelo")) << "no profile yet";
  EXPECT_TRUE(tamanhosOferecidos().empty());
  analisar();
  EXPECT_FALSE(x("ia-local-contexto-sem-modelo"));
  ia->config().modeloAtivo.clear();
  ia->notifyListeners();
  teste::girar(30ms);
  EXPECT_TRUE(x("ia-local-contexto-sem-modelo")) << "no active model";
}

TEST_F(AjustesDaIaLocalTest, AnOptionThatDoesNotFitCannotBeChosen) {
  // 131072 tokens of a large cache cannot fit 16 GiB.
  computador->ramLivreKb = 6LL * 1024 * 1024;
  analisar();
  modeloAtivo(131072);
  abrir(soSeletor);
  GtkWidget* grande = x("ia-local-contexto-131072");
  ASSERT_TRUE(grande);
  EXPECT_EQ(texto("ia-local-contexto-131072-carga"), zerezi::rotuloDeCarga(zerezi::Selo::naoCabe));
  EXPECT_FALSE(gtk_widget_get_sensitive(grande));
  EXPECT_TRUE(gtk_widget_get_sensitive(x("ia-local-contexto-4096")));
  p->ocupado = true;
  repintar();
  EXPECT_FALSE(gtk_widget_get_sensitive(x("ia-local-contexto-4096"))) << "nothing while another change runs";
}

// The whole way with the engine on: the size is stored, the engine restarts
// with it, and the selector shows the measured speed on the running size only.
TEST_F(AjustesDaIaLocalTest, ChoosingASizeStoresItAndRestartsTheEngineWithIt) {
  analisar();
  const zerezi::ModeloNoPc m = modeloAtivo(32768);
  fakes::escreverRoteiroDoLlama(m.caminho, R"({"carga_ms": 300})");
  ia->config().contexto = 8192;
  base::rodar(ia->ativar());
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado) << ia->motor().erro();
  ASSERT_EQ(ia->motor().pedido()->contexto, 8192);
  abrir(soSeletor);

  tocar("ia-local-contexto-16384");
  EXPECT_TRUE(p->ocupado);
  EXPECT_FALSE(gtk_widget_get_sensitive(x("ia-local-contexto-4096"))) << "busy while restarting";
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupado; }, 20000ms));
  teste::girar(30ms);
  EXPECT_EQ(ia->config().contexto, 16384);
  EXPECT_EQ(configGravada().at("contexto"), 16384);
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado) << ia->motor().erro();
  EXPECT_EQ(ia->motor().pedido()->contexto, 16384);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(x("ia-local-contexto-16384")), "selecionado"));
  EXPECT_TRUE(gtk_widget_get_sensitive(x("ia-local-contexto-4096")));

  // The same size again still restarts the engine.
  const auto antes = ia->motor().pedido();
  tocar("ia-local-contexto-16384");
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupado; }, 20000ms));
  teste::girar(30ms);
  EXPECT_NE(ia->motor().pedido(), antes);
  EXPECT_EQ(ia->motor().pedido()->contexto, 16384);
  fotografar("contexto");
}

// ---- the suggestion card ----

struct CatalogoDeSugestoes {
  static std::vector<zerezi::ModeloParaBaixar> semFerramentas() {
    return {
        AjustesDaIaLocalTest::entrada("conversa-1b", "conversa-1b-Q4_K_M.gguf", kGiB, 1, 32768),
        AjustesDaIaLocalTest::entrada("codigo-3b", "codigo-coder-3b-Q4_K_M.gguf", 2 * kGiB, 3, 32768, {"code"}),
        AjustesDaIaLocalTest::entrada("enorme-70b", "enorme-70b-Q4_K_M.gguf", 40 * kGiB, 70, 32768),
    };
  }
};

TEST_F(AjustesDaIaLocalTest, EachIntentionShowsItsSuggestionAndTheAgentOneItsOwnEmptyText) {
  ia->catalogo = CatalogoDeSugestoes::semFerramentas();
  abrir(soSugestao);
  EXPECT_TRUE(x("ia-local-sugestao-analisando")) << "no profile yet";
  analisar();
  ASSERT_FALSE(x("ia-local-sugestao-analisando"));

  const struct {
    const char* chip;
    zerezi::IntencaoLocal intencao;
  } casos[] = {{"ia-local-intencao-programar", zerezi::IntencaoLocal::programar},
               {"ia-local-intencao-papear", zerezi::IntencaoLocal::papear},
               {"ia-local-intencao-agente", zerezi::IntencaoLocal::agente},
               {"ia-local-intencao-documentos", zerezi::IntencaoLocal::documentos}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chip);
    tocar(c.chip);
    EXPECT_EQ(p->intencao, c.intencao);
    for (const auto& o : casos)
      EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(x(o.chip))), o.intencao == c.intencao) << o.chip;
    const auto s = zerezi::sugerirUsoLocal(ia->catalogo, *ia->perfilParaPlanejar(), c.intencao, false);
    if (c.intencao == zerezi::IntencaoLocal::agente) {
      ASSERT_FALSE(s) << "no entry declares tools";
      EXPECT_EQ(texto("ia-local-sugestao-nenhuma"), t("Nenhum modelo com ferramentas declaradas cabe com folga agora."));
      EXPECT_FALSE(x("ia-local-usar-sugestao"));
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_NE(s->modelo.id, "enorme-70b");
    EXPECT_EQ(texto("ia-local-sugestao-nome"), s->modelo.nome);
    EXPECT_EQ(texto("ia-local-sugestao-detalhe"), "Q4_K_M · " + std::to_string(s->contexto / 1024) + "K · CPU · " +
                                                      zerezi::rotuloDeCarga(s->veredito.selo));
    EXPECT_EQ(texto("ia-local-sugestao-porque"), zerezi::porqueDe(c.intencao));
    EXPECT_TRUE(gtk_widget_get_sensitive(x("ia-local-usar-sugestao")));
  }
  tocar("ia-local-intencao-programar");
  EXPECT_EQ(texto("ia-local-sugestao-nome"), "codigo-3b") << "the coding model wins for coding";
  tocar("ia-local-intencao-papear");
  EXPECT_EQ(texto("ia-local-sugestao-nome"), "conversa-1b") << "the lightest wins for chat";
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});

  // A catalogue with nothing that fits.
  ia->catalogo = {CatalogoDeSugestoes::semFerramentas()[2]};
  ia->notifyListeners();
  teste::girar(30ms);
  EXPECT_EQ(texto("ia-local-sugestao-nenhuma"),
            t("Nenhuma sugestão segura neste momento. Feche programas ou confira o catálogo."));
}

TEST_F(AjustesDaIaLocalTest, UsingASuggestionWhoseModelIsHereMakesItActive) {
  ia->catalogo = CatalogoDeSugestoes::semFerramentas();
  gguf("conversa-1b-Q4_K_M.gguf");
  base::rodar(ia->atualizarModelosNoPc());
  analisar();
  abrir(soSugestao);
  ASSERT_EQ(texto("ia-local-sugestao-nome"), "conversa-1b");
  tocar("ia-local-usar-sugestao");
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupado; }, 20000ms));
  teste::girar(30ms);
  EXPECT_EQ(ia->config().modeloAtivo, (pasta / "modelos" / "conversa-1b-Q4_K_M.gguf").string());
  EXPECT_EQ(texto("ia-local-sugestao-aviso"), t("Sugestão aplicada."));
  EXPECT_TRUE(gtk_widget_get_sensitive(x("ia-local-usar-sugestao")));
  fotografar("sugestao");

  p->ocupado = true;
  repintar();
  EXPECT_FALSE(gtk_widget_get_sensitive(x("ia-local-usar-sugestao")));
}

TEST_F(AjustesDaIaLocalTest, UsingASuggestionWhoseModelIsMissingRecordsItWithoutBlockingThePage) {
  ia->catalogo = CatalogoDeSugestoes::semFerramentas();
  analisar();
  abrir(soSugestao);
  tocar("ia-local-usar-sugestao");
  teste::girar(60ms);
  EXPECT_FALSE(p->ocupado) << "a download does not hold the page";
  // The model's licence is asked for first, as for any download.
  EXPECT_FALSE(ia->sugestaoPendente) << "nothing recorded before the licence is accepted";
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; }));
  GtkWidget* dialogo = teste::janelaChamada("ia-local-licenca");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(dialogo, "ia-local-aceito")), TRUE);
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "ia-local-aceitar-e-baixar")));
  ASSERT_TRUE(teste::esperarAte([&] { return ia->sugestaoPendente.has_value(); }));
  EXPECT_EQ(ia->sugestaoPendente->sugestao.modelo.id, "conversa-1b");
  EXPECT_TRUE(ia->config().modeloAtivo.empty()) << "applied only once downloaded";
}

// ---- the computer tab ----

TEST_F(AjustesDaIaLocalTest, TheMemoryTileShowsUseAndItsLevel) {
  const struct {
    std::int64_t livreMb;
    const char* valor;
    const char* legenda;
    const char* nivel;
  } casos[] = {
      {4096, "16 GB no total · 4.0 GB livres agora", "75% em uso", "nivel-normal"},
      {3072, "16 GB no total · 3.0 GB livres agora", "81% em uso", "nivel-alto"},
      {1536, "16 GB no total · 1.5 GB livres agora", "91% em uso", "nivel-critico"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    computador->ramLivreKb = c.livreMb * 1024;
    analisar();
    abrir(zerezi::secoesDoComputador);
    EXPECT_EQ(texto("ia-local-medidor-ram-texto"), c.valor);
    EXPECT_EQ(texto("ia-local-medidor-ram-legenda"), c.legenda);
    GtkWidget* barra = x("ia-local-medidor-ram-barra");
    ASSERT_TRUE(barra);
    EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 1.0 - c.livreMb / 16384.0, 1e-9);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(barra), c.nivel));
    fecharAba();
  }
}

TEST_F(AjustesDaIaLocalTest, TheCardsAndProcessorAreDescribedAndTheAdviceFollowsTheBestCard) {
  abrir(zerezi::secoesDoComputador);
  EXPECT_TRUE(x("ia-local-analisando")) << "before the first analysis";
  EXPECT_FALSE(x("ia-local-o-que-cabe"));
  computador->cpuinfo = "processor\t: 0\nmodel name\t: Ryzen de Teste\ncpu cores\t: 8\nflags\t\t: avx2 avx512f\n";
  analisar();
  EXPECT_EQ(texto("ia-local-medidor-placa-texto"), t("nenhuma placa encontrada (roda no processador)"));
  EXPECT_EQ(texto("ia-local-resumo-pc"),
            t("Sem placa de vídeo dedicada: prefira modelos leves (até 4B), que rodam bem no processador."));
  EXPECT_EQ(texto("ia-local-medidor-cpu-texto"), "Ryzen de Teste · 8 núcleos · AVX-512");
  EXPECT_FALSE(x("ia-local-medidor-placa-barra"));

  // A card with memory and one reported with none, listed as integrated.
  computador->nvidiaSmi = "NVIDIA GeForce RTX 4070, 12288, 3072, 45\nNVIDIA Placa Sem Memoria, 0, 0, 40\n";
  analisar();
  EXPECT_EQ(texto("ia-local-medidor-placa-texto"),
            "NVIDIA GeForce RTX 4070 · 12 GB\nNVIDIA Placa Sem Memoria (" + std::string(t("integrada")) + ")");
  EXPECT_EQ(texto("ia-local-medidor-placa-legenda"), "3.0 GB livres");
  GtkWidget* barra = x("ia-local-medidor-placa-barra");
  ASSERT_TRUE(barra);
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.75, 1e-9);
  EXPECT_EQ(texto("ia-local-resumo-pc"),
            zerezi::preencher(t("Os modelos que cabem nos {n} GB da placa respondem rápido; os maiores dividem o trabalho "
                                "com o processador."),
                              {{"n", "12"}}));
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
}

TEST_F(AjustesDaIaLocalTest, WhatFitsCountsTheCatalogueAndJumpsToTheSmoothOnes) {
  // Fifty entries: small ones that run smoothly, two of the largest smooth
  // size (the first is named), slow ones and giants that cannot fit.
  std::vector<zerezi::ModeloParaBaixar> catalogo;
  for (int i = 0; i < 30; ++i)
    catalogo.push_back(entrada("leve-" + std::to_string(i), "leve-" + std::to_string(i) + "-Q4_K_M.gguf",
                               kGiB / 2 + i * 1024, 1, 32768));
  catalogo.push_back(entrada("maior-a", "maior-a-Q4_K_M.gguf", kGiB, 1.5, 32768));
  catalogo.push_back(entrada("maior-b", "maior-b-Q4_K_M.gguf", kGiB, 1.5, 32768));
  // Too many parameters for the processor alone: slow.
  for (int i = 0; i < 5; ++i)
    catalogo.push_back(entrada("medio-" + std::to_string(i), "medio-" + std::to_string(i) + "-Q4_K_M.gguf", 4 * kGiB, 7,
                               32768));
  for (int i = 0; i < 13; ++i)
    catalogo.push_back(entrada("gigante-" + std::to_string(i), "gigante-" + std::to_string(i) + "-Q4_K_M.gguf",
                               (60 + i) * kGiB, 120, 32768));
  ia->catalogo = catalogo;
  analisar();
  abrir(zerezi::secoesDoComputador);
  ASSERT_TRUE(x("ia-local-o-que-cabe"));
  EXPECT_EQ(texto("ia-local-cabe-liso-n"), "32");
  EXPECT_EQ(texto("ia-local-cabe-lento-n"), "5");
  EXPECT_EQ(texto("ia-local-cabe-nao-n"), "13");
  EXPECT_EQ(texto("ia-local-maior-liso"),
            zerezi::preencher(t("O maior que roda liso aqui: {nome} ({n} GB)."), {{"nome", "maior-a"}, {"n", "1.0"}}));
  fotografar("computador");

  p->filtro = zerezi::FiltroDoCatalogo{zerezi::UsoNoCatalogo::codigo, zerezi::TamanhoNoCatalogo::grande, "Qwen",
                                       zerezi::OrdemDoCatalogo::menores};
  tocar("ia-local-ver-lisos");
  EXPECT_EQ(p->filtro, (zerezi::FiltroDoCatalogo{zerezi::UsoNoCatalogo::cabem, zerezi::TamanhoNoCatalogo::qualquer,
                                                 std::nullopt, zerezi::OrdemDoCatalogo::recomendados}));
  EXPECT_EQ(idasPara, std::vector<zerezi::AbaDaIaLocal>{zerezi::AbaDaIaLocal::catalogo});
}

// The button sits in the card's title row.
TEST_F(AjustesDaIaLocalTest, AnalysingAgainIsOffWhileAnAnalysisRuns) {
  analisar();
  abrir(zerezi::secoesDoComputador);
  ASSERT_TRUE(x("ia-local-analisar"));
  computador->demora = 400ms;
  tocar("ia-local-analisar");
  EXPECT_TRUE(ia->analisando());
  EXPECT_FALSE(gtk_widget_get_sensitive(x("ia-local-analisar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !ia->analisando(); }, 10000ms));
  teste::girar(50ms); // the repaint after the analysis' notice
  EXPECT_TRUE(gtk_widget_get_sensitive(x("ia-local-analisar")));
}

// ---- the settings tab ----

TEST_F(AjustesDaIaLocalTest, TheCudaCardShowsOnlyWithAnNvidiaCardAndOffersNoUncheckedDownload) {
  abrir(zerezi::secoesDosAjustes);
  EXPECT_FALSE(x("ia-local-ajustes-cuda")) << "not analysed yet";
  analisar();
  EXPECT_FALSE(x("ia-local-ajustes-cuda")) << "no NVIDIA card";
  computador->nvidiaSmi = "NVIDIA GeForce RTX 4070, 12288, 10240, 45\n";
  analisar();
  ASSERT_TRUE(x("ia-local-ajustes-cuda"));
  ASSERT_FALSE(ia->cudaDisponivel());
  EXPECT_FALSE(x("ia-local-baixar-cuda")) << "the build has no published digests";
  EXPECT_TRUE(x("ia-local-cuda-texto"));
  EXPECT_EQ(malNomeadosMeus(), std::vector<std::string>{});
  fotografar("ajustes");

  // A download under way or failed shows its progress and its error.
  auto d = std::make_shared<zerezi::Download>();
  d->modelo.id = "cuda";
  d->modelo.arquivos = {zerezi::ArquivoDoModelo{"cuda.tar.gz", 1000, ""}};
  d->baixados = 250;
  d->estado = zerezi::EstadoDoDownload::erro;
  d->erro = "A conexão caiu.";
  ia->baixadorCuda().downloads.push_back(d);
  ia->notifyListeners();
  teste::girar(30ms);
  EXPECT_EQ(texto("ia-local-cuda-baixando"), t("Baixando a aceleração CUDA…"));
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(x("ia-local-cuda-progresso"))), 0.25, 1e-9);
  EXPECT_EQ(texto("ia-local-cuda-erro"), "A conexão caiu.");
  d->estado = zerezi::EstadoDoDownload::concluido;
  ia->notifyListeners();
  teste::girar(30ms);
  EXPECT_FALSE(x("ia-local-cuda-progresso"));
  EXPECT_TRUE(x("ia-local-cuda-texto"));
  ia->baixadorCuda().downloads.clear();
}

TEST_F(AjustesDaIaLocalTest, TheCudaSwitchStoresThePreferenceAndRestartsOnlyAnEngineInUse) {
  computador->nvidiaSmi = "NVIDIA GeForce RTX 4070, 12288, 10240, 45\n";
  analisar();
  abrir(zerezi::secoesDosAjustes);
  p->cudaInstalado = true;
  repintar();
  GtkWidget* chave = x("ia-local-preferir-cuda");
  ASSERT_TRUE(chave);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(chave)));
  gtk_switch_set_active(GTK_SWITCH(chave), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupado; }, 10000ms));
  teste::girar(30ms);
  EXPECT_TRUE(ia->config().preferirCuda);
  EXPECT_EQ(configGravada().at("preferirCuda"), true);
  EXPECT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::desligado) << "local AI is off: nothing restarts";
  EXPECT_FALSE(ia->motor().pedido());
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(x("ia-local-preferir-cuda"))));

  // With local AI on, the engine starts again.
  const zerezi::ModeloNoPc m = modeloAtivo(32768);
  fakes::escreverRoteiroDoLlama(m.caminho, R"({"carga_ms": 100})");
  base::rodar(ia->ativar());
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado) << ia->motor().erro();
  const auto antes = ia->motor().pedido();
  gtk_switch_set_active(GTK_SWITCH(x("ia-local-preferir-cuda")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !p->ocupado; }, 20000ms));
  teste::girar(30ms);
  EXPECT_FALSE(ia->config().preferirCuda);
  EXPECT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado);
  EXPECT_NE(ia->motor().pedido(), antes);
}

TEST_F(AjustesDaIaLocalTest, TheCloudSwitchIsStored) {
  abrir(zerezi::secoesDosAjustes);
  gtk_switch_set_active(GTK_SWITCH(x("ia-local-nuvem")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return configGravada().value("nuvemQuandoNaoAguentar", false); }, 5000ms));
  EXPECT_TRUE(ia->config().nuvemQuandoNaoAguentar);
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(x("ia-local-nuvem"))));
}

// The folder picker itself, answered as a person would.
TEST_F(AjustesDaIaLocalTest, ChangingTheModelsFolderSavesItRescansAndMeasuresAgain) {
  const fs::path outra = pasta / "outra pasta";
  fs::create_directories(outra);
  gguf("novo-1b-Q4_K_M.gguf", 4096, outra);
  abrir(zerezi::secoesDosAjustes);
  EXPECT_EQ(texto("ia-local-pasta-modelos"), (pasta / "modelos").string());

  const auto escolher = [&](const fs::path* destino) {
    tocar("ia-local-trocar-pasta");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          GList* todas = gtk_window_list_toplevels();
          for (GList* l = todas; l; l = l->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
              dialogo = GTK_WIDGET(l->data);
          g_list_free(todas);
          return dialogo != nullptr;
        },
        5000ms));
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialogo)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    if (destino) {
      ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialogo), destino->c_str()));
      ASSERT_TRUE(teste::esperarAte(
          [&] {
            char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo));
            const bool certo = f && fs::path(f) == *destino;
            g_free(f);
            return certo;
          },
          5000ms));
      gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
    } else {
      gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
    }
    teste::girar(60ms);
  };

  escolher(nullptr);
  EXPECT_EQ(ia->config().pastaDeModelos, (pasta / "modelos").string()) << "a cancelled picker changes nothing";

  escolher(&outra);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return ia->modelosNoPc().size() == 1 && ia->perfil() && !ia->analisando(); }, 10000ms));
  EXPECT_EQ(ia->config().pastaDeModelos, outra.string());
  EXPECT_EQ(configGravada().at("pastaDeModelos"), outra.string());
  EXPECT_EQ(ia->modelosNoPc()[0].nome, "novo-1b-Q4_K_M.gguf");
  EXPECT_EQ(ia->perfil()->pastaAnalisada, outra.string()) << "the disk is measured where the models now are";
  EXPECT_EQ(texto("ia-local-pasta-modelos"), outra.string());
}

// ---- the engine log ----

TEST_F(AjustesDaIaLocalTest, TheLogShowsTheKeptLinesThenTheFileAfterASuspension) {
  abrir(zerezi::secoesDosAjustes);
  tocar("ia-local-abrir-registro");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogoDoRegistro() != nullptr; }, 5000ms));
  EXPECT_EQ(textoDoRegistro(), t("O motor ainda não foi ligado."));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogoDoRegistro(), "ia-local-registro-fechar")));
  teste::girar(30ms);
  EXPECT_FALSE(dialogoDoRegistro());

  analisar();
  const zerezi::ModeloNoPc m = modeloAtivo(32768);
  fakes::escreverRoteiroDoLlama(m.caminho, R"({"carga_ms": 100})");
  base::rodar(ia->ativar());
  ASSERT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::ligado) << ia->motor().erro();
  // The stand-in's last line of a load.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto& ls = ia->motor().linhasRecentes();
        return !ls.empty() && ls.back().find("all slots are idle") != std::string::npos;
      },
      5000ms));
  std::string guardadas;
  for (const auto& l : ia->motor().linhasRecentes()) guardadas += (&l == &ia->motor().linhasRecentes().front() ? "" : "\n") + l;

  tocar("ia-local-abrir-registro");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogoDoRegistro() != nullptr; }, 5000ms));
  EXPECT_EQ(textoDoRegistro(), guardadas);
  GtkWidget* copiar = teste::achar(dialogoDoRegistro(), "ia-local-registro-copiar");
  ASSERT_TRUE(copiar);
  gtk_button_clicked(GTK_BUTTON(copiar));
  teste::girar(30ms);
  ASSERT_TRUE(dialogoDoRegistro()) << "copying keeps the viewer open";
  gchar* colado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_TRUE(colado);
  EXPECT_EQ(std::string(colado), *ia->motor().arquivoDeLog());
  g_free(colado);
  EXPECT_EQ(teste::controlesMalNomeados(dialogoDoRegistro()), std::vector<std::string>{});
  gtk_widget_destroy(dialogoDoRegistro());

  // Suspended: the kept lines are gone and the viewer reads the file.
  ia->motor().suspenderRegistroAteReiniciar();
  std::ifstream arquivo(*ia->motor().arquivoDeLog());
  std::stringstream doArquivo;
  doArquivo << arquivo.rdbuf();
  std::string esperado = doArquivo.str();
  while (!esperado.empty() && esperado.back() == '\n') esperado.pop_back();
  ASSERT_FALSE(esperado.empty());
  tocar("ia-local-abrir-registro");
  ASSERT_TRUE(teste::esperarAte([&] { return dialogoDoRegistro() != nullptr; }, 5000ms));
  EXPECT_EQ(textoDoRegistro(), esperado);
  gtk_widget_destroy(dialogoDoRegistro());
}

// A log left by an earlier run: its last 200 lines, whatever its length.
TEST_F(AjustesDaIaLocalTest, ALogLeftByAnEarlierRunShowsItsLast200Lines) {
  const auto caminho = ia->motor().arquivoDeLog();
  ASSERT_TRUE(caminho);
  fs::create_directories(fs::path(*caminho).parent_path());
  abrir(zerezi::secoesDosAjustes);
  for (int linhas : {3, 200, 201, 60000}) {
    SCOPED_TRACE(linhas);
    std::vector<std::string> todas;
    {
      std::ofstream f(*caminho, std::ios::trunc);
      for (int i = 0; i < linhas; ++i) {
        // Lines of varied length, so the file's blocks end mid-line.
        todas.push_back("linha " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 97), 'x'));
        f << todas.back() << '\n';
      }
    }
    std::string esperado;
    for (std::size_t i = todas.size() > 200 ? todas.size() - 200 : 0; i < todas.size(); ++i)
      esperado += (esperado.empty() ? "" : "\n") + todas[i];
    tocar("ia-local-abrir-registro");
    ASSERT_TRUE(teste::esperarAte([&] { return dialogoDoRegistro() != nullptr; }, 5000ms));
    EXPECT_EQ(textoDoRegistro(), esperado);
    gtk_widget_destroy(dialogoDoRegistro());
    teste::girar(30ms);
  }
}

} // namespace
