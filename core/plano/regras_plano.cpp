#include "core/plano/regras_plano.hpp"

#include <glib.h>

#include <chrono>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/plano/leituras_plano.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace zerezi {

namespace {

constexpr const char* kRegrasArquivos[] = {"AGENTS.md", "CLAUDE.md", ".cursorrules", ".github/copilot-instructions.md",
                                           ".zerezi/ZEREZI.md", "ZEREZI.md"};
constexpr const char* kRegrasParcial = "[REGRA PARCIAL: LIMITE DE CONTEXTO]";

} // namespace

base::Tarefa<std::string> RegrasDoPlano::ler(std::optional<Projeto> projeto, std::string conversaId,
                                             std::function<void(const std::string&)> aoLer, bool incluirAgents) {
  if (!projeto || conversaId.empty()) co_return std::string();
  const auto inicio = std::chrono::steady_clock::now();
  auto resta = [inicio] {
    return LeiturasDoPlano::kOrcamento -
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  };
  std::optional<LeitorLocalDeReferencias> leitor;
  if (projeto->onde == OndeMora::local) {
    try {
      auto abrir = LeitorLocalDeReferencias::abrir(projeto->caminho, {}, resta());
      leitor.emplace(co_await std::move(abrir));
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      g_debug("[regras-do-plano] %s", e.what());
      co_return std::string();
    }
  }

  std::vector<std::string> partes;
  std::size_t usados = 0;
  for (const char* nome : kRegrasArquivos) {
    if (!incluirAgents && std::string_view(nome) == "AGENTS.md") continue;
    if (resta().count() <= 0) break;
    std::string texto;
    try {
      if (leitor) {
        auto ler = leitor->ler(nome);
        texto = co_await std::move(ler);
      } else {
        auto& fonte = LeiturasDoPlano::fonteRemota();
        if (!fonte.ler) break;
        auto ler = fonte.ler(*projeto, conversaId, nome, resta());
        texto = co_await std::move(ler);
        // An answer after the budget is as good as none.
        if (resta().count() <= 0) continue;
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // Missing, unreadable, refused or late: the plan goes without it.
      continue;
    }
    if (texto.find('\0') != std::string::npos || texto.find("\xEF\xBF\xBD") != std::string::npos) continue;
    texto = RedatorDeSegredos::redigir(texto);
    if (base::aparar(texto).empty()) continue;
    const std::string cabecalho = std::string("# ") + nome + " deste projeto\n";
    const std::size_t tamanhoDoCabecalho = base::comprimentoUtf16(cabecalho);
    if (usados + tamanhoDoCabecalho >= kMaximoTotal) break;
    const std::size_t cabe = std::min(kMaximoTotal - usados - tamanhoDoCabecalho, kMaximoPorArquivo);
    if (base::comprimentoUtf16(texto) > cabe) texto = base::cortarUtf16(texto, cabe) + "\n" + kRegrasParcial;
    usados += tamanhoDoCabecalho + base::comprimentoUtf16(texto) + 2;
    partes.push_back(cabecalho + texto);
    if (aoLer) aoLer(nome);
  }
  std::string r;
  for (const auto& p : partes) {
    if (!r.empty()) r += "\n\n";
    r += p;
  }
  co_return r;
}

} // namespace zerezi
