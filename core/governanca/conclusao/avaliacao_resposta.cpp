#include "core/governanca/conclusao/avaliacao_resposta.hpp"

#include <algorithm>
#include <stdexcept>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi::avaliacao_resposta {

namespace {

constexpr std::string_view kMotivos[] = {"incorrect", "ignored_request", "looped", "tool_failed", "unclear",
                                         "offensive"};

std::int64_t limitar(std::int64_t v, std::int64_t maximo) { return std::clamp<std::int64_t>(v, 0, maximo); }

// Blank elements do not count.
std::int64_t itens(const nlohmann::ordered_json& prova, const char* chave) {
  auto it = prova.find(chave);
  if (it == prova.end() || !it->is_array()) return 0;
  std::int64_t n = 0;
  for (const auto& e : *it) {
    if (!base::aparar(base::campo::comoTexto(e)).empty()) ++n;
  }
  return n;
}

} // namespace

std::string normalizarMotivoAvaliacao(std::string_view motivo) {
  const std::string m = base::minusculasAscii(base::aparar(motivo));
  for (auto conhecido : kMotivos)
    if (m == conhecido) return m;
  return {};
}

std::optional<ProvaDaTarefa> provaDaExecucao(const ExecucaoDaTarefa& execucao) {
  const auto j = execucao.toJson();
  auto it = j.find("comprovante");
  if (it == j.end() || !it->is_object()) return std::nullopt;
  return ProvaDaTarefa{itens(*it, "verificacoes"), itens(*it, "falhas")};
}

ContagensDaAvaliacao contagensDaMensagem(const Message& m) {
  ContagensDaAvaliacao c;
  c.modelo = m.model;
  c.status = m.status;
  c.ferramentas = static_cast<std::int64_t>(m.acoes.size());
  if (m.execucao) {
    if (const auto prova = provaDaExecucao(*m.execucao)) {
      c.testes = prova->verificacoes;
      c.falhas = prova->falhas;
    }
    c.fallbacks = static_cast<std::int64_t>(m.execucao->trocasDeMotor.size());
  }
  c.duracaoMs = m.duracaoMs.value_or(0);
  c.tokens = m.tokensIn.value_or(0) + m.tokensOut.value_or(0);
  return c;
}

nlohmann::ordered_json eventoDeAvaliacaoResposta(const ContagensDaAvaliacao& c, const DadosDaAvaliacao& d) {
  if (d.avaliacao != "up" && d.avaliacao != "down")
    throw std::invalid_argument("rating: use up ou down: \"" + d.avaliacao + "\"");
  const bool statusConhecido =
      c.status == "completed" || c.status == "blocked" || c.status == "failed" || c.status == "cancelled";

  nlohmann::ordered_json e;
  e["consent"] = d.consentimento;
  e["platform"] = "linux";
  e["version"] = d.versao;
  e["build"] = d.build;
  e["provider"] = d.provedor;
  e["model"] = c.modelo;
  e["mode"] = d.modo == "code" || d.modo == "zu" ? d.modo : "chat";
  e["status"] = statusConhecido ? c.status : "completed";
  e["tools"] = limitar(c.ferramentas, 10000);
  e["tests"] = limitar(c.testes, 10000);
  e["failures"] = limitar(c.falhas, 10000);
  e["fallbacks"] = limitar(c.fallbacks, 1000);
  e["duration_ms"] = limitar(c.duracaoMs, 604800000);
  e["turns"] = 0;
  e["tokens"] = limitar(c.tokens, 1000000000);
  e["rating"] = d.avaliacao;
  if (d.avaliacao == "down") {
    if (auto motivo = normalizarMotivoAvaliacao(d.motivo); !motivo.empty()) e["reason"] = motivo;
  }
  if (d.anterior == "up" || d.anterior == "down") {
    e["previous_rating"] = d.anterior;
    if (d.anterior == "down") {
      if (auto motivo = normalizarMotivoAvaliacao(d.motivoAnterior); !motivo.empty()) e["previous_reason"] = motivo;
    }
  }
  return e;
}

nlohmann::ordered_json eventoDeAvaliacaoResposta(const Message& m, const DadosDaAvaliacao& d) {
  return eventoDeAvaliacaoResposta(contagensDaMensagem(m), d);
}

} // namespace zerezi::avaliacao_resposta
