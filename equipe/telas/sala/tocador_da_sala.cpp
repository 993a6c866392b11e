#include "equipe/telas/sala/tocador_da_sala.hpp"

#include "ui/galeria/tocador_de_audio.hpp"

namespace zerezi {

TocadorDaSala& TocadorDaSala::instance() {
  // Lives for the process: the pipeline goes down with it.
  static auto* t = new TocadorDaSala();
  return *t;
}

std::string& TocadorDaSala::saida() {
  static auto* s = new std::string();
  return *s;
}

TocadorDaSala::TocadorDaSala() = default;

void TocadorDaSala::ligar() {
  tocador_ = std::make_unique<galeria::TocadorDeAudio>(saida());
  tocador_->aoMudarPosicao = [this](std::int64_t ms) {
    posicao_ = ms;
    notifyListeners();
  };
  tocador_->aoMudarDuracao = [this](std::int64_t ms) {
    duracao_ = ms;
    notifyListeners();
  };
  tocador_->aoMudarEstado = [this](bool tocando) {
    tocando_ = tocando;
    notifyListeners();
  };
  tocador_->aoTerminar = [this] {
    tocando_ = false;
    posicao_ = 0;
    atual_.clear();
    notifyListeners();
  };
  tocador_->aoFalhar = [this] {
    falhou_ = atual_;
    tocando_ = false;
    posicao_ = 0;
    atual_.clear();
    notifyListeners();
  };
}

bool TocadorDaSala::tocar(const std::string& id, const std::string& caminho) {
  if (!tocador_) ligar();
  posicao_ = duracao_ = 0;
  tocando_ = false;
  if (falhou_ == id) falhou_.clear();
  atual_ = id;
  const bool ok = tocador_->tocar(caminho);
  if (!ok) {
    falhou_ = id;
    atual_.clear();
  }
  notifyListeners();
  return ok;
}

void TocadorDaSala::alternar(const std::string& id) {
  if (!tocador_ || id != atual_) return;
  if (tocando_)
    tocador_->pausar();
  else
    tocador_->retomar();
}

void TocadorDaSala::parar() {
  if (!tocador_ || atual_.empty()) return;
  tocador_->pausar();
  tocando_ = false;
  posicao_ = 0;
  atual_.clear();
  notifyListeners();
}

double TocadorDaSala::fracao(const std::string& id) const {
  if (id != atual_ || duracao_ <= 0) return 0;
  const double f = static_cast<double>(posicao_) / static_cast<double>(duracao_);
  return f < 0 ? 0 : f > 1 ? 1 : f;
}

} // namespace zerezi
