#pragma once
// Voice notes of the inbox and of team rooms: the microphone through
// GStreamer to AAC-LC at 48 kbit/s, 16 kHz, one channel, in an MP4 audio
// file. Files live in a folder only this user can enter, one per process,
// and never outlive the note they hold.
#include <memory>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// The GStreamer description of the source, "pulsesrc" unless changed (the
// tests record from "audiotestsrc is-live=true"). Set only by code.
std::string& fonteDaGravacao();

// This process's folder of recordings (0700, an unpredictable name under the
// user's runtime folder, else the cache folder), made on first use; empty
// when it cannot be made.
std::string pastaDasGravacoes();

// A new path for a recording inside that folder, named `prefixo`, the time
// in microseconds and ".m4a"; throws when there is none.
std::string novoArquivoDeGravacao(const std::string& prefixo = "mensagem-");

// A folder `nome` under the user's runtime folder (else the cache folder)
// that only this user can enter: made 0700 when missing, refused (empty)
// when it is a link, belongs to someone else or cannot be closed to others.
std::string pastaSoDoUsuario(const std::string& nome);

// The source would not open: no sound server, no microphone, or access to
// it refused. Linux asks no permission, so this is what a refusal looks like.
class FonteDeAudioIndisponivel : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Deletes a recording file; only paths inside this process's folder.
void apagarGravacao(const std::string& caminho);

// Deletes the folders of recordings that processes no longer running left
// behind (a crash, a kill). The start-up calls it once; the folder of a
// process still running (a messages window) is kept.
void limparGravacoesAntigas();

class GravadorDeVoz {
public:
  GravadorDeVoz();
  ~GravadorDeVoz();
  GravadorDeVoz(const GravadorDeVoz&) = delete;
  GravadorDeVoz& operator=(const GravadorDeVoz&) = delete;

  // Records to `caminho` from now on; fails with FonteDeAudioIndisponivel
  // when the source does not open, and otherwise when the encoder cannot
  // run here. The encoder is avenc_aac, else voaacenc.
  base::Tarefa<void> iniciar(std::string caminho);
  // Ends the file properly and answers its path (empty when nothing runs).
  base::Tarefa<std::string> parar();
  // Stops at once without finishing the file.
  void descartar();
  bool gravando() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace zerezi
