#include "app/deep_links/deep_links.hpp"

#include <glib.h>

#include <coroutine>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/links/destino_do_aviso.hpp"
#include "app/links/link_analisado.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/registros/conversation.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* nomeDoDestino(TipoDeDestino tipo) {
  switch (tipo) {
  case TipoDeDestino::dazudir: return "dazudir";
  case TipoDeDestino::conversa: return "conversa";
  case TipoDeDestino::avisos: return "avisos";
  case TipoDeDestino::tarefas: return "tarefas";
  case TipoDeDestino::creditos: return "creditos";
  case TipoDeDestino::atualizar: return "atualizar";
  case TipoDeDestino::equipe: return "equipe";
  case TipoDeDestino::mensagens: return "mensagens";
  }
  return "";
}

// Where a link led, never the link: a pairing link carries its secret.
void registrarLink(const char* destino) { LogLocal::instance().registrar("link_recebido", {{"destino", destino}}); }

} // namespace

// ---- recognisers ----

std::optional<std::string> conversaIdDoLink(std::string_view link) {
  auto l = analisarLink(link);
  if (!l) return std::nullopt;
  std::optional<std::string> id;
  if (l->esquema == "zerezi" && l->host == "conversa" && !l->segmentos.empty()) {
    id = l->segmentos[0];
  } else if (l->esquema == "https" && (l->host == kHostDoSite || l->host == std::string("www.") + kHostDoSite) &&
             l->segmentos.size() == 2 && l->segmentos[0] == "c") {
    id = l->segmentos[1];
  }
  if (!id || !ehUuid(*id)) return std::nullopt;
  return id;
}

std::optional<PareamentoExecutorDoLink> pareamentoExecutorDoLink(std::string_view link) {
  static const base::Regex idDoPareamento("^pair-[a-f0-9]{32}$");
  auto l = analisarLink(link);
  if (!l || l->esquema != "zerezi" || l->host != "executor" || l->segmentos.size() != 1) return std::nullopt;
  PareamentoExecutorDoLink p{l->segmentos[0], l->parametro("secret"), l->parametro("conversation")};
  auto tamanho = base::comprimentoUtf16(p.secret);
  if (!idDoPareamento.testar(p.pareamento) || tamanho < 32 || tamanho > 96 || !ehUuid(p.conversation))
    return std::nullopt;
  return p;
}

bool ehLinkDeAtualizacao(std::string_view link) {
  auto l = analisarLink(link);
  return l && l->esquema == "zerezi" && l->host == "atualizar";
}

// ---- the chain of turns ----

// One link's turn on the chain; the next link waits until it is over.
struct DeepLinks::Vez {
  bool acabou = false;
  std::coroutine_handle<> esperando;

  // The waiter resumes from the loop, never inside the frame that ends.
  static void acabar(const std::shared_ptr<Vez>& v) {
    if (v->acabou) return;
    v->acabou = true;
    if (!v->esperando) return;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          auto& vez = *static_cast<std::shared_ptr<Vez>*>(d);
          if (auto h = std::exchange(vez->esperando, {})) h.resume();
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Vez>(v), [](gpointer d) { delete static_cast<std::shared_ptr<Vez>*>(d); });
  }

  struct Espera {
    std::shared_ptr<Vez> vez;
    bool await_ready() const noexcept { return vez->acabou; }
    void await_suspend(std::coroutine_handle<> h) noexcept { vez->esperando = h; }
    void await_resume() const noexcept {}
    // A frame destroyed while waiting is never resumed.
    ~Espera() { vez->esperando = {}; }
  };

  // Ends the turn however its frame ends, so one lost link never stalls the rest.
  struct AoSair {
    std::shared_ptr<Vez> vez;
    ~AoSair() { acabar(vez); }
  };
};

DeepLinks& DeepLinks::instance() {
  static DeepLinks d;
  return d;
}

DeepLinks::DeepLinks() = default;
DeepLinks::~DeepLinks() = default;

void DeepLinks::usarMensageiro(motor::Mensageiro mensageiro) { mensageiro_ = std::move(mensageiro); }

base::Tarefa<void> DeepLinks::naVez(std::function<base::Tarefa<void>()> trabalho) {
  auto anterior = std::exchange(ultimaVez_, std::make_shared<Vez>());
  Vez::AoSair fim{ultimaVez_};
  if (anterior) {
    Vez::Espera espera{anterior};
    co_await espera;
  }
  auto t = trabalho();
  co_await std::move(t);
}

base::Tarefa<void> DeepLinks::iniciar(AbrirConversa abrirConversa, Parear parear, std::vector<std::string> argumentos,
                                      AoTerminar depoisDeAbrir, AoTerminar depoisDeParear) {
  if (iniciado_) co_return;
  iniciado_ = true;
  abrirConversa_ = std::move(abrirConversa);
  parear_ = std::move(parear);
  depoisDeAbrir_ = std::move(depoisDeAbrir);
  depoisDeParear_ = std::move(depoisDeParear);

  std::optional<motor::Mensageiro> m = mensageiro_;
  if (!m) {
    if (auto* app = processo::aplicativo()) m = app->mensageiro();
  }
  if (m) {
    canal_ = std::make_unique<motor::CanalDeMetodo>(*m, "varnoque.zu/deep_links");
    canal_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente resposta) {
      if (chamada.metodo == "onDeepLink") {
        std::optional<std::string> link;
        if (chamada.argumento.eTexto()) link = chamada.argumento.texto();
        escopo_.disparar(receber(std::move(link)), "deep link do canal");
      }
      resposta.sucesso();
    });
  }

  for (const auto& a : argumentos) {
    if (conversaIdDoLink(a) || pareamentoExecutorDoLink(a)) {
      auto t = receber(a);
      co_await std::move(t);
      break;
    }
  }
  auto guardados = std::exchange(antesDoInicio_, {});
  for (auto& link : guardados) {
    auto t = receber(std::move(link));
    co_await std::move(t);
  }
}

base::Tarefa<void> DeepLinks::receber(std::optional<std::string> link) {
  if (!link) co_return;
  // Handlers come with the start; until then the link waits for them.
  if (!iniciado_) {
    antesDoInicio_.push_back(std::move(*link));
    co_return;
  }
  if (ehLinkDeAtualizacao(*link)) {
    registrarLink("atualizar");
    if (abrirVersaoNova) abrirVersaoNova();
    co_return;
  }
  if (auto d = push::destinoDoLink(*link); d && !(d->tipo == TipoDeDestino::conversa && !d->aba)) {
    registrarLink(nomeDoDestino(d->tipo));
    if (abrirLinkDoAviso) abrirLinkDoAviso(*link);
    co_return;
  }
  if (auto pedido = pareamentoExecutorDoLink(*link)) {
    registrarLink("pareamento");
    auto trabalho = [this, p = std::move(*pedido)]() { return parearComConfirmacao(p); };
    auto t = naVez(std::move(trabalho));
    co_await std::move(t);
    co_return;
  }
  if (auto id = conversaIdDoLink(*link)) {
    registrarLink("conversa");
    auto trabalho = [this, id = std::move(*id)]() { return abrirNaVez(id); };
    auto t = naVez(std::move(trabalho));
    co_await std::move(t);
  }
}

base::Tarefa<void> DeepLinks::abrirNaVez(std::string id) {
  bool ok = false;
  try {
    if (abrirConversa_) {
      auto t = abrirConversa_(id);
      ok = co_await std::move(t);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[deep-links] abrir conversa: %s", e.what());
  }
  if (depoisDeAbrir_) depoisDeAbrir_(ok);
}

base::Tarefa<std::string> DeepLinks::nomeNoBanco(std::string id) {
  AppState& s = estado ? *estado : NucleoDoEstado::instance();
  auto c = co_await nucleo(s).db.getConversation(id);
  if (!c) c = co_await nucleo(s).db.byRemoteId(id);
  // Another local account's conversation is not named here.
  if (c && (c->conta.empty() || c->conta == sincronizacaoDaConta(s).contaDasConversas()) &&
      !base::aparar(c->title).empty())
    co_return tituloDaConversa(c->title);
  co_return id;
}

base::Tarefa<void> DeepLinks::parearComConfirmacao(PareamentoExecutorDoLink pedido) {
  // A yes that could not be kept is not asked for.
  if (!parear_) {
    if (pareamentoIndisponivel) pareamentoIndisponivel();
    co_return;
  }
  std::string nome = pedido.conversation;
  try {
    auto t = nomeDaConversa ? nomeDaConversa(pedido.conversation) : nomeNoBanco(pedido.conversation);
    nome = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[deep-links] nome da conversa: %s", e.what());
  }

  // A link alone never makes this computer execute for someone: the person
  // at this screen says yes first.
  bool autorizado = false;
  try {
    auto t = confirmarPareamento ? confirmarPareamento(pedido, nome) : perguntarPareamentoNaTela(pedido, nome);
    autorizado = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[deep-links] confirmação do pareamento: %s", e.what());
  }
  if (!autorizado) co_return;

  bool ok = false;
  try {
    auto t = parear_(pedido);
    ok = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[deep-links] pareamento: %s", e.what());
  }
  if (depoisDeParear_) depoisDeParear_(ok);
}

} // namespace zerezi
