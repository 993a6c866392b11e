// The local-AI page: what it shows of the service, the switch following the
// stored state after a change, the models on this computer with their
// "Usar" buttons, and the rail button that opens it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/tarefa.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/provedores/ganchos_da_ia_local.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/ia_local_page/ia_local_page.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;

std::string nomeAcessivel(GtkWidget* w) {
  const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
  return n ? n : "";
}

struct PaginaDaIaLocalTest : teste::JanelaDosAjustes {
  std::unique_ptr<zerezi::IaLocal> ia;
  fs::path pasta;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    zerezi::instalarPaginaDeIaLocal();
    pasta = fs::temp_directory_path() / ("ia-local-page-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta / "modelos");
    ia = std::make_unique<zerezi::IaLocal>();
    // No engine program to find.
    ia->fabricaDoAnalisador = &computadorDeTeste;
    ia->fabricaDoMotor = [this] {
      zerezi::MotorLocal::Opcoes o;
      o.executavelForcado = (pasta / "sem-motor").string();
      return std::make_unique<zerezi::MotorLocal>(o);
    };
    // Only the models folder: nothing of the person's other tools.
    ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
    base::rodar(ia->iniciar((pasta / "suporte").string()));
    ia->config().pastaDeModelos = (pasta / "modelos").string();
  }
  // A computer of 16 GiB with 8 free and no graphics card.
  static zerezi::AnalisadorDoComputador computadorDeTeste() {
    return zerezi::AnalisadorDoComputador(
        [](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> { co_return std::nullopt; },
        [](const std::string& caminho) -> std::optional<std::string> {
          if (caminho == "/proc/meminfo") return "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n";
          if (caminho == "/proc/cpuinfo") return "processor\t: 0\nmodel name\t: Processador de Teste\n";
          return std::nullopt;
        });
  }

  void TearDown() override {
    JanelaDosAjustes::TearDown();
    ia.reset();
    fs::remove_all(pasta);
  }

  // The page over the test's own service, in a window of its own.
  void abrirPagina() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    pagina = zerezi::IaLocalPage(*estado, false, ia.get());
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
  }
  // Where a picture of the page goes, when the run asks for one.
  void fotografar() {
    const char* destino = std::getenv("ZEREZI_FOTO_DA_IA_LOCAL");
    if (!destino || !*destino) return;
    teste::girar(300ms);
    GdkPixbuf* foto = gdk_pixbuf_get_from_window(gtk_widget_get_window(janela), 0, 0, gtk_widget_get_allocated_width(janela),
                                                 gtk_widget_get_allocated_height(janela));
    ASSERT_TRUE(foto);
    gdk_pixbuf_save(foto, destino, "png", nullptr, nullptr);
    g_object_unref(foto);
  }
  bool ligada() { return gtk_switch_get_active(GTK_SWITCH(w("ia-local-ligar"))); }
  void gguf(const std::string& nome, std::size_t bytes = 4096) {
    std::ofstream f(pasta / "modelos" / nome, std::ios::binary);
    f << "GGUF" << std::string(bytes - 4, '\0');
  }
};

TEST_F(PaginaDaIaLocalTest, AServiceNeverStartedShowsOffAndWhereToPutModels) {
  abrirPagina();
  GtkWidget* chave = w("ia-local-ligar");
  ASSERT_TRUE(chave);
  EXPECT_FALSE(ligada());
  EXPECT_EQ(nomeAcessivel(chave), t("Ativar IA local"));
  EXPECT_TRUE(gtk_widget_get_can_focus(chave));
  EXPECT_EQ(teste::textoDe(w("ia-local-on-off")), "OFF");
  EXPECT_EQ(teste::textoDe(w("ia-local-estado")), t("Desligada"));
  EXPECT_EQ(teste::textoDe(w("ia-local-velocidade")), t("Velocidade ainda não medida"));
  ASSERT_TRUE(visivel("ia-local-modelos-vazio"));
  EXPECT_NE(teste::textoDe(w("ia-local-modelos-vazio")).find(ia->pastaDeModelos()), std::string::npos)
      << teste::textoDe(w("ia-local-modelos-vazio"));
  EXPECT_TRUE(visivel("ia-local-grafico-aguardando"));
  EXPECT_FALSE(visivel("ia-local-grafico"));
  EXPECT_TRUE(visivel("ia-local-analisar"));
  EXPECT_TRUE(visivel("ia-local-procurar"));
  EXPECT_TRUE(visivel("ia-local-nuvem"));
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});
}

TEST_F(PaginaDaIaLocalTest, TheSwitchesShowWhatTheServiceStoredAfterEachChange) {
  abrirPagina();
  // No model to run: the service ends switched off, and the page says why.
  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  EXPECT_FALSE(gtk_widget_get_sensitive(w("ia-local-ligar"))) << "one change at a time";
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_sensitive(w("ia-local-ligar")); }, 10000ms));
  EXPECT_FALSE(ia->config().ativo);
  EXPECT_FALSE(ligada());
  EXPECT_EQ(teste::textoDe(w("ia-local-on-off")), "OFF");
  EXPECT_EQ(teste::textoDe(w("ia-local-estado")), t("Parada com erro"));
  ASSERT_FALSE(ia->motor().erro().empty());
  EXPECT_TRUE(visivel("ia-local-motor-erro"));
  EXPECT_EQ(teste::textoDe(w("ia-local-motor-erro")), ia->motor().erro());

  gtk_switch_set_active(GTK_SWITCH(w("ia-local-nuvem")), TRUE);
  EXPECT_TRUE(ia->config().nuvemQuandoNaoAguentar);
  ia->config().nuvemQuandoNaoAguentar = false;
  ia->notifyListeners();
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("ia-local-nuvem"))))
      << "a change made elsewhere reaches the switch";
}

TEST_F(PaginaDaIaLocalTest, ModelsFoundAreListedAndUsarMakesOneActive) {
  gguf("Alfa-3B-Q4_K_M.gguf");
  gguf("beta-7b-q8_0.gguf", 8192);
  abrirPagina();
  ASSERT_TRUE(teste::esperarAte([&] { return ia->modelosNoPc().size() == 2 && !visivel("ia-local-modelos-vazio"); },
                                10000ms))
      << "the page rescans the models folder when shown";
  const zerezi::ModeloNoPc alfa = ia->modelosNoPc()[0];
  const std::string usar = "ia-local-usar-" + alfa.apelido();
  ASSERT_TRUE(visivel(usar));
  EXPECT_EQ(teste::textoDe(w("ia-local-modelo-nome-" + alfa.apelido())), alfa.nome);
  ASSERT_TRUE(teste::esperarAte([&] { return ia->perfil().has_value() && visivel("ia-local-pc-ram"); }, 10000ms));
  EXPECT_EQ(teste::textoDe(w("ia-local-pc-cpu")), "Processador de Teste");
  EXPECT_EQ(teste::textoDe(w("ia-local-pc-ram")), t("Memória (RAM)") + std::string(": 8.0 / 16 GB livres"));
  const auto veredito = ia->veredito(ia->especificacaoDe(alfa));
  ASSERT_TRUE(veredito);
  EXPECT_NE(teste::textoDe(w("ia-local-modelo-detalhe-" + alfa.apelido())).find(veredito->rotulo()), std::string::npos)
      << "the row carries its fit label once the computer is known";
  EXPECT_TRUE(visivel("ia-local-usar-" + ia->modelosNoPc()[1].apelido()));
  EXPECT_EQ(teste::controlesMalNomeados(pagina), std::vector<std::string>{});

  clicar(usar);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("ia-local-em-uso-" + alfa.apelido()); }, 10000ms));
  EXPECT_EQ(ia->config().modeloAtivo, alfa.caminho);
  EXPECT_FALSE(w(usar)) << "the active model has no Usar button";
  fotografar();

  // A model added later shows after "Procurar de novo".
  gguf("gama-1b-f16.gguf");
  clicar("ia-local-procurar");
  ASSERT_TRUE(teste::esperarAte([&] { return ia->modelosNoPc().size() == 3; }, 10000ms));
  teste::girar(30ms);
  EXPECT_TRUE(visivel("ia-local-usar-" + ia->modelosNoPc()[2].apelido()));
}

TEST(VelocidadeLegivel, OneDecimalBelowTenNoneFromTenWithAPointInEveryLanguage) {
  const struct {
    double v;
    const char* esperado;
  } casos[] = {{4.24, "4.2"}, {12.6, "13"}, {10, "10"}, {9.96, "10.0"}, {0, "0.0"}, {42.5, "43"}};
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::velocidadeLegivel(c.v), std::string(c.esperado) + " tokens/s") << c.v;
}

// The person's whole way: the switch starts the engine on the model found,
// a conversation on "Zerezi Local" gets its streamed answer, and switching
// off leaves no engine process.
TEST_F(PaginaDaIaLocalTest, TheSwitchStartsTheEngineAConversationAnswersAndOffLeavesNoProcess) {
  const fs::path modelo = pasta / "modelos" / "Pequeno-Q4_K_M.gguf";
  gguf("Pequeno-Q4_K_M.gguf");
  fakes::escreverRoteiroDoLlama(modelo.string(), R"({"carga_ms": 300, "resposta": "Resposta local em partes."})");
  ia = std::make_unique<zerezi::IaLocal>();
  ia->fabricaDoAnalisador = &computadorDeTeste;
  ia->fabricaDoMotor = [] {
    zerezi::MotorLocal::Opcoes o;
    o.executavelForcado = fakes::caminhoDoLlamaServer();
    o.passoDaCarga = 50ms;
    o.esperaDoTerm = 2s;
    return std::make_unique<zerezi::MotorLocal>(o);
  };
  ia->pastasConhecidas = zerezi::PastasConhecidas{(pasta / "casa").string(), {}};
  ia->ganchos = zerezi::ganchosDaIaLocal(*estado);
  zerezi::MotorDeTurnos::provedoresQueSaemDoAr().insert(zerezi::IaLocal::kProvedor);
  zerezi::MotorDeTurnos::desvioDoMotor() = [this](zerezi::ProviderProfile p, std::string m) {
    return ia->_desvioNaGeracao(std::move(p), std::move(m));
  };
  struct Limpar {
    ~Limpar() {
      zerezi::MotorDeTurnos::desvioDoMotor() = nullptr;
      zerezi::MotorDeTurnos::provedoresQueSaemDoAr().erase(zerezi::IaLocal::kProvedor);
    }
  } limpar;
  base::rodar(ia->iniciar((pasta / "suporte").string()));
  ia->config().pastaDeModelos = (pasta / "modelos").string();
  abrirPagina();

  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("ia-local-estado")).rfind(t("Ligada"), 0) == 0; }, 20000ms))
      << teste::textoDe(w("ia-local-estado")) << " " << ia->motor().erro();
  EXPECT_TRUE(ligada());
  const auto& provedores = provedoresEMotores(*estado).providers;
  const auto local = std::find_if(provedores.begin(), provedores.end(),
                                  [](const zerezi::ProviderProfile& p) { return p.id() == zerezi::IaLocal::kProvedor; });
  ASSERT_NE(local, provedores.end());
  EXPECT_EQ(local->name, "Zerezi Local");
  EXPECT_EQ(local->model, "pequeno-q4_k_m");

  auto c = gravarConversa("Local", 1000);
  c.providerId = zerezi::IaLocal::kProvedor;
  c.model = local->model;
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "Oi"));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const auto ms = base::rodar(db->listMessages(c.id()));
        return ms.size() == 2 && ms.back().status != "streaming";
      },
      20000ms));
  const auto ms = base::rodar(db->listMessages(c.id()));
  EXPECT_EQ(ms.back().status, "completed") << ms.back().error.value_or("");
  EXPECT_EQ(ms.back().text(), "Resposta local em partes.");

  // The engine's speed line reaches the page.
  ASSERT_TRUE(teste::esperarAte([&] { return ia->motor().tokensPorSegundo().has_value(); }, 5000ms));
  const std::string programa = fs::weakly_canonical(fakes::caminhoDoLlamaServer()).string();
  // Engines of this process: other test programs may run their own.
  const auto engines = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::error_code erro;
      if (fs::read_symlink(e.path() / "exe", erro).string() != programa) continue;
      std::ifstream stat(e.path() / "stat");
      std::string linha;
      std::getline(stat, linha);
      const auto fim = linha.rfind(')');
      if (fim == std::string::npos) continue;
      std::istringstream resto(linha.substr(fim + 2));
      std::string estadoDoProcesso;
      long pai = 0;
      resto >> estadoDoProcesso >> pai;
      if (pai == ::getpid()) ++n;
    }
    return n;
  };
  EXPECT_GE(engines(), 1);

  gtk_switch_set_active(GTK_SWITCH(w("ia-local-ligar")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(w("ia-local-estado")).rfind(t("Desligada"), 0) == 0; }, 20000ms));
  EXPECT_FALSE(ia->config().ativo);
  EXPECT_EQ(std::count_if(provedores.begin(), provedores.end(),
                          [](const zerezi::ProviderProfile& p) { return p.id() == zerezi::IaLocal::kProvedor; }),
            0);
  ASSERT_TRUE(teste::esperarAte([&] { return engines() == 0; }, 5000ms)) << "no engine left in /proc";
}

// Reached as the person does: the rail of the settings page.
struct IaLocalPeloTrilho : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    zerezi::instalarPaginaDeIaLocal();
  }
};

TEST_F(IaLocalPeloTrilho, TheRailHasANamedFocusableButtonThatOpensThePage) {
  abrir("conta", 1300);
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("trilho-iaLocal"); }));
  GtkWidget* b = w("trilho-iaLocal");
  EXPECT_TRUE(gtk_widget_get_can_focus(b));
  EXPECT_EQ(nomeAcessivel(b), t("IA local"));
  clicar("trilho-iaLocal");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("pagina-ia-local"); }));
  EXPECT_TRUE(visivel("ia-local-ligar"));
}

} // namespace
