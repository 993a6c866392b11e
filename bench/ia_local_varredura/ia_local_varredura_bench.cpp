// The models on this computer, found and their headers read: 200 GGUF files
// over a few folders (the application's own, its subfolders and LM Studio's),
// each header holding a 150,000-entry token list, a few numbers and some
// tensor bytes after it. The scan plus one header read per model runs from
// the main loop while a 1 ms probe records the longest gap; beside it, a bare
// stat walk of the same folders. Reported: wall time, bytes read
// (/proc/self/io rchar) and the gap. Goal: no gap over 16 ms.
//
// BANCO_MODELOS=<n> writes another number of files; BANCO_TOKENS=<n> another
// vocabulary size.
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "ia_local/cabecalho_gguf.hpp"
#include "ia_local/modelos_no_pc.hpp"

using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double msDesde(Relogio::time_point t0) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
}

std::uint64_t bytesLidos() {
  std::ifstream f("/proc/self/io");
  std::string chave;
  std::uint64_t valor = 0;
  while (f >> chave >> valor)
    if (chave == "rchar:") return valor;
  return 0;
}

// Just enough GGUF: version 3, little-endian, the pairs a llama header has.
class Escritor {
public:
  Escritor() {
    bytes_.append("GGUF", 4);
    u32(3);
    u64(1); // one tensor
    posPares_ = bytes_.size();
    u64(0);
  }
  Escritor& u32(std::uint32_t v) { return cru(&v, 4); }
  Escritor& u64(std::uint64_t v) { return cru(&v, 8); }
  Escritor& texto(const std::string& s) {
    u64(s.size());
    bytes_ += s;
    return *this;
  }
  Escritor& inteiro(const std::string& chave, std::uint32_t v) {
    texto(chave).u32(4).u32(v);
    return contar();
  }
  Escritor& textoEm(const std::string& chave, const std::string& v) {
    texto(chave).u32(8).texto(v);
    return contar();
  }
  Escritor& tokens(std::size_t n) {
    texto("tokenizer.ggml.tokens").u32(9).u32(8).u64(n);
    for (std::size_t i = 0; i < n; ++i) texto("▁tok" + std::to_string(i));
    return contar();
  }
  // One F32 tensor of `bytes`, aligned to 32 as the format asks.
  Escritor& tensor(std::size_t bytes) {
    texto("token_embd.weight").u32(1).u64(bytes / 4).u32(0).u64(0);
    bytes_.resize((bytes_.size() + 31) / 32 * 32, '\0');
    bytes_.append(bytes, '\x11');
    return *this;
  }
  Escritor& cru(const void* p, std::size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

private:
  Escritor& contar() {
    ++pares_;
    std::memcpy(bytes_.data() + posPares_, &pares_, 8);
    return *this;
  }
  std::string bytes_;
  std::size_t posPares_ = 0;
  std::uint64_t pares_ = 0;
};

constexpr std::uintmax_t kPesosEsparsos = 64ull * 1024 * 1024;

std::vector<std::string> escreverModelos(const std::string& home, int quantos, std::size_t tokens) {
  const std::string arquivo = Escritor()
                                  .textoEm("general.architecture", "llama")
                                  .inteiro("llama.block_count", 32)
                                  .inteiro("llama.context_length", 8192)
                                  .inteiro("llama.embedding_length", 4096)
                                  .inteiro("llama.attention.head_count", 32)
                                  .inteiro("llama.attention.head_count_kv", 8)
                                  .tokens(tokens)
                                  .tensor(256 * 1024)
                                  .bytes();
  const std::vector<std::string> pastas = {
      home + "/ZereziIA/modelos",
      home + "/ZereziIA/modelos/familia-a",
      home + "/ZereziIA/modelos/familia-b/v2",
      home + "/.lmstudio/models/pub/repo",
      home + "/.cache/lm-studio/models/outro",
  };
  std::vector<std::string> raizes = {home + "/ZereziIA/modelos", home + "/.lmstudio/models",
                                     home + "/.cache/lm-studio/models"};
  for (int i = 0; i < quantos; ++i) {
    const fs::path p = fs::path(pastas[static_cast<std::size_t>(i) % pastas.size()]) /
                       ("Modelo-" + std::to_string(i) + "-Q4_K_M.gguf");
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << arquivo;
    // The rest of the weights as a hole: a real file's size at no disk cost,
    // and any read of it would show in the bytes read.
    fs::resize_file(p, arquivo.size() + kPesosEsparsos);
  }
  return raizes;
}

struct Medida {
  double ms = 0;
  std::uint64_t bytes = 0;
  double lacuna = 0;
  std::size_t modelos = 0, cabecalhos = 0;
};

base::Tarefa<Medida> varrerELer(std::string pasta, zerezi::PastasConhecidas pastas) {
  Medida m;
  auto achar = zerezi::procurarModelosNoPc(std::move(pasta), std::move(pastas));
  const auto modelos = co_await std::move(achar);
  m.modelos = modelos.size();
  // One after another, as the service reads them.
  for (const auto& modelo : modelos) {
    auto ler = zerezi::LeitorGguf::ler(modelo.caminho);
    if (auto c = co_await std::move(ler)) m.cabecalhos += c->camadas == 32 ? 1 : 0;
  }
  co_return m;
}

} // namespace

int main() {
  std::string modelo = (std::filesystem::temp_directory_path() / "varredura-XXXXXX").string();
  const char* raiz = g_mkdtemp(modelo.data());
  if (!raiz) return 1;
  const int quantos = std::getenv("BANCO_MODELOS") ? std::atoi(std::getenv("BANCO_MODELOS")) : 200;
  const std::size_t tokens =
      std::getenv("BANCO_TOKENS") ? std::strtoull(std::getenv("BANCO_TOKENS"), nullptr, 10) : 150000;
  const auto raizes = escreverModelos(raiz, quantos, tokens);
  zerezi::PastasConhecidas pastas;
  pastas.home = raiz;
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(raiz))
    if (e.is_regular_file()) total += e.file_size();
  std::printf("ia_local_varredura: %d GGUF files, %zu tokens each, %.1f MB each (%.1f MB of header and tensor "
              "bytes, the rest a hole; warm cache)\n",
              quantos, tokens, static_cast<double>(total) / quantos / 1e6,
              static_cast<double>(total / static_cast<std::uintmax_t>(std::max(quantos, 1)) - kPesosEsparsos) / 1e6);

  bancada::Figura bare, bareBytes;
  std::size_t vistos = 0;
  for (int i = 0; i < 5; ++i) {
    const auto b0 = bytesLidos();
    const auto t0 = Relogio::now();
    vistos = 0;
    for (const auto& r : raizes) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(r, ec), fim; !ec && it != fim; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++vistos;
      }
    }
    bare.somar(msDesde(t0));
    bareBytes.somar(static_cast<double>(bytesLidos() - b0));
  }
  std::printf("  %-36s %9.1f ms median, %10.0f bytes read (%zu files)\n", "stat walk, bare", bare.mediana(),
              bareBytes.mediana(), vistos);

  bancada::Figura soScan, soScanBytes;
  for (int i = 0; i < 5; ++i) {
    const auto b0 = bytesLidos();
    const auto t0 = Relogio::now();
    vistos = base::rodar(zerezi::procurarModelosNoPc(raiz + std::string("/ZereziIA/modelos"), pastas)).size();
    soScan.somar(msDesde(t0));
    soScanBytes.somar(static_cast<double>(bytesLidos() - b0));
  }
  std::printf("  %-36s %9.1f ms median, %10.0f bytes read (%zu models)\n", "scan alone (procurarModelosNoPc)",
              soScan.mediana(), soScanBytes.mediana(), vistos);

  bancada::Figura tempo, bytes, lacunas;
  Medida m;
  for (int i = 0; i < 3; ++i) {
    bancada::MaiorLacuna lacuna;
    // Let the probe settle before measuring.
    const auto assentar = Relogio::now();
    while (msDesde(assentar) < 20) g_main_context_iteration(nullptr, FALSE);
    lacuna.ms = 0;
    lacuna.ultima = Relogio::now();
    const auto b0 = bytesLidos();
    const auto t0 = Relogio::now();
    m = base::rodar(varrerELer(raiz + std::string("/ZereziIA/modelos"), pastas));
    tempo.somar(msDesde(t0));
    bytes.somar(static_cast<double>(bytesLidos() - b0));
    lacunas.somar(lacuna.ms);
  }
  std::printf("  %-36s %9.1f ms median, %10.0f bytes read (%zu models, %zu headers)\n", "scan + one header read each",
              tempo.mediana(), bytes.mediana(), m.modelos, m.cabecalhos);
  std::printf("  %-36s %9.1fx the stat walk, %.0f bytes per model\n", "",
              tempo.mediana() / std::max(bare.mediana(), 0.001), bytes.mediana() / static_cast<double>(std::max<std::size_t>(m.modelos, 1)));
  const double pior = lacunas.pior();
  std::printf("  %-36s %9.1f ms longest loop gap (goal 16): %s\n", "  meanwhile", pior, pior <= 16 ? "met" : "MISSED");

  std::error_code ec;
  fs::remove_all(raiz, ec);
  return m.modelos == static_cast<std::size_t>(quantos) && m.cabecalhos == m.modelos ? 0 : 1;
}
