#include "llm/ciclo/contexto_interno.hpp"

#include <glib.h>

#include <algorithm>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/controles_de_terminal.hpp"

namespace zerezi {

namespace {

const base::Regex& espacosDoContexto() {
  static const base::Regex r(R"([\s\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+)");
  return r;
}

constexpr std::string_view kPrefixos[] = {
    "[nota interna de recuperação",
    "[transferência interna de motor",
    "[retomada durável interna]",
    "a tarefa ainda não pode ser concluída. resolva estas pendências usando as ferramentas disponíveis:",
};

constexpr std::string_view kAvisosDeCorte[] = {
    "[conversation history truncated]",
    "[conversation context truncated]",
    "[context history truncated]",
};

// Every prefix starts with "[" or "a", and only "A" lowers to "a": a text
// that starts otherwise is not lowered to find out.
bool podeSerPrefixoInterno(std::string_view aparado) {
  return !aparado.empty() && (aparado[0] == '[' || aparado[0] == 'a' || aparado[0] == 'A');
}

// `baixo` is lowered; the longest prefix is under 100 characters.
bool comecaComPrefixoInterno(std::string_view baixo) {
  for (auto p : kPrefixos) {
    if (baixo.starts_with(p)) return true;
  }
  return false;
}

constexpr std::size_t kAvisoMaisLongo = std::max({kAvisosDeCorte[0].size(), kAvisosDeCorte[1].size(),
                                                  kAvisosDeCorte[2].size()});

// Whether `texto` collapsed and trimmed could fit a notice's room: every
// visible ASCII byte outlives the collapse, so counting them tells a long
// answer at a glance, without collapsing it whole.
bool cabeUmAviso(std::string_view texto) {
  std::size_t visiveis = 0;
  for (char c : texto) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7F && ++visiveis > 3 * kAvisoMaisLongo) return false;
  }
  return true;
}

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
  // Only the start decides: a long conversation asks this of every message
  // on every turn, and cleaning and lowering whole documents made that slow.
  const std::string limpo = base::aparar(limparControlesDeTerminal(base::cortarUtf16(texto, 4096)));
  if (limpo.empty() || (limpo[0] != '<' && !podeSerPrefixoInterno(limpo))) return false;
  const std::string baixo = base::minusculas(base::cortarUtf16(limpo, 128));
  return baixo.starts_with("<" + std::string(kMarcaDeContextoInterno)) || comecaComPrefixoInterno(baixo);
}

std::string resumirSaidaInterna(std::string_view texto, std::size_t limite) {
  const std::string linha = base::aparar(espacosDoContexto().substituir(limparControlesDeTerminal(texto), " "));
  if (base::comprimentoUtf16(linha) <= limite) return linha;
  return base::cortarUtf16(linha, limite) + "…";
}

std::string textoPublicoDoModelo(std::string_view bruto) {
  std::string texto = limparControlesDeTerminal(bruto);
  // A notice is short: a longer text (a character lowers to at most a third
  // of its bytes) is never one, and is not lowered whole to find out.
  if (cabeUmAviso(texto)) {
    const std::string unido = base::aparar(espacosDoContexto().substituir(texto, " "));
    if (unido.size() <= 3 * kAvisoMaisLongo) {
      const std::string comparavel = base::minusculas(unido);
      for (auto aviso : kAvisosDeCorte) {
        if (comparavel == aviso) return {};
      }
    }
  }
  // The markers are ASCII, so lowering only A-Z keeps the byte offsets.
  const std::string abertura = "<" + std::string(kMarcaDeContextoInterno);
  const std::string fechamento = "</" + std::string(kMarcaDeContextoInterno) + ">";
  for (;;) {
    const std::string baixo = base::minusculasAscii(texto);
    const auto inicio = baixo.find(abertura);
    if (inicio == std::string::npos) break;
    const auto fim = baixo.find(fechamento, inicio);
    if (fim == std::string::npos) {
      texto.resize(inicio);
      break;
    }
    texto.erase(inicio, fim + fechamento.size() - inicio);
  }
  const std::string aparado = base::aparar(texto);
  if (podeSerPrefixoInterno(aparado) && comecaComPrefixoInterno(base::minusculas(base::cortarUtf16(aparado, 128)))) {
    return texto.substr(0, texto.find(aparado));
  }
  const std::string baixo = base::minusculasAscii(texto);
  for (std::size_t n = std::min<std::size_t>(abertura.size() - 1, texto.size()); n >= 1; --n) {
    if (std::string_view(baixo).substr(baixo.size() - n) == std::string_view(abertura).substr(0, n)) {
      texto.resize(texto.size() - n);
      break;
    }
  }
  return texto;
}

} // namespace zerezi
