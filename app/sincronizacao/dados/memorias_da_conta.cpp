// Memories kept in step with the account: pull the server list, push what
// changed here, adopt what is new there, delete here what went there.
#include <map>
#include <memory>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/dados/dados_da_conta_privado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// A reply without its list must not read as "the account has no memories":
// that would delete every synced memory here. Only an explicit list counts.
base::Tarefa<std::vector<ZuMemory>> lerMemoriasDoServidor(ZiVidu cliente) {
  auto pedido = cliente._send("GET", cliente._url("/memories"));
  nlohmann::json r = co_await std::move(pedido);
  auto it = r.find("data");
  if (it == r.end() || !it->is_array()) throw LlmException(t("A lista de memórias da conta veio incompleta."));
  std::vector<ZuMemory> lista;
  for (const auto& item : *it) {
    if (!item.is_object()) throw LlmException(t("A lista de memórias da conta veio incompleta."));
    ZuMemory m = ZuMemory::fromJson(item);
    if (!base::aparar(m.texto).empty()) lista.push_back(std::move(m));
  }
  co_return lista;
}

bool ehConflitoDaMemoria(std::exception_ptr e) { return statusDaFalha(e) == 409; }

} // namespace

void DadosDaConta::_aplicarMemoriaRemota(Memoria& local, const ZuMemory& remota) {
  local.texto = remota.texto;
  local.remoteId = remota.id;
  local.origem = remota.origem;
  local.ativa = remota.ativa;
  local.automatica = remota.automatica;
  local.remoteRevision = remota.revisao;
  local.syncState = "synced";
  if (remota.createdAt != 0) local.createdAt = remota.createdAt;
  if (remota.updatedAt != 0) local.updatedAt = remota.updatedAt;
}

base::Tarefa<ZuMemory> DadosDaConta::_enviarMemoria(ZiVidu cliente, Memoria memoria) {
  const std::string id = memoria.remoteId.value_or("");
  if (id.empty()) {
    auto criar = cliente.criarMemoria(memoria.texto, {.ativa = memoria.ativa, .automatica = memoria.automatica},
                                      memoria.origem);
    co_return co_await std::move(criar);
  }
  std::exception_ptr recusa;
  try {
    auto atualizar =
        cliente.atualizarMemoria(id, memoria.remoteRevision, memoria.texto,
                                 {.ativa = memoria.ativa, .automatica = memoria.automatica},
                                 memoria.origem);
    co_return co_await std::move(atualizar);
  } catch (...) {
    recusa = std::current_exception();
  }
  if (!ehConflitoDaMemoria(recusa)) std::rethrow_exception(recusa);
  // Someone else changed it: once more with the revision the service has now.
  auto leitura = lerMemoriasDoServidor(cliente);
  const auto lista = co_await std::move(leitura);
  for (const auto& r : lista) {
    if (r.id != id) continue;
    auto denovo =
        cliente.atualizarMemoria(id, r.revisao, memoria.texto,
                                 {.ativa = memoria.ativa, .automatica = memoria.automatica}, memoria.origem);
    co_return co_await std::move(denovo);
  }
  std::rethrow_exception(recusa);
}

base::Tarefa<int> DadosDaConta::sincronizarMemorias() {
  if (!sincronizacaoDaConta(app()).syncProvider()) co_return 0;
  // Two runs at once would both create the memories that have no server id
  // yet: a call during a run asks that run for one more pass instead.
  if (!internos_->memoriasRodando.expired()) {
    internos_->memoriasDeNovo = true;
    co_return 0;
  }
  const auto marca = std::make_shared<char>();
  internos_->memoriasRodando = marca;
  int total = 0;
  do {
    internos_->memoriasDeNovo = false;
    auto rodada = _sincronizarMemoriasUmaVez();
    total += co_await std::move(rodada);
  } while (internos_->memoriasDeNovo && sincronizacaoDaConta(app()).syncProvider());
  co_return total;
}

base::Tarefa<int> DadosDaConta::_sincronizarMemoriasUmaVez() {
  auto& s = app();
  erroDeMemoria.clear();
  const std::string dono = sincronizacaoDaConta(s).contaDasConversas();
  int mudancas = 0;
  try {
    auto cli = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(cli);
    if (!cliente) throw LlmException(t("Entre na sua conta Zerezi."));
    ZiVidu z = *cliente;

    auto leitura = lerMemoriasDoServidor(z);
    const auto remotas = co_await std::move(leitura);
    std::map<std::string, ZuMemory> porId;
    for (const auto& r : remotas) porId.insert_or_assign(r.id, r);

    auto locais = nucleo(s).db.listMemorias(dono);
    std::vector<Memoria> lista = co_await std::move(locais);
    std::map<std::string, Memoria> porTexto;
    for (const auto& m : lista) porTexto.insert_or_assign(m.chave(), m);

    for (auto m : lista) {
      const std::string idRemoto = m.remoteId.value_or("");
      if (idRemoto.empty()) continue;
      auto achada = porId.find(idRemoto);
      if (achada == porId.end()) {
        if (m.syncState == "synced") {
          auto apaga = nucleo(s).db.deleteMemoria(m.id());
          co_await std::move(apaga);
        } else {
          // Edited here after it went on the web: it comes back as a new one.
          m.remoteId.reset();
          m.remoteRevision = 0;
          auto envio = _enviarMemoria(z, m);
          const ZuMemory r = co_await std::move(envio);
          _aplicarMemoriaRemota(m, r);
          auto grava = nucleo(s).db.upsertMemoria(m);
          co_await std::move(grava);
        }
        ++mudancas;
        continue;
      }
      if (m.syncState == "synced") {
        _aplicarMemoriaRemota(m, achada->second);
      } else {
        auto envio = _enviarMemoria(z, m);
        const ZuMemory r = co_await std::move(envio);
        _aplicarMemoriaRemota(m, r);
      }
      auto grava = nucleo(s).db.upsertMemoria(m);
      co_await std::move(grava);
    }

    for (const auto& r : remotas) {
      auto busca = nucleo(s).db.memoriaPorRemoto(r.id, dono);
      if (co_await std::move(busca)) continue;
      auto gemea = porTexto.find(Memoria("", r.texto).chave());
      if (gemea != porTexto.end() && gemea->second.remoteId.value_or("").empty()) {
        // The same memory typed here: it takes the server id, its own text wins.
        Memoria m = gemea->second;
        m.remoteId = r.id;
        m.remoteRevision = r.revisao;
        m.syncState = "dirty";
        auto envio = _enviarMemoria(z, m);
        const ZuMemory resposta = co_await std::move(envio);
        _aplicarMemoriaRemota(m, resposta);
        auto grava = nucleo(s).db.upsertMemoria(m);
        co_await std::move(grava);
        gemea->second = m;
      } else {
        Memoria m(NucleoDoEstado::newId(), r.texto);
        m.remoteId = r.id;
        m.origem = r.origem;
        m.ativa = r.ativa;
        m.automatica = r.automatica;
        m.remoteRevision = r.revisao;
        m.syncState = "synced";
        m.conta = dono;
        const std::int64_t agora = NucleoDoEstado::nowMs();
        m.createdAt = r.createdAt != 0 ? r.createdAt : agora;
        m.updatedAt = r.updatedAt != 0 ? r.updatedAt : agora;
        auto grava = nucleo(s).db.upsertMemoria(m);
        co_await std::move(grava);
      }
      ++mudancas;
    }

    auto releitura = nucleo(s).db.listMemorias(dono);
    std::vector<Memoria> depois = co_await std::move(releitura);
    for (auto m : depois) {
      if (!m.remoteId.value_or("").empty()) continue;
      m.remoteId.reset();
      auto envio = _enviarMemoria(z, m);
      const ZuMemory r = co_await std::move(envio);
      _aplicarMemoriaRemota(m, r);
      auto grava = nucleo(s).db.upsertMemoria(m);
      co_await std::move(grava);
      ++mudancas;
    }
  } catch (...) {
    const std::string falha = textoDaFalha(std::current_exception());
    erroDeMemoria = nucleo(s).erroParaTela(falha);
    g_debug("sincronização de memória falhou: %s", falha.c_str());
  }
  auto contagem = contarMemorias();
  co_await std::move(contagem);
  nucleo(s).notifyListeners();
  co_return mudancas;
}

base::Tarefa<void> DadosDaConta::contarMemorias() {
  auto& s = app();
  auto contagem = nucleo(s).db.countMemorias(sincronizacaoDaConta(s).contaDasConversas());
  const std::int64_t n = co_await std::move(contagem);
  nucleo(s).totalMemorias = n;
  nucleo(s).notifyListeners();
}

base::Tarefa<void> DadosDaConta::esquecerMemoria(Memoria memoria) {
  auto& s = app();
  const std::string idRemoto = memoria.remoteId.value_or("");
  if (!idRemoto.empty() && sincronizacaoDaConta(s).syncProvider()) {
    auto cli = sincronizacaoDaConta(s).clienteDaConta();
    auto cliente = co_await std::move(cli);
    if (cliente) {
      ZiVidu z = *cliente;
      auto apaga = z.apagarMemoria(idRemoto);
      co_await std::move(apaga);
    }
  }
  auto apaga = nucleo(s).db.deleteMemoria(memoria.id());
  co_await std::move(apaga);
  auto contagem = contarMemorias();
  co_await std::move(contagem);
}

} // namespace zerezi
