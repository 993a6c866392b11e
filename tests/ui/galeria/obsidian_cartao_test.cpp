#include "ui/mensagem/midias/obsidian_cartao.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "core/documentos/cofre_obsidian.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ObsidianCartaoTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static teste::PastaTemporaria configuracoes;
    base::rodar(zerezi::Store::instance().init(configuracoes.caminho() + "/configuracoes.json"));
  }
  void SetUp() override {
    gtk_init(nullptr, nullptr);
    base::rodar(zerezi::CofreObsidian::instance().carregar(zerezi::Store::instance()));
    base::rodar(zerezi::CofreObsidian::instance().desconectar());
    std::ofstream(fs::path(notas.caminho()) / "a.md") << "x";
    std::ofstream(fs::path(notas.caminho()) / "b.md") << "y";
  }
  void TearDown() override {
    if (cartao) gtk_widget_destroy(cartao);
  }

  void criar() {
    auto escolher = [this](GtkWidget*) -> base::Tarefa<std::optional<std::string>> {
      while (!resposta) co_await base::esperar(10ms);
      co_return *resposta;
    };
    cartao = zerezi::ObsidianCartao([this] { ++mudancas; }, escolher);
    g_object_ref_sink(cartao);
  }
  std::string texto(const char* nome) {
    GtkWidget* w = teste::achar(cartao, nome);
    return w ? teste::textoDe(w) : "<nenhum>";
  }
  std::string rotulo(const char* nome) {
    GtkWidget* w = teste::achar(cartao, nome);
    return w ? gtk_button_get_label(GTK_BUTTON(w)) : "<nenhum>";
  }
  bool ativo(const char* nome) { return gtk_widget_get_sensitive(teste::achar(cartao, nome)); }
  void clicar(const char* nome) {
    gtk_button_clicked(GTK_BUTTON(teste::achar(cartao, nome)));
    teste::girar(20ms);
  }

  teste::PastaTemporaria notas;
  GtkWidget* cartao = nullptr;
  std::optional<std::optional<std::string>> resposta;
  int mudancas = 0;
};

TEST_F(ObsidianCartaoTest, EscolherPastaSemConfiguracaoConectaEAvisa) {
  criar();
  EXPECT_EQ(texto("obsidian-nome"), "Nenhum cofre conectado");
  EXPECT_EQ(rotulo("obsidian-escolher"), "Escolher pasta do cofre");
  EXPECT_EQ(teste::achar(cartao, "obsidian-testar"), nullptr);

  clicar("obsidian-escolher");
  // Busy while the chooser is open: buttons off, ring on.
  EXPECT_FALSE(ativo("obsidian-escolher"));
  EXPECT_NE(teste::achar(cartao, "obsidian-ocupado"), nullptr);

  resposta = std::optional<std::string>(notas.caminho());
  ASSERT_TRUE(teste::esperarAte([&] { return mudancas == 1 && !teste::achar(cartao, "obsidian-ocupado"); }));
  EXPECT_EQ(texto("obsidian-nome"), fs::path(notas.caminho()).filename().string());
  EXPECT_EQ(texto("obsidian-mensagem"), "2 notas encontradas. Esta pasta não tem a configuração do Obsidian "
                                        "(.obsidian) — confira se escolheu a pasta do cofre.");
  EXPECT_EQ(rotulo("obsidian-escolher"), "Trocar pasta");
  EXPECT_TRUE(ativo("obsidian-testar"));

  fs::create_directory(fs::path(notas.caminho()) / ".obsidian");
  clicar("obsidian-testar");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("obsidian-mensagem") == "2 notas encontradas."; }));

  fs::remove_all(notas.caminho());
  clicar("obsidian-testar");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return texto("obsidian-mensagem") == "Não consegui ler a pasta. Escolha de novo."; }));
  EXPECT_EQ(mudancas, 1);
}

TEST_F(ObsidianCartaoTest, CancelarNaoMudaNadaEDesconectarVolta) {
  criar();
  resposta = std::optional<std::string>();
  clicar("obsidian-escolher");
  ASSERT_TRUE(teste::esperarAte([&] { return ativo("obsidian-escolher"); }));
  EXPECT_EQ(mudancas, 0);
  EXPECT_FALSE(zerezi::CofreObsidian::instance().configurado());
  EXPECT_EQ(teste::achar(cartao, "obsidian-mensagem"), nullptr);

  base::rodar(zerezi::CofreObsidian::instance().definir("Meu cofre", notas.caminho()));
  gtk_widget_destroy(cartao);
  criar();
  EXPECT_EQ(texto("obsidian-nome"), "Meu cofre");
  clicar("obsidian-desconectar");
  ASSERT_TRUE(teste::esperarAte([&] { return mudancas == 1; }));
  teste::girar(20ms);
  EXPECT_EQ(texto("obsidian-nome"), "Nenhum cofre conectado");
  EXPECT_EQ(rotulo("obsidian-escolher"), "Escolher pasta do cofre");
  EXPECT_EQ(teste::achar(cartao, "obsidian-desconectar"), nullptr);
}

} // namespace
