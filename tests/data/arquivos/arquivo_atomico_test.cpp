#include "data/arquivo_atomico.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"

#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;
using zerezi::ArquivoAtomico;
using zerezi::OpcoesDeGravacao;

namespace {

std::string ler(const fs::path& p) { return teste::lerArquivo(p.string()); }
void escrever(const fs::path& p, const std::string& texto) { teste::escreverArquivo(p.string(), texto); }

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Temporaries of this writer, anywhere below `pasta`.
std::vector<fs::path> temporarios(const fs::path& pasta) {
  std::vector<fs::path> achados;
  if (!fs::exists(pasta)) return achados;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.path().filename().string().find(".zerezi-") != std::string::npos) achados.push_back(e.path());
  return achados;
}

mode_t modoDe(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

base::Tarefa<void> gravar(std::string caminho, std::string texto, OpcoesDeGravacao opcoes = {}) {
  auto t = ArquivoAtomico::gravarBytes(std::move(caminho), bytes(texto), std::move(opcoes));
  co_await std::move(t);
}

class ArquivoAtomicoTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("arquivo-atomico-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    pasta_ = p;
    g_free(p);
  }
  void TearDown() override {
    ArquivoAtomico::aoRelatar({});
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(pasta_, ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(pasta_, ec);
  }
  fs::path pasta_;
};

TEST_F(ArquivoAtomicoTest, CriaAsPastasQueFaltamENaoDeixaTemporario) {
  fs::path alvo = pasta_ / "a" / "b" / "c" / "estado.json";
  base::rodar(ArquivoAtomico::gravarTexto(alvo.string(), "{\"v\":1}"));
  EXPECT_EQ(ler(alvo), "{\"v\":1}");
  base::rodar(ArquivoAtomico::gravarTexto(alvo.string(), "novo"));
  EXPECT_EQ(ler(alvo), "novo");
  EXPECT_TRUE(temporarios(pasta_).empty());
}

TEST_F(ArquivoAtomicoTest, UmValidarQueFalhaEmQualquerChamadaDeixaOAlvoIntacto) {
  // With a mode and a pre-swap check, `validar` runs six times: before
  // anything, after the folder, after writing, after the mode, and twice
  // around the pre-swap check.
  fs::path alvo = pasta_ / "estado.json";
  int chamadasNumaGravacaoCompleta = 0;
  {
    OpcoesDeGravacao o;
    o.modoPosix = 0600;
    o.validar = [&] { ++chamadasNumaGravacaoCompleta; };
    o.validarAntesDeTrocar = []() -> base::Tarefa<void> { co_return; };
    base::rodar(gravar(alvo.string(), "antigo", std::move(o)));
  }
  ASSERT_EQ(chamadasNumaGravacaoCompleta, 6);

  for (int falhaNa = 1; falhaNa <= 6; ++falhaNa) {
    SCOPED_TRACE("validar falha na chamada " + std::to_string(falhaNa));
    int chamadas = 0;
    OpcoesDeGravacao o;
    o.modoPosix = 0600;
    o.validar = [&] {
      if (++chamadas == falhaNa) throw std::runtime_error("recusado");
    };
    o.validarAntesDeTrocar = []() -> base::Tarefa<void> { co_return; };
    try {
      base::rodar(gravar(alvo.string(), "novo", std::move(o)));
      ADD_FAILURE() << "a gravacao devia falhar";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "recusado");
    }
    EXPECT_EQ(chamadas, falhaNa);
    EXPECT_EQ(ler(alvo), "antigo");
    EXPECT_TRUE(temporarios(pasta_).empty());
  }
}

TEST_F(ArquivoAtomicoTest, UmaVerificacaoAntesDaTrocaQueFalhaRemoveOTemporario) {
  fs::path alvo = pasta_ / "estado.json";
  escrever(alvo, "antigo");
  OpcoesDeGravacao o;
  o.validarAntesDeTrocar = []() -> base::Tarefa<void> {
    co_await base::esperar(std::chrono::milliseconds(1));
    throw std::logic_error("conta mudou");
  };
  EXPECT_THROW(base::rodar(gravar(alvo.string(), "novo", std::move(o))), std::logic_error);
  EXPECT_EQ(ler(alvo), "antigo");
  EXPECT_TRUE(temporarios(pasta_).empty());
}

TEST_F(ArquivoAtomicoTest, OModoValeAntesDaTroca) {
  ::umask(022);
  fs::path alvo = pasta_ / "segredo.json";
  std::vector<mode_t> modosVistos;
  bool alvoJaExistia = true;
  OpcoesDeGravacao o;
  o.modoPosix = 0600;
  o.validarAntesDeTrocar = [&]() -> base::Tarefa<void> {
    for (const auto& t : temporarios(pasta_)) modosVistos.push_back(modoDe(t));
    alvoJaExistia = fs::exists(alvo);
    co_return;
  };
  base::rodar(gravar(alvo.string(), "chave", std::move(o)));
  EXPECT_EQ(modosVistos, std::vector<mode_t>{0600});
  EXPECT_FALSE(alvoJaExistia);
  EXPECT_EQ(modoDe(alvo), 0600u);
  EXPECT_EQ(ler(alvo), "chave");

  // Without a mode the file takes the usual default.
  fs::path comum = pasta_ / "comum.json";
  base::rodar(ArquivoAtomico::gravarTexto(comum.string(), "x"));
  EXPECT_EQ(modoDe(comum), 0644u);
}

TEST_F(ArquivoAtomicoTest, ModoForaDaFaixaFalhaAntesDeCriarAPasta) {
  for (int modo : {512, -1}) {
    fs::path alvo = pasta_ / "nova" / "estado.json";
    OpcoesDeGravacao o;
    o.modoPosix = modo;
    EXPECT_THROW(base::rodar(gravar(alvo.string(), "x", std::move(o))), std::invalid_argument) << modo;
    EXPECT_FALSE(fs::exists(pasta_ / "nova")) << modo;
  }
}

TEST_F(ArquivoAtomicoTest, UmLinkSimbolicoESubstituidoPorUmArquivoComum) {
  fs::path apontado = pasta_ / "apontado.json";
  fs::path alvo = pasta_ / "estado.json";
  escrever(apontado, "original");
  fs::create_symlink(apontado, alvo);
  base::rodar(ArquivoAtomico::gravarTexto(alvo.string(), "novo"));
  EXPECT_FALSE(fs::is_symlink(alvo));
  EXPECT_TRUE(fs::is_regular_file(alvo));
  EXPECT_EQ(ler(alvo), "novo");
  EXPECT_EQ(ler(apontado), "original");
}

TEST_F(ArquivoAtomicoTest, FalhasDoSistemaDeArquivosNaoDeixamNadaParaTras) {
  // The parent "folder" is a file: it can be neither created nor used.
  escrever(pasta_ / "arquivo", "x");
  EXPECT_THROW(base::rodar(ArquivoAtomico::gravarTexto((pasta_ / "arquivo" / "sub" / "e.json").string(), "y")),
               fs::filesystem_error);
  EXPECT_EQ(ler(pasta_ / "arquivo"), "x");

  // The rename fails: the target is a folder that is not empty.
  fs::create_directories(pasta_ / "ocupado" / "dentro");
  try {
    base::rodar(ArquivoAtomico::gravarTexto((pasta_ / "ocupado").string(), "y"));
    ADD_FAILURE() << "a troca devia falhar";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(e.code().value(), 0);
  }
  EXPECT_TRUE(fs::is_directory(pasta_ / "ocupado" / "dentro"));
  EXPECT_TRUE(temporarios(pasta_).empty());

  // A folder nobody may create files in, not even root.
  EXPECT_THROW(base::rodar(ArquivoAtomico::gravarTexto("/proc/self/estado.json", "y")), fs::filesystem_error);
}

TEST_F(ArquivoAtomicoTest, UmaPastaSemPermissaoDeEscritaRecusaAGravacao) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::path fechada = pasta_ / "fechada";
  fs::create_directory(fechada);
  escrever(fechada / "estado.json", "antigo");
  fs::permissions(fechada, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(base::rodar(ArquivoAtomico::gravarTexto((fechada / "estado.json").string(), "novo")),
               fs::filesystem_error);
  fs::permissions(fechada, fs::perms::owner_all);
  EXPECT_EQ(ler(fechada / "estado.json"), "antigo");
  EXPECT_TRUE(temporarios(pasta_).empty());
}

TEST_F(ArquivoAtomicoTest, UmTemporarioQueNaoSaiERelatadoEAFalhaDaGravacaoPrevalece) {
  fs::path alvo = pasta_ / "estado.json";
  escrever(alvo, "antigo");
  std::vector<std::pair<std::string, nlohmann::json>> relatos;
  ArquivoAtomico::aoRelatar([&](const std::string& evento, const nlohmann::json& dados) {
    relatos.emplace_back(evento, dados);
    throw std::runtime_error("o relator tambem falha");
  });
  // Just before the swap the temporary becomes a folder that is not empty:
  // the rename fails and so does removing it.
  std::string temporario;
  OpcoesDeGravacao o;
  o.validarAntesDeTrocar = [&]() -> base::Tarefa<void> {
    auto t = temporarios(pasta_);
    if (t.size() == 1) {
      temporario = t[0].string();
      fs::remove(t[0]);
      fs::create_directories(t[0] / "preso");
    }
    co_return;
  };
  EXPECT_THROW(base::rodar(gravar(alvo.string(), "novo", std::move(o))), fs::filesystem_error);
  EXPECT_EQ(ler(alvo), "antigo");
  ASSERT_FALSE(temporario.empty());
  ASSERT_EQ(relatos.size(), 1u);
  EXPECT_EQ(relatos[0].first, "arquivo_atomico.temporario_orfao");
  const auto& d = relatos[0].second;
  EXPECT_EQ(d.at("alvo"), alvo.string());
  EXPECT_EQ(d.at("temporario"), temporario);
  EXPECT_EQ(d.at("tentativas"), 1);
  EXPECT_TRUE(d.at("ms").is_number_integer());
  EXPECT_FALSE(d.at("erro").get<std::string>().empty());
  EXPECT_EQ(d.at("codigo"), ENOTEMPTY);
}

TEST_F(ArquivoAtomicoTest, NomeDoTemporarioFicaAoLadoDoAlvo) {
  fs::path alvo = pasta_ / "estado.json";
  std::string nome;
  OpcoesDeGravacao o;
  o.validarAntesDeTrocar = [&]() -> base::Tarefa<void> {
    auto t = temporarios(pasta_);
    if (t.size() == 1) nome = t[0].filename().string();
    co_return;
  };
  base::rodar(gravar(alvo.string(), "x", std::move(o)));
  std::string prefixo = "estado.json.zerezi-" + std::to_string(getpid()) + "-";
  ASSERT_EQ(nome.rfind(prefixo, 0), 0u) << nome;
  ASSERT_GE(nome.size(), prefixo.size() + 4);
  std::string resto = nome.substr(prefixo.size(), nome.size() - prefixo.size() - 4);
  EXPECT_EQ(nome.substr(nome.size() - 4), ".tmp");
  auto traco = resto.find('-');
  ASSERT_NE(traco, std::string::npos) << nome;
  std::string micros = resto.substr(0, traco), aleatorio = resto.substr(traco + 1);
  EXPECT_FALSE(micros.empty());
  EXPECT_FALSE(aleatorio.empty());
  EXPECT_EQ(micros.find_first_not_of("0123456789"), std::string::npos) << nome;
  EXPECT_EQ(aleatorio.find_first_not_of("0123456789"), std::string::npos) << nome;
  EXPECT_LE(std::stoull(aleatorio), 0xFFFFFFFFull);
}

TEST_F(ArquivoAtomicoTest, GravacoesSimultaneasNoMesmoAlvoNuncaMisturam) {
  fs::path alvo = pasta_ / "estado.json";
  constexpr int kGravacoes = 16;
  int terminadas = 0;
  std::vector<std::string> conteudos;
  for (int i = 0; i < kGravacoes; ++i) conteudos.push_back(std::string(20000 + i, static_cast<char>('a' + i)));
  for (int i = 0; i < kGravacoes; ++i) {
    base::disparar(
        [](std::string c, std::string t, int* n) -> base::Tarefa<void> {
          auto g = ArquivoAtomico::gravarTexto(std::move(c), std::move(t));
          co_await std::move(g);
          ++*n;
        }(alvo.string(), conteudos[i], &terminadas),
        "gravacao");
  }
  ASSERT_TRUE(teste::esperarAte([&] { return terminadas == kGravacoes; }));
  std::string final = ler(alvo);
  EXPECT_NE(std::find(conteudos.begin(), conteudos.end(), final), conteudos.end());
  EXPECT_TRUE(temporarios(pasta_).empty());
}

TEST_F(ArquivoAtomicoTest, PreservarInvalidoCopiaAoLadoEMantemOOriginal) {
  fs::path estado = pasta_ / "state.json";
  escrever(estado, "{quebrado");
  std::string copia = base::rodar(ArquivoAtomico::preservarInvalido(estado.string()));
  std::string prefixo = estado.string() + ".corrupt-";
  ASSERT_EQ(copia.rfind(prefixo, 0), 0u) << copia;
  std::string digitos = copia.substr(prefixo.size());
  EXPECT_FALSE(digitos.empty());
  EXPECT_EQ(digitos.find_first_not_of("0123456789"), std::string::npos) << copia;
  EXPECT_EQ(ler(copia), "{quebrado");
  EXPECT_EQ(ler(estado), "{quebrado");

  EXPECT_THROW(base::rodar(ArquivoAtomico::preservarInvalido((pasta_ / "nao_existe").string())), fs::filesystem_error);
}

TEST_F(ArquivoAtomicoTest, DefinirModoPosixRecusaLinkEModoInvalido) {
  fs::path arquivo = pasta_ / "a";
  fs::path link = pasta_ / "l";
  escrever(arquivo, "x");
  fs::create_symlink(arquivo, link);
  ArquivoAtomico::definirModoPosix(arquivo.string(), 0640);
  EXPECT_EQ(modoDe(arquivo), 0640u);
  try {
    ArquivoAtomico::definirModoPosix(link.string(), 0600);
    ADD_FAILURE() << "um link devia ser recusado";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("atomic_mode_open_failed"), std::string::npos) << e.what();
    EXPECT_EQ(e.code().value(), ELOOP);
  }
  EXPECT_EQ(modoDe(arquivo), 0640u);
  EXPECT_THROW(ArquivoAtomico::definirModoPosix(arquivo.string(), 512), std::invalid_argument);
}

} // namespace
