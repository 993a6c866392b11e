// The server form: what it opens with, and the record its "Salvar" hands to
// the registry for each mode and choice.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/ui/mcp_servidores/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;

namespace {

struct FormularioDeServidorMcp : teste::TelaDoMcp {
  GtkWidget* abrir(std::optional<ServidorMcp> s = std::nullopt, std::optional<ItemDaLoja> i = std::nullopt) {
    abrirFormularioMcp(*estado, janela, std::move(s), std::move(i));
    GtkWidget* f = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (f = teste::janelaChamada("mcp-formulario")) != nullptr; }));
    return f;
  }
  static GtkWidget* campo(GtkWidget* f, const char* nome) { return teste::achar(f, nome); }
  static std::string valor(GtkWidget* f, const char* nome) { return gtk_entry_get_text(GTK_ENTRY(campo(f, nome))); }
  static void escrever(GtkWidget* f, const char* nome, const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(campo(f, nome)), texto.c_str());
  }
  static void ligar(GtkWidget* f, const char* nome, bool v) {
    GtkWidget* c = campo(f, nome);
    if (GTK_IS_SWITCH(c)) gtk_switch_set_active(GTK_SWITCH(c), v);
    else gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), v);
  }
  void salvar(GtkWidget* f) {
    gtk_button_clicked(GTK_BUTTON(campo(f, "mcp-form-salvar")));
    ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("mcp-formulario") == nullptr; }));
  }
};

TEST_F(FormularioDeServidorMcp, SavingBuildsTheRecordOfTheChosenModeAndLimits) {
  struct Caso {
    const char* nome;
    bool local;
    const char* url;
    const char* token;
    const char* comando;
    const char* minutos;
    bool exclusivo;
    // What is stored.
    const char* slug;
    const char* urlSalva;
    const char* comandoSalvo;
    int segundos;
    bool projetos;
  } casos[] = {
      {"  Docs da Equipe ", false, " https://docs.exemplo/mcp ", " segredo ", "npx algo", "45", false, "docs_da_equipe",
       "https://docs.exemplo/mcp", "", 1800, true},
      {"Arquivos", true, "https://esquecido.exemplo", "t", "  mcp-server-filesystem /tmp ", "0", false, "arquivos", "",
       "mcp-server-filesystem /tmp", 60, true},
      {"Lento", false, "", "", "", "abc", false, "lento", "", "", 300, true},
      {"Vazio", false, "https://v.exemplo", "", "", "", false, "vazio", "https://v.exemplo", "", 300, true},
      // Exclusive use drops both project permissions, even when they were on.
      {"Solo", false, "https://so.exemplo", "", "", " 12 ", true, "solo", "https://so.exemplo", "", 720, false},
  };
  auto& m = Mcp::instance();
  for (const auto& c : casos) {
    GtkWidget* f = abrir();
    escrever(f, "mcp-form-nome", c.nome);
    ligar(f, c.local ? "mcp-form-local" : "mcp-form-remoto", true);
    EXPECT_EQ(gtk_widget_is_visible(campo(f, "mcp-form-comando")) != FALSE, c.local) << c.nome;
    EXPECT_EQ(gtk_widget_is_visible(campo(f, "mcp-form-url")) != FALSE, !c.local) << c.nome;
    // The fields of the other mode keep what was typed, but it is not saved.
    escrever(f, "mcp-form-url", c.url);
    escrever(f, "mcp-form-token", c.token);
    escrever(f, "mcp-form-comando", c.comando);
    escrever(f, "mcp-form-minutos", c.minutos);
    ligar(f, "mcp-form-projeto-local", true);
    ligar(f, "mcp-form-projeto-remoto", true);
    ligar(f, "mcp-form-exclusivo", c.exclusivo);
    EXPECT_EQ(gtk_widget_is_sensitive(campo(f, "mcp-form-projeto-local")) != FALSE, !c.exclusivo);
    salvar(f);
    std::optional<ServidorMcp> s;
    ASSERT_TRUE(teste::esperarAte([&] { return (s = m.porSlug(c.slug)).has_value(); })) << c.nome;
    EXPECT_EQ(s->url, c.urlSalva) << c.nome;
    EXPECT_EQ(s->comando, c.comandoSalvo) << c.nome;
    EXPECT_EQ(s->token.empty(), c.local || std::string(c.token).empty()) << c.nome;
    EXPECT_EQ(s->timeoutFerramentaSegundos, c.segundos) << c.nome;
    EXPECT_EQ(s->exclusivo, c.exclusivo) << c.nome;
    EXPECT_EQ(s->permiteProjetoLocal, c.projetos) << c.nome;
    EXPECT_EQ(s->permiteProjetoRemoto, c.projetos) << c.nome;
    EXPECT_TRUE(s->ligado) << c.nome;
  }
  EXPECT_EQ(m.porSlug("docs_da_equipe")->nome, "Docs da Equipe");
  EXPECT_EQ(m.servidores.size(), std::size(casos));
}

TEST_F(FormularioDeServidorMcp, ABlankNameClosesWithoutSavingAndCancelKeepsEverything) {
  GtkWidget* f = abrir();
  escrever(f, "mcp-form-nome", "   ");
  escrever(f, "mcp-form-url", "https://x.exemplo");
  salvar(f);
  f = abrir();
  escrever(f, "mcp-form-nome", "Algo");
  gtk_button_clicked(GTK_BUTTON(campo(f, "mcp-form-cancelar")));
  ASSERT_TRUE(teste::esperarAte([] { return teste::janelaChamada("mcp-formulario") == nullptr; }));
  teste::girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(Mcp::instance().servidores.empty());
}

TEST_F(FormularioDeServidorMcp, EditingKeepsTheSlugSwitchesTheServerOnAndClearsItsOrigin) {
  auto& m = Mcp::instance();
  auto antigo = servidor("Nome Velho", "fixo");
  antigo.ligado = false;
  antigo.aparelhoOrigem = "outro-aparelho";
  antigo.timeoutFerramentaSegundos = 90;
  antigo.versaoCatalogo = "2.0.0";
  m.servidores = {antigo, servidor("Outro", "outro")};
  GtkWidget* f = abrir(antigo);
  EXPECT_EQ(valor(f, "mcp-form-nome"), "Nome Velho");
  EXPECT_EQ(valor(f, "mcp-form-url"), "https://fixo.exemplo/mcp");
  EXPECT_EQ(valor(f, "mcp-form-minutos"), "2") << "90 s is 1.5 min, rounded away from zero";
  EXPECT_FALSE(gtk_widget_is_visible(campo(f, "mcp-form-comando")));
  escrever(f, "mcp-form-nome", "Nome Novo");
  salvar(f);
  ASSERT_TRUE(teste::esperarAte([&] { return m.porSlug("fixo") && m.porSlug("fixo")->nome == "Nome Novo"; }));
  const ServidorMcp s = *m.porSlug("fixo");
  EXPECT_TRUE(s.ligado);
  EXPECT_TRUE(s.aparelhoOrigem.empty());
  EXPECT_EQ(s.versaoCatalogo, "2.0.0");
  EXPECT_EQ(s.timeoutFerramentaSegundos, 120);
  // The replacing record goes to the end of the list.
  EXPECT_EQ(m.servidores.back().slug(), "fixo");
}

TEST_F(FormularioDeServidorMcp, AStoreEntryFillsTheFormAsSystemWithFiveMinutes) {
  auto i = item("Banco", "banco-da-loja", "Dados");
  i.url.clear();
  i.comando = "mcp-banco --porta 5432";
  i.exclusivo = true;
  i.versaoNpm = "1.0.0";
  GtkWidget* f = abrir(std::nullopt, i);
  EXPECT_EQ(valor(f, "mcp-form-nome"), "Banco");
  EXPECT_EQ(valor(f, "mcp-form-comando"), "mcp-banco --porta 5432");
  EXPECT_TRUE(gtk_widget_is_visible(campo(f, "mcp-form-comando")));
  EXPECT_EQ(valor(f, "mcp-form-minutos"), "5");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(campo(f, "mcp-form-exclusivo"))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(campo(f, "mcp-categoria-sistema"))));
  EXPECT_EQ(teste::textoDe(campo(f, "mcp-categoria-texto")),
            t("Máquina, VPS, banco ou painel: depois da primeira mensagem fica fixo na conversa. Para usar outro, abra "
              "uma nova conversa."));
  ligar(f, "mcp-categoria-utilidade", true);
  EXPECT_EQ(teste::textoDe(campo(f, "mcp-categoria-texto")),
            t("Documentação, agenda, busca: pode entrar no meio de uma conversa, mas depois de usado não sai dela."));
  EXPECT_TRUE(teste::controlesMalNomeados(f).empty()) << testing::PrintToString(teste::controlesMalNomeados(f));
  salvar(f);
  auto& m = Mcp::instance();
  ASSERT_TRUE(teste::esperarAte([&] { return m.porSlug("banco-da-loja").has_value(); }))
      << "the entry's slug, not one from the name";
  EXPECT_EQ(m.porSlug("banco-da-loja")->versaoCatalogo, "1.0.0");
}

TEST_F(FormularioDeServidorMcp, TheChosenCategoryIsRecorded) {
  auto& m = Mcp::instance();
  GtkWidget* f = abrir();
  escrever(f, "mcp-form-nome", "Agenda");
  ligar(f, "mcp-categoria-utilidade", true);
  salvar(f);
  ASSERT_TRUE(teste::esperarAte([&] { return m.categoriaDe("agenda") == CategoriaMcp::utilidade; }));
  f = abrir(*m.porSlug("agenda"));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(campo(f, "mcp-categoria-utilidade"))));
}

} // namespace

namespace {

TEST_F(FormularioDeServidorMcp, ATokenTheSecureStoreCannotKeepIsToldOnTopAndNothingIsSaved) {
  cofre->indisponivel = true;
  GtkWidget* f = abrir();
  escrever(f, "mcp-form-nome", "Privado");
  escrever(f, "mcp-form-url", "https://privado.exemplo/mcp");
  escrever(f, "mcp-form-token", "segredo");
  salvar(f);
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }));
  EXPECT_EQ(avisos().back(), t("Não foi possível proteger a credencial MCP no cofre seguro deste aparelho."));
  EXPECT_FALSE(Mcp::instance().porSlug("privado"));
  // Without a token the secure store is not needed.
  f = abrir();
  escrever(f, "mcp-form-nome", "Aberto");
  escrever(f, "mcp-form-url", "https://aberto.exemplo/mcp");
  salvar(f);
  ASSERT_TRUE(teste::esperarAte([&] { return Mcp::instance().porSlug("aberto").has_value(); }));
}

} // namespace
