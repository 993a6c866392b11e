#include "core/inteligencia/lsp_diagnosticos.hpp"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_sessao.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

// A member that is present must be a number; absent or null counts as 0.
long long diagnosticoNumero(const ordered_json& objeto, const char* chave) {
  if (!objeto.is_object()) return 0;
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return 0;
  if (!it->is_number()) throw ErroDeFormatoLsp("Diagnóstico LSP inválido.");
  const double d = it->get<double>();
  return std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
}

std::string diagnosticoTexto(const ordered_json& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return it->dump();
}

int diagnosticoPosicao(long long zeroBase) {
  const long long v = zeroBase + 1;
  return v < 1 || v > 1'000'000'000 ? 1 : static_cast<int>(v);
}

} // namespace

DiagnosticosLsp& DiagnosticosLsp::instance() {
  static DiagnosticosLsp d;
  return d;
}

std::vector<ProblemaCodigo> DiagnosticosLsp::problemasDe(const ordered_json& dados, const std::string& caminho) {
  std::vector<ProblemaCodigo> r;
  if (!dados.is_array()) return r;
  for (const auto& d : dados) {
    if (!d.is_object()) continue;
    ProblemaCodigo p;
    p.caminho = caminho;
    const ordered_json& intervalo = d.contains("range") ? d["range"] : ordered_json();
    const ordered_json& inicio =
        intervalo.is_object() && intervalo.contains("start") ? intervalo["start"] : ordered_json();
    p.linha = diagnosticoPosicao(diagnosticoNumero(inicio, "line"));
    p.coluna = diagnosticoPosicao(diagnosticoNumero(inicio, "character"));
    const long long severidade = diagnosticoNumero(d, "severity");
    p.severidade = severidade == 2                     ? SeveridadeProblema::aviso
                   : severidade == 3 || severidade == 4 ? SeveridadeProblema::informacao
                                                        : SeveridadeProblema::erro;
    p.mensagem = diagnosticoTexto(d, "message");
    p.codigo = diagnosticoTexto(d, "code");
    r.push_back(std::move(p));
  }
  return r;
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
