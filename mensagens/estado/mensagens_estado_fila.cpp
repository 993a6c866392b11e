// The inbox state's receiver of the device queue and its presence records.
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/log_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/mensagens_estado_dados.hpp"

namespace zerezi {

using nlohmann::json;

std::optional<ValorJson> MensagensEstado::quemResponde(std::string_view conta, std::string_view conversa) const {
  return d_->presenca.quem(conta, conversa);
}

void MensagensEstado::_garantirReceptor() {
  const std::int64_t g = d_->geracao;
  if (d_->receptorDaGeracao == g) return;
  d_->receptorDaGeracao = g;
  auto rodar = [](MensagensEstado* self, std::int64_t g) -> base::Tarefa<void> {
    std::exception_ptr erro;
    try {
      auto laco = self->_receber(g);
      co_await std::move(laco);
    } catch (...) {
      erro = std::current_exception();
    }
    if (self->d_->receptorDaGeracao == g) self->d_->receptorDaGeracao.reset();
    if (erro) std::rethrow_exception(erro);
  };
  base::disparar(rodar(this, g), "fila de Mensagens");
}

base::Tarefa<void> MensagensEstado::_receber(std::int64_t g) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  const base::Cancelamento parada = d_->paradas;
  PortasDoReceptor portas;
  portas.continuar = [this, g, sessao, parada] {
    return d_->ligado && !parada.cancelado() && d_->geracao == g && !d_->contas.empty() && sessao.atual();
  };
  portas.mesmaGeracao = [this, g] { return d_->geracao == g; };
  portas.registrar = [this, sessao] { return _registrarAparelho(sessao); };
  portas.buscar = [this, sessao] {
    Consulta consulta{{"aparelho", d_->aparelho},
                      {"versao", std::to_string(d_->versao)},
                      {"espera", std::to_string(fila_de_mensagens::kEsperaDoServico.count())},
                      {"bridge_chatwoot_v1", "1"}};
    auto acao = [consulta] {
      return MensagensApi::pedir("GET", "/fila", nullptr,
                                 std::chrono::duration_cast<std::chrono::milliseconds>(fila_de_mensagens::kPrazoDoPedido),
                                 consulta);
    };
    return MensagensApi::executarNaSessao(sessao, acao);
  };
  portas.processar = [this](json lote) { return processarLote(std::move(lote)); };
  portas.esperar = [this, parada](std::chrono::milliseconds ms) { return d_->esperar(ms, parada); };
  auto laco = [](PortasDoReceptor portas, SessaoDeMensagens sessao) -> base::Tarefa<void> {
    auto acao = [portas] { return receberDaFila(portas); };
    // Every capture inside answers this session, also in the batch's events.
    auto r = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(r);
  };
  try {
    auto r = laco(std::move(portas), sessao);
    co_await std::move(r);
  } catch (const base::TarefaCancelada&) {
  } catch (const ContaMudou&) {
    // The account changed: the loop of the new one starts with its accounts.
  }
}

base::Tarefa<void> MensagensEstado::processarLote(json lote) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  auto acao = [this, lote = std::move(lote), sessao]() { return _processarLote(lote, sessao); };
  auto r = MensagensApi::executarNaSessao(sessao, acao);
  co_await std::move(r);
}

base::Tarefa<void> MensagensEstado::_processarLote(json lote, SessaoDeMensagens sessao) {
  sessao.conferir();
  if (lote.is_object())
    if (const auto v = base::campo::inteiro(lote, "versao")) d_->versao = *v;
  d_->presenca.substituir(lote, d_->agora());
  _vigiarPresenca(sessao);

  auto semente = std::make_shared<std::string>();
  PortasDoLote portas;
  portas.preparar = [this, sessao, semente]() -> base::Tarefa<void> {
    auto abertura = banco(&sessao);
    auto b = co_await std::move(abertura);
    if (!b) throw std::runtime_error("banco local indisponível");
    auto leitura = _chavePrivada(&sessao);
    *semente = co_await std::move(leitura);
  };
  portas.abrir = [this, semente](std::string envelope) -> base::Tarefa<json> {
    try {
      auto abertura = CriptoMensagens::abrirEnvelope(d_->aparelho, std::move(envelope), *semente);
      co_return co_await std::move(abertura);
    } catch (const EnvelopeInvalido& e) {
      throw EventoImpossivel(e.what());
    }
  };
  portas.aplicar = [this](json evento) { return aplicar(std::move(evento)); };
  portas.confirmar = [this, sessao](std::vector<std::int64_t> ids) -> base::Tarefa<void> {
    json corpo{{"aparelho", d_->aparelho}, {"ids", ids}, {"bridge_chatwoot_v1", true}};
    auto acao = [corpo] { return MensagensApi::pedir("POST", "/fila/confirmar", corpo); };
    auto pedido = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(pedido);
  };
  portas.registrar = [](std::string_view linha) { LogLocal::instance().registrar(std::string(linha)); };

  auto processo = processarEventosDoLote(std::move(lote), std::move(portas), d_->tentativasPorEvento);
  const ResultadoDoLote r = co_await std::move(processo);
  if (r.comEventos) {
    auto recontagem = _recontar(nullptr, &sessao);
    co_await std::move(recontagem);
    ++d_->revisao;
  }
  notifyListeners();
  if (r.falha) std::rethrow_exception(r.falha);
}

void MensagensEstado::_vigiarPresenca(const SessaoDeMensagens& sessao) {
  if (d_->expiracaoDaPresenca) d_->expiracaoDaPresenca->cancelar();
  d_->expiracaoDaPresenca.reset();
  if (d_->presenca.vazia()) return;
  base::Cancelamento parada;
  d_->expiracaoDaPresenca = parada;
  auto vigia = [](MensagensEstado* self, SessaoDeMensagens sessao, base::Cancelamento parada) -> base::Tarefa<void> {
    try {
      while (!parada.cancelado()) {
        auto espera = self->d_->esperar(std::chrono::seconds(1), parada);
        co_await std::move(espera);
        if (parada.cancelado()) co_return;
        if (!sessao.atual()) break;
        const bool removeu = self->d_->presenca.expirar(self->d_->agora());
        if (removeu) self->notifyListeners();
        if (self->d_->presenca.vazia()) break;
      }
    } catch (const base::TarefaCancelada&) {
      co_return;
    }
    parada.cancelar();
  };
  base::disparar(vigia(this, sessao, parada), "presença de Mensagens");
}

} // namespace zerezi
