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

// Cleaning can join a sequence that one pass left split (ESC, a control
// character, "[31m"): the content is cleaned until a reader's pass, which
// cleans the whole reply again, finds nothing more to take out.
std::string contextoLimpoDeVez(std::string_view texto) {
  std::string limpo = limparControlesDeTerminal(texto);
  while (limpo.find('\x1b') != std::string::npos || limpo.find("\xC2\x9B") != std::string::npos) {
    std::string outra = limparControlesDeTerminal(limpo);
    if (outra == limpo) break;
    limpo = std::move(outra);
  }
  return limpo;
}

// A block's content may hold a marker of its own (a repository's AGENTS.md,
// a tool output, an earlier block): its "<" is written as "&lt;", in any
// letter case the readers accept, so no reader closes the block early or
// opens another inside it. Blocks stored before stay readable as they were.
std::string contextoSemMarcas(std::string texto) {
  const std::string baixo = base::minusculasAscii(texto);
  std::string saida;
  std::size_t de = 0;
  for (auto p = baixo.find('<'); p != std::string::npos; p = baixo.find('<', p + 1)) {
    const std::size_t nome = p + 1 + (baixo.compare(p + 1, 1, "/") == 0 ? 1 : 0);
    if (baixo.compare(nome, kMarcaDeContextoInterno.size(), kMarcaDeContextoInterno) != 0) continue;
    saida.append(texto, de, p - de);
    saida += "&lt;";
    de = p + 1;
  }
  if (de == 0) return texto;
  saida.append(texto, de, std::string::npos);
  return saida;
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
  b += contextoSemMarcas(base::aparar(contextoLimpoDeVez(texto)));
  b += "\n</";
  b += kMarcaDeContextoInterno;
  b += ">";
  return b;
}

InicioDeNotaInterna inicioDeNotaInterna(std::string_view aparado) {
  if (aparado.empty()) return InicioDeNotaInterna::talvez;
  if (!podeSerPrefixoInterno(aparado)) return InicioDeNotaInterna::nao;
  // The longest prefix is about a hundred bytes, lower-cased or not.
  std::string_view trecho = aparado.substr(0, 256);
  const char* valido = nullptr;
  g_utf8_validate(trecho.data(), static_cast<gssize>(trecho.size()), &valido);
  const auto ate = static_cast<std::size_t>(valido - trecho.data());
  const std::string baixo = base::minusculas(trecho.substr(0, ate));
  bool talvez = false;
  for (auto p : kPrefixos) {
    if (baixo.starts_with(p)) return InicioDeNotaInterna::sim;
    talvez = talvez || p.starts_with(baixo);
  }
  // A character split by the end of a delta is still to come; a bad byte
  // before that ends any prefix.
  if (ate < aparado.size() && aparado.size() - ate >= 4) return InicioDeNotaInterna::nao;
  return talvez ? InicioDeNotaInterna::talvez : InicioDeNotaInterna::nao;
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
  if (!aparado.empty() && inicioDeNotaInterna(aparado) == InicioDeNotaInterna::sim) {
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
