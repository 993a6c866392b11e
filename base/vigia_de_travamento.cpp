#include "base/vigia_de_travamento.hpp"

#include <algorithm>

#include <glib.h>

#include <nlohmann/json.hpp>

namespace zerezi {

namespace {
constexpr std::int64_t us(std::chrono::microseconds d) { return d.count(); }
} // namespace

VigiaDeTravamento& VigiaDeTravamento::instance() {
  static VigiaDeTravamento v;
  return v;
}

VigiaDeTravamento::VigiaDeTravamento() = default;

VigiaDeTravamento::~VigiaDeTravamento() {
  if (fonte_) g_source_remove(fonte_);
  if (pendente_) g_source_remove(pendente_);
}

std::int64_t VigiaDeTravamento::agora() const { return relogio ? relogio() : g_get_monotonic_time(); }

void VigiaDeTravamento::iniciar() {
  if (fonte_) return;
  ultimoUs_ = agora();
  fonte_ = g_timeout_add(static_cast<guint>(kTique.count()),
                         [](gpointer d) -> gboolean {
                           auto* v = static_cast<VigiaDeTravamento*>(d);
                           v->bater(v->agora());
                           return G_SOURCE_CONTINUE;
                         },
                         this);
}

void VigiaDeTravamento::bater(std::int64_t agoraUs) {
  ++tiques_;
  const std::int64_t anterior = ultimoUs_;
  ultimoUs_ = agoraUs;
  const std::int64_t lacuna = agoraUs - anterior;
  const std::int64_t atraso = lacuna - us(kTique);
  if (atraso < us(kTravamento) || lacuna > us(kLongeDemais)) return;
  // A window hidden, shown or focused meanwhile: the gap may be the desktop's.
  if (mudancaDeVidaUs_ && *mudancaDeVidaUs_ >= anterior) return;
  if (!vida_.empty() && vida_ != "resumed" && vida_ != "inactive") return;

  LacunaDoLaco l;
  l.atraso = std::chrono::milliseconds(atraso / 1000);
  l.etapa = passo_;
  if (marcadoEmUs_) l.etapaAposMs = (*marcadoEmUs_ - anterior) / 1000;
  l.quadros = static_cast<int>(std::count_if(fimDosQuadros_.begin(), fimDosQuadros_.end(),
                                             [&](std::int64_t t) { return t > anterior && t <= agoraUs; }));
  l.vida = vida_;
  if (aoTravar) {
    try {
      aoTravar(l.atraso);
    } catch (...) {
    }
  }
  agendar(std::move(l), anterior - us(kAntesDaLacuna));
}

void VigiaDeTravamento::agendar(LacunaDoLaco lacuna, std::int64_t inicioDaJanelaUs) {
  // The loop stalled again before the last report ran: report the later gap only.
  if (pendente_) g_source_remove(pendente_);
  lacuna_ = std::move(lacuna);
  inicioDaJanelaUs_ = inicioDaJanelaUs;
  pendente_ = g_timeout_add(static_cast<guint>(kEsperaDoRelato.count()),
                            [](gpointer d) -> gboolean {
                              auto* v = static_cast<VigiaDeTravamento*>(d);
                              v->pendente_ = 0;
                              v->relatarPendente();
                              return G_SOURCE_REMOVE;
                            },
                            this);
}

void VigiaDeTravamento::relatarPendente() {
  const std::int64_t fim = agora();
  LacunaDoLaco l = std::move(lacuna_);
  for (const Tempos& t : quadrosRecentes_) {
    if (t.us < inicioDaJanelaUs_ || t.us > fim) continue;
    l.piorMontagemMs = std::max(l.piorMontagemMs, t.montagemMs);
    l.piorDesenhoMs = std::max(l.piorDesenhoMs, t.desenhoMs);
  }
  if (!aoRelatar) return;
  try {
    aoRelatar(l);
  } catch (...) {
  }
}

void VigiaDeTravamento::registrarFimDeQuadro(std::int64_t t) {
  fimDosQuadros_.push_back(t);
  while (!fimDosQuadros_.empty() && t - fimDosQuadros_.front() > us(kJanelaDosQuadros)) fimDosQuadros_.pop_front();
}

void VigiaDeTravamento::registrarTempos(std::int64_t t, std::int64_t montagemMs, std::int64_t desenhoMs) {
  quadrosRecentes_.push_back({t, montagemMs, desenhoMs});
  while (!quadrosRecentes_.empty() && t - quadrosRecentes_.front().us > us(kJanelaDosQuadros))
    quadrosRecentes_.pop_front();
}

void VigiaDeTravamento::mudouCicloDeVida(std::string_view nome) {
  mudancaDeVidaUs_ = agora();
  try {
    vida_.assign(nome);
  } catch (...) {
  }
}

void VigiaDeTravamento::marcar(std::string_view passo) noexcept {
  try {
    passo_.assign(passo);
  } catch (...) {
  }
  marcadoEmUs_ = agora();
}

} // namespace zerezi
