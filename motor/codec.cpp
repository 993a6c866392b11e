#include "motor/codec.hpp"

#include <cstring>

namespace motor {

Resposta Resposta::sucesso(Valor v) {
  Resposta r;
  r.tipo = Tipo::sucesso;
  r.valor = std::move(v);
  return r;
}

Resposta Resposta::erro(std::string codigo, std::string mensagem, Valor detalhes) {
  Resposta r;
  r.tipo = Tipo::erro;
  r.codigo = std::move(codigo);
  r.mensagem = std::move(mensagem);
  r.detalhes = std::move(detalhes);
  return r;
}

Resposta Resposta::naoImplementada() { return Resposta{}; }

namespace codec {
namespace {

enum Marca : std::uint8_t {
  kNulo = 0, kVerdadeiro = 1, kFalso = 2, kInteiro = 4, kReal = 6,
  kTexto = 7, kBytes = 8, kLista = 12, kMapa = 13,
};

// Nesting deeper than this is refused rather than recursed into.
constexpr int kProfundidadeMaxima = 256;

void escreverTamanho(Bytes& saida, std::size_t n) {
  if (n < 254) {
    saida.push_back(static_cast<std::uint8_t>(n));
  } else if (n <= 0xffff) {
    saida.push_back(254);
    saida.push_back(static_cast<std::uint8_t>(n));
    saida.push_back(static_cast<std::uint8_t>(n >> 8));
  } else {
    if (n > 0xffffffffu) throw ErroDeCodec("value too large");
    saida.push_back(255);
    for (int i = 0; i < 4; ++i) saida.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  }
}

template <typename T>
void escreverFixo(Bytes& saida, T v) {
  std::uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // little-endian hosts only, as every target here
  saida.insert(saida.end(), b, b + sizeof(T));
}

void escreverTexto(Bytes& saida, const std::string& s) {
  escreverTamanho(saida, s.size());
  saida.insert(saida.end(), s.begin(), s.end());
}

void escrever(Bytes& saida, const Valor& v, int profundidade) {
  if (profundidade > kProfundidadeMaxima) throw ErroDeCodec("value nested too deeply");
  switch (v.tipo()) {
    case Valor::Tipo::nulo: saida.push_back(kNulo); break;
    case Valor::Tipo::booleano: saida.push_back(v.booleano() ? kVerdadeiro : kFalso); break;
    case Valor::Tipo::inteiro:
      saida.push_back(kInteiro);
      escreverFixo<std::int64_t>(saida, v.inteiro());
      break;
    case Valor::Tipo::real:
      saida.push_back(kReal);
      escreverFixo<double>(saida, v.real());
      break;
    case Valor::Tipo::texto:
      saida.push_back(kTexto);
      escreverTexto(saida, v.texto());
      break;
    case Valor::Tipo::bytes:
      saida.push_back(kBytes);
      escreverTamanho(saida, v.bytes().size());
      saida.insert(saida.end(), v.bytes().begin(), v.bytes().end());
      break;
    case Valor::Tipo::lista:
      saida.push_back(kLista);
      escreverTamanho(saida, v.lista().size());
      for (const auto& item : v.lista()) escrever(saida, item, profundidade + 1);
      break;
    case Valor::Tipo::mapa:
      saida.push_back(kMapa);
      escreverTamanho(saida, v.mapa().size());
      for (const auto& [chave, item] : v.mapa()) {
        saida.push_back(kTexto);
        escreverTexto(saida, chave);
        escrever(saida, item, profundidade + 1);
      }
      break;
  }
}

class Leitor {
public:
  explicit Leitor(std::span<const std::uint8_t> b) : b_(b) {}

  bool fim() const { return pos_ == b_.size(); }

  std::uint8_t byte() {
    precisa(1);
    return b_[pos_++];
  }

  std::size_t tamanho() {
    std::uint8_t b = byte();
    if (b < 254) return b;
    if (b == 254) {
      precisa(2);
      std::size_t n = b_[pos_] | (std::size_t(b_[pos_ + 1]) << 8);
      pos_ += 2;
      return n;
    }
    precisa(4);
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::size_t(b_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return n;
  }

  template <typename T>
  T fixo() {
    precisa(sizeof(T));
    T v;
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }

  std::span<const std::uint8_t> pedaco(std::size_t n) {
    precisa(n);
    auto p = b_.subspan(pos_, n);
    pos_ += n;
    return p;
  }

  Valor valor(int profundidade) {
    if (profundidade > kProfundidadeMaxima) throw ErroDeCodec("value nested too deeply");
    switch (byte()) {
      case kNulo: return Valor();
      case kVerdadeiro: return Valor(true);
      case kFalso: return Valor(false);
      case kInteiro: return Valor(fixo<std::int64_t>());
      case kReal: return Valor(fixo<double>());
      case kTexto: return Valor(texto());
      case kBytes: {
        auto p = pedaco(tamanho());
        return Valor(Bytes(p.begin(), p.end()));
      }
      case kLista: {
        std::size_t n = tamanho();
        Lista l;
        l.reserve(std::min(n, restante()));
        for (std::size_t i = 0; i < n; ++i) l.push_back(valor(profundidade + 1));
        return Valor(std::move(l));
      }
      case kMapa: {
        std::size_t n = tamanho();
        Mapa m;
        for (std::size_t i = 0; i < n; ++i) {
          if (byte() != kTexto) throw ErroDeCodec("map key is not a string");
          std::string chave = texto();
          m.insert_or_assign(std::move(chave), valor(profundidade + 1));
        }
        return Valor(std::move(m));
      }
      default: throw ErroDeCodec("unknown value kind");
    }
  }

  std::string texto() {
    auto p = pedaco(tamanho());
    return std::string(p.begin(), p.end());
  }

private:
  std::size_t restante() const { return b_.size() - pos_; }
  void precisa(std::size_t n) {
    if (restante() < n) throw ErroDeCodec("message truncated");
  }
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

void exigirFim(const Leitor& l) {
  if (!l.fim()) throw ErroDeCodec("trailing bytes after value");
}

} // namespace

Bytes codificar(const Valor& v) {
  Bytes saida;
  escrever(saida, v, 0);
  return saida;
}

Valor decodificar(std::span<const std::uint8_t> bytes) {
  Leitor l(bytes);
  Valor v = l.valor(0);
  exigirFim(l);
  return v;
}

Bytes codificarChamada(const ChamadaDeMetodo& chamada) {
  Bytes saida;
  escrever(saida, Valor(chamada.metodo), 0);
  escrever(saida, chamada.argumento, 0);
  return saida;
}

ChamadaDeMetodo decodificarChamada(std::span<const std::uint8_t> bytes) {
  Leitor l(bytes);
  Valor metodo = l.valor(0);
  if (!metodo.eTexto()) throw ErroDeCodec("method name is not a string");
  ChamadaDeMetodo c{metodo.texto(), l.valor(0)};
  exigirFim(l);
  return c;
}

Bytes codificarResposta(const Resposta& r) {
  Bytes saida;
  switch (r.tipo) {
    case Resposta::Tipo::naoImplementado: break;
    case Resposta::Tipo::sucesso:
      saida.push_back(0);
      escrever(saida, r.valor, 0);
      break;
    case Resposta::Tipo::erro:
      saida.push_back(1);
      escrever(saida, Valor(r.codigo), 0);
      escrever(saida, Valor(r.mensagem), 0);
      escrever(saida, r.detalhes, 0);
      break;
  }
  return saida;
}

Resposta decodificarResposta(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Resposta::naoImplementada();
  Leitor l(bytes);
  std::uint8_t tipo = l.byte();
  if (tipo == 0) {
    Resposta r = Resposta::sucesso(l.valor(0));
    exigirFim(l);
    return r;
  }
  if (tipo != 1) throw ErroDeCodec("unknown answer kind");
  Valor codigo = l.valor(0);
  Valor mensagem = l.valor(0);
  Valor detalhes = l.valor(0);
  exigirFim(l);
  if (!codigo.eTexto() || !mensagem.eTexto()) throw ErroDeCodec("malformed error answer");
  return Resposta::erro(codigo.texto(), mensagem.texto(), std::move(detalhes));
}

} // namespace codec
} // namespace motor
