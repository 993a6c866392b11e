#include "core/area_trabalho/editor_do_projeto.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace zerezi::area_trabalho {

namespace {

std::map<std::string, PosicaoDoEditor>& posicoesGuardadasDoEditor() {
  static std::map<std::string, PosicaoDoEditor> posicoes;
  return posicoes;
}

std::string numeroDoPainelDiff(const std::optional<int>& n) {
  char b[16];
  if (n) std::snprintf(b, sizeof b, "%4d", *n);
  else std::snprintf(b, sizeof b, "%4s", "");
  return b;
}

} // namespace

std::string chavePosicao(const std::string& conversaId, const std::string& identidadeDoProjeto,
                         const std::string& caminho) {
  return conversaId + "|" + identidadeDoProjeto + "|" + caminho;
}

void PosicoesDoEditor::guardar(const std::string& chave, PosicaoDoEditor posicao) {
  posicoesGuardadasDoEditor()[chave] = posicao;
}

std::optional<PosicaoDoEditor> PosicoesDoEditor::ler(const std::string& chave) {
  const auto& m = posicoesGuardadasDoEditor();
  const auto i = m.find(chave);
  if (i == m.end()) return std::nullopt;
  return i->second;
}

PosicaoNoEditor posicaoNoEditor(std::string_view texto, std::size_t cursor) {
  PosicaoNoEditor r;
  std::size_t caracteres = 0;
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) == 0x80) continue; // continuation bytes belong to their lead
    const std::size_t unidades = b >= 0xF0 ? 2 : 1;
    r.tamanho += unidades;
    if (caracteres++ < cursor) {
      if (c == '\n') {
        ++r.linha;
        r.coluna = 1;
      } else {
        r.coluna += unidades;
      }
    }
    if (c == '\n') ++r.linhas;
  }
  return r;
}

std::vector<double> barrasDoMinimapa(std::string_view texto) {
  std::vector<std::string_view> linhas;
  for (std::size_t i = 0;;) {
    const auto fim = texto.find('\n', i);
    linhas.push_back(texto.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i));
    if (fim == std::string_view::npos) break;
    i = fim + 1;
  }
  const std::size_t passo = std::max<std::size_t>(1, (linhas.size() + 89) / 90);
  std::vector<double> barras;
  for (std::size_t i = 0; i < linhas.size() && barras.size() < 90; i += passo) {
    std::string_view l = linhas[i];
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
    // Characters, not bytes: continuation bytes of UTF-8 do not count.
    const auto caracteres = std::count_if(l.begin(), l.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    barras.push_back(std::clamp(double(caracteres) * 1.15, 5.0, 54.0));
  }
  return barras;
}

std::string linhaDoPainelDiff(const LinhaDoDiff& linha) {
  const char* sinal = linha.tipo == TipoLinhaDoDiff::adicionada || linha.tipo == TipoLinhaDoDiff::movidaPara ? "+"
                      : linha.tipo == TipoLinhaDoDiff::removida || linha.tipo == TipoLinhaDoDiff::movidaDe  ? "-"
                                                                                                           : " ";
  std::string texto = linha.texto;
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  return numeroDoPainelDiff(linha.numeroAntes) + " " + numeroDoPainelDiff(linha.numeroDepois) + "  " + sinal + " " + texto;
}

} // namespace zerezi::area_trabalho
