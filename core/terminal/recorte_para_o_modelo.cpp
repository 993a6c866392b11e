#include "core/terminal/recorte_para_o_modelo.hpp"

#include <glib.h>

#include <vector>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

std::u16string recorteUtf16(std::string_view texto) {
  const std::string valido = base::utf8Leniente(texto);
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(valido.data(), glong(valido.size()), nullptr, &n, nullptr);
  std::u16string r(reinterpret_cast<const char16_t*>(u), std::size_t(n));
  g_free(u);
  return r;
}

std::string recorteUtf8(std::u16string_view texto) {
  glong n = 0;
  gchar* s = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(texto.data()), glong(texto.size()), nullptr, &n,
                             nullptr);
  // Only a lone surrogate fails, and no cut here leaves one.
  std::string r = s ? std::string(s, std::size_t(n)) : std::string();
  g_free(s);
  return r;
}

std::u16string recorteU(const std::string& s) { return recorteUtf16(s); }

bool recorteAlto(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool recorteBaixo(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A cut after `fim` units that never leaves half a pair behind.
std::size_t recorteAntesDoPar(std::u16string_view t, std::size_t fim) {
  return fim > 0 && fim < t.size() && recorteAlto(t[fim - 1]) ? fim - 1 : fim;
}

bool recorteEspaco(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0; }

std::u16string recorteComoNaTela(std::u16string_view t) {
  if (t.find(u'\r') == std::u16string_view::npos) return std::u16string(t);
  std::u16string r;
  r.reserve(t.size());
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = t.find(u'\n', inicio);
    std::u16string_view linha = t.substr(inicio, fim == std::u16string_view::npos ? std::u16string_view::npos : fim - inicio);
    if (!linha.empty() && linha.back() == u'\r') linha.remove_suffix(1);
    if (linha.find(u'\r') != std::u16string_view::npos) {
      std::u16string_view ultimo;
      std::size_t a = 0;
      while (a <= linha.size()) {
        std::size_t b = linha.find(u'\r', a);
        if (b == std::u16string_view::npos) b = linha.size();
        if (b > a) ultimo = linha.substr(a, b - a);
        a = b + 1;
      }
      linha = ultimo;
    }
    r += linha;
    if (fim == std::u16string_view::npos) break;
    r += u'\n';
    inicio = fim + 1;
  }
  return r;
}

std::u16string recorteEncurtar(std::u16string t, std::size_t teto) {
  if (t.size() <= teto) return t;
  bool longa = false;
  for (std::size_t a = 0; a < t.size() && !longa;) {
    std::size_t b = t.find(u'\n', a);
    if (b == std::u16string::npos) b = t.size();
    longa = b - a > teto;
    a = b + 1;
  }
  if (!longa) return t;
  std::u16string r;
  r.reserve(t.size());
  for (std::size_t a = 0; a <= t.size();) {
    std::size_t b = t.find(u'\n', a);
    if (b == std::u16string::npos) b = t.size();
    const std::u16string_view linha(t.data() + a, b - a);
    if (linha.size() > teto) {
      const std::size_t fica = recorteAntesDoPar(linha, teto);
      r += linha.substr(0, fica);
      r += recorteU(" … " + milhar(linha.size() - fica) + " caracteres omitidos nesta linha");
    } else {
      r += linha;
    }
    if (b < t.size()) r += u'\n';
    a = b + 1;
  }
  return r;
}

const base::Regex& recorteLinhaDeErro() {
  static const base::Regex r(
      R"(error|erro|fail|falh|exception|traceback|fatal|panic|denied|negad|not found|não encontrad|cannot|não foi possível|warning|aviso|\[E\])",
      {.ignorarCaixa = true});
  return r;
}

struct LinhaGuardada {
  std::size_t inicio;
  std::u16string texto;
};

} // namespace

std::string milhar(std::uint64_t n) {
  const std::string d = std::to_string(n);
  std::string r;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) r += '.';
    r += d[i];
  }
  return r;
}

std::string comoNaTela(std::string_view texto) {
  if (texto.find('\r') == std::string_view::npos) return std::string(texto);
  return recorteUtf8(recorteComoNaTela(recorteUtf16(texto)));
}

std::string _encurtarLinhas(std::string_view texto, std::size_t tetoDaLinha) {
  return recorteUtf8(recorteEncurtar(recorteUtf16(texto), tetoDaLinha));
}

std::string recorteParaOModelo(std::string_view texto, std::size_t teto, std::size_t tetoDaLinha) {
  const std::u16string t = recorteEncurtar(recorteComoNaTela(recorteUtf16(texto)), tetoDaLinha);
  const std::size_t n = t.size();
  if (teto >= n) return recorteUtf8(t);
  if (teto < 2000) teto = 2000;
  const std::size_t cabeca = recorteAntesDoPar(t, teto / 6);
  const std::size_t orcamentoDeErros = teto / 4;
  const std::size_t orcamentoDaCauda = teto - teto / 6 - 320;
  const std::size_t fimDaBusca = n + orcamentoDeErros - orcamentoDaCauda;

  std::vector<LinhaGuardada> guardadas;
  std::size_t total = 0;
  for (std::size_t a = cabeca; a < fimDaBusca && a < n;) {
    std::size_t b = t.find(u'\n', a);
    if (b == std::u16string::npos || b > fimDaBusca) b = std::min(fimDaBusca, n);
    std::u16string_view linha(t.data() + a, b - a);
    while (!linha.empty() && recorteEspaco(linha.back())) linha.remove_suffix(1);
    if (!linha.empty() && recorteLinhaDeErro().testar(recorteUtf8(linha))) {
      std::u16string guardada(linha);
      if (guardada.size() > 300) guardada = guardada.substr(0, recorteAntesDoPar(guardada, 300)) + u"…";
      if (total + guardada.size() + 1 > orcamentoDeErros) break;
      total += guardada.size() + 1;
      guardadas.push_back({a, std::move(guardada)});
    }
    a = b + 1;
  }
  // What the tail will show anyway is not repeated.
  const std::size_t limite = n - (orcamentoDaCauda - total);
  std::erase_if(guardadas, [&](const LinhaGuardada& l) { return l.inicio >= limite; });
  total = 0;
  for (const auto& l : guardadas) total += l.texto.size() + 1;

  std::size_t inicioDaCauda = n + total - orcamentoDaCauda;
  if (const std::size_t quebra = t.find(u'\n', inicioDaCauda);
      quebra != std::u16string::npos && quebra < inicioDaCauda + 400)
    inicioDaCauda = quebra + 1;
  if (inicioDaCauda < n && recorteBaixo(t[inicioDaCauda])) ++inicioDaCauda;

  std::string r = recorteUtf8(std::u16string_view(t).substr(0, cabeca));
  r += "\n[... " + milhar(inicioDaCauda - cabeca) + " caracteres omitidos de " + milhar(n) +
       ". Para ler tudo, redirecione a saída para um arquivo e leia trechos dele (ex.: com ler_arquivo); não rode o "
       "mesmo comando de novo só para ver.]\n";
  if (!guardadas.empty()) {
    r += "[linhas de erro/aviso do trecho omitido]\n";
    for (std::size_t i = 0; i < guardadas.size(); ++i) {
      if (i) r += '\n';
      r += recorteUtf8(guardadas[i].texto);
    }
    r += '\n';
  }
  r += recorteUtf8(std::u16string_view(t).substr(inicioDaCauda));
  return r;
}

} // namespace zerezi
