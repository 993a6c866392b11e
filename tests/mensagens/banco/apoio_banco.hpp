#pragma once
// Small helpers of the inbox store's tests: a private folder, a program run
// to its end with its output, and hexadecimal.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>

namespace teste_banco {

class Pasta {
public:
  Pasta() {
    gchar* p = g_dir_make_tmp("banco-mensagens-XXXXXX", nullptr);
    caminho_ = p;
    g_free(p);
  }
  ~Pasta() {
    const gchar* argv[] = {"rm", "-rf", caminho_.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr);
  }
  Pasta(const Pasta&) = delete;
  Pasta& operator=(const Pasta&) = delete;
  const std::string& caminho() const { return caminho_; }

private:
  std::string caminho_;
};

struct Saida {
  int status = -1;
  std::string out;
  std::string err;
  bool ok() const { return status == 0; }
};

inline Saida rodar(const std::vector<std::string>& args) {
  std::vector<const gchar*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  Saida s;
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* erro = nullptr;
  if (g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                   &err, &status, &erro)) {
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    s.out = out ? out : "";
    s.err = err ? err : "";
  } else {
    s.err = erro ? erro->message : "spawn";
    if (erro) g_error_free(erro);
  }
  g_free(out);
  g_free(err);
  return s;
}

inline std::string hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (unsigned char c : bytes) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

inline std::string deHex(const std::string& h) {
  std::string r;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) r += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return r;
}

inline std::string aparar(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

inline std::string lerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline bool existe(const std::string& caminho) {
  struct stat st {};
  return ::stat(caminho.c_str(), &st) == 0;
}

inline unsigned modo(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

} // namespace teste_banco
