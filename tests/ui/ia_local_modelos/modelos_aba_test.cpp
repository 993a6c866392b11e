// The "Modelos" tab of the local-AI page: the models found on this computer
// with their origin, fit, "Usar" and removal, and the downloads card that
// follows every unfinished download.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/provedores/ganchos_da_ia_local.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/veredito.hpp"
#include "tests/ia_local/computador_de_teste.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace modelos_aba_teste {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;
using zerezi::EstadoDoDownload;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

std::string dica(GtkWidget* w) {
  gchar* d = gtk_widget_get_tooltip_text(w);
  std::string s = d ? d : "";
  g_free(d);
  return s;
}

struct ModelosAbaTest : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  std::shared_ptr<zerezi::EstadoDaPaginaIaLocal> p;
  fs::path pasta;
  GtkWidget* caixa = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  guint repintura = 0;
  int repinturas = 0;
  std::optional<zerezi::AbaDaIaLocal> abaPedida;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    pasta = fs::temp_directory_path() / ("ia-local-modelos-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    ia->fabricaDoAnalisador = &teste::computadorDeTeste;
    ia->fabricaDoMotor = [] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = fakes::caminhoDoLlamaServer();
      o.passoDaCarga = 50ms;
      o.esperaDoTerm = 2s;
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    // The other tools' stores live in the test's own home folder.
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {{"OLLAMA_MODELS", (pasta / "ollama").string()}}};
    ia->ganchos = zerezi::ganchosDaIaLocal(*estado);
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
    // A resumed download must never reach the real hub.
    ia->baixador().endereco = [](const std::string&, const std::string& nome) { return "http://127.0.0.1:9/" + nome; };
  }


  void TearDown() override {
    if (p) p->raiz = nullptr;
    if (repintura) g_source_remove(repintura);
    if (ouvinte) ia->removerOuvinte(ouvinte);
    if (ia->motor().estado() != zerezi::EstadoDoMotor::desligado) base::rodar(ia->motor().desligar(true));
    fechar();
    JanelaDosAjustes::TearDown();
    p.reset();
    ia.reset();
    fs::remove_all(pasta);
  }

  // The tab as the frame shows it: rebuilt at idle after every change of the local AI.
  void abrirAba() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 20);
    gtk_container_add(GTK_CONTAINER(rolagem), caixa);
    pagina = rolagem;
    pilha->empilhar(rolagem);
    p = std::make_shared<zerezi::EstadoDaPaginaIaLocal>(*estado, *ia);
    p->raiz = caixa;
    p->_repintar = [this] {
      if (repintura) return;
      repintura = g_idle_add(
          +[](gpointer d) -> gboolean {
            auto* self = static_cast<ModelosAbaTest*>(d);
            self->repintura = 0;
            self->reconstruir();
            return G_SOURCE_REMOVE;
          },
          this);
    };
    p->_irPara = [this](zerezi::AbaDaIaLocal aba) { abaPedida = aba; };
    ouvinte = ia->adicionarOuvinte([this] { p->repintar(); });
    reconstruir();
    gtk_widget_show_all(janela);
    teste::girar(60ms);
  }
  void reconstruir() {
    ++repinturas;
    zerezi::reconciliarSecoes(caixa, zerezi::secoesDosModelos(*p));
    gtk_widget_show(caixa);
  }
  void escanear() {
    base::rodar(ia->atualizarModelosNoPc());
    teste::girar(30ms);
  }
  void fotografar(const std::string& nome) { teste::fotografar(janela, "ZEREZI_FOTOS", "shot-" + nome + ".png"); }


  // A GGUF file of `bytes`, made sparse so a large model costs no disk.
  static void gguf(const fs::path& arquivo, std::int64_t bytes = 4096) {
    fs::create_directories(arquivo.parent_path());
    {
      std::ofstream f(arquivo, std::ios::binary);
      f << "GGUF";
    }
    fs::resize_file(arquivo, static_cast<std::uintmax_t>(bytes));
  }
  fs::path proprio(const std::string& nome) const { return pasta / "modelos" / nome; }
  void doOllama(const std::string& modelo, const std::string& tag, char digito) {
    const std::string hex(64, digito);
    gguf(pasta / "ollama" / "blobs" / ("sha256-" + hex));
    fs::create_directories(pasta / "ollama" / "manifests" / "registry.ollama.ai" / "library" / modelo);
    std::ofstream(pasta / "ollama" / "manifests" / "registry.ollama.ai" / "library" / modelo / tag)
        << R"({"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:)" << hex << R"("}]})";
  }
  const zerezi::ModeloNoPc& modelo(const std::string& nome) {
    for (const auto& m : ia->modelosNoPc())
      if (m.nome == nome) return m;
    ADD_FAILURE() << nome << " not found";
    static zerezi::ModeloNoPc nenhum;
    return nenhum;
  }

  // A download record of `nome` with one file of `total` bytes.
  std::shared_ptr<zerezi::Download> download(const std::string& id, std::int64_t total, EstadoDoDownload estado,
                                             std::int64_t baixados = 0, double velocidade = 0, std::string erro = {}) {
    auto d = std::make_shared<zerezi::Download>();
    d->modelo.id = id;
    d->modelo.nome = "Modelo " + id;
    d->modelo.repo = "dono/" + id;
    d->modelo.arquivos.push_back({id + "-Q4_K_M.gguf", total, {}});
    d->pasta = (pasta / "modelos" / "dono" / id).string();
    d->estado = estado;
    d->baixados = baixados;
    d->velocidade = velocidade;
    d->erro = std::move(erro);
    ia->baixador().downloads.push_back(d);
    return d;
  }
};

TEST_F(ModelosAbaTest, RowsShowEachOriginAndOnlyOwnModelsCanBeRemoved) {
  gguf(proprio("Alfa-3B-Q4_K_M.gguf"), 3 * kGiB / 2);
  gguf(pasta / "casa" / ".lmstudio" / "models" / "pub" / "repo" / "Beta-7B-Q8_0.gguf");
  doOllama("llama3", "8b", 'a');
  escanear();
  ASSERT_EQ(ia->modelosNoPc().size(), 3u);
  abrirAba();
  ASSERT_TRUE(w("ia-local-modelos-no-pc"));
  EXPECT_EQ(teste::textoDe(w("ia-local-modelo-detalhe-alfa-3b-q4_k_m")), "Zerezi · 1.5 GB");

  const struct {
    const char* nome;
    const char* origem;
    bool removivel;
  } casos[] = {{"Alfa-3B-Q4_K_M.gguf", "Zerezi", true}, {"Beta-7B-Q8_0.gguf", "LM Studio", false}, {"llama3:8b", "Ollama", false}};
  for (const auto& c : casos) {
    const zerezi::ModeloNoPc& m = modelo(c.nome);
    const std::string a = m.apelido();
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(teste::textoDe(w("ia-local-modelo-nome-" + a)), m.nome);
    EXPECT_EQ(teste::textoDe(w("ia-local-modelo-detalhe-" + a)).rfind(std::string(c.origem) + " · ", 0), 0u)
        << "the origin label is never translated";
    EXPECT_TRUE(visivel("ia-local-usar-" + a));
    EXPECT_EQ(w("ia-local-remover-" + a) != nullptr, c.removivel);
  }
  EXPECT_EQ(dica(w("ia-local-remover-alfa-3b-q4_k_m")), t("Remover do PC"));
  EXPECT_FALSE(visivel("ia-local-cabimento")) << "no badge before the computer is profiled";
  EXPECT_FALSE(w("ia-local-downloads")) << "no downloads card without downloads";

  // In another language the origins stay as they are.
  {
    teste::NoIdioma ingles("en");
    reconstruir();
    EXPECT_EQ(teste::textoDe(w("ia-local-modelo-detalhe-" + modelo("Beta-7B-Q8_0.gguf").apelido())).rfind("LM Studio · ", 0),
              0u);
    EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
  }
  reconstruir();
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
  fotografar("modelos");
}

TEST_F(ModelosAbaTest, FitDecidesUsarAndUsarMakesTheModelActiveAndRestartsTheEngine) {
  gguf(proprio("Pequeno-1B-Q4_K_M.gguf"), 600 * kMiB);
  gguf(proprio("Segundo-1B-Q4_K_M.gguf"), 700 * kMiB);
  gguf(proprio("Gigante-70B-Q8_0.gguf"), 40 * kGiB);
  escanear();
  abrirAba();
  const std::string pequeno = modelo("Pequeno-1B-Q4_K_M.gguf").apelido();
  const std::string segundo = modelo("Segundo-1B-Q4_K_M.gguf").apelido();
  const std::string gigante = modelo("Gigante-70B-Q8_0.gguf").apelido();
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ia-local-usar-" + gigante))) << "nothing is judged before the profile";

  base::rodar(ia->analisar());
  teste::girar(60ms);
  ASSERT_TRUE(ia->veredito(ia->especificacaoDe(modelo("Gigante-70B-Q8_0.gguf"))));
  EXPECT_EQ(ia->veredito(ia->especificacaoDe(modelo("Gigante-70B-Q8_0.gguf")))->selo, zerezi::Selo::naoCabe);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("ia-local-usar-" + gigante))) << "a model that does not fit";
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ia-local-usar-" + pequeno)));
  GtkWidget* linha = w("ia-local-modelo-" + gigante);
  ASSERT_TRUE(linha);
  GtkWidget* selo = teste::achar(linha, "ia-local-cabimento-texto");
  ASSERT_TRUE(selo && gtk_widget_is_drawable(selo));
  EXPECT_EQ(teste::textoDe(selo), std::string("🔴 ") + t("Não cabe"));

  // The first choice, with local AI off: stored, no engine started.
  clicar("ia-local-usar-" + pequeno);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ia-local-em-uso-" + pequeno); }, 10000ms));
  EXPECT_EQ(ia->config().modeloAtivo, modelo("Pequeno-1B-Q4_K_M.gguf").caminho);
  EXPECT_FALSE(w("ia-local-usar-" + pequeno));
  GtkWidget* lixo = w("ia-local-remover-" + pequeno);
  ASSERT_TRUE(lixo);
  EXPECT_FALSE(gtk_widget_get_sensitive(lixo));
  EXPECT_EQ(dica(lixo), t("Em uso — escolha outro modelo antes de remover"));
  EXPECT_EQ(ia->motor().estado(), zerezi::EstadoDoMotor::desligado);

  // With local AI on the engine moves to the model chosen.
  ia->config().ativo = true;
  clicar("ia-local-usar-" + segundo);
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto& pedido = ia->motor().pedido();
        return ia->motor().estado() == zerezi::EstadoDoMotor::ligado && pedido &&
               pedido->caminhoDoModelo == modelo("Segundo-1B-Q4_K_M.gguf").caminho;
      },
      20000ms))
      << ia->motor().erro();
  EXPECT_EQ(ia->config().modeloAtivo, modelo("Segundo-1B-Q4_K_M.gguf").caminho);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ia-local-em-uso-" + segundo); }, 5000ms));
  EXPECT_TRUE(visivel("ia-local-usar-" + pequeno));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ia-local-remover-" + pequeno)));
  fotografar("em-uso");
}

TEST_F(ModelosAbaTest, RemovingAsksFirstAndTakesEveryPartOfASplitModel) {
  gguf(proprio("Unico-3B-Q4_K_M.gguf"));
  gguf(proprio("dono/repo/Grande-00001-of-00002.gguf"));
  gguf(proprio("dono/repo/Grande-00002-of-00002.gguf"));
  escanear();
  ASSERT_EQ(ia->modelosNoPc().size(), 2u);
  abrirAba();
  const std::string unico = modelo("Unico-3B-Q4_K_M.gguf").apelido();

  // Cancelled and dismissed: nothing happens.
  for (const char* resposta : {"ia-local-remover-cancelar", ""}) {
    clicar("ia-local-remover-" + unico);
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("ia-local-remover-dialogo")) != nullptr; }, 5000ms));
    EXPECT_EQ(teste::textoDe(teste::achar(dialogo, "ia-local-remover-texto")),
              zerezi::preencher(t("{nome} ({n} GB) sai da pasta de modelos. Dá para baixar de novo pelo catálogo."),
                                {{"nome", "Unico-3B-Q4_K_M.gguf"}, {"n", "0.0"}}));
    if (*resposta)
      gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, resposta)));
    else
      gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_DELETE_EVENT);
    ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("ia-local-remover-dialogo") == nullptr; }, 5000ms));
    teste::girar(60ms);
    EXPECT_TRUE(fs::exists(proprio("Unico-3B-Q4_K_M.gguf"))) << resposta;
  }

  clicar("ia-local-remover-" + unico);
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("ia-local-remover-dialogo")) != nullptr; }, 5000ms));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "ia-local-remover-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !fs::exists(proprio("Unico-3B-Q4_K_M.gguf")); }, 5000ms));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, t("Modelo removido.")); }, 5000ms));
  ASSERT_TRUE(teste::esperarAte([&] { return !w("ia-local-modelo-" + unico); }, 5000ms)) << "the list is rescanned";

  const std::string grande = modelo("Grande-00001-of-00002.gguf").apelido();
  clicar("ia-local-remover-" + grande);
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("ia-local-remover-dialogo")) != nullptr; }, 5000ms));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "ia-local-remover-confirmar")));
  ASSERT_TRUE(teste::esperarAte([&] { return ia->modelosNoPc().empty(); }, 5000ms));
  EXPECT_FALSE(fs::exists(proprio("dono/repo/Grande-00001-of-00002.gguf")));
  EXPECT_FALSE(fs::exists(proprio("dono/repo/Grande-00002-of-00002.gguf")));
  teste::girar(60ms);
  EXPECT_TRUE(visivel("ia-local-modelos-vazio"));
  clicar("ia-local-abrir-catalogo");
  EXPECT_EQ(abaPedida, zerezi::AbaDaIaLocal::catalogo);
}

TEST_F(ModelosAbaTest, AFailedRemovalSaysSo) {
  gguf(proprio("Teimoso-3B-Q4_K_M.gguf"));
  escanear();
  abrirAba();
  const std::string a = modelo("Teimoso-3B-Q4_K_M.gguf").apelido();
  // The file is gone behind the tab's back: removing it can only fail.
  fs::remove(proprio("Teimoso-3B-Q4_K_M.gguf"));
  fs::create_directories(proprio("Teimoso-3B-Q4_K_M.gguf") / "dentro");
  clicar("ia-local-remover-" + a);
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("ia-local-remover-dialogo")) != nullptr; }, 5000ms));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "ia-local-remover-confirmar")));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, t("Não consegui remover este modelo.")); }, 5000ms));
}

TEST_F(ModelosAbaTest, TheDownloadsCardFollowsEachStateAndItsButtonsReachTheDownloader) {
  abrirAba();
  EXPECT_FALSE(zerezi::temDownloads(*ia));
  download("pronto", kGiB, EstadoDoDownload::concluido, kGiB);
  ia->baixador().notifyListeners();
  teste::girar(30ms);
  EXPECT_FALSE(zerezi::temDownloads(*ia)) << "a finished download is not pending";
  EXPECT_FALSE(w("ia-local-downloads"));

  const struct {
    const char* id;
    EstadoDoDownload estado;
    std::int64_t baixados, total;
    double velocidade;
    const char* erro;
    std::string numeros, rotulo, botao;
  } casos[] = {
      {"a", EstadoDoDownload::baixando, 9 * kGiB + 983 * kMiB, 12 * kGiB, 5.5 * kMiB, "", "10.0 / 12 GB · 5.5 MB/s",
       t("Baixando do Hugging Face…"), "pausar"},
      {"b", EstadoDoDownload::baixando, 0, 2 * kGiB, 0, "", "0.0 / 2.0 GB", t("Baixando do Hugging Face…"), "pausar"},
      {"c", EstadoDoDownload::naFila, 0, 3 * kGiB, 0, "", "0.0 / 3.0 GB", t("Na fila"), "pausar"},
      {"d", EstadoDoDownload::conferindo, 3 * kGiB, 3 * kGiB, 0, "", "3.0 / 3.0 GB", t("Conferindo o arquivo (SHA-256)…"),
       "pausar"},
      {"e", EstadoDoDownload::pausado, kGiB, 4 * kGiB, 8 * kMiB, "", "1.0 / 4.0 GB", t("Pausado — continua de onde parou"),
       "continuar"},
      {"f", EstadoDoDownload::erro, kGiB, 4 * kGiB, 0, "O servidor recusou.", "1.0 / 4.0 GB", "O servidor recusou.",
       "continuar"},
  };
  for (const auto& c : casos) download(c.id, c.total, c.estado, c.baixados, c.velocidade, c.erro);
  ia->baixador().notifyListeners();
  teste::girar(30ms);
  EXPECT_TRUE(zerezi::temDownloads(*ia));
  ASSERT_TRUE(visivel("ia-local-downloads"));
  EXPECT_FALSE(w("ia-local-download-pronto"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    const std::string id = c.id;
    EXPECT_EQ(teste::textoDe(w("ia-local-download-numeros-" + id)), c.numeros);
    EXPECT_EQ(teste::textoDe(w("ia-local-download-estado-" + id)), c.rotulo);
    const double fracao = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w("ia-local-download-barra-" + id)));
    EXPECT_NEAR(fracao, static_cast<double>(c.baixados) / static_cast<double>(c.total), 1e-9);
    EXPECT_TRUE(visivel("ia-local-" + c.botao + "-" + id));
    EXPECT_FALSE(w(std::string("ia-local-") + (c.botao == "pausar" ? "continuar-" : "pausar-") + id));
    EXPECT_TRUE(visivel("ia-local-cancelar-" + id));
  }
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
  fotografar("downloads");

  // Progress reaches the screen with the downloader's next notice.
  ia->baixador().porId("b")->baixados = 3 * kGiB;
  ia->baixador().porId("b")->velocidade = 12.25 * kMiB;
  ia->baixador().notifyListeners();
  teste::girar(30ms);
  EXPECT_EQ(teste::textoDe(w("ia-local-download-numeros-b")), "3.0 / 2.0 GB · 12.3 MB/s");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w("ia-local-download-barra-b"))), 1.0) << "clamped";

  clicar("ia-local-pausar-c");
  EXPECT_EQ(ia->baixador().porId("c")->estado, EstadoDoDownload::pausado);
  teste::girar(30ms);
  EXPECT_TRUE(visivel("ia-local-continuar-c"));
  EXPECT_EQ(teste::textoDe(w("ia-local-download-estado-c")), t("Pausado — continua de onde parou"));

  // Resumed, it runs again; the test's address refuses it, so it stops with an error.
  clicar("ia-local-continuar-e");
  EXPECT_TRUE(teste::esperarAte([&] { return ia->baixador().porId("e")->estado != EstadoDoDownload::pausado; }, 5000ms));

  clicar("ia-local-cancelar-f");
  EXPECT_TRUE(teste::esperarAte([&] { return !ia->baixador().porId("f"); }, 5000ms)) << "cancelled downloads are forgotten";
  teste::girar(30ms);
  EXPECT_FALSE(w("ia-local-download-f"));

  // The last unfinished one finishing takes the card away.
  base::rodar(ia->desativar());
  for (auto& d : ia->baixador().downloads) d->estado = EstadoDoDownload::concluido;
  ia->baixador().notifyListeners();
  teste::girar(30ms);
  EXPECT_FALSE(w("ia-local-downloads"));
}

TEST(SeloCabimento, EachClassHasItsMarkAndLabelAndNoVerdictTakesNoRoom) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* nada = zerezi::SeloCabimento(std::nullopt);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), nada, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  EXPECT_FALSE(gtk_widget_get_visible(nada));
  const struct {
    zerezi::Selo selo;
    std::string texto;
  } casos[] = {{zerezi::Selo::liso, std::string("🟢 ") + t("Roda liso")},
               {zerezi::Selo::lento, std::string("🟡 ") + t("Roda lento")},
               {zerezi::Selo::naoCabe, std::string("🔴 ") + t("Não cabe")}};
  for (const auto& c : casos) {
    zerezi::Veredito v;
    v.selo = c.selo;
    v.explicacao = "Precisa de 5.0 GB; há 8.0 GB livres.";
    GtkWidget* selo = GTK_WIDGET(g_object_ref_sink(zerezi::SeloCabimento(v)));
    EXPECT_EQ(teste::textoDe(teste::achar(selo, "ia-local-cabimento-texto")), c.texto);
    EXPECT_EQ(dica(selo), v.explicacao);
    g_object_unref(selo);
  }
  gtk_widget_destroy(caixa);
}

TEST(Contador, ShowsTheNumber) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  for (int n : {1, 9, 42, 1234}) {
    GtkWidget* c = GTK_WIDGET(g_object_ref_sink(zerezi::Contador(n)));
    EXPECT_EQ(teste::textoDe(c), std::to_string(n));
    g_object_unref(c);
  }
}

// A folder of a few hundred models: every row is there and named; a
// download's progress keeps the card and moves its bar in place, while a model
// leaving the folder builds the card again.
TEST_F(ModelosAbaTest, AFolderOfManyModelsKeepsItsCardThroughProgressAndRebuildsWhenOneGoes) {
  constexpr int kModelos = 300;
  for (int i = 0; i < kModelos; ++i) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "modelo-%03d-7B-Q4_K_M.gguf", i);
    gguf(proprio(nome), 4 * kGiB + i);
  }
  escanear();
  ASSERT_EQ(ia->modelosNoPc().size(), static_cast<std::size_t>(kModelos));
  base::rodar(ia->analisar());
  auto d = download("grande", 4 * kGiB, EstadoDoDownload::baixando, kGiB, 2 * kMiB);
  abrirAba();
  for (const auto& m : ia->modelosNoPc()) {
    SCOPED_TRACE(m.nome);
    EXPECT_EQ(teste::textoDe(w("ia-local-modelo-nome-" + m.apelido())), m.nome);
    EXPECT_TRUE(visivel("ia-local-usar-" + m.apelido()));
  }
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});

  GtkWidget* cartao = w("ia-local-modelos-no-pc");
  GtkWidget* downloads = w("ia-local-downloads");
  ASSERT_TRUE(cartao);
  ASSERT_TRUE(downloads);
  g_object_add_weak_pointer(G_OBJECT(cartao), reinterpret_cast<gpointer*>(&cartao));
  g_object_add_weak_pointer(G_OBJECT(downloads), reinterpret_cast<gpointer*>(&downloads));
  const int antes = repinturas;
  d->baixados = 2 * kGiB;
  d->velocidade = 3 * kMiB;
  ia->baixador().notifyListeners();
  teste::girar(30ms);
  EXPECT_GT(repinturas, antes) << "the tab was repainted";
  EXPECT_EQ(w("ia-local-modelos-no-pc"), cartao) << "progress keeps the models card";
  EXPECT_EQ(w("ia-local-downloads"), downloads) << "and the downloads card";
  EXPECT_EQ(teste::textoDe(w("ia-local-download-numeros-grande")), "2.0 / 4.0 GB · 3.0 MB/s");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w("ia-local-download-barra-grande"))), 0.5);

  const std::string saiu = modelo("modelo-007-7B-Q4_K_M.gguf").apelido();
  ASSERT_TRUE(w("ia-local-modelo-" + saiu));
  fs::remove(proprio("modelo-007-7B-Q4_K_M.gguf"));
  escanear();
  teste::girar(30ms);
  EXPECT_FALSE(cartao) << "a model gone builds the card again";
  EXPECT_FALSE(w("ia-local-modelo-" + saiu));
  EXPECT_TRUE(w("ia-local-modelo-" + modelo("modelo-008-7B-Q4_K_M.gguf").apelido()));
  EXPECT_EQ(w("ia-local-downloads"), downloads) << "the downloads did not change";
  if (cartao) g_object_remove_weak_pointer(G_OBJECT(cartao), reinterpret_cast<gpointer*>(&cartao));
  if (downloads) g_object_remove_weak_pointer(G_OBJECT(downloads), reinterpret_cast<gpointer*>(&downloads));
}

} // namespace modelos_aba_teste
