// Parallel workers: each works in its own git area, waits in the signed-in
// account's queue and starts, oldest first, when a slot is free.
#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

std::int64_t paralelaAgoraMs() { return g_get_real_time() / 1000; }

} // namespace

int Tarefas::limiteParalelas() const {
  return static_cast<int>(std::clamp<std::int64_t>(tarefas::limitesAtuais().simultaneas, 1, 8));
}

bool Tarefas::_temVagaParalela(const Tarefa& tarefa) const {
  int rodando = 0, naConversa = 0;
  for (const auto& t : lista) {
    if (!t.agente || t.estado != EstadoTarefa::rodando || t.id == tarefa.id) continue;
    ++rodando;
    if (t.conversaId == tarefa.conversaId) ++naConversa;
  }
  return rodando < limiteParalelas() && naConversa < kTrabalhadoresPorConversa;
}

std::vector<Tarefa> Tarefas::filaParalelaDaConta() const {
  std::vector<Tarefa> r;
  for (const auto& t : lista)
    if (t.aguardandoVaga && pertenceAContaAtual(t)) r.push_back(t);
  return r;
}

base::Tarefa<Tarefa> Tarefas::iniciarTrabalhadorParalelo(std::string conversaId, std::string pedido,
                                                         std::string titulo, std::string area, std::string escopo,
                                                         std::map<std::string, std::string> permissoesHerdadas) {
  const nlohmann::json j = nlohmann::json::parse(area);
  Tarefa t = Tarefa::fromJson({{"id", "x"}, {"area_paralela", j}});
  if (t.areaParalela.empty()) throw std::invalid_argument("área paralela inválida");
  Tarefa nova;
  nova.id = "p" + j.at("id").get<std::string>();
  if (porId(nova.id)) throw std::logic_error("já existe uma tarefa desta área");
  nova.agente = true;
  nova.titulo = base::aparar(titulo).empty() ? std::string("Trabalho delegado") : base::aparar(titulo);
  nova.comando = std::move(pedido);
  nova.conversaId = std::move(conversaId);
  nova.dono = chaveDoDonoAtual();
  nova.areaParalela = t.areaParalela;
  nova.escopo = std::move(escopo);
  nova.permissoesHerdadas = std::move(permissoesHerdadas);
  nova.estado = EstadoTarefa::pausada;
  nova.aguardandoVaga = true;
  nova.criadaEm = paralelaAgoraMs();
  const std::string id = nova.id;
  adicionar(std::move(nova));
  auto persistir = _persistir();
  co_await std::move(persistir);
  notifyListeners();
  base::disparar(despacharParalelas(), "despachar tarefas paralelas");
  const Tarefa* r = porId(id);
  co_return r ? *r : Tarefa{};
}

base::Tarefa<bool> Tarefas::enfileirarParalela(std::string id) {
  Tarefa* t = achar(id);
  if (!t || t->areaParalela.empty() || t->estado != EstadoTarefa::pausada || !t->conversaFilhaId.empty() ||
      !pertenceAContaAtual(*t))
    co_return false;
  t->aguardandoVaga = true;
  auto persistir = _persistir();
  co_await std::move(persistir);
  notifyListeners();
  base::disparar(despacharParalelas(), "despachar tarefas paralelas");
  co_return true;
}

std::optional<std::string> Tarefas::areaParalelaDaConversa(const std::string& conversaFilhaId) const {
  const Tarefa* t = conversaFilhaId.empty() ? nullptr : porConversaFilha(conversaFilhaId);
  if (!t || t->areaParalela.empty()) return std::nullopt;
  return t->areaParalela;
}

base::Tarefa<bool> Tarefas::cancelarParalelaNaFila(std::string id) {
  Tarefa* t = achar(id);
  if (!t || !t->aguardandoVaga || !pertenceAContaAtual(*t)) co_return false;
  t->aguardandoVaga = false;
  t->estado = EstadoTarefa::parada;
  t->fim = paralelaAgoraMs();
  auto persistir = _persistir();
  co_await std::move(persistir);
  notifyListeners();
  co_return true;
}

base::Tarefa<void> Tarefas::despacharParalelas() {
  if (despachando_ || estado_->parandoTudo > 0 || !executarTrabalhador) co_return;
  despachando_ = true;
  struct Soltar {
    bool& f;
    ~Soltar() { f = false; }
  } soltar{despachando_};
  while (true) {
    const auto fila = filaParalelaDaConta();
    if (fila.empty() || estado_->parandoTudo > 0) co_return;
    const std::string id = fila.front().id;
    // Strictly first in, first out: a head that cannot start holds the rest.
    if (!_temVagaParalela(fila.front())) co_return;
    const std::uint64_t serie = fila.front().serie;
    auto podeSeguir = [&]() {
      const Tarefa* t = porId(id);
      return t && estado_->parandoTudo == 0 && t->aguardandoVaga && _temVagaParalela(*t);
    };
    std::string falha;
    try {
      _exigirDono(*porId(id));
      if (!podeSeguir()) co_return;
      if (validarAreaParalela) {
        auto validar = validarAreaParalela(*porId(id));
        co_await std::move(validar);
      }
      const Tarefa* t = porId(id);
      if (!t) co_return;
      _exigirDono(*t);
      if (!podeSeguir()) co_return;
      Tarefa* h = achar(id);
      h->aguardandoVaga = false;
      h->estado = EstadoTarefa::rodando;
      auto persistir = _persistir();
      co_await std::move(persistir);
      if (!(h = achar(id))) co_return;
      _exigirDono(*h);
      if (estado_->parandoTudo == 0 && h->estado == EstadoTarefa::rodando && h->serie == serie) {
        notifyListeners();
        const Tarefa copia = *h;
        escopo_.disparar(
            [](Tarefas* self, Tarefa tarefa) -> base::Tarefa<void> {
              std::string erro;
              try {
                auto executar = Permissoes::rodarNaTarefaParalela(
                    [&] { return self->executarTrabalhador(tarefa); });
                co_await std::move(executar);
              } catch (const std::exception& e) {
                erro = e.what();
              }
              if (!erro.empty()) {
                auto concluir = self->concluirAgente(tarefa.id, EstadoTarefa::falhou, erro);
                co_await std::move(concluir);
              }
            }(this, copia),
            "trabalhador paralelo " + id);
        continue;
      }
      if (h->estado == EstadoTarefa::rodando) {
        h->estado = EstadoTarefa::pausada;
        auto gravar = _persistir();
        co_await std::move(gravar);
      }
      co_return;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    // The task leaves the queue and waits for the person.
    if (Tarefa* h = achar(id)) {
      h->aguardandoVaga = false;
      h->estado = EstadoTarefa::pausada;
      _adicionarEvento(*h, "pausa", "Trabalho pausado", falha);
      try {
        auto gravar = _persistir();
        co_await std::move(gravar);
      } catch (const std::exception&) {
      }
      notifyListeners();
    }
    co_return;
  }
}

base::Tarefa<void> Tarefas::concluirAgente(std::string id, EstadoTarefa estado, std::string texto, std::string modelo) {
  Tarefa* t = achar(id);
  if (!t) co_return;
  // A worker stopped or paused meanwhile keeps that state.
  if ((t->estado == EstadoTarefa::parada || t->estado == EstadoTarefa::pausada) && t->estado != estado) co_return;
  t->estado = estado;
  t->fim = paralelaAgoraMs();
  if (!modelo.empty()) t->modelo = modelo;
  if (!texto.empty()) t->_escrever(texto);
  if (estado == EstadoTarefa::terminou)
    _adicionarEvento(*t, "conclusao", "Trabalho concluído");
  else
    _adicionarEvento(*t, "falha", estado == EstadoTarefa::parada ? "Trabalho cancelado" : "Trabalho falhou");
  auto persistir = _persistir();
  try {
    co_await std::move(persistir);
  } catch (const std::exception&) {
  }
  notifyListeners();
  if (const Tarefa* agora = porId(id)) _notificarConclusaoSeCanonica(*agora);
  base::disparar(despacharParalelas(), "despachar tarefas paralelas");
}

} // namespace zerezi
