#include "ia_local/modelos_no_pc.hpp"

#include <gtest/gtest.h>
#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

// Named apart: the folder's tests may share one unity translation unit.
namespace modelos_teste {

using O = OrigemDoModelo;

std::string manifesto(const std::string& digest, const char* tipo = "application/vnd.ollama.image.model") {
  return std::string(R"({"schemaVersion":2,"layers":[)") +
         R"({"mediaType":"application/vnd.ollama.image.license","digest":"sha256:00"},)" +
         R"({"mediaType":")" + tipo + R"(","digest":")" + digest + R"(","size":9}]})";
}

struct ModelosNoPc : ::testing::Test {
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "modelos-XXXXXX").string();
    raiz = g_mkdtemp(modelo.data());
    pastas.home = raiz + "/casa";
    fs::create_directories(pastas.home);
  }
  void TearDown() override { fs::remove_all(raiz); }

  // A file under the home folder; "GGUF" first unless told otherwise.
  void arquivo(const std::string& relativo, std::size_t tamanho = 16, bool gguf = true) {
    const fs::path p = fs::path(pastas.home) / relativo;
    fs::create_directories(p.parent_path());
    std::string bytes(tamanho, 'x');
    if (gguf && tamanho >= 4) bytes.replace(0, 4, "GGUF");
    teste::escreverArquivo(p.string(), bytes);
  }
  void fifo(const std::string& relativo) {
    const fs::path p = fs::path(pastas.home) / relativo;
    fs::create_directories(p.parent_path());
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  }
  void texto(const std::string& relativo, const std::string& conteudo) {
    const fs::path p = fs::path(pastas.home) / relativo;
    fs::create_directories(p.parent_path());
    teste::escreverArquivo(p.string(), conteudo);
  }
  std::string em(const std::string& relativo) const { return (fs::path(pastas.home) / relativo).string(); }

  std::string raiz;
  PastasConhecidas pastas;
};

TEST_F(ModelosNoPc, TodasAsFontesNumaListaOrdenada) {
  // The application's own folder.
  arquivo("ZereziIA/modelos/Alpha-Q4_K_M.gguf", 10);
  arquivo("ZereziIA/modelos/sub/pasta/beta.GGUF", 20);
  arquivo("ZereziIA/modelos/mmproj-Alpha-f16.gguf");
  arquivo("ZereziIA/modelos/Alpha-MMPROJ.gguf");
  arquivo("ZereziIA/modelos/leia.txt");
  arquivo("ZereziIA/modelos/Gamma-00001-of-00003.gguf"); // two of three parts
  arquivo("ZereziIA/modelos/Gamma-00002-of-00003.gguf");
  arquivo("ZereziIA/modelos/Delta-00002-OF-00002.GGUF", 7);
  arquivo("ZereziIA/modelos/Delta-00001-OF-00002.GGUF", 5);
  // A whole file beside a stray part of another download of it.
  arquivo("ZereziIA/modelos/Omega.gguf", 30);
  arquivo("ZereziIA/modelos/Omega-00001-of-00002.gguf");
  fifo("ZereziIA/modelos/Cano.gguf");
  fs::create_symlink(em("ZereziIA/modelos/Alpha-Q4_K_M.gguf"), em("ZereziIA/modelos/Atalho.gguf"));
  arquivo("fora/Escondido.gguf");
  fs::create_directory_symlink(em("fora"), em("ZereziIA/modelos/ligada"));
  // LM Studio's two folders.
  arquivo(".lmstudio/models/pub/eps/Eps-Q8_0.gguf", 40);
  arquivo(".cache/lm-studio/models/Zeta.gguf", 50);
  // Ollama: one good manifest, then a missing blob, a blob that is not GGUF,
  // a blob that is a FIFO, a digest that tries to leave blobs/, no model layer,
  // and no JSON at all.
  const std::string hex(64, 'a');
  texto(".ollama/models/manifests/registry.ollama.ai/library/llama3/8b", manifesto("sha256:" + hex));
  arquivo(".ollama/models/blobs/sha256-" + hex, 60);
  texto(".ollama/models/manifests/registry.ollama.ai/library/qwen/7b", manifesto("sha256:" + std::string(64, 'b')));
  texto(".ollama/models/manifests/registry.ollama.ai/library/mistral/latest",
        manifesto("sha256:" + std::string(64, 'c')));
  arquivo(".ollama/models/blobs/sha256-" + std::string(64, 'c'), 60, false);
  texto(".ollama/models/manifests/registry.ollama.ai/library/cano/1b", manifesto("sha256:" + std::string(64, 'd')));
  fifo(".ollama/models/blobs/sha256-" + std::string(64, 'd'));
  fs::create_directories(em(".ollama/models/blobs/sha256-x"));
  texto(".ollama/models/manifests/x/fuga/1", manifesto("sha256:x/../../../../fora/Escondido.gguf"));
  texto(".ollama/models/manifests/x/sem/1", manifesto("sha256:" + hex, "application/vnd.ollama.image.template"));
  texto(".ollama/models/manifests/x/lixo/1", "{não é json");

  const auto modelos = procurarModelosNoPcAgora(pastas.pastaPadraoDeModelos(), pastas);
  const std::vector<ModeloNoPc> esperado = {
      {em("ZereziIA/modelos/Alpha-Q4_K_M.gguf"), "Alpha-Q4_K_M.gguf", 10, O::zerezi},
      {em("ZereziIA/modelos/sub/pasta/beta.GGUF"), "beta.GGUF", 20, O::zerezi},
      {em("ZereziIA/modelos/Delta-00001-OF-00002.GGUF"), "Delta-00001-OF-00002.GGUF", 12, O::zerezi},
      {em(".lmstudio/models/pub/eps/Eps-Q8_0.gguf"), "Eps-Q8_0.gguf", 40, O::lmStudio},
      {em(".ollama/models/blobs/sha256-" + hex), "llama3:8b", 60, O::ollama},
      {em("ZereziIA/modelos/Omega.gguf"), "Omega.gguf", 30, O::zerezi},
      {em(".cache/lm-studio/models/Zeta.gguf"), "Zeta.gguf", 50, O::lmStudio},
  };
  ASSERT_EQ(modelos.size(), esperado.size());
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    EXPECT_EQ(modelos[i].nome, esperado[i].nome) << i;
    EXPECT_EQ(modelos[i].caminho, esperado[i].caminho) << i;
    EXPECT_EQ(modelos[i].tamanho, esperado[i].tamanho) << esperado[i].nome;
    EXPECT_EQ(modelos[i].origem, esperado[i].origem) << esperado[i].nome;
  }

  // The third part completes Gamma: one model, the parts' sizes summed.
  arquivo("ZereziIA/modelos/Gamma-00003-of-00003.gguf", 4);
  const auto depois = base::rodar(procurarModelosNoPc(pastas.pastaPadraoDeModelos(), pastas));
  ASSERT_EQ(depois.size(), esperado.size() + 1);
  EXPECT_EQ(depois[4].nome, "Gamma-00001-of-00003.gguf");
  EXPECT_EQ(depois[4].tamanho, 16 + 16 + 4);
}

TEST_F(ModelosNoPc, OMesmoArquivoPorDuasFontesApareceUmaVez) {
  arquivo(".lmstudio/models/a/Modelo.gguf");
  texto(".ollama/models/manifests/r/l/m/t", manifesto("sha256:" + std::string(64, 'e')));
  arquivo(".ollama/models/blobs/sha256-" + std::string(64, 'e'));
  // The models folder set to LM Studio's (with a trailing slash), and Ollama's
  // folder named again by the environment.
  pastas.ambiente["OLLAMA_MODELS"] = em(".ollama/models");
  const auto modelos = procurarModelosNoPcAgora(em(".lmstudio/models/"), pastas);
  ASSERT_EQ(modelos.size(), 2u);
  EXPECT_EQ(modelos[0].nome, "m:t");
  EXPECT_EQ(modelos[1].nome, "Modelo.gguf");
  EXPECT_EQ(modelos[1].origem, O::zerezi);
}

TEST_F(ModelosNoPc, PastasConhecidas) {
  const std::string h = pastas.home;
  EXPECT_EQ(pastas.lmStudio(), (std::vector<std::string>{h + "/.lmstudio/models", h + "/.cache/lm-studio/models"}));
  EXPECT_EQ(pastas.pastaPadraoDeModelos(), h + "/ZereziIA/modelos");
  const std::vector<std::string> padrao = {h + "/.ollama/models", "/usr/share/ollama/.ollama/models"};
  pastas.ambiente["OLLAMA_MODELS"] = "";
  EXPECT_EQ(pastas.ollama(), padrao);
  pastas.ambiente["OLLAMA_MODELS"] = "/srv/ollama";
  EXPECT_EQ(pastas.ollama().front(), "/srv/ollama");
  EXPECT_EQ(pastas.ollama().size(), 3u);

  const PastasConhecidas doProcesso = PastasConhecidas::doProcesso();
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(doProcesso.home, home);
  ASSERT_TRUE(doProcesso.ambiente.count("HOME"));
  EXPECT_EQ(doProcesso.ambiente.at("HOME"), home);
}

TEST(ModeloNoPcApelido, Apelidos) {
  const std::pair<const char*, const char*> casos[] = {
      {"(beta) Model.gguf", "-beta-model"},
      {"()[]!.GGUF", "modelo-local"},
      {".gguf", "modelo-local"},
      {"Model-Q4_K_M-00001-of-00002.gguf", "model-q4_k_m"},
      {"Model-Q4_K_M.gguf", "model-q4_k_m"},
      {"MODEL-00003-OF-00009.GGUF", "model"},
      {"llama3:8b", "llama3:8b"},
      {"Qwen2.5 -- Coder__7B.gguf", "qwen2.5-coder__7b"},
      {"Modelo Ótimo.gguf", "modelo-timo"},
      {"a.gguf.gguf", "a.gguf"},
  };
  for (const auto& [nome, apelido] : casos) EXPECT_EQ(ModeloNoPc{.nome = nome}.apelido(), apelido) << nome;
}

TEST_F(ModelosNoPc, EhGgufSoEmArquivosComuns) {
  arquivo("bom.gguf", 4);
  arquivo("curto.gguf", 3);
  arquivo("outro.gguf", 16, false);
  fifo("cano.gguf");
  EXPECT_TRUE(ehGguf(em("bom.gguf")));
  EXPECT_FALSE(ehGguf(em("curto.gguf")));
  EXPECT_FALSE(ehGguf(em("outro.gguf")));
  EXPECT_FALSE(ehGguf(em("cano.gguf"))); // and returns at once
  EXPECT_FALSE(ehGguf(pastas.home));
  EXPECT_FALSE(ehGguf(em("nada.gguf")));
  EXPECT_FALSE(ehGguf("/dev/zero"));
}

TEST_F(ModelosNoPc, PastasQueNaoExistemNaoDaoModelos) {
  EXPECT_TRUE(procurarModelosNoPcAgora("", pastas).empty());
  EXPECT_TRUE(procurarModelosNoPcAgora(em("nao/existe"), pastas).empty());
  // A models folder that is itself a link to the real one is read.
  arquivo("disco/M.gguf");
  fs::create_directory_symlink(em("disco"), em("modelos"));
  ASSERT_EQ(procurarModelosNoPcAgora(em("modelos"), pastas).size(), 1u);
}

} // namespace modelos_teste
