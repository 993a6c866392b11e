// One sealed connection from this device to a paired computer: the hello,
// then state reports and chat requests whose answers stream back by id.
#include <chrono>
#include <deque>
#include <map>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_celular_prazo.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace conexao_pc {

struct PedidoAberto {
  std::deque<JsonDaPonte> fila;
  bool fim = false;
  std::shared_ptr<base::Sinal> acordar;

  void entregar(JsonDaPonte m) {
    fila.push_back(std::move(m));
    if (acordar) acordar->disparar();
  }
  void terminar() {
    fim = true;
    if (acordar) acordar->disparar();
  }
};

struct EstadoPendente {
  std::optional<JsonDaPonte> valor;
  std::exception_ptr erro;
  base::Sinal pronto;
};

JsonDaPonte foraDoAr() {
  return JsonDaPonte{{"op", "erro"}, {"st", 503}, {"tipo", "pc_offline"}};
}

} // namespace conexao_pc

struct ConexaoComPc::Interno {
  std::shared_ptr<CanalDaPonte> canal;
  std::unique_ptr<SessaoCifrada> sessao;
  JsonDaPonte primeiro = JsonDaPonte::object();
  std::map<std::string, std::shared_ptr<conexao_pc::PedidoAberto>> pedidos;
  std::shared_ptr<conexao_pc::EstadoPendente> pendente;
  bool aberta = true;
  bool revogado = false;
  bool caiu = false;
  std::int64_t chats = 0;
  std::weak_ptr<ConexaoComPc> dono;

  void enviar(const JsonDaPonte& mensagem) {
    if (!aberta) return;
    auto* c = canal.get();
    sessao->selarEEnviar(mensagem, [c](std::string selado) {
      JsonDaPonte linha{{"t", "q"}, {"d", std::move(selado)}};
      c->enviar(PonteProtocolo::escreverLinha(linha));
    });
  }
};

namespace conexao_pc {

using Interno = ConexaoComPc::Interno;

void cair(const std::shared_ptr<Interno>& d) {
  if (d->caiu) return;
  d->caiu = true;
  d->aberta = false;
  auto pedidos = std::exchange(d->pedidos, {});
  for (auto& [id, p] : pedidos) {
    p->entregar(foraDoAr());
    p->terminar();
  }
  if (auto p = std::exchange(d->pendente, nullptr)) {
    p->erro = std::make_exception_ptr(PonteSemRede("ponte caiu"));
    p->pronto.disparar();
  }
  if (auto dono = d->dono.lock())
    if (dono->aoCair) dono->aoCair(*dono);
}

void fecharAgora(const std::shared_ptr<Interno>& d) {
  if (!d->aberta) return;
  d->aberta = false;
  base::disparar(d->canal->fechar(), "[ponte] fechar o canal");
  cair(d);
}

void chegou(const std::shared_ptr<Interno>& d, const std::string& linha) {
  auto objeto = PonteProtocolo::lerLinha(linha);
  if (!objeto || ponte_celular::texto(*objeto, "t") != "q" || !(*objeto)["d"].is_string()) {
    g_debug("[ponte] linha fora do selo; fechando");
    return fecharAgora(d);
  }
  JsonDaPonte m;
  try {
    m = d->sessao->abrir((*objeto)["d"].get<std::string>());
  } catch (const std::exception&) {
    g_debug("[ponte] selo que não abre; fechando");
    return fecharAgora(d);
  }
  const std::string op = ponte_celular::texto(m, "op");
  if (op == "estado") {
    if (auto p = std::exchange(d->pendente, nullptr)) {
      p->valor = std::move(m);
      p->pronto.disparar();
    }
  } else if (op == "revogado") {
    d->revogado = true;
    fecharAgora(d);
  } else if (op == "sse" || op == "resp" || op == "fim" || op == "erro") {
    auto it = d->pedidos.find(ponte_celular::texto(m, "id"));
    if (it == d->pedidos.end()) return;
    auto p = it->second;
    const bool ultimo = op == "fim" || op == "erro";
    if (ultimo) d->pedidos.erase(it);
    p->entregar(std::move(m));
    if (ultimo) p->terminar();
  }
  // "maquina" and anything else: nothing to do on this side.
}

base::Tarefa<void> ler(std::shared_ptr<Interno> d) {
  while (!d->caiu) {
    auto t = d->canal->proximaLinha();
    auto linha = co_await std::move(t);
    if (!linha) break;
    chegou(d, *linha);
  }
  cair(d);
}

// The next hello line as an object (an unreadable one counts as empty).
base::Tarefa<JsonDaPonte> linhaDoOla(std::shared_ptr<CanalDaPonte> canal) {
  auto proxima = canal->proximaLinha();
  auto espera = ponte_celular::comPrazo(std::move(proxima), std::chrono::seconds(8), canal);
  auto linha = co_await std::move(espera);
  if (!linha) throw PonteSemRede("ponte fechou");
  co_return PonteProtocolo::lerLinha(*linha).value_or(JsonDaPonte::object());
}

base::Tarefa<JsonDaPonte> esperarEstado(std::shared_ptr<EstadoPendente> p) {
  co_await p->pronto.esperar();
  if (p->valor) co_return *p->valor;
  if (p->erro) std::rethrow_exception(p->erro);
  throw PonteSemRede("ponte caiu");
}

struct GuardaDoChat {
  std::shared_ptr<Interno> d;
  std::string id;
  ~GuardaDoChat() {
    auto it = d->pedidos.find(id);
    if (it == d->pedidos.end()) return;
    d->pedidos.erase(it);
    JsonDaPonte cancelar{{"op", "cancelar"}, {"id", id}};
    d->enviar(cancelar);
  }
};

base::Fluxo<JsonDaPonte> fluxoDoChat(std::shared_ptr<Interno> d, std::string id, JsonDaPonte corpo) {
  if (!d->aberta) {
    JsonDaPonte erro{{"op", "erro"}, {"id", id}, {"st", 503}, {"tipo", "pc_offline"}};
    co_yield std::move(erro);
    co_return;
  }
  auto pedido = std::make_shared<PedidoAberto>();
  d->pedidos[id] = pedido;
  GuardaDoChat guarda{d, id};
  JsonDaPonte chat{{"op", "chat"}, {"id", id}, {"corpo", std::move(corpo)}};
  d->enviar(chat);
  for (;;) {
    while (pedido->fila.empty() && !pedido->fim) {
      pedido->acordar = std::make_shared<base::Sinal>();
      auto sinal = pedido->acordar;
      co_await sinal->esperar();
    }
    if (pedido->fila.empty()) co_return;
    JsonDaPonte m = std::move(pedido->fila.front());
    pedido->fila.pop_front();
    co_yield std::move(m);
  }
}

} // namespace conexao_pc

ConexaoComPc::ConexaoComPc() : d_(std::make_shared<Interno>()) {}

ConexaoComPc::~ConexaoComPc() {
  // Whoever held it last is gone: nobody listens to the drop any more.
  aoCair = {};
  if (d_->aberta) conexao_pc::fecharAgora(d_);
}

base::Tarefa<std::shared_ptr<ConexaoComPc>> ConexaoComPc::abrir(std::shared_ptr<CanalDaPonte> canal, PcPareado pc,
                                                                std::string privada) {
  std::exception_ptr erro;
  std::shared_ptr<ConexaoComPc> conexao;
  try {
    const std::string nc = PonteCripto::aleatorio(16);
    JsonDaPonte ola{{"t", "ola"}, {"pc", pc.pc}, {"ap", pc.ap}, {"nc", primitivas::b64(nc)}};
    canal->enviar(PonteProtocolo::escreverLinha(ola));

    auto lendo = conexao_pc::linhaDoOla(canal);
    JsonDaPonte resposta = co_await std::move(lendo);
    const std::string t = ponte_celular::texto(resposta, "t");
    if (t == "recusa") throw PonteRecusada(ponte_celular::texto(resposta, "motivo"));
    if (t != "ola") throw PonteCifraErro();
    std::string ns;
    if (!primitivas::deB64(ponte_celular::texto(resposta, "ns"), ns)) throw PonteCifraErro();
    std::string segredo = PonteCripto::segredoDoAparelho(pc.ap, privada, pc.pc, pc.pub);
    auto sessao = std::make_unique<SessaoCifrada>(nc, ns, segredo, false);
    primitivas::apagar(segredo);

    auto lendoEstado = conexao_pc::linhaDoOla(canal);
    JsonDaPonte q = co_await std::move(lendoEstado);
    if (ponte_celular::texto(q, "t") != "q" || !q["d"].is_string()) throw PonteCifraErro();
    JsonDaPonte primeiro = sessao->abrir(q["d"].get<std::string>());
    if (!primeiro.is_object() || ponte_celular::texto(primeiro, "op") != "estado") throw PonteCifraErro();

    conexao = std::shared_ptr<ConexaoComPc>(new ConexaoComPc());
    auto& d = *conexao->d_;
    d.canal = canal;
    d.sessao = std::move(sessao);
    d.primeiro = std::move(primeiro);
    d.dono = conexao;
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro) {
    co_await canal->fechar();
    std::rethrow_exception(erro);
  }
  base::disparar(conexao_pc::ler(conexao->d_), "[ponte] linhas do PC");
  co_return conexao;
}

base::Tarefa<JsonDaPonte> ConexaoComPc::estado() {
  auto d = d_;
  if (!d->aberta) throw PonteSemRede("ponte caiu");
  if (!d->pendente) d->pendente = std::make_shared<conexao_pc::EstadoPendente>();
  auto p = d->pendente;
  JsonDaPonte pedido{{"op", "estado"}};
  d->enviar(pedido);
  auto espera = conexao_pc::esperarEstado(p);
  co_return co_await ponte_celular::comPrazo(std::move(espera), std::chrono::seconds(6));
}

base::Fluxo<JsonDaPonte> ConexaoComPc::chat(JsonDaPonte corpo) {
  const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::string id = std::to_string(agora) + "-" + std::to_string(++d_->chats);
  return conexao_pc::fluxoDoChat(d_, std::move(id), std::move(corpo));
}

base::Tarefa<void> ConexaoComPc::fechar() {
  auto d = d_;
  if (!d->aberta) co_return;
  d->aberta = false;
  auto fechando = d->canal->fechar();
  conexao_pc::cair(d);
  co_await std::move(fechando);
}

std::string ConexaoComPc::via() const { return d_->canal ? d_->canal->via() : std::string("casa"); }
const JsonDaPonte& ConexaoComPc::primeiroEstado() const { return d_->primeiro; }
bool ConexaoComPc::revogado() const { return d_->revogado; }
bool ConexaoComPc::aberta() const { return d_->aberta; }

} // namespace zerezi
