#pragma once
// Runs a reference program (argument vector, no shell) to its end: its
// output when it succeeds, or none; `tempo`, when given, gets its seconds.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace bancada {

inline std::optional<std::string> executar(const std::vector<std::string>& args, double* tempo = nullptr) {
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &erro);
  if (!p) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), erro->message);
    g_error_free(erro);
    return std::nullopt;
  }
  gchar* saida = nullptr;
  g_subprocess_communicate_utf8(p, nullptr, nullptr, &saida, nullptr, nullptr);
  if (tempo) *tempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const bool ok = g_subprocess_get_successful(p);
  std::string r = saida ? saida : "";
  g_free(saida);
  g_object_unref(p);
  if (!ok) return std::nullopt;
  return r;
}

} // namespace bancada
