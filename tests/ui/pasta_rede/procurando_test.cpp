// The find-and-pair panel, reached from the project selector: a device found
// on loopback, a cancelled question, a wrong code, then the right one opening
// the LAN project.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/respondedor_de_procura.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/pasta_rede/procurando.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

constexpr const char* kCodigo = "123456";
constexpr const char* kChaveNova = "chave-recebida-no-pareamento-0001";

struct Procurando : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  fakes::ServicoDeConta servidor;
  fakes::RespondedorDeProcura respondedor;
  int portaDoServidor = 0;
  int portaDeProcuraAntes = 0;
  GtkWidget* janela = nullptr;
  std::unique_ptr<teste::NavegadorDeTeste> nav;

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    portaDoServidor = std::stoi(servidor.endereco().substr(servidor.endereco().rfind(':') + 1));
    servidor.responder("POST", "/parear", [](const fakes::PedidoAoServico& p) {
      if (nlohmann::json::parse(p.corpo).value("codigo", "") != kCodigo) return fakes::RespostaDoServico{403, ""};
      return fakes::RespostaDoServico{200, nlohmann::json{{"chave", kChaveNova},
                                                          {"aparelho", "note-da-ana"},
                                                          {"raiz", "/home/ana/fotos"},
                                                          {"pasta", "fotos"}}
                                               .dump()};
    });
    // Another device, and this computer's own share, which is left out.
    respondedor.respostas = {
        nlohmann::json{{"aparelho", "note-da-ana"}, {"pasta", "fotos"}, {"porta", portaDoServidor}}.dump(),
        nlohmann::json{{"aparelho", "este-computador"}, {"pasta", "daqui"}, {"porta", 4242}}.dump(),
    };
    portaDoCompartilhamentoDaqui() = [] { return 4242; };
    portaDeProcuraAntes = ClienteDePasta::portaDeProcura();
    ClienteDePasta::portaDeProcura() = respondedor.porta();

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    nav = std::make_unique<teste::NavegadorDeTeste>(GTK_WINDOW(janela));
    Navegador::definirRaiz(nav.get());
  }
  void TearDown() override {
    ClienteDePasta::portaDeProcura() = portaDeProcuraAntes;
    portaDoCompartilhamentoDaqui() = [] { return 0; };
    Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::EstadoTeste::TearDown();
  }

  static GtkWidget* painel() { return teste::janelaChamada("procurar-pastas-na-rede"); }
  static GtkWidget* perguntaDoCodigo() {
    GtkWidget* j = teste::janelaChamada("pedir-codigo");
    return j && gtk_widget_get_mapped(j) ? j : nullptr;
  }
  static std::vector<GtkWidget*> linhas(GtkWidget* raiz) {
    return teste::todos(raiz, [](GtkWidget* w) { return std::string(gtk_widget_get_name(w)) == "aparelho-na-rede"; });
  }
  static bool visivel(GtkWidget* w) { return w && gtk_widget_is_visible(w); }

  // Taps the device's row and answers the question with `codigo`, or
  // dismisses it when there is none.
  static void responderComCodigo(GtkWidget* linha, const std::optional<std::string>& codigo) {
    gtk_button_clicked(GTK_BUTTON(linha));
    GtkWidget* pergunta = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (pergunta = perguntaDoCodigo()) != nullptr; }));
    EXPECT_EQ(textoDe(achar(pergunta, "titulo-do-codigo")), "Código de note-da-ana");
    if (!codigo) {
      gtk_button_clicked(GTK_BUTTON(achar(pergunta, "cancelar-codigo")));
    } else {
      GtkWidget* campo = achar(pergunta, "codigo-do-aparelho");
      EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(campo)), 6);
      gtk_entry_set_text(GTK_ENTRY(campo), codigo->c_str());
      gtk_widget_activate(campo); // Enter in the field answers as "Abrir" does
    }
    ASSERT_TRUE(teste::esperarAte([] { return perguntaDoCodigo() == nullptr; }));
  }

  static std::string lerTudoSob(const std::string& pasta) {
    std::string tudo;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      tudo += s.str();
    }
    return tudo;
  }
};

TEST_F(Procurando, TheSelectorPairsAFoundDeviceAndOpensItsFolder) {
  GtkWidget* ancora = gtk_button_new_with_label("projeto");
  gtk_container_add(GTK_CONTAINER(janela), ancora);
  gtk_widget_show_all(janela);
  std::optional<bool> escolheu;
  escolherProjeto(*estado, ancora, [&](bool e) { escolheu = e; });
  GtkWidget* seletor = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(achar(seletor, "acao-pasta-de-outro-aparelho")));

  // Searching: the refresh is off until the search ends.
  GtkWidget* p = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (p = painel()) != nullptr; }));
  EXPECT_NE(achar(p, "procurando"), nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "procurar-de-novo")));
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas(p).empty(); }, 6000ms));
  EXPECT_TRUE(gtk_widget_get_sensitive(achar(p, "procurar-de-novo")));
  ASSERT_EQ(linhas(p).size(), 1u) << "this computer's own share is not listed";
  GtkWidget* linha = linhas(p)[0];
  EXPECT_EQ(textoDe(achar(linha, "nome-do-aparelho")), "note-da-ana");
  EXPECT_EQ(textoDe(achar(linha, "onde-do-aparelho")), "fotos · 127.0.0.1");
  EXPECT_EQ(respondedor.recebidos.front(), "ZEREZI-PASTA-PROCURA/1");

  // Dismissing the question leaves the panel as it was.
  responderComCodigo(linha, std::nullopt);
  teste::girar(20ms);
  EXPECT_TRUE(servidor.pedidos().empty());
  EXPECT_FALSE(visivel(achar(p, "erro-da-procura")));
  ASSERT_EQ(linhas(p).size(), 1u);

  // A wrong code: the other device's refusal in the error box, the list kept.
  responderComCodigo(linhas(p)[0], "000000");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel(achar(p, "erro-da-procura")); }));
  EXPECT_EQ(textoDe(achar(p, "texto-do-erro")), "Código errado. Confira o que está na tela do outro aparelho.");
  ASSERT_EQ(linhas(p).size(), 1u);
  EXPECT_EQ(escolheu, std::nullopt) << "the panel stays open";

  // The right code: the panel closes and the folder is the current project.
  responderComCodigo(linhas(p)[0], kCodigo);
  ASSERT_TRUE(teste::esperarAte([&] { return escolheu.has_value(); }));
  EXPECT_EQ(escolheu, std::optional<bool>(true));
  EXPECT_EQ(painel(), nullptr);
  ASSERT_EQ(servidor.pedidos().size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(servidor.pedidos().back().corpo), (nlohmann::json{{"codigo", kCodigo}}));

  const auto& atual = Projetos::instance().atual;
  ASSERT_TRUE(atual);
  EXPECT_EQ(atual->onde, OndeMora::rede);
  EXPECT_EQ(atual->nome, "fotos");
  EXPECT_EQ(atual->caminho, "/home/ana/fotos");
  EXPECT_EQ(atual->host, "127.0.0.1");
  EXPECT_EQ(atual->porta, portaDoServidor);
  EXPECT_EQ(atual->dono, "note-da-ana");
  EXPECT_EQ(atual->ficha, kChaveNova);
  EXPECT_TRUE(atual->usuario.empty());
  EXPECT_TRUE(atual->chave.empty());

  // The key lives in the secret store and nowhere in the files on disk.
  bool noCofre = false;
  for (const auto& [nome, valor] : cofre->segredos) noCofre = noCofre || valor == kChaveNova;
  EXPECT_TRUE(noCofre);
  EXPECT_EQ(lerTudoSob(raiz_).find(kChaveNova), std::string::npos);

  // The client the project's files go through carries the new key.
  const auto cliente = PastasEmRede::instance().de(&*atual);
  ASSERT_NE(cliente, nullptr);
  EXPECT_EQ(cliente->chave(), kChaveNova);
  PastasEmRede::instance().fechar(atual->nome);
}

TEST_F(Procurando, ClosingThePanelGivesNothing) {
  std::optional<std::optional<Projeto>> resultado;
  base::disparar(
      [](std::optional<std::optional<Projeto>>* r) -> base::Tarefa<void> {
        auto abrir = abrirPastaDeOutroAparelho(nullptr);
        *r = co_await std::move(abrir);
      }(&resultado),
      "painel de teste");
  GtkWidget* p = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (p = painel()) != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas(p).empty(); }, 6000ms));
  gtk_button_clicked(GTK_BUTTON(linhas(p)[0]));
  ASSERT_TRUE(teste::esperarAte([] { return perguntaDoCodigo() != nullptr; }));
  // The question goes with the panel.
  gtk_widget_destroy(p);
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  EXPECT_EQ(*resultado, std::nullopt);
  EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("pedir-codigo") == nullptr; }));
  EXPECT_TRUE(servidor.pedidos().empty());
}

} // namespace
