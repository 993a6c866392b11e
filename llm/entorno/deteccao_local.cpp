#include "llm/entorno/deteccao_local.hpp"

#include <memory>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;
namespace campo = base::campo;

std::vector<std::string> modelosDe(const ojson& resposta) {
  std::vector<std::string> modelos;
  const ojson* lista = campo::membro(resposta, "models");
  if (!lista) lista = campo::membro(resposta, "data");
  if (!lista || !lista->is_array()) return modelos;
  std::set<std::string> vistos;
  for (const auto& e : *lista) {
    if (!e.is_object()) continue;
    const ojson* v = nullptr;
    for (const char* chave : {"name", "model", "id"}) {
      if ((v = campo::membro(e, chave))) break;
    }
    if (!v) continue;
    std::string id = base::aparar(campo::comoTexto(*v));
    if (!id.empty() && vistos.insert(id).second) modelos.push_back(std::move(id));
  }
  return modelos;
}

struct Sondagem {
  std::vector<std::optional<ProvedorLocalEncontrado>> achados;
  std::size_t faltam = 0;
  base::Cancelamento prontas;
};

base::Tarefa<void> sondar(AlvoLocal alvo, std::size_t posicao, std::shared_ptr<Sondagem> s) {
  auto consulta = ProvedoresLocais::_consultarAlvo(std::move(alvo));
  s->achados[posicao] = co_await std::move(consulta);
  if (--s->faltam == 0) s->prontas.cancelar();
}

} // namespace

const std::vector<AlvoLocal>& ProvedoresLocais::alvos() {
  static const std::vector<AlvoLocal> lista{
      {"Ollama", "ollama", "http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/api/tags"},
      {"LM Studio", "lmstudio", "http://127.0.0.1:1234/v1", "http://127.0.0.1:1234/v1/models"},
      {"llama.cpp", "llamacpp", "http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1/models"},
  };
  return lista;
}

base::Tarefa<std::optional<ValorJson>> ProvedoresLocais::_consultar(std::string endereco,
                                                                    std::chrono::milliseconds limite) {
  try {
    // One limit for connecting, the head and the body together: a server
    // that accepts and then says nothing is dropped on time.
    auto pedido = transporte::pedirTexto("GET", endereco, {}, limite);
    transporte::RespostaHttp r = co_await std::move(pedido);
    if (r.status < 200 || r.status > 299) co_return std::nullopt;
    if (!g_utf8_validate(r.corpo.data(), static_cast<gssize>(r.corpo.size()), nullptr)) co_return std::nullopt;
    ojson valor = ojson::parse(r.corpo, nullptr, false);
    if (valor.is_discarded() || !valor.is_object()) co_return std::nullopt;
    co_return ValorJson(std::move(valor));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Tarefa<std::optional<ProvedorLocalEncontrado>> ProvedoresLocais::_consultarAlvo(AlvoLocal alvo) {
  auto consulta = _consultar(alvo.rota, kLimite);
  std::optional<ValorJson> resposta = co_await std::move(consulta);
  if (!resposta) co_return std::nullopt;
  co_return ProvedorLocalEncontrado{alvo.presetId, alvo.nome, alvo.baseUrl, modelosDe(resposta->json())};
}

base::Tarefa<std::vector<ProvedorLocalEncontrado>> ProvedoresLocais::detectar(std::optional<std::string> somente,
                                                                              std::vector<AlvoLocal> lista) {
  std::vector<AlvoLocal> escolhidos;
  for (auto& a : lista) {
    if (!somente || a.presetId == *somente) escolhidos.push_back(std::move(a));
  }
  std::vector<ProvedorLocalEncontrado> encontrados;
  if (escolhidos.empty()) co_return encontrados;

  auto s = std::make_shared<Sondagem>();
  s->achados.resize(escolhidos.size());
  s->faltam = escolhidos.size();
  // The probes overlap; they end with this frame if it goes first.
  base::EscopoDeTarefas sondas;
  for (std::size_t i = 0; i < escolhidos.size(); ++i)
    sondas.disparar(sondar(escolhidos[i], i, s), "sondar servidor local");
  if (s->faltam > 0) {
    try {
      co_await base::esperar(std::chrono::hours(1), s->prontas);
    } catch (const base::TarefaCancelada&) {
      // all probes answered
    }
  }
  for (auto& a : s->achados) {
    if (a) encontrados.push_back(std::move(*a));
  }
  co_return encontrados;
}

} // namespace zerezi
