#include "core/terminal/saida_do_comando.hpp"

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/inteligencia/problemas_de_codigo.hpp"

namespace zerezi {

namespace {

// Where this run's marker line starts: at a line start, its status a number
// (the echo of the typed line reads "rc=%s").
std::size_t saidaInicioDaMarca(const std::string& t, const std::string& id) {
  const std::string marca = "[zerezi id=" + id + " rc=";
  for (std::size_t i = t.find(marca); i != std::string::npos; i = t.find(marca, i + 1)) {
    std::size_t j = i + marca.size();
    if (j < t.size() && t[j] == '-') ++j;
    const std::size_t digitos = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    if (j == digitos || j >= t.size() || t[j] != ']') continue;
    if (i == 0) return 0;
    if (t[i - 1] == '\n') return i - 1;
  }
  return std::string::npos;
}

} // namespace

std::string SaidaDoComando::textoLimpo() const {
  std::string limpo = semSequenciasDeEscape(texto);
  // A line feed the terminal sent as CR LF is one line end.
  for (std::size_t i; (i = limpo.find("\r\n")) != std::string::npos;) limpo.erase(i, 1);
  // A carriage return at a line's start moves nothing (a line editor sends
  // one before the command's output).
  std::size_t n = 0;
  for (const char c : limpo)
    if (c != '\r' || (n > 0 && limpo[n - 1] != '\n')) limpo[n++] = c;
  limpo.resize(n);
  if (!id.empty()) {
    // Nothing the command prints comes before its own echoed line, which
    // ends with the marker command; the marker ends the run, and what
    // follows it is the shell's next prompt.
    const std::size_t eco = limpo.find("[zerezi id=" + id + " rc=%s]");
    if (eco != std::string::npos) {
      const std::size_t fim = limpo.find('\n', eco);
      limpo.erase(0, fim == std::string::npos ? limpo.size() : fim + 1);
    }
    const std::size_t marca = saidaInicioDaMarca(limpo, id);
    if (marca != std::string::npos) limpo.resize(marca);
  } else {
    static const base::Regex marca(R"(\r?\n?\[zerezi(?: id=[A-Za-z0-9_-]+)? rc=-?\d+\]\r?\n?)", {.multilinha = true});
    limpo = marca.substituir(limpo, "\n");
  }
  // Only the end is trimmed: the first line's indentation is output too.
  const std::string_view resto = base::apararVista(limpo);
  limpo.resize(resto.empty() ? 0 : std::size_t(resto.data() + resto.size() - limpo.data()));
  return limpo;
}

bool SaidaDoComando::deuCerto() const {
  if (codigo) return *codigo == 0;
  if (expirou || terminalCaiu) return false;
  return !pareceComandoInexistente(texto);
}

bool pareceComandoInexistente(const std::string& texto) {
  const std::string t = base::minusculas(texto);
  auto tem = [&](const char* s) { return t.find(s) != std::string::npos; };
  return tem("command not found") || tem("não é reconhecido como um comando") ||
         tem("nao e reconhecido como um comando") || tem("is not recognized as an internal or external command") ||
         tem("não foi encontrado o termo") || (tem("the term '") && tem("is not recognized"));
}

} // namespace zerezi
