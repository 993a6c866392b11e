#include "core/markdown/texto_assentado.hpp"

#include <algorithm>
#include <cstdint>

#include "base/texto.hpp"

namespace zerezi {
namespace {

// The code point at byte `i` and its length; an ill-formed byte is one
// character of its own.
std::uint32_t codigoEm(std::string_view s, std::size_t i, std::size_t& tamanho) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = 1;
  std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      tamanho = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  tamanho = n;
  return n == 1 && c >= 0x80 ? 0xFFFD : cp;
}

bool espaco(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The byte offset of the first character that is not white space.
std::size_t semEspacoInicial(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n;
    if (!espaco(codigoEm(s, i, n))) break;
    i += n;
  }
  return i;
}

bool emBranco(std::string_view s) { return semEspacoInicial(s) == s.size(); }

bool comecaComEspaco(std::string_view s) {
  std::size_t n;
  return !s.empty() && espaco(codigoEm(s, 0, n));
}

bool comecaComEspacoOuCitacao(std::string_view s) { return !s.empty() && (s[0] == '>' || comecaComEspaco(s)); }

bool espacoEm(std::string_view s, std::size_t i) {
  std::size_t n;
  return i < s.size() && espaco(codigoEm(s, i, n));
}

// "- ", "* ", "+ ", or digits and "." or ")" then white space, after any indent.
bool itemDeLista(std::string_view s) {
  std::size_t i = semEspacoInicial(s);
  if (i >= s.size()) return false;
  if (s[i] == '-' || s[i] == '*' || s[i] == '+') return espacoEm(s, i + 1);
  std::size_t j = i;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  return j > i && j < s.size() && (s[j] == '.' || s[j] == ')') && espacoEm(s, j + 1);
}

} // namespace

std::size_t proximoTamanhoDaTranscricao(std::size_t visiveis, std::size_t total) {
  if (visiveis >= total) return total;
  const std::size_t atraso = total - visiveis;
  const std::size_t passo = atraso > 720 ? 32 : atraso > 360 ? 20 : atraso > 180 ? 12 : atraso > 72 ? 7 : atraso > 24 ? 3 : 1;
  return std::min(visiveis + passo, total);
}

std::size_t avancarUtf16(std::string_view texto, std::size_t inicio, std::size_t unidades) {
  std::size_t i = inicio, contadas = 0;
  while (i < texto.size() && contadas < unidades) {
    std::size_t n;
    const std::uint32_t cp = codigoEm(texto, i, n);
    contadas += cp > 0xFFFF ? 2 : 1;
    i += n;
  }
  return i;
}

void VarreduraDaFronteira::reiniciar(std::size_t inicio, std::size_t utf16) {
  *this = VarreduraDaFronteira();
  bytesLidos_ = inicio;
  utf16Lidos_ = utf16;
}

void VarreduraDaFronteira::linha(std::string_view l, std::size_t utf16DaLinha) {
  // A tilde fence holds blank lines as a backtick one does, and only a run
  // of its own character at least as long closes either: cutting inside
  // one would draw its end as text.
  const std::string_view semRecuo = l.substr(semEspacoInicial(l));
  std::size_t corrida = 0;
  if (!semRecuo.empty() && (semRecuo[0] == '`' || semRecuo[0] == '~'))
    while (corrida < semRecuo.size() && semRecuo[corrida] == semRecuo[0]) ++corrida;
  bool cerca = false;
  if (corrida >= 3) {
    if (!emCerca_) {
      cerca = true;
      emCerca_ = true;
      caractereDaCerca_ = semRecuo[0];
      tamanhoDaCerca_ = corrida;
    } else if (semRecuo[0] == caractereDaCerca_ && corrida >= tamanhoDaCerca_ &&
               emBranco(semRecuo.substr(corrida))) {
      cerca = true;
      emCerca_ = false;
    }
  }
  if (!emCerca_ && !cerca && l.find('\\') != std::string_view::npos) {
    for (std::size_t i = 0; i + 1 < l.size(); ++i) {
      if (l[i] != '\\') continue;
      const char c = l[i + 1];
      if (c != '(' && c != ')' && c != '[' && c != ']') continue;
      if (!matematica_) {
        if (c == '(') matematica_ = ')';
        else if (c == '[') matematica_ = ']';
      } else if (c == matematica_) {
        matematica_ = 0;
      }
      ++i;
    }
  }
  bytesLidos_ += l.size() + 1;
  utf16Lidos_ += utf16DaLinha + 1;
  const bool branco = emBranco(l);
  if (candidato_) {
    // A blank line followed by a list item in an open list would split one
    // loose list in two.
    if (!branco && !comecaComEspacoOuCitacao(l) && !(candidatoEmLista_ && itemDeLista(l))) {
      fronteira_ = candidatoBytes_;
      fronteiraUtf16_ = candidatoUtf16_;
    }
    candidato_ = false;
  }
  if (branco) {
    candidato_ = !emCerca_ && !matematica_ && !(temUltimaCheia_ && ultimaCheiaEhItem_) && utf16Lidos_ >= 400;
    candidatoBytes_ = bytesLidos_;
    candidatoUtf16_ = utf16Lidos_;
    candidatoEmLista_ = emLista_;
  } else {
    const bool item = itemDeLista(l);
    if (!emCerca_ && !cerca) {
      if (item) emLista_ = true;
      else if (anteriorEmBranco_ && !comecaComEspaco(l)) emLista_ = false;
    } else if (cerca && anteriorEmBranco_ && !comecaComEspaco(l)) {
      emLista_ = false;
    }
    temUltimaCheia_ = true;
    ultimaCheiaEhItem_ = item;
  }
  anteriorEmBranco_ = branco;
}

void VarreduraDaFronteira::ler(std::string_view texto, bool comUltimaLinha) {
  for (;;) {
    const std::size_t fim = texto.find('\n', bytesLidos_);
    if (fim == std::string_view::npos) break;
    const std::string_view l = texto.substr(bytesLidos_, fim - bytesLidos_);
    linha(l, base::comprimentoUtf16(l));
  }
  if (comUltimaLinha && candidato_ && bytesLidos_ <= texto.size()) {
    const std::string_view l = texto.substr(bytesLidos_);
    if (!emBranco(l) && !comecaComEspacoOuCitacao(l) && !(candidatoEmLista_ && itemDeLista(l))) {
      fronteira_ = candidatoBytes_;
      fronteiraUtf16_ = candidatoUtf16_;
    }
  }
}

std::size_t fronteiraDoTextoAssentado(std::string_view texto) {
  VarreduraDaFronteira v;
  v.ler(texto, true);
  return v.fronteiraEmUtf16();
}

void TextoAssentadoDaResposta::limpar() {
  pedacos_.clear();
  bytesAssentados_ = 0;
  utf16Assentados_ = 0;
  cauda_.clear();
  varredura_.reiniciar(0, 0);
  lidoAposAssentado_.clear();
}

void TextoAssentadoDaResposta::atualizar(std::string_view texto, bool assentar, bool soAcrescido) {
  if (!soAcrescido || texto.size() < bytesAssentados_) {
    std::size_t deslocamento = 0;
    for (const auto& p : pedacos_) {
      if (texto.size() < deslocamento + p.size() || texto.compare(deslocamento, p.size(), p) != 0) {
        limpar();
        break;
      }
      deslocamento += p.size();
    }
  }
  if (assentar) {
    const std::string_view apos = texto.substr(bytesAssentados_);
    if (!apos.starts_with(lidoAposAssentado_) || varredura_.lidos() < bytesAssentados_) {
      varredura_.reiniciar(bytesAssentados_, utf16Assentados_);
      lidoAposAssentado_.clear();
    }
    varredura_.ler(texto, false);
    lidoAposAssentado_.append(texto.substr(bytesAssentados_ + lidoAposAssentado_.size(),
                                           varredura_.lidos() - bytesAssentados_ - lidoAposAssentado_.size()));
    const std::size_t f = varredura_.fronteiraEmBytes();
    if (f > bytesAssentados_ && f < texto.size()) {
      pedacos_.emplace_back(texto.substr(bytesAssentados_, f - bytesAssentados_));
      lidoAposAssentado_.erase(0, f - bytesAssentados_);
      bytesAssentados_ = f;
      utf16Assentados_ = varredura_.fronteiraEmUtf16();
    }
  }
  cauda_.assign(texto.substr(bytesAssentados_));
}

} // namespace zerezi
