#include "mensagens/janela/controle_conversa_remoto.hpp"

#include <glib.h>

#include <algorithm>
#include <set>

#include "data/preferencias/store.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/janela/cliente_janela_mensagens.hpp"
#include "mensagens/janela/conclusao.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "mensagens/ligacao/partes_janela_mensagens.hpp"

namespace zerezi {

using Comando = ComandoJanelaMensagens;

namespace controle_remoto_detalhe {

[[noreturn]] void formato(const char* codigo) { throw ErroDeFormato(codigo); }

const JsonJanela& membro(const JsonJanela& mapa, const char* chave) {
  auto it = mapa.find(chave);
  static const JsonJanela nulo;
  return it == mapa.end() ? nulo : *it;
}

// A list of maps with text keys.
const JsonJanela& listaDeObjetos(const JsonJanela& v) {
  if (!v.is_array()) formato("objeto_janela_invalido");
  for (const auto& e : v) {
    if (!e.is_object()) formato("objeto_janela_invalido");
  }
  return v;
}

std::string textoDe(const JsonJanela& o, const char* chave) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) formato("texto_janela_invalido");
  return it->get<std::string>();
}

bool verdade(const JsonJanela& o, const char* chave) {
  auto it = o.find(chave);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

std::string sha256Hex(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.data(), static_cast<gssize>(texto.size()));
  std::string r = h;
  g_free(h);
  return r;
}

JsonJanela listaDeTextos(const std::vector<std::string>& v) {
  JsonJanela a = JsonJanela::array();
  for (const auto& s : v) a.push_back(s);
  return a;
}

} // namespace controle_remoto_detalhe

using namespace controle_remoto_detalhe;

// The window's service desk: each action is a command, its answer the desk.
class AtendimentoRemoto final : public PortaAtendimentoConversa {
public:
  explicit AtendimentoRemoto(ControleConversaRemoto& dono) : dono_(dono) {}

  bool atual() const override { return !descartado_ && dono_.atual(); }
  std::optional<RetratoAtendimento> retrato() const override { return atual() ? retrato_ : std::nullopt; }
  std::vector<PessoaAtendimentoConversa> pessoas() const override {
    return atual() ? pessoas_ : std::vector<PessoaAtendimentoConversa>{};
  }
  const std::string& conta() const override { return dono_.alvo().caixaId; }
  const std::string& conversa() const override { return dono_.alvo().conversaId; }

  base::Tarefa<void> abrir() override { return _acao(Comando::atendimentoAbrir, JsonJanela::object()); }
  base::Tarefa<void> carregar() override { return _acao(Comando::atendimentoCarregar, JsonJanela::object()); }
  base::Tarefa<void> prioridade(PrioridadeAtendimentoConversa v) override {
    return _acao(Comando::atendimentoPrioridade, JsonJanela{{"prioridade", std::string(nomeDe(v))}});
  }
  base::Tarefa<void> equipe(std::string id) override {
    return _acao(Comando::atendimentoEquipe, JsonJanela{{"idOferecido", id}});
  }
  base::Tarefa<void> etiquetas(std::vector<std::string> ids) override {
    return _acao(Comando::atendimentoEtiquetas, JsonJanela{{"idsOferecidos", listaDeTextos(ids)}});
  }
  base::Tarefa<void> estado(EstadoAtendimentoConversa v, std::int64_t adiarAte = 0) override {
    return _acao(Comando::atendimentoEstado, JsonJanela{{"estado", std::string(nomeDe(v))}, {"adiarAte", adiarAte}});
  }
  base::Tarefa<void> pedirAvaliacao() override { return _acao(Comando::atendimentoPedirAvaliacao, JsonJanela::object()); }
  base::Tarefa<void> enviarResposta(std::string id, std::string chave) override {
    return _acao(Comando::atendimentoEnviarResposta, JsonJanela{{"idOferecido", id}, {"chaveDaTentativa", chave}});
  }
  base::Tarefa<void> aplicarMacro(std::string id, std::string chave) override {
    return _acao(Comando::atendimentoAplicarMacro, JsonJanela{{"idOferecido", id}, {"chaveDaTentativa", chave}});
  }
  base::Tarefa<void> registrarConsentimento(bool ativo, std::string evidencia, std::string fonte) override {
    return _acao(Comando::atendimentoRegistrarConsentimento,
                 JsonJanela{{"ativo", ativo}, {"fonte", fonte}, {"evidencia", evidencia}});
  }

  void limpar() {
    if (descartado_) return;
    retrato_.reset();
    pessoas_.clear();
    notifyListeners();
  }
  void dispose() override {
    if (descartado_) return;
    descartado_ = true;
    retrato_.reset();
    pessoas_.clear();
  }

private:
  base::Tarefa<void> _acao(Comando comando, JsonJanela argumentos) {
    auto envio = dono_._mandar(comando, std::move(argumentos));
    JsonJanela dados = co_await std::move(envio);
    const JsonJanela& m = CodecJanelaConversa::mapa(dados);
    // An answer that comes after the window stopped serving is no success.
    if (descartado_ || !dono_.atual()) throw ErroDeEstadoConversa("atendimento_encerrado");
    std::optional<RetratoAtendimento> r;
    if (const auto& bruto = membro(m, "retrato"); !bruto.is_null()) {
      r = RetratoAtendimento::deMapa(ValorJson(CodecJanelaConversa::mapa(bruto)));
      const auto& conversas = r->conversas.json();
      if (conversas.is_array()) {
        for (const auto& c : conversas) {
          if (c.is_object() && c.contains("id") && !(c["id"].is_string() && c["id"].get<std::string>() == conversa()))
            formato("atendimento_alheio");
        }
      }
    }
    std::vector<PessoaAtendimentoConversa> pessoas;
    for (const auto& p : listaDeObjetos(membro(m, "pessoas"))) pessoas.push_back({textoDe(p, "id"), textoDe(p, "nome")});
    retrato_ = std::move(r);
    pessoas_ = std::move(pessoas);
    notifyListeners();
    dono_._atualizarDepois();
  }

  ControleConversaRemoto& dono_;
  std::optional<RetratoAtendimento> retrato_;
  std::vector<PessoaAtendimentoConversa> pessoas_;
  bool descartado_ = false;
};

struct ControleConversaRemoto::Leitura {
  Conclusao fim;
  int limite = 0;
  std::optional<LeituraConversaMensagens> resultado;
};

ControleConversaRemoto::ControleConversaRemoto(ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo)
    : cliente_(std::make_unique<ClienteJanelaMensagens>(std::move(config))), intervalo_(intervalo),
      eu_(std::make_shared<ControleConversaRemoto*>(this)) {
  atendimento_ = std::make_unique<AtendimentoRemoto>(*this);
}

ControleConversaRemoto::~ControleConversaRemoto() {
  dispose();
  *eu_ = nullptr;
}

base::Tarefa<std::unique_ptr<ControleConversaRemoto>> ControleConversaRemoto::conectar(
    ConfiguracaoJanelaMensagens config, std::chrono::milliseconds intervalo) {
  std::unique_ptr<ControleConversaRemoto> c(new ControleConversaRemoto(std::move(config), intervalo));
  std::exception_ptr falha;
  try {
    auto leitura = c->_buscar(kLeituraInicial, 0);
    auto l = co_await std::move(leitura);
    if (!l) recusarConversa();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    c->dispose();
    std::rethrow_exception(falha);
  }
  c->pronto_ = true;
  std::weak_ptr<ControleConversaRemoto*> fraco = c->eu_;
  auto* guarda = new std::weak_ptr<ControleConversaRemoto*>(fraco);
  c->timerPulso_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(intervalo.count()),
      +[](gpointer d) -> gboolean {
        auto eu = static_cast<std::weak_ptr<ControleConversaRemoto*>*>(d)->lock();
        if (!eu || !*eu) return G_SOURCE_REMOVE;
        ControleConversaRemoto* c = *eu;
        if (c->atual() && !c->pulsando_) c->escopo_.disparar(c->_pulsar(), "pulso da janela de mensagens");
        return G_SOURCE_CONTINUE;
      },
      guarda, +[](gpointer d) { delete static_cast<std::weak_ptr<ControleConversaRemoto*>*>(d); });
  co_return c;
}

void ControleConversaRemoto::_recusar() const { recusarConversa(); }

std::optional<ContaMensageiro> ControleConversaRemoto::conta() const {
  return atual() ? conta_ : std::nullopt;
}

EstadoOperacionalConversa ControleConversaRemoto::operacional() const {
  return atual() ? operacional_ : EstadoOperacionalConversa{};
}

PortaAtendimentoConversa& ControleConversaRemoto::atendimento() { return *atendimento_; }

base::Tarefa<JsonJanela> ControleConversaRemoto::_mandar(Comando comando, JsonJanela argumentos) {
  if (!ligado_ || descartado_) _recusar();
  std::weak_ptr<ControleConversaRemoto*> fraco = eu_;
  auto envio = cliente_->executar(comando, std::move(argumentos));
  RespostaJanelaMensagens r = co_await std::move(envio);
  auto eu = fraco.lock();
  if (!eu || !*eu || !ligado_ || descartado_) recusarConversa();
  using E = EstadoRespostaJanelaMensagens;
  using C = CodigoJanelaMensagens;
  switch (r.estado()) {
  case E::ok: co_return r.dados();
  case E::emCurso:
  case E::incerta: throw IntencaoConversaIncerta();
  case E::rejeitada:
    if (r.codigo() == C::sessaoRevogada || r.codigo() == C::clienteFechado) _invalidar();
    if (comando == Comando::guardarRascunho && r.codigo() == C::conflito) throw ConflitoRascunhoConversa();
    throw ComandoJanelaMensagensRecusado(r.codigo().value_or(C::falhaNoComando));
  case E::consumida:
    if (r.codigo() == C::aceiteConfirmado) throw IntencaoConversaConsumida();
    throw IntencaoConversaIncerta();
  case E::revogada:
    _invalidar();
    recusarConversa();
  }
  throw IntencaoConversaIncerta();
}

void ControleConversaRemoto::_atualizarDepois() {
  if (!atual()) return;
  escopo_.disparar(
      [](ControleConversaRemoto* c) -> base::Tarefa<void> {
        try {
          co_await c->_sincronizar();
        } catch (const std::exception&) {
          // A refresh after an action is best effort.
        }
      }(this),
      "reler a conversa da janela");
}

base::Tarefa<void> ControleConversaRemoto::_acao(Comando comando, JsonJanela argumentos) {
  auto envio = _mandar(comando, std::move(argumentos));
  co_await std::move(envio);
  _atualizarDepois();
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::_envio(Comando comando, JsonJanela argumentos, bool encaminhado) {
  auto envio = _mandar(comando, std::move(argumentos));
  JsonJanela dados = co_await std::move(envio);
  std::optional<EnvioDaConversa> e;
  try {
    AlvoConversaMensagens outro; // a forwarded message belongs to another conversation
    e = CodecJanelaConversa::lerEnvio(dados, encaminhado ? outro : alvo_);
  } catch (const std::exception&) {
    // It went out, but its result cannot be shown.
  }
  if (!e) throw IntencaoConversaIncerta();
  _atualizarDepois();
  co_return std::move(*e);
}

void ControleConversaRemoto::_sinal(Comando comando, JsonJanela argumentos) {
  if (!atual()) return;
  escopo_.disparar(
      [](ControleConversaRemoto* c, Comando comando, JsonJanela a) -> base::Tarefa<void> {
        try {
          auto envio = c->_mandar(comando, std::move(a));
          co_await std::move(envio);
        } catch (const std::exception&) {
          // Signals are best effort.
        }
      }(this, comando, std::move(argumentos)),
      "sinal da janela de mensagens");
}

base::Tarefa<std::optional<LeituraConversaMensagens>> ControleConversaRemoto::ler(int limite, std::int64_t antes) {
  if (limite < 1 || antes < 0) throw ErroDeArgumentoConversa("pagina_invalida");
  if (antes > 0) {
    auto b = _buscar(limite, antes);
    co_return co_await std::move(b);
  }
  limiteDeLeitura_ = std::max(limiteDeLeitura_, limite);
  if (!emCurso_) {
    auto l = std::make_shared<Leitura>();
    l->limite = limite;
    emCurso_ = l;
    std::exception_ptr falha;
    std::weak_ptr<ControleConversaRemoto*> fraco = eu_;
    try {
      auto b = _buscar(limite, 0);
      l->resultado = co_await std::move(b);
    } catch (...) {
      falha = std::current_exception();
    }
    auto eu = fraco.lock();
    if (eu && *eu && emCurso_ == l) emCurso_.reset();
    l->fim.concluir();
    if (falha) std::rethrow_exception(falha);
    co_return l->resultado;
  }
  auto l = emCurso_;
  co_await l->fim;
  if (limite > l->limite && atual()) {
    auto de_novo = ler(limite);
    co_return co_await std::move(de_novo);
  }
  co_return l->resultado;
}

base::Tarefa<JsonJanela> ControleConversaRemoto::_pagina(int limite, std::int64_t antes) {
  int n = std::clamp(limite, 1, 200);
  for (;;) {
    bool menor = false;
    try {
      auto envio = _mandar(Comando::ler, JsonJanela{{"limite", n}, {"antes", antes}});
      JsonJanela d = co_await std::move(envio);
      CodecJanelaConversa::mapa(d);
      co_return d;
    } catch (const ComandoJanelaMensagensRecusado& e) {
      // The page did not fit the link: ask for half.
      if (e.codigo() != CodigoJanelaMensagens::tamanho || n <= 1) throw;
      menor = true;
    }
    if (menor) n = std::clamp(n / 2, 1, 200);
  }
}

void ControleConversaRemoto::_conferirSnapshot(const JsonJanela& pagina) {
  const JsonJanela& alvo = CodecJanelaConversa::mapa(membro(pagina, "alvo"));
  AlvoConversaMensagens lido{CodecJanelaConversa::texto(alvo, "contaZerezi"), CodecJanelaConversa::texto(alvo, "caixaId"),
                             CodecJanelaConversa::texto(alvo, "conversaId")};
  if (!temAlvo_) {
    if (lido.contaZerezi.empty() || lido.caixaId.empty() || lido.conversaId.empty()) formato("alvo_janela_invalido");
    aparencia_ = AparenciaJanelaConversa::deJson(membro(pagina, "aparencia"));
    alvo_ = std::move(lido);
    temAlvo_ = true;
    return;
  }
  if (!(lido == alvo_)) {
    _invalidar();
    formato("alvo_janela_invalido");
  }
}

base::Tarefa<std::optional<LeituraConversaMensagens>> ControleConversaRemoto::_buscar(int limite, std::int64_t antes) {
  std::vector<MensagemMsg> lista;
  std::set<std::string> ids;
  std::int64_t cursor = antes;
  std::optional<JsonJanela> primeira;
  std::optional<LeituraConversaMensagens> leituraPrimeira;
  std::weak_ptr<ControleConversaRemoto*> fraco = eu_;
  while (static_cast<int>(lista.size()) < limite) {
    const int n = std::clamp(limite - static_cast<int>(lista.size()), 1, 200);
    auto pedido = _pagina(n, cursor);
    JsonJanela p = co_await std::move(pedido);
    auto eu = fraco.lock();
    if (!eu || !*eu || !ligado_ || descartado_) co_return std::nullopt;
    _conferirSnapshot(p);
    LeituraConversaMensagens l = CodecJanelaConversa::lerLeitura(membro(p, "leitura"), alvo_);
    if (!primeira) {
      primeira = p;
      leituraPrimeira = l;
    }
    if (l.mensagens.empty()) break;
    std::vector<MensagemMsg> novas;
    for (auto& m : l.mensagens) {
      if (ids.insert(m.id).second) novas.push_back(m);
    }
    if (novas.empty()) break;
    lista.insert(lista.begin(), novas.begin(), novas.end());
    const std::int64_t ts = l.mensagens.front().ts;
    if (ts < 1 || (cursor > 0 && ts >= cursor)) break;
    cursor = ts;
  }
  if (!primeira || !ligado_ || descartado_) co_return std::nullopt;
  const JsonJanela& conta = membro(*primeira, "conta");
  std::optional<ContaMensageiro> contaLida;
  if (!conta.is_null()) contaLida = CodecJanelaConversa::lerConta(conta, alvo_);
  EstadoOperacionalConversa op = CodecJanelaConversa::lerOperacional(membro(*primeira, "operacional"));
  conta_ = contaLida;
  operacional_ = op;

  LeituraConversaMensagens leitura;
  leitura.conversa = leituraPrimeira->conversa;
  leitura.mensagens = std::move(lista);
  leitura.fixada = leituraPrimeira->fixada;
  if (antes > 0) {
    leitura.revisao = revisao_;
    co_return leitura;
  }
  JsonJanela lj = CodecJanelaConversa::leitura(leitura);
  lj.erase("revisao");
  JsonJanela conteudo = {{"leitura", lj},
                         {"conta", conta_ ? CodecJanelaConversa::conta(*conta_) : JsonJanela()},
                         {"operacional", CodecJanelaConversa::operacional(operacional_)}};
  const std::string hash = sha256Hex(jsonCanonicoJanelaMensagens(conteudo));
  if (hash != ultimoHash_) {
    ultimoHash_ = hash;
    ++revisao_;
  }
  leitura.revisao = revisao_;
  cache_ = leitura;
  co_return leitura;
}

base::Tarefa<void> ControleConversaRemoto::_pulsar() {
  if (!atual() || pulsando_) co_return;
  pulsando_ = true;
  std::weak_ptr<ControleConversaRemoto*> fraco = eu_;
  bool falhou = false;
  try {
    auto p = cliente_->pulso();
    const bool vivo = co_await std::move(p);
    auto eu = fraco.lock();
    if (!eu || !*eu) co_return;
    if (!vivo) {
      _invalidar();
    } else {
      auto s = _sincronizar();
      co_await std::move(s);
    }
  } catch (const std::exception&) {
    falhou = true;
  }
  auto eu = fraco.lock();
  if (!eu || !*eu) co_return;
  if (falhou && cliente_->fechado()) _invalidar();
  pulsando_ = false;
}

base::Tarefa<void> ControleConversaRemoto::_sincronizar() {
  if (!atual()) co_return;
  const auto antes = revisao_;
  std::weak_ptr<ControleConversaRemoto*> fraco = eu_;
  auto l = ler(limiteDeLeitura_);
  co_await std::move(l);
  auto eu = fraco.lock();
  if (!eu || !*eu) co_return;
  if (atual() && revisao_ != antes) notifyListeners();
}

void ControleConversaRemoto::_pararTimerDeDigitacao() {
  if (timerDigitacao_) g_source_remove(timerDigitacao_);
  timerDigitacao_ = 0;
}

void ControleConversaRemoto::_invalidar() {
  if (!ligado_ || descartado_) return;
  ligado_ = false;
  conta_.reset();
  cache_.reset();
  ultimoHash_.clear();
  operacional_ = {};
  if (timerPulso_) g_source_remove(timerPulso_);
  timerPulso_ = 0;
  _pararTimerDeDigitacao();
  digitacaoPendente_.reset();
  cliente_->fechar();
  atendimento_->limpar();
  notifyListeners();
}

void ControleConversaRemoto::dispose() {
  if (descartado_) return;
  descartado_ = true;
  ligado_ = false;
  if (timerPulso_) g_source_remove(timerPulso_);
  timerPulso_ = 0;
  _pararTimerDeDigitacao();
  digitacaoPendente_.reset();
  cliente_->fechar();
  cache_.reset();
  conta_.reset();
  atendimento_->dispose();
}

void ControleConversaRemoto::_publicarDigitacao() {
  _pararTimerDeDigitacao();
  auto pendente = std::move(digitacaoPendente_);
  digitacaoPendente_.reset();
  if (!pendente || !atual()) return;
  ultimaDigitacao_ = std::chrono::steady_clock::now();
  _sinal(Comando::digitando, JsonJanela{{"ativo", true}, {"estado", pendente->first}, {"ultima", pendente->second}});
}

void ControleConversaRemoto::digitando(bool ativo, std::string estado, std::string ultima) {
  if (!ativo) {
    _pararTimerDeDigitacao();
    digitacaoPendente_.reset();
    ultimaDigitacao_.reset();
    _sinal(Comando::digitando, JsonJanela{{"ativo", false}, {"estado", estado}, {"ultima", ultima}});
    return;
  }
  digitacaoPendente_ = std::make_pair(std::move(estado), std::move(ultima));
  std::chrono::milliseconds espera{0};
  if (ultimaDigitacao_) {
    espera = kIntervaloDaDigitacao -
             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *ultimaDigitacao_);
  }
  if (espera.count() <= 0) {
    _publicarDigitacao();
    return;
  }
  if (timerDigitacao_) return;
  auto* guarda = new std::weak_ptr<ControleConversaRemoto*>(eu_);
  timerDigitacao_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(espera.count()),
      +[](gpointer d) -> gboolean {
        auto eu = static_cast<std::weak_ptr<ControleConversaRemoto*>*>(d)->lock();
        if (eu && *eu) {
          (*eu)->timerDigitacao_ = 0;
          (*eu)->_publicarDigitacao();
        }
        return G_SOURCE_REMOVE;
      },
      guarda, +[](gpointer d) { delete static_cast<std::weak_ptr<ControleConversaRemoto*>*>(d); });
}

void ControleConversaRemoto::pararDigitacao() {
  _pararTimerDeDigitacao();
  digitacaoPendente_.reset();
  ultimaDigitacao_.reset();
  _sinal(Comando::pararDigitacao);
}

base::Tarefa<void> ControleConversaRemoto::abrir() { return _acao(Comando::abrir); }
void ControleConversaRemoto::fechar() { _sinal(Comando::fechar); }
base::Tarefa<void> ControleConversaRemoto::atualizarCaixa() { return _acao(Comando::atualizarCaixa); }
base::Tarefa<void> ControleConversaRemoto::registrarFalhaRascunho() { return _acao(Comando::registrarFalhaRascunho); }

base::Tarefa<bool> ControleConversaRemoto::guardarRascunho(std::string texto, std::string textoEsperado) {
  auto envio = _mandar(Comando::guardarRascunho, JsonJanela{{"texto", texto}, {"textoEsperado", textoEsperado}});
  JsonJanela d = co_await std::move(envio);
  co_return d.is_boolean() && d.get<bool>();
}

base::Tarefa<void> ControleConversaRemoto::fixar(std::string id) { return _acao(Comando::fixar, JsonJanela{{"mensagemId", id}}); }
base::Tarefa<void> ControleConversaRemoto::descartarSugestao() { return _acao(Comando::descartarSugestao); }
base::Tarefa<void> ControleConversaRemoto::reagir(std::string id, std::string emoji) {
  return _acao(Comando::reagir, JsonJanela{{"mensagemId", id}, {"emoji", emoji}});
}

base::Tarefa<std::vector<DestinoDaConversa>> ControleConversaRemoto::destinosEncaminhamento(std::string id) {
  auto envio = _mandar(Comando::destinosEncaminhamento, JsonJanela{{"mensagemId", id}});
  JsonJanela d = co_await std::move(envio);
  std::vector<DestinoDaConversa> r;
  for (const auto& e : listaDeObjetos(d)) r.push_back({textoDe(e, "capacidade"), textoDe(e, "nome"), textoDe(e, "origem")});
  co_return r;
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::encaminhar(std::string id, std::string capacidade) {
  return _envio(Comando::encaminhar, JsonJanela{{"mensagemId", id}, {"capacidade", capacidade}}, true);
}

base::Tarefa<std::vector<std::string>> ControleConversaRemoto::sugerir() {
  auto envio = _mandar(Comando::sugerir);
  JsonJanela d = co_await std::move(envio);
  co_return CodecJanelaConversa::textos(d);
}

base::Tarefa<std::string> ControleConversaRemoto::resumir() {
  auto envio = _mandar(Comando::resumir);
  JsonJanela d = co_await std::move(envio);
  if (!d.is_string()) formato("texto_janela_invalido");
  co_return d.get<std::string>();
}

base::Tarefa<std::vector<PessoaDaConversa>> ControleConversaRemoto::pessoasAtribuicao() {
  auto envio = _mandar(Comando::pessoasAtribuicao);
  JsonJanela d = co_await std::move(envio);
  std::vector<PessoaDaConversa> r;
  for (const auto& e : listaDeObjetos(d)) r.push_back({textoDe(e, "capacidade"), textoDe(e, "nome"), verdade(e, "souEu")});
  co_return r;
}

base::Tarefa<void> ControleConversaRemoto::atribuir(std::string capacidade) {
  return _acao(Comando::atribuir, JsonJanela{{"capacidade", capacidade}});
}

base::Tarefa<std::optional<std::string>> ControleConversaRemoto::definirModo(ModoIaConversa modo) {
  auto envio = _mandar(Comando::definirModo, JsonJanela{{"modo", std::string(nomeDe(modo))}});
  JsonJanela d = co_await std::move(envio);
  _atualizarDepois();
  if (d.is_string()) co_return d.get<std::string>();
  co_return std::nullopt;
}

base::Tarefa<void> ControleConversaRemoto::etiquetar(std::vector<std::string> etiquetas) {
  return _acao(Comando::etiquetar, JsonJanela{{"etiquetas", listaDeTextos(etiquetas)}});
}
base::Tarefa<void> ControleConversaRemoto::assumir() { return _acao(Comando::assumir); }
base::Tarefa<void> ControleConversaRemoto::devolver() { return _acao(Comando::devolver); }
base::Tarefa<void> ControleConversaRemoto::lerEstadoSite() { return _acao(Comando::lerEstadoSite); }

base::Tarefa<std::vector<TransferenciaDaConversa>> ControleConversaRemoto::transferenciasSite() {
  auto envio = _mandar(Comando::transferenciasSite);
  JsonJanela d = co_await std::move(envio);
  std::vector<TransferenciaDaConversa> r;
  for (const auto& e : listaDeObjetos(d)) {
    auto tipo = tipoTransferenciaDeNome(textoDe(e, "tipo"));
    if (!tipo) throw ErroDeArgumentoConversa("tipo_transferencia_invalido");
    r.push_back({textoDe(e, "capacidade"), textoDe(e, "nome"), *tipo});
  }
  co_return r;
}

base::Tarefa<void> ControleConversaRemoto::transferirSite(std::string capacidade) {
  return _acao(Comando::transferirSite, JsonJanela{{"capacidade", capacidade}});
}
base::Tarefa<void> ControleConversaRemoto::concluirSite(MotivoConclusaoConversa motivo) {
  return _acao(Comando::concluirSite, JsonJanela{{"motivo", std::string(nomeDe(motivo))}});
}
base::Tarefa<void> ControleConversaRemoto::reabrirSite() { return _acao(Comando::reabrirSite); }
base::Tarefa<void> ControleConversaRemoto::spamSite() { return _acao(Comando::spamSite); }
base::Tarefa<void> ControleConversaRemoto::verificarEnvio(std::string id) {
  return _acao(Comando::verificarEnvio, JsonJanela{{"mensagemId", id}});
}
base::Tarefa<void> ControleConversaRemoto::configurarNotificacoesSite() { return _acao(Comando::configurarNotificacoesSite); }

base::Tarefa<CatalogoModelosDaConversa> ControleConversaRemoto::carregarModelos() {
  auto envio = _mandar(Comando::carregarModelos);
  JsonJanela d = co_await std::move(envio);
  const JsonJanela& m = CodecJanelaConversa::mapa(d);
  CatalogoModelosDaConversa c;
  if (const auto& aviso = membro(m, "aviso"); !aviso.is_null()) {
    if (!aviso.is_string()) formato("texto_janela_invalido");
    c.aviso = aviso.get<std::string>();
  }
  for (const auto& e : listaDeObjetos(membro(m, "modelos"))) {
    ModeloDaConversa mo{textoDe(e, "capacidade"), textoDe(e, "nome"), textoDe(e, "idioma"), textoDe(e, "texto")};
    if (auto v = e.find("variaveis"); v != e.end() && !v->is_null()) {
      if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 1000000)
        formato("inteiro_janela_invalido");
      mo.variaveis = static_cast<int>(v->get<std::int64_t>());
    }
    mo.suportado = verdade(e, "suportado");
    c.modelos.push_back(std::move(mo));
  }
  co_return c;
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::enviarModelo(std::string capacidade, std::vector<std::string> variaveis) {
  return _envio(Comando::enviarModelo, JsonJanela{{"capacidade", capacidade}, {"variaveis", listaDeTextos(variaveis)}});
}

// Media cross the link in parts.
base::Tarefa<std::string> ControleConversaRemoto::obterMidia(std::string mensagemId) {
  if (!ligado_ || descartado_) _recusar();
  EnviarComandoJanela enviar = [this](ComandoJanelaMensagens c, JsonJanela a) { return _mandar(c, std::move(a)); };
  auto midia = obterMidiaEmPartes(std::move(enviar), std::move(mensagemId));
  co_return co_await std::move(midia);
}

base::Tarefa<std::string> ControleConversaRemoto::arquivoParaSistema(std::string id) {
  auto envio = _mandar(Comando::arquivoParaSistema, JsonJanela{{"mensagemId", id}});
  JsonJanela d = co_await std::move(envio);
  const JsonJanela& m = CodecJanelaConversa::mapa(d);
  const JsonJanela& c = membro(m, "caminho");
  if (!c.is_string()) formato("arquivo_janela_invalido");
  std::string caminho = c.get<std::string>();
  if (caminho.empty() || caminho[0] != '/' || caminho.find('\0') != std::string::npos) formato("arquivo_janela_invalido");
  co_return caminho;
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::enviarTexto(std::string texto, std::string respondeA, std::string sugestao) {
  return _envio(Comando::enviarTexto, JsonJanela{{"texto", texto}, {"respondeA", respondeA}, {"sugestao", sugestao}});
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::enviarNota(std::string texto, std::vector<std::string> mencoes) {
  return _envio(Comando::enviarNota, JsonJanela{{"texto", texto}, {"mencoes", listaDeTextos(mencoes)}});
}

base::Tarefa<EnvioDaConversa> ControleConversaRemoto::enviarAnexo(std::string bytes, std::string legenda, std::string mime,
                                                                std::string nome, bool voz) {
  if (!ligado_ || descartado_) _recusar();
  EnviarComandoJanela enviar = [this](ComandoJanelaMensagens c, JsonJanela a) { return _mandar(c, std::move(a)); };
  std::optional<EnvioDaConversa> lido;
  // The final send goes through the same path as every other send.
  EnviarComandoJanela final = [this, &lido](ComandoJanelaMensagens c, JsonJanela a) -> base::Tarefa<JsonJanela> {
    auto envio = _envio(c, std::move(a));
    lido = co_await std::move(envio);
    co_return JsonJanela();
  };
  auto partes = enviarAnexoEmPartes(std::move(enviar), std::move(final), [this] { return atual(); }, std::move(bytes),
                                    std::move(legenda), std::move(mime), std::move(nome), voz);
  co_await std::move(partes);
  if (!lido) throw IntencaoConversaIncerta();
  co_return std::move(*lido);
}

} // namespace zerezi
