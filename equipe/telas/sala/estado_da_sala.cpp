// The room page's state: the long poll and its merge, the seen report, the
// details request and the page's opening and closing.
#include "equipe/telas/sala/estado_da_sala.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "base/json_campos.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using nlohmann::json;
namespace campo = base::campo;
using namespace std::chrono_literals;

namespace estado_da_sala_detalhe {

// The client's own limit on a long poll the service holds up to 20 s.
constexpr std::chrono::milliseconds kLimiteDoLaco{40000};
constexpr double kLarguraDoPainel = 860;

std::int64_t agoraRealMs() { return g_get_real_time() / 1000; }

} // namespace estado_da_sala_detalhe
namespace esd = estado_da_sala_detalhe;

// ---- MensagemDaSala ----

MensagemDaSala::MensagemDaSala() : dados_(std::make_shared<const json>(json::object())) {}
MensagemDaSala::MensagemDaSala(json dados)
    : dados_(std::make_shared<const json>(dados.is_object() ? std::move(dados) : json::object())) {}

std::int64_t MensagemDaSala::ordem() const { return campo::inteiro(*dados_, "ordem").value_or(0); }
std::string MensagemDaSala::texto() const { return campo::formaDeTexto(*dados_, "texto"); }
std::string MensagemDaSala::cid() const { return campo::formaDeTexto(*dados_, "cid"); }
std::int64_t MensagemDaSala::criadaEm() const { return campo::inteiro(*dados_, "criada_em").value_or(0); }
bool MensagemDaSala::local() const {
  const json* v = campo::membro(*dados_, "_local");
  return v && v->is_boolean() && v->get<bool>();
}
std::string MensagemDaSala::respondeA() const { return campo::formaDeTexto(*dados_, "responde_a"); }
std::string MensagemDaSala::autorNome() const { return campo::formaDeTexto(*dados_, "autor_nome"); }
std::string MensagemDaSala::autorFoto() const { return campo::formaDeTexto(*dados_, "autor_foto"); }
std::string MensagemDaSala::id() const { return campo::formaDeTexto(*dados_, "id"); }
std::string MensagemDaSala::tipo() const { return campo::formaDeTexto(*dados_, "tipo"); }
std::string MensagemDaSala::estado() const { return campo::formaDeTexto(*dados_, "estado"); }
std::string MensagemDaSala::autorId() const { return campo::formaDeTexto(*dados_, "autor_id"); }
bool MensagemDaSala::apagada() const { return campo::booleano(*dados_, "apagada", false); }

std::vector<json> MensagemDaSala::anexos() const {
  std::vector<json> r;
  const json* lista = campo::membro(*dados_, "anexos");
  if (!lista || !lista->is_array()) return r;
  for (const auto& a : *lista)
    if (a.is_object()) r.push_back(a);
  return r;
}

std::map<std::string, std::vector<std::string>> MensagemDaSala::reacoes() const {
  std::map<std::string, std::vector<std::string>> r;
  const json* mapa = campo::membro(*dados_, "reacoes");
  if (!mapa || !mapa->is_object()) return r;
  for (const auto& [emoji, quem] : mapa->items()) {
    auto& lista = r[emoji];
    if (!quem.is_array()) continue;
    for (const auto& u : quem) lista.push_back(campo::comoTexto(u));
  }
  return r;
}

// ---- the process-wide details request ----

void PedidoDeDadosDaSala::definir(std::optional<std::string> valor) {
  if (valor == valor_) return;
  valor_ = std::move(valor);
  notifyListeners();
}

namespace estado_da_sala_detalhe {
std::function<std::int64_t()>& relogioDosPedidos() {
  static std::function<std::int64_t()> r;
  return r;
}
} // namespace estado_da_sala_detalhe

PedidoDeDadosDaSala& SalaPage::pedidoDeDados() {
  static PedidoDeDadosDaSala p;
  return p;
}

std::int64_t& SalaPage::_pedidoEm() {
  static std::int64_t em = 0;
  return em;
}

void SalaPage::usarRelogio(std::function<std::int64_t()> agoraMs) { esd::relogioDosPedidos() = std::move(agoraMs); }

std::int64_t SalaPage::agoraMs() {
  const auto& r = esd::relogioDosPedidos();
  return r ? r() : esd::agoraRealMs();
}

bool SalaPage::_pedidoRecente() { return agoraMs() - _pedidoEm() < 8000; }

void SalaPage::pedirDados(const std::string& salaId) {
  _pedidoEm() = agoraMs();
  // Through nothing, so a second request for the same room is heard again.
  pedidoDeDados().definir(std::nullopt);
  pedidoDeDados().definir(salaId);
}

// ---- EstadoDaSala: life ----

EstadoDaSala::EstadoDaSala(std::string salaId_, std::string equipeId_, bool embutida_,
                           std::function<void()> aoFechar_, Ganchos ganchos, Relogio relogio)
    : salaId(std::move(salaId_)), equipeId(std::move(equipeId_)), embutida(embutida_),
      aoFechar(std::move(aoFechar_)), ganchos_(std::move(ganchos)), relogio_(std::move(relogio)),
      viva_(std::make_shared<bool>(true)), escopo_(std::make_unique<base::EscopoDeTarefas>()) {}

EstadoDaSala::~EstadoDaSala() {
  fechar();
  // Tasks go before the fields they read.
  escopo_.reset();
}

bool EstadoDaSala::montada() const { return *viva_; }

void EstadoDaSala::mudar() {
  if (montada()) notifyListeners();
}

void EstadoDaSala::abrir() {
  if (aberta_ || fechada_) return;
  aberta_ = true;
  CaixaDaEquipe::instance().salaAberta = salaId;
  auto& pedido = SalaPage::pedidoDeDados();
  ouvinteDoPedido_ = pedido.adicionarOuvinte([this] { _pedidoDeDados(); });
  if (pedido.valor() == salaId) {
    pedido.definir(std::nullopt);
    _abrirDadosAoCarregar = SalaPage::_pedidoRecente();
  }
  disparar(_laco(), "o laço da sala");
  disparar(_carregarMembros(), "os membros da sala");
  disparar([](EstadoDaSala* e) -> base::Tarefa<void> {
    const Guarda g = e->guarda();
    std::optional<EquipeApi::Credencial> c;
    try {
      c = co_await EquipeApi::credencial();
    } catch (...) {
      co_return;
    }
    if (!e->valida(g) || !c) co_return;
    e->_credencial = std::move(c);
    e->mudar();
  }(this), "a credencial da sala");
}

void EstadoDaSala::fechar() {
  if (fechada_) return;
  fechada_ = true;
  const bool estavaAberta = aberta_;
  _ativo = false;
  if (ouvinteDoPedido_) {
    SalaPage::pedidoDeDados().removerOuvinte(*ouvinteDoPedido_);
    ouvinteDoPedido_.reset();
  }
  auto& caixa = CaixaDaEquipe::instance();
  if (caixa.salaAberta == salaId) caixa.salaAberta.reset();
  cancelarTemporizador(_timerDigitando);
  cancelarTemporizador(_timerPresenca);
  cancelarTemporizador(_timerLimiteAudio);
  cancelarTemporizador(_timerPresencaAudio);
  _descartarAudio();
  // The stop notice goes out while the page can still ask.
  if (_avisouDigitando) _avisarDigitando(false);
  *viva_ = false;
  if (estavaAberta) caixa.reiniciar();
}

// ---- guards, time, hooks ----

std::pair<std::string, std::string> EstadoDaSala::pessoa() const {
  if (ganchos_.pessoa) return ganchos_.pessoa();
  const json eu = ChatCompartilhado::instance().eu();
  return {campo::texto(eu, "id"), campo::texto(eu, "nome")};
}

std::int64_t EstadoDaSala::geracaoDaConta() const {
  return ganchos_.geracao ? ganchos_.geracao() : ChatCompartilhado::instance().geracaoDaConta();
}

EstadoDaSala::Guarda EstadoDaSala::guarda() const { return {viva_, pessoa().first, geracaoDaConta()}; }

bool EstadoDaSala::valida(const Guarda& g) const {
  // The page may be gone: nothing of it is read before the flag.
  if (!g.viva || !*g.viva) return false;
  return pessoa().first == g.conta && geracaoDaConta() == g.geracao;
}

std::int64_t EstadoDaSala::agoraMs() const { return relogio_.agoraMs ? relogio_.agoraMs() : esd::agoraRealMs(); }

std::int64_t EstadoDaSala::agoraUs() const {
  return relogio_.agoraMs ? relogio_.agoraMs() * 1000 : g_get_real_time();
}

base::Tarefa<void> EstadoDaSala::esperar(std::chrono::milliseconds quanto) const {
  if (relogio_.esperar) return relogio_.esperar(quanto);
  return [](std::chrono::milliseconds q) -> base::Tarefa<void> { co_await base::esperar(q); }(quanto);
}

void EstadoDaSala::iniciarTemporizador(Temporizador& t, std::chrono::milliseconds quanto,
                                       std::function<void()> aoDisparar) {
  t.geracao = ++proximoTemporizador_;
  t.ativo = true;
  disparar([](EstadoDaSala* e, Temporizador* t, std::uint64_t geracao, std::chrono::milliseconds quanto,
              std::function<void()> fn) -> base::Tarefa<void> {
    auto viva = e->viva_;
    auto espera = e->esperar(quanto);
    co_await std::move(espera);
    if (!*viva || t->geracao != geracao || !t->ativo) co_return;
    t->ativo = false;
    fn();
  }(this, &t, t.geracao, quanto, std::move(aoDisparar)), "um temporizador da sala");
}

void EstadoDaSala::cancelarTemporizador(Temporizador& t) {
  t.ativo = false;
  ++t.geracao;
}

void EstadoDaSala::disparar(base::Tarefa<void> tarefa, std::string oque) {
  if (escopo_) escopo_->disparar(std::move(tarefa), std::move(oque));
}

void EstadoDaSala::avisar(const std::string& texto) {
  if (!montada()) return;
  if (ganchos_.avisar) {
    ganchos_.avisar(texto);
    return;
  }
  if (GtkWidget* w = ganchos_.contexto ? ganchos_.contexto() : nullptr) avisarEquipe(w, texto);
}

void EstadoDaSala::depoisDoQuadro(std::function<void()> fn) {
  if (ganchos_.depoisDoQuadro) {
    ganchos_.depoisDoQuadro(std::move(fn));
    return;
  }
  auto* f = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      f, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// ---- the poll ----

base::Tarefa<void> EstadoDaSala::_laco() {
  // The page belongs to the account it opened under: another one ends it.
  const Guarda g = guarda();
  int falhas = 0;
  while (valida(g) && _ativo) {
    const std::string espera = _carregada ? "20" : "0";
    std::exception_ptr erro;
    try {
      auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", salaId}), nullptr,
                                     Consulta{{"desde", std::to_string(_seq)}, {"espera", espera}},
                                     esd::kLimiteDoLaco);
      json resposta = co_await std::move(pedido);
      if (!valida(g) || !_ativo) co_return;
      _aplicar(resposta);
      falhas = 0;
      continue;
    } catch (...) {
      erro = std::current_exception();
    }
    if (!valida(g) || !_ativo) co_return;
    if (statusDaFalha(erro) == 404) {
      _semAcesso = true;
      mudar();
      CaixaDaEquipe::instance().reiniciar();
      co_return;
    }
    _erro = textoDoErroDaEquipe(erro);
    mudar();
    ++falhas;
    auto pausa = esperar(falhas <= 5 ? 2000ms : 10000ms);
    co_await std::move(pausa);
  }
}

base::Tarefa<std::optional<json>> EstadoDaSala::_recarregarSala() {
  const Guarda g = guarda();
  try {
    auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", salaId}), nullptr,
                                   Consulta{{"desde", std::to_string(_seq)}, {"espera", "0"}});
    json resposta = co_await std::move(pedido);
    if (!valida(g)) co_return std::nullopt;
    _aplicar(resposta);
    co_return _sala;
  } catch (...) {
    co_return std::nullopt;
  }
}

void EstadoDaSala::_aplicar(const json& resposta) {
  if (!montada()) return;
  const json* sala = campo::membro(resposta, "sala");
  const json salaDaResposta = sala && sala->is_object() ? *sala : json::object();
  if (campo::texto(salaDaResposta, "tipo") == "ia") {
    _ativo = false;
    if (!_redirecionada) {
      _redirecionada = true;
      auto viva = viva_;
      depoisDoQuadro([this, viva] {
        if (!*viva) return;
        if (ganchos_.abrirChatCompartilhado) {
          ganchos_.abrirChatCompartilhado(salaId);
        } else if (GtkWidget* w = ganchos_.contexto ? ganchos_.contexto() : nullptr) {
          base::disparar(zerezi::abrirChatCompartilhado(w, salaId), "abrir o chat compartilhado");
        }
      });
    }
    return;
  }

  const json* mensagens = campo::membro(resposta, "mensagens");
  const bool temLista = mensagens && mensagens->is_array();

  if (!_carregada) {
    _naoLidas = campo::inteiro(salaDaResposta, "nao_lidas").value_or(0);
    const std::string eu = pessoa().first;
    std::vector<const json*> candidatas;
    if (temLista)
      for (const auto& m : *mensagens) {
        if (!m.is_object()) continue;
        if (campo::formaDeTexto(m, "autor_id") == eu || campo::formaDeTexto(m, "tipo") == "sistema" ||
            campo::formaDeTexto(m, "estado") == "na_fila")
          continue;
        candidatas.push_back(&m);
      }
    if (_naoLidas > 0 && !candidatas.empty()) {
      const auto n = static_cast<std::int64_t>(candidatas.size());
      const std::int64_t i = std::clamp<std::int64_t>(n - _naoLidas, 0, n - 1);
      _primeiraNaoLida = campo::formaDeTexto(*candidatas[static_cast<std::size_t>(i)], "id");
    }
  }

  _recursosMensagens.clear();
  if (const json* r = campo::membro(resposta, "recursos_mensagens"); r && r->is_array())
    for (const auto& v : *r) _recursosMensagens.insert(campo::comoTexto(v));
  if (campo::booleano(resposta, "completo", false)) _mensagens.clear();
  if (temLista)
    for (const auto& m : *mensagens) {
      if (!m.is_object()) continue;
      MensagemDaSala msg(m);
      const std::string cid = msg.cid();
      if (!cid.empty()) _pendentes.erase(cid);
      _mensagens.insert_or_assign(msg.id(), std::move(msg));
    }
  _leituras.clear();
  if (const json* l = campo::membro(resposta, "leituras"); l && l->is_object())
    for (const auto& [quem, leitura] : l->items())
      _leituras[quem] = leitura.is_object() ? leitura : json::object();
  if (auto seq = campo::inteiro(resposta, "seq")) _seq = *seq;
  _presenca.clear();
  if (const json* p = campo::membro(resposta, "presenca"); p && p->is_array())
    for (const auto& v : *p)
      if (v.is_object()) _presenca.push_back(v);
  _vistas.clear();
  if (const json* v = campo::membro(resposta, "vistas"); v && v->is_object())
    for (const auto& [quem, ordem] : v->items()) _vistas[quem] = campo::comoInteiro(ordem).value_or(0);
  _sala = salaDaResposta;
  _carregada = true;
  _erro.reset();
  mudar();

  // Typing that the service does not renew ends on its own.
  cancelarTemporizador(_timerPresenca);
  std::optional<double> maior;
  for (const auto& p : _presenca) {
    if (!campo::booleano(p, "digitando", false)) continue;
    const double por = campo::numero(p, "digitando_por").value_or(6.0);
    if (!maior || por > *maior) maior = por;
  }
  if (maior) {
    const auto ms = std::chrono::milliseconds(std::llround(*maior * 1000.0) + 300);
    iniciarTemporizador(_timerPresenca, ms, [this] {
      for (auto& p : _presenca) {
        json copia = p;
        copia["digitando"] = false;
        p = std::move(copia);
      }
      mudar();
    });
  }

  _marcarVista();

  if (_abrirDadosAoCarregar) {
    _abrirDadosAoCarregar = false;
    auto viva = viva_;
    depoisDoQuadro([this, viva] {
      if (*viva) _mostrarDados();
    });
  }
}

void EstadoDaSala::_marcarVista() {
  std::int64_t maior = 0;
  for (const auto& [id, m] : _mensagens) maior = std::max(maior, m.ordem());
  if (maior <= _ordemVista) return;
  _ordemVista = maior;
  disparar([](std::string caminho, std::int64_t ordem) -> base::Tarefa<void> {
    try {
      auto pedido = EquipeApi::pedir("POST", std::move(caminho), json{{"ordem", ordem}});
      co_await std::move(pedido);
    } catch (...) {
    }
  }(caminhoCodificado({"sala", salaId, "vista"}), maior), "o visto da sala");
}

// ---- details ----

bool EstadoDaSala::_cabePainel() const {
  double largura = _largura;
  if (largura <= 0) largura = ganchos_.larguraDaJanela ? ganchos_.larguraDaJanela() : 0;
  return largura >= esd::kLarguraDoPainel;
}

MidiasDaConversa EstadoDaSala::_midias() const {
  std::vector<const MensagemDaSala*> lista;
  for (const auto& [id, m] : _mensagens)
    if (!m.apagada() && m.estado() != "na_fila") lista.push_back(&m);
  std::stable_sort(lista.begin(), lista.end(),
                   [](const MensagemDaSala* a, const MensagemDaSala* b) { return a->ordem() < b->ordem(); });
  std::vector<EntradaDeMidias> entradas;
  entradas.reserve(lista.size());
  for (const MensagemDaSala* m : lista) entradas.push_back({json(m->anexos()), m->texto()});
  return MidiasDaConversa::de(entradas);
}

void EstadoDaSala::_mostrarDados() {
  if (!montada() || _sala.empty()) return;
  if (_cabePainel()) {
    _painelAberto = true;
    mudar();
    return;
  }
  disparar([](EstadoDaSala* e) -> base::Tarefa<void> {
    const Guarda g = e->guarda();
    auto viva = e->viva_;
    RecarregarSala recarregar = [e, viva]() -> base::Tarefa<std::optional<json>> {
      if (!*viva) return []() -> base::Tarefa<std::optional<json>> { co_return std::nullopt; }();
      return e->_recarregarSala();
    };
    std::optional<std::string> fim;
    if (e->ganchos_.mostrarPerfil) {
      auto t = e->ganchos_.mostrarPerfil(e->_midias(), std::move(recarregar), e->_sala);
      fim = co_await std::move(t);
    } else if (GtkWidget* w = e->ganchos_.contexto ? e->ganchos_.contexto() : nullptr) {
      auto t = mostrarPerfilDaConversa(w, e->_midias(), std::move(recarregar), e->_sala);
      fim = co_await std::move(t);
    }
    if (e->valida(g) && fim == "saiu") e->_fechar();
  }(this), "os dados da sala");
}

void EstadoDaSala::_fechar() {
  if (!montada()) return;
  if (embutida) {
    if (aoFechar) aoFechar();
    return;
  }
  if (ganchos_.sairDaRota) ganchos_.sairDaRota();
}

void EstadoDaSala::_pedidoDeDados() {
  auto& pedido = SalaPage::pedidoDeDados();
  if (!montada() || pedido.valor() != salaId) return;
  pedido.definir(std::nullopt);
  if (_sala.empty()) {
    _abrirDadosAoCarregar = true;
    return;
  }
  _mostrarDados();
}

base::Tarefa<void> EstadoDaSala::_carregarMembros() {
  const Guarda g = guarda();
  try {
    auto pedido = membrosDaEquipe(equipeId);
    auto membros = co_await std::move(pedido);
    if (!valida(g)) co_return;
    _membros = std::move(membros);
    mudar();
  } catch (...) {
  }
}

std::vector<const MensagemDaSala*> EstadoDaSala::emOrdem() const {
  std::vector<const MensagemDaSala*> r;
  r.reserve(_mensagens.size() + _pendentes.size());
  for (const auto& [id, m] : _mensagens) r.push_back(&m);
  std::stable_sort(r.begin(), r.end(),
                   [](const MensagemDaSala* a, const MensagemDaSala* b) { return a->ordem() < b->ordem(); });
  std::vector<const MensagemDaSala*> pendentes;
  for (const auto& [cid, m] : _pendentes) pendentes.push_back(&m);
  std::stable_sort(pendentes.begin(), pendentes.end(),
                   [](const MensagemDaSala* a, const MensagemDaSala* b) { return a->criadaEm() < b->criadaEm(); });
  r.insert(r.end(), pendentes.begin(), pendentes.end());
  return r;
}

} // namespace zerezi
