// Help for the person answering: the service's summary and suggestions, the
// stored suggestion, local pins, reactions and forwarding.
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"

namespace zerezi {

namespace controle_ia_detalhe {

// 👍 ❤️ 😂 😮 😢 🙏, and the empty text that takes this side's reaction back.
constexpr std::array<std::string_view, 7> kReacoes = {
    "\xF0\x9F\x91\x8D", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x98\x82", "\xF0\x9F\x98\xAE",
    "\xF0\x9F\x98\xA2", "\xF0\x9F\x99\x8F",         "",
};

std::optional<ContaMensageiro> contaDoEstado(const MensagensEstado& estado, std::string_view id) {
  const auto* c = estado.contaMensageiro(id);
  if (!c) return std::nullopt;
  return *c;
}

} // namespace controle_ia_detalhe

namespace cid = controle_ia_detalhe;

base::Tarefa<std::pair<ConversaMsg, ValorJson>> ControleConversaLocal::_trecho(int n) {
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) recusarConversa();
  auto leConversa = banco->conversa(alvo_.caixaId, alvo_.conversaId);
  auto conversa = co_await std::move(leConversa);
  auto leMensagens = banco->mensagens(alvo_.caixaId, alvo_.conversaId, n);
  auto mensagens = co_await std::move(leMensagens);
  _conferir();
  if (!conversa) recusarConversa();
  auto trecho = nlohmann::ordered_json::array();
  for (const auto& m : mensagens) {
    if (m.interna) continue;
    const auto autor = m.autorEfetivo();
    trecho.push_back({{"minha", autor != "visitante"}, {"autor", autor}, {"texto", m.previa()}});
  }
  co_return std::pair{std::move(*conversa), ValorJson(std::move(trecho))};
}

base::Tarefa<std::string> ControleConversaLocal::resumir() {
  _conferirEnvio();
  if (caixaSiteChatwoot(_contaQueResponde())) recusarConversa();
  auto preparo = _trecho(160);
  auto [conversa, trecho] = co_await std::move(preparo);
  nlohmann::ordered_json corpo = {{"conta", alvo_.caixaId}, {"contato", conversa.nome()}, {"trecho", trecho.json()}};
  auto pedido = _pedir("POST", "/ia/resumir", ValorJson(std::move(corpo)), false, std::chrono::seconds(150));
  auto resposta = co_await std::move(pedido);
  const auto& r = resposta.json();
  if (!r.is_object() || !r.contains("resumo") || r["resumo"].is_null()) co_return std::string();
  co_return r["resumo"].is_string() ? r["resumo"].get<std::string>() : r["resumo"].dump();
}

base::Tarefa<std::vector<std::string>> ControleConversaLocal::sugerir() {
  _conferirEnvio();
  if (caixaSiteChatwoot(_contaQueResponde())) recusarConversa();
  auto preparo = _trecho(40);
  auto [conversa, trecho] = co_await std::move(preparo);
  nlohmann::ordered_json corpo = {{"conta", alvo_.caixaId}, {"contato", conversa.nome()}, {"trecho", trecho.json()}};
  auto pedido = _pedir("POST", "/ia/sugerir", ValorJson(std::move(corpo)), false, std::chrono::seconds(120));
  auto resposta = co_await std::move(pedido);
  std::vector<std::string> r;
  const auto& j = resposta.json();
  if (j.is_object() && j.contains("sugestoes") && j["sugestoes"].is_array()) {
    for (const auto& s : j["sugestoes"]) {
      auto texto = s.is_string() ? s.get<std::string>() : (s.is_null() ? std::string() : s.dump());
      if (!base::aparar(texto).empty()) r.push_back(std::move(texto));
    }
  }
  co_return r;
}

base::Tarefa<void> ControleConversaLocal::descartarSugestao() {
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) co_return;
  auto escrita = banco->guardarSugestaoIa(alvo_.caixaId, alvo_.conversaId, nullptr, [this] { _conferir(); });
  co_await std::move(escrita);
  _conferir();
  estado_->avisarMudanca();
}

base::Tarefa<void> ControleConversaLocal::fixar(std::string mensagemId) {
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) co_return;
  auto escrita = banco->fixarLocal(alvo_.caixaId, alvo_.conversaId, std::move(mensagemId), [this] { _conferir(); });
  co_await std::move(escrita);
  _conferir();
  estado_->avisarMudanca();
}

base::Tarefa<void> ControleConversaLocal::reagir(std::string mensagemId, std::string emoji) {
  _conferirEnvio();
  if (std::find(cid::kReacoes.begin(), cid::kReacoes.end(), emoji) == cid::kReacoes.end())
    throw ErroDeArgumentoConversa("reacao_invalida");
  auto preparo = _contextoEnvio(false);
  auto ctx = co_await std::move(preparo);
  auto leitura = _mensagemDoAlvo(mensagemId);
  auto mensagem = co_await std::move(leitura);
  const auto aparelho = estado_->aparelho();
  auto acao = [&]() { return PedidosDeCanal::reagir(ctx.conta, mensagem, emoji, aparelho); };
  auto envio = MensagensApi::executarNaSessao(*sessao_, acao);
  co_await std::move(envio);
  _conferirEnvio();
  auto escrita = ctx.banco->reagir(alvo_.caixaId, mensagemId, emoji, true, [this] { _conferirEnvio(); });
  co_await std::move(escrita);
  estado_->avisarMudanca();
}

base::Tarefa<std::vector<DestinoDaConversa>> ControleConversaLocal::destinosEncaminhamento(std::string mensagemId) {
  _conferirEnvio();
  auto leitura = _mensagemDoAlvo(mensagemId);
  auto mensagem = co_await std::move(leitura);
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  if (!banco) co_return std::vector<DestinoDaConversa>{};
  ContasMsg ids;
  for (const auto& conta : estado_->contas())
    if (conta.possoResponder() && !conta.id().empty()) ids.insert(conta.id());
  auto leConversas = banco->conversas(ids);
  auto conversas = co_await std::move(leConversas);
  _conferirEnvio();
  _renovar(destinos_);
  std::vector<DestinoDaConversa> r;
  for (auto& conversa : conversas) {
    if (destinos_.entradas.size() >= maximoDeOfertas) break;
    const auto conta = cid::contaDoEstado(*estado_, conversa.contaId);
    if (!conta || !conta->possoResponder()) continue;
    if (conversa.contaId == alvo_.caixaId && conversa.id == alvo_.conversaId) continue;
    const auto canal = conversa.contaId.substr(0, conversa.contaId.find(':'));
    const auto tipo = Mensageiros::de(canal);
    if (!tipo->podeEncaminhar(mensagem)) continue;
    if (caixaSiteChatwoot(*conta) && !mensagem.midiaId.empty()) continue;
    if (tipo->temJanela24h() && conversa.janelaS() == 0) continue;
    auto token = EnvioSiteChatwoot::novaOperacao();
    r.push_back({token, conversa.nome(), conta->apelido()});
    destinos_.entradas.emplace_back(std::move(token), std::pair{std::move(conversa), mensagemId});
  }
  co_return r;
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::encaminhar(std::string mensagemId, std::string capacidade) {
  _conferirEnvio();
  const auto oferta = _escolha(destinos_, capacidade);
  if (oferta.second != mensagemId) throw ErroDeArgumentoConversa("destino_nao_oferecido");
  auto pedido = _banco();
  auto banco = co_await std::move(pedido);
  auto leitura = _mensagemDoAlvo(mensagemId);
  auto mensagem = co_await std::move(leitura);
  if (!banco) recusarConversa();
  const auto contaDestinoId = oferta.first.contaId;
  const auto conversaDestinoId = oferta.first.id;
  auto leDestino = banco->conversa(contaDestinoId, conversaDestinoId);
  auto destino = co_await std::move(leDestino);
  _conferirEnvio();
  const auto contaDestino = cid::contaDoEstado(*estado_, contaDestinoId);
  if (!destino || !contaDestino || !contaDestino->possoResponder()) recusarConversa();
  _escolha(destinos_, capacidade); // the offer may have run out meanwhile
  _gastar(destinos_, capacidade);
  const auto origem = _contaQueResponde();
  const auto aparelho = estado_->aparelho();
  const auto tipo = Mensageiros::de(contaDestinoId.substr(0, contaDestinoId.find(':')));
  auto valida = [this, contaDestinoId]() {
    if (!atual()) return false;
    auto propria = conta();
    auto outra = cid::contaDoEstado(*estado_, contaDestinoId);
    return propria && propria->possoResponder() && outra && outra->possoResponder();
  };
  auto acao = [&]() {
    return PedidosDeCanal::encaminhar(tipo, origem, mensagem, *contaDestino, *destino, valida, aparelho);
  };
  auto envio = MensagensApi::executarNaSessao(*sessao_, acao);
  auto enviada = co_await std::move(envio);
  _conferir();
  if (enviada.id.empty() || enviada.contaId != contaDestinoId || enviada.conversaId != conversaDestinoId)
    recusarConversa();
  _conferirDepoisDoAceite();
  const bool ponte = caixaSiteChatwoot(*contaDestino);
  bool falhou = false;
  if (!ponte) {
    try {
      auto guarda = estado_->guardarEnviada(enviada, banco, sessao_.get());
      co_await std::move(guarda);
    } catch (...) {
      falhou = true;
    }
    if (falhou) _conferirDepoisDoAceite();
  }
  _conferirDepoisDoAceite();
  co_return EnvioDaConversa{std::move(enviada), ponte, falhou};
}

} // namespace zerezi
