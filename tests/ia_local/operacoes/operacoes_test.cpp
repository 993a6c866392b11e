// The local AI's model operations on a real support folder: removing this
// system's own models (and only those), the catalogue loaded from a real
// nginx into the service, licences, families and logos, and cancelling the
// download of a suggested model.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/logos_da_ia_local.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/ia_local/servico/servico_falso.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace operacoes_teste {

using namespace servico_teste;

// A started service whose models folder is "modelos" in its support folder.
struct ComModelos : Servico {
  std::string modelos = pasta.caminho + "/modelos";

  ComModelos() {
    fs::create_directories(modelos);
    base::rodar(ia.iniciar(pasta.caminho));
    ia.config().pastaDeModelos = modelos;
  }
  ~ComModelos() { base::rodar(ia.encerrar()); }

  std::string escrever(const std::string& relativo) {
    const std::string c = modelos + "/" + relativo;
    fs::create_directories(fs::path(c).parent_path());
    teste::escreverArquivo(c, gguf(4096));
    return c;
  }
  std::optional<ModeloNoPc> noPc(const std::string& caminho) {
    for (const auto& m : ia.modelosNoPc())
      if (m.caminho == caminho) return m;
    return std::nullopt;
  }
  void concluido(const std::string& id, std::vector<std::string> arquivos) {
    auto d = std::make_shared<Download>();
    d->modelo.id = id;
    d->modelo.repo = "org/" + id;
    for (auto& a : arquivos) d->modelo.arquivos.push_back({std::move(a), 10, ""});
    d->estado = EstadoDoDownload::concluido;
    ia.baixador().downloads.push_back(d);
  }
  std::vector<std::string> idsDosDownloads() {
    std::vector<std::string> r;
    for (const auto& d : ia.baixador().downloads) r.push_back(d->modelo.id);
    return r;
  }
};

ModeloNoPc modeloEm(const std::string& caminho, OrigemDoModelo origem = OrigemDoModelo::zerezi) {
  ModeloNoPc m;
  m.caminho = caminho;
  m.nome = fs::path(caminho).filename().string();
  m.origem = origem;
  return m;
}

TEST(RemoverModelo, RefusesWhatIsNotThisSystemsOwnOrIsInUseAndTouchesNothing) {
  ComModelos s;
  const std::string solto = s.escrever("org/solto/solto-q4_k_m.gguf");
  const std::string ativo = s.escrever("org/ativo/ativo-q4_k_m.gguf");
  const std::string dividido1 = s.escrever("org/grande/grande-00001-of-00002.gguf");
  const std::string dividido2 = s.escrever("org/grande/grande-00002-of-00002.gguf");
  const std::string fora = s.pasta.caminho + "/fora/fora-q4_k_m.gguf";
  fs::create_directories(fs::path(fora).parent_path());
  teste::escreverArquivo(fora, gguf(4096));
  fs::create_symlink(fora, s.modelos + "/org/atalho.gguf");

  struct Caso {
    const char* nome;
    ModeloNoPc modelo;
    std::string ativo;
  };
  const std::vector<Caso> casos = {
      {"another program's store", modeloEm(solto, OrigemDoModelo::lmStudio), ""},
      {"ollama's store", modeloEm(solto, OrigemDoModelo::ollama), ""},
      {"the active model", modeloEm(ativo), ativo},
      {"another part of the active split model", modeloEm(dividido2), dividido1},
      {"outside the models folder", modeloEm(fora), ""},
      {"climbing out with ..", modeloEm(s.modelos + "/org/../../fora/fora-q4_k_m.gguf"), ""},
      {"a link inside to a file outside", modeloEm(s.modelos + "/org/atalho.gguf"), ""},
      {"the models folder itself", modeloEm(s.modelos), ""},
  };
  for (const auto& c : casos) {
    s.ia.config().modeloAtivo = c.ativo;
    EXPECT_FALSE(base::rodar(s.ia.remover(c.modelo))) << c.nome;
  }
  for (const auto& f : {solto, ativo, dividido1, dividido2, fora, s.modelos + "/org/atalho.gguf"})
    EXPECT_TRUE(fs::exists(f)) << f;
}

TEST(RemoverModelo, ASplitModelGoesWholeWithItsEmptiedFoldersAndItsFinishedDownload) {
  ComModelos s;
  std::vector<std::string> partes;
  for (int i = 1; i <= 3; ++i) partes.push_back(s.escrever("org/grande/sub/Grande-Q4_K_M-0000" + std::to_string(i) + "-of-00003.gguf"));
  // Another model beside it, whose name only starts the same, and a neighbour repository.
  const std::string vizinho = s.escrever("org/outro/outro-q4_k_m.gguf");
  const std::string parecido = s.escrever("org/grande/sub/Grande-Q4_K_M-extra-00001-of-00002.gguf");
  s.concluido("grande", {"sub/Grande-Q4_K_M-00001-of-00003.gguf", "sub/Grande-Q4_K_M-00002-of-00003.gguf",
                         "sub/Grande-Q4_K_M-00003-of-00003.gguf"});
  s.concluido("outro", {"outro-q4_k_m.gguf"});
  base::rodar(s.ia.atualizarModelosNoPc());
  auto m = s.noPc(partes[0]);
  ASSERT_TRUE(m);
  ASSERT_TRUE(s.ia.cabecalhos().contains(partes[0]));

  // Any part, in another letter case of the marker, takes all three.
  fs::rename(partes[1], s.modelos + "/org/grande/sub/Grande-Q4_K_M-00002-OF-00003.GGUF");
  partes[1] = s.modelos + "/org/grande/sub/Grande-Q4_K_M-00002-OF-00003.GGUF";
  ASSERT_TRUE(base::rodar(s.ia.remover(*m)));
  for (const auto& p : partes) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(parecido));
  EXPECT_TRUE(fs::exists(vizinho));
  EXPECT_FALSE(s.noPc(partes[0]));
  EXPECT_FALSE(s.ia.cabecalhos().contains(partes[0]));
  EXPECT_EQ(s.idsDosDownloads(), std::vector<std::string>{"outro"});

  // The last model out empties its folders up to, not including, the models folder.
  fs::remove(parecido);
  auto v = s.noPc(vizinho);
  ASSERT_TRUE(v);
  ASSERT_TRUE(base::rodar(s.ia.remover(*v)));
  EXPECT_TRUE(s.idsDosDownloads().empty());
  EXPECT_FALSE(fs::exists(s.modelos + "/org/outro"));
  EXPECT_TRUE(fs::exists(s.modelos + "/org/grande")) << "still holds the emptied sub folder of an earlier removal";
  EXPECT_TRUE(fs::is_directory(s.modelos));

  const std::string ultimo = s.escrever("so/um/modelo.gguf");
  base::rodar(s.ia.atualizarModelosNoPc());
  ASSERT_TRUE(base::rodar(s.ia.remover(*s.noPc(ultimo))));
  EXPECT_FALSE(fs::exists(s.modelos + "/so"));
  EXPECT_TRUE(fs::is_directory(s.modelos));
  EXPECT_FALSE(s.noPc(ultimo));
}

TEST(RemoverModelo, AFileAlreadyGoneStillClearsItsRecordAndRescans) {
  ComModelos s;
  const std::string c = s.escrever("org/a/a-q4_k_m.gguf");
  s.concluido("a", {"a-q4_k_m.gguf"});
  base::rodar(s.ia.atualizarModelosNoPc());
  auto m = s.noPc(c);
  ASSERT_TRUE(m);
  fs::remove(c);
  EXPECT_TRUE(base::rodar(s.ia.remover(*m)));
  EXPECT_FALSE(fs::exists(s.modelos + "/org"));
  EXPECT_TRUE(s.idsDosDownloads().empty());
  EXPECT_TRUE(s.ia.modelosNoPc().empty());
}

TEST(FamiliasELogos, FamilyLogoFirstThenTheAuthorsInLowerCase) {
  Servico s;
  s.ia.familias = {{"Qwen", "Qwen", "logos/qwen-1.webp", 0xFF615CED}, {"Sem", "Sem logo", "", std::nullopt}};
  s.ia.logos = {{"qwen", "logos/autor-qwen.webp"}, {"unsloth", "logos/unsloth.webp"}};
  struct Caso {
    std::string familia, autor, logo;
  };
  for (const auto& c : std::vector<Caso>{{"Qwen", "unsloth", "logos/qwen-1.webp"},
                                         {"Sem", "UnSloth", "logos/unsloth.webp"},
                                         {"Desconhecida", "UNSLOTH", "logos/unsloth.webp"},
                                         {"qwen", "ninguem", ""},
                                         {"", "", ""}})
    EXPECT_EQ(s.ia.logoDe(c.familia, c.autor), c.logo) << c.familia << "/" << c.autor;
  EXPECT_EQ(s.ia.familia("Qwen")->orgNome, "Qwen");
  EXPECT_FALSE(s.ia.familia("qwen")) << "family names are case-sensitive";
}

// Network operations against nginx, with its CA trusted beside the roots.
class OperacoesRemotas : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    nginx_ = new teste::ServidorNginxDeTeste("    access_log logs/acessos.log;\n"
                                             "    location /lento/ { limit_rate 16k; }\n"
                                             "    location = /ia-local/quebrado.json { return 500; }\n");
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
  }
  void TearDown() override { g_unsetenv("ZEREZI_HF_URL"); }

  static std::string catalogo() {
    auto modelo = [](const std::string& id, const std::string& autor) {
      return json{{"id", id},
                  {"repo", "org/" + id},
                  {"autor", autor},
                  {"licenca", "MIT"},
                  {"arquivos", json::array({{{"nome", id + "-Q4_K_M.gguf"}, {"tamanho", 1000}}})}};
    };
    return json{{"formato", "zerezi.ia-local.catalogo.v1"},
                {"atualizado", "2026-11-02"},
                {"familias", json::array({{{"id", "Fam"}, {"orgNome", "Família"}, {"logo", "logos/fam.webp"}, {"cor", "#102030"}}})},
                {"logos", {{"Autor", "logos/autor.webp"}}},
                {"modelos", json::array({modelo("m1", "Autor"), modelo("m2", "outro")})}}
        .dump();
  }

  static teste::ServidorNginxDeTeste* nginx_;
};
teste::ServidorNginxDeTeste* OperacoesRemotas::nginx_ = nullptr;

TEST_F(OperacoesRemotas, TheCatalogueFillsTheServiceKeepsItsCopyAndFallsBackToIt) {
  nginx_->servir("/ia-local/catalogo.json", catalogo());
  ComModelos s;
  std::vector<bool> vistos;
  s.ia.adicionarOuvinte([&] { vistos.push_back(s.ia.carregandoCatalogo); });
  s.ia.enderecoDoCatalogo = nginx_->endereco("/ia-local/catalogo.json");
  base::rodar(s.ia.carregarCatalogo());

  ASSERT_EQ(s.ia.catalogo.size(), 2u);
  EXPECT_EQ(s.ia.catalogo[0].id, "m1");
  ASSERT_EQ(s.ia.familias.size(), 1u);
  EXPECT_EQ(s.ia.familias[0].orgNome, "Família");
  EXPECT_EQ(s.ia.logos, (std::map<std::string, std::string>{{"autor", "logos/autor.webp"}}));
  EXPECT_EQ(s.ia.catalogoAtualizadoEm, lerData("2026-11-02"));
  EXPECT_EQ(s.ia.logoDe("Fam"), "logos/fam.webp");
  EXPECT_EQ(s.ia.logoDe("", "AUTOR"), "logos/autor.webp");
  EXPECT_EQ(LogosDaIaLocal::instance().pasta, s.pastaDaIa() + "/logos");
  EXPECT_EQ(teste::lerArquivo(s.pastaDaIa() + "/catalogo.json"), catalogo());
  EXPECT_FALSE(s.ia.carregandoCatalogo);
  ASSERT_GE(vistos.size(), 2u);
  EXPECT_TRUE(vistos.front());
  EXPECT_FALSE(vistos.back());

  // The site failing: the kept copy.
  s.ia.catalogo.clear();
  s.ia.enderecoDoCatalogo = nginx_->endereco("/ia-local/quebrado.json");
  base::rodar(s.ia.carregarCatalogo());
  EXPECT_EQ(s.ia.catalogo.size(), 2u);
  EXPECT_EQ(s.ia.familias.size(), 1u);

  // Neither the site nor a copy: the built-in one.
  fs::remove(s.pastaDaIa() + "/catalogo.json");
  base::rodar(s.ia.carregarCatalogo());
  EXPECT_EQ(s.ia.catalogo.size(), 24u);
  EXPECT_EQ(s.ia.familias.size(), 6u);
  EXPECT_FALSE(s.ia.logos.empty());
  EXPECT_TRUE(s.ia.catalogoAtualizadoEm);
}

TEST_F(OperacoesRemotas, ASecondLoadWhileOneRunsReturnsAtOnceAndAnUnstartedServiceKeepsNoCopy) {
  nginx_->servir("/lento/catalogo.json", catalogo() + std::string(48 * 1024, ' '));
  Servico s;
  s.ia.enderecoDoCatalogo = nginx_->endereco("/lento/catalogo.json");
  bool terminou = false;
  auto primeira = [](IaLocal& ia, bool& terminou) -> base::Tarefa<void> {
    co_await ia.carregarCatalogo();
    terminou = true;
  };
  base::disparar(primeira(s.ia, terminou), "primeira carga");
  ASSERT_TRUE(s.ia.carregandoCatalogo);
  base::rodar(s.ia.carregarCatalogo());
  EXPECT_FALSE(terminou);
  EXPECT_TRUE(s.ia.carregandoCatalogo);
  EXPECT_TRUE(s.ia.catalogo.empty());
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }, 20s));
  EXPECT_EQ(s.ia.catalogo.size(), 2u);
  EXPECT_FALSE(s.ia.carregandoCatalogo);
  EXPECT_FALSE(fs::exists(s.pastaDaIa()));
}

TEST_F(OperacoesRemotas, LicencesAreRecordedPerRepositoryAndNeverWhenEmpty) {
  ComModelos s;
  ModeloParaBaixar m;
  m.id = "m";
  m.repo = "org/m";
  m.licenca = "Apache 2.0";
  m.arquivos = {{"m.gguf", 5, std::string(64, 'a')}};
  ModeloParaBaixar outroRepo = m;
  outroRepo.repo = "org/outro";
  ModeloParaBaixar semLicenca = m;
  semLicenca.id = "sem";
  semLicenca.licenca.clear();
  // Nothing is served: the downloads fail, which does not matter here.
  s.ia.baixador().endereco = [](const std::string&, const std::string&) { return nginx_->endereco("/nenhum"); };

  EXPECT_FALSE(s.ia.licencaJaAceita(m));
  s.ia.baixar(m);
  s.ia.baixar(semLicenca);
  EXPECT_TRUE(s.ia.licencaJaAceita(m));
  EXPECT_FALSE(s.ia.licencaJaAceita(outroRepo));
  EXPECT_FALSE(s.ia.licencaJaAceita(semLicenca));
  EXPECT_EQ(s.ia.config().licencasAceitas, (std::set<std::string>{"org/m|Apache 2.0"}));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::lerArquivo(s.pastaDaIa() + "/config.json").find("org/m|Apache 2.0") != std::string::npos; }, 5s));
  ASSERT_TRUE(teste::esperarAte([&] { return !s.ia.baixador().ocupado; }, 10s));
  EXPECT_EQ(s.ia.baixador().porId("m")->pasta, s.modelos + "/org/m");
}

TEST_F(OperacoesRemotas, ASuggestedModelNotHereIsDownloadedAndCancellingItDropsTheSuggestion) {
  // The hub's address is one setting: the downloads and the hub search read it.
  g_setenv("ZEREZI_HF_URL", (nginx_->endereco("/lento") + "/").c_str(), TRUE);
  EXPECT_EQ(CatalogoIaLocal().hub, nginx_->endereco("/lento"));
  const std::string conteudo(2 * 1024 * 1024, 'x');
  nginx_->servir("/lento/org/sugerido/resolve/main/sugerido-Q4_K_M.gguf", conteudo);

  ComModelos s;
  s.ia.baixador().endereco = &Baixador::enderecoNoHuggingFace;
  SugestaoLocal sugestao;
  sugestao.modelo.id = "sugerido";
  sugestao.modelo.repo = "org/sugerido";
  sugestao.modelo.arquivos = {{"sugerido-Q4_K_M.gguf", static_cast<std::int64_t>(conteudo.size()), std::string(64, 'b')}};
  sugestao.contexto = 4096;
  const std::uint64_t antes = s.ia.geracaoDaSugestao;
  base::rodar(s.ia.aplicarSugestao(sugestao));
  ASSERT_TRUE(s.ia.sugestaoPendente);
  EXPECT_EQ(s.ia.geracaoDaSugestao, antes + 1);
  auto d = s.ia.baixador().porId("sugerido");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pasta, s.modelos + "/org/sugerido");
  const std::string part = d->pasta + "/sugerido-Q4_K_M.gguf.part";
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(part) && fs::file_size(part) > 0; }, 10s));
  EXPECT_EQ(s.ia.sugestaoEmDownload(), "sugerido");

  // Another model's cancellation leaves the suggestion alone.
  base::rodar(s.ia.cancelarDownload("outro"));
  EXPECT_TRUE(s.ia.sugestaoPendente);

  base::rodar(s.ia.cancelarDownload("sugerido"));
  EXPECT_FALSE(s.ia.sugestaoPendente);
  EXPECT_EQ(s.ia.geracaoDaSugestao, antes + 2);
  EXPECT_EQ(s.ia.avisoDaSugestao(), "");
  EXPECT_FALSE(s.ia.sugestaoEmDownload());
  EXPECT_FALSE(s.ia.baixador().porId("sugerido"));
  EXPECT_FALSE(fs::exists(part));
}

} // namespace operacoes_teste
