#include "mensagens/janela/controle_conversa_remoto.hpp"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

ControleConversaRemoto::ControleConversaRemoto(ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo)
    : config_(std::move(config)), intervalo_(intervalo) {
  aparencia_.tema = ModoDoTema::system;
  cliente_ = std::make_unique<transporte::ClienteHttp>(std::chrono::seconds(10));
}

ControleConversaRemoto::~ControleConversaRemoto() { dispose(); }

base::Tarefa<std::unique_ptr<ControleConversaRemoto>> ControleConversaRemoto::conectar(
    ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo) {
  std::unique_ptr<ControleConversaRemoto> c(new ControleConversaRemoto(std::move(config), intervalo));
  try {
    co_await c->_carregar();
  } catch (...) {
    c->dispose();
    throw;
  }
  c->escopo_.disparar(c->_acompanhar(), "acompanhar a conversa da janela de mensagens");
  co_return c;
}

void ControleConversaRemoto::dispose() {
  if (descartado_) return;
  descartado_ = true;
  const bool mudou = !fechado_ || conectado_;
  fechado_ = true;
  conectado_ = false;
  fim_.cancelar();
  if (mudou) notifyListeners();
}

base::Tarefa<void> ControleConversaRemoto::_carregar() {
  const std::string endereco = "http://127.0.0.1:" + std::to_string(config_.porta) + "/janela/conversa?limite=80";
  transporte::RespostaHttp resposta;
  try {
    transporte::PedidoHttp pedido("GET", endereco, fim_);
    pedido.cabecalho("Authorization", "Bearer " + config_.token);
    auto envio = transporte::pedirTexto(*cliente_, pedido);
    resposta = co_await std::move(envio);
  } catch (const LlmException& e) {
    throw std::runtime_error("janela de mensagens: " + e.error());
  }
  if (resposta.status != 200)
    throw std::runtime_error("janela de mensagens: HTTP " + std::to_string(resposta.status));

  auto j = nlohmann::json::parse(resposta.corpo, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("janela de mensagens: resposta ilegível");
  if (descartado_) co_return;

  if (auto a = j.find("aparencia"); a != j.end()) aparencia_ = AparenciaJanelaConversa::deJson(*a);
  if (auto a = j.find("alvo"); a != j.end() && a->is_object()) {
    alvo_.contaZerezi = base::campo::texto(*a, "contaZerezi");
    alvo_.caixaId = base::campo::texto(*a, "caixaId");
    alvo_.conversaId = base::campo::texto(*a, "conversaId");
  }
  if (alvo_.caixaId.empty() || alvo_.conversaId.empty())
    throw std::runtime_error("janela de mensagens: conversa ausente");
  conectado_ = true;
  carregado_ = true;
  if (auto f = j.find("fechada"); f != j.end() && f->is_boolean() && f->get<bool>()) fechado_ = true;
  notifyListeners();
}

base::Tarefa<void> ControleConversaRemoto::_acompanhar() {
  while (!descartado_) {
    co_await base::esperar(intervalo_);
    if (descartado_) co_return;
    try {
      co_await _carregar();
    } catch (const std::exception&) {
      // The main process went away or refused us: the window closes on this.
      if (descartado_) co_return;
      LogLocal::instance().registrarFalha("janela_mensagens_perdeu_a_conversa");
      conectado_ = false;
      notifyListeners();
      co_return;
    }
  }
}

} // namespace zerezi
