#include "core/inteligencia/problemas_de_codigo.hpp"

#include <algorithm>
#include <array>

#include "base/regex.hpp"

namespace zerezi {
namespace {

const base::Regex& escapesDoTerminalNosProblemas() {
  static const base::Regex r(R"(\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[@-Z\\-_])");
  return r;
}

std::string_view aparadoNosProblemas(std::string_view s) {
  const auto ini = s.find_first_not_of(" \t\r\n");
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t\r\n");
  return s.substr(ini, fim - ini + 1);
}

int numeroDoProblemaOu(const std::optional<base::Trecho>& g, int padrao) {
  if (!g || g->texto.empty() || g->texto.size() > 9) return padrao;
  return std::stoi(g->texto);
}

std::string minusculoNosProblemas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The byte where the `n`th character of UTF-8 text starts.
std::size_t byteDoCaractereNaLinha(std::string_view t, int n) {
  std::size_t i = 0;
  for (int k = 0; k < n && i < t.size(); ++k) {
    ++i;
    while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

} // namespace

std::string semSequenciasDeEscape(std::string_view texto) {
  if (texto.find('\x1b') == std::string_view::npos) return std::string(texto);
  return escapesDoTerminalNosProblemas().substituir(texto, "", base::Ocorrencias::todas);
}

std::vector<ProblemaCodigo> ProblemMatcherZerezi::analisar(std::string_view texto) {
  static const base::Regex kLinha(
      R"(^(.+?):(\d+):(\d+)(?:\s*[-:•]\s*)(error|warning|info|erro|aviso)?\s*:?[ ]*(.+?)(?:\s+[•[]\s*([\w.-]+)\]?)?$)",
      {.ignorarCaixa = true});
  const std::string limpo = semSequenciasDeEscape(texto);
  std::vector<ProblemaCodigo> r;
  std::string_view resto = limpo;
  while (!resto.empty()) {
    const auto fim = resto.find_first_of("\r\n");
    const std::string_view linha = aparadoNosProblemas(resto.substr(0, fim));
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim);
    resto.remove_prefix(std::min(resto.find_first_not_of("\r\n"), resto.size()));
    if (linha.empty()) continue;
    const auto m = kLinha.buscar(linha);
    if (!m) continue;
    const std::string mensagem(aparadoNosProblemas(m->grupo(5) ? m->grupo(5)->texto : std::string()));
    if (mensagem.empty()) continue;
    ProblemaCodigo p;
    p.caminho = std::string(aparadoNosProblemas(m->grupo(1)->texto));
    p.linha = numeroDoProblemaOu(m->grupo(2), 1);
    p.coluna = numeroDoProblemaOu(m->grupo(3), 1);
    p.mensagem = mensagem;
    const std::string sev = m->grupo(4) ? minusculoNosProblemas(m->grupo(4)->texto) : std::string();
    p.severidade = sev == "warning" || sev == "aviso" ? SeveridadeProblema::aviso
                   : sev == "info"                    ? SeveridadeProblema::informacao
                                                      : SeveridadeProblema::erro;
    if (m->grupo(6)) p.codigo = std::string(aparadoNosProblemas(m->grupo(6)->texto));
    r.push_back(std::move(p));
  }
  return r;
}

std::optional<ReferenciaArquivoTerminal> referenciaDeTerminal(std::string_view linha, int coluna) {
  static const base::Regex kLugar(
      R"(((?:[A-Za-z]:[\\/]|/)?[\p{L}\p{N}_.@+()\- /\\]*?\.[\p{L}\p{N}]{1,12}):(\d+)(?::(\d+))?)");
  static constexpr std::array<std::string_view, 4> kPrefixos = {" em ", " at ", " from ", " --> "};
  const std::string limpo = semSequenciasDeEscape(linha);
  const std::size_t alvo = byteDoCaractereNaLinha(limpo, std::max(coluna, 0));
  for (const auto& m : kLugar.todas(limpo)) {
    const auto& g = *m.grupo(1);
    std::string caminho = g.texto;
    std::size_t inicio = g.inicio;
    // Trimmed, as the path is read.
    const auto ini = caminho.find_first_not_of(' ');
    if (ini == std::string::npos) continue;
    inicio += ini;
    caminho = std::string(aparadoNosProblemas(caminho));
    // "erro em src/a.cpp:3" names only what follows the last " em ".
    for (std::string_view p : kPrefixos) {
      const auto pos = minusculoNosProblemas(caminho).rfind(p);
      if (pos == std::string::npos) continue;
      std::size_t corte = pos + p.size();
      while (corte < caminho.size() && caminho[corte] == ' ') ++corte;
      caminho.erase(0, corte);
      inicio += corte;
    }
    // "(/src/a.js:3:1)" of a stack trace: the bracket is not the path's.
    if (!caminho.empty() && caminho.front() == '(' && caminho.find(')') == std::string::npos) {
      caminho.erase(0, 1);
      ++inicio;
    }
    if (caminho.empty()) continue;
    if (alvo < inicio || alvo >= m.fim()) continue;
    return ReferenciaArquivoTerminal{caminho, std::max(1, numeroDoProblemaOu(m.grupo(2), 1))};
  }
  return std::nullopt;
}

} // namespace zerezi
