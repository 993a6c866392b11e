#include "dazudirs/alertas_chat.hpp"

#include <glib.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "data/registros/message.hpp"
#include "dazudirs/registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using Relogio = std::chrono::system_clock;

std::string aparadoDaAvaliacao(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

std::string sha256DaResposta(const std::string& bytes) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                           bytes.size());
  std::string r(hex);
  g_free(hex);
  return r;
}

std::string comTituloDaAtividade(const char* modelo, const std::string& titulo) {
  std::string s(modelo);
  s.replace(s.find("%s"), 2, titulo);
  return s;
}

std::string textoDoAlertaDaAtividade(const std::string& estado, const std::string& titulo) {
  const std::string& idioma = Idioma::atual();
  const bool erro = estado == "erro";
  if (idioma == "pt")
    return comTituloDaAtividade(erro ? "A atividade “%s” registrou uma falha. Esse registro não informa a causa. Confira o "
                            "resultado dessa rotina no painel da Dazudir antes de tentar novamente."
                          : "A atividade “%s” está pedindo sua decisão. Abra os detalhes dessa atividade na minha "
                            "conversa e revise o pedido antes de autorizar.",
                     titulo);
  if (idioma == "es")
    return comTituloDaAtividade(erro ? "La actividad «%s» registró un error. Este registro no indica la causa. Revisa el "
                            "resultado de la rutina en el panel de la Dazudir antes de volver a intentarlo."
                          : "La actividad «%s» está esperando tu decisión. Revisa los detalles en mi conversación "
                            "antes de autorizar.",
                     titulo);
  if (idioma == "ja")
    return comTituloDaAtividade(erro ? "「%s」の実行でエラーが記録されました。原因はこの記録にありません。再試行する前に、"
                            "Dazudirのパネルで実行結果を確認してください。"
                          : "「%s」はあなたの判断を待っています。許可する前に、この会話で詳細を確認してください。",
                     titulo);
  return comTituloDaAtividade(erro ? "The activity “%s” recorded a failure. This activity record does not include the cause. "
                          "Review the routine result in the Dazudir panel before trying again."
                        : "The activity “%s” is waiting for your decision. Review its details in my conversation "
                          "before authorizing it.",
                   titulo);
}

const base::Regex& padraoDeAtencao() {
  static const base::Regex r(
      "(não recomendo|nao recomendo|você esqueceu|voce esqueceu|melhor ver isso|precisa da sua atenção|precisa de "
      "sua atenção|preciso da sua decisão|i do not recommend|i don.t recommend|you forgot|needs your attention|need "
      "your decision|no recomiendo|necesita tu atención|おすすめしません|確認が必要|判断が必要)",
      base::OpcoesDeRegex{.ignorarCaixa = true});
  return r;
}

const base::Regex& padraoDeRecomendacao() {
  static const base::Regex r("(não recomendo|nao recomendo|do not recommend|don.t recommend|no recomiendo|おすすめしません)",
                             base::OpcoesDeRegex{.ignorarCaixa = true});
  return r;
}

const base::Regex& padraoDeLembrete() {
  static const base::Regex r("(você esqueceu|voce esqueceu|you forgot)", base::OpcoesDeRegex{.ignorarCaixa = true});
  return r;
}

} // namespace

std::vector<AlertaDaDazudir> alertasDeEvidenciasDaDazudir(const std::string& conta,
                                                          const std::vector<Message>& mensagens,
                                                          const Dazudir& dazudir) {
  std::vector<AlertaDaDazudir> r;

  // One entry per (tipo, onde, titulo), in the order keys first appear; a
  // later entry wins when newer, or as new with "ok" (the retry that worked).
  std::vector<AtividadeDaDazudir> mantidas;
  std::map<std::tuple<std::string, std::string, std::string>, std::size_t> posicao;
  for (const auto& a : dazudir.atividade) {
    auto chave = std::make_tuple(a.tipo, a.onde, a.titulo);
    auto it = posicao.find(chave);
    if (it == posicao.end()) {
      posicao.emplace(std::move(chave), mantidas.size());
      mantidas.push_back(a);
      continue;
    }
    auto& mantida = mantidas[it->second];
    if (a.quando > mantida.quando || (a.quando == mantida.quando && a.estado == "ok")) mantida = a;
  }
  for (const auto& a : mantidas) {
    const std::string titulo = aparadoDaAvaliacao(a.titulo);
    if ((a.estado != "erro" && a.estado != "pedindo") || a.quando < 1 || titulo.empty()) continue;
    AlertaDaDazudir alerta;
    alerta.conta = conta;
    alerta.dazudirId = dazudir.id;
    alerta.evidencia = "atividade:" + a.tipo + ":" + a.estado + ":" + std::to_string(a.quando) + ":" + titulo;
    alerta.texto = textoDoAlertaDaAtividade(a.estado, titulo);
    alerta.quando = Relogio::time_point(std::chrono::seconds(a.quando));
    alerta.tipo = TipoDeAlertaDaDazudir::atencao;
    r.push_back(std::move(alerta));
  }

  // The latest message of the conversation; delivered alerts never count.
  const Message* ultima = nullptr;
  for (const auto& m : mensagens) {
    if (m.role != "user" && m.role != "assistant") continue;
    if (m.id().starts_with("dazudir-alerta-")) continue;
    if (!ultima || m.createdAt >= ultima->createdAt) ultima = &m;
  }
  if (ultima && ultima->role == "assistant" && ultima->status == "completed") {
    const std::string texto = ultima->text();
    const bool relatorio = ultima->id().starts_with("dazudir-relatorio-" + dazudir.id + "-");
    if (!texto.empty() && texto.find("[SEM_NOVIDADE]") == std::string::npos &&
        (relatorio || padraoDeAtencao().testar(texto))) {
      static const base::Regex espacos("\\s+");
      AlertaDaDazudir alerta;
      alerta.conta = conta;
      alerta.dazudirId = dazudir.id;
      alerta.evidencia = "resposta:" + sha256DaResposta(espacos.substituir(texto, " "));
      alerta.texto = texto;
      alerta.quando = Relogio::time_point(std::chrono::milliseconds(ultima->createdAt));
      alerta.tipo = padraoDeRecomendacao().testar(texto) ? TipoDeAlertaDaDazudir::recomendacao
                    : padraoDeLembrete().testar(texto)   ? TipoDeAlertaDaDazudir::lembrete
                                                         : TipoDeAlertaDaDazudir::atencao;
      r.push_back(std::move(alerta));
    }
  }

  std::stable_sort(r.begin(), r.end(),
                   [](const AlertaDaDazudir& a, const AlertaDaDazudir& b) { return a.quando > b.quando; });
  return r;
}

AvaliacaoDosAlertasDaDazudir::AvaliacaoDosAlertasDaDazudir(Ganchos ganchos) : ganchos_(std::move(ganchos)) {}

AvaliacaoDosAlertasDaDazudir::~AvaliacaoDosAlertasDaDazudir() {
  if (timer_) g_source_remove(timer_);
}

std::string AvaliacaoDosAlertasDaDazudir::assinatura() const {
  const std::string conta = ganchos_.contaAtual ? ganchos_.contaAtual() : std::string();
  nlohmann::json s = nlohmann::json::array({conta});
  if (ganchos_.dazudirs)
    for (const auto& d : ganchos_.dazudirs()) {
      nlohmann::json atividade = nlohmann::json::array();
      for (const auto& a : d.atividade) atividade.push_back({a.quando, a.estado});
      const auto o = ganchos_.opcoes ? ganchos_.opcoes(conta, d.id) : OpcoesDosAlertas{};
      s.push_back({d.id, d.revisao, d.estado, std::move(atividade), o.ativos, o.minutos});
    }
  s.push_back(ganchos_.assinaturaDaAberta ? ganchos_.assinaturaDaAberta() : std::string());
  return s.dump();
}

void AvaliacaoDosAlertasDaDazudir::mudou() {
  const std::string conta = ganchos_.contaAtual ? ganchos_.contaAtual() : std::string();
  if (conta != conta_) {
    conta_ = conta;
    AlertasDaDazudir::instance().limparVisiveis();
    assinatura_.reset();
  }
  std::string agora = assinatura();
  if (assinatura_ == agora) return;
  assinatura_ = std::move(agora);
  pendente_ = true;
  if (!passando_ && !timer_) armar();
}

void AvaliacaoDosAlertasDaDazudir::mostrada() {
  mudou();
  if (pendente_ && !passando_ && !timer_) armar();
}

void AvaliacaoDosAlertasDaDazudir::armar() {
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(espera.count()),
      +[](gpointer dado) -> gboolean {
        auto* a = static_cast<AvaliacaoDosAlertasDaDazudir*>(dado);
        a->timer_ = 0;
        a->iniciarPasse();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void AvaliacaoDosAlertasDaDazudir::iniciarPasse() {
  if (passando_ || (ganchos_.naTela && !ganchos_.naTela())) return;
  passando_ = true;
  pendente_ = false;
  escopo_.disparar(passe(), "avaliação dos alertas da Dazudir");
}

base::Tarefa<void> AvaliacaoDosAlertasDaDazudir::passe() {
  struct Fim {
    AvaliacaoDosAlertasDaDazudir* a;
    bool completo = false;
    ~Fim() {
      if (!completo) return; // the frame went with the source: nothing of it is left to touch
      a->passando_ = false;
      ++a->passes_;
      if (a->pendente_ && !a->timer_ && (!a->ganchos_.naTela || a->ganchos_.naTela())) a->armar();
      if (a->aoTerminarPasse) a->aoTerminarPasse();
    }
  } fim{this};
  try {
    auto t = [this]() -> base::Tarefa<void> {
      const auto& g = ganchos_;
      const std::string conta = g.contaAtual ? g.contaAtual() : std::string();
      const std::string dono = g.contaDasConversas ? g.contaDasConversas() : std::string();
      const std::uint64_t geracao = g.geracaoDaConta ? g.geracaoDaConta() : 0;
      auto valido = [this, conta, dono, geracao] {
        const auto& g = ganchos_;
        if (g.naTela && !g.naTela()) return false;
        if (conta.empty() || !g.contaAtual || g.contaAtual() != conta) return false;
        if (g.contaDasConversas && g.contaDasConversas() != dono) return false;
        return !g.geracaoDaConta || g.geracaoDaConta() == geracao;
      };
      const std::vector<Dazudir> lista = g.dazudirs ? g.dazudirs() : std::vector<Dazudir>{};
      auto& alertas = AlertasDaDazudir::instance();
      for (const auto& d : lista) {
        if (!valido()) co_return;
        if (d.pausada()) continue;
        if (g.carregarPresenca) {
          auto carregar = g.carregarPresenca(conta, d.id);
          co_await std::move(carregar);
          if (!valido()) co_return;
        }
        const auto opcoes = g.opcoes ? g.opcoes(conta, d.id) : OpcoesDosAlertas{};
        if (!opcoes.ativos) {
          alertas.conferirVisivel(conta, d.id, {});
          continue;
        }
        std::vector<Message> mensagens;
        if (auto conversaId = g.conversaDe ? g.conversaDe(d.id) : std::nullopt; conversaId && !conversaId->empty()) {
          if (!g.donoDaConversa || !g.mensagens) continue;
          auto ler = g.donoDaConversa(*conversaId);
          const auto donoDela = co_await std::move(ler);
          if (!valido()) co_return;
          // A conversation of another local owner is never read for alerts.
          if (!donoDela || *donoDela != dono) continue;
          auto listar = g.mensagens(*conversaId);
          mensagens = co_await std::move(listar);
          if (!valido()) co_return;
        }
        const auto candidatos = alertasDeEvidenciasDaDazudir(conta, mensagens, d);
        alertas.conferirVisivel(conta, d.id, candidatos);
        const std::string id = d.id;
        auto contaDoPasse = [valido, conta] { return valido() ? conta : std::string(); };
        auto opcoesAgora = [this, conta, id] {
          return ganchos_.opcoes ? ganchos_.opcoes(conta, id) : OpcoesDosAlertas{};
        };
        for (const auto& c : candidatos) {
          auto oferta = alertas.oferecer(c, contaDoPasse, opcoesAgora);
          const bool visivel = co_await std::move(oferta);
          if (!valido()) co_return;
          if (visivel) break;
        }
      }
    };
    auto corpo = t();
    co_await std::move(corpo);
  } catch (const base::TarefaCancelada&) {
    fim.completo = true;
    throw;
  } catch (const std::exception& e) {
    // A pass that fails ends quietly; the next change starts another.
    g_debug("[dazudir-alertas] %s", e.what());
  }
  fim.completo = true;
}

} // namespace zerezi
