#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/midias/arquivos_da_midia.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/estado_teste.hpp"

namespace fs = std::filesystem;
using namespace zerezi::midias;

namespace {

// Answers every path with `status` and `corpo`, after running `antes`.
struct ServidorDeMidia {
  SoupServer* servidor = soup_server_new(nullptr, nullptr);
  std::string base;
  int status = 200;
  std::string corpo = "bytes-da-imagem";
  std::function<void()> antes;

  ServidorDeMidia() {
    soup_server_add_handler(
        servidor, nullptr,
        +[](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) {
          auto* s = static_cast<ServidorDeMidia*>(d);
          if (s->antes) s->antes();
          soup_server_message_set_status(m, s->status, nullptr);
          soup_server_message_set_response(m, "image/png", SOUP_MEMORY_COPY, s->corpo.data(), s->corpo.size());
        },
        this, nullptr);
    GError* erro = nullptr;
    EXPECT_TRUE(soup_server_listen_local(servidor, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro));
    GSList* uris = soup_server_get_uris(servidor);
    base = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorDeMidia() {
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
  }
};

class ArquivosDaMidia : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    g_setenv("XDG_CACHE_HOME", (raiz_ + "/cache").c_str(), TRUE);
  }
  std::size_t arquivosNaPasta() {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(pastaPrivadaDasMidias())) ++n;
    return n;
  }
  static unsigned modo(const std::string& caminho) {
    struct stat st {};
    EXPECT_EQ(::stat(caminho.c_str(), &st), 0) << caminho;
    return st.st_mode & 07777;
  }
};

TEST_F(ArquivosDaMidia, PastaPrivadaNaCacheComModo0700MesmoSeJaExistiaAberta) {
  const std::string base = raiz_ + "/cache/" + fs::path(pastaDoApp()).filename().string() + "/midias";
  fs::create_directories(base);
  ::chmod(base.c_str(), 0755);
  const std::string pasta = pastaPrivadaDasMidias();
  EXPECT_EQ(pasta, base + "/" + std::to_string(::getpid()));
  EXPECT_EQ(modo(base), 0700u);
  EXPECT_EQ(modo(pasta), 0700u);
}

TEST_F(ArquivosDaMidia, SobrasDeUmProcessoEncerradoSomemEAsDeUmVivoFicam) {
  const std::string base = raiz_ + "/cache/" + fs::path(pastaDoApp()).filename().string() + "/midias";
  // A child that has exited and been reaped: its id names no process now.
  const pid_t morto = fork();
  if (morto == 0) _exit(0);
  ASSERT_GT(morto, 0);
  waitpid(morto, nullptr, 0);
  const std::string doMorto = base + "/" + std::to_string(morto);
  const std::string doVivo = base + "/" + std::to_string(::getppid());
  fs::create_directories(doMorto);
  fs::create_directories(doVivo);
  std::ofstream(doMorto + "/zerezi-arquivo-1.png") << "x";
  std::ofstream(doVivo + "/zerezi-arquivo-2.png") << "y";
  pastaPrivadaDasMidias();
  EXPECT_FALSE(fs::exists(doMorto));
  EXPECT_TRUE(fs::exists(doVivo + "/zerezi-arquivo-2.png"));
}

TEST_F(ArquivosDaMidia, DadosViramArquivoPrivadoQueSomeQuandoSoltoDaMao) {
  std::string caminho;
  {
    ArquivoDaMidia a = base::rodar(arquivoDaFonte(*estado, "data:text/plain;base64,b2zDoQ==", "image/png"));
    caminho = a.caminho();
    EXPECT_TRUE(a.temporario());
    EXPECT_EQ(fs::path(caminho).parent_path().string(), pastaPrivadaDasMidias());
    EXPECT_TRUE(fs::path(caminho).filename().string().starts_with("zerezi-arquivo-"));
    EXPECT_EQ(fs::path(caminho).extension(), ".png");
    EXPECT_EQ(modo(caminho), 0600u);
    std::ifstream f(caminho, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "olá");
    ArquivoDaMidia movido = std::move(a);
    EXPECT_TRUE(fs::exists(caminho)); // moving does not delete
  }
  EXPECT_FALSE(fs::exists(caminho));
  EXPECT_EQ(arquivosNaPasta(), 0u);
}

TEST_F(ArquivosDaMidia, ArquivoLocalEhOProprioENuncaApagado) {
  const std::string local = raiz_ + "/foto.jpg";
  std::ofstream(local) << "x";
  for (const std::string& fonte : {local, "file://" + local}) {
    {
      ArquivoDaMidia a = base::rodar(arquivoDaFonte(*estado, fonte, "image/jpeg"));
      EXPECT_EQ(a.caminho(), local);
      EXPECT_FALSE(a.temporario());
    }
    EXPECT_TRUE(fs::exists(local));
  }
  EXPECT_EQ(arquivosNaPasta(), 0u);
}

TEST_F(ArquivosDaMidia, FalhasComSeusTextos) {
  ServidorDeMidia servidor;
  servidor.status = 404;
  struct Caso {
    std::string fonte;
    const char* texto;
    ErroDaMidia::Tipo tipo;
  };
  const Caso casos[] = {
      {raiz_ + "/nao-existe.png", "arquivo ausente", ErroDaMidia::Tipo::arquivo},
      {servidor.base + "/a.png", "HTTP 404", ErroDaMidia::Tipo::http},
      // Without a signed-in account the route cannot be read.
      {"/v1/zu/library/files/0123456789abcdef0123456789abcdef", "acesso indisponível", ErroDaMidia::Tipo::http},
      {"data:image/png;base64,@@@", "endereço de dados inválido", ErroDaMidia::Tipo::arquivo},
  };
  for (const auto& c : casos) {
    try {
      base::rodar(arquivoDaFonte(*estado, c.fonte, "image/png"));
      ADD_FAILURE() << c.fonte << " gave a file";
    } catch (const ErroDaMidia& e) {
      EXPECT_STREQ(e.what(), c.texto) << c.fonte;
      EXPECT_EQ(e.tipo, c.tipo) << c.fonte;
    }
  }
  EXPECT_EQ(arquivosNaPasta(), 0u);
}

TEST_F(ArquivosDaMidia, WebBaixaParaAPastaPrivada) {
  ServidorDeMidia servidor;
  ArquivoDaMidia a = base::rodar(arquivoDaFonte(*estado, servidor.base + "/f/foto.webp", "image/png"));
  EXPECT_EQ(fs::path(a.caminho()).extension(), ".webp");
  std::ifstream f(a.caminho(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "bytes-da-imagem");
}

TEST_F(ArquivosDaMidia, TrocaDeContaDuranteODownloadDescartaOResultado) {
  ServidorDeMidia servidor;
  servidor.antes = [&] { base::disparar(store->setContaLocal("outra@conta"), "troca de conta"); };
  try {
    base::rodar(arquivoDaFonte(*estado, servidor.base + "/foto.png", "image/png"));
    FAIL() << "a download of another account was kept";
  } catch (const ErroDaMidia& e) {
    EXPECT_STREQ(e.what(), kSessaoEncerrada);
  }
  EXPECT_EQ(arquivosNaPasta(), 0u);
}

TEST_F(ArquivosDaMidia, LimpezaTiraOQueUmaExecucaoAnteriorDeixou) {
  const std::string pasta = pastaPrivadaDasMidias();
  std::ofstream(pasta + "/zerezi-arquivo-1.png") << "x";
  std::ofstream(pasta + "/zerezi-arquivo-2.jpg") << "y";
  limparPastaPrivadaDasMidias();
  EXPECT_EQ(arquivosNaPasta(), 0u);
}

} // namespace
