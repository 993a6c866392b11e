#include "app/chat/mensagem/resposta_intercalada.hpp"

#include <algorithm>
#include <functional>

#include "core/markdown/substituicao_de_texto_editavel.hpp"

namespace zerezi::resposta {

namespace {

// Length of the UTF-8 sequence a lead byte starts; 1 for a stray byte, so
// ill-formed text still advances.
std::size_t tamanhoDaSequencia(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

// The fence a line opens or closes: its character and run length, or 0.
std::size_t cercaDaLinha(std::string_view linha, char& marca) {
  std::size_t i = 0;
  while (i < linha.size() && i < 3 && linha[i] == ' ') ++i;
  if (i >= linha.size() || (linha[i] != '`' && linha[i] != '~')) return 0;
  const char c = linha[i];
  std::size_t n = 0;
  while (i + n < linha.size() && linha[i + n] == c) ++n;
  if (n < 3) return 0;
  marca = c;
  return n;
}

std::string hashDe(std::string_view s) { return std::to_string(std::hash<std::string_view>{}(s)); }

} // namespace

std::size_t byteDoUtf16(std::string_view texto, std::int64_t u16) {
  if (u16 <= 0) return 0;
  std::size_t b = 0;
  std::int64_t u = 0;
  while (b < texto.size() && u < u16) {
    const std::size_t n = std::min(tamanhoDaSequencia(static_cast<unsigned char>(texto[b])), texto.size() - b);
    u += n == 4 ? 2 : 1;
    b += n;
  }
  return b;
}

std::size_t foraDeCercas(std::string_view texto, std::size_t byte) {
  std::size_t pos = 0;
  bool dentro = false;
  char marca = 0;
  std::size_t comprimento = 0;
  while (pos < texto.size()) {
    if (!dentro && byte <= pos) return byte;
    std::size_t fim = texto.find('\n', pos);
    const std::size_t proxima = fim == std::string_view::npos ? texto.size() : fim + 1;
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string_view linha = texto.substr(pos, fim - pos);
    char c = 0;
    const std::size_t n = cercaDaLinha(linha, c);
    if (!dentro) {
      if (n) {
        dentro = true;
        marca = c;
        comprimento = n;
      } else if (byte < proxima) {
        return byte;
      }
    } else if (n >= comprimento && c == marca &&
               linha.find_first_not_of(" \t", linha.find_first_not_of(' ') + n) == std::string_view::npos) {
      if (byte < proxima) return proxima;
      dentro = false;
    }
    pos = proxima;
  }
  return dentro ? texto.size() : std::min(byte, texto.size());
}

std::vector<PecaDaResposta> pecasDaResposta(std::string_view texto,
                                            const std::vector<cartoes::BlocoDeAcoesIntercaladas>& blocos) {
  std::vector<PecaDaResposta> pecas;
  std::size_t inicio = 0;
  for (std::size_t i = 0; i < blocos.size(); ++i) {
    // Never before the previous cut: the fence rule only moves forward.
    const std::size_t fim = std::max(inicio, foraDeCercas(texto, byteDoUtf16(texto, blocos[i].aposTexto)));
    if (inicio < fim) pecas.push_back({PecaDaResposta::Tipo::texto, inicio, fim, 0});
    pecas.push_back({PecaDaResposta::Tipo::grupo, fim, fim, i});
    inicio = fim;
  }
  if (inicio < texto.size() || blocos.empty()) pecas.push_back({PecaDaResposta::Tipo::cauda, inicio, texto.size(), 0});
  return pecas;
}

int blocosIguaisAntes(std::string_view antigo, std::string_view antes) {
  int n = 0;
  while (substituirBlocoDeTextoEditavel(antigo, antes, antigo, n)) ++n;
  return n;
}

std::string assinaturaDoContexto(const ContextoDaPeca& contexto) {
  const auto& [escuro, densidade, estiloDosLinks, assentada, fontes] = contexto;
  std::string s = escuro ? "1|" : "0|";
  s.append(densidade).append("|").append(estiloDosLinks).append(assentada ? "|1|" : "|0|");
  return s + hashDe(fontes);
}

std::string chaveDoTrecho(std::string_view texto, const PecaDaResposta& p, std::string_view assinatura) {
  return "texto|" + std::to_string(p.inicio) + "|" + std::to_string(p.fim) + "|" +
         hashDe(texto.substr(p.inicio, p.fim - p.inicio)) + "|" + std::string(assinatura);
}

std::string chaveDoGrupo(const cartoes::BlocoDeAcoesIntercaladas& b, std::size_t i, std::string_view assinatura) {
  std::string s = "grupo|" + std::to_string(i) + "|";
  for (std::size_t k = 0; k < b.acoes.size(); ++k) {
    if (k) s += ',';
    s += hashDe(b.acoes[k].jsonCodificado());
  }
  return s + "|" + std::string(assinatura);
}

} // namespace zerezi::resposta
