#include "tests/comum/repositorio_grande.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <glib.h>

namespace teste {
namespace {

namespace fs = std::filesystem;

// Bump when the layout changes, so a kept folder is made again.
constexpr const char* kVersao = "1";
constexpr int kPacotes = 120;
constexpr int kModulos = 10;
constexpr int kPorModulo = 25;  // 120 × 10 × 25 = 30,000 files with the extras below
constexpr int kBinarios = 100;
constexpr std::size_t kBytesBinario = 200 * 1024;

struct Sorteio {
  std::uint64_t s;
  std::uint64_t proximo() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};

void gravar(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
  if (!f) throw std::runtime_error("repositorio grande: nao gravou " + p.string());
}

// Source-like lines; each file starts with its own path so no two blobs are
// alike, as in a real tree.
std::string textoDoArquivo(const std::string& nome, Sorteio& s) {
  static const char* kLinhas[] = {
      "  for (std::size_t i = 0; i < itens.size(); ++i) total += itens[i].peso;\n",
      "  if (!resultado.ok()) return erro(\"falhou ao ler o arquivo\");\n",
      "// Keeps the order the person chose, even after a reload.\n",
      "  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(8);\n",
      "  mapa[chave] = valor; // the last one wins\n",
      "  std::string linha; while (std::getline(entrada, linha)) linhas.push_back(linha);\n",
      "}\n\nint calcular_" ,
      "(int a, int b) {\n  return a * 31 + b;\n",
  };
  std::string r = "// " + nome + "\n";
  const std::size_t alvo = 2000 + s.proximo() % 8500;
  while (r.size() < alvo) {
    const auto& l = kLinhas[s.proximo() % (sizeof kLinhas / sizeof *kLinhas)];
    r += l;
    if (r.back() == '_') r += std::to_string(s.proximo() % 100000);
  }
  return r;
}

std::string binario(Sorteio& s) {
  std::string r(kBytesBinario, '\0');
  for (std::size_t i = 0; i + 8 <= r.size(); i += 8) {
    const std::uint64_t v = s.proximo();
    std::memcpy(&r[i], &v, 8);
  }
  return r;
}

void git(const fs::path& pasta, const std::string& args) {
  const std::string comando = "git -C '" + pasta.string() + "' -c user.name=teste -c user.email=teste@exemplo.invalid "
                              "-c core.compression=1 -c gc.auto=0 " + args + " >/dev/null 2>&1";
  if (std::system(comando.c_str()) != 0) throw std::runtime_error("repositorio grande: falhou git " + args);
}

void fazer(const fs::path& pasta) {
  fs::create_directories(pasta);
  Sorteio s{0x9e3779b97f4a7c15ull};
  int feitos = 0;
  for (int p = 0; p < kPacotes; ++p)
    for (int m = 0; m < kModulos; ++m) {
      char rel[64];
      std::snprintf(rel, sizeof rel, "pacotes/p%03d/modulo%02d", p, m);
      fs::create_directories(pasta / rel);
      for (int a = 0; a < kPorModulo; ++a, ++feitos) {
        char nome[96];
        const bool bin = feitos % (kPacotes * kModulos * kPorModulo / kBinarios) == 7;
        std::snprintf(nome, sizeof nome, "%s/arquivo%03d.%s", rel, a, bin ? "bin" : "cpp");
        gravar(pasta / nome, bin ? binario(s) : textoDoArquivo(nome, s));
      }
    }
  gravar(pasta / "LEIA-ME.md", "# Projeto grande\n\nGerado para os testes.\n");
  fs::create_symlink("LEIA-ME.md", pasta / "ligacao-para-leia-me");
  fs::create_directories(pasta / "pasta com espaço");
  gravar(pasta / "pasta com espaço" / "relatório de ação.txt", "Relatório com nome acentuado.\n");
  git(pasta, "init -q -b main");
  git(pasta, "add -A");
  git(pasta, "commit -q -m inicial");
  gravar(pasta / ".git" / "zerezi-pronto", kVersao);
}

std::string pastaPadrao() {
  if (const char* p = std::getenv("ZEREZI_REPOSITORIO_GRANDE"); p && *p) return p;
  return (fs::path(g_get_tmp_dir()) / ("zerezi-repositorio-grande-" + std::to_string(::getuid()))).string();
}

bool pronto(const fs::path& pasta) {
  std::ifstream f(pasta / ".git" / "zerezi-pronto");
  std::string v;
  return f && std::getline(f, v) && v == kVersao;
}

RepositorioGrande preparar() {
  RepositorioGrande r;
  r.pasta = pastaPadrao();
  r.arquivos = static_cast<std::size_t>(kPacotes) * kModulos * kPorModulo + 3;
  r.texto = "pacotes/p042/modulo03/arquivo011.cpp";
  r.binario = "pacotes/p000/modulo00/arquivo007.bin";
  r.ligacao = "ligacao-para-leia-me";
  r.nomeEstranho = "pasta com espaço/relatório de ação.txt";
  const fs::path pasta = r.pasta;
  fs::create_directories(pasta.parent_path());
  // Processes of one run wait for the first one to finish making it.
  const std::string trava = r.pasta + ".trava";
  const int fd = ::open(trava.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) throw std::runtime_error("repositorio grande: sem trava " + trava);
  try {
    if (!pronto(pasta)) {
      const fs::path temp = r.pasta + ".fazendo-" + std::to_string(::getpid());
      std::error_code ec;
      fs::remove_all(temp, ec);
      fs::remove_all(pasta, ec);
      fazer(temp);
      fs::rename(temp, pasta);
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return r;
}

} // namespace

const RepositorioGrande& repositorioGrande() {
  static const RepositorioGrande r = preparar();
  return r;
}

void copiarRepositorioGrande(const std::string& destino) {
  const auto& r = repositorioGrande();
  if (fs::exists(destino)) throw std::runtime_error("repositorio grande: destino existe " + destino);
  fs::copy(r.pasta, destino, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

} // namespace teste
