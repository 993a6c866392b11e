// The relative paths a requester may name, their one form, and which of them
// name credentials or a repository's insides.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/projetos/arquivos_do_executor.hpp"

namespace zerezi {
namespace {

std::string normalizado(const std::string& caminho) {
  try {
    return ArquivosDoExecutor::normalizarRelativo(caminho);
  } catch (const std::invalid_argument& e) {
    return std::string("!") + e.what();
  }
}

std::string pecas(int quantas, std::size_t tamanho) {
  std::string r;
  for (int i = 0; i < quantas; ++i) r += (r.empty() ? "" : "/") + std::string(tamanho, 'a');
  return r;
}

TEST(ArquivosDoExecutor, RelativePathsAreCheckedAndPutInOneForm) {
  const std::string recusado = "!invalid_relative_path";
  const std::pair<std::string, std::string> casos[] = {
      {"  src\\app//main.ts \n", "src/app/main.ts"},
      {"a/b/", "a/b"},
      {"a\\\\b\\", "a/b"},
      {" \t ", ""},
      {"", ""},
      {".env.local", ".env.local"},
      {"a..b/c.", "a..b/c."},
      {"a/./b", recusado},
      {"../x", recusado},
      {"a/..", recusado},
      {"/etc/passwd", recusado},
      {"\\\\servidor\\x", recusado},
      {"C:x", recusado},
      {"z:/x", recusado},
      {std::string("a\0b", 3), recusado},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), recusado},
      // Four names of 254 and their slashes are 1019: 1024 in all, then 1025.
      {pecas(4, 254) + "/abcd", pecas(4, 254) + "/abcd"},
      {pecas(4, 254) + "/abcde", recusado},
      // Trimmed before it is measured.
      {"  " + pecas(4, 254) + "/abcd  ", pecas(4, 254) + "/abcd"},
      // A character outside the basic plane counts twice, as the requester counts.
      {std::string(127, 'x') + "\xF0\x9F\x98\x80", std::string(127, 'x') + "\xF0\x9F\x98\x80"},
      {std::string(254, 'x') + "\xF0\x9F\x98\x80", recusado},
  };
  for (const auto& [caminho, esperado] : casos) EXPECT_EQ(normalizado(caminho), esperado) << caminho;
}

TEST(ArquivosDoExecutor, CredentialsAndRepositoryInsidesAreSensitive) {
  const std::pair<const char*, bool> casos[] = {
      {".ssh/config", true},
      {"projeto/.git/HEAD", true},
      {"a/.AWS/x", true},
      {".env", true},
      {".env.local", true},
      {"config/credentials.json", true},
      {"deploy/id_ed25519.pub", true},
      {"id_rsa", true},
      {"home/.git-credentials", true},
      {".npmrc", true},
      {"certs/server.PEM", true},
      {"chaves/loja.p12", true},
      {"cofre.kdbx", true},
      {"Segredos/a.txt", true},
      {"app/secrets.yaml", true},
      {"src/environment.ts", false},
      {"docs/keys.md", false},
      {".envrc", false},
      {".github/workflows/ci.yml", false},
      {".gitignore", false},
      {".pem", false},
      {"pem/leia.txt", false},
      {"segredosdojogo.txt", false},
      {"", false},
  };
  for (const auto& [caminho, esperado] : casos) EXPECT_EQ(ArquivosDoExecutor::sensivel(caminho), esperado) << caminho;
  EXPECT_THROW(ArquivosDoExecutor::sensivel("../.ssh/id_rsa"), std::invalid_argument);
}

} // namespace
} // namespace zerezi
