// Applying inbox events to the store and the state, one after another.
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/mensagens_estado_dados.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using nlohmann::json;

namespace aplicar_eventos_detalhe {

std::string texto(const json& evento, std::string_view chave) { return base::campo::texto(evento, chave); }

} // namespace aplicar_eventos_detalhe

namespace mensagens_estado_detalhe {

base::Tarefa<void> relatarLeitura(SessaoDeMensagens sessao, ContaMensageiro conta, std::string conversa,
                                  std::string mensagem, std::string aparelho) {
  try {
    auto acao = [=] { return PedidosDeCanal::marcarLida(conta, conversa, mensagem, aparelho); };
    auto pedido = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
}

} // namespace mensagens_estado_detalhe

base::Tarefa<void> MensagensEstado::aplicar(json evento) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  sessao.conferir();
  const std::string conta = sessao.conta();
  auto anterior = d_->filaDeAplicacao;
  auto minha = std::make_shared<base::Sinal>();
  d_->filaDeAplicacao = minha;
  if (anterior) co_await anterior->esperar();
  std::exception_ptr erro;
  try {
    if (conta.empty() || !sessao.atual() || mensagens_estado_detalhe::contaAtual() != conta)
      throw ErroDeEstadoMensagens("conta alterada");
    auto acao = [this, evento = std::move(evento), sessao]() { return _aplicarEvento(evento, sessao); };
    auto aplicacao = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(aplicacao);
  } catch (...) {
    erro = std::current_exception();
  }
  if (d_->filaDeAplicacao == minha) d_->filaDeAplicacao.reset();
  minha->disparar();
  if (erro) std::rethrow_exception(erro);
}

base::Tarefa<void> MensagensEstado::_aplicarEvento(json evento, SessaoDeMensagens sessao) {
  using aplicar_eventos_detalhe::texto;
  auto abertura = banco(&sessao);
  auto b = co_await std::move(abertura);
  sessao.conferir();
  if (mensagens_estado_detalhe::contaAtual() != sessao.conta()) throw ErroDeEstadoMensagens("conta alterada");
  if (!b) throw ErroDeEstadoMensagens("sem banco local");
  if (!evento.is_object()) throw EventoImpossivel("evento sem objeto");

  for (auto it = d_->vistasAbertas.begin(); it != d_->vistasAbertas.end();) {
    if (!it->second.sessao.atual() || !contaMensageiro(it->second.conta))
      it = d_->vistasAbertas.erase(it);
    else
      ++it;
  }
  const std::string contaId = texto(evento, "conta");
  const std::string conversaId = texto(evento, "conversa");
  const bool aberta = estaAberta(contaId, conversaId);
  const std::string tipo = texto(evento, "t");
  const ConferirSessao conferir = [sessao] { sessao.conferir(); };
  const std::string eu = sessao.conta();

  if (tipo == "msg") {
    MensagemMsg m = MensagemMsg::deEvento(evento);
    auto gravacao = b->gravarMensagem(m, eu, conferir, !aberta, texto(evento, "nome"));
    const bool nova = co_await std::move(gravacao);
    if (evento.contains("foto") || evento.contains("estado") || evento.contains("origem_site")) {
      auto estado = b->atualizarEstado(evento);
      co_await std::move(estado);
    }
    sessao.conferir();
    if (nova && m.autorEfetivo() == "visitante") {
      if (!aberta && !contaId.starts_with("site:")) {
        auto leitura = b->conversa(contaId, conversaId);
        const auto c = co_await std::move(leitura);
        sessao.conferir();
        if (c && !c->spam) {
          json aviso{{"conta", contaId},
                     {"conversa", conversaId},
                     {"ts", m.ts},
                     {"evento_id", m.id},
                     {"visitante", {{"nome", c->nome()}, {"foto", c->foto}}},
                     {"texto", m.previa()}};
          _avisarNoDesktop(aviso, eu);
        }
      } else if (aberta) {
        if (const ContaMensageiro* c = contaMensageiro(contaId))
          base::disparar(mensagens_estado_detalhe::relatarLeitura(sessao, *c, conversaId, m.id, d_->aparelho),
                         "marcar lida no canal");
      }
    }
  } else if (tipo == "perfil") {
    const ContaMensageiro* c = contaMensageiro(contaId);
    if (c && c->bridgeChatwoot()) {
      auto perfil = b->atualizarPerfilVisitante(evento);
      co_await std::move(perfil);
    }
  } else if (tipo == "notificacao_site") {
    _avisarNoDesktop(evento, eu);
  } else if (tipo == "estado" || tipo == "meta") {
    auto estado = b->atualizarEstado(evento);
    co_await std::move(estado);
    sessao.conferir();
    AtendenteEstado::instance().aplicarEvento(ValorJson(nlohmann::ordered_json(evento)));
  } else if (tipo == "nota") {
    auto gravacao = b->gravarMensagem(MensagemMsg::deEvento(evento), eu, conferir);
    co_await std::move(gravacao);
  } else if (tipo == "status") {
    auto status = b->atualizarStatus(contaId, texto(evento, "id"), texto(evento, "status"), texto(evento, "erro"),
                                     conferir);
    co_await std::move(status);
  } else if (tipo == "reacao") {
    auto reacao = b->reagir(contaId, texto(evento, "alvo"), texto(evento, "emoji"),
                            base::campo::booleano(evento, "minha", false), conferir);
    co_await std::move(reacao);
  } else if (tipo == "contato") {
    auto agenda = b->nomeDaAgenda(contaId, conversaId, texto(evento, "nome_agenda"));
    co_await std::move(agenda);
  } else if (tipo == "lida") {
    auto zerar = b->zerarNaoLidas(contaId, conversaId);
    co_await std::move(zerar);
  } else if (tipo == "atribuicao") {
    auto& mapa = d_->atribuicoes[contaId];
    const json* para = base::campo::membro(evento, "para");
    if (!para)
      mapa.erase(conversaId);
    else
      mapa.insert_or_assign(conversaId, ValorJson(nlohmann::ordered_json(*para)));
  } else if (tipo == "conta_estado") {
    auto [it, criado] = d_->estadoDasContas.try_emplace(contaId);
    nlohmann::ordered_json& estado = it->second.json();
    if (!estado.is_object()) estado = nlohmann::ordered_json::object();
    const json* progresso = base::campo::membro(evento, "historico_progresso");
    estado["historico_progresso"] = progresso ? nlohmann::ordered_json(*progresso) : nlohmann::ordered_json();
  } else if (tipo == "sugestao") {
    json sugestao{{"texto", texto(evento, "texto")},
                  {"agente", texto(evento, "agente")},
                  {"agente_nome", texto(evento, "agente_nome")},
                  {"ts", evento.value("ts", json())}};
    auto guarda = b->guardarSugestaoIa(contaId, conversaId, std::move(sugestao), conferir);
    co_await std::move(guarda);
  } else if (tipo == "aprendizado_proposto") {
    auto guarda = b->guardarAprendizadoProposto(evento);
    co_await std::move(guarda);
  } else if (tipo == "precisa_humano" || tipo == "precisa_resolvido" || tipo == "atendente_mudou") {
    AtendenteEstado::instance().aplicarEvento(ValorJson(nlohmann::ordered_json(evento)));
  } else if (tipo == "conta_removida") {
    auto apagar = b->apagarConta(contaId);
    co_await std::move(apagar);
    sessao.conferir();
    std::vector<ContaMensageiro> restantes;
    for (const auto& c : d_->contas)
      if (c.id() != contaId) restantes.push_back(c);
    d_->definirContas(std::move(restantes));
    base::disparar(carregar(), "recarregar as contas de Mensagens");
  }
}

base::Tarefa<void> MensagensEstado::guardarEnviada(MensagemMsg& mensagem, std::shared_ptr<BancoMensagens> bancoEsperado,
                                                   const SessaoDeMensagens* sessao) {
  const SessaoDeMensagens s = sessao ? *sessao : MensagensApi::capturarSessao();
  s.conferir();
  std::shared_ptr<BancoMensagens> b = std::move(bancoEsperado);
  if (!b) {
    auto abertura = banco(&s);
    b = co_await std::move(abertura);
  }
  s.conferir();
  if (!b) co_return;
  if (b->dono() != s.conta()) throw ErroDeEstadoMensagens(t("Não foi possível salvar"));
  const ConferirSessao conferir = [s] { s.conferir(); };
  auto gravacao = b->gravarMensagem(mensagem, s.conta(), conferir);
  co_await std::move(gravacao);
  s.conferir();
  if (BancoMensagens::ehEnvioChatwoot(mensagem.contaId, mensagem.id)) {
    auto leitura = b->mensagem(mensagem.contaId, mensagem.id);
    const auto guardada = co_await std::move(leitura);
    s.conferir();
    if (!guardada || guardada->conversaId != mensagem.conversaId)
      throw ErroDeEstadoMensagens(t("Não foi possível salvar"));
    mensagem.status = guardada->status;
    mensagem.erro = guardada->erro;
  }
  auto recontagem = _recontar(nullptr, &s);
  co_await std::move(recontagem);
  avisarMudanca();
}

base::Tarefa<void> MensagensEstado::_recontar(const std::set<std::string>* contasEsperadas,
                                              const SessaoDeMensagens* sessao) {
  const SessaoDeMensagens s = sessao ? *sessao : MensagensApi::capturarSessao();
  const std::set<std::string> ids = contasEsperadas ? *contasEsperadas : idsDasContas();
  auto abertura = banco(&s);
  auto b = co_await std::move(abertura);
  s.conferir();
  if (!b) {
    d_->naoLidas = 0;
    co_return;
  }
  auto contagem = b->naoLidas(ContasMsg(ids.begin(), ids.end()));
  const std::int64_t n = co_await std::move(contagem);
  s.conferir();
  d_->naoLidas = n;
}

} // namespace zerezi
