#include "core/terminal/comando_no_terminal.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/terminal/unidades_utf16.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

bool alnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool idValido(const std::string& id) {
  if (id.empty() || id.size() > 80) return false;
  for (unsigned char c : id)
    if (!(alnum(c) || c == '_' || c == '-')) return false;
  return true;
}

bool ehEspaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void tirarEspacosDoFim(std::string& s) {
  while (!s.empty() && ehEspaco(s.back())) s.pop_back();
}

bool terminaCom(const std::string& s, std::string_view fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

} // namespace

std::string aspasDeShell(std::string_view texto) {
  std::string r = "'";
  for (char c : texto) {
    if (c == '\'') r += "'\\''";
    else r += c;
  }
  return r + "'";
}

std::string comandoNaPasta(const std::string& comando, const std::optional<std::string>& pasta) {
  const std::string p = pasta ? base::aparar(*pasta) : std::string();
  if (comando.empty() || p.empty()) return comando;
  std::string citada;
  for (char c : p) {
    if (c == '\'') citada += "'\"'\"'";
    else citada += c;
  }
  return "cd -- '" + citada + "' && " + comando;
}

std::string comandoComMarca(const std::string& comando, const std::optional<std::string>& id) {
  if (id && !idValido(*id)) throw std::invalid_argument(t("Identificador de comando inválido."));
  std::string limpo = comando;
  tirarEspacosDoFim(limpo);
  while (!limpo.empty() && limpo.back() == ';') {
    limpo.pop_back();
    tirarEspacosDoFim(limpo);
  }
  if (limpo.empty() || terminaCom(limpo, "\\") || terminaCom(limpo, "|") || terminaCom(limpo, "&&")) return comando;
  return limpo + (limpo.back() == '&' ? " " : "; ") + comandoDaMarca(id);
}

std::string comandoDaMarca(const std::optional<std::string>& id) {
  const std::string marca = id ? " id=" + *id : std::string();
  return "printf '\\n[zerezi" + marca + " rc=%s]\\n' \"$?\"";
}

namespace {

std::optional<base::Correspondencia> marcaDaExecucao(std::string_view texto, const std::optional<std::string>& id) {
  std::string padrao = R"((?:^|\r|\n)\[zerezi)";
  if (id) {
    padrao += " id=";
    for (char c : *id) {
      if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos) padrao += '\\';
      padrao += c;
    }
  }
  padrao += R"( rc=(-?\d+)\])";
  const base::Regex marca(padrao, {.multilinha = true});
  return marca.buscar(texto);
}

} // namespace

std::optional<int> codigoDaExecucao(std::string_view texto, const std::optional<std::string>& id) {
  auto m = marcaDaExecucao(texto, id);
  if (!m || !m->grupo(1)) return std::nullopt;
  try {
    return std::stoi(m->grupo(1)->texto);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool haTextoAposAMarca(std::string_view texto, const std::string& id) {
  const auto m = marcaDaExecucao(texto, id);
  if (!m) return false;
  return std::any_of(texto.begin() + static_cast<std::ptrdiff_t>(m->fim()), texto.end(),
                     [](char c) { return c != '\r' && c != '\n' && c != ' '; });
}

std::string novoIdDaExecucao() {
  unsigned char bytes[16];
  std::size_t lidos = 0;
  while (lidos < sizeof bytes) {
    const ssize_t n = getrandom(bytes + lidos, sizeof bytes - lidos, 0);
    if (n <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(n);
  }
  std::string id;
  char par[3];
  for (unsigned char b : bytes) {
    std::snprintf(par, sizeof par, "%02x", b);
    id += par;
  }
  return id;
}

std::chrono::milliseconds silencioMaximoParaComando(std::string_view comando) {
  using namespace std::chrono_literals;
  static const base::Regex verificacoes[] = {
      base::Regex(R"(\bnode(?:\.exe)?\s+--check\b)"),
      base::Regex(R"(\bphp(?:\.exe)?\s+-l\b)"),
      base::Regex(R"(\bpython(?:3|\.exe)?\s+-m\s+py_compile\b)"),
  };
  static const base::Regex pythonC(R"(\bpython(?:3|\.exe)?\s+-c\b)");
  const std::string c = base::minusculas(base::aparar(comando));
  for (const auto& r : verificacoes)
    if (r.testar(c)) return 45s;
  if (pythonC.testar(c) && (c.find("htmlparser") != std::string::npos || c.find("ast.parse") != std::string::npos ||
                            c.find("compile(") != std::string::npos))
    return 45s;
  return 300s;
}

bool pareceEsperandoResposta(std::string_view texto) {
  if (texto.empty() || texto.back() == '\n' || texto.back() == '\r') return false;
  std::string_view ultima;
  std::size_t fim = texto.size();
  while (fim > 0) {
    std::size_t inicio = texto.find_last_of("\r\n", fim - 1);
    inicio = inicio == std::string_view::npos ? 0 : inicio + 1;
    const std::string_view pedaco = base::apararVista(texto.substr(inicio, fim - inicio));
    if (!pedaco.empty()) {
      ultima = pedaco;
      break;
    }
    if (inicio == 0) break;
    fim = inicio - 1;
  }
  const std::size_t n = terminal_utf16::unidades(ultima);
  if (n < 1 || n > 300) return false;
  static const base::Regex pergunta(R"(\?[^\n]{0,24}$|:\s*$|\[[^\]]{1,12}\]\s*$|\([^)]{1,16}\)\s*$|(?:›|❯|>)\s*$)",
                                    {.ignorarCaixa = true});
  return pergunta.testar(ultima);
}

} // namespace zerezi
