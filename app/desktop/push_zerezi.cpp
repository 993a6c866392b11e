#include "app/desktop/push_zerezi.hpp"

#include <glib.h>

#include <cstdlib>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/desktop/notificacoes.hpp"
#include "app/links/destino_do_aviso.hpp"
#include "base/regex.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

const TipoDeAviso TipoDeAviso::whatsapp{"whatsapp", "WhatsApp", "Mensagens novas nas conversas do WhatsApp"};
const TipoDeAviso TipoDeAviso::tarefas{"tarefas", "Tarefas", "Tarefas longas que param, terminam ou pedem você"};

// Steps run one after another: each waits for the one before it.
struct PushZerezi::Cadeia {
  std::shared_ptr<base::Sinal> ultimo;
  base::EscopoDeTarefas escopo;
};

PushZerezi& PushZerezi::instance() {
  static PushZerezi p;
  return p;
}

std::string PushZerezi::contaAgora() const {
  if (!contaAtual) return {};
  try {
    return contaAtual();
  } catch (const std::exception&) {
    return {};
  }
}

std::string PushZerezi::hashDaConta(std::string_view conta) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(conta.data()),
                                          conta.size());
  std::string r = std::string(h).substr(0, 16);
  g_free(h);
  return r;
}

std::int64_t PushZerezi::idDoAviso(std::string_view chave) {
  return 4400 + static_cast<std::int64_t>(avisos_de_mensagens::hash30(chave) % 500);
}

void PushZerezi::abrirSessao() {
  const std::string conta = contaAgora();
  if (conta.empty()) return;
  if (sessao_ == Sessao::aberta && contaDaSessao_ == conta) return;
  sessao_ = Sessao::aberta;
  contaDaSessao_ = conta;
  ++contador_;
  base::disparar(registrar(true), "registro do push");
  notifyListeners();
}

void PushZerezi::encerrarSessaoLocal() {
  if (sessao_ == Sessao::encerrada) return;
  sessao_ = Sessao::encerrada;
  contaDaSessao_.clear();
  ++contador_;
  notifyListeners();
}

base::Tarefa<void> PushZerezi::registrar(bool) {
  if (!cadeia_) cadeia_ = std::make_shared<Cadeia>();
  auto anterior = cadeia_->ultimo;
  auto meu = std::make_shared<base::Sinal>();
  cadeia_->ultimo = meu;
  auto passo = [](PushZerezi* p, std::shared_ptr<base::Sinal> antes, std::shared_ptr<base::Sinal> fim)
      -> base::Tarefa<void> {
    if (antes) co_await antes->esperar();
    try {
      // No device token exists on this desktop: the step only reads who is
      // signed in, and asks the service nothing.
      if (p->sessao_ == Sessao::aberta) (void)p->contaAgora();
    } catch (...) {
    }
    fim->disparar();
  };
  // Started now, so the chain moves on whether or not the caller waits.
  cadeia_->escopo.disparar(passo(this, std::move(anterior), meu), "passo do registro do push");
  co_await meu->esperar();
}

base::Tarefa<void> PushZerezi::desregistrar() {
  encerrarSessaoLocal();
  if (!store) co_return;
  try {
    auto gravar = store->setPushRegistro();
    co_await std::move(gravar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[push] registro não apagado: %s", e.what());
  }
}

std::optional<std::string> PushZerezi::contaConfirmadaDosAvisos() const {
  const std::string conta = contaAgora();
  if (sessao_ != Sessao::aberta || conta.empty() || contaDaSessao_ != conta) return std::nullopt;
  return hashDaConta(conta);
}

base::Tarefa<void> PushZerezi::avisarDoAparelho(std::string chave, std::string link, std::string texto,
                                                std::string titulo) {
  const std::string conta = contaAgora();
  const std::int64_t contador = contador_;
  const bool aberta = sessao_ == Sessao::aberta;
  auto atual = [&] {
    return contador_ == contador && (sessao_ == Sessao::aberta) == aberta && contaAgora() == conta &&
           (conta.empty() || (sessao_ == Sessao::aberta && contaDaSessao_ == conta));
  };
  try {
    if (!atual()) co_return;
    bool naFrente = true;
    if (emPrimeiroPlano) naFrente = emPrimeiroPlano();
    if (naFrente) co_return;

    const std::int64_t id = idDoAviso(chave);
    Notificacoes::OpcoesDoAviso opcoes;
    opcoes.id = id;
    // A click does what any notice's does, then opens what the link names.
    opcoes.aoTocar = [id, link] {
      auto& n = Notificacoes::instance();
      if (n.aoTocar) n.aoTocar(id);
      auto& p = PushZerezi::instance();
      if (!link.empty() && p.abrirLink) p.abrirLink(link);
    };
    auto local = Notificacoes::instance().avisar(texto, titulo, std::move(opcoes));
    co_await std::move(local);

    if (!atual() || conta.empty() || !requisitar) co_return;
    std::optional<std::string> aparelho;
    if (idDoAparelho) {
      auto pedido = idDoAparelho();
      aparelho = co_await std::move(pedido);
    }
    if (!atual()) co_return;
    nlohmann::json corpo = {{"tipo", "tarefa"}, {"titulo", titulo}, {"texto", texto},
                            {"link", link},     {"chave", chave},   {"aparelho_id", aparelho.value_or("")}};
    auto envio = requisitar("POST", "evento", std::move(corpo));
    co_await std::move(envio);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    // No remote notice is all a failure costs.
    g_debug("[push] aviso não enviado: %s", e.what());
  }
}

bool PushZerezi::ligado(const TipoDeAviso& tipo) const {
  if (!store) return true;
  try {
    return store->pushLigado(std::string(tipo.chave));
  } catch (const std::exception&) {
    return true;
  }
}

base::Tarefa<void> PushZerezi::receberDoServico(nlohmann::json dados) {
  try {
    auto aviso = push::lerAvisoDoServico(dados);
    if (!aviso || !ligado(*aviso->tipo)) co_return;
    const std::string conta = contaAgora();
    const std::int64_t contador = contador_;
    auto atual = [&] { return contador_ == contador && contaConfirmadaDosAvisos() && contaAgora() == conta; };
    if (conta.empty() || !atual()) co_return;
    if (!aviso->aparelhoId.empty() && idDoAparelho) {
      // This device's own notice, handed back to every device of the account.
      auto pedido = idDoAparelho();
      const std::optional<std::string> meu = co_await std::move(pedido);
      if (meu && *meu == aviso->aparelhoId) co_return;
      if (!atual()) co_return;
    }
    if (mostrarRecebido) {
      auto mostrar = mostrarRecebido(std::move(*aviso));
      co_await std::move(mostrar);
      co_return;
    }
    const std::int64_t id = idDoAviso(aviso->chave);
    Notificacoes::OpcoesDoAviso opcoes;
    opcoes.id = id;
    opcoes.aoTocar = [id, link = aviso->link] {
      auto& n = Notificacoes::instance();
      if (n.aoTocar) n.aoTocar(id);
      auto& p = PushZerezi::instance();
      if (!link.empty() && p.abrirLink) p.abrirLink(link);
    };
    auto local = Notificacoes::instance().avisar(aviso->texto, aviso->titulo, std::move(opcoes));
    co_await std::move(local);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[push] aviso recebido não mostrado: %s", e.what());
  }
}

void PushZerezi::_reiniciar() {
  sessao_ = Sessao::nuncaAberta;
  contaDaSessao_.clear();
  ++contador_;
}

namespace push {
namespace {

std::string cortado(const std::string& texto, std::size_t maximo) {
  if (base::comprimentoUtf16(texto) <= maximo) return texto;
  return base::cortarUtf16(texto, maximo) + "…";
}

} // namespace

std::optional<AvisoDoServico> lerAvisoDoServico(const nlohmann::json& dados) {
  if (!dados.is_object()) return std::nullopt;
  auto texto = [&](const char* nome) {
    auto it = dados.find(nome);
    return it != dados.end() && it->is_string() ? base::aparar(it->get<std::string>()) : std::string();
  };
  AvisoDoServico a;
  const std::string tipo = texto("tipo");
  if (tipo == "tarefa") a.tipo = &TipoDeAviso::tarefas;
  else if (tipo == TipoDeAviso::whatsapp.chave) a.tipo = &TipoDeAviso::whatsapp;
  else return std::nullopt;
  a.texto = cortado(texto("texto"), 240);
  if (a.texto.empty()) return std::nullopt;
  a.titulo = cortado(texto("titulo"), 80);
  if (a.titulo.empty()) a.titulo = "Zerezi";
  // The key only picks the notice's id: a long one is cut, an absent one is the text.
  a.chave = cortado(texto("chave"), 200);
  if (a.chave.empty()) a.chave = a.titulo + "#" + a.texto;
  a.link = texto("link");
  if (!destinoDoLink(a.link)) a.link.clear();
  a.aparelhoId = texto("aparelho_id").substr(0, 128);
  return a;
}

bool _uuidDoAviso(std::string_view id) {
  static const base::Regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$",
                                base::OpcoesDeRegex{.ignorarCaixa = true});
  return uuid.testar(id);
}

std::optional<EventoDeTarefaLonga> eventoDaTarefaLonga(std::optional<EstadoMissaoLonga> anterior,
                                                       const MissaoLonga& missao,
                                                       const std::string& tituloDaConversa) {
  if (anterior == missao.estado) return std::nullopt;
  const std::string base =
      cortado(base::aparar(base::aparar(tituloDaConversa).empty() ? missao.pedido : tituloDaConversa), 80);
  const std::string passo = cortado(base::aparar(missao.proximoPasso), 140);
  const std::string passoOuTitulo = passo.empty() ? base : passo;

  EventoDeTarefaLonga e;
  e.link = _uuidDoAviso(missao.conversaId) ? "zerezi://conversa/" + missao.conversaId + "?aba=longa"
                                           : "zerezi://tarefas?aba=longa";
  e.chave = missao.id + "#" + std::to_string(missao.ciclo);
  switch (missao.estado) {
  case EstadoMissaoLonga::pausada:
    e.titulo = t("Tarefa longa pausada");
    e.texto = passoOuTitulo;
    e.chave += "#pausada";
    break;
  case EstadoMissaoLonga::concluida:
    e.titulo = t("Tarefa longa concluída");
    e.texto = base;
    e.chave += "#concluida";
    break;
  case EstadoMissaoLonga::limiteAtingido:
    e.titulo = t("Tarefa longa chegou ao limite");
    e.texto = t("Toque para revisar e decidir se continua.");
    e.chave += "#limite";
    break;
  case EstadoMissaoLonga::parada:
    e.titulo = t("Tarefa longa interrompida");
    e.texto = passoOuTitulo;
    e.chave += "#parada";
    break;
  default:
    return std::nullopt;
  }
  return e;
}

} // namespace push

} // namespace zerezi
