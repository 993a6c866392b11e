#include "core/diferencas/diff_de_linhas.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>

#include "base/texto.hpp"

namespace zerezi {
namespace {

enum class DiffTipoOp { igual, adicionada, removida };

struct DiffOp {
  DiffTipoOp tipo;
  std::string texto; // with its line break
  std::optional<int> movimento;
};

// Every line with its own break; the last may have none.
std::vector<std::string> diffLinhasDe(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] != '\r' && texto[j] != '\n') ++j;
    if (j < texto.size()) {
      if (texto[j] == '\r' && j + 1 < texto.size() && texto[j + 1] == '\n') {
        j += 2;
      } else {
        ++j;
      }
    }
    linhas.push_back(texto.substr(i, j - i));
    i = j;
  }
  return linhas;
}

std::string diffSemQuebra(std::string linha) {
  if (linha.ends_with("\r\n")) {
    linha.resize(linha.size() - 2);
  } else if (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) {
    linha.pop_back();
  }
  return linha;
}

constexpr std::size_t kDiffLimiteDaTabela = 400000;

void diffLcsOuBloco(const std::vector<std::string>& a, std::size_t ia, std::size_t fa, const std::vector<std::string>& b,
                    std::size_t ib, std::size_t fb, std::vector<DiffOp>& ops) {
  const std::size_t n = fa - ia;
  const std::size_t m = fb - ib;
  if (n == 0 || m == 0 || n * m > kDiffLimiteDaTabela) {
    for (std::size_t i = ia; i < fa; ++i) ops.push_back({DiffTipoOp::removida, a[i], std::nullopt});
    for (std::size_t j = ib; j < fb; ++j) ops.push_back({DiffTipoOp::adicionada, b[j], std::nullopt});
    return;
  }
  const std::size_t largura = m + 1;
  std::vector<std::uint32_t> t((n + 1) * largura, 0);
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      t[i * largura + j] = a[ia + i] == b[ib + j] ? t[(i + 1) * largura + j + 1] + 1
                                                  : std::max(t[(i + 1) * largura + j], t[i * largura + j + 1]);
    }
  }
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (a[ia + i] == b[ib + j]) {
      ops.push_back({DiffTipoOp::igual, a[ia + i], std::nullopt});
      ++i;
      ++j;
    } else if (t[(i + 1) * largura + j] < t[i * largura + j + 1]) {
      ops.push_back({DiffTipoOp::adicionada, b[ib + j], std::nullopt});
      ++j;
    } else {
      ops.push_back({DiffTipoOp::removida, a[ia + i], std::nullopt});
      ++i;
    }
  }
  for (; i < n; ++i) ops.push_back({DiffTipoOp::removida, a[ia + i], std::nullopt});
  for (; j < m; ++j) ops.push_back({DiffTipoOp::adicionada, b[ib + j], std::nullopt});
}

std::vector<DiffOp> diffOperacoes(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t p = 0;
  while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
  std::size_t s = 0;
  while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  std::vector<DiffOp> ops;
  for (std::size_t i = 0; i < p; ++i) ops.push_back({DiffTipoOp::igual, a[i], std::nullopt});
  diffLcsOuBloco(a, p, a.size() - s, b, p, b.size() - s, ops);
  for (std::size_t i = a.size() - s; i < a.size(); ++i) ops.push_back({DiffTipoOp::igual, a[i], std::nullopt});
  return ops;
}

void diffMarcarMovimentos(std::vector<DiffOp>& ops) {
  std::vector<std::string> ordem;
  std::map<std::string, std::vector<std::size_t>> removidas, adicionadas;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (ops[k].tipo == DiffTipoOp::igual) continue;
    if (base::aparar(ops[k].texto).size() < 3) continue;
    if (ops[k].tipo == DiffTipoOp::removida) {
      auto& fila = removidas[ops[k].texto];
      if (fila.empty()) ordem.push_back(ops[k].texto);
      fila.push_back(k);
    } else {
      adicionadas[ops[k].texto].push_back(k);
    }
  }
  int proximo = 0;
  for (const auto& texto : ordem) {
    const auto& r = removidas[texto];
    auto it = adicionadas.find(texto);
    if (r.size() != 1 || it == adicionadas.end() || it->second.size() != 1) continue;
    ops[r.front()].movimento = proximo;
    ops[it->second.front()].movimento = proximo;
    ++proximo;
  }
}

bool diffCobreAntes(const DiffOp& op) { return op.tipo != DiffTipoOp::adicionada; }
bool diffCobreDepois(const DiffOp& op) { return op.tipo != DiffTipoOp::removida; }

} // namespace

std::string HunkDoDiff::cabecalho() const {
  return "@@ -" + std::to_string(inicioAntes + 1) + "," + std::to_string(linhasAntes.size()) + " +" +
         std::to_string(inicioDepois + 1) + "," + std::to_string(linhasDepois.size()) + " @@";
}

DiffProfissional DiffProfissional::criar(const std::string& antes, const std::string& depois) {
  DiffProfissional d;
  auto ops = diffOperacoes(diffLinhasDe(antes), diffLinhasDe(depois));
  diffMarcarMovimentos(ops);
  std::set<int> movidos;
  for (const auto& op : ops) {
    if (op.movimento) {
      movidos.insert(*op.movimento);
    } else if (op.tipo == DiffTipoOp::adicionada) {
      ++d.adicionadas;
    } else if (op.tipo == DiffTipoOp::removida) {
      ++d.removidas;
    }
  }
  d.movimentos = static_cast<int>(movidos.size());

  std::size_t k = 0;
  int antesAte = 0, depoisAte = 0; // lines covered by ops[0, k)
  while (k < ops.size()) {
    while (k < ops.size() && ops[k].tipo == DiffTipoOp::igual) {
      ++antesAte;
      ++depoisAte;
      ++k;
    }
    if (k == ops.size()) break;
    const std::size_t c = k;
    std::size_t e = c;
    std::size_t iguais = 0;
    std::size_t f = c + 1;
    for (; f < ops.size(); ++f) {
      if (ops[f].tipo == DiffTipoOp::igual) {
        if (++iguais == 7) break;
      } else {
        iguais = 0;
        e = f;
      }
    }
    HunkDoDiff h;
    h.inicioAntes = antesAte;
    h.inicioDepois = depoisAte;
    h.id = h.inicioAntes;
    for (std::size_t x = c; x <= e; ++x) {
      if (diffCobreAntes(ops[x])) h.linhasAntes.push_back(ops[x].texto);
      if (diffCobreDepois(ops[x])) h.linhasDepois.push_back(ops[x].texto);
    }
    const std::size_t inicio = c >= 3 ? c - 3 : 0;
    const std::size_t fim = std::min(e + 3, ops.size() - 1);
    int numAntes = 1 + antesAte, numDepois = 1 + depoisAte;
    for (std::size_t x = c; x-- > inicio;) {
      if (diffCobreAntes(ops[x])) --numAntes;
      if (diffCobreDepois(ops[x])) --numDepois;
    }
    for (std::size_t x = inicio; x <= fim; ++x) {
      const auto& op = ops[x];
      LinhaDoDiff l;
      if (op.tipo == DiffTipoOp::igual) {
        l.tipo = TipoLinhaDoDiff::contexto;
      } else if (op.tipo == DiffTipoOp::removida) {
        l.tipo = op.movimento ? TipoLinhaDoDiff::movidaDe : TipoLinhaDoDiff::removida;
      } else {
        l.tipo = op.movimento ? TipoLinhaDoDiff::movidaPara : TipoLinhaDoDiff::adicionada;
      }
      l.texto = diffSemQuebra(op.texto);
      if (diffCobreAntes(op)) l.numeroAntes = numAntes++;
      if (diffCobreDepois(op)) l.numeroDepois = numDepois++;
      h.linhas.push_back(std::move(l));
    }
    d.hunks.push_back(std::move(h));
    // The scan goes on where the extension stopped.
    for (; k < f && k < ops.size(); ++k) {
      if (diffCobreAntes(ops[k])) ++antesAte;
      if (diffCobreDepois(ops[k])) ++depoisAte;
    }
  }
  return d;
}

std::string DiffProfissional::serializar() const {
  constexpr std::size_t kMaximo = 600;
  std::vector<std::string> saida;
  std::size_t fora = 0;
  auto por = [&](std::string linha) {
    if (saida.size() < kMaximo) {
      saida.push_back(std::move(linha));
    } else {
      ++fora;
    }
  };
  for (const auto& h : hunks) {
    por(h.cabecalho());
    for (const auto& l : h.linhas) {
      switch (l.tipo) {
      case TipoLinhaDoDiff::contexto: por(" " + l.texto); break;
      case TipoLinhaDoDiff::adicionada: por("+" + l.texto); break;
      case TipoLinhaDoDiff::removida: por("-" + l.texto); break;
      case TipoLinhaDoDiff::movidaDe: por("\u2194-" + l.texto); break;
      case TipoLinhaDoDiff::movidaPara: por("\u2194+" + l.texto); break;
      }
    }
  }
  if (fora > 0) saida.push_back("\u2026 " + std::to_string(fora) + " linha(s) adicionais disponíveis em Revisar");
  std::string r;
  for (std::size_t i = 0; i < saida.size(); ++i) {
    if (i) r += "\n";
    r += saida[i];
  }
  return r;
}

std::string DiffProfissional::reverter(const std::string& atual, const HunkDoDiff& hunk) {
  const auto linhas = diffLinhasDe(atual);
  const auto a = static_cast<std::size_t>(std::max(hunk.inicioDepois, 0));
  const std::size_t n = hunk.linhasDepois.size();
  if (hunk.inicioDepois < 0 || linhas.size() < a + n)
    throw std::runtime_error("O trecho não ocupa mais a posição revisada.");
  for (std::size_t i = 0; i < n; ++i) {
    if (linhas[a + i] != hunk.linhasDepois[i])
      throw std::runtime_error("O trecho mudou depois da revisão. Nada foi gravado.");
  }
  std::string r;
  for (std::size_t i = 0; i < a; ++i) r += linhas[i];
  for (const auto& l : hunk.linhasAntes) r += l;
  for (std::size_t i = a + n; i < linhas.size(); ++i) r += linhas[i];
  return r;
}

namespace ferramentas {

std::string montarDiff(const std::string& antes, const std::string& depois) {
  return DiffProfissional::criar(antes, depois).serializar();
}

ContagemDeLinhas _contarLinhas(const std::string& antes, const std::string& depois) {
  std::map<std::string, int> livres;
  const auto velhas = diffLinhasDe(antes);
  for (const auto& l : velhas) ++livres[diffSemQuebra(l)];
  ContagemDeLinhas c;
  int casadas = 0;
  for (const auto& l : diffLinhasDe(depois)) {
    auto it = livres.find(diffSemQuebra(l));
    if (it != livres.end() && it->second > 0) {
      --it->second;
      ++casadas;
    } else {
      ++c.adicionadas;
    }
  }
  c.removidas = static_cast<int>(velhas.size()) - casadas;
  return c;
}

} // namespace ferramentas
} // namespace zerezi
