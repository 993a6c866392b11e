#include "core/ferramentas/arquivos/trecho_de_edicao.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/projetos/formato_texto.hpp"

namespace zerezi {
namespace {

constexpr std::string_view kTrechoBom = "\xEF\xBB\xBF";

std::string trechoSoLf(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r') {
      r.push_back('\n');
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      r.push_back(texto[i]);
    }
  }
  return r;
}

std::vector<std::string> trechoPartirEmLf(const std::string& texto) {
  std::vector<std::string> partes;
  std::size_t i = 0;
  while (true) {
    const auto j = texto.find('\n', i);
    if (j == std::string::npos) {
      partes.push_back(texto.substr(i));
      return partes;
    }
    partes.push_back(texto.substr(i, j - i));
    i = j + 1;
  }
}

// The end of a match of `pedacos` at `pos` (pieces joined by exactly one
// line break of any kind), or npos.
std::size_t trechoCasaEm(const std::string& texto, std::size_t pos, const std::vector<std::string>& pedacos) {
  for (std::size_t k = 0; k < pedacos.size(); ++k) {
    if (k > 0) {
      if (pos < texto.size() && texto[pos] == '\r') {
        pos += pos + 1 < texto.size() && texto[pos + 1] == '\n' ? 2 : 1;
      } else if (pos < texto.size() && texto[pos] == '\n') {
        ++pos;
      } else {
        return std::string::npos;
      }
    }
    if (texto.compare(pos, pedacos[k].size(), pedacos[k]) != 0) return std::string::npos;
    pos += pedacos[k].size();
  }
  return pos;
}

std::vector<std::pair<std::size_t, std::size_t>> trechoOcorrencias(const std::string& texto,
                                                                    const std::string& agulhaLf) {
  const auto pedacos = trechoPartirEmLf(agulhaLf);
  std::vector<std::pair<std::size_t, std::size_t>> r;
  std::size_t pos = 0;
  while (pos <= texto.size()) {
    const auto fim = trechoCasaEm(texto, pos, pedacos);
    if (fim == std::string::npos || fim == pos) {
      ++pos;
      continue;
    }
    r.emplace_back(pos, fim);
    pos = fim;
  }
  return r;
}

std::string trechoSemBrancos(const std::string& texto) {
  std::string r;
  for (char c : texto)
    if (c != ' ' && c != '\t') r.push_back(c);
  return r;
}

bool trechoDigito(char c) { return c >= '0' && c <= '9'; }

} // namespace

TrechoLocalizado localizarTrechoDeEdicao(const std::string& conteudo, const std::string& antigoDado,
                                         const std::string& novoDado) {
  std::string antigo = antigoDado;
  if (antigo.starts_with(kTrechoBom)) antigo.erase(0, kTrechoBom.size());
  if (antigo.empty()) throw std::invalid_argument("O trecho a trocar não pode ser vazio.");
  std::string novo = novoDado;
  TrechoLocalizado t;
  const std::string antigoLf = trechoSoLf(antigo);
  t.intervalos = trechoOcorrencias(conteudo, antigoLf);
  if (t.intervalos.empty()) {
    if (auto sem = numero_de_linha::semNumeroDeLinha(antigoLf); sem && !sem->empty()) {
      auto achados = trechoOcorrencias(conteudo, *sem);
      if (!achados.empty()) {
        t.intervalos = std::move(achados);
        t.tirouNumeracao = true;
        if (auto novoSem = numero_de_linha::semNumeroDeLinha(trechoSoLf(novo))) novo = *novoSem;
      }
    }
  }
  t.ocorrencias = static_cast<int>(t.intervalos.size());
  if (t.intervalos.empty()) {
    t.encontrado = antigo;
    t.substituto = novo;
  } else {
    const auto [ini, fim] = t.intervalos.front();
    t.encontrado = conteudo.substr(ini, fim - ini);
    t.substituto = formato_texto::formatarTexto(novo, conteudo);
    // A replacement never carries a byte-order mark into the middle of a file.
    if (t.substituto.starts_with(kTrechoBom)) t.substituto.erase(0, kTrechoBom.size());
  }
  const std::string reduzido = trechoSemBrancos(antigoLf);
  if (t.intervalos.empty() && !reduzido.empty() &&
      trechoSemBrancos(trechoSoLf(conteudo)).find(reduzido) != std::string::npos) {
    t.dica = "O trecho difere em espaços ou indentação. As quebras de linha já foram comparadas como equivalentes.";
  } else {
    t.dica = "As quebras de linha já foram comparadas como equivalentes. Confira o conteúdo, os espaços e a "
             "indentação, sem o número de linha.";
  }
  return t;
}

std::string aplicarTrechoDeEdicao(const std::string& conteudo, const TrechoLocalizado& trecho, bool todas) {
  std::string r = conteudo;
  if (trecho.intervalos.empty()) return r;
  if (!todas) {
    const auto [ini, fim] = trecho.intervalos.front();
    return r.replace(ini, fim - ini, trecho.substituto);
  }
  for (auto it = trecho.intervalos.rbegin(); it != trecho.intervalos.rend(); ++it)
    r.replace(it->first, it->second - it->first, trecho.substituto);
  return r;
}

TrechoDeEdicao trechoDeEdicaoDasFerramentas() {
  TrechoDeEdicao e;
  e.localizar = [](const std::string& texto, const std::string& antigo, const std::string& novo) {
    const auto t = localizarTrechoDeEdicao(texto, antigo, novo);
    return LocalDoTrecho{t.intervalos, t.substituto, t.tirouNumeracao, t.dica};
  };
  e.aplicar = [](const std::string& texto, const LocalDoTrecho& local, bool todas) {
    TrechoLocalizado t;
    t.intervalos = local.ocorrencias;
    t.substituto = local.substituto;
    return aplicarTrechoDeEdicao(texto, t, todas);
  };
  return e;
}

namespace numero_de_linha {

std::string numerarLinhas(const std::vector<std::string>& linhas, long long primeira) {
  const long long ultima = primeira + static_cast<long long>(linhas.size()) - 1;
  const std::size_t largura = std::max<std::size_t>(6, std::to_string(ultima).size());
  std::string r;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) r += "\n";
    const std::string n = std::to_string(primeira + static_cast<long long>(i));
    r.append(largura > n.size() ? largura - n.size() : 0, ' ');
    r += n;
    r += "\t";
    r += linhas[i];
  }
  return r;
}

std::optional<std::string> semNumeroDeLinha(const std::string& texto) {
  const auto linhas = trechoPartirEmLf(texto);
  std::string r;
  std::optional<long long> anterior;
  bool algumComBranco = false;
  for (std::size_t k = 0; k < linhas.size(); ++k) {
    const auto& l = linhas[k];
    std::size_t i = 0;
    while (i < l.size() && l[i] == ' ') ++i;
    if (i > 0) algumComBranco = true;
    const std::size_t inicioNumero = i;
    while (i < l.size() && trechoDigito(l[i])) ++i;
    if (i == inicioNumero || i - inicioNumero > 18 || i >= l.size() || l[i] != '\t') return std::nullopt;
    const long long n = std::stoll(l.substr(inicioNumero, i - inicioNumero));
    if (anterior && n != *anterior + 1) return std::nullopt;
    anterior = n;
    if (k) r += "\n";
    r += l.substr(i + 1);
  }
  if (!algumComBranco) return std::nullopt;
  return r;
}

bool pareceNumeracaoDeLeitura(const std::string& texto) {
  auto linhas = trechoPartirEmLf(texto);
  while (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  if (linhas.size() < 3) return false;
  std::string junto;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) junto += "\n";
    junto += linhas[i];
  }
  return semNumeroDeLinha(junto).has_value();
}

} // namespace numero_de_linha
} // namespace zerezi
