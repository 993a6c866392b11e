#include "llm/transportes/json_em_pedacos.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

// Beyond this many digits an integer may not fit; the whole parse decides.
constexpr std::size_t kDigitosDoPedacoJson = 18;

} // namespace

void JsonEmPedacos::acrescentar(std::string_view pedaco) {
  std::size_t i = 0;
  while (i < pedaco.size() && passo_ != Passo::desistiu) {
    if (passo_ == Passo::texto) {
      i = corrida(pedaco, i);
      if (i >= pedaco.size() || passo_ == Passo::desistiu) break;
    }
    caractere(pedaco[i++]);
  }
}

bool JsonEmPedacos::byteUtf8(unsigned char b) {
  if (faltam_) {
    if (b < minimo_ || b > maximo_) return false;
    minimo_ = 0x80;
    maximo_ = 0xBF;
    --faltam_;
    return true;
  }
  if (b < 0x80) return true;
  // The bounds of RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) {
    faltam_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    faltam_ = 2;
    if (b == 0xE0) minimo_ = 0xA0;
    if (b == 0xED) maximo_ = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    faltam_ = 3;
    if (b == 0xF0) minimo_ = 0x90;
    if (b == 0xF4) maximo_ = 0x8F;
  } else {
    return false;
  }
  return true;
}

std::size_t JsonEmPedacos::corrida(std::string_view p, std::size_t i) {
  std::size_t j = i;
  // A character may be cut between two pieces: its state carries over.
  for (; j < p.size(); ++j) {
    const auto b = static_cast<unsigned char>(p[j]);
    if (!faltam_ && (b == '"' || b == '\\' || b < 0x20)) break;
    if (!byteUtf8(b)) {
      passo_ = Passo::desistiu;
      return j;
    }
  }
  (lendoChave_ ? chave_ : *texto_).append(p.substr(i, j - i));
  return j;
}

void JsonEmPedacos::caractere(char c) {
  // Between tokens white space says nothing.
  if (espacoJson(c) && passo_ != Passo::texto && passo_ != Passo::escape && passo_ != Passo::literal &&
      passo_ != Passo::numero)
    return;
  // An empty object or list closes right after it opens.
  if ((passo_ == Passo::chaveOuFim && c == '}') || (passo_ == Passo::valorOuFim && c == ']')) {
    fecharAberto();
    return;
  }
  switch (passo_) {
  case Passo::inicio:
    if (c != '{') break;
    abrirValor(c);
    return;
  case Passo::chaveOuFim:
  case Passo::chave:
    if (c != '"') break;
    chave_.clear();
    lendoChave_ = true;
    passo_ = Passo::texto;
    return;
  case Passo::doisPontos:
    if (c != ':') break;
    passo_ = Passo::valor;
    return;
  case Passo::valor:
  case Passo::valorOuFim:
    abrirValor(c);
    return;
  case Passo::virgulaOuFim:
    if (c == ',') {
      passo_ = abertos_.back()->is_object() ? Passo::chave : Passo::valor;
      return;
    }
    if (c == (abertos_.back()->is_object() ? '}' : ']')) {
      fecharAberto();
      return;
    }
    break;
  case Passo::texto:
    if (c == '"') {
      fecharTexto();
      return;
    }
    if (c == '\\') {
      passo_ = Passo::escape;
      return;
    }
    break; // a control byte
  case Passo::escape: {
    char e = 0;
    switch (c) {
    case '"': e = '"'; break;
    case '\\': e = '\\'; break;
    case '/': e = '/'; break;
    case 'b': e = '\b'; break;
    case 'f': e = '\f'; break;
    case 'n': e = '\n'; break;
    case 'r': e = '\r'; break;
    case 't': e = '\t'; break;
    default: break; // \u and the unknown: the whole parse
    }
    if (!e) break;
    (lendoChave_ ? chave_ : *texto_) += e;
    passo_ = Passo::texto;
    return;
  }
  case Passo::literal:
    if (c != literal_[literalLido_]) break;
    if (++literalLido_ == literal_.size()) aposValor();
    return;
  case Passo::numero:
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
      numero_ += c;
      return;
    }
    if (!fecharNumero()) break;
    aposValor();
    caractere(c); // what ended the number is read as usual
    return;
  case Passo::fim: break;
  case Passo::desistiu: return;
  }
  passo_ = Passo::desistiu;
}

ojson& JsonEmPedacos::novoValor() {
  if (abertos_.empty()) return raiz_;
  ojson& dono = *abertos_.back();
  if (dono.is_array()) {
    dono.push_back(nullptr);
    return dono.back();
  }
  return dono[chave_];
}

void JsonEmPedacos::abrirValor(char c) {
  switch (c) {
  case '{':
  case '[': {
    ojson& v = novoValor();
    v = c == '{' ? ojson::object() : ojson::array();
    abertos_.push_back(&v);
    passo_ = c == '{' ? Passo::chaveOuFim : Passo::valorOuFim;
    return;
  }
  case '"': {
    ojson& v = novoValor();
    v = std::string();
    texto_ = &v.get_ref<std::string&>();
    lendoChave_ = false;
    passo_ = Passo::texto;
    return;
  }
  case 't':
  case 'f':
  case 'n':
    literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
    literalLido_ = 1;
    novoValor() = c == 't' ? ojson(true) : c == 'f' ? ojson(false) : ojson(nullptr);
    passo_ = Passo::literal;
    return;
  default:
    if ((c >= '0' && c <= '9') || c == '-') {
      numero_.assign(1, c);
      passo_ = Passo::numero;
      return;
    }
    passo_ = Passo::desistiu;
  }
}

void JsonEmPedacos::fecharTexto() {
  if (!lendoChave_) {
    texto_ = nullptr;
    aposValor();
    return;
  }
  lendoChave_ = false;
  // A repeated key keeps the last value in the whole parse: its business.
  if (abertos_.back()->contains(chave_)) {
    passo_ = Passo::desistiu;
    return;
  }
  passo_ = Passo::doisPontos;
}

bool JsonEmPedacos::fecharNumero() {
  const bool negativo = numero_[0] == '-';
  const std::string_view digitos = std::string_view(numero_).substr(negativo ? 1 : 0);
  if (digitos.empty() || digitos.size() > kDigitosDoPedacoJson || (digitos.size() > 1 && digitos[0] == '0') ||
      (negativo && digitos == "0"))
    return false;
  std::uint64_t v = 0;
  for (char d : digitos) {
    if (d < '0' || d > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(d - '0');
  }
  // As the whole parse types them: unsigned unless negative.
  if (negativo) novoValor() = -static_cast<std::int64_t>(v);
  else novoValor() = v;
  return true;
}

void JsonEmPedacos::fecharAberto() {
  abertos_.pop_back();
  aposValor();
}

void JsonEmPedacos::aposValor() {
  passo_ = abertos_.empty() ? Passo::fim : Passo::virgulaOuFim;
}

std::optional<ojson> JsonEmPedacos::tomar() {
  if (passo_ != Passo::fim) return std::nullopt;
  passo_ = Passo::desistiu;
  return std::move(raiz_);
}

} // namespace zerezi
