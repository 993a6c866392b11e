// A paired device's listing and reading of a project's files, on this
// computer and over SFTP: what is refused with which code, what is hidden,
// and the size bounds.
#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/projetos/arquivos_do_executor.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/fakes/sftp_falso.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using Mapa = nlohmann::ordered_json;

class AcessoDoExecutor : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    std::string modelo = (std::filesystem::temp_directory_path() / "executor-XXXXXX").string();
    base_ = g_mkdtemp(modelo.data());
    raiz_ = base_ + "/projeto";
    escrever("src/a.ts", "const a = 1;\n");
    escrever("Makefile", "all:\n");
    escrever("LEIA.TXT", "oi\n");
    escrever("foto.png", "png");
    escrever(".env.local", "SEGREDO=1\n");
    escrever("chaves/id_rsa.pub", "ssh-rsa\n");
    escrever("certificado.pem", "x\n");
    escrever(".ssh/config", "x\n");
    escrever("binario.txt", std::string("a\0b", 3));
    escrever("latin1.txt", "ma\xE7\xE3\n");
    escrever("../fora.txt", "fora\n");
    fs::create_symlink(base_ + "/fora.txt", raiz_ + "/link-fora.txt");
    fs::create_symlink(raiz_ + "/src", raiz_ + "/link-src");
    projeto_.nome = "projeto";
    projeto_.caminho = raiz_;
  }
  void TearDown() override {
    fs::remove_all(base_);
    ComPermissoes::TearDown();
  }

  void escrever(const std::string& relativo, const std::string& conteudo) {
    const fs::path p = fs::path(raiz_) / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << conteudo;
  }

  // The map, or "!" and the refusal's code.
  Mapa ler(const std::string& caminho, ClienteSftp* sftp = nullptr) { return pedir(true, caminho, sftp); }
  Mapa listar(const std::string& caminho, ClienteSftp* sftp = nullptr) { return pedir(false, caminho, sftp); }
  Mapa pedir(bool leitura, const std::string& caminho, ClienteSftp* sftp) {
    try {
      return base::rodar(leitura ? ArquivosDoExecutor::ler(projeto_, caminho, sftp)
                                 : ArquivosDoExecutor::listar(projeto_, caminho, sftp));
    } catch (const ErroDeFormato& e) {
      return std::string("!") + e.what();
    }
  }
  static std::vector<std::string> nomes(const Mapa& listagem) {
    std::vector<std::string> r;
    for (const auto& i : listagem["items"]) r.push_back(i["name"].get<std::string>() + (i["directory"].get<bool>() ? "/" : ""));
    return r;
  }

  std::string base_, raiz_;
  Projeto projeto_;
};

TEST_F(AcessoDoExecutor, ReadsOnlyKnownTextFilesInsideTheProjectAndRefusesTheRestWithTheirCodes) {
  const std::pair<std::string, std::string> casos[] = {
      {"", "!file_type_not_readable"},
      {"../fora.txt", "!invalid_relative_path"},
      {"/etc/passwd", "!invalid_relative_path"},
      {"C:/x.txt", "!invalid_relative_path"},
      {std::string("a\0.txt", 6), "!invalid_relative_path"},
      {".env.local", "!file_type_not_readable"},
      {"chaves/id_rsa.pub", "!file_type_not_readable"},
      {"certificado.pem", "!file_type_not_readable"},
      {"foto.png", "!file_type_not_readable"},
      {"nao-existe.txt", "!path_not_found"},
      {"link-fora.txt", "!path_outside_project"},
      {"binario.txt", "!binary_file_not_readable"},
      {"latin1.txt", "!file_not_utf8"},
  };
  for (const auto& [caminho, esperado] : casos) EXPECT_EQ(ler(caminho), esperado) << caminho;
  for (const char* legivel : {"Makefile", "LEIA.TXT", "link-src/a.ts", " src\\a.ts "})
    EXPECT_TRUE(ler(legivel)["ok"].get<bool>()) << legivel;
  EXPECT_EQ(ler("src/a.ts").dump(), Mapa({{"ok", true}, {"operation", "project.read"}, {"project", "projeto"},
                                          {"path", "src/a.ts"}, {"name", "a.ts"}, {"size", 13},
                                          {"content", "const a = 1;\n"}, {"truncated", false}})
                                        .dump());
  fs::create_directories(raiz_ + "/pasta.txt");
  EXPECT_EQ(ler("pasta.txt"), "!path_not_file");
}

TEST_F(AcessoDoExecutor, AReadStopsAt409600BytesAndACutThatSplitsACharacterIsNotUtf8) {
  escrever("exato.txt", std::string(409600, 'a'));
  escrever("maior.txt", std::string(409601, 'a'));
  escrever("partido.txt", std::string(409599, 'a') + "ã");
  const auto exato = ler("exato.txt");
  EXPECT_FALSE(exato["truncated"].get<bool>());
  EXPECT_EQ(exato["content"].get<std::string>().size(), 409600u);
  const auto maior = ler("maior.txt");
  EXPECT_TRUE(maior["truncated"].get<bool>());
  EXPECT_EQ(maior["content"].get<std::string>().size(), 409600u);
  EXPECT_EQ(maior["size"].get<int>(), 409601);
  EXPECT_EQ(ler("partido.txt"), "!file_not_utf8");
}

TEST_F(AcessoDoExecutor, AListingHidesSensitiveEntriesAndLinksOutAndPutsFoldersFirst) {
  const auto raiz = listar("");
  EXPECT_EQ(nomes(raiz), (std::vector<std::string>{"chaves/", "link-src/", "src/", "binario.txt", "foto.png",
                                                   "latin1.txt", "LEIA.TXT", "Makefile"}))
      << raiz.dump();
  EXPECT_FALSE(raiz["truncated"].get<bool>());
  const auto src = listar("src");
  EXPECT_EQ(src["items"].dump(),
            Mapa::array({{{"name", "a.ts"}, {"path", "src/a.ts"}, {"directory", false}, {"size", 13}, {"readable", true}}})
                .dump());
  EXPECT_EQ(listar(".ssh"), "!sensitive_path");
  EXPECT_EQ(listar("src/a.ts"), "!path_not_directory");
  EXPECT_EQ(listar("a/../b"), "!invalid_relative_path");

  for (int i = 0; i < 250; ++i) escrever("muitos/m" + std::to_string(i) + ".txt", "");
  for (int i = 0; i < 200; ++i) escrever("duzentos/d" + std::to_string(i) + ".txt", "");
  EXPECT_EQ(listar("muitos")["items"].size(), 200u);
  EXPECT_TRUE(listar("muitos")["truncated"].get<bool>());
  EXPECT_FALSE(listar("duzentos")["truncated"].get<bool>());
}

TEST_F(AcessoDoExecutor, TheFilesDenialAndTheFolderFenceComeBeforeAnyPath) {
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar));
  EXPECT_EQ(ler("../fora.txt"), "!files_permission_denied");
  EXPECT_EQ(listar(""), "!files_permission_denied");
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::perguntar));
  base::rodar(Permissoes::instance().adicionarPasta(base_ + "/outra"));
  base::rodar(Permissoes::instance().ligarCerca(true));
  EXPECT_EQ(ler("src/a.ts"), "!path_outside_allowed_folders");
  EXPECT_EQ(listar(""), "!path_outside_allowed_folders");
}

TEST_F(AcessoDoExecutor, OverSftpEveryComponentIsCheckedForLinksAndLinksAreHidden) {
  projeto_.onde = OndeMora::ssh;
  projeto_.caminho = raiz_ + "/";
  EXPECT_EQ(ler("src/a.ts"), "!remote_executor_offline");
  EXPECT_EQ(listar(""), "!remote_executor_offline");
  fakes::SftpFalso sftp;
  const auto lido = ler("src/a.ts", &sftp);
  EXPECT_EQ(lido["content"], "const a = 1;\n");
  EXPECT_EQ(lido["size"], 13);
  EXPECT_EQ(sftp.pedidos, (std::vector<std::string>{"stat " + raiz_ + "/src", "stat " + raiz_ + "/src/a.ts",
                                                    "stat " + raiz_ + "/src/a.ts", "read " + raiz_ + "/src/a.ts"}));
  EXPECT_EQ(ler("link-src/a.ts", &sftp), "!path_outside_project");
  EXPECT_EQ(listar("link-src", &sftp), "!path_outside_project");
  // A missing file fails with the server's own error, no refusal code.
  EXPECT_THROW(base::rodar(ArquivosDoExecutor::ler(projeto_, "nada.md", &sftp)), std::runtime_error);
  fs::create_directories(raiz_ + "/pasta.md");
  EXPECT_EQ(ler("pasta.md", &sftp), "!path_not_file");
  EXPECT_EQ(listar(".ssh", &sftp), "!sensitive_path");
  EXPECT_EQ(nomes(listar("", &sftp)), (std::vector<std::string>{"chaves/", "pasta.md/", "src/", "binario.txt",
                                                                "foto.png", "latin1.txt", "LEIA.TXT", "Makefile"}));
}

} // namespace
} // namespace zerezi
