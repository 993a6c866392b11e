#include "core/area_trabalho/problemas_do_editor.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"

namespace zerezi::area_trabalho {

namespace {

// A present value that is not a number is a malformed diagnostic.
int numeroDoDiagnostico(const nlohmann::ordered_json& o, const char* campo, int padrao) {
  if (!o.is_object()) return padrao;
  auto it = o.find(campo);
  if (it == o.end() || it->is_null()) return padrao;
  if (!it->is_number()) throw std::invalid_argument(t("O servidor de linguagem mandou um diagnóstico malformado."));
  return static_cast<int>(std::trunc(it->get<double>()));
}

std::string textoDoDiagnostico(const nlohmann::ordered_json& o, const char* campo) {
  auto it = o.find(campo);
  if (it == o.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return it->dump();
}

int ordemDaSeveridade(SeveridadeProblema s) { return static_cast<int>(s); }

} // namespace

std::vector<ProblemaCodigo> problemasDoDiagnostico(const nlohmann::ordered_json& dados, const std::string& caminho) {
  std::vector<ProblemaCodigo> r;
  if (!dados.is_array()) return r;
  for (const auto& d : dados) {
    if (!d.is_object()) continue;
    const nlohmann::ordered_json vazio = nlohmann::ordered_json::object();
    const auto range = d.find("range");
    const auto& faixa = range != d.end() && range->is_object() ? *range : vazio;
    const auto start = faixa.find("start");
    const auto& inicio = start != faixa.end() && start->is_object() ? *start : vazio;
    ProblemaCodigo p;
    p.caminho = caminho;
    p.linha = numeroDoDiagnostico(inicio, "line", 0) + 1;
    p.coluna = numeroDoDiagnostico(inicio, "character", 0) + 1;
    const int severidade = numeroDoDiagnostico(d, "severity", 1);
    p.severidade = severidade == 2                     ? SeveridadeProblema::aviso
                   : severidade == 3 || severidade == 4 ? SeveridadeProblema::informacao
                                                        : SeveridadeProblema::erro;
    p.mensagem = textoDoDiagnostico(d, "message");
    p.codigo = textoDoDiagnostico(d, "code");
    r.push_back(std::move(p));
  }
  return r;
}

std::vector<ProblemaCodigo> problemasFiltrados(const std::vector<ProblemaCodigo>& todos,
                                               std::optional<SeveridadeProblema> severidade) {
  std::vector<ProblemaCodigo> r;
  for (const auto& p : todos)
    if (!severidade || p.severidade == *severidade) r.push_back(p);
  std::stable_sort(r.begin(), r.end(), [](const ProblemaCodigo& a, const ProblemaCodigo& b) {
    return ordemDaSeveridade(a.severidade) < ordemDaSeveridade(b.severidade);
  });
  return r;
}

std::size_t deslocamentoDaPosicao(const std::string& texto, int linha, int coluna) {
  std::vector<std::string_view> linhas;
  std::size_t i = 0;
  while (true) {
    const auto fim = texto.find('\n', i);
    linhas.emplace_back(texto.data() + i, (fim == std::string::npos ? texto.size() : fim) - i);
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  const std::size_t l = static_cast<std::size_t>(std::clamp(linha, 1, static_cast<int>(linhas.size())) - 1);
  std::size_t deslocamento = 0;
  for (std::size_t k = 0; k < l; ++k)
    deslocamento += static_cast<std::size_t>(g_utf8_strlen(linhas[k].data(), static_cast<gssize>(linhas[k].size()))) + 1;
  const long tamanho = g_utf8_strlen(linhas[l].data(), static_cast<gssize>(linhas[l].size()));
  return deslocamento + static_cast<std::size_t>(std::clamp<long>(coluna - 1, 0, tamanho));
}

} // namespace zerezi::area_trabalho
