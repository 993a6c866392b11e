#include <filesystem>
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/cabecalho_gguf.hpp"
#include "tests/comum/arquivos.hpp"

using namespace zerezi;

// Named for this file: a unity batch shares its anonymous namespace.
namespace teste_gguf {
namespace {

// Writes GGUF headers byte by byte, little-endian.
class Escritor {
public:
  explicit Escritor(std::uint32_t versao = 3, const char* magica = "GGUF") {
    bytes_.append(magica, 4);
    u32(versao);
    u64(0); // tensors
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

  // A pair whose value is written by `valor` after its type.
  Escritor& par(const std::string& chave, std::uint32_t tipo, const std::function<void(Escritor&)>& valor) {
    texto(chave);
    u32(tipo);
    valor(*this);
    ++pares_;
    std::memcpy(bytes_.data() + posPares_, &pares_, 8);
    return *this;
  }
  Escritor& inteiro(const std::string& chave, std::uint32_t v) {
    return par(chave, 4, [v](Escritor& e) { e.u32(v); });
  }
  Escritor& textoEm(const std::string& chave, const std::string& v) {
    return par(chave, 8, [v](Escritor& e) { e.texto(v); });
  }
  Escritor& listaU32(const std::string& chave, const std::vector<std::uint32_t>& v) {
    return par(chave, 9, [v](Escritor& e) {
      e.u32(4).u64(v.size());
      for (auto x : v) e.u32(x);
    });
  }
  // A vocabulary as real models carry it: tokens, their scores and types.
  Escritor& vocabulario(std::size_t n) {
    par("tokenizer.ggml.tokens", 9, [n](Escritor& e) {
      e.u32(8).u64(n);
      for (std::size_t i = 0; i < n; ++i) e.texto("tok" + std::to_string(i));
    });
    par("tokenizer.ggml.scores", 9, [n](Escritor& e) {
      e.u32(6).u64(n);
      for (std::size_t i = 0; i < n; ++i) e.cru("\0\0\x80\x3f", 4);
    });
    return par("tokenizer.ggml.token_type", 9, [n](Escritor& e) {
      e.u32(5).u64(n);
      for (std::size_t i = 0; i < n; ++i) e.u32(1);
    });
  }
  Escritor& llama() {
    textoEm("general.architecture", "llama");
    inteiro("llama.block_count", 32);
    inteiro("llama.context_length", 8192);
    inteiro("llama.embedding_length", 4096);
    inteiro("llama.attention.head_count", 32);
    return inteiro("llama.attention.head_count_kv", 8);
  }

  // Overrides the pair count the header announces.
  Escritor& anunciar(std::uint64_t pares) {
    std::memcpy(bytes_.data() + posPares_, &pares, 8);
    return *this;
  }
  Escritor& cru(const void* p, std::size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

private:
  std::string bytes_;
  std::size_t posPares_ = 0;
  std::uint64_t pares_ = 0;
};

// What every thread of this process has read so far.
std::uint64_t bytesLidosPeloProcesso() {
  const std::string io = teste::lerArquivo("/proc/self/io");
  const auto pos = io.find("rchar: ");
  return pos == std::string::npos ? 0 : std::stoull(io.substr(pos + 7));
}

struct Gguf : ::testing::Test {
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "gguf-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
  }
  void TearDown() override {
    g_autofree char* cmd = g_strdup_printf("rm -rf '%s'", pasta.c_str());
    ASSERT_EQ(system(cmd), 0);
  }
  std::optional<CabecalhoGguf> ler(const std::string& bytes) {
    const std::string caminho = pasta + "/modelo.gguf";
    teste::escreverArquivo(caminho, bytes);
    return base::rodar(LeitorGguf::ler(caminho));
  }
  std::string pasta;
};

const CabecalhoGguf kLlama{.camadas = 32, .contextoMaximo = 8192, .kvPorToken = 131072};

struct Caso {
  const char* nome;
  std::function<std::string()> arquivo;
  std::optional<CabecalhoGguf> esperado;
};

TEST_F(Gguf, HeadersGiveTheirFiguresOrNothing) {
  const std::vector<Caso> casos = {
      {"llama with its vocabulary", [] { return Escritor().llama().vocabulario(100).bytes(); }, kLlama},
      {"version 2 is read", [] { return Escritor(2).llama().bytes(); }, kLlama},
      {"version 1 is refused", [] { return Escritor(1).llama().bytes(); }, std::nullopt},
      {"wrong magic", [] { return Escritor(3, "GGML").llama().bytes(); }, std::nullopt},
      {"empty file", [] { return std::string(); }, std::nullopt},
      {"keys of another architecture, llama keys ignored",
       [] {
         Escritor e;
         e.llama();
         e.textoEm("general.architecture", "qwen3");
         e.inteiro("qwen3.block_count", 28).inteiro("qwen3.context_length", 40960);
         e.inteiro("qwen3.attention.head_count_kv", 4);
         e.inteiro("qwen3.attention.key_length", 128).inteiro("qwen3.attention.value_length", 128);
         return e.bytes();
       },
       CabecalhoGguf{.camadas = 28, .contextoMaximo = 40960, .kvPorToken = 28 * 4 * 256 * 2}},
      {"no architecture: prefixed keys do not count",
       [] { return Escritor().inteiro("llama.block_count", 32).bytes(); }, CabecalhoGguf{}},
      {"only the layer count",
       [] { return Escritor().textoEm("general.architecture", "x").inteiro("x.block_count", 12).bytes(); },
       CabecalhoGguf{.camadas = 12}},
      {"a boolean is not a number",
       [] {
         Escritor e;
         e.textoEm("general.architecture", "a");
         return e.par("a.block_count", 7, [](Escritor& w) { w.cru("\1", 1); }).bytes();
       },
       CabecalhoGguf{}},
      {"reals are truncated, u64 kept",
       [] {
         Escritor e;
         e.textoEm("general.architecture", "a");
         e.par("a.block_count", 10, [](Escritor& w) { w.u64(40); });
         e.par("a.context_length", 12, [](Escritor& w) {
           double d = 4096.9;
           w.cru(&d, 8);
         });
         return e.bytes();
       },
       CabecalhoGguf{.camadas = 40, .contextoMaximo = 4096}},
      {"a later equal key replaces the earlier",
       [] { return Escritor().llama().inteiro("llama.block_count", 16).bytes(); },
       CabecalhoGguf{.camadas = 16, .contextoMaximo = 8192, .kvPorToken = 65536}},
      {"a head count array past 4096 entries is skipped, not kept",
       [] {
         Escritor e;
         e.llama();
         e.listaU32("llama.attention.head_count", std::vector<std::uint32_t>(4097, 32));
         e.inteiro("llama.context_length", 1000);
         return e.bytes();
       },
       // kept, its largest entry would give a head size and a KV figure
       CabecalhoGguf{.camadas = 32, .contextoMaximo = 1000}},
      {"arrays of arrays are walked and dropped",
       [] {
         Escritor e;
         e.par("aninhado", 9, [](Escritor& w) {
           w.u32(9).u64(2);
           w.u32(8).u64(2).texto("a").texto("bc");
           w.u32(0).u64(3).cru("xyz", 3);
         });
         return e.llama().bytes();
       },
       kLlama},
      {"a type outside the table", [] { return Escritor().par("k", 13, [](Escritor& w) { w.u32(0); }).llama().bytes(); },
       std::nullopt},
      {"an array of a type outside the table",
       [] { return Escritor().par("k", 9, [](Escritor& w) { w.u32(13).u64(1).u32(0); }).llama().bytes(); },
       std::nullopt},
      {"a string length past 16 MiB",
       [] { return Escritor().par("k", 8, [](Escritor& w) { w.u64((16u << 20) + 1); }).llama().bytes(); },
       std::nullopt},
      {"a key length of 2^62", [] { return Escritor().anunciar(1).u64(1ull << 62).bytes(); }, std::nullopt},
      {"more pairs announced than written", [] { return Escritor().llama().anunciar(7).bytes(); }, std::nullopt},
      {"an array string past 16 MiB",
       [] { return Escritor().par("k", 9, [](Escritor& w) { w.u32(8).u64(1).u64(1ull << 40); }).llama().bytes(); },
       std::nullopt},
      {"a byte array longer than the file",
       [] { return Escritor().par("k", 9, [](Escritor& w) { w.u32(0).u64(1ull << 62); }).llama().bytes(); },
       std::nullopt},
      {"an element count whose size overflows",
       [] { return Escritor().par("k", 9, [](Escritor& w) { w.u32(12).u64(~0ull); }).llama().bytes(); },
       std::nullopt},
      {"a string array with a huge count and little data",
       [] { return Escritor().par("k", 9, [](Escritor& w) { w.u32(8).u64(~0ull).texto("a"); }).bytes(); },
       std::nullopt},
      {"arrays nested deeper than any model",
       [] {
         Escritor e;
         e.par("k", 9, [](Escritor& w) {
           for (int i = 0; i < 200000; ++i) w.u32(9).u64(1);
           w.u32(0).u64(0);
         });
         return e.llama().bytes();
       },
       std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ler(c.arquivo()), c.esperado);
  }
}

TEST_F(Gguf, EveryTruncationFailsAndTheWholeFileReads) {
  Escritor e;
  e.llama().vocabulario(3).par("f", 6, [](Escritor& w) { w.cru("\0\0\0\0", 4); });
  const std::string& tudo = e.bytes();
  ASSERT_EQ(ler(tudo), kLlama);
  for (std::size_t n = 0; n < tudo.size(); ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(ler(tudo.substr(0, n)), std::nullopt);
  }
}

TEST_F(Gguf, MissingFileOrFolderGivesNothing) {
  EXPECT_EQ(base::rodar(LeitorGguf::ler(pasta + "/nao-existe.gguf")), std::nullopt);
  EXPECT_EQ(base::rodar(LeitorGguf::ler(pasta)), std::nullopt);
}

TEST_F(Gguf, OnlyTheFirst4096PairsAreRead) {
  const auto com = [](int antes) {
    Escritor e;
    e.llama();
    for (int i = 0; i < antes; ++i) e.inteiro("extra." + std::to_string(i), 1);
    return e.inteiro("llama.context_length", 2048).bytes();
  };
  // Six llama pairs, then the new context length is pair number 4096 or 4097.
  EXPECT_EQ(ler(com(4089))->contextoMaximo, 2048);
  EXPECT_EQ(ler(com(4090))->contextoMaximo, 8192);
}

TEST_F(Gguf, LargeVocabularyIsSkippedQuicklyAndTensorsAreNeverRead) {
  Escritor e;
  e.llama().vocabulario(150000);
  e.par("tokenizer.ggml.merges", 9, [](Escritor& w) {
    w.u32(8).u64(150000);
    for (int i = 0; i < 150000; ++i) w.texto("a b");
  });
  std::string bytes = e.bytes();
  const std::size_t cabecalho = bytes.size();
  // Tensor data past the header: garbage the reader must not need.
  bytes.append(64u << 20, '\xff');
  const std::string caminho = pasta + "/grande.gguf";
  teste::escreverArquivo(caminho, bytes);

  const auto lidosAntes = bytesLidosPeloProcesso();
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(base::rodar(LeitorGguf::ler(caminho)), kLlama);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
  // The header and at most one piece of read-ahead.
  EXPECT_LT(bytesLidosPeloProcesso() - lidosAntes, cabecalho + LeitorGguf::kPedaco + 4096);
}

TEST_F(Gguf, AStringOfExactly16MiBIsRead) {
  Escritor e;
  e.textoEm("general.description", std::string(16u << 20, 'd'));
  EXPECT_EQ(ler(e.llama().bytes()), kLlama);
}

// Decoded pairs as the reader leaves them, for the KV figure alone.
ChavesGguf chavesLlama(std::int64_t camadas) {
  return {
      {"a.block_count", camadas},
      {"a.embedding_length", std::int64_t{4096}},
      {"a.attention.head_count", std::int64_t{32}},
      {"a.attention.head_count_kv", std::int64_t{8}},
  };
}

std::vector<ElementoGguf> lista(std::initializer_list<ElementoGguf> l) { return l; }

TEST(KvPorToken, FromTheArchitecturesKeys) {
  struct CasoKv {
    const char* nome;
    std::function<void(ChavesGguf&)> mudar;
    std::optional<std::int64_t> esperado;
  };
  const std::int64_t porCabeca = (128 + 128) * 2;
  std::vector<ElementoGguf> quarenta(39, std::int64_t{8});
  quarenta.push_back(std::int64_t{2});
  const std::vector<CasoKv> casos = {
      {"llama", [](ChavesGguf&) {}, 131072},
      {"no KV heads: all heads", [](ChavesGguf& c) { c.erase("a.attention.head_count_kv"); }, 32 * 32 * porCabeca},
      {"key and value lengths win over the head size",
       [](ChavesGguf& c) {
         c["a.attention.key_length"] = std::int64_t{192};
         c["a.attention.value_length"] = std::int64_t{64};
       },
       32 * 8 * (192 + 64) * 2},
      {"no head count and no lengths", [](ChavesGguf& c) { c.erase("a.attention.head_count"); }, std::nullopt},
      {"no head count but lengths given",
       [](ChavesGguf& c) {
         c.erase("a.attention.head_count");
         c["a.attention.key_length"] = std::int64_t{128};
         c["a.attention.value_length"] = std::int64_t{128};
       },
       131072},
      {"no heads anywhere: nothing to count",
       [](ChavesGguf& c) {
         c.erase("a.attention.head_count");
         c.erase("a.attention.head_count_kv");
         c["a.attention.key_length"] = std::int64_t{128};
         c["a.attention.value_length"] = std::int64_t{128};
       },
       std::nullopt},
      {"head count as a list takes its largest",
       [](ChavesGguf& c) { c["a.attention.head_count"] = lista({std::int64_t{0}, std::int64_t{32}, true}); },
       131072},
      {"head count of zero", [](ChavesGguf& c) { c["a.attention.head_count"] = std::int64_t{0}; }, std::nullopt},
      {"KV heads per layer, the last entry for layers past the list",
       [&](ChavesGguf& c) {
         c["a.block_count"] = std::int64_t{48};
         c["a.attention.head_count_kv"] = quarenta;
       },
       (39 * 8 + 9 * 2) * porCabeca},
      {"an empty KV head list", [](ChavesGguf& c) { c["a.attention.head_count_kv"] = lista({}); }, std::nullopt},
      {"full attention every fourth layer",
       [](ChavesGguf& c) { c["a.full_attention_interval"] = std::int64_t{4}; }, 8 * 8 * porCabeca},
      {"sliding-window layers are skipped",
       [](ChavesGguf& c) {
         c["a.block_count"] = std::int64_t{4};
         c["a.attention.sliding_window_pattern"] = lista({true, false, std::int64_t{3}, std::int64_t{0}});
       },
       2 * 8 * porCabeca},
      {"layers past the pattern count",
       [](ChavesGguf& c) { c["a.attention.sliding_window_pattern"] = lista({true, true}); },
       30 * 8 * porCabeca},
      {"pattern and interval together",
       [](ChavesGguf& c) {
         c["a.full_attention_interval"] = std::int64_t{2};
         c["a.attention.sliding_window_pattern"] = lista({false, true, false, false});
       },
       15 * 8 * porCabeca},
      {"no layers", [](ChavesGguf& c) { c["a.block_count"] = std::int64_t{0}; }, std::nullopt},
      {"layer count as a real", [](ChavesGguf& c) { c["a.block_count"] = 32.7; }, 131072},
      {"layer count as text", [](ChavesGguf& c) { c["a.block_count"] = std::string("32"); }, std::nullopt},
      {"a huge layer count is computed, not looped over",
       [](ChavesGguf& c) { c["a.block_count"] = std::int64_t{1'000'000'000'000'000}; },
       std::int64_t{1'000'000'000'000'000} * 8 * porCabeca},
      {"a product past 64 bits", [](ChavesGguf& c) { c["a.block_count"] = std::int64_t{1} << 60; }, std::nullopt},
      {"negative KV heads", [](ChavesGguf& c) { c["a.attention.head_count_kv"] = std::int64_t{-8}; }, std::nullopt},
      {"a NaN embedding length", [](ChavesGguf& c) { c["a.embedding_length"] = std::nan(""); }, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto chaves = chavesLlama(32);
    c.mudar(chaves);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(calcularKvPorToken("a", chaves), c.esperado);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1));
  }
  EXPECT_EQ(calcularKvPorToken("b", chavesLlama(32)), std::nullopt);
}

} // namespace
} // namespace teste_gguf
