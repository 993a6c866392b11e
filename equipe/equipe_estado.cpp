#include "equipe/equipe_estado.hpp"

#include <cstdint>
#include <stdexcept>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/equipe_api.hpp"
#include "mensagens/estado/leitura_registros.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

EquipeEstado& EquipeEstado::instance() {
  static EquipeEstado e;
  return e;
}

namespace equipe_estado_detalhe {

using nlohmann::json;

constexpr guint kSegundosEntreRecargas = 180;

namespace lr = leitura_registros;

// A JSON number truncated; anything but a number or null fails the summary.
std::int64_t inteiroDe(const json& objeto, const char* chave) {
  const json* v = lr::campo(objeto, chave);
  if (v && !v->is_number()) throw std::invalid_argument(std::string("equipe: \"") + chave + "\" não é um número");
  return lr::numero(objeto, chave);
}

// The objects of one list of the answer; absent or null is empty, a value
// that is no list fails the refresh.
template <typename T> std::vector<T> listaDe(const json& resposta, const char* chave) {
  std::vector<T> r;
  auto it = resposta.find(chave);
  if (it == resposta.end() || it->is_null()) return r;
  if (!it->is_array()) throw std::invalid_argument(std::string("equipe: \"") + chave + "\" não é uma lista");
  for (const auto& item : *it)
    if (item.is_object()) r.push_back(T::deJson(item));
  return r;
}

} // namespace equipe_estado_detalhe

namespace ee = equipe_estado_detalhe;

ResumoEquipe ResumoEquipe::deJson(const nlohmann::json& objeto) {
  ResumoEquipe r;
  r.id = ee::lr::texto(objeto, "id");
  r.nome = ee::lr::texto(objeto, "nome");
  r.papel = ee::lr::texto(objeto, "papel", "membro");
  r.membros = ee::inteiroDe(objeto, "membros");
  r.naoLidas = ee::inteiroDe(objeto, "nao_lidas");
  r.foto = ee::lr::texto(objeto, "foto");
  r.cor = ee::lr::texto(objeto, "cor");
  r.descricao = ee::lr::texto(objeto, "descricao");
  r.online = ee::inteiroDe(objeto, "online");
  if (auto p = objeto.find("permissoes"); p != objeto.end() && !p->is_null()) {
    if (!p->is_object()) throw std::invalid_argument("equipe: \"permissoes\" não é um objeto");
    for (const auto& [acao, valor] : p->items()) r.permissoes[acao] = ee::lr::comoTexto(valor);
  }
  return r;
}

bool ResumoEquipe::souAdmin() const { return papel == "dono" || papel == "admin"; }

bool ResumoEquipe::pode(std::string_view acao) const {
  if (souAdmin()) return true;
  auto it = permissoes.find(std::string(acao));
  if (it != permissoes.end()) return it->second == "todos";
  // Channels are the admins' by default; everything else is everyone's.
  return acao != "cria_canal";
}

ConviteEquipe ConviteEquipe::deJson(const nlohmann::json& objeto) {
  ConviteEquipe c;
  c.id = ee::lr::texto(objeto, "id");
  c.equipeNome = ee::lr::texto(objeto, "equipe_nome");
  c.convidadoPor = ee::lr::texto(objeto, "convidado_por");
  c.token = ee::lr::texto(objeto, "token");
  return c;
}

void EquipeEstado::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }

void EquipeEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  if (ganchos_.ouvirConta) {
    // The application state keeps the listener; after dispose() it stays
    // silent, since the hook gives no way to take it back.
    ganchos_.ouvirConta([this, vez = vezDoOuvinte_] {
      if (vez == vezDoOuvinte_) conferirConta();
    });
  }
  relogio_ = g_timeout_add_seconds(
      ee::kSegundosEntreRecargas,
      [](gpointer) -> gboolean {
        base::disparar(EquipeEstado::instance().carregar(), "recarregar as equipes");
        return G_SOURCE_CONTINUE;
      },
      nullptr);
  conferirConta();
}

void EquipeEstado::conferirConta() {
  std::optional<std::string> conta = ganchos_.contaAtual ? ganchos_.contaAtual() : std::nullopt;
  if (conta && conta->empty()) conta.reset();
  if (conta == contaVista_) return;
  contaVista_ = conta;
  if (!conta)
    limpar();
  else
    base::disparar(carregar(), "carregar as equipes");
}

base::Tarefa<void> EquipeEstado::carregar() {
  if (contaAtual().empty()) co_return;
  try {
    auto pedido = EquipeApi::pedir("GET", "/acesso");
    const nlohmann::json resposta = co_await std::move(pedido);
    // In this order: a list that fails keeps what came before it.
    auto v = resposta.find("visivel");
    visivel_ = v != resposta.end() && v->is_boolean() && v->get<bool>();
    equipes_ = ee::listaDe<ResumoEquipe>(resposta, "equipes");
    convites_ = ee::listaDe<ConviteEquipe>(resposta, "convites");
    if (!equipeAtivaId_ && ganchos_.lerEquipeAtiva) equipeAtivaId_ = ganchos_.lerEquipeAtiva();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // A background refresh: the next tick or account change tries again.
    g_debug("[equipe] as equipes não recarregaram: %s", e.what());
    co_return;
  }
  notifyListeners();
}

void EquipeEstado::limpar() {
  EquipeApi::esquecer();
  visivel_ = false;
  equipes_.clear();
  convites_.clear();
  notifyListeners();
}

base::Tarefa<void> EquipeEstado::escolher(std::string id) {
  equipeAtivaId_ = id;
  notifyListeners();
  // A copy: the hooks may be replaced while the write waits.
  const auto gravarNaPreferencia = ganchos_.gravarEquipeAtiva;
  if (!gravarNaPreferencia) co_return;
  try {
    auto gravar = gravarNaPreferencia(std::move(id));
    co_await std::move(gravar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[equipe] a equipe ativa não foi guardada: %s", e.what());
  }
}

const ResumoEquipe* EquipeEstado::ativa() const {
  if (equipes_.empty()) return nullptr;
  if (equipeAtivaId_) {
    for (const auto& e : equipes_)
      if (e.id == *equipeAtivaId_) return &e;
  }
  return &equipes_.front();
}

std::int64_t EquipeEstado::naoLidas() const {
  std::int64_t total = static_cast<std::int64_t>(convites_.size());
  for (const auto& e : equipes_) total += e.naoLidas;
  return total;
}

std::string EquipeEstado::contaAtual() const {
  auto c = ganchos_.contaAtual ? ganchos_.contaAtual() : std::nullopt;
  return c.value_or("");
}

void EquipeEstado::dispose() {
  if (relogio_) g_source_remove(relogio_);
  relogio_ = 0;
  ++vezDoOuvinte_;
  ligado_ = false;
  visivel_ = false;
  equipes_.clear();
  convites_.clear();
  equipeAtivaId_.reset();
  contaVista_.reset();
}

void EquipeEstado::definirEquipes(std::vector<ResumoEquipe> equipes) {
  equipes_ = std::move(equipes);
  notifyListeners();
}

} // namespace zerezi
