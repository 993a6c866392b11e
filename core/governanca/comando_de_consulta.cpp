#include "core/governanca/comando_de_consulta.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/texto.hpp"

namespace zerezi::ComandoDeConsulta {

namespace {

constexpr std::string_view kProgramas[] = {"ls",   "cat",  "head", "tail", "grep", "rg",    "find", "wc",
                                           "pwd",  "echo", "tree", "stat", "file", "which", "less", "more",
                                           "sort", "uniq", "cut",  "du",   "df",   "egrep", "fgrep", "ag"};
constexpr std::string_view kGit[] = {"status", "log",   "diff",      "show",     "branch",
                                     "ls-files", "grep", "blame",   "rev-parse", "describe"};

// Words of one simple command; nullopt when a quote is left open.
std::optional<std::vector<std::string>> palavras(std::string_view s) {
  std::vector<std::string> r;
  std::string atual;
  char aspa = 0;
  bool tem = false;
  for (char c : s) {
    if (aspa) {
      if (c == aspa) aspa = 0;
      else atual.push_back(c);
    } else if (c == '"' || c == '\'') {
      aspa = c;
      tem = true;
    } else if (c == ' ' || c == '\t') {
      if (tem || !atual.empty()) r.push_back(std::move(atual));
      atual.clear();
      tem = false;
    } else {
      atual.push_back(c);
      tem = true;
    }
  }
  if (aspa) return std::nullopt;
  if (tem || !atual.empty()) r.push_back(std::move(atual));
  return r;
}

// Pieces between |, ||, && and ; outside quotes; a redirection into a file
// makes the line write, so it cannot be split as a query.
std::optional<std::vector<std::string>> pedacos(std::string_view linha) {
  std::vector<std::string> r;
  std::string atual;
  char aspa = 0;
  for (std::size_t i = 0; i < linha.size(); ++i) {
    const char c = linha[i];
    if (aspa) {
      if (c == aspa) aspa = 0;
      atual.push_back(c);
      continue;
    }
    if (c == '"' || c == '\'') {
      aspa = c;
      atual.push_back(c);
    } else if (c == '|' || c == ';' || c == '&' || c == '\n') {
      if (c == '&' && (i + 1 >= linha.size() || linha[i + 1] != '&') && (i == 0 || linha[i - 1] != '&'))
        return std::nullopt; // a background start
      r.push_back(std::move(atual));
      atual.clear();
    } else if (c == '>' || c == '`' || (c == '$' && i + 1 < linha.size() && linha[i + 1] == '(')) {
      return std::nullopt;
    } else {
      atual.push_back(c);
    }
  }
  if (aspa) return std::nullopt;
  r.push_back(std::move(atual));
  return r;
}

bool consulta(const std::vector<std::string>& p) {
  if (p.empty()) return true; // between two separators
  const std::string programa = base::minusculasAscii(p[0]);
  if (programa == "git") {
    std::size_t i = 1;
    while (i < p.size() && !p[i].empty() && p[i][0] == '-') ++i;
    if (i >= p.size()) return false;
    const std::string sub = base::minusculasAscii(p[i]);
    if (std::find(std::begin(kGit), std::end(kGit), sub) == std::end(kGit)) return false;
    // Listing branches only: deleting, moving or creating one writes.
    if (sub == "branch") {
      for (std::size_t k = i + 1; k < p.size(); ++k) {
        const std::string& a = p[k];
        if (a.empty() || a[0] != '-') return false;
        if (a == "-d" || a == "-D" || a == "-m" || a == "-M" || a == "--delete" || a == "--move" || a == "-c" ||
            a == "-C" || a == "--copy")
          return false;
      }
    }
    return true;
  }
  if (programa == "find") {
    for (const auto& a : p)
      if (a == "-delete" || a == "-exec" || a == "-execdir" || a == "-ok") return false;
  }
  return std::find(std::begin(kProgramas), std::end(kProgramas), programa) != std::end(kProgramas);
}

// `powershell -Command "…"` and `cmd /c …` run the line inside them.
std::string semInvolucro(std::string linha) {
  auto p = palavras(linha);
  if (!p || p->size() < 3) return linha;
  const std::string prog = base::minusculasAscii((*p)[0]);
  const std::string opcao = base::minusculasAscii((*p)[1]);
  const bool ps = (prog == "powershell" || prog == "pwsh" || prog == "powershell.exe") &&
                  (opcao == "-command" || opcao == "-c");
  const bool cmd = (prog == "cmd" || prog == "cmd.exe") && opcao == "/c";
  if (!ps && !cmd) return linha;
  std::string r;
  for (std::size_t i = 2; i < p->size(); ++i) r += (r.empty() ? "" : " ") + (*p)[i];
  return r;
}

} // namespace

bool somenteLeitura(std::string_view comando) {
  const std::string linha = semInvolucro(base::aparar(comando));
  if (base::aparar(linha).empty()) return false;
  const auto partes = pedacos(linha);
  if (!partes) return false;
  bool algum = false;
  for (const auto& parte : *partes) {
    const auto p = palavras(parte);
    if (!p || !consulta(*p)) return false;
    algum = algum || !p->empty();
  }
  return algum;
}

} // namespace zerezi::ComandoDeConsulta
