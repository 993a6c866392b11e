#include "ia_local/cabecalho_gguf.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/texto.hpp"

namespace zerezi {

// Named for this file: a unity batch shares its anonymous namespace.
namespace leitor_gguf {
namespace {

// Ends a read; the text only helps a debugger, nothing is reported.
struct FalhaDoCabecalho : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Real headers never nest arrays; the bound keeps a crafted file from
// exhausting the stack.
constexpr int kProfundidadeMaxima = 16;

enum Tipo : std::uint32_t {
  u8 = 0,
  i8 = 1,
  u16 = 2,
  i16 = 3,
  u32 = 4,
  i32 = 5,
  f32 = 6,
  booleano = 7,
  texto = 8,
  arranjo = 9,
  u64 = 10,
  i64 = 11,
  f64 = 12,
};

// Bytes of a fixed-size type, 0 for strings, arrays and unknown types.
std::uint64_t tamanhoFixo(std::uint32_t tipo) {
  switch (tipo) {
  case u8:
  case i8:
  case booleano:
    return 1;
  case u16:
  case i16:
    return 2;
  case u32:
  case i32:
  case f32:
    return 4;
  case u64:
  case i64:
  case f64:
    return 8;
  default:
    return 0;
  }
}

class Descritor {
public:
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// A buffered forward reader that holds at most what one value needs plus
// one piece, and skips over large spans with a seek.
class Leitura {
public:
  explicit Leitura(int fd) : fd_(fd) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      regular_ = true;
      tamanho_ = static_cast<std::uint64_t>(st.st_size);
    }
  }

  std::string_view bytes(std::size_t n) {
    garantir(n);
    std::string_view v(buffer_.data() + pos_, n);
    pos_ += n;
    return v;
  }

  template <typename T>
  T numero() {
    auto v = bytes(sizeof(T));
    T x;
    std::memcpy(&x, v.data(), sizeof(T));
    // GGUF is little-endian, as is every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    return x;
  }

  void pular(std::uint64_t n) {
    const std::uint64_t noBuffer = std::min<std::uint64_t>(n, buffer_.size() - pos_);
    pos_ += noBuffer;
    n -= noBuffer;
    if (n == 0) return;
    if (regular_) {
      const off_t agora = ::lseek(fd_, 0, SEEK_CUR);
      if (agora < 0 || n > tamanho_ - std::min<std::uint64_t>(tamanho_, agora))
        throw FalhaDoCabecalho("fim do arquivo");
      if (::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) throw FalhaDoCabecalho("fim do arquivo");
      return;
    }
    while (n > 0) {
      const auto parte = static_cast<std::size_t>(std::min<std::uint64_t>(n, LeitorGguf::kPedaco));
      bytes(parte);
      n -= parte;
    }
  }

private:
  void garantir(std::size_t n) {
    if (buffer_.size() - pos_ >= n) return;
    buffer_.erase(0, pos_);
    pos_ = 0;
    while (buffer_.size() < n) {
      const std::size_t antes = buffer_.size();
      buffer_.resize(antes + LeitorGguf::kPedaco);
      ssize_t lidos;
      do {
        lidos = ::read(fd_, buffer_.data() + antes, LeitorGguf::kPedaco);
      } while (lidos < 0 && errno == EINTR);
      buffer_.resize(antes + static_cast<std::size_t>(std::max<ssize_t>(lidos, 0)));
      if (lidos <= 0) throw FalhaDoCabecalho("fim do arquivo");
    }
  }

  int fd_;
  bool regular_ = false;
  std::uint64_t tamanho_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
};

std::uint64_t comprimentoDoTexto(Leitura& l) {
  const auto n = l.numero<std::uint64_t>();
  if (n > LeitorGguf::kMaximoDoTexto) throw FalhaDoCabecalho("texto grande demais");
  return n;
}

std::string lerTexto(Leitura& l) {
  const auto n = comprimentoDoTexto(l);
  return base::utf8Leniente(l.bytes(static_cast<std::size_t>(n)));
}

ValorGguf lerValor(Leitura& l, std::uint32_t tipo, int profundidade);

ElementoGguf lerElemento(Leitura& l, std::uint32_t tipo) {
  switch (tipo) {
  case u8: return std::int64_t{l.numero<std::uint8_t>()};
  case i8: return std::int64_t{l.numero<std::int8_t>()};
  case u16: return std::int64_t{l.numero<std::uint16_t>()};
  case i16: return std::int64_t{l.numero<std::int16_t>()};
  case u32: return std::int64_t{l.numero<std::uint32_t>()};
  case i32: return std::int64_t{l.numero<std::int32_t>()};
  case booleano: return l.numero<std::uint8_t>() != 0;
  case u64:
  case i64: return l.numero<std::int64_t>();
  default: throw FalhaDoCabecalho("tipo " + std::to_string(tipo));
  }
}

ValorGguf lerArranjo(Leitura& l, int profundidade) {
  if (profundidade > kProfundidadeMaxima) throw FalhaDoCabecalho("arranjo fundo demais");
  const auto tipo = l.numero<std::uint32_t>();
  const auto quantos = l.numero<std::uint64_t>();
  const std::uint64_t tamanho = tamanhoFixo(tipo);
  if (tamanho > 0 && quantos <= LeitorGguf::kMaximoDeElementos && tipo != f32 && tipo != f64) {
    std::vector<ElementoGguf> lista;
    lista.reserve(static_cast<std::size_t>(quantos));
    for (std::uint64_t i = 0; i < quantos; ++i) lista.push_back(lerElemento(l, tipo));
    return lista;
  }
  if (tamanho > 0) {
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(quantos, tamanho, &total)) throw FalhaDoCabecalho("fim do arquivo");
    l.pular(total);
    return std::monostate{};
  }
  // Token lists and merges: walked one element at a time, nothing kept.
  for (std::uint64_t i = 0; i < quantos; ++i) {
    if (tipo == texto)
      l.pular(comprimentoDoTexto(l));
    else
      lerValor(l, tipo, profundidade + 1);
  }
  return std::monostate{};
}

ValorGguf lerValor(Leitura& l, std::uint32_t tipo, int profundidade) {
  switch (tipo) {
  case f32: return double{l.numero<float>()};
  case f64: return l.numero<double>();
  case booleano: return l.numero<std::uint8_t>() != 0;
  case texto: return lerTexto(l);
  case arranjo: return lerArranjo(l, profundidade);
  default: {
    auto e = lerElemento(l, tipo);
    return std::get<std::int64_t>(e);
  }
  }
}

ChavesGguf lerPares(int fd) {
  Leitura l(fd);
  if (l.bytes(4) != "GGUF") throw FalhaDoCabecalho("não é GGUF");
  if (l.numero<std::uint32_t>() < 2) throw FalhaDoCabecalho("versão antiga");
  l.numero<std::uint64_t>(); // tensor count
  const auto pares = std::min(l.numero<std::uint64_t>(), LeitorGguf::kMaximoDePares);
  ChavesGguf chaves;
  for (std::uint64_t i = 0; i < pares; ++i) {
    auto chave = lerTexto(l);
    const auto tipo = l.numero<std::uint32_t>();
    chaves.insert_or_assign(std::move(chave), lerValor(l, tipo, 0));
  }
  return chaves;
}

// Every figure of a model is looked up under its architecture's name.
const ValorGguf* doModelo(const ChavesGguf& chaves, const std::string& arquitetura, const char* nome) {
  auto it = chaves.find(arquitetura + "." + nome);
  return it == chaves.end() ? nullptr : &it->second;
}

// A number truncated to an integer; booleans, texts and lists are not numbers.
std::optional<std::int64_t> inteiro(const ValorGguf* v) {
  if (!v) return std::nullopt;
  if (auto i = std::get_if<std::int64_t>(v)) return *i;
  if (auto d = std::get_if<double>(v)) {
    // Out of range or NaN would make the cast undefined.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*d));
  }
  return std::nullopt;
}

const std::vector<ElementoGguf>* lista(const ValorGguf* v) {
  return v ? std::get_if<std::vector<ElementoGguf>>(v) : nullptr;
}

std::vector<std::int64_t> numerosDa(const std::vector<ElementoGguf>& l) {
  std::vector<std::int64_t> n;
  for (const auto& e : l)
    if (auto i = std::get_if<std::int64_t>(&e)) n.push_back(*i);
  return n;
}

} // namespace
} // namespace leitor_gguf

std::optional<std::int64_t> calcularKvPorToken(const std::string& arquitetura, const ChavesGguf& chaves) {
  using namespace leitor_gguf;
  const auto achar = [&](const char* nome) { return doModelo(chaves, arquitetura, nome); };

  const auto camadas = inteiro(achar("block_count"));
  if (!camadas || *camadas <= 0) return std::nullopt;
  const std::int64_t L = *camadas;

  std::optional<std::int64_t> cabecas;
  if (auto l = lista(achar("attention.head_count"))) {
    const auto n = numerosDa(*l);
    cabecas = n.empty() ? 0 : *std::max_element(n.begin(), n.end());
  } else {
    cabecas = inteiro(achar("attention.head_count"));
  }

  std::optional<std::int64_t> tamanhoDaCabeca;
  const auto embutimento = inteiro(achar("embedding_length"));
  if (embutimento && cabecas && *cabecas >= 1) tamanhoDaCabeca = *embutimento / *cabecas;
  auto chave = inteiro(achar("attention.key_length"));
  auto valor = inteiro(achar("attention.value_length"));
  if (!chave) chave = tamanhoDaCabeca;
  if (!valor) valor = tamanhoDaCabeca;
  if (!chave || !valor) return std::nullopt;

  std::vector<std::int64_t> kvPorCamada;
  if (auto l = lista(achar("attention.head_count_kv"))) {
    kvPorCamada = numerosDa(*l);
    if (kvPorCamada.empty()) return std::nullopt;
  } else {
    kvPorCamada.push_back(inteiro(achar("attention.head_count_kv")).value_or(cabecas.value_or(0)));
  }

  const auto* janela = lista(achar("attention.sliding_window_pattern"));
  const std::int64_t intervalo = inteiro(achar("full_attention_interval")).value_or(0);
  const auto deslizante = [&](std::int64_t i) {
    if (!janela || i >= static_cast<std::int64_t>(janela->size())) return false;
    const auto& e = (*janela)[static_cast<std::size_t>(i)];
    if (auto b = std::get_if<bool>(&e)) return *b;
    return std::get<std::int64_t>(e) != 0;
  };
  const auto conta = [&](std::int64_t i) { return !deslizante(i) && (intervalo <= 0 || (i + 1) % intervalo == 0); };

  std::int64_t porCabeca = 0;
  if (__builtin_add_overflow(*chave, *valor, &porCabeca) || __builtin_mul_overflow(porCabeca, 2, &porCabeca))
    return std::nullopt;

  // Layers the lists describe one by one; past them every layer is alike,
  // so a crafted layer count cannot make this loop for ever.
  const std::int64_t descritas = std::min<std::int64_t>(
      L, static_cast<std::int64_t>(std::max(kvPorCamada.size(), janela ? janela->size() : std::size_t{0})));
  std::int64_t soma = 0;
  for (std::int64_t i = 0; i < descritas; ++i) {
    if (!conta(i)) continue;
    const auto kv = kvPorCamada[static_cast<std::size_t>(std::min<std::int64_t>(i, kvPorCamada.size() - 1))];
    std::int64_t parcela = 0;
    if (__builtin_mul_overflow(kv, porCabeca, &parcela) || __builtin_add_overflow(soma, parcela, &soma))
      return std::nullopt;
  }
  const std::int64_t restantes = intervalo > 0 ? L / intervalo - descritas / intervalo : L - descritas;
  std::int64_t parcela = 0;
  if (__builtin_mul_overflow(kvPorCamada.back(), porCabeca, &parcela) ||
      __builtin_mul_overflow(parcela, restantes, &parcela) || __builtin_add_overflow(soma, parcela, &soma))
    return std::nullopt;

  // A negative figure can only come from a crafted header.
  if (soma <= 0) return std::nullopt;
  return soma;
}

namespace leitor_gguf {
namespace {

CabecalhoGguf derivar(const ChavesGguf& chaves) {
  std::string arquitetura;
  if (auto it = chaves.find("general.architecture"); it != chaves.end())
    if (auto s = std::get_if<std::string>(&it->second)) arquitetura = *s;
  const auto achar = [&](const char* nome) { return doModelo(chaves, arquitetura, nome); };
  return CabecalhoGguf{
      .camadas = inteiro(achar("block_count")),
      .contextoMaximo = inteiro(achar("context_length")),
      .kvPorToken = calcularKvPorToken(arquitetura, chaves),
  };
}

std::optional<ChavesGguf> lerChaves(const std::string& caminho) {
  Descritor d(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
  if (d.fd() < 0) return std::nullopt;
  try {
    return lerPares(d.fd());
  } catch (const FalhaDoCabecalho&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

} // namespace
} // namespace leitor_gguf

std::optional<CabecalhoGguf> LeitorGguf::lerAgora(const std::string& caminho) {
  auto chaves = leitor_gguf::lerChaves(caminho);
  if (!chaves) return std::nullopt;
  return leitor_gguf::derivar(*chaves);
}

base::Tarefa<std::optional<CabecalhoGguf>> LeitorGguf::ler(std::string caminho) {
  auto ler = [caminho = std::move(caminho)] { return lerAgora(caminho); };
  co_return co_await base::emTrabalhador(std::move(ler));
}

} // namespace zerezi
