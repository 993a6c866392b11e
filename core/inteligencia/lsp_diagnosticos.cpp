#include "core/inteligencia/lsp_diagnosticos.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "core/inteligencia/servicos_desenvolvimento.hpp"

namespace zerezi {
using nlohmann::ordered_json;

DiagnosticosLsp& DiagnosticosLsp::instance() {
  static DiagnosticosLsp d;
  return d;
}

std::vector<ProblemaCodigo> DiagnosticosLsp::problemasDe(const ordered_json& dados, const std::string& caminho) {
  return problemasDoLsp(dados, caminho);
}

base::Tarefa<std::vector<ProblemaCodigo>> DiagnosticosLsp::doArquivo(std::string arquivo, std::string raiz) {
  const std::string alvo = Lsp::_alvoLocal(raiz, arquivo);
  auto t = Lsp::instance().diagnosticar(alvo, raiz);
  const ResultadoLsp r = co_await std::move(t);
  auto problemas = problemasDe(r.dados.json(), alvo);
  publicar(alvo, problemas);
  co_return problemas;
}

base::Tarefa<std::vector<ProblemaCodigo>> DiagnosticosLsp::doProjeto(std::vector<std::string> arquivos,
                                                                     std::string raiz) {
  std::vector<ProblemaCodigo> todos;
  for (const auto& a : arquivos) {
    if (!Lsp::instance().descobrir(a)) continue;
    auto t = doArquivo(a, raiz);
    auto problemas = co_await std::move(t);
    todos.insert(todos.end(), problemas.begin(), problemas.end());
  }
  co_return todos;
}

void DiagnosticosLsp::anotar(const std::string& caminho, const ordered_json& dados) {
  const std::string c = lsp::canonico(caminho);
  std::vector<ProblemaCodigo> problemas;
  try {
    problemas = problemasDe(dados, c);
  } catch (const ErroDeFormatoLsp&) {
    return;
  }
  publicar(c, problemas);
}

std::vector<ProblemaCodigo> DiagnosticosLsp::ultimos(const std::string& caminho) const {
  auto it = ultimos_.find(lsp::canonico(caminho));
  return it == ultimos_.end() ? std::vector<ProblemaCodigo>{} : it->second;
}

int DiagnosticosLsp::assinar(Ouvinte ouvinte) {
  const int id = proximaAssinatura_++;
  ouvintes_[id] = std::move(ouvinte);
  return id;
}

void DiagnosticosLsp::cancelar(int assinatura) { ouvintes_.erase(assinatura); }

void DiagnosticosLsp::publicar(const std::string& caminho, const std::vector<ProblemaCodigo>& problemas) {
  ultimos_[caminho] = problemas;
  // A listener may cancel itself (or another) while being told.
  const auto copia = ouvintes_;
  for (const auto& [id, ouvinte] : copia)
    if (ouvintes_.contains(id) && ouvinte) ouvinte(caminho, problemas);
}

} // namespace zerezi
