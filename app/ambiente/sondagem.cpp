#include "app/ambiente/sondagem.hpp"

#include <stdexcept>
#include <utility>

#include "app/ambiente/espera.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"

namespace zerezi::ambiente_detalhe {
namespace {

constexpr std::size_t kMaximoDaVersao = 80;

base::Tarefa<std::string> versaoLocal(std::string comando, std::chrono::milliseconds limite) {
  try {
    // The tool's own name and a fixed flag: nothing outside reaches the command.
    auto processo = base::executarProcesso({comando, "--version"});
    auto r = co_await comLimite(std::move(processo), limite);
    if (!r || r->status != 0) co_return std::string();
    co_return linhaDeVersao(base::aparar(r->saida).empty() ? r->erros : r->saida);
  } catch (const std::exception&) {
    // Not found, not executable: missing.
  }
  co_return std::string();
}

} // namespace

std::string linhaDeVersao(std::string_view texto) {
  // Leading blank lines do not hide the version.
  auto limpo = base::aparar(base::utf8Leniente(texto));
  auto fim = limpo.find('\n');
  return base::cortarUtf16(base::aparar(std::string_view(limpo).substr(0, fim)), kMaximoDaVersao);
}

base::Tarefa<std::vector<Achado>> sondarLocal(std::chrono::milliseconds limite) {
  std::vector<base::Tarefa<std::string>> runs;
  for (const auto& f : ferramentasDoSistema) runs.push_back(versaoLocal(std::string(f.comando), limite));
  auto versoes = co_await todas(std::move(runs));
  std::vector<Achado> achados;
  for (std::size_t i = 0; i < ferramentasDoSistema.size(); ++i)
    achados.push_back({ferramentasDoSistema[i], std::move(versoes[i])});
  co_return achados;
}

std::string linhaRemota() {
  std::string comandos;
  for (const auto& f : ferramentasDoSistema) {
    if (!comandos.empty()) comandos += ' ';
    comandos += f.comando;
  }
  return "for c in " + comandos +
         "; do if command -v \"$c\" >/dev/null 2>&1; then printf \"%s|%s\\n\" \"$c\" \"$(\"$c\" --version 2>&1 | "
         "head -n1)\"; else printf \"%s|\\n\" \"$c\"; fi; done";
}

std::vector<Achado> lerSaidaRemota(std::string_view saida) {
  std::vector<Achado> achados;
  for (const auto& f : ferramentasDoSistema) achados.push_back({f, {}});
  std::vector<bool> visto(achados.size(), false);
  while (!saida.empty()) {
    auto fim = saida.find('\n');
    auto linha = saida.substr(0, fim);
    saida = fim == std::string_view::npos ? std::string_view() : saida.substr(fim + 1);
    auto barra = linha.find('|');
    if (barra == std::string_view::npos || barra == 0) continue;
    auto nome = linha.substr(0, barra);
    for (std::size_t i = 0; i < achados.size(); ++i) {
      if (visto[i] || achados[i].ferramenta.comando != nome) continue;
      visto[i] = true;
      achados[i].versao = linhaDeVersao(linha.substr(barra + 1));
    }
  }
  return achados;
}

base::Tarefa<std::vector<Achado>> sondarRemoto(ExecutarRemoto cliente, std::chrono::milliseconds limite) {
  auto execucao = cliente(linhaRemota(), limite);
  auto saida = co_await comLimite(std::move(execucao), limite);
  if (!saida) throw std::runtime_error("tempo esgotado");
  co_return lerSaidaRemota(*saida);
}

} // namespace zerezi::ambiente_detalhe
