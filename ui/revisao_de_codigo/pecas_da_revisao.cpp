#include "ui/revisao_de_codigo/pecas_da_revisao.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "base/numeros.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/acao_da_ia.hpp"

namespace zerezi::revisao {

Largura larguraPara(int w) {
  if (w < kLarguraMinima) return {w, true};
  return {std::clamp(w * 9 / 10, kLarguraMinima, kLarguraMaxima), false};
}

std::string baseDe(const std::string& caminho) {
  std::string ultimo, atual;
  for (char c : caminho) {
    if (c == '/' || c == '\\') {
      if (!atual.empty()) ultimo = std::exchange(atual, {});
    } else {
      atual += c;
    }
  }
  if (!atual.empty()) ultimo = atual;
  return ultimo.empty() ? caminho : ultimo;
}

std::string pastaDe(const std::string& caminho) {
  const std::string b = baseDe(caminho);
  return b.size() < caminho.size() ? caminho.substr(0, caminho.size() - b.size()) : caminho;
}

namespace {
std::string minusculo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
} // namespace

bool passaNoFiltro(const std::string& caminho, const std::string& filtro) {
  const auto i = filtro.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return true;
  const auto f = filtro.find_last_not_of(" \t\r\n");
  return minusculo(caminho).find(minusculo(filtro.substr(i, f - i + 1))) != std::string::npos;
}

std::string textoDeBytes(std::size_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  if (n > 1048575) return base::decimalFixo(static_cast<double>(n) / 1024.0 / 1024.0, 1) + " MB";
  return base::decimalFixo(static_cast<double>(n) / 1024.0, 1) + " KB";
}

std::size_t paginasDe(std::size_t linhas) {
  return std::clamp<std::size_t>((linhas + kLinhasPorPagina - 1) / kLinhasPorPagina, 1, 9999);
}

std::string linhaVisual(const LinhaDoDiff& l) {
  auto numero = [](const std::optional<int>& v) {
    std::string s = v ? std::to_string(*v) : std::string();
    return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
  };
  const char* marca = " ";
  switch (l.tipo) {
  case TipoLinhaDoDiff::contexto: break;
  case TipoLinhaDoDiff::adicionada: marca = "+"; break;
  case TipoLinhaDoDiff::removida: marca = "-"; break;
  case TipoLinhaDoDiff::movidaDe: marca = "\u2194-"; break;
  case TipoLinhaDoDiff::movidaPara: marca = "\u2194+"; break;
  }
  return numero(l.numeroAntes) + " " + numero(l.numeroDepois) + " " + marca + " " + l.texto;
}

CoresDaLinha coresDe(TipoLinhaDoDiff tipo, bool escuro) {
  switch (tipo) {
  case TipoLinhaDoDiff::contexto: return {};
  case TipoLinhaDoDiff::adicionada: return escuro ? CoresDaLinha{"#6FCF97", "#6FCF971F"} : CoresDaLinha{"#1E7B45", "#1E7B451F"};
  case TipoLinhaDoDiff::removida: return escuro ? CoresDaLinha{"#EB8686", "#EB86861F"} : CoresDaLinha{"#B3261E", "#B3261E1F"};
  case TipoLinhaDoDiff::movidaDe:
  case TipoLinhaDoDiff::movidaPara: return escuro ? CoresDaLinha{"#8AB4F8", "#8AB4F81A"} : CoresDaLinha{"#315A9B", "#315A9B1A"};
  }
  return {};
}

const char* fundoDoCodigo(bool escuro) { return escuro ? "#11151C" : "#F6F8FA"; }

namespace {

// One line: line breaks folded into a blank, then no secret, address or name.
std::string pecasUmaLinhaSegura(const std::string& texto) {
  std::string r;
  bool quebra = false;
  for (char c : texto) {
    if (c == '\r' || c == '\n') {
      quebra = true;
      continue;
    }
    if (quebra) r += ' ';
    quebra = false;
    r += c;
  }
  if (quebra) r += ' ';
  return RedatorDeSegredos::sanitizarDiagnostico(base::aparar(r));
}

// Cleaned, blank ones dropped, then the first `maximo` under their title.
void pecasItens(std::string& md, const char* titulo, const std::vector<std::string>& itens, std::size_t maximo) {
  std::vector<std::string> limpos;
  for (const auto& i : itens) {
    std::string l = pecasUmaLinhaSegura(i);
    if (!l.empty() && limpos.size() < maximo) limpos.push_back(std::move(l));
  }
  if (limpos.empty()) return;
  md += std::string("\n") + titulo + "\n\n";
  for (const auto& l : limpos) md += "- " + l + "\n";
}

} // namespace

std::string evidenciasMarkdown(const std::vector<AcaoDaIa>& acoes, const std::vector<ArquivoDoCheckpoint>& arquivos,
                               const std::string& etapa, const std::vector<std::string>& evidencias,
                               const std::vector<std::string>& pendencias) {
  std::vector<const ArquivoDoCheckpoint*> alterados;
  for (const auto& a : arquivos)
    if (a.foiAlterado()) alterados.push_back(&a);
  const auto falharam = std::count_if(acoes.begin(), acoes.end(), [](const AcaoDaIa& a) { return !a.ok(); });
  std::string md = "## Evidências do Zerezi\n\n";
  md += "- Estado: " + pecasUmaLinhaSegura(etapa) + "\n";
  md += "- Arquivos alterados: " + std::to_string(alterados.size()) + "\n";
  md += "- Ações executadas: " + std::to_string(acoes.size()) + " (" + std::to_string(falharam) + " falharam)\n";
  if (!alterados.empty()) {
    md += "\n### Arquivos\n\n";
    for (std::size_t i = 0; i < alterados.size() && i < 40; ++i)
      md += "- `" + pecasUmaLinhaSegura(baseDe(alterados[i]->caminho)) + "`\n";
  }
  pecasItens(md, "### Verificações", evidencias, 12);
  pecasItens(md, "### Pendências", pendencias, 8);
  md += "\n_Gerado pelo Zerezi após confirmação da pessoa._\n";
  if (base::comprimentoUtf16(md) > 9500) md = base::cortarUtf16(md, 9500) + "\n…";
  return md;
}

} // namespace zerezi::revisao
