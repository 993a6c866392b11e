// The dialog that hands a connection to the cloud: the key found is
// confirmed without being shown, another one is pasted or picked from a file
// into a masked field, and only "Ativar na nuvem" returns key and passphrase.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/dialogo_host_nuvem/dialogo_host_nuvem.hpp"

namespace zerezi {
namespace {

using teste::achar;

const std::string kCorpo = "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZWQyNTUxOQ";
const std::string kChave = "-----BEGIN OPENSSH PRIVATE KEY-----\n" + kCorpo + "\n-----END OPENSSH PRIVATE KEY-----";

class DialogoHostNuvem : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    pasta = std::filesystem::temp_directory_path() / ("host-nuvem-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
  }
  void TearDown() override {
    if (GtkWidget* p = painel()) gtk_widget_destroy(p);
    teste::esperarAte([&] { return terminou; }, std::chrono::milliseconds(2000));
    std::filesystem::remove_all(pasta);
  }

  void abrir(CredencialSshNuvem credencial) {
    escopo.disparar(
        [](DialogoHostNuvem* t, CredencialSshNuvem c) -> base::Tarefa<void> {
          auto escolher = [t](GtkWidget*) -> base::Tarefa<std::optional<std::string>> { co_return t->escolhido; };
          t->resultado = co_await dialogo_host_nuvem::_mostrar("ana@srv.example:2222", std::move(c), escolher);
          t->terminou = true;
        }(this, std::move(credencial)),
        "dialogo host na nuvem");
    ASSERT_TRUE(teste::esperarAte([&] { return painel() != nullptr; }));
  }
  static GtkWidget* painel() { return teste::janelaChamada("host-nuvem-painel"); }
  GtkWidget* em(const char* nome) { return painel() ? achar(painel(), nome) : nullptr; }
  bool ativavel() { return gtk_widget_get_sensitive(em("host-nuvem-ativar")); }
  void clicar(const char* nome) {
    ASSERT_NE(em(nome), nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(em(nome)));
  }
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    const auto caminho = (pasta / nome).string();
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }
  // What the panel draws of its texts: every label, and every entry as it
  // is laid out on screen (dots for a masked one).
  std::string naTela() {
    std::string r;
    for (GtkWidget* w : teste::todos(painel(), [](GtkWidget* w) { return GTK_IS_LABEL(w) || GTK_IS_ENTRY(w); })) {
      if (GTK_IS_LABEL(w))
        r += teste::textoDe(w) + "\n";
      else
        r += std::string(pango_layout_get_text(gtk_entry_get_layout(GTK_ENTRY(w)))) + "\n";
    }
    return r;
  }
  static void esperarMascarado(GtkWidget* campo) {
    ASSERT_NE(campo, nullptr);
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(campo)));
    EXPECT_EQ(gtk_entry_get_invisible_char(GTK_ENTRY(campo)), gunichar(0x2022));
  }

  std::filesystem::path pasta;
  std::optional<std::string> escolhido;
  std::optional<DadosHostNaNuvem> resultado;
  bool terminou = false;
  base::EscopoDeTarefas escopo;
};

TEST_F(DialogoHostNuvem, AKeyFromTheVaultIsConfirmedAtOnceWithoutBeingShownAndKeepsItsPassphrase) {
  abrir(CredencialSshNuvem{OrigemDaCredencial::cofreDaConta, kChave, std::string("frase-do-cofre")});
  EXPECT_EQ(teste::textoDe(em("host-nuvem-conexao")), "ana@srv.example:2222");
  ASSERT_NE(em("host-nuvem-chave-pronta"), nullptr);
  EXPECT_EQ(teste::textoDe(em("host-nuvem-origem")),
            "Protegida no cofre da sua conta. Não é preciso selecionar o arquivo novamente.");
  EXPECT_EQ(em("host-nuvem-chave"), nullptr);
  EXPECT_EQ(em("host-nuvem-senha"), nullptr);
  EXPECT_EQ(naTela().find(kCorpo), std::string::npos);
  EXPECT_EQ(naTela().find("frase-do-cofre"), std::string::npos);
  // The person is told that the account's devices can read it back.
  EXPECT_NE(teste::textoDe(em("host-nuvem-privacidade")).find("Todos os aparelhos"), std::string::npos);
  EXPECT_TRUE(ativavel());
  clicar("host-nuvem-ativar");
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  ASSERT_TRUE(resultado);
  EXPECT_EQ(resultado->chavePem, kChave);
  EXPECT_EQ(resultado->senha, "frase-do-cofre");
}

TEST_F(DialogoHostNuvem, AnotherKeyIsPastedIntoAMaskedFieldAndOnlyAPemKeyEnablesActivation) {
  abrir(CredencialSshNuvem{OrigemDaCredencial::arquivoLocal, kChave, std::string("frase-local")});
  EXPECT_EQ(teste::textoDe(em("host-nuvem-origem")), "Encontrada neste aparelho e usada somente para ativar esta conexão.");
  // The passphrase of a key from this device can still be typed.
  esperarMascarado(em("host-nuvem-senha"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(em("host-nuvem-senha"))), "frase-local");
  EXPECT_EQ(naTela().find("frase-local"), std::string::npos);

  clicar("host-nuvem-outra-chave");
  EXPECT_EQ(em("host-nuvem-chave-pronta"), nullptr);
  GtkWidget* chave = em("host-nuvem-chave");
  esperarMascarado(chave);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(chave)), "");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(em("host-nuvem-senha"))), "");
  EXPECT_FALSE(ativavel());

  gtk_entry_set_text(GTK_ENTRY(chave), "não é uma chave");
  EXPECT_FALSE(ativavel());
  const std::string colada = "\n\n   " + kChave + "\n  \n";
  gtk_entry_set_text(GTK_ENTRY(chave), colada.c_str());
  EXPECT_TRUE(ativavel());
  EXPECT_EQ(teste::textoDe(em("host-nuvem-chave-carregada")), "Chave carregada");
  EXPECT_EQ(naTela().find(kCorpo), std::string::npos);
  EXPECT_EQ(naTela().find("BEGIN"), std::string::npos);
  gtk_entry_set_text(GTK_ENTRY(em("host-nuvem-senha")), "nova frase");
  clicar("host-nuvem-ativar");
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  ASSERT_TRUE(resultado);
  // Line breaks kept, blanks at both ends gone.
  EXPECT_EQ(resultado->chavePem, kChave);
  EXPECT_EQ(resultado->senha, "nova frase");
}

TEST_F(DialogoHostNuvem, APickedFileLoadsOnlyWhenItIsASmallEnoughPemKeyAndIsNeverShown) {
  abrir(CredencialSshNuvem{});
  ASSERT_NE(em("host-nuvem-escolha"), nullptr);
  EXPECT_FALSE(ativavel());
  EXPECT_EQ(teste::textoDe(em("host-nuvem-arquivo")), "Nenhum arquivo selecionado");
  GtkWidget* chave = em("host-nuvem-chave");
  esperarMascarado(chave);

  const std::string cabeca = kChave + "\n";
  struct Caso {
    const char* nome;
    std::optional<std::string> caminho;
    bool aceito;
  };
  const Caso casos[] = {
      {"dismissed picker", std::nullopt, false},
      {"65536 bytes", arquivo("grande", cabeca + std::string(65536 - cabeca.size(), 'x')), false},
      {"not a key", arquivo("texto", "isto não é chave"), false},
      {"missing", (pasta / "sumiu").string(), false},
      {"65535 bytes with blank lines", arquivo("id_exata", "\n\n" + cabeca + std::string(65535 - cabeca.size() - 2, 'x')),
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    escolhido = c.caminho;
    clicar("host-nuvem-escolher-arquivo");
    if (!c.caminho) {
      teste::girar(std::chrono::milliseconds(30));
      EXPECT_FALSE(gtk_widget_get_visible(em("host-nuvem-erro")));
      continue;
    }
    if (!c.aceito) {
      ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(em("host-nuvem-erro")); }));
      EXPECT_EQ(teste::textoDe(em("host-nuvem-erro")), "Este arquivo não contém uma chave SSH válida.");
      EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(chave)), "");
      EXPECT_FALSE(ativavel());
      // Typing in the key field clears the refusal.
      gtk_entry_set_text(GTK_ENTRY(chave), "x");
      EXPECT_FALSE(gtk_widget_get_visible(em("host-nuvem-erro")));
      gtk_entry_set_text(GTK_ENTRY(chave), "");
      continue;
    }
    ASSERT_TRUE(teste::esperarAte([&] { return ativavel(); }));
    EXPECT_EQ(teste::textoDe(em("host-nuvem-arquivo")), "Arquivo selecionado: id_exata");
    EXPECT_EQ(teste::textoDe(em("host-nuvem-chave-carregada")), "Chave carregada");
    EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(chave))).rfind("-----BEGIN ", 0), 0u);
    EXPECT_EQ(naTela().find(kCorpo), std::string::npos);
  }
  clicar("host-nuvem-ativar");
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  ASSERT_TRUE(resultado);
  EXPECT_EQ(resultado->chavePem.rfind(kChave, 0), 0u);
  EXPECT_EQ(resultado->chavePem.size(), 65535u - 2);
  EXPECT_EQ(resultado->senha, "");
}

TEST_F(DialogoHostNuvem, EveryOtherWayOfClosingReturnsNothing) {
  for (const char* botao : {"host-nuvem-cancelar", "host-nuvem-fechar", ""}) {
    SCOPED_TRACE(botao);
    terminou = false;
    resultado = DadosHostNaNuvem{"sobrou", "sobrou"};
    abrir(CredencialSshNuvem{OrigemDaCredencial::cofreDaConta, kChave, std::nullopt});
    if (*botao)
      clicar(botao);
    else
      gtk_widget_destroy(painel()); // the window closed
    ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
    EXPECT_EQ(resultado, std::nullopt);
  }
}

} // namespace
} // namespace zerezi
