#pragma once
// The room's voice notes play here, inside the app, through GStreamer: one
// note at a time in the whole process, so starting one stops the last. A
// received file is never handed to another program.
#include <cstdint>
#include <memory>
#include <string>

#include "base/ouvivel.hpp"

namespace zerezi {

namespace galeria {
class TocadorDeAudio;
}

class TocadorDaSala : public base::Ouvivel {
public:
  static TocadorDaSala& instance();
  // The audio sink element ("" is the desktop's own); tests use "fakesink".
  static std::string& saida();

  // Plays `caminho` from its start as the note of attachment `id`; false
  // when no player could be made here (then nothing plays).
  bool tocar(const std::string& id, const std::string& caminho);
  // Pauses the note of `id` when it plays, resumes it when paused.
  void alternar(const std::string& id);
  void parar();

  // The attachment whose note is loaded, empty when none.
  const std::string& atual() const { return atual_; }
  bool tocando(const std::string& id) const { return id == atual_ && tocando_; }
  // Played share of the note of `id`, 0 … 1; 0 for any other.
  double fracao(const std::string& id) const;
  // The attachment whose note failed to play last, empty when none.
  const std::string& falhou() const { return falhou_; }

private:
  TocadorDaSala();
  void ligar();

  std::unique_ptr<galeria::TocadorDeAudio> tocador_;
  std::string atual_;
  std::string falhou_;
  bool tocando_ = false;
  std::int64_t posicao_ = 0;
  std::int64_t duracao_ = 0;
};

} // namespace zerezi
