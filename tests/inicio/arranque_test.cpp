// Starts the real bundle with each kind of command line and reads what the
// process did: its exit code, its standard error and its local log.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// One private profile (application-support folder and home) per test.
class Perfil {
public:
  Perfil() {
    gchar* r = g_dir_make_tmp("arranque-XXXXXX", nullptr);
    raiz_ = r;
    g_free(r);
  }
  ~Perfil() {
    std::string cmd = "rm -rf '" + raiz_ + "'";
    (void)!system(cmd.c_str());
  }
  const std::string& raiz() const { return raiz_; }

  // Log lines of one process (every line carries its pid).
  std::vector<nlohmann::json> eventos(long pid, const std::string& nome) const {
    std::vector<nlohmann::json> r;
    std::ifstream in(raiz_ + "/zu.varnoque.varnoque_zu/logs/zerezi.jsonl");
    std::string linha;
    while (std::getline(in, linha)) {
      auto j = nlohmann::json::parse(linha, nullptr, false);
      if (j.is_object() && j.value("evento", "") == nome && j.value("pid", -1L) == pid) r.push_back(j);
    }
    return r;
  }

private:
  std::string raiz_;
};

class Processo {
public:
  Processo(const Perfil& perfil, const std::vector<std::string>& args,
           const std::vector<std::pair<std::string, std::string>>& ambiente = {},
           std::optional<std::string> noDescritor3 = std::nullopt) {
    const char* bundle = g_getenv("ZEREZI_BUNDLE");
    std::string exe = std::string(bundle ? bundle : "build/bundle") + "/desktop_host";
    std::vector<const char*> argv{exe.c_str()};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_PIPE);
    g_subprocess_launcher_setenv(l, "XDG_DATA_HOME", perfil.raiz().c_str(), TRUE);
    g_subprocess_launcher_setenv(l, "HOME", perfil.raiz().c_str(), TRUE);
    g_subprocess_launcher_setenv(l, "ZEREZI_SERVICO_URL", "http://127.0.0.1:9", TRUE);
    for (const auto& [nome, valor] : ambiente) g_subprocess_launcher_setenv(l, nome.c_str(), valor.c_str(), TRUE);
    if (noDescritor3) {
      int fds[2];
      if (pipe(fds) == 0) {
        (void)!write(fds[1], noDescritor3->data(), noDescritor3->size());
        close(fds[1]);
        g_subprocess_launcher_take_fd(l, fds[0], 3);
      }
    }
    GError* erro = nullptr;
    p_ = g_subprocess_launcher_spawnv(l, argv.data(), &erro);
    g_object_unref(l);
    if (!p_) {
      ADD_FAILURE() << erro->message;
      g_error_free(erro);
    }
  }
  ~Processo() {
    if (!p_) return;
    if (!terminou_) g_subprocess_force_exit(p_);
    g_subprocess_wait(p_, nullptr, nullptr);
    g_object_unref(p_);
  }
  long pid() const { return p_ ? std::stol(g_subprocess_get_identifier(p_)) : -1; }
  void sinal(int s) { g_subprocess_send_signal(p_, s); }

  // The exit code, once the process ended within `limite`.
  std::optional<int> saida(std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    GMainContext* ctx = g_main_context_default();
    bool fim = false;
    g_subprocess_wait_async(
        p_, nullptr, [](GObject*, GAsyncResult*, gpointer d) { *static_cast<bool*>(d) = true; }, &fim);
    auto ate = std::chrono::steady_clock::now() + limite;
    while (!fim && std::chrono::steady_clock::now() < ate) g_main_context_iteration(ctx, FALSE), g_usleep(1000);
    if (!fim) return std::nullopt;
    terminou_ = true;
    return g_subprocess_get_if_exited(p_) ? std::optional<int>(g_subprocess_get_exit_status(p_)) : std::nullopt;
  }

  std::string erroPadrao() {
    GInputStream* in = g_subprocess_get_stderr_pipe(p_);
    std::string r;
    char buf[4096];
    gssize n;
    while ((n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0) r.append(buf, n);
    return r;
  }

private:
  GSubprocess* p_ = nullptr;
  bool terminou_ = false;
};

bool esperar(const std::function<bool()>& f, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
  auto ate = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < ate) {
    if (f()) return true;
    g_usleep(20 * 1000);
  }
  return f();
}

struct Arranque : ::testing::Test {
  void SetUp() override {
    if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  }
  Perfil perfil;
};

TEST_F(Arranque, ArgumentosMalFormadosDaJanelaDeMensagensSaemCom64) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--zerezi-mensagens-window=1"},
                                        {"--ZEREZI-MENSAGENS-PORT=12"},
                                        {"--zerezi-mascote=/tmp/m", "--zerezi-mensagens-window=1"}}) {
    SCOPED_TRACE(args[0]);
    Processo p(perfil, args);
    EXPECT_EQ(p.saida(), 64);
  }
}

TEST_F(Arranque, UmaJanelaDeMensagensSemProcessoPrincipalSaiCom70) {
  // The window's key comes through an inherited pipe, never on its command line.
  Processo p(perfil, {"--zerezi-mensagens-window=1", "--zerezi-mensagens-port=9", "--zerezi-mensagens-chave-fd=3"}, {},
             std::string(64, 'a'));
  EXPECT_EQ(p.saida(), 70);
  EXPECT_NE(p.erroPadrao().find("Não foi possível abrir a janela de Mensagens."), std::string::npos);
}

TEST_F(Arranque, AJanelaPrincipalRegistraInicioEPronto) {
  Processo p(perfil, {});
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(p.pid(), "aplicativo_pronto").empty(); }));
  auto inicio = perfil.eventos(p.pid(), "aplicativo_inicio");
  ASSERT_EQ(inicio.size(), 1u);
  EXPECT_EQ(inicio[0]["dados"]["janela_flutuante"], false);
  auto pronto = perfil.eventos(p.pid(), "aplicativo_pronto")[0]["dados"];
  EXPECT_EQ(pronto["plataforma"], "linux");
  EXPECT_EQ(pronto["janela_flutuante"], false);
  EXPECT_TRUE(pronto["boot_ms"].is_number());
  EXPECT_GE(pronto["total_ms"].get<long>(), pronto["boot_ms"].get<long>());
}

// The libraries the main window opens only when something first needs them.
TEST_F(Arranque, AJanelaPrincipalOciosaNaoCarregaAsBibliotecasDeUsoTardio) {
  Processo p(perfil, {});
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(p.pid(), "aplicativo_pronto").empty(); }));
  // The neighbour services start after the first frame.
  g_usleep(1000 * 1000);
  std::ifstream in("/proc/" + std::to_string(p.pid()) + "/maps");
  const std::string mapas((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(mapas.find("/libgtk-3.so"), std::string::npos) << "the process's own mappings";
  for (const char* tardia : {"/libgtksourceview-", "/libmd4c.so", "/libgstreamer-", "/libpoppler", "/libzip.so",
                             "/libcrypto.so", "/libwebkit2gtk-", "/libvte-"})
    EXPECT_EQ(mapas.find(tardia), std::string::npos) << tardia;
}

TEST_F(Arranque, UmaJanelaFlutuanteSemTokenDoBancoEAPrincipal) {
  Processo p(perfil, {"--zerezi-floating-chat=abc", "--zerezi-db-port=4000", "--zerezi-db-token=   "});
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(p.pid(), "aplicativo_pronto").empty(); }));
  EXPECT_EQ(perfil.eventos(p.pid(), "aplicativo_inicio")[0]["dados"]["janela_flutuante"], false);
}

TEST_F(Arranque, UmBootQueFalhaNaoChegaAoPronto) {
  // The first main process holds the database; the second one's boot fails.
  Processo primeiro(perfil, {});
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(primeiro.pid(), "aplicativo_pronto").empty(); }));
  Processo segundo(perfil, {});
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(segundo.pid(), "aplicativo_inicio").empty(); }));
  g_usleep(1500 * 1000);
  EXPECT_TRUE(perfil.eventos(segundo.pid(), "aplicativo_pronto").empty());
  EXPECT_FALSE(segundo.saida(std::chrono::milliseconds(10)).has_value()) << "the process stays open on its screen";
}

TEST_F(Arranque, UmSinalDeFimEncerraComoSairDoZerezi) {
  // A logout sends SIGHUP or SIGTERM; a terminal, SIGINT.
  const std::string wal = perfil.raiz() + "/zu.varnoque.varnoque_zu/varnoque_zu.db-wal";
  for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sinal));
    Processo p(perfil, {});
    const long pid = p.pid(); // the id is gone once the process ends
    ASSERT_TRUE(esperar([&] { return !perfil.eventos(pid, "aplicativo_pronto").empty(); }));
    ASSERT_TRUE(g_file_test(wal.c_str(), G_FILE_TEST_EXISTS)) << "the open database has its WAL";
    p.sinal(sinal);
    EXPECT_EQ(p.saida(), 0);
    EXPECT_EQ(perfil.eventos(pid, "encerramento_inicio").size(), 1u);
    EXPECT_EQ(perfil.eventos(pid, "encerramento_concluido").size(), 1u) << "the database closed in order";
    EXPECT_TRUE(perfil.eventos(pid, "banco_falha_ao_fechar").empty());
    EXPECT_FALSE(g_file_test(wal.c_str(), G_FILE_TEST_EXISTS)) << "checkpointed into the database";
  }
}

// A start that carries a link while the profile's main window is open hands
// the link to that window and ends at once, without a start of its own; the
// open window takes each link to its destination. With no window open, the
// link's own start is the main window, which opens a conversation link.
TEST_F(Arranque, UmLinkAbertoComAJanelaPrincipalAbertaVaiParaEla) {
  auto destinos = [&](long pid) {
    std::vector<std::string> r;
    for (const auto& e : perfil.eventos(pid, "link_recebido")) r.push_back(e["dados"].value("destino", ""));
    return r;
  };
  {
    Processo aberta(perfil, {});
    const long pid = aberta.pid();
    ASSERT_TRUE(esperar([&] { return !perfil.eventos(pid, "aplicativo_pronto").empty(); }));
    for (const char* link : {"zerezi://avisos", "ZEREZI://Creditos", "zerezi://tarefas?aba=longa"}) {
      SCOPED_TRACE(link);
      Processo segunda(perfil, {link});
      const long outro = segunda.pid();
      EXPECT_EQ(segunda.saida(std::chrono::seconds(10)), 0);
      EXPECT_TRUE(perfil.eventos(outro, "aplicativo_inicio").empty()) << "the second start ran the application";
    }
    EXPECT_TRUE(esperar([&] { return destinos(pid).size() == 3; }));
    EXPECT_EQ(destinos(pid), (std::vector<std::string>{"avisos", "creditos", "tarefas"}));
  }
  Processo sozinha(perfil, {"zerezi://conversa/3f2b8c1e-5d4a-4b6f-9c2d-7e8f9a0b1c2d"});
  const long pid = sozinha.pid();
  ASSERT_TRUE(esperar([&] { return !perfil.eventos(pid, "aplicativo_pronto").empty(); }))
      << "with nobody to take the link, its start is the window";
  EXPECT_TRUE(esperar([&] { return destinos(pid) == std::vector<std::string>{"conversa"}; }));
}

} // namespace
