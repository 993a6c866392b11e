// Where the store key lives: a real gnome-keyring on a private bus, a bus
// where no secret service answers, and a locked keyring. libsecret keeps its
// bus for the life of the process, so each case runs in a child process of
// this program with a bus of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gio/gio.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "tests/mensagens/banco/apoio_banco.hpp"

namespace {

using zerezi::BancoMensagens;
using zerezi::CriptoMensagens;
using zerezi::SegredoInacessivel;
using zerezi::segredo32DoAparelho;

constexpr const char* kVariavel = "ZEREZI_CASO_COFRE_MENSAGENS";

bool noFilho() { return g_getenv(kVariavel) != nullptr; }

// Runs one case in a child of this program; its failures are the parent's.
void rodarNoFilho(const std::string& caso) {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  ASSERT_NE(exe, nullptr);
  std::string programa = exe;
  g_free(exe);
  gchar** ambiente = g_get_environ();
  ambiente = g_environ_setenv(ambiente, kVariavel, "1", TRUE);
  // No display: a locked keyring's unlock prompt would otherwise stay up on the
  // shared screen, holding the keyboard grab other programs' menus need.
  ambiente = g_environ_unsetenv(ambiente, "DISPLAY");
  ambiente = g_environ_unsetenv(ambiente, "WAYLAND_DISPLAY");
  const std::string filtro = "--gtest_filter=CofreDasMensagensCaso." + caso;
  const gchar* argv[] = {programa.c_str(), filtro.c_str(), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(argv), ambiente, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                         &status, &erro);
  g_strfreev(ambiente);
  ASSERT_TRUE(ok) << (erro ? erro->message : "");
  std::string saida = out ? out : "";
  g_free(out);
  g_free(err);
  if (saida.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << saida;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << saida;
  EXPECT_NE(saida.find("[  PASSED  ] 1 test"), std::string::npos) << saida;
}

GDBusConnection* sessao() { return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }

GVariant* chamar(const char* caminho, const char* interface, const char* metodo, GVariant* args, const char* tipo) {
  GDBusConnection* bus = sessao();
  GError* erro = nullptr;
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", caminho, interface, metodo, args,
                                            G_VARIANT_TYPE(tipo), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &erro);
  g_object_unref(bus);
  if (erro) {
    ADD_FAILURE() << metodo << ": " << erro->message;
    g_error_free(erro);
  }
  return r;
}

std::string colecaoPadrao() {
  GVariant* r = chamar("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                       g_variant_new("(s)", "default"), "(o)");
  if (!r) return {};
  const gchar* o = nullptr;
  g_variant_get(r, "(&o)", &o);
  std::string caminho = o;
  g_variant_unref(r);
  return caminho;
}

void trancar() {
  const auto col = colecaoPadrao();
  ASSERT_FALSE(col.empty());
  const gchar* objetos[] = {col.c_str(), nullptr};
  GVariant* r = chamar("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                       g_variant_new("(^ao)", objetos), "(aoo)");
  ASSERT_NE(r, nullptr);
  g_variant_unref(r);
}

// gnome-keyring's own unlock with the throw-away password, no prompt.
void destrancar() {
  const auto col = colecaoPadrao();
  GVariant* s = chamar("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                       g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
  ASSERT_NE(s, nullptr);
  const gchar* sessaoDoSegredo = nullptr;
  GVariant* saida = nullptr;
  g_variant_get(s, "(v&o)", &saida, &sessaoDoSegredo);
  std::string caminhoSessao = sessaoDoSegredo;
  g_variant_unref(saida);
  g_variant_unref(s);
  GVariant* senha = g_variant_new("(o@ay@ays)", caminhoSessao.c_str(),
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "pw", 2, 1), "text/plain");
  GVariant* r = chamar("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                       "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", col.c_str(), senha), "()");
  if (r) g_variant_unref(r);
}

std::string pastaDasMensagens() { return BancoMensagens::pasta(); }

std::string secretTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"secret-tool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return teste_banco::aparar(teste_banco::rodar(argv).out);
}

// ---- the parent's tests ----

TEST(CofreDasMensagens, ChaveNoChaveiro) { rodarNoFilho("ChaveNoChaveiro"); }
TEST(CofreDasMensagens, ArquivoLateralComChaveiroVazio) { rodarNoFilho("ArquivoLateralComChaveiroVazio"); }
TEST(CofreDasMensagens, ValorMalFormadoNoChaveiro) { rodarNoFilho("ValorMalFormadoNoChaveiro"); }
TEST(CofreDasMensagens, SemServicoDeSegredos) { rodarNoFilho("SemServicoDeSegredos"); }
TEST(CofreDasMensagens, ChaveiroTrancado) { rodarNoFilho("ChaveiroTrancado"); }

// ---- the cases, each in its own child ----

class CofreDasMensagensCaso : public ::testing::Test {
protected:
  void SetUp() override {
    if (!noFilho()) GTEST_SKIP() << "só no processo filho";
  }
  void TearDown() override {
    if (comChaveiro_) teste::ChaveiroDeTeste::parar();
    if (barramento_) g_test_dbus_down(barramento_);
  }
  bool comChaveiro() {
    teste::ChaveiroDeTeste::iniciar();
    comChaveiro_ = true;
    return teste::ChaveiroDeTeste::motivoParaPular().empty();
  }
  // A bus of its own with no service on it.
  void semChaveiro() {
    barramento_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(barramento_);
    g_setenv("XDG_DATA_HOME", (pasta_.caminho() + "/dados").c_str(), TRUE);
    g_setenv("HOME", pasta_.caminho().c_str(), TRUE);
  }
  teste_banco::Pasta pasta_;
  GTestDBus* barramento_ = nullptr;
  bool comChaveiro_ = false;
};

TEST_F(CofreDasMensagensCaso, ChaveNoChaveiro) {
  if (!comChaveiro()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
  const std::string nome = "mensagens_chave_teste1";
  const std::string lateral = pastaDasMensagens() + "/teste1.chave";
  const auto a = base::rodar(segredo32DoAparelho(nome, lateral));
  ASSERT_EQ(a.size(), 32u);
  EXPECT_EQ(secretTool({"lookup", "chave", nome}), CriptoMensagens::emTexto(a));
  EXPECT_FALSE(teste_banco::existe(lateral));
  EXPECT_EQ(base::rodar(segredo32DoAparelho(nome, lateral)), a);

  // The store's sealed columns open with the key as the keyring gives it back.
  if (!teste_banco::rodar({"python3", "-c", "import cryptography"}).ok()) GTEST_SKIP() << "python3-cryptography ausente";
  auto banco = base::rodar(BancoMensagens::de("conta-chaveiro"));
  auto m = zerezi::MensagemMsg::deEvento({{"conta", "whatsapp:1"}, {"conversa", "c"}, {"id", "m1"}, {"ts", 9},
                                          {"origem", "webhook"}, {"texto", "segredo do cliente"}});
  ASSERT_TRUE(base::rodar(banco->gravarMensagem(m, "eu")));
  const auto caminho = banco->caminho();
  base::rodar(BancoMensagens::fechar());
  const auto chaveDoBanco =
      secretTool({"lookup", "chave", BancoMensagens::nomeDoSegredo(BancoMensagens::nomeDoBanco("conta-chaveiro"))});
  ASSERT_EQ(chaveDoBanco.size(), 43u);
  EXPECT_FALSE(teste_banco::existe(BancoMensagens::pasta() + "/" + BancoMensagens::nomeDoBanco("conta-chaveiro") +
                                   ".chave"));
  const std::string script = R"(
import sys, sqlite3, base64, json
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
def b(s): return base64.urlsafe_b64decode(s + '=' * (-len(s) % 4))
k = AESGCM(b(sys.argv[2]))
s = sqlite3.connect(sys.argv[1]).execute("SELECT dados_c FROM mensagens WHERE id = 'm1'").fetchone()[0]
v = b(s)
print(json.loads(k.decrypt(v[:12], v[12:], None))["texto"])
)";
  auto r = teste_banco::rodar({"python3", "-c", script, caminho, chaveDoBanco});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(teste_banco::aparar(r.out), "segredo do cliente");
}

TEST_F(CofreDasMensagensCaso, ArquivoLateralComChaveiroVazio) {
  if (!comChaveiro()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
  const std::string nome = "mensagens_chave_teste2";
  const std::string lateral = pasta_.caminho() + "/teste2.chave";
  const std::string chave(32, 'q');
  {
    std::FILE* f = std::fopen(lateral.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs((CriptoMensagens::emTexto(chave) + "\n").c_str(), f);
    std::fclose(f);
  }
  EXPECT_EQ(base::rodar(segredo32DoAparelho(nome, lateral)), chave);
  EXPECT_EQ(secretTool({"lookup", "chave", nome}), "");
}

TEST_F(CofreDasMensagensCaso, ValorMalFormadoNoChaveiro) {
  if (!comChaveiro()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
  const std::string nome = "mensagens_chave_teste3";
  const std::string curto = CriptoMensagens::emTexto(std::string(31, 'c'));
  // Stored the way the application stores it (its schema's name included),
  // so a new value replaces this entry.
  const std::string cmd = "printf %s '" + curto +
                          "' | secret-tool store --label=x xdg:schema zu.varnoque.varnoque_zu.Segredo chave " + nome;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(secretTool({"lookup", "chave", nome}), curto);
  const auto novo = base::rodar(segredo32DoAparelho(nome, pasta_.caminho() + "/teste3.chave"));
  ASSERT_EQ(novo.size(), 32u);
  EXPECT_EQ(secretTool({"lookup", "chave", nome}), CriptoMensagens::emTexto(novo));
}

TEST_F(CofreDasMensagensCaso, SemServicoDeSegredos) {
  semChaveiro();
  const std::string pasta = BancoMensagens::pasta();
  const std::string lateral = pasta + "/teste4.chave";
  const auto a = base::rodar(segredo32DoAparelho("mensagens_chave_teste4", lateral));
  ASSERT_EQ(a.size(), 32u);
  EXPECT_EQ(teste_banco::modo(lateral), 0600u);
  EXPECT_EQ(teste_banco::modo(pasta), 0700u);
  EXPECT_FALSE(teste_banco::existe(lateral + ".tmp"));
  EXPECT_EQ(teste_banco::aparar(teste_banco::lerArquivo(lateral)), CriptoMensagens::emTexto(a));
  EXPECT_EQ(base::rodar(segredo32DoAparelho("mensagens_chave_teste4", lateral)), a);

  // The store opens in side-file mode and keeps learnings across openings.
  auto banco = base::rodar(BancoMensagens::de("conta-lateral"));
  const auto nome = BancoMensagens::nomeDoBanco("conta-lateral");
  EXPECT_EQ(teste_banco::modo(BancoMensagens::pasta() + "/" + nome + ".chave"), 0600u);
  base::rodar(banco->guardarAprendizadoProposto(nlohmann::json{{"id", "a1"}, {"conta", "site:1"}, {"ts", 5}}));
  base::rodar(BancoMensagens::fechar());
  banco = base::rodar(BancoMensagens::de("conta-lateral"));
  auto lidos = base::rodar(banco->aprendizadosPropostos({"site:1"}));
  ASSERT_EQ(lidos.size(), 1u);
  EXPECT_EQ(lidos[0]["id"], "a1");
  base::rodar(BancoMensagens::fechar());
}

TEST_F(CofreDasMensagensCaso, ChaveiroTrancado) {
  if (!comChaveiro()) GTEST_SKIP() << teste::ChaveiroDeTeste::motivoParaPular();
  auto banco = base::rodar(BancoMensagens::de("conta-trancada"));
  base::rodar(banco->guardarAprendizadoProposto(nlohmann::json{{"id", "a1"}, {"conta", "site:1"}, {"ts", 5}}));
  base::rodar(BancoMensagens::fechar());
  banco.reset();
  const auto nome = BancoMensagens::nomeDoBanco("conta-trancada");
  const auto segredo = BancoMensagens::nomeDoSegredo(nome);
  const auto antes = secretTool({"lookup", "chave", segredo});
  ASSERT_EQ(antes.size(), 43u);

  trancar();
  EXPECT_THROW(base::rodar(BancoMensagens::de("conta-trancada")), SegredoInacessivel);
  EXPECT_EQ(BancoMensagens::aberto(), nullptr);
  EXPECT_FALSE(teste_banco::existe(BancoMensagens::pasta() + "/" + nome + ".chave"));

  // Unlocked again, the next opening finds the same key and the stored rows.
  destrancar();
  EXPECT_EQ(secretTool({"lookup", "chave", segredo}), antes);
  banco = base::rodar(BancoMensagens::de("conta-trancada"));
  auto lidos = base::rodar(banco->aprendizadosPropostos({"site:1"}));
  ASSERT_EQ(lidos.size(), 1u);
  EXPECT_EQ(lidos[0]["id"], "a1");
  base::rodar(BancoMensagens::fechar());
}

} // namespace
