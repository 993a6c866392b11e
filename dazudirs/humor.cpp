#include "dazudirs/humor.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <vector>
#include <utility>

#include "base/regex.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/registros.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;
using Relogio = VigiaDoHumor::Relogio;

constexpr std::array<const char*, 23> kNomesDosHumores{
    "neutro",   "feliz",       "pensando", "concentrado", "comemorando", "triste",  "dormindo", "acenando",
    "confuso",  "relogio",     "digitando", "carregando", "descansando", "rindo",   "curioso",  "preocupado",
    "alerta",   "surpreso",    "timido",   "bravo",       "piscando",    "acolhedor", "bocejando",
};

constexpr auto kSonoDoHumor = 300s;

VigiaDoHumor::Ganchos& ganchosDoHumor() {
  static VigiaDoHumor::Ganchos g;
  return g;
}

Relogio::time_point agoraDoHumor() {
  return ganchosDoHumor().agora ? ganchosDoHumor().agora() : Relogio::now();
}

std::tm horaLocalDoHumor(Relogio::time_point t) {
  const std::time_t s = Relogio::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

// Local time at hh:00 of the day of `t`, plus `dias` days.
Relogio::time_point horaDoDiaDoHumor(Relogio::time_point t, int hora, int dias = 0) {
  std::tm tm = horaLocalDoHumor(t);
  tm.tm_hour = hora;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_mday += dias;
  tm.tm_isdst = -1;
  return Relogio::from_time_t(std::mktime(&tm));
}

// Kept for the whole process and never destroyed: an awake watcher leaves the
// event bus in its destructor, and at exit the bus may already be gone.
std::map<std::string, std::unique_ptr<VigiaDoHumor>>& vigiasCompartilhados() {
  static auto* m = new std::map<std::string, std::unique_ptr<VigiaDoHumor>>;
  return *m;
}

// Released watchers that views still listen to.
std::vector<std::unique_ptr<VigiaDoHumor>>& vigiasSoltos() {
  static auto* v = new std::vector<std::unique_ptr<VigiaDoHumor>>;
  return *v;
}

} // namespace

std::string nomeDoHumor(HumorDaDazudir humor) {
  return kNomesDosHumores[static_cast<std::size_t>(humor)];
}

std::optional<HumorDaDazudir> humorPorNome(std::string_view nome) {
  for (std::size_t i = 0; i < kNomesDosHumores.size(); ++i)
    if (nome == kNomesDosHumores[i]) return static_cast<HumorDaDazudir>(i);
  return std::nullopt;
}

HumorDaDazudir escolherHumor(const SinaisDoHumor& s) {
  using H = HumorDaDazudir;
  if (s.pausada) return H::descansando;
  if (s.pedindo) return H::alerta;
  if (s.reacaoAtiva && s.reacao == H::preocupado) return H::preocupado;
  if (s.ferramentasEmCurso >= 1) return H::concentrado;
  if (s.gerando && !s.digitando) return H::pensando;
  if (s.digitando) return s.acolher ? H::acolhedor : H::feliz;
  if (s.rotina) return H::relogio;
  if (s.usuarioEscrevendo) return H::curioso;
  if (s.reacaoAtiva) return s.reacao;
  if (s.desdeAtividade < kSonoDoHumor) return (s.hora == 23 || s.hora <= 5) ? H::bocejando : H::neutro;
  return H::dormindo;
}

ReacaoAMensagem classificarMensagemDoUsuario(std::string_view texto) {
  static const base::Regex triste(
      "chorando|quase chor|t[áa] foda hoje|dia dif[íi]cil|estou triste|me sinto mal|crying|rough day|feeling "
      "sad|つらい|泣き");
  static const base::Regex riso("\\b(k{3,}|ha(ha)+|lol)\\b|笑");
  static const base::Regex gratidao("\\b(obrigad[oa]|valeu|thanks|thank you)\\b|ありがとう");
  static const base::Regex espanto("\\b(uau|wow|eita)\\b");
  gchar* baixo = g_utf8_strdown(texto.data(), static_cast<gssize>(texto.size()));
  const std::string t(baixo);
  g_free(baixo);
  if (triste.testar(t)) return {HumorDaDazudir::acolhedor, true};
  if (riso.testar(t)) return {HumorDaDazudir::rindo, false};
  if (gratidao.testar(t)) return {HumorDaDazudir::feliz, false};
  if (espanto.testar(t)) return {HumorDaDazudir::surpreso, false};
  return {HumorDaDazudir::curioso, false};
}

void VigiaDoHumor::usar(Ganchos g) {
  ganchosDoHumor() = std::move(g);
  // Watchers woken before start-up filled the hooks listen again through them.
  for (auto& [id, v] : vigiasCompartilhados())
    if (v->acordado_) {
      v->adormecer();
      v->acordar();
    }
}

VigiaDoHumor& VigiaDoHumor::compartilhado(const Dazudir& dazudir) {
  auto& m = vigiasCompartilhados();
  auto it = m.find(dazudir.id);
  if (it == m.end()) it = m.emplace(dazudir.id, std::unique_ptr<VigiaDoHumor>(new VigiaDoHumor(dazudir))).first;
  return *it->second;
}

void VigiaDoHumor::soltar(const std::string& dazudirId) {
  auto& m = vigiasCompartilhados();
  auto it = m.find(dazudirId);
  if (it == m.end()) return;
  auto vigia = std::move(it->second);
  m.erase(it);
  if (vigia->acordado_) vigia->adormecer();
  if (vigia->quantidadeDeOuvintes() == 0) return;
  // Views still hold it and will remove their listeners: it stays, asleep,
  // until the last one leaves.
  vigia->solto_ = true;
  vigiasSoltos().push_back(std::move(vigia));
}

void VigiaDoHumor::textoNoCompositor(const std::string& conversaId, std::string_view texto) {
  if (conversaId.empty()) return;
  const auto dazudir = DazudirsEstado::instance().daConversa(conversaId);
  if (!dazudir) return;
  const bool escrevendo = texto.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos;
  compartilhado(*dazudir).usuarioDigitando(escrevendo);
}

VigiaDoHumor::VigiaDoHumor(const Dazudir& dazudir)
    : dazudir_(std::make_unique<Dazudir>(dazudir)), reacaoAte_(agoraDoHumor() + 2s), ultimaAtividade_(agoraDoHumor()) {}

VigiaDoHumor::~VigiaDoHumor() {
  if (acordado_) adormecer();
}

base::Ouvivel::Id VigiaDoHumor::adicionarOuvinte(Ouvinte ouvinte) {
  const Id id = Ouvivel::adicionarOuvinte(std::move(ouvinte));
  if (!acordado_ && !solto_) acordar();
  return id;
}

void VigiaDoHumor::removerOuvinte(Id id) {
  Ouvivel::removerOuvinte(id);
  if (acordado_ && quantidadeDeOuvintes() == 0) adormecer();
  if (!solto_ || quantidadeDeOuvintes() != 0) return;
  // Not now: the caller may be inside this watcher's own notification.
  g_idle_add(
      +[](gpointer p) -> gboolean {
        auto& soltos = vigiasSoltos();
        std::erase_if(soltos, [p](const std::unique_ptr<VigiaDoHumor>& v) {
          return v.get() == p && v->quantidadeDeOuvintes() == 0;
        });
        return G_SOURCE_REMOVE;
      },
      this);
}

void VigiaDoHumor::acordar() {
  acordado_ = true;
  auto ler = [this] { lerEstado(); };
  if (ganchosDoHumor().estadoDoApp) {
    appOuvido_ = ganchosDoHumor().estadoDoApp();
    if (appOuvido_) ouvinteDoApp_ = appOuvido_->adicionarOuvinte(ler);
  }
  ouvinteDasAutomacoes_ = Automacoes::instance().adicionarOuvinte(ler);
  ouvinteDoMotor_ = DazudirsEstado::instance().adicionarOuvinte(ler);
  ouvinteDoBarramento_ = EventosZerezi::instance().ouvir([this](const EventoZerezi& e) { evento(e); });
  ouvindoBarramento_ = true;
  lerEstado();
}

void VigiaDoHumor::adormecer() {
  acordado_ = false;
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
  proximaRevisao_.reset();
  if (ouvindoBarramento_) EventosZerezi::instance().pararDeOuvir(ouvinteDoBarramento_);
  ouvindoBarramento_ = false;
  if (appOuvido_) appOuvido_->removerOuvinte(ouvinteDoApp_);
  appOuvido_ = nullptr;
  Automacoes::instance().removerOuvinte(ouvinteDasAutomacoes_);
  DazudirsEstado::instance().removerOuvinte(ouvinteDoMotor_);
}

std::string VigiaDoHumor::conversaId() const {
  if (ganchosDoHumor().conversaDe) return ganchosDoHumor().conversaDe(dazudir_->id);
  return dazudir_->conversaId;
}

void VigiaDoHumor::lerEstado() {
  const auto& g = ganchosDoHumor();
  if (g.porId)
    if (auto atual = g.porId(dazudir_->id)) *dazudir_ = std::move(*atual);
  const std::string conversa = conversaId();
  if (!conversa.empty() && g.conversaAberta && g.conversaAberta() == conversa && g.ultimaMensagemDoUsuario) {
    if (auto m = g.ultimaMensagemDoUsuario(conversa); m && m->id != ultimaMensagemVista_) {
      ultimaMensagemVista_ = m->id;
      const auto distancia = agoraDoHumor() - m->criadaEm;
      if (distancia < 180s && distancia > -180s) mensagemDoUsuario(m->texto, conversa);
    }
  }
  const bool gerando = !conversa.empty() && g.conversaGerando && g.conversaGerando(conversa);
  const bool digitando = gerando && g.emStreaming && g.emStreaming(conversa);
  bool rotina = false;
  for (const auto& a : Automacoes::instance().itens())
    if (a.dazudirId == dazudir_->id && a.executando) rotina = true;
  atualizar({.gerando = gerando, .digitando = digitando, .rotina = rotina});
}

void VigiaDoHumor::atualizar(Mudancas m) {
  const bool gerandoAntes = gerando_, digitandoAntes = digitando_;
  if (m.gerando) gerando_ = *m.gerando;
  if (m.digitando) digitando_ = *m.digitando;
  if (m.rotina) rotina_ = *m.rotina;
  if (m.pedindo) pedindo_ = *m.pedindo;
  const auto t = agoraDoHumor();
  if ((gerandoAntes && !gerando_) || (!digitandoAntes && digitando_)) {
    reacao_ = acolher_ ? HumorDaDazudir::acolhedor : HumorDaDazudir::feliz;
    reacaoAte_ = t + 4s;
    ultimaAtividade_ = t;
  }
  SinaisDoHumor s;
  s.pausada = m.pausada ? *m.pausada : dazudir_->pausada();
  s.pedindo = pedindo_;
  s.reacaoAtiva = reacaoAte_ && t < *reacaoAte_;
  s.reacao = reacao_;
  s.ferramentasEmCurso = ferramentasEmCurso_;
  s.gerando = gerando_;
  s.digitando = digitando_;
  s.acolher = acolher_;
  s.rotina = rotina_;
  s.usuarioEscrevendo = usuarioEscrevendo_;
  s.desdeAtividade = std::chrono::duration_cast<std::chrono::seconds>(t - ultimaAtividade_);
  s.hora = horaLocalDoHumor(t).tm_hour;
  const HumorDaDazudir novo = escolherHumor(s);
  agendar();
  if (novo != humor_) {
    humor_ = novo;
    notifyListeners();
  }
}

void VigiaDoHumor::agendar() {
  if (!acordado_) return;
  const auto t = agoraDoHumor();
  const int hora = horaLocalDoHumor(t).tm_hour;
  Relogio::time_point proxima = hora >= 6 ? horaDoDiaDoHumor(t, 23) : horaDoDiaDoHumor(t, 6);
  if (proxima <= t) proxima = horaDoDiaDoHumor(t, 6, 1);
  if (reacaoAte_ && *reacaoAte_ > t) proxima = std::min(proxima, *reacaoAte_);
  if (ultimaAtividade_ + kSonoDoHumor > t) proxima = std::min(proxima, ultimaAtividade_ + kSonoDoHumor);
  if (timer_ && proximaRevisao_ == proxima) return;
  if (timer_) g_source_remove(timer_);
  proximaRevisao_ = proxima;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(proxima - t).count();
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::clamp<std::int64_t>(ms, 0, G_MAXINT)),
      +[](gpointer dado) -> gboolean {
        auto* v = static_cast<VigiaDoHumor*>(dado);
        v->timer_ = 0;
        v->atualizar();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void VigiaDoHumor::usuarioDigitando(bool escrevendo) {
  usuarioEscrevendo_ = escrevendo;
  if (escrevendo) ultimaAtividade_ = agoraDoHumor();
  atualizar();
}

void VigiaDoHumor::mensagemDoUsuario(std::string_view texto, const std::string& conversa) {
  if (conversa.empty() || conversa != conversaId()) return;
  const auto r = classificarMensagemDoUsuario(texto);
  acolher_ = r.triste;
  reagir(r.humor, r.triste ? 15s : 3s);
}

void VigiaDoHumor::reagir(HumorDaDazudir humor, std::chrono::milliseconds duracao) {
  const auto t = agoraDoHumor();
  reacao_ = humor;
  reacaoAte_ = t + duracao;
  ultimaAtividade_ = t;
  atualizar();
}

void VigiaDoHumor::carinho() {
  static constexpr std::array<HumorDaDazudir, 3> kCiclo{HumorDaDazudir::timido, HumorDaDazudir::piscando,
                                                        HumorDaDazudir::rindo};
  const auto humor = kCiclo[static_cast<std::size_t>(carinhos_ % 3)];
  ++carinhos_;
  reagir(humor);
}

void VigiaDoHumor::evento(const EventoZerezi& e) {
  const std::string conversa = conversaId();
  if (conversa.empty()) return;
  bool conta = e.conversaId() == conversa;
  if (!conta) {
    const Tarefa* pai = Tarefas::instance().porConversaFilha(e.conversaId());
    conta = pai && pai->conversaId == conversa;
  }
  if (!conta) return;
  const auto t = agoraDoHumor();
  ultimaAtividade_ = t;
  auto reacao = [&](HumorDaDazudir h, std::chrono::seconds d) {
    reacao_ = h;
    reacaoAte_ = t + d;
  };
  auto fimDoTurno = [&] {
    ferramentasEmCurso_ = 0;
    digitando_ = false;
    gerando_ = false;
  };
  switch (e.tipo()) {
  case TipoEventoZerezi::promptEnviado:
    usuarioEscrevendo_ = false;
    gerando_ = true;
    break;
  case TipoEventoZerezi::antesFerramenta:
    ferramentasEmCurso_ = std::clamp(ferramentasEmCurso_ + 1, 0, 999);
    break;
  case TipoEventoZerezi::depoisFerramenta:
    ferramentasEmCurso_ = std::clamp(ferramentasEmCurso_ - 1, 0, 999);
    break;
  case TipoEventoZerezi::falhaFerramenta:
    ferramentasEmCurso_ = std::clamp(ferramentasEmCurso_ - 1, 0, 999);
    reacao(HumorDaDazudir::preocupado, 6s);
    break;
  case TipoEventoZerezi::checkpoint:
  case TipoEventoZerezi::teste:
  case TipoEventoZerezi::compactacao:
    break;
  case TipoEventoZerezi::tarefaConcluida:
    fimDoTurno();
    reacao(HumorDaDazudir::comemorando, 4s);
    break;
  case TipoEventoZerezi::tarefaFalhou:
    fimDoTurno();
    reacao(HumorDaDazudir::preocupado, 6s);
    break;
  case TipoEventoZerezi::cancelamento:
    fimDoTurno();
    break;
  }
  atualizar();
}

} // namespace zerezi
