// The database and private e-mail forms: what reaches the service, the
// engine's port, a refusal, and where a typed password must never appear.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/log_local.hpp"
#include "tests/ui/habilidades_conexoes/apoio.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

namespace {

struct Formularios : teste::HubDeConexoes {
  void SetUp() override {
    HubDeConexoes::SetUp();
    montar(json::array({teste::conexao("database_read", "Bancos de dados", false),
                        teste::conexao("email_privado", "E-mail privado", false)}));
  }

  static void digitar(GtkWidget* d, const std::string& nome, const std::string& texto) {
    GtkWidget* c = teste::achar(d, nome);
    ASSERT_NE(c, nullptr) << nome;
    gtk_entry_set_text(GTK_ENTRY(c), texto.c_str());
  }
  static void escolher(GtkWidget* d, const std::string& nome, const char* valor) {
    GtkWidget* c = teste::achar(d, nome);
    ASSERT_NE(c, nullptr) << nome;
    ASSERT_TRUE(gtk_combo_box_set_active_id(GTK_COMBO_BOX(c), valor)) << valor;
  }
  static std::string texto(GtkWidget* d, const std::string& nome) {
    return gtk_entry_get_text(GTK_ENTRY(teste::achar(d, nome)));
  }

  // Opens a form, fills it, presses its confirming button and answers the
  // body the service received (null when none).
  json enviar(bool banco, const std::function<void(GtkWidget*)>& preencher) {
    servico.esquecerPedidos();
    auto feito = iniciar(banco ? e->conectarBanco() : e->conectarEmailPrivado());
    GtkWidget* d = dialogo(banco ? "formulario-banco" : "formulario-email");
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    preencher(d);
    clicar(d, banco ? "banco-conectar" : "email-conectar");
    EXPECT_TRUE(terminar(feito));
    const auto p = pedidosA("POST", banco ? "/zu/database" : "/zu/email");
    return p.empty() ? json() : json::parse(p.back().corpo);
  }

  std::string logInteiro() {
    base::rodar(LogLocal::instance().esvaziar());
    std::string tudo;
    const std::filesystem::path pasta = pastaDoApp() + "/logs";
    if (!std::filesystem::exists(pasta)) return tudo;
    for (const auto& f : std::filesystem::directory_iterator(pasta)) {
      std::ifstream in(f.path());
      std::stringstream s;
      s << in.rdbuf();
      tudo += s.str();
    }
    return tudo;
  }
};

TEST_F(Formularios, TheDatabaseBodyTrimsEverythingButThePassword) {
  const json corpo = enviar(true, [](GtkWidget* d) {
    digitar(d, "banco-servidor", "  db.loja.com ");
    digitar(d, "banco-banco", " vendas ");
    digitar(d, "banco-usuario", " leitor ");
    digitar(d, "banco-senha", "  s3nha com espaços ");
    digitar(d, "banco-nome", "   ");
  });
  EXPECT_EQ(corpo, (json{{"engine", "postgresql"}, {"host", "db.loja.com"}, {"port", 5432}, {"database", "vendas"},
                         {"username", "leitor"}, {"password", "  s3nha com espaços "}, {"ssl", true}}));
  EXPECT_EQ(e->estadosDeConexao["Bancos de dados"], t("Conectado com sucesso"));
  EXPECT_EQ(pedidosA("GET", "/zu/skills").size(), 1u);
  EXPECT_EQ(recargasDaCasa, 1);
  EXPECT_FALSE(e->conectando);

  const json comRotulo = enviar(true, [](GtkWidget* d) {
    digitar(d, "banco-nome", " Loja principal ");
    gtk_switch_set_active(GTK_SWITCH(teste::achar(d, "banco-ssl")), FALSE);
  });
  EXPECT_EQ(comRotulo.value("label", ""), "Loja principal");
  EXPECT_EQ(comRotulo.value("ssl", true), false);
}

TEST_F(Formularios, TheDatabasePortFallsBackByEngine) {
  struct Caso {
    const char* engine;
    const char* porta;
    int enviada;
  };
  for (const Caso& c : {Caso{"postgresql", "abc", 5432}, Caso{"mysql", "", 3306}, Caso{"mariadb", " 33o6 ", 3306},
                        Caso{"mysql", " 6033 ", 6033}, Caso{"postgresql", "+6543", 6543}}) {
    SCOPED_TRACE(std::string(c.engine) + " '" + c.porta + "'");
    const json corpo = enviar(true, [&](GtkWidget* d) {
      escolher(d, "banco-tipo", c.engine);
      digitar(d, "banco-porta", c.porta);
    });
    EXPECT_EQ(corpo.value("engine", ""), c.engine);
    EXPECT_EQ(corpo.value("port", 0), c.enviada);
  }
}

TEST_F(Formularios, ChoosingAnEngineReplacesTheTypedPortAndOpenMcpSendsNothing) {
  auto feito = iniciar(e->conectarBanco());
  GtkWidget* d = dialogo("formulario-banco");
  ASSERT_NE(d, nullptr);
  EXPECT_THAT(teste::controlesMalNomeados(d), testing::IsEmpty());
  digitar(d, "banco-porta", "7777");
  escolher(d, "banco-tipo", "mysql");
  EXPECT_EQ(texto(d, "banco-porta"), "3306");
  digitar(d, "banco-porta", "1234");
  escolher(d, "banco-tipo", "postgresql");
  EXPECT_EQ(texto(d, "banco-porta"), "5432");
  digitar(d, "banco-senha", "nao-vai");
  clicar(d, "banco-abrir-mcp");
  ASSERT_TRUE(terminar(feito));
  EXPECT_EQ(teste::janelaChamada("formulario-banco"), nullptr);
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_FALSE(e->conectando);
  EXPECT_EQ(e->estadosDeConexao.count("Bancos de dados"), 0u);
}

TEST_F(Formularios, TheEmailBodyFallsBackToTheAddressAndTheDefaultPorts) {
  const json corpo = enviar(false, [](GtkWidget* d) {
    EXPECT_THAT(teste::controlesMalNomeados(d), testing::IsEmpty());
    digitar(d, "email-endereco", " eu@exemplo.com ");
    digitar(d, "email-usuario", "  ");
    digitar(d, "email-senha", " p@ss ");
    digitar(d, "email-imap-servidor", " imap.exemplo.com ");
    digitar(d, "email-imap-porta", "x");
    digitar(d, "email-smtp-servidor", "smtp.exemplo.com");
    escolher(d, "email-smtp-seguranca", "starttls");
    // The security choice leaves the port as it was.
    EXPECT_EQ(texto(d, "email-smtp-porta"), "465");
  });
  EXPECT_EQ(corpo, (json{{"email", "eu@exemplo.com"}, {"username", "eu@exemplo.com"}, {"password", " p@ss "},
                         {"imap_host", "imap.exemplo.com"}, {"imap_port", 993}, {"imap_security", "ssl"},
                         {"smtp_host", "smtp.exemplo.com"}, {"smtp_port", 465}, {"smtp_security", "starttls"}}));
  EXPECT_EQ(e->estadosDeConexao["E-mail privado"], t("Conectado com sucesso"));
  EXPECT_EQ(recargasDaCasa, 1);

  const json outro = enviar(false, [](GtkWidget* d) {
    digitar(d, "email-endereco", "eu@exemplo.com");
    digitar(d, "email-usuario", " conta ");
    digitar(d, "email-imap-porta", " 143 ");
    digitar(d, "email-smtp-porta", "587");
  });
  EXPECT_EQ(outro.value("username", ""), "conta");
  EXPECT_EQ(outro.value("imap_port", 0), 143);
  EXPECT_EQ(outro.value("smtp_port", 0), 587);
}

TEST_F(Formularios, ARefusalShowsTheServicesTextAndTheTypedPasswordGoesNowhere) {
  const std::string senha = "Segredo-Impar-4242";
  struct Caso {
    bool banco;
    const char* caminho;
    const char* provedor;
    const char* campo;
  };
  for (const Caso& c : {Caso{true, "/zu/database", "Bancos de dados", "banco-senha"},
                        Caso{false, "/zu/email", "E-mail privado", "email-senha"}}) {
    SCOPED_TRACE(c.provedor);
    servico.responder("POST", c.caminho,
                      fakes::RespostaDoServico{400, R"({"error":{"message":"Usuário ou senha recusados pelo servidor."}})"});
    GtkWidget* campoDaSenha = nullptr;
    const json corpo = enviar(c.banco, [&](GtkWidget* d) {
      campoDaSenha = teste::achar(d, c.campo);
      EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(campoDaSenha)));
      EXPECT_EQ(gtk_entry_get_input_purpose(GTK_ENTRY(campoDaSenha)), GTK_INPUT_PURPOSE_PASSWORD);
      digitar(d, c.campo, senha);
    });
    EXPECT_EQ(corpo.value("password", ""), senha); // the one request carries it
    EXPECT_THAT(e->estadosDeConexao[c.provedor], HasSubstr("Usuário ou senha recusados pelo servidor."));
    EXPECT_TRUE(e->errosDeConexao[c.provedor]);
    EXPECT_TRUE(teste::mostraAviso(janela, e->estadosDeConexao[c.provedor]));
    EXPECT_EQ(pedidosA("GET", "/zu/skills").size(), 0u);
    EXPECT_EQ(recargasDaCasa, 0);
    EXPECT_FALSE(e->conectando);
    EXPECT_EQ(teste::janelaChamada(c.banco ? "formulario-banco" : "formulario-email"), nullptr);
    for (const auto& a : avisos()) EXPECT_THAT(a, Not(HasSubstr(senha)));
    for (const auto& [_, linha] : e->estadosDeConexao) EXPECT_THAT(linha, Not(HasSubstr(senha)));
  }
  EXPECT_THAT(logInteiro(), Not(HasSubstr(senha)));
}

TEST_F(Formularios, WithoutAnAccountTheFormSaysSoAndSendsNothing) {
  provedoresEMotores(*estado).providers.clear();
  const json corpo = enviar(true, [](GtkWidget* d) { digitar(d, "banco-senha", "x"); });
  EXPECT_TRUE(corpo.is_null());
  EXPECT_EQ(e->estadosDeConexao["Bancos de dados"], t("Entre na sua conta para conectar o banco."));
  EXPECT_TRUE(e->errosDeConexao["Bancos de dados"]);
}

} // namespace

namespace {

TEST_F(Formularios, BothFormsReadRightInEnglish) {
  teste::NoIdioma ingles("en");
  for (bool banco : {true, false}) {
    SCOPED_TRACE(banco ? "banco" : "email");
    auto feito = iniciar(banco ? e->conectarBanco() : e->conectarEmailPrivado());
    GtkWidget* d = dialogo(banco ? "formulario-banco" : "formulario-email");
    ASSERT_NE(d, nullptr);
    EXPECT_THAT(teste::controlesMalNomeados(d), testing::IsEmpty());
    clicar(d, banco ? "banco-cancelar" : "email-cancelar");
    ASSERT_TRUE(terminar(feito));
  }
  EXPECT_TRUE(servico.pedidos().empty());
}

} // namespace
