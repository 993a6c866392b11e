#include "mensagens/janela/cliente_janela_mensagens.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <optional>

#include "base/cancelamento.hpp"
#include "mensagens/janela/conclusao.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

using Relogio = ClienteJanelaMensagens::Relogio;
using Instante = std::chrono::steady_clock::time_point;

struct ClienteJanelaMensagens::Estado {
  ConfiguracaoJanelaMensagens configuracao;
  Relogio relogio;
  std::unique_ptr<transporte::ClienteHttp> http;
  base::Cancelamento aborto; // cancelled on closing: breaks every exchange
  Conclusao cadeia;          // the end of the last run queued
  std::int64_t ultimoSeq = 0;
  int pendentes = 0;
  bool fechado = false;

  Instante agora() const { return relogio ? relogio() : std::chrono::steady_clock::now(); }
  void fechar() {
    if (fechado) return;
    fechado = true;
    aborto.cancelar();
  }
};

namespace cliente_janela_detalhe {

using Estado = ClienteJanelaMensagens::Estado;
constexpr std::size_t kMaiorCorpo = kMaiorRespostaJanela;

RespostaJanelaMensagens resposta(std::int64_t seq, EstadoRespostaJanelaMensagens estado, CodigoJanelaMensagens codigo) {
  return RespostaJanelaMensagens(seq, estado, codigo);
}

// Ends this run's turn even when its task is dropped before it started.
struct Vez {
  Conclusao minha;
  std::shared_ptr<Estado> e;
  bool ativa = true;
  Vez(Conclusao c, std::shared_ptr<Estado> es) : minha(std::move(c)), e(std::move(es)) {}
  Vez(Vez&& o) noexcept : minha(o.minha), e(std::move(o.e)), ativa(std::exchange(o.ativa, false)) {}
  Vez(const Vez&) = delete;
  ~Vez() {
    if (!ativa) return;
    if (e) --e->pendentes;
    minha.concluir();
  }
};

bool recusaDaTroca(const RespostaJanelaMensagens& r) {
  if (r.seq() != 0 || r.estado() != EstadoRespostaJanelaMensagens::rejeitada || !r.codigo()) return false;
  switch (*r.codigo()) {
  case CodigoJanelaMensagens::autorizacao:
  case CodigoJanelaMensagens::origem:
  case CodigoJanelaMensagens::rota:
  case CodigoJanelaMensagens::metodo:
  case CodigoJanelaMensagens::tamanho:
  case CodigoJanelaMensagens::protocolo:
  case CodigoJanelaMensagens::filaCheia:
  case CodigoJanelaMensagens::prazo: return true;
  default: return false;
  }
}

// One HTTP exchange, bounded by 5 s and by `fimTotal`.
base::Tarefa<RespostaJanelaMensagens> trocar(std::shared_ptr<Estado> e, std::string metodo, std::string caminho,
                                             std::int64_t seq, std::optional<std::string> corpo,
                                             std::optional<Instante> fimTotal) {
  if (e->fechado) co_return resposta(seq, EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::clienteFechado);
  Instante limite = e->agora() + ClienteJanelaMensagens::kLimiteDaTroca;
  if (fimTotal && *fimTotal < limite) limite = *fimTotal;
  const auto restante = std::max(std::chrono::milliseconds(1),
                                 std::chrono::duration_cast<std::chrono::milliseconds>(limite - e->agora()));
  bool falhou = false;
  std::optional<RespostaJanelaMensagens> r;
  try {
    base::Cancelamento fim = e->aborto.filho();
    transporte::Prazo prazo(restante, fim);
    transporte::PedidoHttp pedido(metodo, "http://127.0.0.1:" + std::to_string(e->configuracao.porta) + caminho, fim);
    soup_message_set_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
    pedido.cabecalho("authorization", "Bearer " + e->configuracao.token);
    if (corpo) pedido.corpo(*corpo, "application/json; charset=utf-8");
    auto envio = transporte::sendOrThrow(*e->http, pedido, restante);
    transporte::RespostaEmFluxo resp = co_await std::move(envio);
    const int status = resp.status();
    if (status >= 300 && status < 400) throw std::runtime_error("redirect");
    if (resp.tipoDoConteudo() != "application/json") throw std::runtime_error("media type");
    const std::string declarado = resp.cabecalho("content-length");
    if (!declarado.empty()) {
      std::size_t n = 0;
      for (char c : declarado) {
        if (c < '0' || c > '9' || n > kMaiorCorpo) throw std::runtime_error("length");
        n = n * 10 + std::size_t(c - '0');
      }
      if (n > kMaiorCorpo) throw std::runtime_error("length");
    }
    std::string bytes;
    char bloco[16384];
    for (;;) {
      auto leitura = resp.lerEm(bloco, sizeof bloco);
      const std::size_t n = co_await std::move(leitura);
      if (n == 0) break;
      bytes.append(bloco, n);
      if (bytes.size() > kMaiorCorpo) throw std::runtime_error("body");
    }
    if (prazo.esgotado()) throw std::runtime_error("deadline");
    auto lida = RespostaJanelaMensagens::deJson(decodificarQuadroJanelaMensagens(bytes, kMaiorCorpo));
    if (recusaDaTroca(lida)) {
      r.emplace(seq, lida.estado(), lida.codigo());
    } else if (lida.seq() != seq) {
      falhou = true;
    } else {
      if (lida.estado() == EstadoRespostaJanelaMensagens::revogada) e->fechar();
      r.emplace(std::move(lida));
    }
  } catch (...) {
    falhou = true;
  }
  if (!falhou && r) co_return std::move(*r);
  // A result query that only ran into its command's deadline keeps the link.
  const bool soPrazo = metodo == "GET" && fimTotal && e->agora() >= *fimTotal;
  if (!soPrazo) e->fechar();
  co_return resposta(seq, EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::prazo);
}

base::Tarefa<RespostaJanelaMensagens> rodar(std::shared_ptr<Estado> e, Conclusao anterior, [[maybe_unused]] Vez vez, std::int64_t seq,
                                            std::string corpo, Instante prazo) {
  co_await anterior;
  try {
    if (e->fechado) co_return resposta(seq, EstadoRespostaJanelaMensagens::rejeitada, CodigoJanelaMensagens::clienteFechado);
    if (e->agora() >= prazo) co_return resposta(seq, EstadoRespostaJanelaMensagens::rejeitada, CodigoJanelaMensagens::prazo);
    auto envio = trocar(e, "POST", "/comando", seq, std::move(corpo), prazo);
    RespostaJanelaMensagens r = co_await std::move(envio);
    bool primeira = true;
    while (r.estado() == EstadoRespostaJanelaMensagens::emCurso) {
      if (e->fechado || e->agora() >= prazo)
        co_return resposta(seq, EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::prazo);
      if (!primeira) {
        auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - e->agora());
        co_await base::esperar(std::min(ClienteJanelaMensagens::kIntervaloDoResultado, falta));
      }
      primeira = false;
      if (e->fechado || e->agora() >= prazo)
        co_return resposta(seq, EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::prazo);
      auto consulta = trocar(e, "GET", "/resultado/" + std::to_string(seq), seq, std::nullopt, prazo);
      r = co_await std::move(consulta);
    }
    co_return r;
  } catch (...) {
    co_return resposta(seq, EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::protocolo);
  }
}

} // namespace cliente_janela_detalhe

using namespace cliente_janela_detalhe;

ClienteJanelaMensagens::ClienteJanelaMensagens(ConfiguracaoJanelaMensagens configuracao, Relogio relogio)
    : e_(std::make_shared<Estado>()) {
  e_->configuracao = std::move(configuracao);
  e_->relogio = std::move(relogio);
  // Direct, one connection, 5 s to connect and when idle, bodies as sent.
  SoupSession* s = soup_session_new_with_options("proxy-resolver", nullptr, "max-conns", 1, "max-conns-per-host", 1,
                                                 "timeout", 5, "idle-timeout", 5, nullptr);
  soup_session_remove_feature_by_type(s, SOUP_TYPE_CONTENT_DECODER);
  e_->http = transporte::ClienteHttp::adotar(s);
  e_->cadeia.concluir();
}

ClienteJanelaMensagens::~ClienteJanelaMensagens() { fechar(); }

base::Tarefa<RespostaJanelaMensagens> ClienteJanelaMensagens::executar(ComandoJanelaMensagens comando,
                                                                       JsonJanela argumentos) {
  auto e = e_;
  if (e->fechado) {
    auto r = resposta(e->ultimoSeq, EstadoRespostaJanelaMensagens::rejeitada, CodigoJanelaMensagens::clienteFechado);
    return [](RespostaJanelaMensagens x) -> base::Tarefa<RespostaJanelaMensagens> { co_return x; }(r);
  }
  if (e->pendentes >= kMaximoPendentes || e->ultimoSeq >= kMaiorSeqJanela) {
    auto r = resposta(e->ultimoSeq, EstadoRespostaJanelaMensagens::rejeitada, CodigoJanelaMensagens::filaCheia);
    return [](RespostaJanelaMensagens x) -> base::Tarefa<RespostaJanelaMensagens> { co_return x; }(r);
  }
  const std::int64_t seq = ++e->ultimoSeq;
  PedidoJanelaMensagens pedido(seq, comando, argumentos);
  std::string corpo = jsonCanonicoJanelaMensagens(pedido.paraJson());
  if (corpo.size() > kMaiorPedidoJanela) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::tamanho);
  const Instante prazo = e->agora() + limiteEsperaComandoJanelaMensagens(comando);
  ++e->pendentes;
  Conclusao anterior = e->cadeia;
  Conclusao minha;
  e->cadeia = minha;
  return rodar(e, anterior, Vez(minha, e), seq, std::move(corpo), prazo);
}

base::Tarefa<bool> ClienteJanelaMensagens::pulso() {
  auto e = e_;
  auto troca = trocar(e, "GET", "/pulso", 0, std::nullopt, std::nullopt);
  RespostaJanelaMensagens r = co_await std::move(troca);
  if (r.estado() != EstadoRespostaJanelaMensagens::ok) co_return false;
  const auto& d = r.dados();
  if (!d.is_object() || d.size() != 2) co_return false;
  auto v = d.find("valida");
  auto rev = d.find("revisao");
  co_return v != d.end() && v->is_boolean() && v->get<bool>() && rev != d.end() && rev->is_number_integer();
}

void ClienteJanelaMensagens::fechar() { e_->fechar(); }
bool ClienteJanelaMensagens::fechado() const { return e_->fechado; }
std::int64_t ClienteJanelaMensagens::ultimoSeq() const { return e_->ultimoSeq; }

} // namespace zerezi
