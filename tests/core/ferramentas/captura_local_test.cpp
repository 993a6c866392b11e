// Screenshots of local pages: the fence's table, the browser's sandbox
// retry with a stand-in browser, and real prints of a loopback page and a
// project file with the installed Chromium.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/captura_local.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/previa/navegadores_instalados.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/store_no_core.hpp"

namespace fs = std::filesystem;

namespace {

using nlohmann::ordered_json;
using zerezi::Acao;
using zerezi::CercaDeCapturaLocal;
using zerezi::Ferramentas;

constexpr const char* kAviso = "Aviso: este sistema não deixou o sandbox do navegador subir; o print foi tirado sem "
                               "sandbox, só para esta página local.";

TEST(CercaDeCapturaLocal, SoAdmitePaginasDesteAparelhoEArquivosDoProjeto) {
  const auto naCerca = [](const std::string& c) { return !c.starts_with("/proj/segredo"); };
  const std::optional<std::string> raiz = "/proj";
  struct Caso {
    const char* url;
    std::optional<std::string> raiz;
    std::optional<std::string> recusa;
  };
  const std::string soDaqui = "Só capturo páginas deste aparelho (localhost, 127.0.0.1, [::1] ou 0.0.0.0). Para um "
                              "site da internet use ler_pagina.";
  const Caso casos[] = {
      {"http://localhost:3000/", raiz, std::nullopt},
      {" https://127.0.0.1/app ", raiz, std::nullopt},
      {"http://[::1]:8080/", std::nullopt, std::nullopt},
      {"http://0.0.0.0:5173", raiz, std::nullopt},
      {"HTTP://LocalHost/", raiz, std::nullopt},
      {"file:///proj/index.html", raiz, std::nullopt},
      {"file://localhost/proj/a%20b.html", raiz, std::nullopt},
      {"nada de endereço", raiz, "Endereço inválido. Use algo como http://localhost:3000/"},
      {"http:///sem-host", raiz, "Endereço inválido. Use algo como http://localhost:3000/"},
      {"http://exemplo.com/", raiz, soDaqui},
      {"http://127.0.0.2/", raiz, soDaqui},
      {"http://localhost.exemplo.com/", raiz, soDaqui},
      {"http://eu:senha@localhost/", raiz, "Endereço com usuário/senha na URL não é aceito."},
      {"ftp://localhost/", raiz, "Só capturo http(s) local ou file:// do projeto. Este é \"ftp\"."},
      {"javascript:alert(1)", raiz, "Só capturo http(s) local ou file:// do projeto. Este é \"javascript\"."},
      {"file://outra/proj/x.html", raiz, "Arquivo de outra máquina (file://outra) não é aberto."},
      {"file:///proj/index.html", std::nullopt, "file:// só vale para arquivo dentro do projeto local aberto."},
      {"file:relativo.html", raiz, "Caminho de arquivo inválido."},
      {"file:///proj/index.html?tema=escuro", raiz, "Caminho de arquivo inválido."},
      {"file:///proj/index.html#topo", raiz, "Caminho de arquivo inválido."},
      {"file:///proj/index.html", std::optional<std::string>("  "), "file:// só vale para arquivo dentro do projeto local aberto."},
      {"file:///proj/../etc/passwd", raiz, "Esse arquivo está fora da pasta do projeto: /etc/passwd"},
      {"file:///projeto-vizinho/x.html", raiz, "Esse arquivo está fora da pasta do projeto: /projeto-vizinho/x.html"},
      {"file:///proj/segredo/a.html", raiz, "Fora das pastas permitidas: /proj/segredo/a.html"},
  };
  for (const auto& c : casos) EXPECT_EQ(CercaDeCapturaLocal::recusa(c.url, naCerca, c.raiz), c.recusa) << c.url;
}

std::vector<std::uint8_t> pngDeTeste(int largura, int altura) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, largura, altura);
  gdk_pixbuf_fill(p, 0x00ff00ff);
  gchar* saida = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &saida, &n, "png", nullptr, nullptr);
  std::vector<std::uint8_t> r(saida, saida + n);
  g_free(saida);
  g_object_unref(p);
  return r;
}

struct Pixel {
  int largura = 0;
  int altura = 0;
  int r = -1, g = -1, b = -1; // at the centre
};

Pixel lerImagem(const std::string& base64) {
  gsize n = 0;
  guchar* bytes = g_base64_decode(base64.c_str(), &n);
  GdkPixbufLoader* l = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(l, bytes, n, nullptr);
  gdk_pixbuf_loader_close(l, nullptr);
  g_free(bytes);
  Pixel px;
  if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(l)) {
    px.largura = gdk_pixbuf_get_width(p);
    px.altura = gdk_pixbuf_get_height(p);
    const guchar* c = gdk_pixbuf_get_pixels(p) + (px.altura / 2) * gdk_pixbuf_get_rowstride(p) +
                      (px.largura / 2) * gdk_pixbuf_get_n_channels(p);
    px.r = c[0];
    px.g = c[1];
    px.b = c[2];
  }
  g_object_unref(l);
  return px;
}

class CapturaDePaginaLocal : public ::testing::Test {
protected:
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};

  void SetUp() override {
    gchar* p = g_dir_make_tmp("captura-XXXXXX", nullptr);
    base = fs::canonical(p).string();
    g_free(p);
    raiz = base + "/projeto";
    fs::create_directories(raiz);
    projeto.nome = "projeto";
    projeto.caminho = raiz;
    const char* antes = std::getenv("ZEREZI_NAVEGADOR");
    navegadorAntes = antes ? std::optional<std::string>(antes) : std::nullopt;
    zerezi::registrarCapturaLocal();
    if (!zerezi::Store::instance().pronto()) {
      // Outlives this test's folder: the store stays open for the process.
      gchar* ajustes = g_dir_make_tmp("captura-ajustes-XXXXXX", nullptr);
      base::rodar(zerezi::Store::instance().init(std::string(ajustes) + "/configuracoes.json"));
      g_free(ajustes);
    }
    base::rodar(zerezi::Store::instance().setCapturaSemSandboxPermitida(false));
    auto& v = Ferramentas::instance().vizinhos;
    v.autorizar = [this](zerezi::Capacidade c, std::string pedido) -> base::Tarefa<void> {
      EXPECT_EQ(c, zerezi::Capacidade::aplicativos);
      permissoes.push_back(pedido);
      co_return;
    };
    // The images as the browser made them, so the test reads their real size.
    v.imagemParaOModelo = [](zerezi::ImagemDaFerramenta i) -> base::Tarefa<zerezi::ImagemDaFerramenta> {
      co_return i;
    };
  }
  void TearDown() override {
    if (navegadorAntes) {
      setenv("ZEREZI_NAVEGADOR", navegadorAntes->c_str(), 1);
    } else {
      unsetenv("ZEREZI_NAVEGADOR");
    }
    zerezi::CatalogoDeFerramentas::instance().remover("capturar_pagina_local");
    Ferramentas::instance().vizinhos = {};
    std::error_code e;
    fs::remove_all(base, e);
  }

  Acao capturar(ordered_json args) {
    zerezi::ChamadaDeFerramenta c;
    c.projeto = projeto;
    return base::rodar(Ferramentas::instance().executar("capturar_pagina_local", zerezi::ValorJson(std::move(args)),
                                                        std::move(c)));
  }
  static std::string uri(const std::string& caminho) {
    gchar* u = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
    std::string r(u);
    g_free(u);
    return r;
  }

  std::string base;
  std::string raiz;
  zerezi::Projeto projeto;
  std::vector<std::string> permissoes;
  std::optional<std::string> navegadorAntes;
};

TEST_F(CapturaDePaginaLocal, LigacaoParaForaEArquivoAusenteSaoRecusadosSemPedirNada) {
  EXPECT_TRUE(zerezi::ferramentaTemCorpo("capturar_pagina_local"));
  teste::escreverArquivo(base + "/fora.html", "<p>fora</p>");
  fs::create_symlink(base + "/fora.html", raiz + "/atalho.html");
  const Acao ligacao = capturar({{"url", uri(raiz + "/atalho.html")}});
  EXPECT_FALSE(ligacao.ok);
  EXPECT_EQ(ligacao.rotulo, "Endereço recusado");
  EXPECT_EQ(ligacao.texto, "Esse arquivo está fora da pasta do projeto: " + base + "/fora.html");
  EXPECT_EQ(ligacao.detalhe, uri(raiz + "/atalho.html"));

  const Acao ausente = capturar({{"url", uri(raiz + "/nao-existe.html")}});
  EXPECT_FALSE(ausente.ok);
  EXPECT_EQ(ausente.texto, "Arquivo não encontrado: " + raiz + "/nao-existe.html");

  zerezi::ChamadaDeFerramenta semProjeto;
  semProjeto.projeto = zerezi::Projeto{.nome = "remoto", .caminho = raiz, .onde = zerezi::OndeMora::ssh};
  const Acao remoto = base::rodar(Ferramentas::instance().executar(
      "capturar_pagina_local", zerezi::ValorJson(ordered_json{{"url", uri(raiz + "/a.html")}}), semProjeto));
  EXPECT_EQ(remoto.texto, "file:// só vale para arquivo dentro do projeto local aberto.");
  EXPECT_TRUE(permissoes.empty());

  setenv("ZEREZI_NAVEGADOR", (base + "/nenhum-navegador").c_str(), 1);
  const Acao semNavegador = capturar({{"url", "http://localhost:1/"}});
  EXPECT_FALSE(semNavegador.ok);
  EXPECT_EQ(semNavegador.rotulo, "Nenhum navegador encontrado");
  EXPECT_EQ(permissoes, std::vector<std::string>{"capturar página local: http://localhost:1/"});
}

// A stand-in browser: it logs its arguments, refuses to start its sandbox
// (or fails outright) unless told --no-sandbox, then writes the print.
// Without the person's consent the sandbox is never dropped.
TEST_F(CapturaDePaginaLocal, SemSandboxSoQuandoOSandboxNaoSobeEAPessoaPermitiu) {
  const std::string png = base + "/pronto.png";
  const auto bytes = pngDeTeste(64, 32);
  teste::escreverArquivo(png, std::string(bytes.begin(), bytes.end()));
  struct Caso {
    const char* erro;
    bool consentimento;
    bool capturou;
    std::string rotulo;
    std::string texto;
  };
  const std::string semSandbox = "FATAL: No usable sandbox! see --no-sandbox";
  const Caso casos[] = {
      {semSandbox.c_str(), true, true, "Capturou 127.0.0.1:9",
       "Print de http://127.0.0.1:9/ em 3840x600 anexado abaixo (64x32).\n" + std::string(kAviso)},
      {semSandbox.c_str(), false, false, "Print precisa de sandbox", zerezi::kCapturaPrecisaDeSandbox},
      {"linha 1\nlinha 2\nlinha 3\nlinha 4\nlinha 5\nlinha 6\nlinha 7\nfalha qualquer", true, false,
       "Não capturou a página local",
       "O navegador saiu com código 3 sem gerar o print.\nlinha 3\nlinha 4\nlinha 5\nlinha 6\nlinha 7\nfalha qualquer"},
  };
  for (const auto& c : casos) {
    base::rodar(zerezi::Store::instance().setCapturaSemSandboxPermitida(c.consentimento));
    const std::string log = base + "/argumentos.txt";
    fs::remove(log);
    const std::string script = base + "/navegador-falso";
    teste::escreverArquivo(script, "#!/bin/sh\n"
                                   "echo \"$*\" >> '" + log + "'\n"
                                   "for a in \"$@\"; do case \"$a\" in --screenshot=*) saida=\"${a#--screenshot=}\";; "
                                   "--no-sandbox) livre=1;; esac; done\n"
                                   "if [ -z \"$livre\" ]; then printf '" + std::string(c.erro) + "\\n' >&2; exit 3; fi\n"
                                   "cp '" + png + "' \"$saida\"\n");
    fs::permissions(script, fs::perms::owner_all);
    setenv("ZEREZI_NAVEGADOR", script.c_str(), 1);
    const Acao a = capturar({{"url", "http://127.0.0.1:9/"}, {"largura", 5000}, {"altura", "600"}, {"esperar_ms", 99999}});
    const std::string chamadas = teste::lerArquivo(log);
    EXPECT_EQ(a.ok, c.capturou) << a.texto;
    EXPECT_EQ(a.rotulo, c.rotulo);
    EXPECT_EQ(a.texto, c.texto);
    EXPECT_NE(chamadas.find("--headless=new"), std::string::npos);
    EXPECT_NE(chamadas.find("--window-size=3840,600"), std::string::npos);
    EXPECT_NE(chamadas.find("--virtual-time-budget=15000"), std::string::npos);
    EXPECT_EQ(chamadas.substr(0, chamadas.find('\n')).find("--no-sandbox"), std::string::npos)
        << "the first run keeps the sandbox: " << chamadas;
    if (c.capturou) {
      ASSERT_EQ(a.imagens.size(), 1u);
      const auto linhas = std::count(chamadas.begin(), chamadas.end(), '\n');
      EXPECT_EQ(linhas, 2) << chamadas;
      const auto segunda = chamadas.substr(chamadas.find('\n') + 1);
      EXPECT_NE(segunda.find("--no-sandbox"), std::string::npos);
      // Each run has a profile of its own, gone once the run ended.
      const auto perfil = [](const std::string& linha) {
        const auto i = linha.find("--user-data-dir=") + 16;
        return linha.substr(i, linha.find(' ', i) - i);
      };
      EXPECT_NE(perfil(chamadas), perfil(segunda));
      EXPECT_FALSE(fs::exists(perfil(chamadas)));
      EXPECT_FALSE(fs::exists(fs::path(perfil(segunda)).parent_path()));
    } else {
      EXPECT_TRUE(a.imagens.empty());
      EXPECT_EQ(std::count(chamadas.begin(), chamadas.end(), '\n'), 1) << "not retried: " << chamadas;
    }
  }
}

// A browser that hangs is killed at the page's wait plus the slack; what it
// wrote before that still comes back.
TEST_F(CapturaDePaginaLocal, ABrowserPastTheLimitIsKilledAndItsPrintStillCounts) {
  zerezi::CapturaLocal::usarFolgaEmTestes(std::chrono::milliseconds(500));
  const std::string png = base + "/pronto.png";
  const auto bytes = pngDeTeste(40, 20);
  teste::escreverArquivo(png, std::string(bytes.begin(), bytes.end()));
  struct Caso {
    bool escreveAntes;
    bool ok;
    std::string texto;
  };
  const Caso casos[] = {
      {false, false, "O navegador não terminou em 3s e não gerou o print. Confira se o servidor local está no ar."},
      {true, true, "Print de http://localhost:9/ em 1280x800 anexado abaixo (40x20)."},
  };
  for (const auto& c : casos) {
    const std::string script = base + "/navegador-parado";
    teste::escreverArquivo(script, "#!/bin/sh\n"
                                   "for a in \"$@\"; do case \"$a\" in --screenshot=*) saida=\"${a#--screenshot=}\";; esac; done\n" +
                                       std::string(c.escreveAntes ? "cp '" + png + "' \"$saida\"\n" : "") +
                                       "exec sleep 30\n");
    fs::permissions(script, fs::perms::owner_all);
    setenv("ZEREZI_NAVEGADOR", script.c_str(), 1);
    const auto antes = std::chrono::steady_clock::now();
    const Acao a = capturar({{"url", "http://localhost:9/"}, {"esperar_ms", 2500}});
    const auto levou = std::chrono::steady_clock::now() - antes;
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.texto, c.texto);
    EXPECT_LT(levou, std::chrono::seconds(10)) << "killed at the limit, not waited for";
  }
  zerezi::CapturaLocal::usarFolgaEmTestes(std::chrono::seconds(30));
}

TEST(CapturaLocalCandidatos, NomeadoPrimeiroDepoisCaminhosFixosDepoisOPath) {
  using zerezi::CapturaLocal;
  const auto semNome = CapturaLocal::candidatos({{"ZEREZI_NAVEGADOR", "  "}, {"PATH", "/a: :rel:"}});
  ASSERT_GE(semNome.size(), 10u);
  EXPECT_EQ(semNome.front(), "/usr/bin/google-chrome");
  EXPECT_EQ(semNome[3], "/usr/bin/chromium");
  // Capture candidates take every non-empty PATH entry, relative ones too.
  const std::vector<std::string> doPath(semNome.begin() + 10, semNome.end());
  ASSERT_EQ(doPath.size(), 16u);
  EXPECT_EQ(doPath.front(), "/a/google-chrome");
  EXPECT_EQ(doPath[7], "/a/chrome-headless-shell");
  EXPECT_EQ(doPath[8], "rel/google-chrome");

  const auto nomeado = CapturaLocal::candidatos({{"ZEREZI_NAVEGADOR", " /opt/meu/chrome "}, {"Path", "/b"}});
  EXPECT_EQ(nomeado.front(), "/opt/meu/chrome");
  EXPECT_EQ(nomeado.back(), "/b/chrome-headless-shell");
}

TEST(NavegadoresInstalados, OrdemFixaPrimeiraPastaQueTemEPathRelativoIgnorado) {
  using zerezi::navegadores_instalados::navegadoresNoDesktop;
  const std::set<std::string> existem = {"rel/firefox",          "/usr/bin/firefox",   "/x/firefox",
                                         "/usr/bin/chromium-browser", "/x/chromium-browser", "/snap/bin/brave",
                                         "/usr/local/bin/google-chrome-stable"};
  const auto achados = navegadoresNoDesktop({{"PATH", "rel:/x:/usr/bin:/x"}},
                                            [&existem](const std::string& c) { return existem.contains(c); });
  std::vector<std::string> vistos;
  for (const auto& n : achados) vistos.push_back(n.id + "=" + n.nome + "@" + n.caminho);
  EXPECT_EQ(vistos, (std::vector<std::string>{"chrome=Google Chrome@/usr/local/bin/google-chrome-stable",
                                              "firefox=Mozilla Firefox@/x/firefox", "brave=Brave@/snap/bin/brave",
                                              "chromium=Chromium@/x/chromium-browser"}));
  EXPECT_TRUE(navegadoresNoDesktop({}, [](const std::string&) { return false; }).empty());
}

class PaginaNoLoopback {
public:
  PaginaNoLoopback() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(
        servidor_, nullptr,
        +[](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
          static const std::string html = "<html><body style='margin:0;background:#0000ff'></body></html>";
          soup_server_message_set_status(msg, 200, nullptr);
          soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, html.data(), html.size());
        },
        nullptr, nullptr);
    soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(servidor_);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~PaginaNoLoopback() {
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }
  int porta = 0;

private:
  SoupServer* servidor_;
};

TEST_F(CapturaDePaginaLocal, ChromiumFotografaPaginaLocalEArquivoDoProjeto) {
  unsetenv("ZEREZI_NAVEGADOR");
  if (!zerezi::CapturaLocal::localizar())
    GTEST_SKIP() << "nenhum navegador da família Chromium instalado (scripts/install-deps.sh instala o chromium)";
  PaginaNoLoopback pagina;
  const std::string local = "http://127.0.0.1:" + std::to_string(pagina.porta) + "/";
  // As root the browser's sandbox never starts: without the person's consent
  // there is no print, and the model is told how it may be allowed.
  if (geteuid() == 0) {
    const Acao recusada = capturar({{"url", local}});
    EXPECT_FALSE(recusada.ok);
    EXPECT_EQ(recusada.rotulo, "Print precisa de sandbox");
    EXPECT_EQ(recusada.texto, zerezi::kCapturaPrecisaDeSandbox);
  }
  base::rodar(zerezi::Store::instance().setCapturaSemSandboxPermitida(true));
  teste::escreverArquivo(raiz + "/index.html", "<html><body style='margin:0;background:#ff0000'></body></html>");
  struct Caso {
    std::string url;
    ordered_json largura;
    ordered_json altura;
    int larguraEsperada;
    int alturaEsperada;
    std::string rotulo;
    int r, g, b;
  };
  const Caso casos[] = {
      {local, 100, 100, 320, 240, "Capturou 127.0.0.1:" + std::to_string(pagina.porta), 0, 0, 255},
      {uri(raiz + "/index.html"), 500, 300, 500, 300, "Capturou index.html", 255, 0, 0},
  };
  for (const auto& c : casos) {
    const Acao a = capturar({{"url", c.url}, {"largura", c.largura}, {"altura", c.altura}});
    ASSERT_TRUE(a.ok) << c.url << ": " << a.texto;
    EXPECT_EQ(a.rotulo, c.rotulo);
    const std::string tamanho = std::to_string(c.larguraEsperada) + "x" + std::to_string(c.alturaEsperada);
    EXPECT_TRUE(a.texto.starts_with("Print de " + c.url + " em " + tamanho + " anexado abaixo (" + tamanho + ")."))
        << a.texto;
    // As root the browser's sandbox never starts; elsewhere it may.
    if (geteuid() == 0) {
      EXPECT_TRUE(a.texto.ends_with(kAviso)) << a.texto;
    }
    ASSERT_EQ(a.imagens.size(), 1u);
    const Pixel px = lerImagem(a.imagens[0].base64);
    EXPECT_EQ(px.largura, c.larguraEsperada);
    EXPECT_EQ(px.altura, c.alturaEsperada);
    EXPECT_NEAR(px.r, c.r, 8) << c.url;
    EXPECT_NEAR(px.g, c.g, 8) << c.url;
    EXPECT_NEAR(px.b, c.b, 8) << c.url;
  }
}

} // namespace
