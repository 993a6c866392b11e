// Model downloads against a real nginx on loopback through the local AI's
// trust: whole files checked with sha256sum, resumes with a range, servers
// that ignore ranges or answer 416, redirects, refusals, pausing, cancelling
// and the disk check.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCaiu = "A conexão caiu. Toque em \"Continuar\" para retomar de onde parou.";
constexpr const char* kNaoRespondeu = "O servidor do modelo não respondeu direito.";
constexpr const char* kDiferente =
    "O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo.";

std::string aleatorio(std::size_t n, unsigned semente) {
  std::mt19937 g(semente);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g());
  return s;
}

// The digest as another program computes it.
std::string sha256sum(const std::string& arquivo) {
  FILE* p = ::popen(("sha256sum '" + arquivo + "'").c_str(), "r");
  char buf[65] = {};
  const std::size_t n = std::fread(buf, 1, 64, p);
  ::pclose(p);
  return std::string(buf, n);
}

class BaixadorExecucao : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    std::string locais = "    access_log logs/acessos.log;\n"
                         "    location /semfaixa/ { max_ranges 0; }\n"
                         "    location /lento/ { limit_rate 64k; }\n"
                         "    location = /l401 { return 401; }\n"
                         "    location = /l403 { return 403; }\n"
                         "    location = /l500 { return 500; }\n"
                         "    location = /semlocal { return 300; }\n"
                         "    location = /parahttp { return 302 http://127.0.0.1:1/arquivos/a.gguf; }\n"
                         "    location = /semninguem { return 302 https://127.0.0.1:1/arquivos/a.gguf; }\n";
    // Chains of 7 and of 8 redirects to the same file.
    for (int n : {7, 8})
      for (int i = 1; i <= n; ++i) {
        const std::string daqui = "/c" + std::to_string(n) + "/" + std::to_string(i);
        const std::string para = i == n ? "/arquivos/a.gguf" : "/c" + std::to_string(n) + "/" + std::to_string(i + 1);
        locais += "    location = " + daqui + " { return 302 " + para + "; }\n";
      }
    nginx_ = new teste::ServidorNginxDeTeste(locais);
    conteudo_ = new std::string(aleatorio(3'000'000, 7));
    for (const char* c : {"/arquivos/a.gguf", "/semfaixa/a.gguf", "/lento/a.gguf", "/sub/pasta/b.gguf"})
      nginx_->servir(c, *conteudo_);
    sha_ = new std::string(sha256sum(nginx_->pasta() + "/www/arquivos/a.gguf"));
  }
  static void TearDownTestSuite() {
    delete nginx_;
    delete conteudo_;
    delete sha_;
    nginx_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    gchar* p = g_dir_make_tmp("execucao-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
  }
  void TearDown() override {
    if (b_) teste::esperarAte([&] { return !b_->ocupado; }, std::chrono::seconds(10));
    b_.reset();
    std::error_code e;
    if (!pasta_.empty()) fs::remove_all(pasta_, e);
  }

  Baixador& baixador(std::optional<std::int64_t> livre = std::nullopt) {
    b_ = std::make_unique<Baixador>(
        [livre](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return livre; },
        [](const std::string&, const std::string& nome) { return nginx_->endereco("/" + nome); });
    b_->arquivoDoRegistro = pasta_ + "/downloads.json";
    return *b_;
  }

  static ModeloParaBaixar modelo(std::vector<ArquivoDoModelo> arquivos) {
    ModeloParaBaixar m;
    m.id = "m1";
    m.nome = "Modelo";
    m.repo = "dono/modelo";
    m.arquivos = std::move(arquivos);
    return m;
  }
  static ArquivoDoModelo arquivo(const std::string& nome, std::optional<std::string> sha = std::nullopt) {
    return {nome, static_cast<std::int64_t>(conteudo_->size()), sha ? *sha : *sha_};
  }

  std::string pastaDoModelo() const { return pasta_ + "/modelos/dono/modelo"; }

  // Runs the queue until the worker lets go.
  std::shared_ptr<Download> baixarAteOFim(Baixador& b, const ModeloParaBaixar& m) {
    auto d = b.baixar(m, pasta_ + "/modelos");
    EXPECT_TRUE(teste::esperarAte([&] { return !b.ocupado; }, std::chrono::seconds(30)));
    return d;
  }

  // GET lines of `caminho` and their statuses in the access log.
  static std::vector<int> pedidos(const std::string& caminho) {
    teste::girar(std::chrono::milliseconds(50));
    const std::string log = teste::lerArquivo(nginx_->pasta() + "/logs/acessos.log");
    std::vector<int> r;
    const std::string alvo = "\"GET " + caminho + " HTTP/1.1\" ";
    for (std::size_t i = log.find(alvo); i != std::string::npos; i = log.find(alvo, i + 1))
      r.push_back(std::stoi(log.substr(i + alvo.size(), 3)));
    return r;
  }

  nlohmann::json registro() const {
    return nlohmann::json::parse(teste::lerArquivo(pasta_ + "/downloads.json"), nullptr, false);
  }

  static teste::ServidorNginxDeTeste* nginx_;
  static std::string* conteudo_;
  static std::string* sha_;
  std::string pasta_;
  std::unique_ptr<Baixador> b_;
};
teste::ServidorNginxDeTeste* BaixadorExecucao::nginx_ = nullptr;
std::string* BaixadorExecucao::conteudo_ = nullptr;
std::string* BaixadorExecucao::sha_ = nullptr;

TEST_F(BaixadorExecucao, DoisArquivosChegamInteirosEConferidos) {
  auto& b = baixador(std::int64_t{1} << 40);
  int concluidos = 0;
  b.aoConcluir = [&](const Download&) { ++concluidos; };
  auto d = baixarAteOFim(b, modelo({arquivo("arquivos/a.gguf"), arquivo("sub/pasta/b.gguf")}));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro;
  EXPECT_EQ(d->baixados, 6'000'000);
  EXPECT_EQ(concluidos, 1);
  EXPECT_EQ(sha256sum(pastaDoModelo() + "/arquivos/a.gguf"), *sha_);
  EXPECT_EQ(teste::lerArquivo(pastaDoModelo() + "/sub/pasta/b.gguf"), *conteudo_);
  EXPECT_FALSE(fs::exists(pastaDoModelo() + "/arquivos/a.gguf.part"));
  // A finished download is not kept in the registry.
  EXPECT_EQ(registro(), nlohmann::json::array());

  // Queued again, a file already in place with its digest right is not asked for.
  const auto antes = pedidos("/arquivos/a.gguf").size();
  auto esquecer = b.esquecerConcluidos([](const Download&) { return true; });
  base::rodar(std::move(esquecer));
  EXPECT_TRUE(b.downloads.empty());
  d = baixarAteOFim(b, modelo({arquivo("arquivos/a.gguf")}));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro;
  EXPECT_EQ(pedidos("/arquivos/a.gguf").size(), antes);
}

// A ".part" left by an earlier run is hashed and only the rest is asked for,
// whatever the server does with the range.
TEST_F(BaixadorExecucao, RetomaOPedacoQueJaEstaNoDisco) {
  struct Caso {
    const char* caminho;
    std::int64_t tamanhoNoCatalogo; // 0: unknown
    std::size_t jaNoDisco;
    int status;
  } casos[] = {
      {"arquivos/a.gguf", 3'000'000, 1'234'567, 206},
      {"semfaixa/a.gguf", 3'000'000, 1'234'567, 200}, // restarts from zero
      {"arquivos/a.gguf", 0, 3'000'000, 416},         // nothing left to send
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho + std::string(" ") + std::to_string(c.status));
    auto& b = baixador();
    const std::string destino = pastaDoModelo() + "/" + c.caminho;
    fs::remove(destino);
    fs::create_directories(fs::path(destino).parent_path());
    teste::escreverArquivo(destino + ".part", conteudo_->substr(0, c.jaNoDisco));
    const auto antes = pedidos("/" + std::string(c.caminho)).size();
    auto d = baixarAteOFim(b, modelo({{c.caminho, c.tamanhoNoCatalogo, *sha_}}));
    EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro;
    EXPECT_EQ(sha256sum(destino), *sha_);
    EXPECT_FALSE(fs::exists(destino + ".part"));
    const auto feitos = pedidos("/" + std::string(c.caminho));
    ASSERT_EQ(feitos.size(), antes + 1);
    EXPECT_EQ(feitos.back(), c.status);
  }
}

TEST_F(BaixadorExecucao, FalhasTerminamEmErroComOTextoCerto) {
  struct Caso {
    const char* nome;
    std::string sha;
    std::optional<std::int64_t> livre;
    bool exigirSha;
    std::string erro;
    bool pedido; // whether the server saw a request
  } casos[] = {
      {"arquivos/a.gguf", std::string(64, '0'), {}, false, kDiferente, true},
      {"l401", "", {}, false, "Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.",
       true},
      {"l403", "", {}, false, "Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.",
       true},
      {"nada.gguf", "", {}, false, "O arquivo não existe mais no Hugging Face.", true},
      {"l500", "", {}, false, "O Hugging Face respondeu com erro 500. Tente de novo em alguns minutos.", true},
      {"semlocal", "", {}, false, kNaoRespondeu, true},
      {"parahttp", "", {}, false, kNaoRespondeu, true},
      {"c8/1", "", {}, false, kNaoRespondeu, true},
      {"semninguem", "", {}, false, kCaiu, true}, // nobody listens where it leads
      // 3,000,000 bytes + 1 GiB of margin against 100 bytes free.
      {"arquivos/a.gguf", "", std::int64_t{100}, false,
       "Falta espaço no disco: o modelo precisa de mais 1.1 GB livres nesta pasta.", false},
      {"arquivos/a.gguf", "", {}, true,
       "Este arquivo não tem um SHA-256 conhecido para ser conferido, por isso não foi baixado.", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome + (" " + c.erro));
    auto& b = baixador(c.livre);
    b.exigirSha256 = c.exigirSha;
    const auto antes = pedidos("/" + std::string(c.nome)).size();
    auto d = baixarAteOFim(b, modelo({arquivo(c.nome, c.sha)}));
    EXPECT_EQ(d->estado, EstadoDoDownload::erro);
    EXPECT_EQ(d->erro, c.erro);
    EXPECT_EQ(pedidos("/" + std::string(c.nome)).size(), antes + (c.pedido ? 1 : 0));
    EXPECT_FALSE(fs::exists(pastaDoModelo() + "/" + c.nome));
    EXPECT_FALSE(fs::exists(pastaDoModelo() + "/" + c.nome + ".part"));
    ASSERT_TRUE(registro().is_array());
    ASSERT_EQ(registro().size(), 1u);
    EXPECT_EQ(registro()[0]["estado"], "erro");
  }
  // Seven redirects are eight requests: still allowed.
  auto& b = baixador();
  auto d = baixarAteOFim(b, modelo({arquivo("c7/1")}));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro;
  EXPECT_EQ(teste::lerArquivo(pastaDoModelo() + "/c7/1"), *conteudo_);
}

// A file with its final name and size counts as done only when its digest
// matches; without a digest in the catalogue its size is all there is.
TEST_F(BaixadorExecucao, ArquivoNoLugarSoContaComODigestCerto) {
  for (bool comDigest : {true, false}) {
    SCOPED_TRACE(comDigest);
    auto& b = baixador();
    const std::string destino = pastaDoModelo() + "/arquivos/a.gguf";
    fs::create_directories(fs::path(destino).parent_path());
    const std::string estragado = aleatorio(conteudo_->size(), 99);
    teste::escreverArquivo(destino, estragado);
    const auto antes = pedidos("/arquivos/a.gguf").size();
    auto d = baixarAteOFim(b, modelo({arquivo("arquivos/a.gguf", comDigest ? *sha_ : "")}));
    EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro;
    EXPECT_EQ(teste::lerArquivo(destino) == *conteudo_, comDigest);
    EXPECT_EQ(pedidos("/arquivos/a.gguf").size(), antes + (comDigest ? 1 : 0));
  }
}

TEST_F(BaixadorExecucao, PausaNaTransferenciaENaConferencia) {
  // Transferring from a slow location.
  {
    auto& b = baixador();
    auto d = b.baixar(modelo({arquivo("lento/a.gguf")}), pasta_ + "/modelos");
    ASSERT_TRUE(teste::esperarAte([&] { return d->baixados > 100'000; }, std::chrono::seconds(20)));
    b.pausar("m1");
    ASSERT_TRUE(teste::esperarAte([&] { return !b.ocupado; }, std::chrono::seconds(10)));
    EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
    const std::string part = pastaDoModelo() + "/lento/a.gguf.part";
    ASSERT_TRUE(fs::exists(part));
    const auto tamanho = fs::file_size(part);
    EXPECT_GT(tamanho, 0u);
    EXPECT_LT(tamanho, conteudo_->size());
    EXPECT_EQ(teste::lerArquivo(part), conteudo_->substr(0, tamanho));
    EXPECT_EQ(registro()[0]["estado"], "pausado");
  }
  // Hashing a large ".part" on the worker: stopped before any request.
  {
    auto& b = baixador();
    const std::string part = pastaDoModelo() + "/grande.gguf.part";
    fs::create_directories(pastaDoModelo());
    { std::ofstream(part).close(); }
    fs::resize_file(part, std::uintmax_t{2} << 30);
    bool viuConferindo = false;
    // Before `baixar`: the run may reach the hashing before it returns.
    b.adicionarOuvinte([&] {
      if (b.atual && b.atual->estado == EstadoDoDownload::conferindo && !viuConferindo) {
        viuConferindo = true;
        b.pausar("m1");
      }
    });
    auto d = b.baixar(modelo({{"grande.gguf", std::int64_t{4} << 30, std::string(64, 'a')}}), pasta_ + "/modelos");
    ASSERT_TRUE(teste::esperarAte([&] { return !b.ocupado; }, std::chrono::seconds(20)));
    EXPECT_TRUE(viuConferindo);
    EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
    EXPECT_EQ(fs::file_size(part), std::uintmax_t{2} << 30);
    EXPECT_TRUE(pedidos("/grande.gguf").empty());
    EXPECT_EQ(registro()[0]["estado"], "pausado");

    // Resumed and paused again while the worker unwinds: it stays queued and is taken again.
    b.retomar("m1");
    ASSERT_TRUE(teste::esperarAte([&] { return d->estado == EstadoDoDownload::conferindo; }, std::chrono::seconds(10)));
    b.pausar("m1");
    b.retomar("m1");
    ASSERT_TRUE(teste::esperarAte([&] { return d->estado == EstadoDoDownload::conferindo; }, std::chrono::seconds(10)));
    auto cancelamento = b.cancelar("m1");
    base::rodar(std::move(cancelamento));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_TRUE(b.downloads.empty());
    EXPECT_EQ(registro(), nlohmann::json::array());
  }
}

TEST_F(BaixadorExecucao, CancelarApagaOPedacoEEsqueceODownload) {
  auto& b = baixador();
  auto d = b.baixar(modelo({arquivo("lento/a.gguf")}), pasta_ + "/modelos");
  ASSERT_TRUE(teste::esperarAte([&] { return d->baixados > 100'000; }, std::chrono::seconds(20)));
  auto cancelamento = b.cancelar("m1");
  base::rodar(std::move(cancelamento));
  EXPECT_EQ(b.atual, nullptr);
  EXPECT_TRUE(b.downloads.empty());
  EXPECT_FALSE(fs::exists(pastaDoModelo() + "/lento/a.gguf.part"));
  EXPECT_EQ(registro(), nlohmann::json::array());
}

} // namespace
