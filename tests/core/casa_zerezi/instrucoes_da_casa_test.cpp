#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/casa_zerezi/casa_zerezi.hpp"

namespace fs = std::filesystem;

namespace {

// A home with its .zerezi folder and a project folder beside it; HOME points
// at the home for the fixture's life.
class InstrucoesDaCasa : public ::testing::Test {
protected:
  void SetUp() override {
    char* raiz = g_dir_make_tmp("instrucoes-XXXXXX", nullptr);
    ASSERT_NE(raiz, nullptr);
    raiz_ = raiz;
    g_free(raiz);
    casa_ = raiz_ / "pessoa";
    projeto_ = raiz_ / "projeto";
    fs::create_directories(casa_ / ".zerezi");
    fs::create_directories(projeto_);
    if (const char* h = g_getenv("HOME")) antigo_ = h;
    g_setenv("HOME", casa_.c_str(), TRUE);
  }
  void TearDown() override {
    g_setenv("HOME", antigo_.c_str(), TRUE);
    fs::remove_all(raiz_);
  }

  static void escrever(const fs::path& caminho, const std::string& texto) {
    fs::create_directories(caminho.parent_path());
    std::ofstream(caminho, std::ios::binary) << texto;
  }
  void noProjeto(const std::string& relativo, const std::string& texto) { escrever(projeto_ / relativo, texto); }

  std::string ler(std::vector<std::string> diretorios = {}, std::optional<bool> agentes = std::nullopt,
                  bool comProjeto = true) {
    lidos_.clear();
    std::optional<std::string> pasta;
    if (comProjeto) pasta = projeto_.string();
    return base::rodar(zerezi::CasaZerezi::instrucoes([this](const std::string& r) { lidos_.push_back(r); },
                                                      std::move(diretorios), agentes, pasta));
  }

  fs::path raiz_, casa_, projeto_;
  std::string antigo_;
  std::vector<std::string> lidos_;
};

// The headings of the blocks, in order.
std::vector<std::string> titulos(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < texto.size()) {
    const std::size_t fim = texto.find('\n', i);
    const std::string linha = texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
    if (linha.rfind("# ", 0) == 0) r.push_back(linha.substr(2));
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  return r;
}

} // namespace

TEST_F(InstrucoesDaCasa, GathersTheFilesInTheirOrderUnderTheirHeadings) {
  escrever(casa_ / ".zerezi/ZEREZI.md", "maquina");
  for (const char* f : {".zerezi/ZEREZI.md", "ZEREZI.md", "AGENTS.md", "CLAUDE.md", ".cursorrules",
                        ".github/copilot-instructions.md", ".zerezi/NOTAS.md", "src/ZEREZI.md", "src/.zerezi/ZEREZI.md",
                        "src/app/ZEREZI.md", "src/app/.zerezi/ZEREZI.md", "src/AGENTS.md", "src/app/AGENTS.md"})
    noProjeto(f, std::string("texto de ") + f);
  noProjeto("src/app/main.cpp", "int main() {}");

  struct Caso {
    std::optional<bool> agentes;
    std::vector<std::string> esperados;
  };
  const std::vector<std::string> raiz = {"Instruções desta máquina", "Instruções deste projeto",
                                         "Instruções da raiz do projeto"};
  const std::vector<std::string> assistentes = {"CLAUDE.md deste projeto", ".cursorrules deste projeto",
                                                ".github/copilot-instructions.md deste projeto"};
  auto juntar = [](std::vector<std::vector<std::string>> partes) {
    std::vector<std::string> r;
    for (auto& p : partes) r.insert(r.end(), p.begin(), p.end());
    return r;
  };
  const std::vector<Caso> casos = {
      {std::nullopt,
       juntar({raiz, {"AGENTS.md deste projeto"}, assistentes,
               {"Instruções de src", "Instruções de src", "Instruções de src/app", "Instruções de src/app",
                "O que já foi aprendido neste projeto"}})},
      {true, juntar({raiz, {"AGENTS.md deste projeto"}, assistentes,
                     {"Instruções de src", "Instruções de src", "AGENTS.md de src", "Instruções de src/app",
                      "Instruções de src/app", "AGENTS.md de src/app", "O que já foi aprendido neste projeto"}})},
      {false, juntar({raiz, assistentes,
                      {"Instruções de src", "Instruções de src", "Instruções de src/app", "Instruções de src/app",
                       "O que já foi aprendido neste projeto"}})},
  };
  for (const auto& c : casos) {
    // A file and its folder, a relative and an absolute entry: one folder, once.
    const std::string texto =
        ler({"src/app/main.cpp", (projeto_ / "src/app").string(), "", "../fora", "/tmp"}, c.agentes);
    EXPECT_EQ(titulos(texto), c.esperados) << (c.agentes ? (*c.agentes ? "sim" : "não") : "ausente");
  }
  // The .zerezi file of a folder comes before its plain one; blocks are apart by a blank line.
  const std::string texto = ler({"src"});
  EXPECT_NE(texto.find("# Instruções de src\ntexto de src/.zerezi/ZEREZI.md\n\n# Instruções de src\ntexto de "
                       "src/ZEREZI.md"),
            std::string::npos);
  EXPECT_EQ(texto.rfind("# Instruções desta máquina\nmaquina\n\n", 0), 0u);
  // Only the project's own files are reported, relative and with "/".
  EXPECT_EQ(lidos_, (std::vector<std::string>{".zerezi/ZEREZI.md", "ZEREZI.md", "AGENTS.md", "CLAUDE.md",
                                              ".cursorrules", ".github/copilot-instructions.md",
                                              "src/.zerezi/ZEREZI.md", "src/ZEREZI.md", ".zerezi/NOTAS.md"}));
}

TEST_F(InstrucoesDaCasa, LeavesOutWhatEscapesIsTooBigOrSaysNothing) {
  escrever(raiz_ / "fora.md", "segredo de fora");
  fs::create_symlink(raiz_ / "fora.md", projeto_ / "ZEREZI.md");
  noProjeto("AGENTS.md", std::string(300000, 'a'));
  noProjeto(".cursorrules", " \n\t \n");
  noProjeto("CLAUDE.md", std::string(20000, 'c'));
  escrever(raiz_ / "fora/ZEREZI.md", "pasta de fora");

  const std::string texto = ler({"../fora"});
  EXPECT_EQ(titulos(texto), (std::vector<std::string>{"CLAUDE.md deste projeto"}));
  EXPECT_EQ(texto, "# CLAUDE.md deste projeto\n" + std::string(16000, 'c') + "\n[... cortado ...]");
  EXPECT_EQ(texto.find("fora"), std::string::npos);
  EXPECT_EQ(lidos_, (std::vector<std::string>{"CLAUDE.md"}));
}

TEST_F(InstrucoesDaCasa, WithoutAProjectOnlyTheMachineFileCountsAndIsNeverReported) {
  noProjeto("ZEREZI.md", "do projeto");
  EXPECT_EQ(ler({}, std::nullopt, false), "");
  escrever(casa_ / ".zerezi/ZEREZI.md", "  maquina  \n");
  EXPECT_EQ(ler({"src"}, true, false), "# Instruções desta máquina\nmaquina");
  EXPECT_TRUE(lidos_.empty());
}

TEST_F(InstrucoesDaCasa, AProjectThatIsTheHomeReadsTheMachineFileOnce) {
  escrever(casa_ / ".zerezi/ZEREZI.md", "maquina");
  lidos_.clear();
  const std::string texto = base::rodar(zerezi::CasaZerezi::instrucoes(
      [this](const std::string& r) { lidos_.push_back(r); }, {".zerezi"}, std::nullopt, casa_.string()));
  EXPECT_EQ(texto, "# Instruções desta máquina\nmaquina");
}

// What goes into the prompt leaves the computer: secrets never do, and a
// folder of the project that is a link to elsewhere brings nothing in.
TEST_F(InstrucoesDaCasa, RemovesSecretsAndFollowsNoFolderLinkOut) {
  const std::string chave = "sk-" + std::string(24, 'A');
  noProjeto("CLAUDE.md", "use a chave " + chave + " no deploy");
  escrever(raiz_ / "fora/ZEREZI.md", "pasta de fora");
  fs::create_symlink(raiz_ / "fora", projeto_ / "atalho");

  const std::string texto = ler({"atalho"}, true);
  EXPECT_EQ(titulos(texto), (std::vector<std::string>{"CLAUDE.md deste projeto"}));
  EXPECT_EQ(texto.find(chave), std::string::npos);
  EXPECT_NE(texto.find("no deploy"), std::string::npos);
  EXPECT_EQ(texto.find("pasta de fora"), std::string::npos);
  EXPECT_EQ(lidos_, (std::vector<std::string>{"CLAUDE.md"}));
}
