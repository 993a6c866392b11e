#include "mensagens/estado/fila_de_mensagens.hpp"

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

using nlohmann::json;

namespace fila_de_mensagens {

std::chrono::milliseconds esperaDepoisDe(int falhas) {
  return falhas <= 5 ? kDepoisDaFalha : kDepoisDeMuitasFalhas;
}

bool ehRecusaDoAparelho(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& e) {
    return e.tipo() && *e.tipo() == "mensagens_aparelho";
  } catch (...) {
    return false;
  }
}

bool nuncaSeAplica(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const EventoImpossivel&) {
    return true;
  } catch (const EnvelopeInvalido&) {
    return true;
  } catch (const ErroDeFormatoMensagens&) {
    return true;
  } catch (const json::exception&) {
    // A field of the wrong kind: the same event fails the same way again.
    return true;
  } catch (const std::invalid_argument&) {
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace fila_de_mensagens

namespace fila_de_mensagens_detalhe {

double prazoDe(const json& registro) {
  if (!registro.is_object()) return 0;
  const auto ate = base::campo::numero(registro, "ate");
  return ate ? *ate : 0;
}

} // namespace fila_de_mensagens_detalhe

void PresencaDaFila::substituir(const json& lote, double agora) {
  contas_.clear();
  const json* presenca = lote.is_object() ? base::campo::membro(lote, "presenca") : nullptr;
  if (!presenca || !presenca->is_object()) return;
  for (const auto& [conta, conversas] : presenca->items()) {
    auto& mapa = contas_[conta];
    if (!conversas.is_object()) continue;
    for (const auto& [conversa, registro] : conversas.items()) {
      nlohmann::ordered_json copia = nlohmann::ordered_json::parse(registro.dump());
      if (copia.is_object() && !copia.contains("ate")) copia["ate"] = agora + fila_de_mensagens::kPresencaSemPrazo;
      mapa.insert_or_assign(conversa, ValorJson(std::move(copia)));
    }
  }
}

bool PresencaDaFila::expirar(double agora) {
  bool removeu = false;
  for (auto& [conta, conversas] : contas_) {
    for (auto it = conversas.begin(); it != conversas.end();) {
      const json registro = json::parse(it->second.json().dump());
      if (fila_de_mensagens_detalhe::prazoDe(registro) <= agora) {
        it = conversas.erase(it);
        removeu = true;
      } else {
        ++it;
      }
    }
  }
  return removeu;
}

bool PresencaDaFila::vazia() const {
  for (const auto& [conta, conversas] : contas_)
    if (!conversas.empty()) return false;
  return true;
}

std::optional<ValorJson> PresencaDaFila::quem(std::string_view conta, std::string_view conversa) const {
  const auto c = contas_.find(conta);
  if (c == contas_.end()) return std::nullopt;
  const auto r = c->second.find(conversa);
  if (r == c->second.end()) return std::nullopt;
  return r->second;
}

std::vector<std::int64_t> idsDoLote(const json& lote) {
  std::vector<std::int64_t> ids;
  const json* eventos = lote.is_object() ? base::campo::membro(lote, "eventos") : nullptr;
  if (!eventos || !eventos->is_array()) return ids;
  for (const auto& e : *eventos) {
    if (!e.is_object()) continue;
    const json* id = base::campo::membro(e, "id");
    if (!id || !id->is_number()) continue;
    if (const auto n = base::campo::comoInteiro(*id)) ids.push_back(*n);
  }
  return ids;
}

base::Tarefa<ResultadoDoLote> processarEventosDoLote(json lote, PortasDoLote portas,
                                                     std::map<std::int64_t, int>& tentativas) {
  ResultadoDoLote r;
  if (lote.is_object()) r.versao = base::campo::inteiro(lote, "versao");
  const json* eventos = lote.is_object() ? base::campo::membro(lote, "eventos") : nullptr;
  std::vector<const json*> entradas;
  if (eventos && eventos->is_array())
    for (const auto& e : *eventos)
      if (e.is_object()) entradas.push_back(&e);
  if (entradas.empty()) co_return r;
  r.comEventos = true;

  if (portas.preparar) {
    auto preparo = portas.preparar();
    co_await std::move(preparo);
  }
  for (const json* entrada : entradas) {
    const json* campoId = base::campo::membro(*entrada, "id");
    if (!campoId || !campoId->is_number()) continue;
    const std::int64_t id = base::campo::comoInteiro(*campoId).value_or(0);
    std::exception_ptr erro;
    try {
      auto abertura = portas.abrir(base::campo::texto(*entrada, "envelope"));
      json evento = co_await std::move(abertura);
      auto aplicacao = portas.aplicar(std::move(evento));
      co_await std::move(aplicacao);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      erro = std::current_exception();
    }
    if (!erro) {
      tentativas.erase(id);
      r.confirmados.push_back(id);
      continue;
    }
    if (fila_de_mensagens::nuncaSeAplica(erro)) {
      tentativas.erase(id);
      r.confirmados.push_back(id);
      if (portas.registrar) portas.registrar("[mensagens] evento descartado: " + textoDaFalha(erro));
      continue;
    }
    // Kept for a later batch, and so is everything after it: events apply in order.
    const int n = ++tentativas[id];
    if (portas.registrar)
      portas.registrar("[mensagens] evento não aplicado (" + std::to_string(n) + "): " + textoDaFalha(erro));
    r.falha = erro;
    break;
  }
  if (!r.confirmados.empty() && portas.confirmar) {
    auto confirmacao = portas.confirmar(r.confirmados);
    co_await std::move(confirmacao);
  }
  co_return r;
}

base::Tarefa<void> receberDaFila(PortasDoReceptor portas) {
  int falhas = 0;
  bool registrado = false;
  while (portas.continuar()) {
    std::exception_ptr erro;
    try {
      if (!registrado) {
        auto registro = portas.registrar();
        co_await std::move(registro);
        registrado = true;
      }
      auto busca = portas.buscar();
      json lote = co_await std::move(busca);
      falhas = 0;
      if (!portas.mesmaGeracao()) co_return;
      auto processo = portas.processar(std::move(lote));
      co_await std::move(processo);
      auto pausa = portas.esperar(fila_de_mensagens::kEntreLotes);
      co_await std::move(pausa);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      erro = std::current_exception();
    }
    if (!erro) continue;
    if (!portas.mesmaGeracao()) co_return;
    if (fila_de_mensagens::ehRecusaDoAparelho(erro)) registrado = false;
    ++falhas;
    auto pausa = portas.esperar(fila_de_mensagens::esperaDepoisDe(falhas));
    co_await std::move(pausa);
  }
}

} // namespace zerezi
