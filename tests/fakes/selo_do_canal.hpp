#pragma once
// The independent side of the channel's and the queue keys' crypto: runs
// tests/fakes/selo_do_canal.py (python3-cryptography). A test that includes
// this defines ZEREZI_RAIZ as the source tree and skips, with the reason,
// when the module is missing.
#include <glib.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fakes {

namespace selo_detalhe {
inline bool rodar(const std::vector<std::string>& args, std::string& saida, std::string& erros) {
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  const bool ok = g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                               nullptr, &out, &err, &status, &erro);
  saida = out ? out : "";
  erros = err ? err : (erro ? erro->message : "");
  g_free(out);
  g_free(err);
  if (erro) g_error_free(erro);
  return ok && g_spawn_check_wait_status(status, nullptr);
}
} // namespace selo_detalhe

// Empty when python3 with `cryptography` is here; otherwise why not.
inline const std::string& motivoSemSeloIndependente() {
  static const std::string motivo = [] {
    std::string saida, erros;
    if (selo_detalhe::rodar({"python3", "-c", "import cryptography"}, saida, erros)) return std::string();
    return "python3-cryptography ausente (scripts/install-deps.sh o instala): " + erros;
  }();
  return motivo;
}

// The script's answer, without the final line break; throws with its
// standard error when it fails.
inline std::string seloIndependente(const std::vector<std::string>& args) {
  std::vector<std::string> tudo{"python3", ZEREZI_RAIZ "/tests/fakes/selo_do_canal.py"};
  tudo.insert(tudo.end(), args.begin(), args.end());
  std::string saida, erros;
  if (!selo_detalhe::rodar(tudo, saida, erros)) throw std::runtime_error("selo_do_canal.py falhou: " + erros);
  while (!saida.empty() && saida.back() == '\n') saida.pop_back();
  return saida;
}

} // namespace fakes
