#include "tests/core/oficial/apoio_do_plano.hpp"

#include <filesystem>

#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace teste_plano {

namespace fs = std::filesystem;
using teste_cofre::escrever;

std::string pacoteCodexFalso(const std::string& base, const std::string& bin, const std::string& nativo,
                             const std::string& versaoDoPacote) {
  const std::string escopo = base + "/pacote/node_modules/@openai";
  fs::create_directories(escopo + "/codex/bin");
  escrever(escopo + "/codex/package.json",
           "{\"name\":\"@openai/codex\",\"version\":\"" + versaoDoPacote + "\",\"bin\":{\"codex\":\"bin/codex.js\"}}");
  escrever(escopo + "/codex/bin/codex.js", "#!/bin/sh\necho 'the launcher must not run'\nexit 9\n", 0755);
  const std::string pastaNativa = escopo + "/codex-linux-x64/vendor/x86_64-unknown-linux-musl/bin";
  fs::create_directories(pastaNativa);
  escrever(pastaNativa + "/codex", "#!/bin/sh\n" + nativo, 0755);
  fs::create_directories(bin);
  std::error_code erro;
  fs::remove(bin + "/codex", erro);
  fs::create_symlink(escopo + "/codex/bin/codex.js", bin + "/codex");
  return pastaNativa + "/codex";
}

void entradaCodexFalsa(const std::string& pasta) {
  fs::create_directories(pasta);
  escrever(pasta + "/auth.json",
           R"({"auth_mode":"chatgpt","tokens":{"access_token":"acesso-1","id_token":"id-1","refresh_token":"renovar-1","account_id":"conta-1"},"last_refresh":"2026-01-01T00:00:00Z"})");
}

} // namespace teste_plano
