#include "core/governanca/conclusao/comando_de_consulta.hpp"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/texto.hpp"

namespace zerezi::ComandoDeConsulta {

namespace {

using Palavras = std::vector<std::string>;

constexpr std::string_view kProgramasDeConsulta[] = {
    "rg",           "grep",         "egrep", "fgrep",          "findstr", "select-string", "sls",
    "ag",           "ack",          "ls",    "dir",            "gci",     "get-childitem", "cat",
    "type",         "gc",           "get-content", "head",     "tail",    "wc",            "find",
    "where",        "which",        "whereis", "test-path",    "resolve-path", "pwd",      "get-location",
    "tree",         "file",         "stat",  "du",             "echo",    "get-item",      "measure-object",
    "sort",         "uniq",         "get-command", "gcm"};
constexpr std::string_view kGitQueInspeciona[] = {"status",   "log",  "diff",  "show",      "branch",
                                                  "ls-files", "grep", "blame", "rev-parse", "describe"};
constexpr std::string_view kOpcoesDoGitBranch[] = {"-a",           "--all",  "-r",         "--remotes",
                                                   "-v",           "-vv",    "--verbose",  "--show-current",
                                                   "--list",       "--no-color", "--color=never"};
constexpr std::string_view kFindQueMuda[] = {"-delete", "-exec",    "-execdir", "-ok",  "-okdir",
                                             "-fprint", "-fprint0", "-fprintf", "-fls"};

template <std::size_t N>
bool consultaEm(const std::string_view (&lista)[N], std::string_view v) {
  return std::find(std::begin(lista), std::end(lista), v) != std::end(lista);
}

bool consultaOpcaoOuValor(const std::string& a, std::string_view opcao) {
  return a == opcao || (a.size() > opcao.size() && a.starts_with(opcao) && a[opcao.size()] == '=');
}

// The arguments before the first "--".
Palavras consultaAntesDoFim(const Palavras& args) {
  return Palavras(args.begin(), std::find(args.begin(), args.end(), "--"));
}

// "-abc" style short options holding `letra`.
bool consultaGrupoCom(const std::string& a, char letra) {
  return a.size() >= 2 && a[0] == '-' && a[1] != '-' && a.find(letra, 1) != std::string::npos;
}

bool consultaEspaco(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool consultaCaractereDePalavra(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string consultaSemAspasExternas(const std::string& texto) {
  std::string t = base::aparar(texto);
  for (char q : {'"', '\''})
    if (t.size() >= 2 && t.front() == q && t.back() == q) return t.substr(1, t.size() - 2);
  return t;
}

std::optional<std::vector<Palavras>> consultaSeparar(const std::string& s, bool cmd) {
  std::vector<Palavras> segmentos;
  Palavras segmento;
  std::string palavra;
  bool comecou = false;
  char aspa = 0;
  auto fecharPalavra = [&] {
    if (comecou) segmento.push_back(std::move(palavra));
    palavra.clear();
    comecou = false;
  };
  auto fecharSegmento = [&] {
    fecharPalavra();
    if (!segmento.empty()) segmentos.push_back(std::move(segmento));
    segmento.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char n = i + 1 < s.size() ? s[i + 1] : '\0';
    if (aspa == '\'') {
      if (c == '\'') aspa = 0;
      else palavra.push_back(c);
      continue;
    }
    if (c == '`') return std::nullopt;
    if (c == '$' && n && (consultaCaractereDePalavra(n) || std::string_view("({?*!#@$-").find(n) != std::string_view::npos))
      return std::nullopt;
    if ((c == '%' || c == '!') && i + 2 < s.size() && s.find(c, i + 2) != std::string::npos) return std::nullopt;
    if (!cmd && c == '\\' && n && (n == '"' || n == '\'' || consultaEspaco(n) || n == ';' || n == '&' || n == '|' || n == '\\')) {
      if (n == ';' || n == '&' || n == '|') return std::nullopt;
      palavra.push_back(n);
      comecou = true;
      ++i;
      continue;
    }
    if (aspa == '"') {
      if (c == '"') aspa = 0;
      else palavra.push_back(c);
      continue;
    }
    if (c == '"') {
      aspa = '"';
      comecou = true;
    } else if (c == '\'' && !cmd) {
      aspa = '\'';
      comecou = true;
    } else if (std::string_view("<>(){}^").find(c) != std::string_view::npos) {
      return std::nullopt;
    } else if (c == ';' || c == '&' || c == '|' || c == '\n' || c == '\r') {
      // A lone "&" starts something in the background, out of sight.
      if (c == '&' && n != '&' && (i == 0 || s[i - 1] != '&')) return std::nullopt;
      fecharSegmento();
    } else if (consultaEspaco(c)) {
      fecharPalavra();
    } else {
      palavra.push_back(c);
      comecou = true;
    }
  }
  if (aspa) return std::nullopt;
  fecharSegmento();
  return segmentos;
}

bool consultaGit(const Palavras& args) {
  std::size_t i = 0;
  while (i + 1 < args.size() && args[i] == "-C") i += 2;
  if (i >= args.size() || !consultaEm(kGitQueInspeciona, args[i])) return false;
  const std::string sub = args[i];
  const Palavras resto(args.begin() + static_cast<long>(i) + 1, args.end());
  if (sub == "branch")
    return std::all_of(resto.begin(), resto.end(), [](const std::string& a) { return consultaEm(kOpcoesDoGitBranch, a); });
  for (const auto& a : consultaAntesDoFim(resto)) {
    if (consultaOpcaoOuValor(a, "--output") || a == "--ext-diff" || a == "--textconv" ||
        consultaOpcaoOuValor(a, "--open-files-in-pager") || (sub == "grep" && a.starts_with("-O")))
      return false;
  }
  return true;
}

int consultaOperandosDoUniq(const Palavras& args) {
  int n = 0;
  bool operandos = false;
  for (const auto& a : args) {
    if (!operandos && a == "--") {
      operandos = true;
      continue;
    }
    if (operandos || a == "-" || !a.starts_with("-")) ++n;
  }
  return n;
}

bool consultaPrograma(const std::string& programa, const Palavras& args) {
  if (!consultaEm(kProgramasDeConsulta, programa)) return false;
  if (programa == "find")
    return std::none_of(args.begin(), args.end(), [](const std::string& a) { return consultaEm(kFindQueMuda, a); });
  if (programa == "uniq") return consultaOperandosDoUniq(args) <= 1;
  const Palavras antes = consultaAntesDoFim(args);
  for (const auto& a : antes) {
    if (programa == "rg" && (consultaOpcaoOuValor(a, "--pre") || consultaOpcaoOuValor(a, "--hostname-bin"))) return false;
    if (programa == "sort") {
      const std::string m = base::minusculasAscii(a);
      if (consultaOpcaoOuValor(a, "--output") || consultaOpcaoOuValor(a, "--compress-program") || m == "/o" ||
          m.starts_with("/o:") || consultaGrupoCom(a, 'o'))
        return false;
    }
    if (programa == "file" && (a == "--compile" || consultaGrupoCom(a, 'C'))) return false;
  }
  return true;
}

std::string consultaNomeDoPrograma(const std::string& palavra) {
  std::string nome = base::minusculasAscii(palavra);
  const auto barra = nome.find_last_of("/\\");
  if (barra != std::string::npos) nome = nome.substr(barra + 1);
  if (nome.ends_with(".exe")) nome.resize(nome.size() - 4);
  return nome;
}

} // namespace

bool somenteLeitura(std::string_view comando) {
  const std::string linha = base::aparar(comando);
  if (linha.empty()) return false;
  static const std::regex kEmbrulhoDeShell(
      R"(^(?:(?:powershell|pwsh)(?:\.exe)?\s+(?:-\w+\s+)*-(?:command|c)\s+([\s\S]*)|cmd(?:\.exe)?\s+(?:/[a-z]\s+)+([\s\S]*))$)",
      std::regex::icase | std::regex::ECMAScript);
  static const std::regex kCmd(R"(^cmd(?:\.exe)?\s)", std::regex::icase | std::regex::ECMAScript);
  std::string texto = linha;
  std::smatch m;
  const bool embrulhado = std::regex_match(linha, m, kEmbrulhoDeShell);
  const bool cmd = std::regex_search(linha, kCmd);
  if (embrulhado) {
    texto = consultaSemAspasExternas(m[1].matched ? m[1].str() : m[2].str());
    if (texto.empty()) return false;
    if (!cmd) {
      for (auto p = texto.find("\\\""); p != std::string::npos; p = texto.find("\\\"", p + 1)) texto.erase(p, 1);
    }
  }
  const auto segmentos = consultaSeparar(texto, cmd);
  if (!segmentos || segmentos->empty()) return false;
  for (const auto& s : *segmentos) {
    const std::string programa = consultaNomeDoPrograma(s.front());
    const Palavras args(s.begin() + 1, s.end());
    if (programa == "git" ? !consultaGit(args) : !consultaPrograma(programa, args)) return false;
  }
  return true;
}

} // namespace zerezi::ComandoDeConsulta
