// The catalogue tab and the hub search over a local AI of the test's own:
// filters, families and the highlight over a catalogue of fifty models, the
// licence dialog and the free-disk check before a download, and the hub's
// search and repository sheet against static answers served by nginx.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_aba.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace teste_do_catalogo_ia_local {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::FiltroDoCatalogo;
using zerezi::ModeloParaBaixar;
using zerezi::OrdemDoCatalogo;
using zerezi::t;
using zerezi::TamanhoNoCatalogo;
using zerezi::UsoNoCatalogo;

constexpr std::int64_t kGiB = 1073741824;

// Families named by the catalogue (one of them without a model) and two the
// models name alone: "Rara" and none.
const std::vector<std::string> kFamilias = {"Qwen", "Gemma", "Llama", "Rara", ""};

ModeloParaBaixar modelo(int i) {
  ModeloParaBaixar m;
  m.id = "m" + std::to_string(i);
  m.nome = "Modelo " + std::to_string(i);
  m.repo = "org/Modelo-" + std::to_string(i) + "-GGUF";
  m.familia = kFamilias[static_cast<std::size_t>(i) % kFamilias.size()];
  // From half a GiB to 11.5 GiB, so every size choice holds some.
  const std::int64_t tamanho = kGiB / 2 + (i % 12) * kGiB;
  m.arquivos = {{"Modelo-" + std::to_string(i) + "-Q4_K_M.gguf", tamanho, ""}};
  m.licenca = i % 3 ? "apache-2.0" : "";
  m.parametrosB = 1.0 + i % 12;
  if (i % 5 == 0) m.tags.push_back("codigo");
  if (i % 7 == 0) m.tags.push_back("raciocinio");
  if (tamanho < 2 * kGiB) m.tags.push_back("leve");
  m.downloads = 1000 * i;
  m.curado = true;
  return m;
}

struct CatalogoIaLocalTest : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  std::shared_ptr<zerezi::EstadoDaPaginaIaLocal> p;
  GtkWidget* raiz = nullptr;
  fs::path pasta;
  int repinturas = 0;
  bool repinturaMarcada = false;
  guint fonteDaRepintura = 0;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    pasta = fs::temp_directory_path() / ("ia-local-catalogo-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    ia->fabricaDoAnalisador = &computadorDeTeste;
    ia->fabricaDoMotor = [this] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = (pasta / "sem-motor").string();
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
    // Queued downloads go nowhere: a closed loopback port.
    ia->baixador().endereco = [](const std::string&, const std::string&) { return std::string("https://127.0.0.1:9/x"); };
    ia->familias = {{"Qwen", "Alibaba", "", 0xFF7C3AED}, {"Gemma", "Google", "", std::nullopt},
                    {"Llama", "Meta", "", std::nullopt}, {"Vazia", "Ninguém", "", std::nullopt}};
    for (int i = 0; i < 50; ++i) ia->catalogo.push_back(modelo(i));
  }
  // A computer of 16 GiB with 8 free, no graphics card and 30 GiB of free disk.
  static zerezi::AnalisadorDoComputador computadorDeTeste() {
    return zerezi::AnalisadorDoComputador(
        [](std::string programa, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> {
          if (programa == "df")
            co_return std::string("Filesystem 1024-blocks Used Available Capacity Mounted on\n"
                                  "/dev/teste 62914560 31457280 31457280 50% /\n");
          co_return std::nullopt;
        },
        [](const std::string& caminho) -> std::optional<std::string> {
          if (caminho == "/proc/meminfo") return "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n";
          if (caminho == "/proc/cpuinfo") return "processor\t: 0\nmodel name\t: Processador de Teste\n";
          return std::nullopt;
        });
  }
  void TearDown() override {
    if (fonteDaRepintura) g_source_remove(fonteDaRepintura);
    fonteDaRepintura = 0;
    if (p) p->raiz = nullptr;
    JanelaDosAjustes::TearDown();
    p.reset();
    ia.reset();
    fs::remove_all(pasta);
  }

  // The tab in a window of its own, repainted at idle as the frame does:
  // the new sections are made before the old ones go.
  void abrir(int largura = 1200) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_add(GTK_CONTAINER(rolagem), raiz);
    gtk_container_add(GTK_CONTAINER(janela), rolagem);
    p = std::make_shared<zerezi::EstadoDaPaginaIaLocal>(*estado, *ia);
    p->raiz = raiz;
    p->_repintar = [this] {
      if (repinturaMarcada) return;
      repinturaMarcada = true;
      fonteDaRepintura = g_idle_add(
          +[](gpointer d) -> gboolean {
            static_cast<CatalogoIaLocalTest*>(d)->fonteDaRepintura = 0;
            static_cast<CatalogoIaLocalTest*>(d)->repintarAgora();
            return G_SOURCE_REMOVE;
          },
          this);
    };
    repintarAgora();
    gtk_widget_show_all(janela);
    teste::girar(80ms);
  }
  void repintarAgora() {
    repinturaMarcada = false;
    if (!p || !p->raiz) return;
    const zerezi::Secoes novas = zerezi::secoesDoCatalogo(*p);
    // A section the tab gives again stays where it is, as in the frame.
    GList* velhas = gtk_container_get_children(GTK_CONTAINER(raiz));
    for (GList* l = velhas; l; l = l->next)
      if (std::find(novas.begin(), novas.end(), l->data) == novas.end()) gtk_widget_destroy(static_cast<GtkWidget*>(l->data));
    g_list_free(velhas);
    int i = 0;
    for (GtkWidget* s : novas) {
      if (gtk_widget_get_parent(s) != raiz) {
        gtk_box_pack_start(GTK_BOX(raiz), s, FALSE, FALSE, 0);
        gtk_widget_show(s);
      }
      gtk_box_reorder_child(GTK_BOX(raiz), s, i++);
    }
    ++repinturas;
  }
  void filtrar(FiltroDoCatalogo f) {
    p->filtro = f;
    repintarAgora();
    teste::girar(20ms);
  }
  GtkWidget* w(const std::string& nome) { return teste::achar(raiz, nome); }
  // The models shown as cards, in the order they appear.
  std::vector<std::string> cartoes() {
    std::vector<std::string> ids;
    for (GtkWidget* x : teste::todos(raiz, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("ia-local-card-", 0) == 0;
         }))
      ids.push_back(std::string(gtk_widget_get_name(x)).substr(14));
    return ids;
  }
  std::vector<std::string> cabecalhos() {
    std::vector<std::string> r;
    for (GtkWidget* x : teste::todos(raiz, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("ia-local-familia-", 0) == 0;
         }))
      r.push_back(std::string(gtk_widget_get_name(x)).substr(17));
    return r;
  }
  void fotografar(GtkWidget* janelaDaFoto, const std::string& nome) {
    teste::fotografar(janelaDaFoto, "ZEREZI_FOTOS_DO_CATALOGO", nome);
  }

};

// What the tab shows of the catalogue for each filter, compared with what
// the models themselves say.
TEST_F(CatalogoIaLocalTest, FiltersChooseTheCardsAndTheHighlightFollowsOnlyUseSizeAndFamily) {
  base::rodar(ia->analisar());
  abrir();
  struct Caso {
    const char* nome;
    FiltroDoCatalogo filtro;
    std::function<bool(const ModeloParaBaixar&)> passa;
    bool destaque;
  };
  auto todos = [](const ModeloParaBaixar&) { return true; };
  const std::vector<Caso> casos = {
      {"everything", FiltroDoCatalogo::padrao(), todos, true},
      {"order only", FiltroDoCatalogo::padrao().copiar({.ordem = OrdemDoCatalogo::menores}), todos, true},
      {"code", FiltroDoCatalogo::padrao().copiar({.uso = UsoNoCatalogo::codigo}),
       [](const ModeloParaBaixar& m) { return std::count(m.tags.begin(), m.tags.end(), "codigo") > 0; }, false},
      {"small", FiltroDoCatalogo::padrao().copiar({.tamanho = TamanhoNoCatalogo::pequeno}),
       [](const ModeloParaBaixar& m) { return m.tamanho() < 3 * kGiB; }, false},
      {"large", FiltroDoCatalogo::padrao().copiar({.tamanho = TamanhoNoCatalogo::grande}),
       [](const ModeloParaBaixar& m) { return m.tamanho() >= 8 * kGiB; }, false},
      {"family", FiltroDoCatalogo::padrao().copiar({.familia = std::string("Rara")}),
       [](const ModeloParaBaixar& m) { return m.familia == "Rara"; }, false},
  };
  for (const auto& c : casos) {
    filtrar(c.filtro);
    std::multiset<std::string> esperados, vistos;
    for (const auto& m : ia->catalogo)
      if (c.passa(m)) esperados.insert(m.id);
    for (const auto& id : cartoes()) vistos.insert(id);
    EXPECT_EQ(vistos, esperados) << c.nome;
    EXPECT_EQ(w("ia-local-recomendado") != nullptr, c.destaque) << c.nome;
    EXPECT_FALSE(w("ia-local-catalogo-vazio")) << c.nome;
    EXPECT_TRUE(w("ia-local-filtros")) << c.nome;
  }
  // "Smallest first" really is.
  filtrar(FiltroDoCatalogo::padrao().copiar({.familia = std::string("Qwen"), .ordem = OrdemDoCatalogo::menores}));
  std::vector<std::int64_t> tamanhos;
  for (const auto& id : cartoes()) tamanhos.push_back(modelo(std::stoi(id.substr(1))).tamanho());
  EXPECT_TRUE(std::is_sorted(tamanhos.begin(), tamanhos.end()));
  EXPECT_EQ(tamanhos.size(), 10u);
}

TEST_F(CatalogoIaLocalTest, FamiliesAreGroupedInOrderOfFirstAppearanceAndTheEmptyOneIsOthers) {
  abrir();
  const auto grupos = cabecalhos();
  EXPECT_EQ(std::set<std::string>(grupos.begin(), grupos.end()),
            (std::set<std::string>{"Qwen", "Gemma", "Llama", "Rara", "outros"}));
  EXPECT_EQ(grupos.size(), 5u) << "one header per family";
  // Each family's cards come together, right after its header.
  const auto ids = cartoes();
  ASSERT_EQ(ids.size(), 50u);
  std::vector<std::string> familiaDaVez;
  for (const auto& id : ids) {
    const std::string f = modelo(std::stoi(id.substr(1))).familia;
    if (familiaDaVez.empty() || familiaDaVez.back() != f) familiaDaVez.push_back(f);
  }
  ASSERT_EQ(familiaDaVez.size(), 5u) << "a family's cards are never split";
  for (std::size_t i = 0; i < grupos.size(); ++i)
    EXPECT_EQ(grupos[i], familiaDaVez[i].empty() ? "outros" : familiaDaVez[i]);
}

TEST_F(CatalogoIaLocalTest, TheFamilyMenuListsTheCataloguesFamiliesThenTheModelsOwnOnlyWithModels) {
  EXPECT_EQ(zerezi::familiasDoFiltro(*ia), (std::vector<std::string>{"Qwen", "Gemma", "Llama", "Rara"}));
  ia->catalogo = {modelo(3), modelo(0), modelo(4)}; // Rara, Qwen, none
  EXPECT_EQ(zerezi::familiasDoFiltro(*ia), (std::vector<std::string>{"Qwen", "Rara"}));
}

// The pills' own look and behaviour are the cards' business; here, that a
// press replaces the filter.
TEST_F(CatalogoIaLocalTest, AUsePillReplacesTheFilterAndHidesTheHighlight) {
  base::rodar(ia->analisar());
  abrir();
  GtkWidget* pilula = w("ia-local-filtro-codigo");
  ASSERT_TRUE(pilula);
  auto botoes = teste::todos(pilula, [](GtkWidget* x) { return GTK_IS_BUTTON(x); });
  ASSERT_FALSE(botoes.empty());
  ASSERT_TRUE(w("ia-local-recomendado"));
  gtk_button_clicked(GTK_BUTTON(botoes.front()));
  teste::girar(80ms);
  EXPECT_EQ(p->filtro, FiltroDoCatalogo::padrao().copiar({.uso = UsoNoCatalogo::codigo}));
  EXPECT_FALSE(w("ia-local-recomendado"));
  EXPECT_EQ(cartoes().size(), 10u);
}

TEST_F(CatalogoIaLocalTest, EmptyStatesOfferToClearTheFiltersKeepingTheOrderOrToReload) {
  abrir();
  // No model is a large coding one that reasons.
  ia->catalogo.erase(std::remove_if(ia->catalogo.begin(), ia->catalogo.end(),
                                    [](const ModeloParaBaixar& m) { return m.tamanho() >= 8 * kGiB && !m.tags.empty(); }),
                     ia->catalogo.end());
  filtrar(FiltroDoCatalogo::padrao().copiar(
      {.uso = UsoNoCatalogo::codigo, .tamanho = TamanhoNoCatalogo::grande, .ordem = OrdemDoCatalogo::maisNovos}));
  ASSERT_TRUE(w("ia-local-catalogo-vazio"));
  EXPECT_TRUE(cartoes().empty());
  gtk_button_clicked(GTK_BUTTON(w("ia-local-limpar-filtros")));
  teste::girar(60ms);
  EXPECT_EQ(p->filtro, FiltroDoCatalogo::padrao().copiar({.ordem = OrdemDoCatalogo::maisNovos}));
  EXPECT_FALSE(w("ia-local-catalogo-vazio"));
  EXPECT_EQ(cartoes().size(), ia->catalogo.size());

  // Nothing loaded at all: a way to try again instead.
  ia->catalogo.clear();
  repintarAgora();
  ASSERT_TRUE(w("ia-local-catalogo-vazio"));
  EXPECT_FALSE(w("ia-local-limpar-filtros"));
  ASSERT_TRUE(w("ia-local-recarregar-catalogo"));
  EXPECT_TRUE(gtk_widget_get_can_focus(w("ia-local-recarregar-catalogo")));

  // Loading with nothing yet: only the placeholder, no filters.
  ia->carregandoCatalogo = true;
  repintarAgora();
  EXPECT_TRUE(w("ia-local-catalogo-carregando"));
  EXPECT_FALSE(w("ia-local-filtros"));
  // Loading again over a catalogue already shown keeps it.
  ia->catalogo = {modelo(1), modelo(2)};
  repintarAgora();
  EXPECT_FALSE(w("ia-local-catalogo-carregando"));
  EXPECT_EQ(cartoes().size(), 2u);
  ia->carregandoCatalogo = false;
}

TEST_F(CatalogoIaLocalTest, ColumnsFollowTheWidthAndControlsAreNamed) {
  for (auto [largura, colunas] : std::vector<std::pair<int, int>>{{599, 1}, {600, 2}, {939, 2}, {940, 3}, {0, 1}})
    EXPECT_EQ(zerezi::colunasDoCatalogo(largura), colunas) << largura;
  abrir(1200);
  EXPECT_EQ(teste::controlesMalNomeados(raiz), std::vector<std::string>{});
  fotografar(janela, "catalogo.png");
}

// Repaints of the tab with fifty cards, as during a download's progress:
// the cards stay usable and named. Their speed is the page bench's.
TEST_F(CatalogoIaLocalTest, RepaintsOfFiftyCardsKeepTheTabWhole) {
  base::rodar(ia->analisar());
  abrir();
  for (int i = 0; i < 20; ++i) repintarAgora();
  EXPECT_EQ(cartoes().size(), 50u);
  EXPECT_EQ(teste::controlesMalNomeados(raiz), std::vector<std::string>{});
}

// A download's progress moves the card's bar where it is; a change of what
// the card says (paused, then on the computer) builds it again.
TEST_F(CatalogoIaLocalTest, ADownloadsProgressMovesTheCardsBarInPlaceAndItsStateRebuildsTheCard) {
  base::rodar(ia->analisar());
  const ModeloParaBaixar m = ia->catalogo[1];
  auto d = std::make_shared<zerezi::Download>();
  d->modelo = m;
  d->estado = zerezi::EstadoDoDownload::baixando;
  d->baixados = m.tamanho() / 4;
  ia->baixador().downloads.push_back(d);
  abrir();
  GtkWidget* cartao = w("ia-local-card-m1");
  GtkWidget* barra = w("ia-local-progresso-barra-m1");
  ASSERT_TRUE(cartao && barra);
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.25, 1e-6);
  EXPECT_EQ(teste::textoDe(w("ia-local-progresso-status-m1")), "25%");

  d->baixados = m.tamanho() / 4 * 3;
  d->velocidade = 2 * 1024.0 * 1024.0;
  ia->baixador().notifyListeners();
  repintarAgora();
  EXPECT_EQ(w("ia-local-card-m1"), cartao) << "rebuilt for bytes alone";
  EXPECT_EQ(w("ia-local-progresso-barra-m1"), barra);
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.75, 1e-6);
  EXPECT_EQ(teste::textoDe(w("ia-local-progresso-status-m1")), "75% · 2.0 MB/s");

  d->estado = zerezi::EstadoDoDownload::pausado;
  d->velocidade = 0;
  ia->baixador().notifyListeners();
  repintarAgora();
  EXPECT_NE(w("ia-local-card-m1"), cartao);
  EXPECT_EQ(teste::textoDe(w("ia-local-progresso-status-m1")), t("Pausado"));
  EXPECT_TRUE(w("ia-local-card-continuar-m1"));
  EXPECT_FALSE(w("ia-local-card-pausar-m1"));
  cartao = w("ia-local-card-m1");

  // Finished: the file is in the models' folder and the card says so.
  d->estado = zerezi::EstadoDoDownload::concluido;
  d->baixados = m.tamanho();
  std::ofstream(pasta / "modelos" / m.arquivos.front().nome) << "GGUF";
  base::rodar(ia->atualizarModelosNoPc());
  ASSERT_TRUE(ia->jaBaixado(m));
  ia->baixador().notifyListeners();
  repintarAgora();
  EXPECT_NE(w("ia-local-card-m1"), cartao);
  EXPECT_TRUE(w("ia-local-no-pc-m1"));
  EXPECT_FALSE(w("ia-local-progresso-m1"));
  EXPECT_EQ(cartoes().size(), 50u);
  EXPECT_EQ(teste::controlesMalNomeados(raiz), std::vector<std::string>{});
}

// Another tab shown, the frame takes the sections out; back on this tab,
// every card is whole again, kept or not.
TEST_F(CatalogoIaLocalTest, LeavingTheTabAndComingBackShowsWholeCards) {
  base::rodar(ia->analisar());
  abrir();
  for (int volta = 0; volta < 2; ++volta) {
    SCOPED_TRACE(volta);
    GList* secoes = gtk_container_get_children(GTK_CONTAINER(raiz));
    for (GList* l = secoes; l; l = l->next) gtk_container_remove(GTK_CONTAINER(raiz), static_cast<GtkWidget*>(l->data));
    g_list_free(secoes);
    teste::girar(20ms);
    repintarAgora();
    teste::girar(20ms);
    EXPECT_TRUE(w("ia-local-busca-campo"));
    EXPECT_TRUE(w("ia-local-buscar"));
    EXPECT_TRUE(w("ia-local-recomendado"));
    EXPECT_EQ(cartoes().size(), 50u);
  }
}

// Runs the download request to its end, keeping its answer.
base::Tarefa<void> pedir(std::weak_ptr<zerezi::EstadoDaPaginaIaLocal> p, ModeloParaBaixar m, std::optional<bool>* fim) {
  auto pedido = zerezi::pedirLicencaEBaixarEsperando(std::move(p), std::move(m));
  *fim = co_await std::move(pedido);
}

TEST_F(CatalogoIaLocalTest, TheLicenceDialogGuardsEachDownloadNotYetAccepted) {
  abrir();
  ModeloParaBaixar m = modelo(1);
  m.licenca = "apache-2.0";
  m.licencaUrl = "https://exemplo.invalid/licenca";
  // Closing without the tick, or cancelling, starts nothing.
  for (int resposta : {GTK_RESPONSE_DELETE_EVENT, GTK_RESPONSE_CANCEL}) {
    std::optional<bool> fim;
    base::disparar(pedir(p, m, &fim), "teste");
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; }));
    GtkWidget* d = teste::janelaChamada("ia-local-licenca");
    EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(d, "ia-local-aceitar-e-baixar"))) << "unticked at first";
    EXPECT_TRUE(teste::achar(d, "ia-local-ler-licenca"));
    EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
    gtk_dialog_response(GTK_DIALOG(d), resposta);
    ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
    EXPECT_FALSE(*fim);
  }
  EXPECT_TRUE(ia->baixador().downloads.empty());

  // Ticked and accepted: queued.
  std::optional<bool> fim;
  base::disparar(pedir(p, m, &fim), "teste");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("ia-local-licenca");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "ia-local-licenca-nota")),
            t("É uma licença livre: pode usar, inclusive no trabalho. O download vem direto do Hugging Face."));
  fotografar(d, "licenca.png");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "ia-local-aceito")), TRUE);
  ASSERT_TRUE(gtk_widget_get_sensitive(teste::achar(d, "ia-local-aceitar-e-baixar")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ia-local-aceitar-e-baixar")));
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
  EXPECT_TRUE(*fim);
  ASSERT_TRUE(ia->baixador().porId(m.id));

  // Asked again only while the local AI has no record of the acceptance.
  fim.reset();
  base::disparar(pedir(p, m, &fim), "teste");
  teste::girar(100ms);
  const bool perguntou = teste::janelaChamada("ia-local-licenca") != nullptr;
  EXPECT_EQ(perguntou, !ia->licencaJaAceita(m));
  if (perguntou) gtk_dialog_response(GTK_DIALOG(teste::janelaChamada("ia-local-licenca")), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
}

TEST_F(CatalogoIaLocalTest, AnEmptyLicenceIsNamedAsNotStatedAndAlwaysAsked) {
  abrir();
  ModeloParaBaixar m = modelo(3);
  m.licenca.clear();
  m.licencaUrl = "file:///etc/passwd";
  for (int vez = 0; vez < 2; ++vez) {
    std::optional<bool> fim;
    base::disparar(pedir(p, m, &fim), "teste");
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; })) << vez;
    GtkWidget* d = teste::janelaChamada("ia-local-licenca");
    EXPECT_NE(teste::textoDe(teste::achar(d, "ia-local-licenca-texto")).find(t("não informada")), std::string::npos);
    EXPECT_EQ(teste::textoDe(teste::achar(d, "ia-local-licenca-nota")),
              t("Esta licença pode ter restrições. Leia antes de usar."));
    EXPECT_FALSE(teste::achar(d, "ia-local-ler-licenca")) << "only web addresses open";
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "ia-local-aceito")), TRUE);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ia-local-aceitar-e-baixar")));
    ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
    EXPECT_FALSE(ia->licencaJaAceita(m));
  }
}

// 30 GiB free: one GiB must stay free beyond the model.
TEST_F(CatalogoIaLocalTest, TooLittleFreeDiskRefusesBeforeAnyDownload) {
  base::rodar(ia->analisar());
  ASSERT_TRUE(ia->perfil());
  ASSERT_EQ(ia->perfil()->discoLivre, 30 * kGiB);
  abrir();
  struct Caso {
    std::int64_t tamanho;
    bool baixa;
  };
  int n = 0;
  for (const Caso& c : {Caso{30 * kGiB - kGiB / 2, false}, Caso{29 * kGiB, true}, Caso{40 * kGiB, false}}) {
    ModeloParaBaixar m = modelo(2);
    m.id = "disco-" + std::to_string(n++);
    m.repo = "disco/" + m.id; // a licence accepted for one is not for the next
    m.arquivos = {{m.id + ".gguf", c.tamanho, ""}};
    std::optional<bool> fim;
    base::disparar(pedir(p, m, &fim), "teste");
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; }));
    GtkWidget* d = teste::janelaChamada("ia-local-licenca");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "ia-local-aceito")), TRUE);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ia-local-aceitar-e-baixar")));
    ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }));
    EXPECT_EQ(*fim, c.baixa) << c.tamanho;
    EXPECT_EQ(ia->baixador().porId(m.id) != nullptr, c.baixa) << c.tamanho;
    if (!c.baixa) {
      EXPECT_FALSE(ia->licencaJaAceita(m)) << "no acceptance recorded";
    }
  }
}

// ---- the hub ----

class CatalogoBuscaNoHubTest : public CatalogoIaLocalTest {
protected:
  static void SetUpTestSuite() {
    CatalogoIaLocalTest::SetUpTestSuite();
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    nginx_ = new teste::ServidorNginxDeTeste(
        "    location ~ ^/api/models/[^/]+/[^/]+$ { try_files /detalhes$uri.json =404; }\n"
        "    location = /api/models { try_files /busca.json =404; }\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    zerezi::ia_local::refazerContextoTlsIaLocal("", "");
    zerezi::definirHubDaBusca("");
  }
  void SetUp() override {
    CatalogoIaLocalTest::SetUp();
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    zerezi::ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
    zerezi::definirHubDaBusca(nginx_->endereco(""));
    json busca = json::array();
    for (int i = 0; i < 30; ++i)
      busca.push_back({{"id", "org" + std::to_string(i) + "/Qwen-" + std::to_string(i) + "-GGUF"},
                       {"downloads", 100000 - i},
                       {"likes", i},
                       {"tags", {"gguf", i % 2 ? "license:mit" : "license:llama3"}}});
    nginx_->servir("/busca.json", busca.dump());
    const json arvore = json::array({
        {{"type", "file"}, {"path", "M-Q4_K_M.gguf"}, {"size", kGiB}},
        {{"type", "file"}, {"path", "M-Q8_0-00001-of-00003.gguf"}, {"size", 3 * kGiB}},
        {{"type", "file"}, {"path", "M-Q8_0-00002-of-00003.gguf"}, {"size", 3 * kGiB}},
        {{"type", "file"}, {"path", "M-Q8_0-00003-of-00003.gguf"}, {"size", 3 * kGiB}},
        {{"type", "file"}, {"path", "M-F16.gguf"}, {"size", 60 * kGiB}},
    });
    for (const char* repo : {"org0/Qwen-0-GGUF", "org1/Qwen-1-GGUF"}) {
      const bool restrito = std::string(repo) == "org1/Qwen-1-GGUF";
      nginx_->servir(std::string("/detalhes/api/models/") + repo + ".json",
                     json{{"gated", restrito}, {"tags", {"license:apache-2.0"}}}.dump());
      nginx_->servir(std::string("/api/models/") + repo + "/tree/main", arvore.dump());
    }
  }
  void buscarPor(const std::string& texto) {
    GtkWidget* campo = w("ia-local-busca-campo");
    ASSERT_TRUE(campo);
    gtk_entry_set_text(GTK_ENTRY(campo), texto.c_str());
    g_signal_emit_by_name(campo, "activate");
    ASSERT_TRUE(teste::esperarAte([this] { return !p->buscando && (p->resultados || !p->erroDaBusca.empty()); }));
    teste::girar(60ms);
  }
  // Rows are rebuilt on idle, later still on a loaded machine: wait for the row, then click it.
  void abrirResultado(const std::string& nome) {
    ASSERT_TRUE(teste::esperarAte([&] { return GTK_IS_BUTTON(w(nome)); })) << nome;
    gtk_button_clicked(GTK_BUTTON(w(nome)));
  }
  static teste::ServidorNginxDeTeste* nginx_;
};
teste::ServidorNginxDeTeste* CatalogoBuscaNoHubTest::nginx_ = nullptr;

TEST_F(CatalogoBuscaNoHubTest, ResultsAreRowsInTheHubsOrderAndTheFieldSurvivesRepaints) {
  abrir();
  buscarPor("qwen");
  ASSERT_TRUE(p->resultados);
  ASSERT_EQ(p->resultados->size(), 30u);
  std::vector<std::string> linhas;
  const auto lerLinhas = [&] {
    linhas.clear();
    for (GtkWidget* x : teste::todos(raiz, [](GtkWidget* x) {
           return std::string(gtk_widget_get_name(x)).rfind("ia-local-resultado-", 0) == 0;
         }))
      linhas.push_back(gtk_widget_get_name(x));
    return linhas.size() == 30u;
  };
  // The rows are rebuilt on idle, after the results arrive.
  ASSERT_TRUE(teste::esperarAte(lerLinhas)) << linhas.size();
  EXPECT_EQ(linhas.front(), "ia-local-resultado-org0/Qwen-0-GGUF");
  EXPECT_EQ(linhas.back(), "ia-local-resultado-org29/Qwen-29-GGUF");
  EXPECT_FALSE(w("ia-local-busca-erro"));

  // Typing, then repaints (a download's progress): text, cursor and focus stay.
  GtkWidget* campo = w("ia-local-busca-campo");
  gtk_entry_set_text(GTK_ENTRY(campo), "gemma 2");
  gtk_widget_grab_focus(campo);
  gtk_editable_set_position(GTK_EDITABLE(campo), 3);
  for (int i = 0; i < 3; ++i) {
    p->repintar();
    teste::girar(40ms);
  }
  ASSERT_EQ(w("ia-local-busca-campo"), campo) << "the same field, moved";
  EXPECT_EQ(zerezi::gtk::textoDoCampo(campo), "gemma 2");
  EXPECT_TRUE(gtk_widget_is_focus(campo));
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(campo)), 3);
  EXPECT_EQ(teste::controlesMalNomeados(raiz), std::vector<std::string>{});
  fotografar(janela, "busca.png");

  // Only spaces: no request, and nothing found.
  buscarPor("   ");
  EXPECT_TRUE(p->resultados && p->resultados->empty());
  EXPECT_TRUE(w("ia-local-busca-nada"));
}

TEST_F(CatalogoBuscaNoHubTest, AHubThatDoesNotAnswerShowsTheErrorAndKeepsTheResults) {
  abrir();
  buscarPor("qwen");
  ASSERT_TRUE(p->resultados);
  zerezi::definirHubDaBusca("https://127.0.0.1:9");
  buscarPor("qwen");
  ASSERT_TRUE(w("ia-local-busca-erro"));
  EXPECT_EQ(teste::textoDe(w("ia-local-busca-erro")), zerezi::catalogo::textoSemRespostaDoHub());
  EXPECT_EQ(p->resultados->size(), 30u) << "earlier results stay";
  EXPECT_TRUE(w("ia-local-buscar")) << "the button is back";
}

TEST_F(CatalogoBuscaNoHubTest, TheRepositorySheetListsVariantsAndQueuesTheChosenOne) {
  base::rodar(ia->analisar());
  abrir();
  buscarPor("qwen");
  abrirResultado("ia-local-resultado-org0/Qwen-0-GGUF");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-repositorio-popover") != nullptr; }));
  GtkWidget* folha = teste::janelaChamada("ia-local-repositorio-popover");
  std::vector<std::string> opcoes;
  for (GtkWidget* x : teste::todos(folha, [](GtkWidget* x) {
         return std::string(gtk_widget_get_name(x)).rfind("ia-local-opcao-detalhe-", 0) == 0;
       }))
    opcoes.push_back(std::string(gtk_widget_get_name(x)).substr(23) + ": " + teste::textoDe(x));
  ASSERT_EQ(opcoes.size(), 3u);
  EXPECT_EQ(opcoes[0].rfind("Q4_K_M: " + zerezi::gb(kGiB) + " GB · ", 0), 0u) << opcoes[0];
  EXPECT_EQ(opcoes[1].rfind("Q8_0: " + zerezi::gb(9 * kGiB) + " GB · 3 " + t("partes") + " · ", 0), 0u) << opcoes[1];
  EXPECT_EQ(opcoes[2], "F16: " + zerezi::gb(60 * kGiB) + " GB · " + t("Não cabe")) << opcoes[2];
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::achar(folha, "ia-local-baixar-opcao-F16"))) << "does not fit";
  EXPECT_TRUE(gtk_widget_get_sensitive(teste::achar(folha, "ia-local-baixar-opcao-Q4_K_M")));
  EXPECT_EQ(teste::controlesMalNomeados(folha), std::vector<std::string>{});
  fotografar(folha, "repositorio.png");

  gtk_button_clicked(GTK_BUTTON(teste::achar(folha, "ia-local-baixar-opcao-Q4_K_M")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-licenca") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("ia-local-licenca");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(d, "ia-local-aceito")), TRUE);
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ia-local-aceitar-e-baixar")));
  ASSERT_TRUE(teste::esperarAte([this] { return !ia->baixador().downloads.empty(); }));
  const auto& baixado = ia->baixador().downloads.front()->modelo;
  EXPECT_EQ(baixado.repo, "org0/Qwen-0-GGUF");
  EXPECT_EQ(baixado.arquivos.size(), 1u);
  EXPECT_EQ(baixado.licenca, "apache-2.0");
}

TEST_F(CatalogoBuscaNoHubTest, AGatedRepositoryOffersNoDownload) {
  abrir();
  buscarPor("qwen");
  abrirResultado("ia-local-resultado-org1/Qwen-1-GGUF");
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("ia-local-repositorio-popover") != nullptr; }));
  GtkWidget* folha = teste::janelaChamada("ia-local-repositorio-popover");
  EXPECT_TRUE(teste::achar(folha, "ia-local-repositorio-restrito"));
  for (const char* o : {"Q4_K_M", "Q8_0", "F16"}) {
    GtkWidget* b = teste::achar(folha, std::string("ia-local-baixar-opcao-") + o);
    ASSERT_TRUE(b) << o;
    EXPECT_FALSE(gtk_widget_get_sensitive(b)) << o;
  }
  // Never profiled: no verdict marks.
  EXPECT_EQ(teste::textoDe(teste::achar(folha, "ia-local-opcao-marca-Q4_K_M")), "•");
  gtk_dialog_response(GTK_DIALOG(folha), GTK_RESPONSE_CLOSE);
  teste::girar(60ms);
  EXPECT_FALSE(teste::janelaChamada("ia-local-repositorio-popover") &&
               gtk_widget_get_visible(teste::janelaChamada("ia-local-repositorio-popover")));
  EXPECT_TRUE(ia->baixador().downloads.empty());
}

TEST(ColocacaoDaFolhaDoRepositorio, StaysInsideTheWindowUnderTheRow) {
  struct Caso {
    int sw, sh, x, y, h;
    zerezi::ColocacaoDaFolha esperada;
  };
  for (const auto& c : std::vector<Caso>{
           {500, 400, 0, 10, 40, {16, 32, 468, 352}},
           {1400, 1000, 300, 200, 48, {300, 248, 620, 560}},
           {1400, 1000, 1200, 900, 48, {764, 424, 620, 560}},
           {20, 30, 5, 5, 5, {16, 16, 0, 0}},
       }) {
    EXPECT_EQ(zerezi::colocacaoDaFolha(c.sw, c.sh, c.x, c.y, c.h), c.esperada) << c.sw << "x" << c.sh;
  }
}

} // namespace teste_do_catalogo_ia_local
