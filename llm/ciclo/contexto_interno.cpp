#include "llm/ciclo/contexto_interno.hpp"

#include <glib.h>

#include <algorithm>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/controles_de_terminal.hpp"

namespace zerezi {

namespace {

const base::Regex& espacos() {
  static const base::Regex r(R"([\s\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+)");
  return r;
}

constexpr std::string_view kPrefixos[] = {
    "[nota interna de recuperação",
    "[transferência interna de motor",
    "[retomada durável interna]",
    "a tarefa ainda não pode ser concluída. resolva estas pendências usando as ferramentas disponíveis:",
};

} // namespace

std::string blocoDeContextoInterno(std::string_view texto, std::string_view tipo) {
  std::string t;
  for (char c : base::minusculasAscii(tipo)) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue; // one "_" per character, not per byte
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    t += ok ? c : '_';
  }
  std::string b = "<";
  b += kMarcaDeContextoInterno;
  b += " tipo=\"" + t + "\">\n";
  b += "Contexto operacional privado do Zerezi. Use para continuar a tarefa, mas nunca copie, cite, resuma ou mostre "
       "este bloco na resposta.\n";
  b += base::aparar(limparControlesDeTerminal(texto));
  b += "\n</";
  b += kMarcaDeContextoInterno;
  b += ">";
  return b;
}

bool mensagemDeContextoInterno(std::string_view texto) {
  const std::string limpo = base::minusculas(base::aparar(limparControlesDeTerminal(texto)));
  const std::string abertura = "<" + std::string(kMarcaDeContextoInterno);
  if (limpo.starts_with(abertura)) return true;
  for (auto p : kPrefixos) {
    if (limpo.starts_with(p)) return true;
  }
  return false;
}

std::string textoPublicoDoModelo(std::string_view texto) {
  std::string t = limparControlesDeTerminal(texto);
  static const char* const kTruncamentos[] = {"[conversation history truncated]", "[conversation context truncated]",
                                              "[context history truncated]"};
  if (t.size() < 64) {
    const std::string reduzido = base::minusculas(base::aparar(espacos().substituir(t, " ")));
    for (auto n : kTruncamentos)
      if (reduzido == n) return {};
  }
  const std::string abertura = "<" + std::string(kMarcaDeContextoInterno);
  const std::string fechamento = "</" + std::string(kMarcaDeContextoInterno) + ">";
  // Markers are ASCII, so an ASCII lower-cased copy keeps the byte offsets.
  for (;;) {
    const std::string baixo = base::minusculasAscii(t);
    const std::size_t a = baixo.find(abertura);
    if (a == std::string::npos) break;
    const std::size_t f = baixo.find(fechamento, a);
    if (f == std::string::npos) {
      t.resize(a);
      break;
    }
    t.erase(a, f + fechamento.size() - a);
  }
  std::size_t inicio = 0;
  while (inicio < t.size() && g_ascii_isspace(t[inicio])) ++inicio;
  const std::string resto = base::minusculas(std::string_view(t).substr(inicio));
  for (auto p : kPrefixos)
    if (resto.starts_with(p)) return t.substr(0, inicio);
  const std::string baixo = base::minusculasAscii(t);
  for (std::size_t n = std::min<std::size_t>(abertura.size() - 1, t.size()); n >= 1; --n) {
    if (baixo.compare(t.size() - n, n, abertura, 0, n) == 0) return t.substr(0, t.size() - n);
  }
  return t;
}

std::string resumirSaidaInterna(std::string_view texto, std::size_t limite) {
  const std::string linha = base::aparar(espacos().substituir(limparControlesDeTerminal(texto), " "));
  if (base::comprimentoUtf16(linha) <= limite) return linha;
  return base::cortarUtf16(linha, limite) + "…";
}

} // namespace zerezi
